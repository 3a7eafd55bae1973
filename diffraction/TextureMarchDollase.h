#ifndef QUILMORE_DIFFRACTION_TEXTUREMARCHDOLLASE_H
#define QUILMORE_DIFFRACTION_TEXTUREMARCHDOLLASE_H

#include <iosfwd>
#include <string>

#include "diffraction/ScatteringCorr.h"
#include "diffraction/TexturePhaseMarchDollase.h"
#include "foundations/General.h"
#include "refinable/ObjRegistry.h"
#include "refinable/RefinableObj.h"
#include "refinable/RefinableObjClock.h"

namespace Quilmore
{
class ScatteringData;
class XMLQuilTag;

// The March-Dollase preferred-orientation correction of a crystalline
// phase: one intensity factor per reflection,
//    random + sum over texture phases of (f / S) x the mean, over the
//    directions equivalent to (h, k, l), of (r^2 cos^2 a + sin^2 a / r)^-3/2,
// a the angle between the reflection and the direction, S = max(1, sum f)
// and random = max(0, 1 - sum f). Reflections beyond the ones in use keep
// the value random.
//
// The factors are recomputed when a texture parameter, the reflection list,
// theta (cell, wavelength) or the number of reflections in use changed.
//
// The optimiser moves the fractions, directions and March coefficients by
// draws from Cauchy distributions centred on the best configuration found
// so far, restricted to step x amplitude around the current values.
class TextureMarchDollase : public ScatteringCorr, public RefinableObj
{
public:
   // Bound to the reflections of data; no texture phase.
   explicit TextureMarchDollase(const ScatteringData& data);
   TextureMarchDollase(const TextureMarchDollase&) = delete;
   TextureMarchDollase& operator=(const TextureMarchDollase&) = delete;
   ~TextureMarchDollase() override;
   // "TextureMarchDollase", whatever the object's name.
   const std::string& GetName() const override;
   const std::string& GetClassName() const override;

   // A phase of fraction (0 to 1), March coefficient (0.1 to 10) and
   // direction (h, k, l), with its five parameters; its reference values
   // are its values. A direction (0, 0, 0), a March coefficient that is not
   // positive or a value that is not finite throws QuilmoreException and
   // nothing is added.
   void AddPhase(REAL fraction, REAL marchCoeff, REAL h, REAL k, REAL l);
   unsigned long GetNbPhase() const;
   REAL GetPhaseFraction(unsigned long i) const;
   REAL GetPhaseMarchCoeff(unsigned long i) const;
   REAL GetPhaseH(unsigned long i) const;
   REAL GetPhaseK(unsigned long i) const;
   REAL GetPhaseL(unsigned long i) const;
   const ObjRegistry<TexturePhaseMarchDollase>& GetPhaseRegistry() const { return mPhaseRegistry; }
   const RefinableObjClock& GetClockTexturePar() const { return mClockTexturePar; }

   void GlobalOptRandomMove(REAL mutationAmplitude,
                            const RefParType* type = gpRefParTypeQuilmore) override;
   // Frees H, K and L of a phase together when one of them is free, and
   // takes the length of each direction.
   void BeginOptimization(bool allowApproximations = false, bool enableRestraints = false) override;
   // The current values become the reference values.
   void NotifyNewBestConfig() override;
   // The "TextureMarchDollase" element, with one "TexturePhaseMarchDollase"
   // element per phase.
   void XMLOutput(std::ostream& os, int indent = 0) const override;
   // Adds the phases of the element after the existing ones. A phase
   // element that is refused (see TexturePhaseMarchDollase::XMLInput) adds
   // nothing and throws; the phases read before it stay.
   void XMLInput(std::istream& is, const XMLQuilTag& tag) override;
   // The texture's window, made by the crystalline phase's window through
   // the peer factory (once: a second call returns it).
   QuilPeer* WXCreate(wxWindow* parent) override;

   // The five parameters of a phase, for its values; each points at its
   // value, which may be a member of the phase or a temporary of a reader.
   static RefinablePar MakePhaseParameter(int field, long phaseIndex, REAL* value);
   // The parameter of field 0 to 4 (fraction, March coefficient, h, k, l)
   // of phase i.
   RefinablePar& GetPhasePar(unsigned long i, int field);
   const RefinablePar& GetPhasePar(unsigned long i, int field) const;
   // Why the five values (fraction, March coefficient, h, k, l) cannot be a
   // phase, or an empty text.
   static std::string PhaseValuesProblem(const REAL values[5]);
   // Length of (h, k, l) in the crystal's orthonormal reciprocal
   // coordinates; 0 when the data have no crystal yet.
   REAL DirectionNorm(REAL h, REAL k, REAL l) const;

protected:
   void CalcCorr() const override;

private:
   void MoveFraction(TexturePhaseMarchDollase& phase, unsigned long i, REAL amplitude);
   void MoveDirection(TexturePhaseMarchDollase& phase, unsigned long i, REAL amplitude);
   void MoveMarchCoeff(TexturePhaseMarchDollase& phase, unsigned long i, REAL amplitude);
   unsigned long CheckedPhaseIndex(unsigned long i, const char* operation) const;

   ObjRegistry<TexturePhaseMarchDollase> mPhaseRegistry;
   RefinableObjClock mClockTexturePar;

   // The texture's window shows the phase registry's window.
   friend class WXTextureMarchDollase;
};
} // namespace Quilmore

#endif
