#ifndef QUILMORE_SPACEGROUP_ASYMMETRICUNIT_H
#define QUILMORE_SPACEGROUP_ASYMMETRICUNIT_H

#include "foundations/General.h"

namespace Quilmore
{
class SpaceGroup;

// A small box [0, xmax] x [0, ymax] x [0, zmax] of the cell (fractions of
// the cell edges) that holds a symmetric copy of every point of a 13^3 test
// grid: the part of the cell a drawing or a search needs to cover. Not a
// true asymmetric unit, only the smallest such box among a few fractions.
class AsymmetricUnit
{
public:
   // The whole cell.
   AsymmetricUnit();
   ~AsymmetricUnit();
   // Computes the box of the group.
   void SetSpaceGroup(const SpaceGroup& group);
   REAL GetMaxX() const { return mXmax; }
   REAL GetMaxY() const { return mYmax; }
   REAL GetMaxZ() const { return mZmax; }

private:
   // Reports the box on the debug console.
   void WriteBoxDebugMessages() const;

   // The minima stay 0.
   REAL mXmin;
   REAL mXmax;
   REAL mYmin;
   REAL mYmax;
   REAL mZmin;
   REAL mZmax;
};
} // namespace Quilmore

#endif
