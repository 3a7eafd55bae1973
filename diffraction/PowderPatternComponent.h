#ifndef QUILMORE_DIFFRACTION_POWDERPATTERNCOMPONENT_H
#define QUILMORE_DIFFRACTION_POWDERPATTERNCOMPONENT_H

#include <string>

#include "foundations/General.h"
#include "foundations/QuilVector.h"
#include "refinable/ObjRegistry.h"
#include "refinable/RefinableObj.h"
#include "refinable/RefinableObjClock.h"

namespace Quilmore
{
class PowderPattern;

// One contribution to the calculated pattern of a powder pattern: a
// background or a crystalline phase. The component owns its own calculated
// intensities on the parent's 2theta grid (unscaled), says whether the
// parent fits a scale factor for it, and gives the parent the first and last
// point of each of its reflections for the integrated agreement factors.
//
// The parent pattern owns its components; every component is listed in
// gPowderPatternComponentRegistry for its whole life.
//
// RefinableObj is a virtual base: the crystalline phase is also a
// ScatteringData and holds a single RefinableObj.
class PowderPatternComponent : virtual public RefinableObj
{
public:
   // Not scalable, no parent; joins gPowderPatternComponentRegistry.
   PowderPatternComponent();
   PowderPatternComponent(const PowderPatternComponent&) = delete;
   PowderPatternComponent& operator=(const PowderPatternComponent&) = delete;
   // Leaves gPowderPatternComponentRegistry.
   ~PowderPatternComponent() override;
   const std::string& GetClassName() const override;

   // Called once, by PowderPattern::AddPowderPatternComponent.
   virtual void SetParentPowderPattern(PowderPattern& parent) = 0;
   // CalcPowderPattern, then the component's calculated pattern (one value
   // per point of the parent, unscaled).
   virtual const QuilVector<REAL>& GetPowderPatternCalc() const = 0;
   // Brings the calculated pattern up to date; clicks
   // GetClockPowderPatternCalc when it recomputed.
   virtual void CalcPowderPattern() const = 0;
   // First and last pattern point of each reflection; two null pointers for
   // a component without reflections.
   virtual void GetBraggLimits(const QuilVector<long>*& min,
                               const QuilVector<long>*& max) const = 0;
   // The parent's sin(theta)/lambda limit, 1/Angstrom.
   virtual void SetMaxSinThetaOvLambda(REAL max) = 0;
   // Called by PowderPattern::Prepare right after SetMaxSinThetaOvLambda.
   void Prepare() override = 0;
   // All of the component's parameters found in list share one gene group,
   // taken from firstGroup at the first one found.
   void GetGeneGroup(const RefinableObj& list, QuilVector<unsigned int>& groups,
                     unsigned int& firstGroup) const override;

   bool IsScalable() const { return mIsScalable; }
   const RefinableObjClock& GetClockPowderPatternCalc() const { return mClockPowderPatternCalc; }
   const RefinableObjClock& GetClockBraggLimits() const { return mClockBraggLimits; }
   // Null until the component is added to a pattern.
   const PowderPattern* GetParentPowderPattern() const { return mpParentPowderPattern; }

protected:
   // The parent pattern; a component computed before it was added to one
   // throws QuilmoreException naming the operation.
   const PowderPattern& GetParent(const char* operation) const;

   // Calculated intensity at each point of the parent pattern, unscaled.
   mutable QuilVector<REAL> mPowderPatternCalc;
   bool mIsScalable;
   mutable RefinableObjClock mClockPowderPatternCalc;
   PowderPattern* mpParentPowderPattern; // not owned
   mutable RefinableObjClock mClockBraggLimits;
};

// "List of all PowderPattern Components": every component, made at first use
// and never destroyed, so that components destroyed late can still leave it.
// Code running during start-up uses the accessor.
ObjRegistry<PowderPatternComponent>& GetPowderPatternComponentRegistry();
extern ObjRegistry<PowderPatternComponent>& gPowderPatternComponentRegistry;
} // namespace Quilmore

#endif
