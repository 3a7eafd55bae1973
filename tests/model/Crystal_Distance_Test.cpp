// The crystal's distance table and minimum-distance table against an
// exhaustive search written here independently.
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "model/Crystal.h"
#include "tests/model/CrystalTestHelpers.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Shortest distance (A) from atom i to any symmetric copy of atom c;
// distances of at most minDistance are ignored between an atom and its own
// copies. 0 when nothing is below the limit.
double BruteForceMinDistance(const Crystal& crystal, long i, long c, double minDistance,
                             double limit)
{
   double best = limit;
   for (const double d : CopyDistances(crystal, i, c, limit))
      if (!(c == i && d <= minDistance)) best = std::min(best, d);
   return best < limit ? best : 0;
}

const CellCase kGroups[] = {
    {"P1", {7.2, 8.1, 9.0, 85, 95, 100}},    {"P-1", {7.2, 8.1, 9.0, 85, 95, 100}},
    {"P21/c", {7.5, 9.0, 8.0, 90, 105, 90}}, {"Pbca", {8.0, 9.0, 10.0, 90, 90, 90}},
    {"R-3", {12.5, 12.5, 9.0, 90, 90, 120}}, {"Fm-3m", {9.0, 9.0, 9.0, 90, 90, 90}},
};

const double kTolerance = 1e-4; // A: float rounding
const double kLimit = 3.0;

void FillRandomAtoms(Crystal& crystal, std::mt19937& random, int nbAtom)
{
   ScatteringPowerAtom* oxygen = AddPower(crystal, "O", "O");
   ScatteringPowerAtom* carbon = AddPower(crystal, "C", "C");
   std::uniform_real_distribution<double> fraction(0, 1);
   for (int k = 0; k < nbAtom; ++k)
      AddAtom(crystal, k % 2 ? oxygen : carbon, fraction(random), fraction(random),
              fraction(random), "A" + std::to_string(k));
   // One atom on a special position: the origin.
   AddAtom(crystal, oxygen, 0, 0, 0, "S");
}

// Every distance below the limit from each component to the copies of each
// component, in the table that the minimum-distance table was formed from.
void ExpectDistanceTableMatchesBruteForce(const Crystal& crystal)
{
   const long n = crystal.GetScatteringComponentList().GetNbComponent();
   for (long i = 0; i < n; ++i)
      for (long c = 0; c < n; ++c)
      {
         SCOPED_TRACE(::testing::Message() << "component " << i << " to copies of " << c);
         ExpectSameDistancesBelow(CopyDistances(crystal, i, c, kLimit),
                                  TableDistances(crystal.GetDistanceTable(), i, c), kLimit,
                                  kTolerance);
      }
}

void ExpectMinDistancesMatchBruteForce(const Crystal& crystal)
{
   const double minDistance = 0.05;
   const QuilMatrix<REAL> table = crystal.MinDistanceTable(static_cast<REAL>(minDistance));
   const long n = crystal.GetScatteringComponentList().GetNbComponent();
   ASSERT_EQ(table.rowCount(), n);
   for (long i = 0; i < n; ++i)
      for (long c = 0; c < n; ++c)
      {
         const double expected = BruteForceMinDistance(crystal, i, c, minDistance, kLimit);
         if (expected == 0 || expected > kLimit - kTolerance) continue;
         EXPECT_NEAR(table(i, c), expected, kTolerance) << "pair " << i << "," << c;
      }
   ExpectDistanceTableMatchesBruteForce(crystal);
}
} // namespace

TEST(CrystalMinDistanceTable, AgreesWithBruteForceForEveryPairBelowThreeAngstrom)
{
   std::mt19937 random(TestSeed("CrystalMinDistanceTable"));
   for (const CellCase& group : kGroups)
   {
      SCOPED_TRACE(group.symbol);
      std::unique_ptr<Crystal> crystal = NewCrystal(group);
      FillRandomAtoms(*crystal, random, 8);
      ExpectMinDistancesMatchBruteForce(*crystal);
   }
}

TEST(CrystalMinDistanceTable, IsRightAfterTheCostBuiltANarrowerTable)
{
   std::mt19937 random(TestSeed("CrystalMinDistanceTable narrow"));
   for (const CellCase& group : kGroups)
   {
      SCOPED_TRACE(group.symbol);
      std::unique_ptr<Crystal> crystal = NewCrystal(group);
      FillRandomAtoms(*crystal, random, 8);
      const ScatteringPower& oxygen = crystal->GetScatteringPowerRegistry().GetObj(0L);
      crystal->SetBumpMergeDistance(oxygen, oxygen, 0.8f);
      crystal->GetBumpMergeCostFunction(); // builds a table for 1 A
      EXPECT_LT(crystal->GetDistanceTable().GetMargin(), 1.5f);
      ExpectMinDistancesMatchBruteForce(*crystal);
   }
}

TEST(CrystalMinDistanceTable, AnAtomOnATwoFoldAxisSeesItsNearestOwnCopy)
{
   // P2, b unique: (0.1, y, 0) has its 2-fold copy at (-0.1, y, 0), 2 A away.
   std::unique_ptr<Crystal> crystal(NewCrystal(10, 11, 12, 90, 90, 90, "P2"));
   ScatteringPowerAtom* oxygen = AddPower(*crystal, "O", "O");
   AddAtom(*crystal, oxygen, 0.1, 0.3, 0, "O1");
   AddAtom(*crystal, oxygen, 0, 0.6, 0, "O2");
   const QuilMatrix<REAL> table = crystal->MinDistanceTable(0.05f);
   EXPECT_NEAR(table(0, 0), 2.0, 1e-3);
   // On the axis itself, every own copy coincides: none farther than 0.05 A
   // within the table's reach, so 0.
   EXPECT_NEAR(table(1, 1), 0, 1e-6);
}

TEST(CrystalMinDistanceTable, PrintsNamesAndDistancesInFixedColumns)
{
   auto crystal = std::unique_ptr<Crystal>(NewCrystal(10, 10, 10, 90, 90, 90, "P1"));
   ScatteringPowerAtom* oxygen = AddPower(*crystal, "O", "O");
   AddAtom(*crystal, oxygen, 0.1, 0.1, 0.1, "O1");
   AddAtom(*crystal, oxygen, 0.2, 0.1, 0.1, "Oxygen-two-long");
   AddAtom(*crystal, oxygen, 0.9, 0.9, 0.9, "O3");
   std::ostringstream os;
   crystal->PrintMinDistanceTable(0.05f, os);
   const std::string expected = "Table of minimal distances between all components (atoms)\n"
                                "               O1     Oxygen-O3     \n"
                                "O1             0.000  1.000  3.464 \n"
                                "Oxygen-two-lon 1.000  0.000  4.123 \n"
                                "O3             3.464  4.123  0.000 \n";
   EXPECT_EQ(os.str(), expected);
}

TEST(CrystalMinDistanceTable, EmptyCrystalPrintsTheHeadingOnly)
{
   Crystal crystal;
   EXPECT_EQ(crystal.MinDistanceTable(0.05f).rowCount(), 0);
   std::ostringstream os;
   crystal.PrintMinDistanceTable(0.05f, os);
   EXPECT_EQ(os.str(), "Table of minimal distances between all components (atoms)\n"
                       "               \n");
}
