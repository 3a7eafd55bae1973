#ifndef QUILMORE_REFINABLE_REFINABLEPAR_H
#define QUILMORE_REFINABLE_REFINABLEPAR_H

#include <iosfwd>
#include <string>

#include "foundations/General.h"
#include "refinable/QuilPeer.h"
#include "refinable/RefParType.h"
#include "refinable/Restraint.h"

namespace Quilmore
{
class RefinableObjClock;
class XMLQuilTag;

// How the derivative step of a parameter is read.
enum RefParDerivStepModel
{
   REFPAR_DERIV_STEP_ABSOLUTE = 0, // the step itself
   REFPAR_DERIV_STEP_RELATIVE = 1  // the step times the value
};

// A named handle on one number that lives inside a model object. The
// parameter does not hold the number: it points at it, keeps it within its
// limits or wraps it by its period, clicks its owner's clock at each change,
// and says whether the optimiser may move it and by how much.
//
// Units: the value, the bounds and the period are internal units (radians
// for angles); the "human" accessors multiply by the human scale (57.29578
// for angles shown in degrees).
//
// Copying: a copy points at the same number and clicks the same clock, but
// never takes the original's GUI field (each field belongs to one
// parameter). Owners build parameters as temporaries and hand them to
// RefinableObj::AddPar, which keeps a copy.
class RefinablePar : public Restraint
{
public:
   RefinablePar(const std::string& name, REAL* value, REAL min, REAL max, const RefParType* type,
                RefParDerivStepModel derivMode = REFPAR_DERIV_STEP_ABSOLUTE, bool hasLimits = true,
                bool isFixed = false, bool isUsed = true, bool isPeriodic = false,
                REAL humanScale = 1., REAL period = 1.);
   RefinablePar(const RefinablePar& other);
   // Copies every field but the GUI field: this parameter keeps its own.
   RefinablePar& operator=(const RefinablePar& other);
   // Deletes the GUI field first.
   ~RefinablePar() override;
   // Copies the settings of another parameter (restraint fields, name, flags,
   // period, steps, derivative mode, human scale); keeps its own value
   // pointer, clock and GUI field.
   void CopyAttributes(const RefinablePar& other);

   // Value, internal units.
   REAL GetValue() const override;
   // Address of the number handled (inside its owner).
   const REAL* GetValuePointer() const { return mpValue; }
   // Sets the value, fixed or not; clamps or wraps it; clicks the clock.
   void SetValue(REAL value);
   // Value x human scale.
   REAL GetHumanValue() const;
   void SetHumanValue(REAL humanValue);
   // value += delta, then the bounds rule; a fixed parameter is left alone.
   void Mutate(REAL delta);
   // value = newValue, then the bounds rule; nothing happens for a fixed
   // parameter or when the value does not change.
   void MutateTo(REAL newValue);

   const std::string& GetName() const { return mName; }
   void SetName(const std::string& name);
   bool IsFixed() const { return mIsFixed; }
   void SetIsFixed(bool isFixed);
   bool IsLimited() const { return mHasLimits; }
   void SetIsLimited(bool hasLimits);
   bool IsUsed() const { return mIsUsed; }
   void SetIsUsed(bool isUsed);
   bool IsPeriodic() const { return mIsPeriodic; }
   // Periodic flag and period (internal units), set together.
   void SetIsPeriodic(bool isPeriodic, REAL period);
   REAL GetPeriod() const { return mPeriod; }
   REAL GetMin() const { return mMin; }
   REAL GetMax() const { return mMax; }
   REAL GetHumanMin() const;
   REAL GetHumanMax() const;
   // bound = humanBound / human scale; the value is not clamped now.
   void SetHumanMin(REAL humanMin);
   void SetHumanMax(REAL humanMax);
   REAL GetHumanScale() const { return mHumanScale; }
   // Absolute mode: the step; relative mode: step x value, or 1e-8 when
   // that product is 0.
   REAL GetDerivStep() const;
   void SetDerivStep(REAL step);
   RefParDerivStepModel GetDerivStepModel() const { return mDerivStepModel; }
   REAL GetGlobalOptimStep() const { return mGlobalOptimStep; }
   void SetGlobalOptimStep(REAL step);
   // min = value + belowValue, max = value + aboveValue (internal units),
   // then limits on.
   void SetLimitsRelative(REAL belowValue, REAL aboveValue);
   // Attaches the owner's clock (not owned), clicked at every change.
   void AssignClock(RefinableObjClock& clock);
   bool HasClock() const { return mHasAssignedClock; }
   // The attached clock, or null.
   const RefinableObjClock* GetClock() const { return mpClock; }
   // Clicks the attached clock, if any.
   void Click();
   // One line on standard output.
   void Print() const;

   // The "Par" XML element (defined with the XML tag code). Values are
   // written in human units. XMLOutput writes the indentation and the
   // element, not the line end; XMLInput reads the rest of the element whose
   // start tag has been read (nothing more for an empty "<Par .../>").
   void XMLOutput(std::ostream& os, const std::string& name, int indent = 0) const;
   void XMLOutput(std::ostream& os, int indent = 0) const;
   void XMLInput(std::istream& is, const XMLQuilTag& tag);

   // GUI side: the parameter's field, made through the peer factory (null
   // when no GUI is installed). Throws QuilmoreException if a field exists.
   QuilPeer* WXCreate(wxWindow* parent);
   // Deletes the field, if any (its destruction calls WXNotifyDelete).
   void WXDelete();
   // Forgets the field (called by the field's destructor).
   void WXNotifyDelete();
   QuilPeer* WXGet() const { return mpWXFieldRefPar; }

private:
   // Clamps to the limits, or wraps once by the period.
   void ApplyBoundsRule();
   // Copies every field but the GUI field.
   void CopyAllButField(const RefinablePar& other);

   std::string mName;
   REAL* mpValue;
   bool mHasLimits;
   bool mIsFixed;
   bool mIsUsed;
   bool mIsPeriodic;
   REAL mPeriod;
   REAL mGlobalOptimStep;
   REAL mDerivStep;
   RefParDerivStepModel mDerivStepModel;
   REAL mHumanScale;
   bool mHasAssignedClock;
   RefinableObjClock* mpClock;
   QuilPeer* mpWXFieldRefPar;
};

// The name the model classes use for a parameter.
typedef RefinablePar RefPar;

} // namespace Quilmore

#endif
