#ifndef QUILMORE_MODEL_SCATTERINGCOMPONENT_H
#define QUILMORE_MODEL_SCATTERINGCOMPONENT_H

#include <ostream>

#include "foundations/General.h"

namespace Quilmore
{
class ScatteringPower;

// One position of the cell, its occupancy and the power that scatters
// there: the unit in which scatterers hand their contents to the
// structure-factor code. A plain record, copied bit for bit.
struct ScatteringComponent
{
   // Zero-filled: every number 0, no power.
   ScatteringComponent();
   // One line on the console: x y z occupancy correction, the power's
   // address, global index and name ("Dummy" for a component without power).
   void Print() const;
   // The text of that line, without the line end.
   void WriteLine(std::ostream& os) const;

   REAL mX; // fractional coordinates
   REAL mY;
   REAL mZ;
   REAL mOccupancy;
   // Not owned; null marks a dummy atom.
   const ScatteringPower* mpScattPow;
   // Dynamical occupancy correction, written by the crystal only.
   REAL mDynPopCorr;
};
} // namespace Quilmore

#endif
