#ifndef QUILMORE_REFINABLE_RESTRAINT_H
#define QUILMORE_REFINABLE_RESTRAINT_H

#include "foundations/General.h"

namespace Quilmore
{
class RefParType;

// A type, bounds and a width with a quadratic penalty outside the bounds.
// Base of every refinable parameter; parameters are built with their
// restraint inactive, so the penalty stays 0 unless a caller activates it.
class Restraint
{
public:
   Restraint();
   Restraint(const RefParType* type, REAL min, REAL max, bool hasMin, bool hasMax, REAL sigma,
             bool isActive);
   virtual ~Restraint();
   void Init(const RefParType* type, REAL min, REAL max, bool hasMin, bool hasMax, REAL sigma,
             bool isActive);
   // The restrained value.
   virtual REAL GetValue() const = 0;
   // ((bound - value) / sigma)^2 outside the bounds, else 0; 0 when inactive.
   virtual REAL GetRestraintCost() const;
   // Copies the seven restraint fields.
   Restraint& operator=(const Restraint& other);
   Restraint(const Restraint& other) = default;
   void SetSigma(REAL sigma);
   REAL GetSigma() const { return mSigma; }
   bool IsActive() const { return mIsActive; }
   // The parameter's kind.
   const RefParType* GetType() const { return mpRefParType; }

protected:
   const RefParType* mpRefParType;
   REAL mMin;
   REAL mMax;
   bool mHasMin;
   bool mHasMax;
   REAL mSigma;
   bool mIsActive;
};

} // namespace Quilmore

#endif
