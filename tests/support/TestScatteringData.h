#ifndef QUILMORE_TESTS_SUPPORT_TESTSCATTERINGDATA_H
#define QUILMORE_TESTS_SUPPORT_TESTSCATTERINGDATA_H

// A data set of chosen reflections, wavelength and radiation kind, for the
// factor operations of the scattering powers:
//    QuilmoreTest::TestScatteringData data(Quilmore::RADIATION_XRAY, 1.54056f,
//                                          {{1, 0, 0, 0.1f}, {1, 1, 0, 0.25f}});
#include <vector>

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
       : mRadiation(radiation), mWavelengthAngstrom(wavelength)
   {
      SetReflections(reflections);
   }
   // nbReflections reflections (h, 0, 0) with s evenly spaced from 0 to
   // maxSinThetaOverLambda.
   TestScatteringData(Quilmore::RadiationType radiation, Quilmore::REAL wavelength,
                      long nbReflections, Quilmore::REAL maxSinThetaOverLambda)
       : mRadiation(radiation), mWavelengthAngstrom(wavelength)
   {
      std::vector<TestReflection> reflections;
      for (long i = 0; i < nbReflections; ++i)
         reflections.push_back(
             {static_cast<Quilmore::REAL>(i), 0, 0,
              maxSinThetaOverLambda * static_cast<Quilmore::REAL>(i) /
                  static_cast<Quilmore::REAL>(nbReflections > 1 ? nbReflections - 1 : 1)});
      SetReflections(reflections);
   }
   Quilmore::RadiationType GetRadiationType() const override { return mRadiation; }
   Quilmore::QuilVector<Quilmore::REAL> GetWavelength() const override
   {
      Quilmore::QuilVector<Quilmore::REAL> wavelength(1);
      wavelength(0) = mWavelengthAngstrom;
      return wavelength;
   }
   void SetRadiationType(Quilmore::RadiationType radiation) { mRadiation = radiation; }

private:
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

   Quilmore::RadiationType mRadiation;
   Quilmore::REAL mWavelengthAngstrom;
};
} // namespace QuilmoreTest

#endif
