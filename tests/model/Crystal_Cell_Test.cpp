// The crystal's cell: ties by space group, the stored values, the metric
// matrices and the four conversions.
#include <cmath>

#include <gtest/gtest.h>

#include "model/Crystal.h"
#include "support/TempDir.h"
#include "tests/model/CrystalTestHelpers.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
RefinablePar &CellPar(Crystal &crystal, int i) { return crystal.GetPar(static_cast<long>(i)); }
} // namespace

TEST(CrystalCell, CubicGroupTiesOnReadingAndWritesTheTiesOnUpdate)
{
   Crystal crystal(5, 6, 7, 1.0f, 1.0f, 1.0f, "Fm-3m");
   EXPECT_FLOAT_EQ(crystal.LatticePar(1), 5);
   EXPECT_FLOAT_EQ(crystal.LatticePar(2), 5);
   for (int i = 3; i < 6; ++i) EXPECT_EQ(crystal.LatticePar(i), 1.5707964f);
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
   for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(rhombohedral.LatticePar(i), 6) << i;
   for (int i = 3; i < 6; ++i) EXPECT_FLOAT_EQ(rhombohedral.LatticePar(i), Radians(80)) << i;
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
   crystal.UpdateLatticePar();  // ties current for P1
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
   for (int i = 0; i < 9; ++i) EXPECT_TRUE(std::isfinite(crystal.GetBMatrix().rawData()[i]));
   // Init refuses them too.
   EXPECT_THROW(crystal.Init(10, 11, 12, Radians(30), Radians(30), Radians(150), "P1", "x"),
                QuilmoreException);
   EXPECT_FLOAT_EQ(crystal.LatticePar(3), Radians(80));
}

TEST(CrystalCell, CubicTenAngstromCellConvertsFractionsToAngstrom)
{
   Crystal crystal(10, 10, 10, Radians(90), Radians(90), Radians(90), "P1");
   const QuilMatrix<REAL> &b = crystal.GetBMatrix();
   for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) EXPECT_NEAR(b(row, col), row == col ? 0.1 : 0, 1e-6);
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
   for (const auto &hkl : millers)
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
   const REAL *before = crystal.GetBMatrix().rawData();
   const REAL b00 = before[0];
   crystal.InitMatrices();
   EXPECT_EQ(crystal.GetBMatrix().rawData()[0], b00);
   // A change of a cell parameter clicks the lattice clock.
   const RefinableObjClock clockBefore = crystal.GetClockLatticePar();
   CellPar(crystal, 0).SetValue(20);
   EXPECT_TRUE(crystal.GetClockLatticePar() > clockBefore);
   EXPECT_NEAR(crystal.GetBMatrix()(0, 0), 0.05, 1e-6);
}
