#ifndef QUILMORE_TESTS_SUPPORT_TESTSCATTERINGDATA_H
#define QUILMORE_TESTS_SUPPORT_TESTSCATTERINGDATA_H

// A data set of chosen reflections, wavelength and radiation kind, for the
// factor operations of the scattering powers:
//    QuilmoreTest::TestScatteringData data(Quilmore::RADIATION_XRAY, 1.54056f,
//                                          {{1, 0, 0, 0.1f}, {1, 1, 0, 0.25f}});
// Its sin(theta)/lambda are the given ones: it has no crystal to compute them.
// Its kind may be RADIATION_ELECTRON, which no Radiation takes.
#include <vector>

#include "diffraction/Radiation.h"
#include "diffraction/ScatteringData.h"

namespace QuilmoreTest
{
struct TestReflection
{
   Quilmore::REAL h, k, l;
   Quilmore::REAL sinThetaOverLambda; // 1/Angstrom
};

class TestScatteringData : public Quilmore::ScatteringData
{
public:
   TestScatteringData(Quilmore::RadiationType radiation, Quilmore::REAL wavelength,
                      const std::vector<TestReflection>& reflections)
   {
      InitRadiation(radiation, wavelength);
      SetReflections(reflections);
   }
   // nbReflections reflections (h, 0, 0) with s evenly spaced from 0 to
   // maxSinThetaOverLambda.
   TestScatteringData(Quilmore::RadiationType radiation, Quilmore::REAL wavelength,
                      long nbReflections, Quilmore::REAL maxSinThetaOverLambda)
   {
      InitRadiation(radiation, wavelength);
      std::vector<TestReflection> reflections;
      for (long i = 0; i < nbReflections; ++i)
         reflections.push_back(
             {static_cast<Quilmore::REAL>(i), 0, 0,
              maxSinThetaOverLambda * static_cast<Quilmore::REAL>(i) /
                  static_cast<Quilmore::REAL>(nbReflections > 1 ? nbReflections - 1 : 1)});
      SetReflections(reflections);
   }
   const Quilmore::Radiation& GetRadiation() const override { return mRadiation; }
   Quilmore::ScatteringData* CreateCopy() const override
   {
      std::vector<TestReflection> reflections;
      for (long i = 0; i < mNbRefl; ++i)
         reflections.push_back({mH(i), mK(i), mL(i), mSinThetaLambda(i)});
      return new TestScatteringData(mRadiationType, mRadiation.GetWavelength()(0), reflections);
   }
   Quilmore::RadiationType GetRadiationType() const override { return mRadiationType; }
   // The given s stay.
   void CalcSinThetaLambda() const override {}
   void SetRadiationType(Quilmore::RadiationType radiation)
   {
      mRadiationType = radiation;
      if (radiation != Quilmore::RADIATION_ELECTRON) mRadiation.SetRadiationType(radiation);
   }

private:
   void InitRadiation(Quilmore::RadiationType radiation, Quilmore::REAL wavelength)
   {
      SetRadiationType(radiation);
      mRadiation.SetWavelength(wavelength);
   }
   void SetReflections(const std::vector<TestReflection>& reflections)
   {
      mNbRefl = static_cast<long>(reflections.size());
      mH.resize(mNbRefl);
      mK.resize(mNbRefl);
      mL.resize(mNbRefl);
      mSinThetaLambda.resize(mNbRefl);
      for (long i = 0; i < mNbRefl; ++i)
      {
         mH(i) = reflections[i].h;
         mK(i) = reflections[i].k;
         mL(i) = reflections[i].l;
         mSinThetaLambda(i) = reflections[i].sinThetaOverLambda;
      }
   }

   Quilmore::Radiation mRadiation;
   Quilmore::RadiationType mRadiationType = Quilmore::RADIATION_XRAY;
};
} // namespace QuilmoreTest

#endif
