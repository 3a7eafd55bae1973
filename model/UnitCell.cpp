/*
 * Sorts a space-group key into a crystal system, applies that system's rules to six cell values
 * and computes the metric matrices from them. GetUsedFlags and ApplyTies both classify the key
 * through TieSystemOf and have to agree: the values flagged as used are exactly those that
 * ApplyTies leaves untouched. A cell should be tied and then pass AreAnglesPossible before it
 * reaches ComputeMatrices, which makes no check of its own. No state is kept between calls; the
 * arrays belong to the caller.
 */
#include "model/UnitCell.h"

#include <cmath>

namespace Quilmore
{
const REAL UnitCell::RightAngle = 1.5707964f;
const REAL UnitCell::HexagonalGamma = 2.0943952f;
const REAL UnitCell::DegreesPerRadian = 57.29577951308232f;

namespace
{
enum CellIndex
{
   // The order matters: the angles are consecutive, so ALPHA plus a unique axis of 0, 1 or 2 is
   // the index of the matching angle, 3 to 5.
   A_LENGTH = 0,
   B_LENGTH,
   C_LENGTH,
   ALPHA,
   BETA,
   GAMMA
};

// The crystal systems as the ties see them.
enum class TieSystem
{
   Triclinic,
   MonoclinicUniqueX,
   MonoclinicUniqueY,
   MonoclinicUniqueZ,
   Orthorhombic,
   Tetragonal,
   Hexagonal,
   Rhombohedral,
   Cubic
};

TieSystem TieSystemOf(const CellTieKey& key)
{
   const long number = key.spaceGroupNumber;
   if (number <= 2) return TieSystem::Triclinic; // also 0: a Hall symbol no row matched
   if (number <= 15)
   {
      switch (key.uniqueAxis)
      {
      case 0:
         return TieSystem::MonoclinicUniqueX;
      case 1:
         return TieSystem::MonoclinicUniqueY;
      case 2:
         return TieSystem::MonoclinicUniqueZ;
      default:
         // Any other axis value fixes all three angles at 90 degrees, which keeps ALPHA +
         // uniqueAxis within the array wherever it is used as an index.
         return TieSystem::Orthorhombic;
      }
   }
   if (number <= 74) return TieSystem::Orthorhombic;
   if (number <= 142) return TieSystem::Tetragonal;
   // The axes flag is read for numbers 143 to 194 only and has no effect elsewhere.
   if (number <= 194) return key.rhombohedralAxes ? TieSystem::Rhombohedral : TieSystem::Hexagonal;
   return TieSystem::Cubic;
}
} // namespace

void UnitCell::GetUsedFlags(const CellTieKey& key, bool used[6])
{
   for (int i = 0; i < 6; ++i)
      used[i] = false;
   used[A_LENGTH] = true;
   switch (TieSystemOf(key))
   {
   case TieSystem::Triclinic:
      for (int i = 0; i < 6; ++i)
         used[i] = true;
      break;
   case TieSystem::MonoclinicUniqueX:
   case TieSystem::MonoclinicUniqueY:
   case TieSystem::MonoclinicUniqueZ:
      used[B_LENGTH] = used[C_LENGTH] = true;
      used[ALPHA + key.uniqueAxis] = true;
      break;
   case TieSystem::Orthorhombic:
      used[B_LENGTH] = used[C_LENGTH] = true;
      break;
   case TieSystem::Tetragonal:
   case TieSystem::Hexagonal:
      used[C_LENGTH] = true;
      break;
   case TieSystem::Rhombohedral:
      used[ALPHA] = true;
      break;
   case TieSystem::Cubic:
      break;
   }
}

// Tied lengths are overwritten with a, and rhombohedral angles with alpha, so set those first. A
// hexagonal cell entered as 5, 7, 9 with three angles of 80 degrees becomes 5, 5, 9 with 90, 90
// and 120.
void UnitCell::ApplyTies(const CellTieKey& key, REAL cell[6])
{
   const TieSystem system = TieSystemOf(key);
   switch (system)
   {
   case TieSystem::Triclinic:
      return;
   case TieSystem::MonoclinicUniqueX:
   case TieSystem::MonoclinicUniqueY:
   case TieSystem::MonoclinicUniqueZ:
      for (int angle = ALPHA; angle <= GAMMA; ++angle)
         if (angle != ALPHA + key.uniqueAxis) cell[angle] = RightAngle;
      return;
   case TieSystem::Orthorhombic:
   case TieSystem::Tetragonal:
   case TieSystem::Cubic:
      cell[ALPHA] = cell[BETA] = cell[GAMMA] = RightAngle;
      break;
   case TieSystem::Hexagonal:
      cell[ALPHA] = cell[BETA] = RightAngle;
      cell[GAMMA] = HexagonalGamma;
      break;
   case TieSystem::Rhombohedral:
      cell[BETA] = cell[GAMMA] = cell[ALPHA];
      break;
   }
   if (system == TieSystem::Tetragonal || system == TieSystem::Hexagonal)
      cell[B_LENGTH] = cell[A_LENGTH];
   if (system == TieSystem::Cubic || system == TieSystem::Rhombohedral)
      cell[B_LENGTH] = cell[C_LENGTH] = cell[A_LENGTH];
}

double UnitCell::VolumeFactorSquared(double alpha, double beta, double gamma)
{
   const double ca = std::cos(alpha), cb = std::cos(beta), cg = std::cos(gamma);
   // Angles of 90, 90 and 120 degrees give 1 - 0.25 = 0.75. Three of 120 give 1 - 0.75 - 0.25 = 0,
   // a flat cell.
   return 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
}

bool UnitCell::AreAnglesPossible(double alpha, double beta, double gamma)
{
   // Below this the cell is flat to single precision and the matrices
   // would hold infinities or non-numbers.
   const double smallestVolumeFactorSquared = 1e-10;
   const double v2 = VolumeFactorSquared(alpha, beta, gamma);
   return std::isfinite(v2) && v2 > smallestVolumeFactorSquared;
}

void UnitCell::ComputeMatrices(const REAL cell[6], REAL bMatrix[9], REAL orthMatrix[9])
{
   const double a = cell[A_LENGTH], b = cell[B_LENGTH], c = cell[C_LENGTH];
   const double alpha = cell[ALPHA], beta = cell[BETA], gamma = cell[GAMMA];
   const double ca = std::cos(alpha), cb = std::cos(beta), cg = std::cos(gamma);
   const double sa = std::sin(alpha), sb = std::sin(beta), sg = std::sin(gamma);
   // A zero here would divide by zero below and a negative square would give NaN. A positive one
   // also keeps the three acos arguments strictly between -1 and 1. The lengths must not be zero
   // either.
   const double v = std::sqrt(VolumeFactorSquared(alpha, beta, gamma));

   const double aStar = sa / (a * v), bStar = sb / (b * v), cStar = sg / (c * v);
   const double alphaStar = std::acos((cb * cg - ca) / (sb * sg));
   const double betaStar = std::acos((ca * cg - cb) / (sa * sg));
   const double gammaStar = std::acos((ca * cb - cg) / (sa * sb));

   // This frame has z along c, while the frame of M has z along c*. In an oblique cell the two
   // therefore differ by a rotation, and B is not simply the inverse transpose of M.
   const double bRows[9] = {aStar,
                            bStar * std::cos(gammaStar),
                            cStar * std::cos(betaStar),
                            0.0,
                            bStar * std::sin(gammaStar),
                            -cStar * std::sin(betaStar) * ca,
                            0.0,
                            0.0,
                            1.0 / c};
   const double mRows[9] = {a,   b * cg, c * cb,     0.0, b * sg, -c * sb * std::cos(alphaStar),
                            0.0, 0.0,    1.0 / cStar};
   for (int i = 0; i < 9; ++i)
   {
      bMatrix[i] = static_cast<REAL>(bRows[i]);
      orthMatrix[i] = static_cast<REAL>(mRows[i]);
   }
}

} // namespace Quilmore
