// The crystal-system ties and the metric matrices of the unit cell.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "model/UnitCell.h"

using namespace Quilmore;

namespace
{
// Tables in this file hold angles in degrees because they are easier to read, while the cell
// arrays passed to UnitCell hold radians. Every angle goes through this factor once, on its way
// into a cell or an expected value.
const double kDegree = M_PI / 180.0;

struct TieCase
{
   const char* system;
   // The first value picks the crystal system, the second the unique axis (0, 1 or 2 for x, y or
   // z, which matters in the monoclinic rows), and the flag picks rhombohedral instead of
   // hexagonal axes.
   CellTieKey key;
   // Stored cell in, tied cell out (lengths A, angles degrees).
   double expected[6];
   // True where the parameter stays independent. A value copied from another parameter or fixed at
   // 90 or 120 degrees is false, so tetragonal keeps only a and c.
   bool used[6];
};

// Stored cell of every case: all six values distinct, so that every tie shows.
const double kStored[6] = {5, 6, 7, 80, 95, 110};

// Each expectation follows from kStored. With unique axis y, the angles 80, 95, 110 become 90, 95,
// 90, so only beta survives. On rhombohedral axes a = 5 overwrites b and c, and alpha = 80
// overwrites beta and gamma. Number 0 must leave the cell untouched, exactly like triclinic.
const TieCase kTieCases[] = {
    {"triclinic P-1", {2, 0, false}, {5, 6, 7, 80, 95, 110}, {1, 1, 1, 1, 1, 1}},
    {"no table row (number 0)", {0, 0, false}, {5, 6, 7, 80, 95, 110}, {1, 1, 1, 1, 1, 1}},
    {"monoclinic unique x", {3, 0, false}, {5, 6, 7, 80, 90, 90}, {1, 1, 1, 1, 0, 0}},
    {"monoclinic unique y", {14, 1, false}, {5, 6, 7, 90, 95, 90}, {1, 1, 1, 0, 1, 0}},
    {"monoclinic unique z", {15, 2, false}, {5, 6, 7, 90, 90, 110}, {1, 1, 1, 0, 0, 1}},
    {"orthorhombic", {62, 0, false}, {5, 6, 7, 90, 90, 90}, {1, 1, 1, 0, 0, 0}},
    {"tetragonal", {139, 0, false}, {5, 5, 7, 90, 90, 90}, {1, 0, 1, 0, 0, 0}},
    {"trigonal P", {147, 0, false}, {5, 5, 7, 90, 90, 120}, {1, 0, 1, 0, 0, 0}},
    {"rhombohedral, hexagonal axes", {148, 0, false}, {5, 5, 7, 90, 90, 120}, {1, 0, 1, 0, 0, 0}},
    {"rhombohedral, rhombohedral axes", {166, 0, true}, {5, 5, 5, 80, 80, 80}, {1, 0, 0, 1, 0, 0}},
    {"hexagonal", {194, 0, false}, {5, 5, 7, 90, 90, 120}, {1, 0, 1, 0, 0, 0}},
    {"cubic", {225, 0, false}, {5, 5, 5, 90, 90, 90}, {1, 0, 0, 0, 0, 0}},
};
} // namespace

TEST(UnitCellTies, EveryCrystalSystemTiesAndFreesTheRightParameters)
{
   for (const TieCase& tieCase : kTieCases)
   {
      SCOPED_TRACE(tieCase.system);
      REAL cell[6];
      // ApplyTies rewrites the array in place, so each case starts again from the untied values.
      // Without this refill the ties of one system would leak into the next.
      for (int i = 0; i < 6; ++i)
         cell[i] = static_cast<REAL>(i < 3 ? kStored[i] : kStored[i] * kDegree);
      UnitCell::ApplyTies(tieCase.key, cell);
      bool used[6];
      UnitCell::GetUsedFlags(tieCase.key, used);
      for (int i = 0; i < 6; ++i)
      {
         const double expected = i < 3 ? tieCase.expected[i] : tieCase.expected[i] * kDegree;
         EXPECT_NEAR(cell[i], expected, 1e-6) << "parameter " << i;
         EXPECT_EQ(used[i], tieCase.used[i]) << "parameter " << i;
      }
   }
}

TEST(UnitCellAngles, OnlyAnglesOfARealCellArePossible)
{
   EXPECT_TRUE(UnitCell::AreAnglesPossible(M_PI / 2, M_PI / 2, M_PI / 2));
   // Unequal angles are fine as long as each is smaller than the sum of the other two and the
   // total, here about 5.31, stays below 2 pi.
   EXPECT_TRUE(UnitCell::AreAnglesPossible(1.6707963, 1.7707963, 1.8707963));
   // alpha + beta < gamma: the three edges cannot close.
   EXPECT_FALSE(UnitCell::AreAnglesPossible(0.6, 0.6, 3.0));
   // All three 120 degrees: a flat cell (volume 0).
   EXPECT_FALSE(UnitCell::AreAnglesPossible(2 * M_PI / 3, 2 * M_PI / 3, 2 * M_PI / 3));
   // Each angle is less than the sum of the other two (3 < 6), so only the total can reject this
   // one: 9 is more than 2 pi, about 6.28.
   EXPECT_FALSE(UnitCell::AreAnglesPossible(3.0, 3.0, 3.0));
}

namespace
{
// Reference values from gemmi 0.5.7 (Debian python3-gemmi), computed with
//    u = gemmi.UnitCell(a, b, c, alpha, beta, gamma)
//    u.orth.mat                     # fractional to orthonormal, x along a
//    u.calculate_1_d2([h, k, l])    # |B (h k l)|^2, 1/A^2
struct MetricCase
{
   double cellDegrees[6];
   double orth[9];
   // One value per row of kMillers, in the same order.
   double inverseD2[5];
};

const int kMillers[5][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}, {-2, 1, 4}};

// The third angle of the second cell can be checked by hand: 11 cos 120 = -5.5 and 11 sin 120 =
// 9.526 form the second column. Its a and b differ, so ComputeMatrices must use the lengths as
// given and not tie them first.
const MetricCase kMetricCases[] = {
    {{10, 11, 12, 95.72957641607374, 101.45915436738198, 107.18873231869021},
     {10.0000000, -3.2507220, -2.3840317, 0, 10.5087015, -1.9914765, 0, 0, 11.5909626},
     {0.011626809, 0.009322589, 0.007443222, 0.159697985, 0.137010304}},
    {{10, 11, 12, 90, 90, 120},
     {10.0000000, -5.5000000, 0, 0, 9.5262794, 0, 0, 0, 12.0000000},
     {0.013333333, 0.011019284, 0.006944444, 0.144152893, 0.151221304}},
    {{5.4, 7.3, 9.1, 90, 104.5, 90},
     {5.4000000, 0, -2.2784580, 0, 7.3000000, 0, 0, 0, 8.8101435},
     {0.036587210, 0.018765247, 0.012883505, 0.260215883, 0.284273797}},
    {{6.2, 6.2, 6.2, 75, 75, 75},
     {6.2000000, 1.6046781, 1.6046781, 0, 5.9887401, 1.2313128, 0, 0, 5.8607915},
     {0.029113033, 0.029113033, 0.029113033, 0.275895417, 0.683202997}},
};
} // namespace

TEST(UnitCellMatrices, AgreeWithGemmiForTriclinicMonoclinicHexagonalAndRhombohedralCells)
{
   for (const MetricCase& metricCase : kMetricCases)
   {
      REAL cell[6];
      for (int i = 0; i < 6; ++i)
         cell[i] = static_cast<REAL>(i < 3 ? metricCase.cellDegrees[i]
                                           : metricCase.cellDegrees[i] * kDegree);
      SCOPED_TRACE(::testing::Message() << "cell " << cell[0] << " " << cell[1] << " " << cell[2]);
      REAL b[9], m[9];
      UnitCell::ComputeMatrices(cell, b, m);
      for (int i = 0; i < 9; ++i)
         EXPECT_NEAR(m[i], metricCase.orth[i], 2e-5) << "M element " << i;
      for (int r = 0; r < 5; ++r)
      {
         // q is B times the Miller indices, with B stored row by row, so element (row, col) is at
         // 3 * row + col. Its squared length is 1/d^2.
         double q[3] = {0, 0, 0};
         for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
               q[row] += b[3 * row + col] * kMillers[r][col];
         const double inverseD2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
         EXPECT_NEAR(inverseD2, metricCase.inverseD2[r], 1e-6 * (1 + metricCase.inverseD2[r]))
             << "reflection " << r;
      }
      // B is upper triangular with a* along x.
      EXPECT_EQ(b[3], 0);
      EXPECT_EQ(b[6], 0);
      EXPECT_EQ(b[7], 0);
   }
}

TEST(UnitCellMatrices, CubicTenAngstromCellIsDiagonal)
{
   const REAL cell[6] = {
       10, 10, 10, UnitCell::RightAngle, UnitCell::RightAngle, UnitCell::RightAngle};
   REAL b[9], m[9];
   UnitCell::ComputeMatrices(cell, b, m);
   for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col)
      {
         // The reciprocal length is 1/10 with no factor of 2 pi, so B and M are inverses of each
         // other here.
         EXPECT_NEAR(b[3 * row + col], row == col ? 0.1 : 0.0, 1e-6);
         EXPECT_NEAR(m[3 * row + col], row == col ? 10.0 : 0.0, 1e-5);
      }
}
