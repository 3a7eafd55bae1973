#ifndef QUILMORE_DIFFRACTION_TEXTUREPHASEMARCHDOLLASE_H
#define QUILMORE_DIFFRACTION_TEXTUREPHASEMARCHDOLLASE_H

#include <iosfwd>
#include <string>
#include <vector>

#include "foundations/General.h"
#include "refinable/QuilPeer.h"

namespace Quilmore
{
class RefinablePar;
class TextureMarchDollase;
class XMLQuilTag;

// One texture phase of a March-Dollase preferred orientation: a fraction of
// the sample oriented along a direction (h, k, l), given as reciprocal
// lattice indices (not necessarily whole), with a March coefficient r.
// Its five values are parameters of the owning texture ("Fraction_" n,
// "MarchCoeff_" n, "H_" n, "K_" n, "L_" n), which moves them and keeps the
// reference values of the best configuration found so far.
class TexturePhaseMarchDollase
{
public:
   TexturePhaseMarchDollase(REAL fraction, REAL marchCoeff, REAL h, REAL k, REAL l,
                            TextureMarchDollase& owner);
   TexturePhaseMarchDollase(const TexturePhaseMarchDollase&) = delete;
   TexturePhaseMarchDollase& operator=(const TexturePhaseMarchDollase&) = delete;
   ~TexturePhaseMarchDollase();
   // "March-Dollase Texture Phase", the same for every phase.
   const std::string& GetName() const;
   const std::string& GetClassName() const;

   // The "TexturePhaseMarchDollase" element: the Par elements "Fraction",
   // "MarchCoeff", "H", "K", "L", each on a line of its own.
   void XMLOutput(std::ostream& os, int indent = 0) const;
   // Reads the rest of the element (its start tag read) into this phase's
   // values and parameters. A direction (0, 0, 0), a March coefficient that
   // is not positive, or an input that ends inside the element throws
   // QuilmoreException, and the phase is unchanged.
   void XMLInput(std::istream& is, const XMLQuilTag& tag);
   // Reads the rest of an element into values (fraction, March coefficient,
   // h, k, l) through parameters, five parameters pointing at them; a
   // refused element throws as XMLInput does.
   static void ReadElement(std::istream& is, REAL values[5], std::vector<RefinablePar>& parameters);

   // The phase's row, made through the peer factory, belongs to the
   // texture's window; no window is made without a GUI.
   QuilPeer* WXCreate(wxWindow* parent);
   QuilPeer* WXGet() const { return mpWXQuilObj; }
   void WXDelete();
   void WXNotifyDelete();

   REAL mFraction;
   REAL mMarchCoeff;
   REAL mH, mK, mL;
   // Length of (h, k, l) in orthonormal reciprocal coordinates (1/Angstrom).
   REAL mNorm;
   TextureMarchDollase* mpTextureMarchDollase;
   // The values at the optimiser's last best configuration: the random
   // moves are biased toward them.
   REAL mBiasFraction;
   REAL mBiasMarchCoeff;
   REAL mBiasH, mBiasK, mBiasL;
   QuilPeer* mpWXQuilObj;
};
} // namespace Quilmore

#endif
