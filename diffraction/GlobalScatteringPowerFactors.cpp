// The factor operations of GlobalScatteringPower on the reflections of a data
// set: the orientation average of the molecule's structure factor, computed
// by the diffraction code, so they live here rather than in
// model/GlobalScatteringPower.cpp.
#include "diffraction/ScatteringData.h" // the private copy of the reflections
#include "model/GlobalScatteringPower.h"

#include <cmath>

#include "foundations/Debug.h"
#include "model/Crystal.h"
#include "model/ZScatterer.h"

namespace Quilmore
{
namespace
{
// The private copy of the data: the same reflections and settings, the
// data's own radiation, no overall temperature factor (the data applies
// its own), in no registry.
class PrivateData : public ScatteringData
{
public:
   explicit PrivateData(const ScatteringData& data)
       : RefinableObj(true), ScatteringData(data), mpSource(&data)
   {
      mGlobalBiso = 0;
      SetName("GlobalScatteringPowerData!");
   }
   ScatteringData* CreateCopy() const override { return new PrivateData(*mpSource); }
   const Radiation& GetRadiation() const override { return mpSource->GetRadiation(); }
   RadiationType GetRadiationType() const override { return mpSource->GetRadiationType(); }

private:
   const ScatteringData* mpSource;
};

// Every message below level 10 is silenced for the span of an evaluation;
// the user's level comes back however the span ends.
class QuietDebugSpan
{
public:
   QuietDebugSpan() { gDebugLevel = 10; }
   QuietDebugSpan(const QuietDebugSpan&) = delete;
   QuietDebugSpan& operator=(const QuietDebugSpan&) = delete;
   ~QuietDebugSpan() { gDebugLevel = gDebugLevelGlobal; }
};

constexpr int kNbOrientationStep = 4; // -4..4 steps of pi/8 per angle
} // namespace

void GlobalScatteringPower::SetPrivateCell(const Crystal& dataCrystal) const
{
   bool isSameCell = true;
   for (int i = 0; i < 6; ++i)
      isSameCell = isSameCell && dataCrystal.LatticePar(i) == mpPrivateCrystal->LatticePar(i);
   if (isSameCell) return;
   mpPrivateCrystal->Init(dataCrystal.LatticePar(0), dataCrystal.LatticePar(1),
                          dataCrystal.LatticePar(2), dataCrystal.LatticePar(3),
                          dataCrystal.LatticePar(4), dataCrystal.LatticePar(5), "P1",
                          mpPrivateCrystal->GetName());
   mpPrivateCrystal->SetUseDynPopCorr(0);
}

QuilVector<REAL> GlobalScatteringPower::GetScatteringFactor(const ScatteringData& data, int) const
{
   DebugMessage(10, "GlobalScatteringPower::GetScatteringFactor():" << mName);
   const long nbRefl = data.GetNbRefl();
   SetPrivateCell(data.GetCrystal());
   PrivateData copy(data);
   copy.SetCrystal(*mpPrivateCrystal);
   QuilVector<REAL> sum(nbRefl);
   sum = 0;
   double weightSum = 0;
   DebugMessage(5, "GlobalScatteringPower::GetScatteringFactor():No DEBUG Messages");
   {
      const QuietDebugSpan quiet;
      const double step = 3.141592653589793 * 0.5 * 0.25;
      for (int i = -kNbOrientationStep; i <= kNbOrientationStep; ++i)
      {
         mpScatt->SetChi(static_cast<REAL>(i * step));
         for (int j = -kNbOrientationStep; j <= kNbOrientationStep; ++j)
         {
            mpScatt->SetPhi(static_cast<REAL>(j * step));
            for (int k = -kNbOrientationStep; k <= kNbOrientationStep; ++k)
            {
               mpScatt->SetPsi(static_cast<REAL>(k * step));
               const REAL* re = copy.GetFhklCalcReal().rawData();
               const REAL* im = copy.GetFhklCalcImag().rawData();
               const REAL weight = std::cos(mpScatt->GetPhi());
               REAL* s = sum.rawData();
               for (long r = 0; r < nbRefl; ++r)
                  s[r] += weight * std::sqrt(re[r] * re[r] + im[r] * im[r]);
               weightSum += weight;
            }
         }
      }
   }
   sum /= static_cast<REAL>(weightSum);
   DebugMessage(10, "GlobalScatteringPower::GetScatteringFactor():" << mName << ":End.");
   return sum;
}

QuilVector<REAL> GlobalScatteringPower::GetTemperatureFactor(const ScatteringData& data, int) const
{
   DebugMessage(5, "GlobalScatteringPower::GetTemperatureFactor(data):" << mName);
   QuilVector<REAL> factor(data.GetNbRefl());
   factor = 1;
   return factor;
}

} // namespace Quilmore
