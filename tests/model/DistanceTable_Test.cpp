// The fixed-point distance table against an exhaustive search over every
// operation of the group and the translations -2..2, written here in double
// precision.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/QuilmoreException.h"
#include "model/DistanceTable.h"
#include "model/UnitCell.h"
#include "spacegroup/SpaceGroup.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"
#include "support/TestSeed.h"
#include "tests/model/CrystalTestHelpers.h"

using namespace Quilmore;
using QuilmoreTest::ExpectSameDistancesBelow;
using QuilmoreTest::TableDistances;

namespace
{
const double kDegree = M_PI / 180.0;

struct GroupCase
{
   const char* symbol;
   // Lengths A, angles degrees; already obeying the group's ties.
   double cell[6];
   int nbAtom;
};

const GroupCase kGroupCases[] = {
    {"P1", {7.1, 8.2, 9.3, 84, 97, 103}, 6},
    {"P-1", {7.1, 8.2, 9.3, 84, 97, 103}, 6},
    {"P21/c", {7.5, 9.0, 8.0, 90, 105, 90}, 6},
    {"C2/c", {12.0, 7.5, 9.0, 90, 110, 90}, 4},
    {"Pnma", {8.0, 7.0, 9.5, 90, 90, 90}, 4},
    {"P43212", {7.3, 7.3, 10.0, 90, 90, 90}, 4},
    {"R-3", {12.5, 12.5, 9.0, 90, 90, 120}, 3},
    {"P63/mmc", {7.5, 7.5, 9.0, 90, 90, 120}, 3},
    {"Fm-3m", {9.0, 9.0, 9.0, 90, 90, 90}, 3},
    // Short axes, shorter than twice the margin, in oblique cells: several
    // images of one copy lie within the margin, and the periodic difference
    // taken one coordinate at a time is not the nearest image.
    {"P-1", {7.3, 8.6, 4.97, 80, 115, 105}, 6},
    {"P21/c", {5.2, 9.8, 11.4, 90, 118, 90}, 6},
    {"P3221", {4.9, 4.9, 5.4, 90, 90, 120}, 4},
};

struct TableSetup
{
   SpaceGroup group;
   double cellDegrees[6];
   REAL cell[6];
   REAL bMatrix[9];
   REAL orthMatrix[9];
   std::vector<REAL> xyz;
};

void InitSetup(TableSetup& setup, const GroupCase& groupCase, std::mt19937& random)
{
   setup.group.ChangeSpaceGroup(groupCase.symbol);
   std::copy(groupCase.cell, groupCase.cell + 6, setup.cellDegrees);
   for (int i = 0; i < 6; ++i)
      setup.cell[i] = static_cast<REAL>(i < 3 ? groupCase.cell[i] : groupCase.cell[i] * kDegree);
   UnitCell::ComputeMatrices(setup.cell, setup.bMatrix, setup.orthMatrix);
   std::uniform_real_distribution<REAL> fraction(-0.3f, 1.3f);
   setup.xyz.resize(3 * groupCase.nbAtom);
   for (REAL& value : setup.xyz)
      value = fraction(random);
   // Two atoms on special positions: the origin (an inversion centre in the
   // centrosymmetric groups, on every axis through it) and 0.4 A from it.
   if (groupCase.nbAtom >= 3)
   {
      setup.xyz[0] = setup.xyz[1] = setup.xyz[2] = 0;
      setup.xyz[3] = static_cast<REAL>(0.4 / groupCase.cell[0]);
      setup.xyz[4] = setup.xyz[5] = 0;
   }
}

// A cubic cell of edge a (A).
void SetCubicCell(TableSetup& setup, REAL a)
{
   const REAL cell[6] = {a, a, a, UnitCell::RightAngle, UnitCell::RightAngle, UnitCell::RightAngle};
   std::copy(cell, cell + 6, setup.cell);
   const double cellDegrees[6] = {a, a, a, 90, 90, 90};
   std::copy(cellDegrees, cellDegrees + 6, setup.cellDegrees);
   UnitCell::ComputeMatrices(setup.cell, setup.bMatrix, setup.orthMatrix);
}

DistanceTableInput MakeInput(const TableSetup& setup)
{
   DistanceTableInput input;
   input.componentXYZ = setup.xyz.data();
   input.nbComponent = static_cast<long>(setup.xyz.size() / 3);
   input.ops = &setup.group.GetSgOps();
   input.applyInversion = setup.group.IsCentrosymmetric();
   input.asymUnitMax[0] = setup.group.GetAsymUnit().GetMaxX();
   input.asymUnitMax[1] = setup.group.GetAsymUnit().GetMaxY();
   input.asymUnitMax[2] = setup.group.GetAsymUnit().GetMaxZ();
   std::copy(setup.orthMatrix, setup.orthMatrix + 9, input.orthMatrix);
   for (int axis = 0; axis < 3; ++axis)
      input.reciprocalLength[axis] = std::sqrt(setup.bMatrix[axis] * setup.bMatrix[axis] +
                                               setup.bMatrix[3 + axis] * setup.bMatrix[3 + axis] +
                                               setup.bMatrix[6 + axis] * setup.bMatrix[6 + axis]);
   return input;
}

std::vector<double> ExhaustiveDistances(const TableSetup& setup, long i, long c, double limit)
{
   const double p[3] = {setup.xyz[3 * i], setup.xyz[3 * i + 1], setup.xyz[3 * i + 2]};
   const double q[3] = {setup.xyz[3 * c], setup.xyz[3 * c + 1], setup.xyz[3 * c + 2]};
   return QuilmoreTest::ExhaustiveImageDistances(setup.group, setup.cellDegrees, p, q, limit);
}

// The table's float rounding; the exhaustive search is in double precision.
const double kDistanceTolerance = 1e-4;
const double kLimit = 3.0;

void ExpectTableMatchesExhaustiveSearch(const TableSetup& setup, const DistanceTable& table,
                                        double limit)
{
   const long nbAtom = static_cast<long>(setup.xyz.size() / 3);
   for (long i = 0; i < nbAtom; ++i)
      for (long c = 0; c < nbAtom; ++c)
      {
         SCOPED_TRACE(::testing::Message() << "atom " << i << " to copies of atom " << c);
         ExpectSameDistancesBelow(ExhaustiveDistances(setup, i, c, limit),
                                  TableDistances(table, i, c), limit, kDistanceTolerance);
      }
}
} // namespace

TEST(DistanceTableFast, HoldsEveryImageWithinTheMarginAndItsDistance)
{
   std::mt19937 random(QuilmoreTest::TestSeed("DistanceTableFast"));
   for (const GroupCase& groupCase : kGroupCases)
      for (const double margin : {1.0, 3.0, 4.0})
      {
         SCOPED_TRACE(::testing::Message()
                      << groupCase.symbol << " " << groupCase.cell[0] << " " << groupCase.cell[1]
                      << " " << groupCase.cell[2] << ", margin " << margin);
         TableSetup setup;
         InitSetup(setup, groupCase, random);
         DistanceTable table;
         table.BuildFast(MakeInput(setup), static_cast<REAL>(margin));
         ExpectTableMatchesExhaustiveSearch(setup, table, margin);
      }
}

TEST(DistanceTableFast, KeepsEveryPositionWhenTheAsymmetricUnitIsTheWholeCell)
{
   TableSetup setup;
   std::mt19937 random(1);
   InitSetup(setup, kGroupCases[0], random);
   DistanceTable table;
   table.BuildFast(MakeInput(setup), 1.0f);
   EXPECT_EQ(table.GetNbRow(), 6);
   for (long j = 0; j < 6; ++j)
      EXPECT_EQ(table.GetRowComponent()[j], j);
   // A component's own row is at distance 0.
   for (long i = 0; i < 6; ++i)
      EXPECT_NEAR(table.GetSquaredDistance(i, i), 0, 1e-6);
}

TEST(DistanceTableFast, WrapsDifferencesToTheNearestImage)
{
   TableSetup setup;
   setup.group.ChangeSpaceGroup("P1");
   SetCubicCell(setup, 10);
   setup.xyz = {0.01f, 0.5f, 0.5f, 0.99f, 0.5f, 0.5f};
   DistanceTable table;
   table.BuildFast(MakeInput(setup), 1.0f);
   EXPECT_NEAR(std::sqrt(table.GetSquaredDistance(1, 0)), 0.2, 1e-3);
   EXPECT_NEAR(std::sqrt(table.GetSquaredDistance(0, 1)), 0.2, 1e-3);
}

TEST(DistanceTableFast, ReducesRowsToTheCopiesNearTheAsymmetricUnit)
{
   TableSetup setup;
   std::mt19937 random(2);
   InitSetup(setup, kGroupCases[8], random); // Fm-3m: 192 positions per atom
   DistanceTable table;
   table.BuildFast(MakeInput(setup), 1.0f);
   const long nbPosition = 3 * setup.group.GetNbSymmetrics(false, false);
   EXPECT_LT(table.GetNbRow(), nbPosition / 4);
   EXPECT_GT(table.GetNbRow(), 0);
}

TEST(DistanceTableFull, IsSquareSymmetricAndAgreesWithTheFastForm)
{
   TableSetup setup;
   std::mt19937 random(3);
   InitSetup(setup, kGroupCases[2], random); // P21/c
   DistanceTable full;
   full.BuildFull(MakeInput(setup));
   const long nbPosition = 6 * setup.group.GetNbSymmetrics(false, false);
   ASSERT_EQ(full.GetNbRow(), nbPosition);
   for (long p = 0; p < nbPosition; ++p)
   {
      EXPECT_EQ(full.GetSquaredDistance(p, p), 0);
      for (long q = 0; q < p; ++q)
         EXPECT_EQ(full.GetSquaredDistance(p, q), full.GetSquaredDistance(q, p));
   }
   // Row 0 of each atom is its own position (the identity comes first).
   const long nbSymmetric = setup.group.GetNbSymmetrics(false, false);
   DistanceTable fast;
   fast.BuildFast(MakeInput(setup), static_cast<REAL>(kLimit));
   for (long i = 0; i < 6; ++i)
      for (long c = 0; c < 6; ++c)
      {
         std::vector<double> fromFull;
         for (long s = 0; s < nbSymmetric; ++s)
            fromFull.push_back(
                std::sqrt(full.GetSquaredDistance(c * nbSymmetric + s, i * nbSymmetric)));
         SCOPED_TRACE(::testing::Message() << "atom " << i << " to copies of atom " << c);
         ExpectSameDistancesBelow(fromFull, TableDistances(fast, i, c), kLimit, 2e-3);
      }
}

TEST(DistanceTableSymmetry, PositionsAreTheSpaceGroupsOwnInItsOrder)
{
   // Every space group in its default setting, and a few other settings:
   // the table's copies must be the group's own, row for row, since the
   // reference copy of a component is the last one inside the unit.
   std::vector<std::string> symbols = {"R -3:R", "F d -3 m:1", "P 1 1 21/b", "C 1 2/c 1"};
   for (int number = 1; number <= 230; ++number)
      symbols.push_back(std::to_string(number));
   const REAL x = 0.1234f, y = -0.3456f, z = 1.789f;
   for (const std::string& symbol : symbols)
   {
      SCOPED_TRACE(symbol);
      SpaceGroup group;
      group.ChangeSpaceGroup(symbol);
      const SgOps& ops = group.GetSgOps();
      const bool applyInversion = group.IsCentrosymmetric();
      const long nbPosition = DistanceTable::NbSymmetricPositions(ops, applyInversion);
      ASSERT_EQ(nbPosition, group.GetNbSymmetrics(false, false));
      std::vector<REAL> positions(3 * nbPosition);
      DistanceTable::SymmetricPositions(ops, applyInversion, x, y, z, positions.data());
      const QuilMatrix<REAL> expected = group.GetAllSymmetrics(x, y, z, false, false, false);
      ASSERT_EQ(expected.rowCount(), nbPosition);
      for (long p = 0; p < nbPosition; ++p)
         for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(positions[3 * p + k], expected(p, k), 1e-6) << "position " << p;
   }
}

namespace
{
// Pmmm's eight copies of (x, 0.1, 0.1) in a 16 A cube, reduced to the box
// from 0 to (0.5, 0.5, 0.5) widened by 1 A = 1/16 of the edge: the upper
// bound is 0.0625 + 0.5 = 9216/16384 of the edge and the lower one
// 1 - 0.0625 = 15360/16384, both exact in floating and in fixed point.
long RetainedRowsOfPmmmCopies(REAL x)
{
   TableSetup setup;
   setup.group.ChangeSpaceGroup("Pmmm");
   SetCubicCell(setup, 16);
   setup.xyz = {x, 0.1f, 0.1f};
   DistanceTableInput input = MakeInput(setup);
   for (int axis = 0; axis < 3; ++axis)
   {
      input.asymUnitMax[axis] = 0.5f;
      input.reciprocalLength[axis] = 0.0625f; // exactly 1/16, whatever the rounding of B
   }
   DistanceTable table;
   table.BuildFast(input, 1.0f);
   return table.GetNbRow();
}
} // namespace

TEST(DistanceTableFast, APositionExactlyOnABoundOfTheWidenedUnitIsDropped)
{
   // The copies at y, z = 0.9 lie beyond both bounds; those at 0.1 stay. Of
   // x and its mirror 1 - x, the one on a bound is dropped.
   EXPECT_EQ(RetainedRowsOfPmmmCopies(9215.0f / 16384), 2);  // x and 1 - x inside
   EXPECT_EQ(RetainedRowsOfPmmmCopies(9216.0f / 16384), 1);  // x on the upper bound
   EXPECT_EQ(RetainedRowsOfPmmmCopies(15361.0f / 16384), 2); // x above the lower bound
   EXPECT_EQ(RetainedRowsOfPmmmCopies(15360.0f / 16384), 1); // x on the lower bound
}

TEST(DistanceTableFast, AComponentWithNoCopyInsideTheUnitKeepsItsOwnPosition)
{
   // P-1 copies of (0.3, 0.3, 0.3) at 0.3 and 0.7; a unit box to 0.1 holds
   // neither. The margin keeps the copy at 0.3, which is the component's own
   // position: distance 0 from the reference.
   TableSetup setup;
   setup.group.ChangeSpaceGroup("P-1");
   SetCubicCell(setup, 10);
   setup.xyz = {0.3f, 0.3f, 0.3f};
   DistanceTableInput input = MakeInput(setup);
   for (REAL& corner : input.asymUnitMax)
      corner = 0.1f;
   DistanceTable table;
   table.BuildFast(input, 2.5f);
   ASSERT_EQ(table.GetNbRow(), 1);
   EXPECT_NEAR(table.GetSquaredDistance(0, 0), 0, 1e-6);
}

TEST(DistanceTableFast, APositionFarOutsideTheCellIsMeasuredFromItsPlaceInTheCell)
{
   // 200000.25 and -199999.625 are 0.25 and 0.375 plus whole cells, and exact
   // floats. In P1 the components' own positions are the references, in
   // P21/c copies in the asymmetric unit.
   for (const char* symbol : {"P1", "P21/c"})
   {
      SCOPED_TRACE(symbol);
      TableSetup near, far;
      for (TableSetup* setup : {&near, &far})
      {
         setup->group.ChangeSpaceGroup(symbol);
         SetCubicCell(*setup, 10);
      }
      near.xyz = {0.25f, 0.3f, 0.1f, 0.3f, 0.375f, 0.1f};
      far.xyz = {200000.25f, 0.3f, 0.1f, 0.3f, -199999.625f, 0.1f};
      DistanceTable nearTable, farTable;
      nearTable.BuildFast(MakeInput(near), 3.0f);
      farTable.BuildFast(MakeInput(far), 3.0f);
      for (long i = 0; i < 2; ++i)
         for (long c = 0; c < 2; ++c)
         {
            SCOPED_TRACE(::testing::Message() << "atom " << i << " to copies of atom " << c);
            ExpectSameDistancesBelow(ExhaustiveDistances(near, i, c, 3.0),
                                     TableDistances(farTable, i, c), 3.0, kDistanceTolerance);
         }
      EXPECT_EQ(farTable.GetNbRow(), nearTable.GetNbRow());
   }
}

TEST(DistanceTableFast, ANonFiniteCoordinateOrAMarginOverTooManyCellsIsRefused)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir; // for the emergency save
   QuilmoreTest::CaptureStdout quiet;
   for (const REAL bad :
        {std::numeric_limits<REAL>::quiet_NaN(), std::numeric_limits<REAL>::infinity(),
         -std::numeric_limits<REAL>::infinity()})
   {
      TableSetup setup;
      setup.group.ChangeSpaceGroup("P-1");
      SetCubicCell(setup, 10);
      setup.xyz = {0.1f, 0.2f, 0.3f, 0.4f, bad, 0.6f};
      DistanceTable table;
      EXPECT_THROW(table.BuildFast(MakeInput(setup), 1.0f), QuilmoreException) << bad;
      EXPECT_EQ(table.GetNbRow(), 0);
   }
   TableSetup setup;
   setup.group.ChangeSpaceGroup("P1");
   SetCubicCell(setup, 10);
   setup.xyz = {0.1f, 0.2f, 0.3f};
   DistanceTable table;
   EXPECT_THROW(table.BuildFast(MakeInput(setup), 1000.0f), QuilmoreException);
   EXPECT_EQ(table.GetNbRow(), 0);
   // Far, but within reach: 31 cells of 10 A.
   table.BuildFast(MakeInput(setup), 310.0f);
   EXPECT_GT(table.GetNbRow(), 60 * 60 * 60);
}
