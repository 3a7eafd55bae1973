// The reflection list of ScatteringData: construction, indices, sin(theta)/lambda
// and theta, sorting, systematic absences and the count of reflections in use.
#include "diffraction/ScatteringData.h"

#include <cmath>
#include <string>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"
#include "model/ScatteringPower.h" // gpRefParTypeIsotropic, the type of "Global Biso"
#include "refinable/RefinablePar.h"

namespace Quilmore
{
namespace
{
// The parameter types form a tree, with the parent as first argument: Absorption lies under
// Intensities, then Correction, then Scattering Data. Parents in this list stand above their
// children, so they are constructed first.
RefParType gRefParTypeScatteringData(gpRefParTypeQuilmore, "Scattering Data");
RefParType gRefParTypeScaleFactor(gpRefParTypeQuilmore, "Scale Factor");
RefParType gRefParTypeProfile(&gRefParTypeScatteringData, "Profile");
RefParType gRefParTypeProfileType(&gRefParTypeProfile, "Type");
RefParType gRefParTypeProfileWidth(&gRefParTypeProfile, "Width");
RefParType gRefParTypeProfileAsymmetry(&gRefParTypeProfile, "Asymmetry");
RefParType gRefParTypeCorrection(&gRefParTypeScatteringData, "Correction");
RefParType gRefParTypeCorrIntensities(&gRefParTypeCorrection, "Intensities");
RefParType gRefParTypeCorrAbsorption(&gRefParTypeCorrIntensities, "Absorption");
RefParType gRefParTypeCorrPolarization(&gRefParTypeCorrIntensities, "Polarization");
RefParType gRefParTypeCorrExtinction(&gRefParTypeCorrIntensities, "Extinction");
RefParType gRefParTypeCorrReflPositions(&gRefParTypeCorrection, "Reflections Positions");
RefParType gRefParTypeBackground(&gRefParTypeScatteringData, "Background");
// Hangs from the same root as Scattering Data, not below it, so Wavelength is not part of the
// Scattering Data branch.
RefParType gRefParTypeRadiation(gpRefParTypeQuilmore, "Radiation");
RefParType gRefParTypeWavelength(&gRefParTypeRadiation, "Wavelength");

// 2 pi in single precision, as the phase arrays hold it.
constexpr REAL kTwoPi = 6.2831855f;
// Theta of a reflection beyond the sphere of reflection (s lambda > 1).
constexpr REAL kThetaBeyondReach = 3.1415927f;
// Pi/2 in single precision rounds to about 1.57079637, slightly above this value, so a float pi/2
// still passes the ">= kHalfPi" tests below.
constexpr double kHalfPi = 1.5707963267948966;
// Limits and derivative step of "Global Biso", Angstrom^2.
constexpr REAL kGlobalBisoMin = -1.f;
constexpr REAL kGlobalBisoMax = 1.f;
constexpr REAL kGlobalBisoDerivStep = 1e-4f;
} // namespace

// Constant-initialised addresses, usable by any module's start-up code.
extern RefParType* const gpRefParTypeScatteringData = &gRefParTypeScatteringData;
extern RefParType* const gpRefParTypeScaleFactor = &gRefParTypeScaleFactor;
extern RefParType* const gpRefParTypeProfile = &gRefParTypeProfile;
extern RefParType* const gpRefParTypeProfileType = &gRefParTypeProfileType;
extern RefParType* const gpRefParTypeProfileWidth = &gRefParTypeProfileWidth;
extern RefParType* const gpRefParTypeProfileAsymmetry = &gRefParTypeProfileAsymmetry;
extern RefParType* const gpRefParTypeCorrection = &gRefParTypeCorrection;
extern RefParType* const gpRefParTypeCorrIntensities = &gRefParTypeCorrIntensities;
extern RefParType* const gpRefParTypeCorrAbsorption = &gRefParTypeCorrAbsorption;
extern RefParType* const gpRefParTypeCorrPolarization = &gRefParTypeCorrPolarization;
extern RefParType* const gpRefParTypeCorrExtinction = &gRefParTypeCorrExtinction;
extern RefParType* const gpRefParTypeCorrReflPositions = &gRefParTypeCorrReflPositions;
extern RefParType* const gpRefParTypeBackground = &gRefParTypeBackground;
extern RefParType* const gpRefParTypeRadiation = &gRefParTypeRadiation;
extern RefParType* const gpRefParTypeWavelength = &gRefParTypeWavelength;

// The recalculation flags start true because nothing is computed yet, and mGeomNbReflUsed starts
// at -1, which no real reflection count can equal.
ScatteringData::ScatteringData()
    : mNbRefl(0), mpCrystal(nullptr), mGlobalBiso(0), mUseFastLessPreciseFunc(false),
      mpScattCompList(nullptr), mNbScatteringPower(0), mAnomalousNeedRecalc(true),
      mThermicNeedRecalc(true), mScattFactNeedRecalc(true), mGeomFhklCalcNeedRecalc(true),
      mFhklCalcNeedRecalc(true), mIgnoreImagScattFact(false), mMaxSinThetaOvLambda(10),
      mNbReflUsed(0), mpGeomReflectionsSpaceGroup(nullptr), mGeomNbReflUsed(-1), mNbDistinctRefl(0),
      mDistinctIsEveryRefl(false),
      mDistinctAreWhole(false), mFastIndexMin{0, 0, 0}, mFastIndexRange{0, 0, 0}
{
   DebugMessage(10, "ScatteringData::ScatteringData()");
   InitGlobalBisoParameter();
}

// Settings and indices are taken over and the crystal is shared by pointer, but computed results
// are not copied: their flags start as in a new object, and they are derived again on demand.
ScatteringData::ScatteringData(const ScatteringData& old)
    : RefinableObj(), mNbRefl(0), mpCrystal(old.mpCrystal), mGlobalBiso(old.mGlobalBiso),
      mUseFastLessPreciseFunc(old.mUseFastLessPreciseFunc), mpScattCompList(nullptr),
      mNbScatteringPower(0), mAnomalousNeedRecalc(true), mThermicNeedRecalc(true),
      mScattFactNeedRecalc(true), mGeomFhklCalcNeedRecalc(true), mFhklCalcNeedRecalc(true),
      mIgnoreImagScattFact(old.mIgnoreImagScattFact),
      mMaxSinThetaOvLambda(old.mMaxSinThetaOvLambda), mNbReflUsed(0),
      mpGeomReflectionsSpaceGroup(nullptr), mGeomNbReflUsed(-1), mNbDistinctRefl(0),
      mDistinctIsEveryRefl(false),
      mDistinctAreWhole(false), mFastIndexMin{0, 0, 0}, mFastIndexRange{0, 0, 0}
{
   DebugMessage(10, "ScatteringData::ScatteringData(&old)");
   mClockHKL = old.mClockHKL;
   // Sets the reflection count and sizes the arrays that depend on it, which the initialiser list
   // left empty.
   SetHKL(old.mH, old.mK, old.mL);
   // The parameter points at this object's mGlobalBiso, so it has to be created here rather than
   // taken from old.
   InitGlobalBisoParameter();
   DebugMessage(5, "ScatteringData::ScatteringData(&old):End");
}

ScatteringData::~ScatteringData()
{
   DebugMessage(10, "ScatteringData::~ScatteringData()");
}

void ScatteringData::InitGlobalBisoParameter()
{
   RefinablePar globalBiso("Global Biso", &mGlobalBiso, kGlobalBisoMin, kGlobalBisoMax,
                           gpRefParTypeIsotropic, REFPAR_DERIV_STEP_ABSOLUTE, true, true, true,
                           false, 1.0f, 1.0f);
   globalBiso.SetDerivStep(kGlobalBisoDerivStep);
   globalBiso.AssignClock(mClockGlobalBiso);
   AddPar(globalBiso);
}

RadiationType ScatteringData::GetRadiationType() const
{
   return GetRadiation().GetRadiationType();
}

QuilVector<REAL> ScatteringData::GetWavelength() const
{
   return GetRadiation().GetWavelength();
}

Crystal& ScatteringData::GetCrystal()
{
   // Member functions that need the crystal can call this instead of testing the pointer
   // themselves; the const overload below shares the check.
   if (mpCrystal == nullptr)
      throw QuilmoreException("ScatteringData::GetCrystal(): " + mName + " has no crystal");
   return *mpCrystal;
}

const Crystal& ScatteringData::GetCrystal() const
{
   return const_cast<ScatteringData*>(this)->GetCrystal();
}

void ScatteringData::SetCrystal(Crystal& crystal)
{
   DebugMessage(5, "ScatteringData::SetCrystal()");
   // The former crystal is detached while mpCrystal still points to it. Passing the current
   // crystal again skips this step but still resets the caches.
   if (mpCrystal != nullptr && mpCrystal != &crystal)
   {
      RemoveSubRefObj(*mpCrystal);
      mpCrystal->DeRegisterClient(*this);
   }
   mpCrystal = &crystal;
   AddSubRefObj(crystal);
   crystal.RegisterClient(*this);
   ResetAllCacheClocks();
}

// Caches count as current when their clock is newer than those of their inputs. If theta was
// computed at tick 50 and the new crystal's lattice last changed at tick 20, the comparison alone
// would keep the old theta. mClockHKL stays, as the indices do not depend on the crystal.
void ScatteringData::ResetAllCacheClocks()
{
   // Another crystal may be older than every cache: nothing of the old one
   // may survive.
   mClockTheta.Reset();
   mClockScattFactor.Reset();
   mClockScattFactorResonant.Reset();
   mClockThermicFact.Reset();
   mClockGeomStructFact.Reset();
   mClockStructFactor.Reset();
   mClockStructFactorSq.Reset();
   mClockGlobalTemperatureFact.Reset();
   mClockGeomReflections.Reset();
   mAnomalousNeedRecalc = true;
   mThermicNeedRecalc = true;
   mScattFactNeedRecalc = true;
   mGeomFhklCalcNeedRecalc = true;
}

void ScatteringData::SetHKL(const QuilVector<REAL>& h, const QuilVector<REAL>& k,
                            const QuilVector<REAL>& l)
{
   DebugMessage(5, "ScatteringData::SetHKL(h,k,l)");
   // Checked before the first assignment, so a mismatch leaves the previous list intact.
   if (k.elementCount() != h.elementCount() || l.elementCount() != h.elementCount())
      throw QuilmoreException(
          "ScatteringData::SetHKL(h,k,l): " + mName + ": the index vectors differ in length (h " +
          std::to_string(h.elementCount()) + ", k " + std::to_string(k.elementCount()) + ", l " +
          std::to_string(l.elementCount()) + ")");
   mNbRefl = h.elementCount();
   mH = h;
   mK = k;
   mL = l;
   mClockHKL.Click();
   PrepareHKLarrays();
   DebugMessage(5, "ScatteringData::SetHKL(h,k,l):End");
}

// Going from 3 to 5 reflections keeps the first three multiplicities and gives the two new ones 1;
// a shorter list cuts the tail. With an unchanged count the values stay as they are, which
// SelectReflections relies on.
void ScatteringData::KeepOneMultiplicityPerReflection()
{
   const long previousCount = mMultiplicity.elementCount();
   if (previousCount == mNbRefl) return;
   mMultiplicity.resizeKeep(mNbRefl);
   for (long i = previousCount; i < mNbRefl; ++i)
      mMultiplicity(i) = 1;
}

// Rebuilds what depends on the index list. mNbRefl, mH, mK and mL must already hold the new list.
// The structure factor arrays are just sized here, not computed.
void ScatteringData::PrepareHKLarrays()
{
   DebugMessage(5, "ScatteringData::PrepareHKLarrays()");
   mFhklCalcReal.resize(mNbRefl);
   mFhklCalcImag.resize(mNbRefl);
   mFhklCalcSq.resize(mNbRefl);
   KeepOneMultiplicityPerReflection();
   mIntH = mH;
   mIntK = mK;
   mIntL = mL;
   // Index times 2 pi is stored ahead so that phase sums need not multiply by it again: h = 2
   // becomes 12.566.
   mH2Pi = mH;
   mK2Pi = mK;
   mL2Pi = mL;
   mH2Pi *= kTwoPi;
   mK2Pi *= kTwoPi;
   mL2Pi *= kTwoPi;
   // The full list counts as in use until GetNbReflBelowMaxSinThetaOvLambda applies the limit
   // again.
   mNbReflUsed = mNbRefl;
   mClockHKL.Click();
   DebugMessage(5, "ScatteringData::PrepareHKLarrays():End");
}

// Like the four getters after it, this brings the shared cache up to date first, so it throws when
// there is no crystal or no reflection. The returned reference shows new values after a later
// recomputation.
const QuilVector<REAL>& ScatteringData::GetReflX() const
{
   DebugMessage(1, "ScatteringData::GetReflX()");
   CalcSinThetaLambda();
   return mX;
}

const QuilVector<REAL>& ScatteringData::GetReflY() const
{
   DebugMessage(1, "ScatteringData::GetReflY()");
   CalcSinThetaLambda();
   return mY;
}

const QuilVector<REAL>& ScatteringData::GetReflZ() const
{
   DebugMessage(1, "ScatteringData::GetReflZ()");
   CalcSinThetaLambda();
   return mZ;
}

const QuilVector<REAL>& ScatteringData::GetSinThetaOverLambda() const
{
   DebugMessage(1, "ScatteringData::GetSinThetaOverLambda()");
   CalcSinThetaLambda();
   return mSinThetaLambda;
}

const QuilVector<REAL>& ScatteringData::GetTheta() const
{
   DebugMessage(1, "ScatteringData::GetTheta()");
   CalcSinThetaLambda();
   return mTheta;
}

// Fills the Cartesian reciprocal coordinates, sin(theta)/lambda and theta together under the
// single clock mClockTheta, so they cannot get out of step with one another. Missing input is
// reported before the cache test.
void ScatteringData::CalcSinThetaLambda() const
{
   if (mpCrystal == nullptr)
      throw QuilmoreException(
          "ScatteringData::CalcSinThetaLambda()       Cannot compute sin(theta)/lambda : there is "
          "no crystal affected to this       ScatteringData object yet.");
   if (mNbRefl == 0)
      throw QuilmoreException("ScatteringData::CalcSinThetaLambda()       Cannot compute "
                              "sin(theta)/lambda : there are no reflections !");
   const Radiation& radiation = GetRadiation();
   // The wavelength, the indices and the lattice must each be older than the cache; an equal clock
   // leads to a recomputation.
   if (mClockTheta > radiation.GetClockWavelength() && mClockTheta > mClockHKL &&
       mClockTheta > mpCrystal->GetClockLatticePar())
      return;
   DebugMessage(3, "ScatteringData::CalcSinThetaLambda()");
   mSinThetaLambda.resize(mNbRefl);
   mX.resize(mNbRefl);
   mY.resize(mNbRefl);
   mZ.resize(mNbRefl);
   // Nine numbers, row by row: x takes b[0] to b[2], y takes b[3] to b[5], z takes b[6] to b[8].
   const REAL* b = mpCrystal->GetBMatrix().rawData();
   const REAL* h = mH.rawData();
   const REAL* k = mK.rawData();
   const REAL* l = mL.rawData();
   for (long i = 0; i < mNbRefl; ++i)
   {
      // Summed in double, so that terms of opposite sign lose less precision before the result is
      // narrowed to REAL.
      const double x = double(b[0]) * h[i] + double(b[1]) * k[i] + double(b[2]) * l[i];
      const double y = double(b[3]) * h[i] + double(b[4]) * k[i] + double(b[5]) * l[i];
      const double z = double(b[6]) * h[i] + double(b[7]) * k[i] + double(b[8]) * l[i];
      mX(i) = static_cast<REAL>(x);
      mY(i) = static_cast<REAL>(y);
      mZ(i) = static_cast<REAL>(z);
      // Half the vector's length, which is 1 / (2d). With b[0] = 0.2 and b[3] = b[6] = 0,
      // reflection 2 0 0 has x = 0.4 and s = 0.2.
      mSinThetaLambda(i) = static_cast<REAL>(0.5 * std::sqrt(x * x + y * y + z * z));
   }
   const REAL wavelength = radiation.GetWavelength()(0);
   // Written as a negation so that a NaN wavelength is caught too. The exception is the int 0, not
   // a QuilmoreException as above. The clock has not been clicked yet, so the next call computes
   // everything again.
   if (!(wavelength > 0))
   {
      WriteConsoleLine("Wavelength not given in ScatteringData::CalcSinThetaLambda() !");
      throw 0;
   }
   mTheta.resize(mNbRefl);
   for (long i = 0; i < mNbRefl; ++i)
   {
      const double sinTheta = double(mSinThetaLambda(i)) * wavelength;
      // For s = 0.2 and a wavelength of 1.5 the sine is 0.3 and theta 0.3047. For s = 0.8 it is
      // 1.2, which has no arcsine, so theta becomes pi, a value asin cannot return.
      mTheta(i) = sinTheta > 1 ? kThetaBeyondReach : static_cast<REAL>(std::asin(sinTheta));
   }
   // Clicked last, so an exception on the way does not mark half-filled arrays as current.
   mClockTheta.Click();
}

void ScatteringData::SetMaxSinThetaOvLambda(REAL max)
{
   // Takes effect at the next call of GetNbReflBelowMaxSinThetaOvLambda, which compares the
   // reflections with the new limit.
   mMaxSinThetaOvLambda = max;
}

// Counts the leading reflections up to the limit and stops at the first one above it, so the list
// must be in ascending order, as SortReflectionByTheta leaves it. For a limit of 0.5 and s = 0.1,
// 0.3, 0.5, 0.7 the count is 3.
long ScatteringData::GetNbReflBelowMaxSinThetaOvLambda() const
{
   CalcSinThetaLambda();
   const REAL* s = mSinThetaLambda.rawData();
   long n = 0;
   while (n < mNbRefl && !(s[n] > mMaxSinThetaOvLambda))
      ++n;
   // The clock moves just when the count differs, so a new limit that cuts at the same reflection
   // does not invalidate what depends on the count.
   if (n != mNbReflUsed)
   {
      mNbReflUsed = n;
      mClockNbReflUsed.Click();
      DebugMessage(5,
                   "->Changed Max sin(theta)/lambda=" << mMaxSinThetaOvLambda << " nb refl=" << n);
   }
   return mNbReflUsed;
}

namespace
{
// The s of a maximum theta (radians): an angle of pi/2 or more reaches
// every reflection within the sphere of reflection, s lambda <= 1.
double MaxSinThetaOverLambdaOfTheta(double maxTheta, double wavelength)
{
   // Beyond pi/2 the sine would fall again and shrink the range. With a wavelength of 1.5, pi/6
   // gives 0.5 / 1.5 = 0.333, and pi/2 or more gives 0.667.
   if (maxTheta >= kHalfPi) return 1.0 / wavelength;
   return std::sin(maxTheta) / wavelength;
}
} // namespace

// Sorts by ascending s, drops 0 0 0 and, for a positive maxTheta, cuts the end of the list. Entry
// i of the result is the position that reflection i had before the call, so callers can reorder
// their own arrays to match.
QuilVector<long> ScatteringData::SortReflectionByTheta(REAL maxTheta)
{
   DebugMessage(5, "ScatteringData::SortReflectionByTheta()");
   CalcSinThetaLambda();
   DebugMessage(2, "ScatteringData::SortReflectionByTheta() 1");
   // For s = 0.3, 0, 0.1 this is 1, 2, 0; without the zero in front, the former positions are 2,
   // 0. The list cannot be empty here, since CalcSinThetaLambda has thrown in that case.
   const QuilVector<long> order = SortedIndices(mSinThetaLambda);
   DebugMessage(2, "ScatteringData::SortReflectionByTheta() 2");
   // 0 0 0 sorts first, if it is there.
   const long first = mSinThetaLambda(order(0)) == 0 ? 1 : 0;
   const long nbSorted = mNbRefl - first;
   QuilVector<long> formerPosition(nbSorted);
   for (long i = 0; i < nbSorted; ++i)
      formerPosition(i) = order(i + first);
   DebugMessage(2, "ScatteringData::SortReflectionByTheta() 3");
   // The multiplicities move with their reflections.
   SelectReflections(formerPosition.rawData(), nbSorted, nullptr);
   // If 0 0 0 was the sole reflection the list is now empty, and the next CalcSinThetaLambda would
   // throw.
   if (mNbRefl == 0) return formerPosition;
   // The selection clicked mClockHKL, so s is recomputed here in the new order before it is
   // compared with the limit.
   CalcSinThetaLambda();
   if (maxTheta > 0)
   {
      DebugMessage(2, "ScatteringData::SortReflectionByTheta() 4");
      const double wavelength = GetRadiation().GetWavelength()(0);
      const double limit = MaxSinThetaOverLambdaOfTheta(maxTheta, wavelength);
      // From pi/2 on, a reflection exactly at the limit is kept; below that, the limit itself is
      // excluded.
      const bool keepLimit = maxTheta >= kHalfPi;
      long nbKept = 0;
      // Counting from the front is enough because s is ascending.
      while (nbKept < mNbRefl &&
             (keepLimit ? mSinThetaLambda(nbKept) <= limit : mSinThetaLambda(nbKept) < limit))
         ++nbKept;
      if (nbKept < mNbRefl)
      {
         QuilVector<long> leading(nbKept);
         for (long i = 0; i < nbKept; ++i)
            leading(i) = i;
         SelectReflections(leading.rawData(), nbKept, nullptr);
         // The cut removes the tail alone, so the remaining entries still refer to the list as it
         // was before the call.
         formerPosition.resizeKeep(nbKept);
      }
   }
   return formerPosition;
}

// Makes a new list whose entry i is the old reflection former[i]. Multiplicities move along when
// the pointer is null; otherwise they are read by new position, not by old. A count of 0 empties
// the list.
void ScatteringData::SelectReflections(const long* former, long count, const int* multiplicity)
{
   // Built in separate vectors because former may list positions in any order, and writing into mH
   // directly could overwrite an index still to be read.
   QuilVector<REAL> h(count), k(count), l(count);
   QuilVector<int> newMultiplicity(count);
   for (long i = 0; i < count; ++i)
   {
      h(i) = mH(former[i]);
      k(i) = mK(former[i]);
      l(i) = mL(former[i]);
      newMultiplicity(i) = multiplicity != nullptr ? multiplicity[i] : mMultiplicity(former[i]);
   }
   mNbRefl = count;
   mH = h;
   mK = k;
   mL = l;
   // Must come before PrepareHKLarrays, which then finds one multiplicity per reflection and
   // leaves them alone.
   mMultiplicity = newMultiplicity;
   PrepareHKLarrays();
}

// The result keeps the length of the former list: its first mNbRefl entries, by the new count, are
// former positions and the rest are 0. If reflections 0 and 3 of four remain, it is 0, 3, 0, 0.
QuilVector<long> ScatteringData::EliminateExtinctReflections()
{
   DebugMessage(7, "ScatteringData::EliminateExtinctReflections()");
   const SpaceGroup& spaceGroup = GetCrystal().GetSpaceGroup();
   QuilVector<long> kept(mNbRefl);
   kept = 0;
   long nbKept = 0;
   // Walks the list in order, so the remaining reflections keep their sequence and a sorted list
   // stays sorted.
   for (long i = 0; i < mNbRefl; ++i)
      if (!spaceGroup.IsSystematicallyAbsent(mH(i), mK(i), mL(i))) kept(nbKept++) = i;
   DebugMessage(5, "ScatteringData::EliminateExtinctReflections():4");
   SelectReflections(kept.rawData(), nbKept, nullptr);
   DebugMessage(7, "ScatteringData::EliminateExtinctReflections():End");
   return kept;
}

void ScatteringData::BeginOptimization(bool allowApproximations, bool enableRestraints)
{
   // Values computed in one precision mode must not be reused in the other. If the mode stays the
   // same, the cached factors remain usable.
   if (allowApproximations != mUseFastLessPreciseFunc)
   {
      mClockGeomStructFact.Reset();
      mClockStructFactor.Reset();
   }
   mUseFastLessPreciseFunc = allowApproximations;
   RefinableObj::BeginOptimization(allowApproximations, enableRestraints);
}

void ScatteringData::EndOptimization()
{
   // Results of the fast functions are discarded, so the next request computes them at full
   // precision. After an optimisation without approximations there is nothing to discard.
   if (mUseFastLessPreciseFunc)
   {
      mClockGeomStructFact.Reset();
      mClockStructFactor.Reset();
   }
   mUseFastLessPreciseFunc = false;
   RefinableObj::EndOptimization();
}
} // namespace Quilmore
