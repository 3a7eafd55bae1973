// The structure factors of ScatteringData: what must be recomputed, the
// per-power scattering, resonant and temperature factors, the overall
// temperature factor and the sum that gives F.
#include "diffraction/ScatteringData.h"

#include <algorithm>
#include <cmath>

#include "foundations/ConsoleLine.h"
#include "foundations/Debug.h"
#include "foundations/JoxStreamFormat.h"
#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"
#include "model/ScatteringPower.h"

namespace Quilmore
{
namespace
{
// This is 180 divided by pi. PrintFhklCalc uses it to show theta, which is held in radians, in
// degrees.
constexpr REAL kDegreesPerRadian = 57.29578f;

// The comparison is exact, so even a tiny shift of a coordinate counts as a change, and a NaN
// never equals itself. The scattering power is compared by address: a change inside the same power
// goes unnoticed here and is caught through its clock in CompareScatteringPowerIndex.
bool IsSameComponent(const ScatteringComponent& a, const ScatteringComponent& b)
{
   return a.mX == b.mX && a.mY == b.mY && a.mZ == b.mZ && a.mOccupancy == b.mOccupancy &&
          a.mDynPopCorr == b.mDynPopCorr && a.mpScattPow == b.mpScattPow;
}
} // namespace

// PrepareCalcStructFactor raises flags for whatever is out of date. Each later step acts on its
// own flag, lowers it and asks for a new sum through mFhklCalcNeedRecalc. SumStructFactor must
// therefore come last, when all its inputs are current.
void ScatteringData::CalcStructFactor() const
{
   DebugMessage(3, "ScatteringData::CalcStructFactor()");
   PrepareCalcStructFactor();
   // The scattering and temperature factors are functions of sin(theta)/lambda, so it is brought
   // up to date before them.
   CalcSinThetaLambda();
   if (mGeomFhklCalcNeedRecalc)
   {
      DebugMessage(3, "ScatteringData::CalcStructFactor():Getting Geom Struct Fact...");
      // The result is one real and one imaginary array per scattering power. mComponentPowerNumber
      // tells which pair a component adds to.
      GeomStructFactor(*mpScattCompList, mpCrystal->GetSpaceGroup(), mComponentPowerNumber,
                       mpRealGeomSF, mpImagGeomSF, mUseFastLessPreciseFunc);
      mGeomFhklCalcNeedRecalc = false;
      mFhklCalcNeedRecalc = true;
   }
   // CalcScattFactor fetches the resonant terms itself, because f' is part of its result. The
   // separate call after it covers the case where the scattering factors were already current.
   CalcScattFactor();
   GetResonantScattFactor();
   CalcTemperatureFactor();
   CalcGlobalTemperatureFactor();
   // The overall factor is multiplied into F in place and cannot be exchanged afterwards, so a
   // newer one means that the whole sum is done again.
   if (mClockGlobalTemperatureFact > mClockStructFactor) mFhklCalcNeedRecalc = true;
   if (mFhklCalcNeedRecalc) SumStructFactor();
}

// Adds up, over the scattering powers, (geometric factor) * (f + i f'') * (temperature factor) and
// then applies the overall temperature factor. The f read here already contains f'. The four
// per-power arrays must be current and have mNbScatteringPower entries.
void ScatteringData::SumStructFactor() const
{
   DebugMessage(3, "ScatteringData::CalcStructFactor():Fhkl Recalc...");
   mFhklCalcReal.resize(mNbRefl);
   mFhklCalcImag.resize(mNbRefl);
   // The loops below add to these arrays, so they must start from zero. Reflections from
   // mNbReflUsed onwards are not visited and stay at 0.
   mFhklCalcReal = 0;
   mFhklCalcImag = 0;
   // The arrays are distinct: restrict lets the loops run on vectors.
   REAL* __restrict re = mFhklCalcReal.rawData();
   REAL* __restrict im = mFhklCalcImag.rawData();
   const long nbUsed = mNbReflUsed;
   for (long p = 0; p < mNbScatteringPower; ++p)
   {
      DebugMessage(2, "ScatteringData::CalcStructFactor():Fhkl Recalc, comp#" << p);
      const REAL* __restrict geomReal = mpRealGeomSF[p].rawData();
      const REAL* __restrict geomImag = mpImagGeomSF[p].rawData();
      const REAL* __restrict temperature = mpTemperatureFactor[p].rawData();
      const REAL* __restrict scattering = mpScatteringFactor[p].rawData();
      // Only f'' is left out in this branch. f' still counts, since CalcScattFactor has added it
      // to the scattering factor.
      if (mIgnoreImagScattFact)
      {
         for (long j = 0; j < nbUsed; ++j)
         {
            const REAL tf = temperature[j] * scattering[j];
            re[j] += geomReal[j] * tf;
            im[j] += geomImag[j] * tf;
         }
      }
      else
      {
         const REAL fSecond = mFpSecond(p);
         DebugMessage(2, "->fsecond= " << fSecond);
         for (long j = 0; j < nbUsed; ++j)
         {
            const REAL t = temperature[j];
            const REAL f = scattering[j];
            // This is the complex product written out. With a geometric factor of 2 + 1i, f = 10,
            // f'' = 3 and t = 0.5, the real part gains (20 - 3) * 0.5 = 8.5 and the imaginary part
            // (10 + 6) * 0.5 = 8.
            re[j] += (geomReal[j] * f - geomImag[j] * fSecond) * t;
            im[j] += (geomImag[j] * f + geomReal[j] * fSecond) * t;
         }
      }
   }
   mFhklCalcNeedRecalc = false;
   mGeomFhklCalcNeedRecalc = false;
   // This returns at once if the factor is current. It must run before mClockStructFactor is
   // clicked: a factor renewed after the click would look newer than F and cause another sum on
   // the next call.
   CalcGlobalTemperatureFactor();
   if (mGlobalTemperatureFactor.elementCount() > 0)
   {
      const REAL* g = mGlobalTemperatureFactor.rawData();
      for (long j = 0; j < nbUsed; ++j)
      {
         re[j] *= g[j];
         im[j] *= g[j];
      }
   }
   mClockStructFactor.Click();
}

// The reference is to the member array itself, so a later recalculation changes what the caller
// sees. A caller that needs the old values must copy them.
const QuilVector<REAL>& ScatteringData::GetFhklCalcReal() const
{
   DebugMessage(2, "ScatteringData::GetFhklCalcReal()");
   CalcStructFactor();
   return mFhklCalcReal;
}

const QuilVector<REAL>& ScatteringData::GetFhklCalcImag() const
{
   DebugMessage(2, "ScatteringData::GetFhklCalcImag()");
   CalcStructFactor();
   return mFhklCalcImag;
}

const QuilVector<REAL>& ScatteringData::GetFhklCalcSq() const
{
   DebugMessage(2, "ScatteringData::GetFhklCalcSq()");
   CalcStructFactor();
   // The squares have their own clock and are worked out only when F is newer than they are.
   // CalcStructFactor has to run first, or this test would compare with an outdated F.
   if (mClockStructFactorSq > mClockStructFactor) return mFhklCalcSq;
   const REAL* re = mFhklCalcReal.rawData();
   const REAL* im = mFhklCalcImag.rawData();
   REAL* sq = mFhklCalcSq.rawData();
   for (long j = 0; j < mNbReflUsed; ++j)
      sq[j] = re[j] * re[j] + im[j] * im[j];
   mClockStructFactorSq.Click();
   DebugMessage(2, "ScatteringData::GetFhklCalcSq():End");
   return mFhklCalcSq;
}

// The setting takes effect in SumStructFactor. Resetting the clocks makes F look older than the
// reflection list, so the next PrepareCalcStructFactor asks for new geometric factors and, through
// them, a new sum.
void ScatteringData::SetIgnoreImagScattFact(bool ignore)
{
   mIgnoreImagScattFact = ignore;
   mClockGeomStructFact.Reset();
   mClockStructFactor.Reset();
}

// ---------------------------------------------------------------------------
// What must be recomputed
// ---------------------------------------------------------------------------
void ScatteringData::PrepareCalcStructFactor() const
{
   // This step only ever raises the recalculation flags and leaves lowering them to the functions
   // that do the work. A request that has not been served yet is therefore kept across calls.
   DebugMessage(4, "ScatteringData::PrepareCalcStructFactor():" << mName);
   const Crystal& crystal = GetCrystal();
   const ScatteringComponentList& list = crystal.GetScatteringComponentList();
   // Only the address is kept here, for the call of GeomStructFactor. The copy used to detect
   // changes is mLastScattCompList.
   mpScattCompList = &list;
   DebugMessage(2, "ScatteringData::PrepareCalcStructFactor():Compare with last list");
   // Occupancy, dynamical correction and power are summed into the
   // geometric factors as well: any change of a component recomputes them.
   if (HasComponentListChanged(list))
   {
      mGeomFhklCalcNeedRecalc = true;
      mFhklCalcNeedRecalc = true;
   }
   DebugMessage(2, "ScatteringData::PrepareCalcStructFactor():Prepare index");
   BuildScatteringPowerIndex(list);
   DebugMessage(2, "ScatteringData::PrepareCalcStructFactor():Compare with last index");
   CompareScatteringPowerIndex();
   SetFactorFlagsFromClocks();
   if (mClockStructFactor < mClockHKL) mGeomFhklCalcNeedRecalc = true;
   // The copy must be taken after HasComponentListChanged. Taken earlier, the list would be
   // compared with itself and no change would be found.
   mLastScattCompList = list;
   // Called for its effect: it has to run before mNbReflUsed and mClockNbReflUsed are read below.
   GetNbReflBelowMaxSinThetaOvLambda();
   if (mClockGeomStructFact < mClockNbReflUsed) mGeomFhklCalcNeedRecalc = true;
   // The same positions in another space group are other structure factors.
   if (mClockGeomStructFact < crystal.GetSpaceGroup().GetClockSpaceGroup())
      mGeomFhklCalcNeedRecalc = true;
   DebugMessage(2, "->Nb refl=" << mNbRefl << " max sin(theta)/lambda=" << mMaxSinThetaOvLambda
                                << " nb refl used=" << mNbReflUsed);
   DebugMessage(2, "->mGeomFhklCalcNeedRecalc:" << mGeomFhklCalcNeedRecalc);
   DebugMessage(2, "->mFhklCalcNeedRecalc    :" << mFhklCalcNeedRecalc);
   DebugMessage(2, "->mAnomalousNeedRecalc   :" << mAnomalousNeedRecalc);
   DebugMessage(2, "->mThermicNeedRecalc     :" << mThermicNeedRecalc);
   DebugMessage(2, "->mScattFactNeedRecalc   :" << mScattFactNeedRecalc);
   DebugMessage(4, "ScatteringData::PrepareCalcStructFactor():End");
}

// Components are compared position by position, so the same components in another order count as a
// change. Comparing the counts first keeps the second list from being read past its end.
bool ScatteringData::HasComponentListChanged(const ScatteringComponentList& list) const
{
   const long nbComponent = list.GetNbComponent();
   if (nbComponent != mLastScattCompList.GetNbComponent()) return true;
   for (long i = 0; i < nbComponent; ++i)
      if (!IsSameComponent(list(i), mLastScattCompList(i))) return true;
   return false;
}

// Gives the powers in use consecutive numbers and keeps the mapping both ways. For components with
// global indices 4, 1, 4 and a dummy, indexLength is 5, mScatteringPowerIndex is 0 0 0 0 1,
// mScatteringPowerIndex2 is 1 4, and the components get the numbers 1, 0, 1 and -1.
void ScatteringData::BuildScatteringPowerIndex(const ScatteringComponentList& list) const
{
   DebugMessage(2, "ScatteringData::PrepareCalcStructFactor():which Scatt Pow are used?");
   const long nbComponent = list.GetNbComponent();
   // The length is the highest global index plus one. Without any power it stays 0 and the index
   // arrays are empty.
   long indexLength = 0;
   for (long i = 0; i < nbComponent; ++i)
      if (list(i).mpScattPow != nullptr)
         indexLength = std::max(indexLength, list(i).mpScattPow->GetGlobalIndex() + 1);
   mScatteringPowerInUse.resize(indexLength);
   mScatteringPowerInUse = false;
   for (long i = 0; i < nbComponent; ++i)
      if (list(i).mpScattPow != nullptr)
         mScatteringPowerInUse(list(i).mpScattPow->GetGlobalIndex()) = true;
   DebugMessage(2, "ScatteringData::PrepareCalcStructFactor():Build index");
   // The old index is saved before it is overwritten, since CompareScatteringPowerIndex needs
   // both.
   mPreviousScatteringPowerIndex = mScatteringPowerIndex2;
   mScatteringPowerIndex.resize(indexLength);
   mScatteringPowerIndex = 0;
   long nbPower = 0;
   // Numbers are given in rising global index, not in component order, so the same set of powers
   // gets the same numbers each time.
   for (long g = 0; g < indexLength; ++g)
      if (mScatteringPowerInUse(g)) mScatteringPowerIndex(g) = nbPower++;
   mNbScatteringPower = nbPower;
   mScatteringPowerIndex2.resize(nbPower);
   for (long g = 0; g < indexLength; ++g)
      if (mScatteringPowerInUse(g)) mScatteringPowerIndex2(mScatteringPowerIndex(g)) = g;
   // A dummy component (no power) scatters nothing: number -1.
   mComponentPowerNumber.resize(nbComponent);
   for (long i = 0; i < nbComponent; ++i)
   {
      const ScatteringPower* power = list(i).mpScattPow;
      mComponentPowerNumber(i) =
          power == nullptr ? -1 : mScatteringPowerIndex(power->GetGlobalIndex());
   }
   if (gDebugLevel <= 1)
   {
      DebugMessageStream text;
      text << "->mScatteringPowerIndex:" << std::endl << mScatteringPowerIndex;
      WriteConsoleText(text.str());
   }
}

// The per-power arrays are addressed by the consecutive numbers, so they are valid only for the
// set of powers they were made for. A change from global indices 1 4 to 1 5 keeps the count at 2
// but differs at the second entry, and all factors are then requested again.
void ScatteringData::CompareScatteringPowerIndex() const
{
   const size_t nbPower = static_cast<size_t>(mNbScatteringPower);
   // The powers in use are told apart by their global indices; the number
   // index alone gives 0 both to an index not in use and to the first power.
   bool isSameSet = mPreviousScatteringPowerIndex.elementCount() == mNbScatteringPower;
   for (long i = 0; isSameSet && i < mNbScatteringPower; ++i)
      isSameSet = mPreviousScatteringPowerIndex(i) == mScatteringPowerIndex2(i);
   if (!isSameSet)
   {
      if (mPreviousScatteringPowerIndex.elementCount() == mNbScatteringPower)
         WriteConsoleLine("->Contents of index has changed!");
      else
         DebugMessage(2, "->Number of elements in index has changed!");
      mAnomalousNeedRecalc = true;
      mThermicNeedRecalc = true;
      mScattFactNeedRecalc = true;
      mGeomFhklCalcNeedRecalc = true;
   }
   if (mpRealGeomSF.size() != nbPower)
   {
      DebugMessage(2, "ScatteringData::PrepareCalcStructFactor():Resize GeomSF arrays");
      mpRealGeomSF.resize(nbPower);
      mpImagGeomSF.resize(nbPower);
      mpScatteringFactor.resize(nbPower);
      mpTemperatureFactor.resize(nbPower);
   }
   // With a changed set everything is flagged already, so the clocks of the single powers add
   // nothing.
   if (!isSameSet) return;
   for (long i = 0; i < mNbScatteringPower; ++i)
   {
      const ScatteringPower& power = GetScatteringPower(mScatteringPowerIndex2(i));
      // The clock belongs to the power as a whole and does not tell which property changed, so all
      // three factor flags are raised. They cover all powers at once, which is why the search can
      // stop at the first hit.
      if (power.GetClock() > mClockScattFactor || power.GetClock() > mClockThermicFact)
      {
         DebugMessage(2, "->At least one scattering power has been modified:" << power.GetName());
         mAnomalousNeedRecalc = true;
         mThermicNeedRecalc = true;
         mScattFactNeedRecalc = true;
         break;
      }
   }
}

// Scattering and temperature factors depend on sin(theta)/lambda and thus on wavelength,
// reflections and lattice. The resonant terms depend on the radiation and its wavelength only.
// Whenever they are flagged the scattering factors are flagged too, because f' is added into them.
void ScatteringData::SetFactorFlagsFromClocks() const
{
   const Radiation& radiation = GetRadiation();
   const RefinableObjClock& clockLattice = mpCrystal->GetClockLatticePar();
   if (mClockScattFactor < radiation.GetClockWavelength() || mClockScattFactor < mClockHKL ||
       mClockScattFactor < clockLattice)
   {
      DebugMessage(2, "Wavelength, or HKLs, or lattice has changed");
      mScattFactNeedRecalc = true;
   }
   if (mClockThermicFact < radiation.GetClockWavelength() || mClockThermicFact < mClockHKL ||
       mClockThermicFact < clockLattice)
      mThermicNeedRecalc = true;
   if (mClockScattFactor < radiation.GetClockRadiation() ||
       mClockScattFactorResonant < radiation.GetClockRadiation())
   {
      DebugMessage(2, "Radiation type has changed !");
      mAnomalousNeedRecalc = true;
      mScattFactNeedRecalc = true;
   }
   // f' and f'' are taken at the photon energy of the wavelength.
   if (mClockScattFactorResonant < radiation.GetClockWavelength())
   {
      mAnomalousNeedRecalc = true;
      mScattFactNeedRecalc = true;
   }
}

// ---------------------------------------------------------------------------
// Per-power and overall factors
// ---------------------------------------------------------------------------
void ScatteringData::GetResonantScattFactor() const
{
   // One pair f', f'' is held per scattering power. They are taken at the first wavelength and are
   // the same for all reflections.
   if (!mAnomalousNeedRecalc) return;
   DebugMessage(3, "ScatteringData::GetResonantScattFactor()");
   mFpPrime.resize(mNbScatteringPower);
   mFpSecond.resize(mNbScatteringPower);
   // ScatteringPowerAtom divides by the wavelength to get the photon energy, so zero is handled
   // here. The flag and the clock are left as they are, and the next call looks at the wavelength
   // again.
   if (GetRadiation().GetWavelength()(0) == 0)
   {
      DebugMessage(1, "->Lambda=0. fprime=fsecond=0");
      mFpPrime = 0;
      mFpSecond = 0;
      return;
   }
   for (long i = 0; i < mNbScatteringPower; ++i)
   {
      const ScatteringPower& power = GetScatteringPower(mScatteringPowerIndex2(i));
      mFpPrime(i) = power.GetResonantScattFactReal(*this)(0);
      mFpSecond(i) = power.GetResonantScattFactImag(*this)(0);
      DebugMessage(1, "->(scatt#" << i << "(Lambda=" << GetRadiation().GetWavelength()(0)
                                  << ") fprime=" << mFpPrime(i) << "fsecond=" << mFpSecond(i));
   }
   mAnomalousNeedRecalc = false;
   mFhklCalcNeedRecalc = true;
   mClockScattFactorResonant.Click();
}

void ScatteringData::CalcScattFactor() const
{
   if (!mScattFactNeedRecalc) return;
   DebugMessage(3, "ScatteringData::CalcScattFactor()");
   // This must come before the loop, which reads mFpPrime and needs it sized for the current
   // powers.
   GetResonantScattFactor();
   mpScatteringFactor.resize(static_cast<size_t>(mNbScatteringPower));
   for (long i = 0; i < mNbScatteringPower; ++i)
   {
      const ScatteringPower& power = GetScatteringPower(mScatteringPowerIndex2(i));
      mpScatteringFactor[i] = power.GetScatteringFactor(*this, -1);
      // f' is real and equal for all reflections, so it can be folded in here: 24.5 with f' = -1.5
      // becomes 23. f'' is imaginary and stays separate until SumStructFactor.
      mpScatteringFactor[i] += mFpPrime(i);
   }
   mScattFactNeedRecalc = false;
   mFhklCalcNeedRecalc = true;
   mClockScattFactor.Click();
}

void ScatteringData::CalcTemperatureFactor() const
{
   // Holds one array per power, with one value per reflection. The powers choose between the
   // isotropic and the anisotropic form themselves.
   if (!mThermicNeedRecalc) return;
   DebugMessage(3, "ScatteringData::CalcTemperatureFactor()");
   mpTemperatureFactor.resize(static_cast<size_t>(mNbScatteringPower));
   for (long i = 0; i < mNbScatteringPower; ++i)
   {
      const ScatteringPower& power = GetScatteringPower(mScatteringPowerIndex2(i));
      mpTemperatureFactor[i] = power.GetTemperatureFactor(*this, -1);
   }
   mThermicNeedRecalc = false;
   mFhklCalcNeedRecalc = true;
   mClockThermicFact.Click();
}

void ScatteringData::CalcGlobalTemperatureFactor() const
{
   // This comes before the test below, so that mClockTheta reflects any change of cell or
   // wavelength.
   CalcSinThetaLambda();
   if (mClockGlobalTemperatureFact > mClockGlobalBiso &&
       mClockGlobalTemperatureFact > mClockTheta && mClockGlobalTemperatureFact > mClockNbReflUsed)
      return;
   DebugMessage(3, "ScatteringData::CalcGlobalTemperatureFactor()");
   mGlobalTemperatureFactor.resize(mNbRefl);
   GetNbReflBelowMaxSinThetaOvLambda();
   const REAL* s = mSinThetaLambda.rawData();
   REAL* g = mGlobalTemperatureFactor.rawData();
   // The factor applies to F, so the intensity gets its square. With mGlobalBiso = 2 and s = 0.5,
   // F is multiplied by exp(-0.5) = 0.607 and F^2 by 0.368.
   for (long j = 0; j < mNbReflUsed; ++j)
      g[j] = std::exp(-mGlobalBiso * s[j] * s[j]);
   mClockGlobalTemperatureFact.Click();
}

void ScatteringData::PrintFhklCalc(std::ostream& os) const
{
   DebugMessage(5, "ScatteringData::PrintFhklCalc()");
   // Called for its effect: it brings F as well as F^2 up to date before the members are printed.
   GetFhklCalcSq();
   // A copy is converted, so mTheta itself stays in radians.
   QuilVector<REAL> thetaDegrees(mTheta);
   thetaDegrees *= kDegreesPerRadian;
   os << " Number of reflections:" << mNbRefl << std::endl;
   os << "       H        K        L     F(hkl)^2     Re(F)         Im(F)"
      << "        Theta       1/2d" << std::endl;
   os << FormatVertVectorHKLFloats<REAL>(mH, mK, mL, mFhklCalcSq, mFhklCalcReal, mFhklCalcImag,
                                         thetaDegrees, mSinThetaLambda, 12, 4);
}
} // namespace Quilmore
