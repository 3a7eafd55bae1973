/*
 * Changes a number owned elsewhere through a pointer, which is dereferenced without a test, so the
 * number must outlive the parameter and its copies. SetValue, SetHumanValue, Mutate and MutateTo
 * click the clock, store the raw number and then let ApplyBoundsRule clamp or wrap it in place.
 * Setters of flags and bounds leave the number as it is, so new bounds take effect at the next
 * change of value. The GUI field refers back to this object, and its pointer is cleared through
 * WXNotifyDelete.
 */
#include "refinable/RefinablePar.h"

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "refinable/QuilPeerFactory.h"
#include "refinable/RefinableObjClock.h"

namespace Quilmore
{
namespace
{
// Derivative step of a new parameter, and the step used in the relative
// mode when step x value is 0.
constexpr REAL kDefaultDerivStep = 1e-5f;
constexpr REAL kRelativeDerivStepAtZero = 1e-8f;
// Width of the value box of a parameter's field, in pixels.
constexpr int kRefParFieldValueWidthPixels = 50;
} // namespace

// The limit flag feeds both bound flags of the restraint, and the range serves as its sigma. The
// optimisation step is 1% of the range: bounds 0 and 2 give 0.02.
RefinablePar::RefinablePar(const std::string& name, REAL* value, REAL min, REAL max,
                           const RefParType* type, RefParDerivStepModel derivMode, bool hasLimits,
                           bool isFixed, bool isUsed, bool isPeriodic, REAL humanScale, REAL period)
    : Restraint(type, min, max, hasLimits, hasLimits, max - min, false), mName(name),
      mpValue(value), mHasLimits(hasLimits), mIsFixed(isFixed), mIsUsed(isUsed),
      mIsPeriodic(isPeriodic), mPeriod(period), mGlobalOptimStep((max - min) * 0.01f),
      mDerivStep(kDefaultDerivStep), mDerivStepModel(derivMode), mHumanScale(humanScale),
      mHasAssignedClock(false), mpClock(nullptr), mpWXFieldRefPar(nullptr)
{
}

RefinablePar::RefinablePar(const RefinablePar& other) : Restraint(other), mpWXFieldRefPar(nullptr)
{
   // CopyAllButField leaves the field pointer alone, so it must already be null here or the
   // destructor would read an unset pointer.
   CopyAllButField(other);
}

RefinablePar& RefinablePar::operator=(const RefinablePar& other)
{
   if (this != &other) CopyAllButField(other);
   return *this;
}

RefinablePar::~RefinablePar()
{
   // Done in the body, while mName still exists, because WXNotifyDelete prints it.
   WXDelete();
}

void RefinablePar::CopyAllButField(const RefinablePar& other)
{
   CopyAttributes(other);
   // Rebinds to the other's number; the number itself is neither read nor written.
   mpValue = other.mpValue;
   mHasAssignedClock = other.mHasAssignedClock;
   mpClock = other.mpClock;
}

void RefinablePar::CopyAttributes(const RefinablePar& other)
{
   // Brings the bounds and both bound flags, which must agree with mHasLimits copied below.
   Restraint::operator=(other);
   mName = other.mName;
   mHasLimits = other.mHasLimits;
   mIsFixed = other.mIsFixed;
   mIsUsed = other.mIsUsed;
   mIsPeriodic = other.mIsPeriodic;
   mPeriod = other.mPeriod;
   mGlobalOptimStep = other.mGlobalOptimStep;
   mDerivStep = other.mDerivStep;
   mDerivStepModel = other.mDerivStepModel;
   mHumanScale = other.mHumanScale;
}

REAL RefinablePar::GetValue() const
{
   return *mpValue;
}

void RefinablePar::SetValue(REAL value)
{
   Click();
   DebugMessage(2, "RefinablePar::SetValue()");
   *mpValue = value;
   ApplyBoundsRule();
}

REAL RefinablePar::GetHumanValue() const
{
   return *mpValue * mHumanScale;
}

void RefinablePar::SetHumanValue(REAL humanValue)
{
   // The scale must not be 0. With 57.29578, a human value of 180 is stored as about 3.14159.
   Click();
   DebugMessage(2, "RefinablePar::SetHumanValue()");
   *mpValue = humanValue / mHumanScale;
   ApplyBoundsRule();
}

void RefinablePar::Mutate(REAL delta)
{
   if (mIsFixed) return;
   DebugMessage(1, "RefinablePar::Mutate():" << mName);
   Click();
   *mpValue += delta;
   ApplyBoundsRule();
   DebugMessage(0, "RefinablePar::Mutate():End");
}

void RefinablePar::MutateTo(REAL newValue)
{
   // The comparison uses newValue before clamping: at a maximum of 1, MutateTo(2) still clicks
   // although the value stays 1.
   if (mIsFixed || *mpValue == newValue) return;
   DebugMessage(2, "RefinablePar::MutateTo()");
   Click();
   *mpValue = newValue;
   ApplyBoundsRule();
}

void RefinablePar::ApplyBoundsRule()
{
   REAL& value = *mpValue;
   // Limits win over the period, so a parameter with both is clamped and not wrapped. The negated
   // test also catches NaN, which is replaced by the maximum.
   if (mHasLimits)
   {
      // Maximum first: with min > max the value ends at the minimum.
      if (!(value <= mMax)) value = mMax;
      if (mMin > value) value = mMin;
      return;
   }
   // With period 1, 1.25 becomes 0.25 and -0.25 becomes 0.75; exactly 1 stays, and 2.5 stops at
   // 1.5.
   if (mIsPeriodic)
   {
      // One wrap at most in each direction: moves are small steps.
      if (value > mPeriod) value -= mPeriod;
      if (value < 0) value += mPeriod;
   }
}

void RefinablePar::SetName(const std::string& name)
{
   mName = name;
}

void RefinablePar::SetIsFixed(bool isFixed)
{
   DebugMessage(1, "RefinablePar::SetIsFixed():" << mName);
   mIsFixed = isFixed;
}

void RefinablePar::SetIsLimited(bool hasLimits)
{
   // The three flags change together: ApplyBoundsRule reads this one, GetRestraintCost the other
   // two.
   mHasLimits = hasLimits;
   mHasMin = hasLimits;
   mHasMax = hasLimits;
   Click();
}

void RefinablePar::SetIsUsed(bool isUsed)
{
   mIsUsed = isUsed;
   Click();
}

void RefinablePar::SetIsPeriodic(bool isPeriodic, REAL period)
{
   mIsPeriodic = isPeriodic;
   mPeriod = period;
   Click();
}

REAL RefinablePar::GetHumanMin() const
{
   return mMin * mHumanScale;
}

REAL RefinablePar::GetHumanMax() const
{
   return mMax * mHumanScale;
}

void RefinablePar::SetHumanMin(REAL humanMin)
{
   mMin = humanMin / mHumanScale;
   Click();
}

void RefinablePar::SetHumanMax(REAL humanMax)
{
   mMax = humanMax / mHumanScale;
   Click();
}

REAL RefinablePar::GetDerivStep() const
{
   if (mDerivStepModel == REFPAR_DERIV_STEP_ABSOLUTE) return mDerivStep;
   // The step takes the sign of the value: 1e-5 at -2 gives -2e-5. The fallback below keeps a
   // finite difference from dividing by 0.
   const REAL step = mDerivStep * *mpValue;
   return step == 0 ? kRelativeDerivStepAtZero : step;
}

void RefinablePar::SetDerivStep(REAL step)
{
   Click();
   mDerivStep = step;
}

void RefinablePar::SetGlobalOptimStep(REAL step)
{
   mGlobalOptimStep = step;
}

void RefinablePar::SetLimitsRelative(REAL belowValue, REAL aboveValue)
{
   DebugMessage(1, "RefinablePar::SetLimitsRelative():" << mName);
   // Both offsets are added, so the lower one is normally negative: value 1 with -0.1 and 0.2
   // gives 0.9 to 1.2. Sigma and the optimisation step keep their earlier values.
   mMin = *mpValue + belowValue;
   mMax = *mpValue + aboveValue;
   SetIsLimited(true);
}

void RefinablePar::AssignClock(RefinableObjClock& clock)
{
   DebugMessage(4, "RefinablePar::AssignClock() for " << mName << "at "
                                                      << static_cast<const void*>(&clock));
   mpClock = &clock;
   mHasAssignedClock = true;
}

void RefinablePar::Click()
{
   if (!mHasAssignedClock) return;
   DebugMessage(1, "RefinablePar::Click():" << mName);
   mpClock->Click();
}

void RefinablePar::Print() const
{
   DebugMessageStream line;
   // Value and bounds are printed in human units, the step in internal units.
   line << mName << " : " << GetHumanValue() << " Fixed:" << mIsFixed << " Periodic:" << mIsPeriodic
        << " Limited:" << mHasLimits << " Min:" << GetHumanMin() << " Max:" << GetHumanMax()
        << " Step:" << mGlobalOptimStep << ",HasClock=" << mHasAssignedClock << " at "
        << static_cast<const void*>(mpClock);
   WriteConsoleLine(line.str());
}

QuilPeer* RefinablePar::WXCreate(wxWindow* parent)
{
   DebugMessage(10, "RefinablePar::WXCreate()");
   if (mpWXFieldRefPar != nullptr)
      throw QuilmoreException("RefinablePar::WXCreate():" + mName +
                              " WXFieldRefPar already exists !");
   QuilPeerFactory* factory = GetQuilPeerFactory();
   if (factory == nullptr) return nullptr;
   mpWXFieldRefPar = factory->CreateRefParField(parent, *this, mName, kRefParFieldValueWidthPixels);
   return mpWXFieldRefPar;
}

void RefinablePar::WXDelete()
{
   if (mpWXFieldRefPar == nullptr) return;
   DebugMessage(5, "RefinablePar::WXDelete()");
   // No reset is needed here, since the field's destructor calls WXNotifyDelete.
   DeletePeer(mpWXFieldRefPar);
}

void RefinablePar::WXNotifyDelete()
{
   DebugMessage(5, "RefinablePar::WXNotifyDelete():" << mName);
   // When the GUI destroys the field first, this keeps a later WXDelete from deleting it again.
   mpWXFieldRefPar = nullptr;
}

} // namespace Quilmore
