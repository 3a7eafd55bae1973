// The factor operations of ScatteringPowerAtom on the reflections of a data
// set: they read the data set, which the diffraction code defines on top of
// the model, so they live here rather than in model/ScatteringPowerAtom.cpp.
#include "diffraction/ScatteringData.h" // the reflections the factors are computed for
#include "model/ScatteringPowerAtom.h"

#include <cmath>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "spacegroup/AtomicData.h"

namespace Quilmore
{
namespace
{
// hc in eV Angstrom: photon energy = kPhotonEnergyTimesWavelength / lambda.
constexpr REAL kPhotonEnergyTimesWavelength = 12398.4f;
// The anomalous table marks uncovered labels and energies with -9999.
constexpr REAL kAnomalousNoValueBelow = -9000.f;

} // namespace

QuilVector<REAL> ScatteringPowerAtom::GetScatteringFactor(const ScatteringData& data, int) const
{
   DebugMessage(3, "ScatteringPower::GetScatteringFactor(&data):" << mName);
   const long nbRefl = data.GetNbRefl();
   QuilVector<REAL> factor(nbRefl);
   REAL* f = factor.rawData();
   switch (data.GetRadiationType())
   {
   case RADIATION_NEUTRON:
      DebugMessage(3, "ScatteringPower::GetScatteringFactor():NEUTRON:" << mName);
      CheckNeutronScatteringLength("GetScatteringFactor");
      for (long i = 0; i < nbRefl; ++i)
         f[i] = mNeutronScattLengthReal;
      break;
   case RADIATION_XRAY:
   {
      DebugMessage(3, "ScatteringPower::GetScatteringFactor():XRAY:" << mName);
      const REAL* s = data.GetSinThetaOverLambda().rawData();
      const REAL* a = mScattAi.rawData();
      const REAL* b = mScattBi.rawData();
      for (long i = 0; i < nbRefl; ++i)
      {
         const REAL s2 = s[i] * s[i];
         REAL value = mScattC;
         for (int j = 0; j < 5; ++j)
            value += a[j] * std::exp(-b[j] * s2);
         f[i] = value;
      }
      break;
   }
   default:
      throw QuilmoreException("ScatteringPowerAtom::GetScatteringFactor(data): Scattering "
                              "factors not implemented for electrons yet !!!:");
   }
   DebugMessage(3, "ScatteringPower::GetScatteringFactor(&data):End");
   return factor;
}

QuilVector<REAL> ScatteringPowerAtom::GetTemperatureFactor(const ScatteringData& data, int) const
{
   DebugMessage(3, "ScatteringPower::GetTemperatureFactor(&data):" << mName);
   const long nbRefl = data.GetNbRefl();
   QuilVector<REAL> factor(nbRefl);
   REAL* t = factor.rawData();
   if (mIsIsotropic)
   {
      const REAL* s = data.GetSinThetaOverLambda().rawData();
      for (long i = 0; i < nbRefl; ++i)
         t[i] = std::exp(-mBiso * s[i] * s[i]);
      return factor;
   }
   // beta11, beta22, beta33, beta12, beta13, beta23 (bounds-tested once).
   const REAL b11 = mBeta(0), b22 = mBeta(1), b33 = mBeta(2);
   const REAL b12 = mBeta(3), b13 = mBeta(4), b23 = mBeta(5);
   const REAL* h = data.GetH().rawData();
   const REAL* k = data.GetK().rawData();
   const REAL* l = data.GetL().rawData();
   for (long i = 0; i < nbRefl; ++i)
      t[i] = std::exp(-(b11 * h[i] * h[i] + b22 * k[i] * k[i] + b33 * l[i] * l[i] +
                        2 * b12 * h[i] * k[i] + 2 * b13 * h[i] * l[i] + 2 * b23 * k[i] * l[i]));
   return factor;
}

void ScatteringPowerAtom::GetResonantTerms(const ScatteringData& data, REAL& fPrime,
                                           REAL& fSecond) const
{
   fPrime = 0;
   fSecond = 0;
   switch (data.GetRadiationType())
   {
   case RADIATION_NEUTRON:
      CheckNeutronScatteringLength("GetResonantScattFact");
      fSecond = mNeutronScattLengthImag;
      break;
   case RADIATION_XRAY:
   {
      const REAL energy = kPhotonEnergyTimesWavelength / data.GetWavelength()(0);
      float tablePrime = 0, tableSecond = 0;
      AtomDataAnomalousAt(mSymbol.c_str(), energy, tablePrime, tableSecond);
      const bool covered =
          tablePrime >= kAnomalousNoValueBelow && tableSecond >= kAnomalousNoValueBelow;
      // The comparisons above are false for NaN as well.
      if (covered)
      {
         fPrime = tablePrime;
         fSecond = tableSecond;
      }
      break;
   }
   default:
      break;
   }
}

} // namespace Quilmore
