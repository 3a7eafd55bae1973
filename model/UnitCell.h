#ifndef QUILMORE_MODEL_UNITCELL_H
#define QUILMORE_MODEL_UNITCELL_H

#include "foundations/General.h"

namespace Quilmore
{
// What decides how a space group ties the six cell parameters: its number,
// its unique axis (0, 1, 2 for x, y, z; read for the monoclinic numbers 3 to
// 15 only) and, for the rhombohedral groups, whether the setting uses
// rhombohedral axes (a = b = c, alpha = beta = gamma) rather than the
// hexagonal axes of the triple cell.
struct CellTieKey
{
   long spaceGroupNumber;
   int uniqueAxis;
   bool rhombohedralAxes;
};

// The crystal-system rules of the unit cell and its metric matrices, on the
// six values a, b, c (Angstrom) and alpha, beta, gamma (radians) in that
// order. A cell is held by its owner (the crystal); these are the rules
// that read and write it.
class UnitCell
{
public:
   // Right angle and the hexagonal 120 degrees, as the REAL values the
   // ties write.
   static const REAL RightAngle;     // 1.5707964 radians
   static const REAL HexagonalGamma; // 2.0943952 radians
   // Degrees in one radian, for angles shown or written in degrees.
   static const REAL DegreesPerRadian; // 57.29578

   // Whether each of the six parameters is free in this crystal system.
   static void GetUsedFlags(const CellTieKey& key, bool used[6]);
   // Writes the ties of the crystal system into the six values.
   static void ApplyTies(const CellTieKey& key, REAL cell[6]);
   // The squared volume factor 1 - cos2a - cos2b - cos2g + 2 cosa cosb cosg
   // of the angles (radians), in double precision: the cell exists only
   // where it is positive.
   static double VolumeFactorSquared(double alpha, double beta, double gamma);
   static bool AreAnglesPossible(double alpha, double beta, double gamma);
   // The reciprocal orthonormalisation matrix B (Miller indices to 1/A, x
   // along a*) and the fractional-to-orthonormal matrix M (fractions to A,
   // x along a, y in the a-b plane), row-major 3 x 3, from a cell whose
   // angles are possible. Computed in double precision, stored as REAL.
   static void ComputeMatrices(const REAL cell[6], REAL bMatrix[9], REAL orthMatrix[9]);
};

} // namespace Quilmore

#endif
