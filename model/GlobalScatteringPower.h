#ifndef QUILMORE_MODEL_GLOBALSCATTERINGPOWER_H
#define QUILMORE_MODEL_GLOBALSCATTERINGPOWER_H

#include <memory>

#include "foundations/General.h"
#include "foundations/QuilMatrix.h"
#include "foundations/QuilVector.h"
#include "model/ScatteringPower.h"

namespace Quilmore
{
class Crystal;
class ZScatterer;

// The scattering power of a whole Z-matrix molecule seen as one spherical
// scatterer: its scattering factor is the modulus of the molecule's
// structure factor averaged over a fixed grid of 9 x 9 x 9 orientations
// (chi, phi, psi from -pi/2 to pi/2 in steps of pi/8, weighted by cos phi).
//
// The power keeps a private copy of the molecule, made when it is
// initialised, inside a private P1 crystal that lives as long as the power
// (its cell is set to the data's crystal at each evaluation), and
// computes the copy's structure factors with a private copy of the data's
// reflections. None of these private objects is in any registry.
//
// Temperature factor 1, no resonant terms, radius 3 Angstrom; the kind index
// is the sum of those of the molecule's components.
class GlobalScatteringPower : virtual public ScatteringPower
{
public:
   explicit GlobalScatteringPower(const ZScatterer& scatt);
   ~GlobalScatteringPower() override;
   // Named after the molecule + "_Global"; a new private copy of it.
   void Init(const ZScatterer& scatt);
   using ScatteringPower::Init;

   // One averaged |F| per reflection of data (whose crystal gives the cell).
   QuilVector<REAL> GetScatteringFactor(const ScatteringData& data,
                                        int component = -1) const override;
   // The sum of the forward factors of the molecule's components.
   REAL GetForwardScatteringFactor(RadiationType type) const override;
   QuilVector<REAL> GetTemperatureFactor(const ScatteringData& data,
                                         int component = -1) const override;
   QuilMatrix<REAL> GetResonantScattFactReal(const ScatteringData& data,
                                             int component = -1) const override;
   QuilMatrix<REAL> GetResonantScattFactImag(const ScatteringData& data,
                                             int component = -1) const override;
   REAL GetRadius() const override;
   // The power has no parameter.
   void InitRefParList() override;

   // The private copy of the molecule (for inspection).
   const ZScatterer& GetPrivateMolecule() const { return *mpScatt; }

private:
   // The private crystal with the cell of the data's crystal.
   void SetPrivateCell(const Crystal& dataCrystal) const;

   // Owns the private molecule, its only scatterer.
   std::unique_ptr<Crystal> mpPrivateCrystal;
   ZScatterer* mpScatt; // the private copy, owned by mpPrivateCrystal
};
} // namespace Quilmore

#endif
