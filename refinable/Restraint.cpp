/*
 * Turns the distance of a value outside its bounds into a quadratic cost, with the value supplied
 * by the derived class through GetValue.
 */
#include "refinable/Restraint.h"

namespace Quilmore
{
Restraint::Restraint()
    : mpRefParType(nullptr), mMin(0), mMax(0), mHasMin(false), mHasMax(false), mSigma(0),
      mIsActive(false)
{
}

Restraint::Restraint(const RefParType* type, REAL min, REAL max, bool hasMin, bool hasMax,
                     REAL sigma, bool isActive)
    : mpRefParType(type), mMin(min), mMax(max), mHasMin(hasMin), mHasMax(hasMax), mSigma(sigma),
      mIsActive(isActive)
{
}

Restraint::~Restraint() {}

void Restraint::Init(const RefParType* type, REAL min, REAL max, bool hasMin, bool hasMax,
                     REAL sigma, bool isActive)
{
   mpRefParType = type;
   mMin = min;
   mMax = max;
   mHasMin = hasMin;
   mHasMax = hasMax;
   mSigma = sigma;
   mIsActive = isActive;
}

REAL Restraint::GetRestraintCost() const
{
   if (!mIsActive || (!mHasMin && !mHasMax)) return 0;
   const REAL value = GetValue();
   // With minimum 0, sigma 0.5 and value -1 the cost is 4. The negated test lets NaN in, so the
   // cost becomes NaN instead of 0. Sigma must not be 0.
   if (mHasMin && !(value >= mMin))
   {
      const REAL distance = (mMin - value) / mSigma;
      return distance * distance;
   }
   if (mHasMax && value > mMax)
   {
      const REAL distance = (value - mMax) / mSigma;
      return distance * distance;
   }
   return 0;
}

Restraint& Restraint::operator=(const Restraint& other)
{
   // Assignment relies on Init setting every field, so a new field must be added there too.
   Init(other.mpRefParType, other.mMin, other.mMax, other.mHasMin, other.mHasMax, other.mSigma,
        other.mIsActive);
   return *this;
}

void Restraint::SetSigma(REAL sigma)
{
   mSigma = sigma;
}

} // namespace Quilmore
