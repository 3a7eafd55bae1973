/*
 * Compares the calculated intensities of a single-crystal reflection list with observed ones.
 * Icalc is the scale factor times |F|^2 and is cached; clocks decide when it, and the optional
 * sums over twinning groups, are rebuilt. The agreement factors, Chi2 and the scale fit all read
 * one set of sums, taken over reflections or over groups. These sums use Icalc as it stands, so
 * CalcIcalc must run first, which CheckObservedData sees to. A cost function fits the scale and
 * then returns the agreement factor, so asking for a cost changes the object.
 */
#include "diffraction/DiffractionDataSingleCrystal.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "foundations/ConsoleLine.h"
#include "foundations/Debug.h"
#include "foundations/JoxStreamFormat.h"
#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"

namespace Quilmore
{
ObjRegistry<DiffractionDataSingleCrystal>& GetDiffractionDataSingleCrystalRegistry()
{
   // Built at first use and never deleted, so objects created or destroyed during static
   // initialisation and exit still find a registry to enter and leave.
   static ObjRegistry<DiffractionDataSingleCrystal>* const registry =
       new ObjRegistry<DiffractionDataSingleCrystal>(
           "Global DiffractionDataSingleCrystal Registry");
   return *registry;
}
ObjRegistry<DiffractionDataSingleCrystal>& gDiffractionDataSingleCrystalRegistry =
    GetDiffractionDataSingleCrystalRegistry();

namespace
{
// The process-wide texts of the twinning option and the cost functions.
struct SingleCrystalTexts
{
   std::string className{"DiffractionDataSingleCrystal"};
   std::string twinningName{"Twinning correction"};
   std::string twinningChoices[2]{"None", "Sum metrically equivalent reflections"};
   std::string costFunctionNames[2]{"Best R()", "Best Rw()"};
   std::string costFunctionDescriptions[2]{"Crystallographic, unweighted R-factor with best scale",
                                           "Crystallographic, weigthed R-factor with best scale"};
};

const SingleCrystalTexts& GetSingleCrystalTexts()
{
   // Never deleted either: the twinning options are given the addresses of these strings, and
   // names are returned by reference.
   static const SingleCrystalTexts* const texts = new SingleCrystalTexts;
   return *texts;
}

// Reflections join a twinning group while their s exceeds the group's first
// by at most this (1/Angstrom).
constexpr REAL kTwinningGroupWidth = 0.0001f;

// sqrt(numerator / denominator); where that is not a finite number (a
// denominator of 0), 0 for a numerator of 0 and 1 otherwise.
REAL AgreementRatio(REAL numerator, REAL denominator)
{
   // The test for a negative ratio matters because weights may be negative, and a square root
   // would then give NaN. Examples: 4 over 100 gives 0.2, 0 over 0 gives 0, and 5 over 0 gives 1.
   const double ratio = double(numerator) / double(denominator);
   if (std::isfinite(ratio) && ratio >= 0) return static_cast<REAL>(std::sqrt(ratio));
   return numerator == 0 ? 0.f : 1.f;
}
// A fit changes the scale only by a finite factor other than 0: with
// nothing calculated (sum of Icalc^2 0) there is no best scale, and a scale
// of 0 (no Iobs correlated with Icalc) would make every later Icalc 0 and
// every later fit impossible.
bool IsUsableScale(REAL calcSquared, REAL scale)
{
   // A NaN sum fails the first comparison, and a sum that overflowed to infinity leaves a scale of
   // 0 or NaN, so both are refused as well.
   return calcSquared > 0 && std::isfinite(scale) && scale != 0;
}
} // namespace

// Without a crystal no structure factor can be computed; one must be set before Icalc is asked
// for. Registration comes last, when the parameters and options are in place.
DiffractionDataSingleCrystal::DiffractionDataSingleCrystal()
    : mHasObservedData(false), mScaleFactor(1)
{
   DebugMessage(5, "DiffractionDataSingleCrystal::DiffractionDataSingleCrystal()");
   InitRefParList();
   InitOptions();
   RegisterInRegistries();
}

DiffractionDataSingleCrystal::DiffractionDataSingleCrystal(Crystal& crystal)
    : mHasObservedData(false), mScaleFactor(1)
{
   DebugMessage(5, "DiffractionDataSingleCrystal::DiffractionDataSingleCrystal()");
   InitRefParList();
   SetCrystal(crystal);
   InitOptions();
   RegisterInRegistries();
}

// RefinableObj starts empty instead of being copied, so the copy's option list refers to its own
// mTwinningOption and not to the one in old. InitOptions sets the choice to 0, hence the old
// choice is put back after it. The twinning groups and their sums are not copied.
DiffractionDataSingleCrystal::DiffractionDataSingleCrystal(const DiffractionDataSingleCrystal& old)
    : RefinableObj(), ScatteringData(old), mHasObservedData(old.mHasObservedData), mIobs(old.mIobs),
      mSigma(old.mSigma), mWeight(old.mWeight), mIcalc(old.mIcalc), mScaleFactor(old.mScaleFactor),
      mRadiation(old.mRadiation)
{
   InitOptions();
   mTwinningOption.SetChoice(old.mTwinningOption.GetChoice());
   RegisterInRegistries();
}

DiffractionDataSingleCrystal::~DiffractionDataSingleCrystal()
{
   // The window shows the options and the radiation, which die first.
   WXDelete();
   // Mirrors RegisterInRegistries: an entry left behind in either registry would refer to a
   // destroyed object.
   GetDiffractionDataSingleCrystalRegistry().DeRegister(*this);
   GetTopRefinableObjRegistry().DeRegister(*this);
}

// The copy is allocated with new and belongs to the caller; it enters both registries like any
// other object.
DiffractionDataSingleCrystal* DiffractionDataSingleCrystal::CreateCopy() const
{
   DebugMessage(5, "DiffractionDataSingleCrystal::CreateCopy()");
   return new DiffractionDataSingleCrystal(*this);
}

const std::string& DiffractionDataSingleCrystal::GetClassName() const
{
   return GetSingleCrystalTexts().className;
}

// The scale factor is not offered as a refinable parameter: FitScaleFactor computes its best value
// directly.
void DiffractionDataSingleCrystal::InitRefParList()
{
   WriteConsoleLine("DiffractionDataSingleCrystal::InitRefParList():no parameters !");
}

void DiffractionDataSingleCrystal::InitOptions()
{
   const SingleCrystalTexts& texts = GetSingleCrystalTexts();
   mTwinningOption.Init(2, &texts.twinningName, texts.twinningChoices);
   // Choice 0 is "None"; IsTwinningOn takes any other choice as on.
   mTwinningOption.SetChoice(0);
   AddOption(&mTwinningOption);
}

void DiffractionDataSingleCrystal::RegisterInRegistries()
{
   GetDiffractionDataSingleCrystalRegistry().Register(*this);
   GetTopRefinableObjRegistry().Register(*this);
}

// ---------------------------------------------------------------------------
// Reflections and observed values
// ---------------------------------------------------------------------------
namespace
{
// Growing from 3 to 5 keeps values 0 to 2 and sets 3 and 4 to 0; shrinking from 5 to 3 drops the
// last two and the loop does not run.
void ResizeKeepingWithZeros(QuilVector<REAL>& column, long n)
{
   const long previous = column.elementCount();
   if (previous == n) return;
   column.resizeKeep(n);
   for (long i = previous; i < n; ++i)
      column(i) = 0;
}

// Throws at the first NaN or infinity and names its index, counted from 0. The setters call it
// before they store anything, so a refused column leaves the old data in place.
void RefuseNonFinite(const QuilVector<REAL>& values, const char* operation, const char* what)
{
   for (long i = 0; i < values.elementCount(); ++i)
      if (!std::isfinite(values(i)))
         throw QuilmoreException(std::string(operation) + ": " + what + " of reflection " +
                                 std::to_string(i) + " is not a finite number");
}

void RefuseOtherCount(long count, long nbRefl, const char* operation, const char* what)
{
   if (count != nbRefl)
      throw QuilmoreException(std::string(operation) + ": " + std::to_string(count) + " " + what +
                              " for " + std::to_string(nbRefl) + " reflections");
}
} // namespace

// Observed columns are matched to reflections by position only. Values kept from the previous list
// would be attributed to other reflections, so they are all set to 0.
void DiffractionDataSingleCrystal::SetHKL(const QuilVector<REAL>& h, const QuilVector<REAL>& k,
                                          const QuilVector<REAL>& l)
{
   ScatteringData::SetHKL(h, k, l);
   mIobs = 0;
   mSigma = 0;
   mWeight = 0;
}

// Keeps the rule that the three observed columns have mNbRefl elements. It runs after the base
// class's step, and values already present keep their positions.
void DiffractionDataSingleCrystal::PrepareHKLarrays()
{
   ScatteringData::PrepareHKLarrays();
   ResizeKeepingWithZeros(mIobs, mNbRefl);
   ResizeKeepingWithZeros(mSigma, mNbRefl);
   ResizeKeepingWithZeros(mWeight, mNbRefl);
}

// Reorders the observed columns along with the list. index(i) is the position reflection i had
// before the sort, and reflections cut off by maxTheta are simply not in it.
QuilVector<long> DiffractionDataSingleCrystal::SortReflectionByTheta(REAL maxTheta)
{
   DebugMessageEnter(5, "DiffractionDataSingleCrystal::SortReflectionByTheta()");
   // Copies are needed because the columns are rewritten from front to back: with an index of (2,
   // 0), position 0 is overwritten before position 1 asks for its old value.
   const QuilVector<REAL> oldIobs(mIobs), oldSigma(mSigma), oldWeight(mWeight);
   const QuilVector<long> index = ScatteringData::SortReflectionByTheta(maxTheta);
   mIobs.resize(mNbRefl);
   mSigma.resize(mNbRefl);
   mWeight.resize(mNbRefl);
   for (long i = 0; i < mNbRefl; ++i)
   {
      // A column of another length than the list had no value for some
      // reflections: they get 0.
      const long former = index(i);
      mIobs(i) = former < oldIobs.elementCount() ? oldIobs(former) : 0;
      mSigma(i) = former < oldSigma.elementCount() ? oldSigma(former) : 0;
      mWeight(i) = former < oldWeight.elementCount() ? oldWeight(former) : 0;
   }
   DebugMessageLeave(5, "DiffractionDataSingleCrystal::SortReflectionByTheta()");
   return index;
}

// Replaces the whole list with its intensities and sigmas. All counts and values are checked
// before anything is stored, so an exception leaves the previous list whole.
void DiffractionDataSingleCrystal::SetHklIobs(const QuilVector<long>& h, const QuilVector<long>& k,
                                              const QuilVector<long>& l,
                                              const QuilVector<REAL>& iobs,
                                              const QuilVector<REAL>& sigma)
{
   DebugMessageEnter(5, "DiffractionDataSingleCrystal::SetHklIobs(h,k,l,i,s)");
   const char* operation = "DiffractionDataSingleCrystal::SetHklIobs(h,k,l,i,s)";
   const long n = h.elementCount();
   RefuseOtherCount(k.elementCount(), n, operation, "k indices");
   RefuseOtherCount(l.elementCount(), n, operation, "l indices");
   RefuseOtherCount(iobs.elementCount(), n, operation, "intensities");
   RefuseOtherCount(sigma.elementCount(), n, operation, "sigmas");
   RefuseNonFinite(iobs, operation, "Iobs");
   RefuseNonFinite(sigma, operation, "sigma");
   QuilVector<REAL> weight(n);
   // New data start with weights of 0. Until weights are set, the weighted sums over reflections
   // are all 0, so Rw() returns 0 and the weighted fit leaves the scale alone.
   weight = 0;
   StoreObservedReflections(h, k, l, iobs, sigma, weight);
   // s and theta now when they can be computed; else at their first use.
   if (n > 0 && mpCrystal != nullptr && mRadiation.GetWavelength()(0) > 0) CalcSinThetaLambda();
   char message[100];
   std::snprintf(message, sizeof message, "Changed HKL list, with %ld reflections", n);
   gInformUser(message);
   DebugMessageLeave(5, "DiffractionDataSingleCrystal::SetHklIobs(h,k,l,i,s)");
}

void DiffractionDataSingleCrystal::StoreObservedReflections(
    const QuilVector<long>& h, const QuilVector<long>& k, const QuilVector<long>& l,
    const QuilVector<REAL>& iobs, const QuilVector<REAL>& sigma, const QuilVector<REAL>& weight)
{
   // The count is set first because PrepareHKLarrays, called at the end, sizes the observed
   // columns by it.
   mNbRefl = h.elementCount();
   mH = h;
   mK = k;
   mL = l;
   mIobs = iobs;
   mSigma = sigma;
   mWeight = weight;
   mHasObservedData = true;
   mMultiplicity.resize(mNbRefl);
   // The list is taken as given, without merging equivalents, so each entry stands for one
   // reflection.
   mMultiplicity = 1;
   // The new list makes the twinning groups older than mClockHKL, so the next PrepareTwinningCalc
   // rebuilds them.
   mClockHKL.Click();
   PrepareHKLarrays();
}

void DiffractionDataSingleCrystal::SetIobs(const QuilVector<REAL>& iobs)
{
   RefuseOtherCount(iobs.elementCount(), mNbRefl, "DiffractionDataSingleCrystal::SetIobs()",
                    "intensities");
   RefuseNonFinite(iobs, "DiffractionDataSingleCrystal::SetIobs()", "Iobs");
   mIobs = iobs;
   // The groups hold sums of the former Iobs. A reset clock fails the test in PrepareTwinningCalc,
   // which then forms the sums again.
   mClockTwinning.Reset();
}

void DiffractionDataSingleCrystal::SetWeight(const QuilVector<REAL>& weight)
{
   DebugMessage(5, "DiffractionDataSingleCrystal::SetWeight(w)");
   RefuseOtherCount(weight.elementCount(), mNbRefl, "DiffractionDataSingleCrystal::SetWeight(w)",
                    "weights");
   RefuseNonFinite(weight, "DiffractionDataSingleCrystal::SetWeight(w)", "weight");
   // No clock is touched: Icalc does not depend on the weights, and the groups take theirs from
   // the sigmas, not from mWeight.
   mWeight = weight;
}

// Takes the absolute value because a measured intensity may be negative: an Iobs of -9 gives a
// sigma of 3.
void DiffractionDataSingleCrystal::SetSigmaToSqrtIobs()
{
   for (long i = 0; i < mIobs.elementCount(); ++i)
      mSigma(i) = std::sqrt(std::fabs(mIobs(i)));
   if (IsTwinningOn()) mClockTwinning.Reset();
}

// Weights are 1/sigma^2, except that sigmas below minRelatSigma times the largest get 0, so that a
// few tiny sigmas do not dominate Rw. With sigmas 10, 2 and 0.05 and a minimum of 0.01, the
// threshold is 0.1 and the weights are 0.01, 0.25 and 0.
void DiffractionDataSingleCrystal::SetWeightToInvSigmaSq(REAL minRelatSigma)
{
   const long n = mSigma.elementCount();
   if (n == 0) return;
   REAL largest = 0;
   for (long i = 0; i < n; ++i)
      largest = std::max(largest, std::fabs(mSigma(i)));
   const REAL threshold = minRelatSigma * largest;
   for (long i = 0; i < n; ++i)
   {
      const REAL sigma = mSigma(i);
      // A sigma of 0 has no finite weight.
      mWeight(i) = (std::fabs(sigma) >= threshold && sigma != 0) ? 1 / (sigma * sigma) : 0;
   }
   if (IsTwinningOn()) mClockTwinning.Reset();
}

// ---------------------------------------------------------------------------
// Calculated intensities and twinning groups
// ---------------------------------------------------------------------------
bool DiffractionDataSingleCrystal::IsTwinningOn() const
{
   return mTwinningOption.GetChoice() != 0;
}

// The reference is to the cached column, whose values change with the next recalculation or scale
// fit.
const QuilVector<REAL>& DiffractionDataSingleCrystal::GetIcalc() const
{
   CalcIcalc();
   return mIcalc;
}

// Brings Icalc, and with twinning the group sums, up to date, or returns at once when nothing they
// depend on has changed. The structure factors are requested first so that their clock is current
// when it is compared below.
void DiffractionDataSingleCrystal::CalcIcalc() const
{
   DebugMessage(3, "DiffractionData::CalcIcalc():" << mName);
   const QuilVector<REAL>& fhklSq = GetFhklCalcSq();
   // Groups whose clock was reset (new sigmas) are rebuilt here, and their
   // newer clock then asks for new sums.
   if (IsTwinningOn()) PrepareTwinningCalc();
   // Icalc is reused only if it is newer than the structure factors, the scale and, with twinning,
   // the groups. The length is compared too, since a column of another size cannot belong to this
   // list.
   if (mClockStructFactorSq < mClockIcalc && mClockScaleFactor < mClockIcalc &&
       (!IsTwinningOn() || mClockTwinning < mClockIcalc) &&
       mIcalc.elementCount() == fhklSq.elementCount())
      return;
   // Starts again from the unscaled |F|^2, so the scale is applied exactly once however often this
   // runs.
   mIcalc = fhklSq;
   mIcalc *= mScaleFactor;
   if (IsTwinningOn())
   {
      const long nbGroup = mTwinnedGroupEnd.elementCount();
      mTwinnedIcalcSum.resize(nbGroup);
      mTwinnedIcalcSum = 0;
      long first = 0;
      // Group g runs from the end of the group before it up to, but not including,
      // mTwinnedGroupEnd(g): ends of 2, 3 and 6 sum reflections 0-1, 2 and 3-5.
      for (long g = 0; g < nbGroup; ++g)
      {
         for (long i = first; i < mTwinnedGroupEnd(g); ++i)
            mTwinnedIcalcSum(g) += mIcalc(i);
         first = mTwinnedGroupEnd(g);
      }
   }
   // Clicked last, so that Icalc counts as newer than everything it was made from.
   mClockIcalc.Click();
}

// Splits the reflections in use into groups of nearly equal s and forms each group's observed sum
// and weight. Groups are runs of consecutive reflections, so the list must be in order of
// increasing s for equivalents to meet in one group.
void DiffractionDataSingleCrystal::PrepareTwinningCalc() const
{
   // The groups follow the list and the count of reflections in use.
   if (mClockTwinning > mClockHKL && mClockTwinning > mClockNbReflUsed) return;
   DebugMessageEnter(5, "DiffractionDataSingleCrystal::PrepareTwinningCalc()");
   const long n = mNbReflUsed;
   // There can be at most one group per reflection, so n is enough room; the column is cut to the
   // real count after the scan.
   mTwinnedGroupEnd.resize(n);
   long nbGroup = 0;
   if (n > 0)
   {
      const REAL* s = GetSinThetaOverLambda().rawData();
      // The limit stays tied to the group's first reflection, so a group cannot creep along a
      // dense list. With s of 0.10000, 0.10008 and 0.10015 the limit is 0.10010: the second joins,
      // while the third opens a new group although it is only 0.00007 from the second.
      REAL limit = s[0] + kTwinningGroupWidth;
      for (long j = 1; j < n; ++j)
         if (s[j] > limit)
         {
            mTwinnedGroupEnd(nbGroup++) = j;
            limit = s[j] + kTwinningGroupWidth;
         }
      mTwinnedGroupEnd(nbGroup++) = n;
   }
   mTwinnedGroupEnd.resizeKeep(nbGroup);
   mTwinnedIobsSum.resize(nbGroup);
   mTwinnedWeight.resize(nbGroup);
   long first = 0;
   for (long g = 0; g < nbGroup; ++g)
   {
      // Variances add up when intensities are summed, so sigmas of 3 and 4 give the group a weight
      // of 1/25 = 0.04.
      REAL iobsSum = 0, sigma2Sum = 0;
      for (long i = first; i < mTwinnedGroupEnd(g); ++i)
      {
         iobsSum += mIobs(i);
         sigma2Sum += mSigma(i) * mSigma(i);
      }
      mTwinnedIobsSum(g) = iobsSum;
      // A group without sigmas weighs 1.
      mTwinnedWeight(g) = sigma2Sum > 0 ? 1 / sigma2Sum : 1;
      first = mTwinnedGroupEnd(g);
   }
   mClockTwinning.Click();
   DebugMessageLeave(5, "DiffractionDataSingleCrystal::PrepareTwinningCalc()");
}

// ---------------------------------------------------------------------------
// Agreement factors and scale
// ---------------------------------------------------------------------------
void DiffractionDataSingleCrystal::CheckObservedData(const char* message) const
{
   // More than a check: the accessors below read Icalc and the group sums without updating them,
   // so every agreement factor and fit passes through here first.
   if (!mHasObservedData) throw QuilmoreException(message);
   // Nothing is recomputed after a scale fit; before the first Icalc, or
   // after new groups, Icalc and its sums are brought up to date.
   CalcIcalc();
}

// This and the three accessors below switch on the same option, so index i means the same
// reflection, or the same group, in all of them. Without twinning only the first mNbReflUsed
// reflections count.
long DiffractionDataSingleCrystal::GetNbAgreementTerms() const
{
   return IsTwinningOn() ? mTwinnedGroupEnd.elementCount() : mNbReflUsed;
}

const REAL* DiffractionDataSingleCrystal::AgreementIobs() const
{
   return IsTwinningOn() ? mTwinnedIobsSum.rawData() : mIobs.rawData();
}

const REAL* DiffractionDataSingleCrystal::AgreementIcalc() const
{
   return IsTwinningOn() ? mTwinnedIcalcSum.rawData() : mIcalc.rawData();
}

const REAL* DiffractionDataSingleCrystal::AgreementWeight() const
{
   return IsTwinningOn() ? mTwinnedWeight.rawData() : mWeight.rawData();
}

// One pass yields all that the callers need: the residual and observed sums for the agreement
// factors, the residual alone for Chi2, and the cross and calculated sums for the scale. For
// observed 10 and 20 against calculated 5 and 10, unweighted, they are 125, 500, 250 and 125.
DiffractionDataSingleCrystal::AgreementSums
DiffractionDataSingleCrystal::SumAgreementTerms(bool weighted) const
{
   const long n = GetNbAgreementTerms();
   const REAL* obs = AgreementIobs();
   const REAL* calc = AgreementIcalc();
   const REAL* weight = AgreementWeight();
   AgreementSums sums{0, 0, 0, 0};
   for (long i = 0; i < n; ++i)
   {
      const REAL w = weighted ? weight[i] : 1;
      const REAL difference = calc[i] - obs[i];
      sums.residualSquared += w * difference * difference;
      sums.observedSquared += w * obs[i] * obs[i];
      sums.cross += w * obs[i] * calc[i];
      sums.calculatedSquared += w * calc[i] * calc[i];
   }
   return sums;
}

REAL DiffractionDataSingleCrystal::AgreementFactor(bool weighted) const
{
   const AgreementSums sums = SumAgreementTerms(weighted);
   // With the sums 125 and 500 this is sqrt(0.25) = 0.5.
   return AgreementRatio(sums.residualSquared, sums.observedSquared);
}

// Uses the present scale without fitting it; the factor is formed on intensities, not on
// amplitudes. GetBestRFactor fits first.
REAL DiffractionDataSingleCrystal::R() const
{
   DebugMessage(3, "DiffractionData::R()");
   CheckObservedData(
       "DiffractionData::R() Cannot compute R !          There is no observed data !");
   const REAL r = AgreementFactor(false);
   DebugMessage(3, "DiffractionData::R()=" << r);
   return r;
}

// As R(), but weighted; with twinning the weights are those of the groups, so mWeight plays no
// part.
REAL DiffractionDataSingleCrystal::Rw() const
{
   DebugMessage(3, "DiffractionData::Rw()");
   CheckObservedData(
       "DiffractionData::Rw() Cannot compute Rw !          There is no observed data !");
   const REAL rw = AgreementFactor(true);
   DebugMessage(3, "DiffractionData::Rw()=" << rw);
   return rw;
}

// The weighted residual sum itself, not divided by the number of reflections. A NaN is replaced by
// FLT_MAX just like an overflow, so the result can be compared with other costs.
REAL DiffractionDataSingleCrystal::Chi2() const
{
   DebugMessage(3, "DiffractionData::Chi2()");
   CheckObservedData(
       "DiffractionData::Chi2() Cannot compute Chi^2 !          There is no observed data !");
   REAL chi2 = SumAgreementTerms(true).residualSquared;
   // A sum beyond single precision is the largest finite value.
   if (!std::isfinite(chi2)) chi2 = FLT_MAX;
   DebugMessage(3, "DiffractionData::Chi2()=" << chi2);
   return chi2;
}

void DiffractionDataSingleCrystal::FitScaleFactor(bool weighted)
{
   const AgreementSums sums = SumAgreementTerms(weighted);
   // The least-squares scale for the present Icalc: setting the derivative of sum w (scale calc -
   // obs)^2 to 0 gives cross / calc^2. Sums of 250 and 125 give 2. A division by 0 yields infinity
   // or NaN, which the next line refuses, leaving scale and Icalc as they were.
   const REAL scale = sums.cross / sums.calculatedSquared;
   if (!IsUsableScale(sums.calculatedSquared, scale)) return;
   // Icalc already contains the old scale, so the fitted factor multiplies it: an old scale of 3
   // and a factor of 2 give 6.
   mScaleFactor *= scale;
   mClockScaleFactor.Click();
   mIcalc *= scale;
   if (IsTwinningOn()) mTwinnedIcalcSum *= scale;
   // Icalc and its sums were rescaled in place, so they are marked newer than the scale. Clicking
   // this clock before mClockScaleFactor would make the next CalcIcalc redo the work.
   mClockIcalc.Click();
}

// Minimises the unweighted residual, the one R() reports; FitScaleFactorForRw does the same with
// the weights of Rw().
void DiffractionDataSingleCrystal::FitScaleFactorForR()
{
   DebugMessage(3, "DiffractionData::FitScaleFactorForR()");
   CheckObservedData("DiffractionData::FitScaleFactorForR() Cannot compute R          or scale "
                     "factor: there is no observed data !");
   FitScaleFactor(false);
}

void DiffractionDataSingleCrystal::FitScaleFactorForRw()
{
   DebugMessage(3, "DiffractionData::FitScaleFactorForRw()");
   CheckObservedData("DiffractionData::FitScaleFactorForRw() Cannot compute Rw          or scale "
                     "factor: there is no observed data !");
   FitScaleFactor(true);
}

// Not const, because the fitted scale stays in the object. The check is made here as well so that
// the message names this method.
REAL DiffractionDataSingleCrystal::GetBestRFactor()
{
   DebugMessage(3, "DiffractionData::GetBestRFactor()");
   if (!mHasObservedData)
      throw QuilmoreException("DiffractionData::GetBestRFactor() Cannot compute R          or "
                              "scale factor: there is no observed data !");
   FitScaleFactorForR();
   return R();
}

// Refuses every call, whatever the arguments.
void DiffractionDataSingleCrystal::SetUseOnlyLowAngleData(bool, REAL)
{
   throw QuilmoreException("DiffractionDataSingleCrystal::SetUseOnlyLowAngleData() : not yet "
                           "implemented for DiffractionDataSingleCrystal.");
}

// ---------------------------------------------------------------------------
// Cost and least-squares functions
// ---------------------------------------------------------------------------
unsigned int DiffractionDataSingleCrystal::GetNbCostFunction() const
{
   // The ids 0 and 1 index the names and descriptions and select the cases of
   // GetCostFunctionValue; the three must change together.
   return 2;
}

const std::string& DiffractionDataSingleCrystal::GetCostFunctionName(unsigned int id) const
{
   if (id < 2) return GetSingleCrystalTexts().costFunctionNames[id];
   WriteConsoleLine("DiffractionDataSingleCrystal::GetCostFunctionName(): Not Found !");
   // An unknown id throws the integer 0, which a handler for QuilmoreException does not catch.
   throw 0;
}

const std::string& DiffractionDataSingleCrystal::GetCostFunctionDescription(unsigned int id) const
{
   if (id < 2) return GetSingleCrystalTexts().costFunctionDescriptions[id];
   WriteConsoleLine("DiffractionDataSingleCrystal::GetCostFunctionDescription(): Not Found !");
   throw 0;
}

// Each call refits the scale by the same criterion as the factor it returns, so the cost of a
// trial does not depend on how well the earlier scale suited it.
REAL DiffractionDataSingleCrystal::GetCostFunctionValue(unsigned int id)
{
   DebugMessage(4, "DiffractionDataSingleCrystal::GetCostFunctionValue():" << mName);
   switch (id)
   {
   case 0:
      // The update inside the fit and the one inside R() then find Icalc current and return early.
      CalcIcalc();
      FitScaleFactorForR();
      return R();
   case 1:
      CalcIcalc();
      FitScaleFactorForRw();
      return Rw();
   default:
      WriteConsoleLine("DiffractionDataSingleCrystal::GetCostFunctionValue(): Not Found !");
      throw 0;
   }
}

unsigned int DiffractionDataSingleCrystal::GetNbLSQFunction() const
{
   return 1;
}

// The least-squares function works reflection by reflection even with twinning on: this column,
// mIobs and mWeight are matched by index, and the group sums are not used. The id is ignored.
const QuilVector<REAL>& DiffractionDataSingleCrystal::GetLSQCalc(unsigned int) const
{
   return GetIcalc();
}

const QuilVector<REAL>& DiffractionDataSingleCrystal::GetLSQObs(unsigned int) const
{
   return mIobs;
}

const QuilVector<REAL>& DiffractionDataSingleCrystal::GetLSQWeight(unsigned int) const
{
   return mWeight;
}

// ---------------------------------------------------------------------------
// Radiation
// ---------------------------------------------------------------------------
void DiffractionDataSingleCrystal::SetRadiationType(RadiationType type)
{
   // Like both SetWavelength methods, this changes only mRadiation; Icalc is not recomputed here
   // but when it is next asked for.
   mRadiation.SetRadiationType(type);
}

void DiffractionDataSingleCrystal::SetWavelength(REAL lambda)
{
   DebugMessage(5, "DiffractionDataSingleCrystal::SetWavelength() to " << lambda);
   mRadiation.SetWavelength(lambda);
}

void DiffractionDataSingleCrystal::SetWavelength(const std::string& tubeName,
                                                 REAL alpha2Alpha1Ratio)
{
   DebugMessage(5, "DiffractionDataSingleCrystal::SetWavelength() to " << tubeName);
   mRadiation.SetWavelength(tubeName, alpha2Alpha1Ratio);
}
} // namespace Quilmore
