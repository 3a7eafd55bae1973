// The crystal's cell: ties by space group, the stored values, the metric
// matrices and the four conversions.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundations/Debug.h"
#include "model/Crystal.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"
#include "tests/model/CrystalTestHelpers.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
RefinablePar& CellPar(Crystal& crystal, int i)
{
   return crystal.GetPar(static_cast<long>(i));
}

// A setting of each crystal system, its unique axis where it has one, and
// the cell a crystallographer reads from the stored 5, 6, 7 A, 80, 95, 110
// degrees: the free values kept, the others tied as the system demands.
struct SystemCase
{
   const char* symbol;
   double tied[6]; // A and degrees
   bool used[6];
};

const SystemCase kSystemCases[] = {
    {"P -1", {5, 6, 7, 80, 95, 110}, {1, 1, 1, 1, 1, 1}},
    {"P 2 1 1", {5, 6, 7, 80, 90, 90}, {1, 1, 1, 1, 0, 0}},   // unique axis a
    {"C 1 2/c 1", {5, 6, 7, 90, 95, 90}, {1, 1, 1, 0, 1, 0}}, // unique axis b
    {"P 1 1 2", {5, 6, 7, 90, 90, 110}, {1, 1, 1, 0, 0, 1}},  // unique axis c
    {"P n m a", {5, 6, 7, 90, 90, 90}, {1, 1, 1, 0, 0, 0}},
    {"P 4/m m m", {5, 5, 7, 90, 90, 90}, {1, 0, 1, 0, 0, 0}},
    {"P -3", {5, 5, 7, 90, 90, 120}, {1, 0, 1, 0, 0, 0}},
    {"R -3 m:H", {5, 5, 7, 90, 90, 120}, {1, 0, 1, 0, 0, 0}},
    {"R -3 m:R", {5, 5, 5, 80, 80, 80}, {1, 0, 0, 1, 0, 0}},
    {"P 63/m m c", {5, 5, 7, 90, 90, 120}, {1, 0, 1, 0, 0, 0}},
    {"I a -3 d", {5, 5, 5, 90, 90, 90}, {1, 0, 0, 0, 0, 0}},
};

// How often the matrices were built while f ran.
template <class F> long CountMatrixBuilds(F f)
{
   const int savedLevel = gDebugLevel;
   CaptureStdout console;
   gDebugLevel = 5;
   f();
   gDebugLevel = savedLevel;
   const std::string text = console.text();
   const std::string mark = "Crystal::InitMatrices() for crystal";
   long count = 0;
   for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
      ++count;
   return count;
}
} // namespace

TEST(CrystalCell, EveryCrystalSystemReadsTheTiedCellAndFreesTheRightParameters)
{
   for (const SystemCase& system : kSystemCases)
   {
      SCOPED_TRACE(system.symbol);
      std::unique_ptr<Crystal> crystal(NewCrystal(5, 6, 7, 80, 95, 110, system.symbol));
      for (int i = 0; i < 6; ++i)
      {
         const double expected = i < 3 ? system.tied[i] : Radians(system.tied[i]);
         EXPECT_NEAR(crystal->LatticePar(i), expected, 1e-6) << "parameter " << i;
         EXPECT_EQ(CellPar(*crystal, i).IsUsed(), system.used[i]) << "parameter " << i;
      }
      // The matrices are those of the tied cell: their determinant is the
      // volume a crystallographer computes from it,
      // V = abc sqrt(1 - cos2a - cos2b - cos2g + 2 cosa cosb cosg).
      const double ca = std::cos(Radians(system.tied[3])), cb = std::cos(Radians(system.tied[4])),
                   cg = std::cos(Radians(system.tied[5]));
      const double volume = system.tied[0] * system.tied[1] * system.tied[2] *
                            std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
      REAL m[3][3];
      for (int col = 0; col < 3; ++col)
      {
         REAL axis[3] = {0, 0, 0};
         axis[col] = 1;
         crystal->FracToOrth(axis[0], axis[1], axis[2]);
         for (int row = 0; row < 3; ++row)
            m[row][col] = axis[row];
      }
      const double determinant = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                                 m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                                 m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
      EXPECT_NEAR(determinant, volume, 1e-4 * volume);
   }
}

TEST(CrystalCell, CubicGroupTiesOnReadingAndWritesTheTiesOnUpdate)
{
   Crystal crystal(5, 6, 7, 1.0f, 1.0f, 1.0f, "Fm-3m");
   EXPECT_FLOAT_EQ(crystal.LatticePar(1), 5);
   EXPECT_FLOAT_EQ(crystal.LatticePar(2), 5);
   for (int i = 3; i < 6; ++i)
      EXPECT_EQ(crystal.LatticePar(i), 1.5707964f);
   // Stored values unchanged until the update.
   EXPECT_FLOAT_EQ(CellPar(crystal, 1).GetValue(), 6);
   EXPECT_FLOAT_EQ(CellPar(crystal, 2).GetValue(), 7);
   EXPECT_FLOAT_EQ(CellPar(crystal, 3).GetValue(), 1.0f);
   crystal.UpdateLatticePar();
   EXPECT_FLOAT_EQ(CellPar(crystal, 1).GetValue(), 5);
   EXPECT_FLOAT_EQ(CellPar(crystal, 2).GetValue(), 5);
   EXPECT_EQ(CellPar(crystal, 5).GetValue(), 1.5707964f);
}

TEST(CrystalCell, HexagonalGroupTiesGammaTo120Degrees)
{
   Crystal crystal(5, 6, 7, 1.0f, 1.0f, 1.0f, "P63/mmc");
   EXPECT_EQ(crystal.LatticePar(5), 2.0943952f);
   EXPECT_FLOAT_EQ(crystal.LatticePar(1), 5);
   EXPECT_FLOAT_EQ(crystal.LatticePar(2), 7);
   EXPECT_TRUE(CellPar(crystal, 2).IsUsed());
   EXPECT_FALSE(CellPar(crystal, 1).IsUsed());
}

TEST(CrystalCell, MonoclinicUniqueAxisYLeavesBetaFree)
{
   Crystal crystal(5, 6, 7, 1.2f, 1.8f, 1.3f, "P21/c");
   EXPECT_FLOAT_EQ(crystal.LatticePar(4), 1.8f);
   EXPECT_EQ(crystal.LatticePar(3), 1.5707964f);
   EXPECT_EQ(crystal.LatticePar(5), 1.5707964f);
   EXPECT_TRUE(CellPar(crystal, 4).IsUsed());
   EXPECT_FALSE(CellPar(crystal, 3).IsUsed());
   EXPECT_FALSE(CellPar(crystal, 5).IsUsed());
}

TEST(CrystalCell, RhombohedralAxesTieEdgesAndAnglesTogether)
{
   // R-3 in rhombohedral axes: one lattice translation, three-fold axis
   // along the body diagonal, so a = b = c and alpha = beta = gamma.
   Crystal rhombohedral(6, 7, 8, Radians(80), Radians(95), Radians(110), "R-3:R");
   ASSERT_EQ(rhombohedral.GetSpaceGroup().GetSpaceGroupNumber(), 148);
   for (int i = 0; i < 3; ++i)
      EXPECT_FLOAT_EQ(rhombohedral.LatticePar(i), 6) << i;
   for (int i = 3; i < 6; ++i)
      EXPECT_FLOAT_EQ(rhombohedral.LatticePar(i), Radians(80)) << i;
   EXPECT_TRUE(CellPar(rhombohedral, 3).IsUsed());
   EXPECT_FALSE(CellPar(rhombohedral, 5).IsUsed());
   // The three-fold axis maps the cell onto itself: a, b, c at equal
   // lengths and equal mutual angles.
   REAL ax = 1, ay = 0, az = 0, bx = 0, by = 1, bz = 0;
   rhombohedral.FracToOrth(ax, ay, az);
   rhombohedral.FracToOrth(bx, by, bz);
   EXPECT_NEAR(std::acos((ax * bx + ay * by + az * bz) / 36.0), Radians(80), 1e-5);
   // The same group in hexagonal axes is tied as hexagonal.
   Crystal hexagonal(6, 7, 8, Radians(80), Radians(95), Radians(110), "R-3");
   EXPECT_EQ(hexagonal.LatticePar(5), 2.0943952f);
   EXPECT_FLOAT_EQ(hexagonal.LatticePar(2), 8);
}

TEST(CrystalCell, ChangingTheSpaceGroupReTiesTheCell)
{
   Crystal crystal(5, 6, 7, Radians(80), Radians(95), Radians(110), "P1");
   crystal.UpdateLatticePar(); // ties current for P1
   EXPECT_FLOAT_EQ(crystal.LatticePar(1), 6);
   crystal.GetSpaceGroup().ChangeSpaceGroup("Pm-3m");
   EXPECT_FLOAT_EQ(crystal.LatticePar(1), 5);
   EXPECT_EQ(crystal.LatticePar(3), 1.5707964f);
   // The matrices follow.
   REAL x = 0, y = 1, z = 0;
   crystal.FracToOrth(x, y, z);
   EXPECT_NEAR(x, 0, 1e-5);
   EXPECT_NEAR(y, 5, 1e-5);
   crystal.UpdateLatticePar();
   EXPECT_FLOAT_EQ(CellPar(crystal, 1).GetValue(), 5);
}

TEST(CrystalCell, LatticeParRefusesIndicesOutsideZeroToFive)
{
   const ScopedTempWorkingDir workingDir;
   Crystal crystal;
   EXPECT_THROW(crystal.LatticePar(6), QuilmoreException);
   EXPECT_THROW(crystal.LatticePar(-1), QuilmoreException);
}

TEST(CrystalCell, ImpossibleAnglesAreRefusedAndThePreviousCellKept)
{
   const ScopedTempWorkingDir workingDir;
   Crystal crystal(10, 11, 12, Radians(80), Radians(85), Radians(95), "P1");
   // 30 + 30 < 150 degrees: no cell; each value lies within the limits.
   CellPar(crystal, 3).SetValue(Radians(30));
   CellPar(crystal, 4).SetValue(Radians(30));
   CellPar(crystal, 5).SetValue(Radians(150));
   REAL x = 0.5f, y = 0.5f, z = 0.5f;
   EXPECT_THROW(crystal.FracToOrth(x, y, z), QuilmoreException);
   EXPECT_FLOAT_EQ(crystal.LatticePar(3), Radians(80));
   EXPECT_FLOAT_EQ(crystal.LatticePar(5), Radians(95));
   // Every later conversion is a number, from the previous cell.
   x = y = z = 0.5f;
   crystal.FracToOrth(x, y, z);
   EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
   for (int i = 0; i < 9; ++i)
      EXPECT_TRUE(std::isfinite(crystal.GetBMatrix().rawData()[i]));
   // Init refuses them too.
   EXPECT_THROW(crystal.Init(10, 11, 12, Radians(30), Radians(30), Radians(150), "P1", "x"),
                QuilmoreException);
   EXPECT_FLOAT_EQ(crystal.LatticePar(3), Radians(80));
}

TEST(CrystalCell, CubicTenAngstromCellConvertsFractionsToAngstrom)
{
   Crystal crystal(10, 10, 10, Radians(90), Radians(90), Radians(90), "P1");
   const QuilMatrix<REAL>& b = crystal.GetBMatrix();
   for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col)
         EXPECT_NEAR(b(row, col), row == col ? 0.1 : 0, 1e-6);
   REAL x = 0.5f, y = 0.5f, z = 0.5f;
   crystal.FracToOrth(x, y, z);
   EXPECT_NEAR(x, 5, 1e-5);
   EXPECT_NEAR(y, 5, 1e-5);
   EXPECT_NEAR(z, 5, 1e-5);
   crystal.OrthToFrac(x, y, z);
   EXPECT_NEAR(x, 0.5, 1e-6);
}

TEST(CrystalCell, HexagonalCellMatrixAndMillerRoundTrip)
{
   Crystal crystal(10, 11, 12, Radians(90), Radians(90), Radians(120), "P1");
   // First row of M: the images of the three axes' x components.
   REAL x = 0, y = 1, z = 0;
   crystal.FracToOrth(x, y, z);
   EXPECT_NEAR(x, -5.5, 1e-5);
   x = 1, y = 0, z = 0;
   crystal.FracToOrth(x, y, z);
   EXPECT_NEAR(x, 10, 1e-5);
   x = 0, y = 0, z = 1;
   crystal.FracToOrth(x, y, z);
   EXPECT_NEAR(x, 0, 1e-5);
   const REAL millers[3][3] = {{1, 2, 3}, {-4, 0, 7}, {3, -5, -2}};
   for (const auto& hkl : millers)
   {
      REAL h = hkl[0], k = hkl[1], l = hkl[2];
      crystal.MillerToOrth(h, k, l);
      crystal.OrthToMiller(h, k, l);
      EXPECT_NEAR(h, hkl[0], 1e-4);
      EXPECT_NEAR(k, hkl[1], 1e-4);
      EXPECT_NEAR(l, hkl[2], 1e-4);
   }
}

TEST(CrystalCell, MatricesAreRebuiltOnlyWhenTheCellChanges)
{
   Crystal crystal(10, 10, 10, Radians(90), Radians(90), Radians(90), "P1");
   crystal.InitMatrices();
   EXPECT_EQ(CountMatrixBuilds([&] { crystal.InitMatrices(); }), 0);
   EXPECT_EQ(CountMatrixBuilds(
                 [&]
                 {
                    REAL x = 0.5f, y = 0.5f, z = 0.5f;
                    crystal.FracToOrth(x, y, z);
                    crystal.MillerToOrth(x, y, z);
                 }),
             0);
   EXPECT_EQ(CountMatrixBuilds(
                 [&]
                 {
                    CellPar(crystal, 1).SetValue(12);
                    crystal.InitMatrices();
                 }),
             1);
   // A change of a cell parameter clicks the lattice clock.
   const RefinableObjClock clockBefore = crystal.GetClockLatticePar();
   CellPar(crystal, 0).SetValue(20);
   EXPECT_TRUE(crystal.GetClockLatticePar() > clockBefore);
   EXPECT_NEAR(crystal.GetBMatrix()(0, 0), 0.05, 1e-6);
}
