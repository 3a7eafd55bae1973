// The crystal's anti-bump and pro-merge cost.
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "foundations/CubicSpline.h"
#include "foundations/Random.h"
#include "model/Crystal.h"
#include "refinable/MonteCarloObj.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"
#include "tests/model/CrystalTestHelpers.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Two atoms of the given powers d A apart along x of a 10 A cubic P1 cell.
struct Pair
{
   Pair(const char* symbol1, const char* symbol2, double d)
       : crystal(NewCrystal(10, 10, 10, 90, 90, 90, "P1"))
   {
      pow1 = AddPower(*crystal, symbol1, symbol1);
      // Wrapping one side in std::string compares the text rather than two pointers. Equal symbols
      // share one power object, which makes the atoms like kinds; different symbols get a power
      // each.
      pow2 = std::string(symbol1) == symbol2 ? pow1 : AddPower(*crystal, symbol2, symbol2);
      AddAtom(*crystal, pow1, 0.3, 0.5, 0.5, "A1");
      // The cell edge is 10 A, so d / 10 turns the distance into a fraction: 0.75 A puts this atom
      // at x = 0.375.
      second = AddAtom(*crystal, pow2, 0.3 + d / 10, 0.5, 0.5, "A2");
   }
   // The crystal is handed the powers and atoms; this struct does not delete them. The bare
   // pointers are for use while the crystal lives.
   std::unique_ptr<Crystal> crystal;
   ScatteringPowerAtom* pow1;
   ScatteringPowerAtom* pow2;
   Atom* second;
};
} // namespace

TEST(CrystalBumpMerge, NoDistanceSetCostsNothing)
{
   // The atoms sit on top of each other, the worst case for a bump, so a cost of 0 can only come
   // from no distance having been set. The table then has no elements at all.
   Pair pair("O", "Fe", 0);
   EXPECT_EQ(pair.crystal->GetBumpMergeCostFunction(), 0);
   EXPECT_EQ(pair.crystal->GetBumpMergeDistanceTable().elementCount(), 0);
}

TEST(CrystalBumpMerge, ACrystalWithoutComponentsCostsNothing)
{
   // Distances set but nothing to bump: 0, not 0/0.
   Crystal crystal;
   ScatteringPowerAtom* oxygen = AddPower(crystal, "O", "O");
   crystal.SetBumpMergeDistance(*oxygen, *oxygen, 1.5f);
   EXPECT_EQ(crystal.GetBumpMergeCostFunction(), 0);
   // And once the last atom has gone again.
   Atom* atom = AddAtom(crystal, oxygen, 0.1, 0.2, 0.3, "O1");
   // Merging has to be switched off explicitly, as like kinds may merge by default and an atom on
   // top of itself would then cost nothing. With it off, the single component adds 1, divided by 1
   // squared.
   crystal.SetBumpMergeDistance(*oxygen, *oxygen, 1.5f, false);
   EXPECT_NEAR(crystal.GetBumpMergeCostFunction(), 1.0, 1e-6); // itself, no merging
   crystal.RemoveScatterer(atom);
   EXPECT_EQ(crystal.GetBumpMergeCostFunction(), 0);
}

TEST(CrystalBumpMerge, UnlikeKindsAtHalfTheDistanceOrCloserAddOneFromEachSide)
{
   // With a bump distance of 1.5 A, 0.75 is exactly half, the farthest point that still gets the
   // full penalty.
   for (const double d : {0.0, 0.3, 0.75})
   {
      Pair pair("O", "Fe", d);
      pair.crystal->SetBumpMergeDistance(*pair.pow1, *pair.pow2, 1.5f);
      // Each atom sees the other once, so two full penalties are divided by the square of the
      // number of components: 2 / 4 = 0.5. No distance is set for O-O or Fe-Fe, so an atom adds
      // nothing against itself.
      EXPECT_NEAR(pair.crystal->GetBumpMergeCostFunction(), 2.0 / 4, 1e-4) << d;
   }
   // Beyond the distance nothing, and in between less than the full penalty.
   Pair far("O", "Fe", 1.6);
   far.crystal->SetBumpMergeDistance(*far.pow1, *far.pow2, 1.5f);
   EXPECT_EQ(far.crystal->GetBumpMergeCostFunction(), 0);
   // Here t = 1.1 / 1.5, about 0.73, which lies on the slope between full penalty at 0.5 and none
   // at 1.
   Pair between("O", "Fe", 1.1);
   between.crystal->SetBumpMergeDistance(*between.pow1, *between.pow2, 1.5f);
   const REAL cost = between.crystal->GetBumpMergeCostFunction();
   EXPECT_GT(cost, 0);
   EXPECT_LT(cost, 0.5);
}

TEST(CrystalBumpMerge, LikeKindsMayMerge)
{
   // The merge profile is 0 both at distance 0 and at 1.5 A, with a penalty between them. At 0.75
   // A each side adds 0.5, so the cost is 1 / 4 = 0.25.
   struct
   {
      double d;
      double expected;
   } cases[] = {{0.0, 0}, {0.75, (0.5 + 0.5) / 4}, {1.5, 0}, {2.0, 0}};
   for (const auto& c : cases)
   {
      Pair pair("O", "O", c.d);
      pair.crystal->SetBumpMergeDistance(*pair.pow1, *pair.pow1, 1.5f);
      // SetBumpMergeDistance was called without its last argument, so this also checks that
      // merging is allowed by default between a power and itself.
      EXPECT_TRUE(pair.crystal->GetBumpMergeAllowTable()(8, 8));
      EXPECT_NEAR(pair.crystal->GetBumpMergeCostFunction(), c.expected, 2e-3) << c.d;
   }
}

TEST(CrystalBumpMerge, SettingAPairAgainOverwritesBothSidesOfTheDiagonal)
{
   Pair pair("O", "Fe", 0.5);
   Crystal& crystal = *pair.crystal;
   crystal.SetBumpMergeDistance(*pair.pow1, *pair.pow2, 1.5f);
   // The tables are indexed by these indices and not by the order in which the powers were added.
   const long o = pair.pow1->GetDynPopCorrIndex(), fe = pair.pow2->GetDynPopCorrIndex();
   EXPECT_EQ(crystal.GetBumpMergeDistanceTable().rowCount(), 200);
   // The table stores squared distances: 1.5 A is held as 2.25 and, after the second call, 2.0 A
   // as 4.
   EXPECT_FLOAT_EQ(crystal.GetBumpMergeDistanceTable()(o, fe), 2.25f);
   EXPECT_FLOAT_EQ(crystal.GetBumpMergeDistanceTable()(fe, o), 2.25f);
   EXPECT_FALSE(crystal.GetBumpMergeAllowTable()(fe, o));
   // The powers are given in the opposite order, with a new distance and merging allowed. Both
   // entries of the pair must change, or the cost would depend on which atom is looked at first.
   crystal.SetBumpMergeDistance(*pair.pow2, *pair.pow1, 2.0f, true);
   EXPECT_FLOAT_EQ(crystal.GetBumpMergeDistanceTable()(o, fe), 4.0f);
   EXPECT_TRUE(crystal.GetBumpMergeAllowTable()(o, fe));
   EXPECT_TRUE(crystal.GetBumpMergeAllowTable()(fe, o));
   // Merging allowed: at 0.5 A (t = 0.25) each side adds the merge profile.
   EXPECT_GT(crystal.GetBumpMergeCostFunction(), 0);
}

TEST(CrystalBumpMerge, CostFunctionInterface)
{
   const ScopedTempWorkingDir workingDir;
   Pair pair("O", "Fe", 0.2);
   Crystal& crystal = *pair.crystal;
   crystal.SetBumpMergeDistance(*pair.pow1, *pair.pow2, 1.5f);
   EXPECT_EQ(crystal.GetNbCostFunction(), 1u);
   EXPECT_EQ(crystal.GetCostFunctionName(0), "BumpMergeCost()");
   EXPECT_EQ(crystal.GetCostFunctionDescription(0), "Anti-bump, pro-merge cost function");
   EXPECT_FLOAT_EQ(crystal.GetCostFunctionValue(0), crystal.GetBumpMergeCostFunction());
   CaptureStdout capture;
   // Index 0 is the only cost function, so 1 is the first invalid index. Each accessor throws a
   // plain int, and the name accessor also prints the message looked for below.
   EXPECT_THROW(crystal.GetCostFunctionName(1), int);
   EXPECT_THROW(crystal.GetCostFunctionDescription(1), int);
   EXPECT_THROW(crystal.GetCostFunctionValue(1), int);
   EXPECT_NE(capture.text().find("Crystal::GetCostFunctionName(): Not Found !"), std::string::npos);
}

TEST(CrystalBumpMerge, TheCostBuildsItsOwnTableWhenTheCorrectionIsOff)
{
   Pair pair("O", "Fe", 0.2);
   Crystal& crystal = *pair.crystal;
   crystal.SetUseDynPopCorr(0);
   crystal.SetBumpMergeDistance(*pair.pow1, *pair.pow2, 1.5f);
   // The atom already stands at x = 0.32, so the distance stays 0.2 A. Setting the coordinate
   // still counts as a change.
   pair.second->SetX(0.32f); // rebuild with the correction off
   EXPECT_NEAR(crystal.GetBumpMergeCostFunction(), 0.5, 1e-4);
   // A move away is seen at once.
   pair.second->SetX(0.6f);
   // The atoms are now 3 A apart, twice the bump distance. A table kept from before the move would
   // still give 0.5.
   EXPECT_EQ(crystal.GetBumpMergeCostFunction(), 0);
}

namespace
{
// The anti-bump profile of the cost, in t = distance / anti-bump distance.
REAL AntiBumpProfile(REAL t)
{
   // Two knots: the full penalty of 1 at half the bump distance and 0 at the distance itself. For
   // the 2.8 A used below they lie at 1.4 and 2.8 A.
   QuilVector<REAL> x(2), y(2);
   x(0) = 0.5f;
   x(1) = 1.0f;
   y(0) = 1.0f;
   y(1) = 0;
   // Built on the first call only and shared by later ones, which works because the knots are
   // constants.
   static const CubicSpline spline(x, y, 0, 0);
   return spline(t);
}

// The cost of unlike pairs by brute force: every component against every
// image of every symmetric copy of every other-kind component.
double BruteForceAntiBumpCost(const Crystal& crystal, double bumpDistance)
{
   const ScatteringComponentList& list = crystal.GetScatteringComponentList();
   const long n = list.GetNbComponent();
   double cost = 0;
   // Both loops run over all components, so each pair is counted from both sides, as the crystal's
   // cost does.
   for (long i = 0; i < n; ++i)
      for (long c = 0; c < n; ++c)
      {
         // Skipping like kinds matches the caller, which sets a distance for the O-Fe pair only.
         if (list(c).mpScattPow == list(i).mpScattPow) continue;
         for (const double d : CopyDistances(crystal, i, c, bumpDistance))
            if (d < bumpDistance) cost += AntiBumpProfile(static_cast<REAL>(d / bumpDistance));
      }
   // Converting n first makes this a division in floating point. The crystal needs at least one
   // component, otherwise it would be 0/0.
   return cost / (double(n) * n);
}
} // namespace

TEST(CrystalBumpMerge, CountsEveryPairWithinTheLargestAntiBumpDistance)
{
   const CellCase groups[] = {{"P21/c", {7.5, 8.0, 9.0, 90, 105, 90}},
                              {"Pbca", {8.0, 9.0, 10.0, 90, 90, 90}},
                              {"Fm-3m", {9.0, 9.0, 9.0, 90, 90, 90}}};
   // The seed is printed and can be replayed, so a failure with these random positions can be
   // reproduced.
   std::mt19937 random(TestSeed("CrystalBumpMerge reach"));
   std::uniform_real_distribution<double> fraction(0, 1);
   const double bumpDistance = 2.8; // well beyond the correction's 1 A margin
   for (const auto& group : groups)
   {
      SCOPED_TRACE(group.symbol);
      std::unique_ptr<Crystal> crystal = NewCrystal(group);
      ScatteringPowerAtom* oxygen = AddPower(*crystal, "O", "O");
      ScatteringPowerAtom* iron = AddPower(*crystal, "Fe", "Fe");
      // Even k gives iron and odd k oxygen, three atoms of each.
      for (int k = 0; k < 6; ++k)
         AddAtom(*crystal, k % 2 ? oxygen : iron, fraction(random), fraction(random),
                 fraction(random), "A" + std::to_string(k));
      crystal->SetBumpMergeDistance(*oxygen, *iron, static_cast<REAL>(bumpDistance));
      const double expected = BruteForceAntiBumpCost(*crystal, bumpDistance);
      // The tolerance is absolute near zero and grows with the cost: an expected value of 9 allows
      // a difference of 0.01.
      EXPECT_NEAR(crystal->GetBumpMergeCostFunction(), expected, 1e-3 * (1 + expected));
   }
}

TEST(CrystalBumpMerge, MoleculeKindsAndDummiesTakeNoPart)
{
   class MoleculeKindPower : public ScatteringPowerAtom
   {
   public:
      // The index is set in the body, which runs after the base constructor and so has the last
      // word. 230 lies outside the 200 rows of the bump tables.
      MoleculeKindPower() : ScatteringPowerAtom("molecule", "C", 1.0f) { mDynPopCorrIndex = 230; }
   };
   Pair pair("O", "Fe", 0.2);
   Crystal& crystal = *pair.crystal;
   auto* molecule = new MoleculeKindPower;
   crystal.AddScatteringPower(molecule);
   // This atom and the dummy stand exactly on the O atom, where they would bump if they took part.
   AddAtom(crystal, molecule, 0.3, 0.5, 0.5, "M1");
   AddAtom(crystal, nullptr, 0.3, 0.5, 0.5, "dummy");
   crystal.SetBumpMergeDistance(*molecule, *pair.pow1, 1.5f); // ignored
   crystal.SetBumpMergeDistance(*pair.pow1, *pair.pow2, 1.5f);
   // The two extra atoms add no penalty but still count as components, so the divisor is 4
   // squared: 2 / 16 = 0.125.
   EXPECT_NEAR(crystal.GetBumpMergeCostFunction(), 2.0 / 16, 1e-4);
}

namespace
{
// Shortest distance (A) between atoms i and j of a P1 crystal, over the
// neighbouring cells, written independently of the crystal's tables.
double P1Distance(const Crystal& crystal, long i, long j)
{
   const Scatterer& a = crystal.GetScatterer(i);
   const Scatterer& b = crystal.GetScatterer(j);
   double best = 1e30;
   for (int nx = -1; nx <= 1; ++nx)
      for (int ny = -1; ny <= 1; ++ny)
         for (int nz = -1; nz <= 1; ++nz)
         {
            double dx = b.GetX() - a.GetX(), dy = b.GetY() - a.GetY(), dz = b.GetZ() - a.GetZ();
            // Subtracting the floor brings the difference into 0..1, and nx then shifts it by one
            // cell either way. A difference of 0.9 is tried as 1.9, 0.9 and -0.1, the last being
            // the nearest image.
            dx -= std::floor(dx) + nx;
            dy -= std::floor(dy) + ny;
            dz -= std::floor(dz) + nz;
            // The factor 10 is the cell edge in A, so this function holds only for the 10 A cubic
            // cell of the test below.
            best = std::min(best, 10 * std::sqrt(dx * dx + dy * dy + dz * dz));
         }
   return best;
}
} // namespace

TEST(CrystalBumpMerge, ASmallAnnealingRunSeparatesAtomsPlacedOnTopOfEachOther)
{
   const ScopedTempWorkingDir workingDir;
   const unsigned int seed = TestSeed("CrystalBumpMerge annealing");
   gRandomSeedPending = false;
   QuilSeedRandom(seed);
   std::unique_ptr<Crystal> crystal(NewCrystal(10, 10, 10, 90, 90, 90, "P1"));
   ScatteringPowerAtom* oxygen = AddPower(*crystal, "O", "O");
   const int nbAtom = 6;
   for (int k = 0; k < nbAtom; ++k)
      AddAtom(*crystal, oxygen, 0.5 + 0.001 * k, 0.5, 0.5, "O" + std::to_string(k));
   const REAL bumpDistance = 2.0f;
   // Merging is refused explicitly: these atoms are of one kind, and by default they could lower
   // the cost by lying on top of each other.
   crystal->SetBumpMergeDistance(*oxygen, *oxygen, bumpDistance, false);
   // Neighbours start 0.01 A apart and the outermost atoms 0.05 A, far below half of 2 A. All 36
   // ordered pairs, self pairs included, add about 1, so the cost starts near 36 / 36.
   EXPECT_GT(crystal->GetBumpMergeCostFunction(), 0.9);

   MonteCarloObj optimizer(true);
   optimizer.AddRefinableObj(*crystal);
   optimizer.AddGetCostFunctionValue(*crystal, 0, 1.0f);
   optimizer.SetParIsFixed(gpRefParTypeOccupancy, true);
   optimizer.SetAlgorithmSimulAnnealing(ANNEALING_EXPONENTIAL, 0.1f, 0.001f, ANNEALING_EXPONENTIAL,
                                        16.0f, 1.0f);
   long nbTrial = 20000;
   {
      // The inner block ends the capture before the checks, so that their failure messages still
      // reach the console.
      CaptureStdout quiet;
      optimizer.Optimize(nbTrial, true, 0);
   }
   // What stays is each atom against its own position: merging is not
   // allowed, so that pair costs 1 (the profile at distance 0).
   EXPECT_NEAR(crystal->GetBumpMergeCostFunction(), 1.0 / nbAtom, 1e-6);
   for (long i = 0; i < nbAtom; ++i)
      for (long j = 0; j < i; ++j)
         EXPECT_GE(P1Distance(*crystal, i, j), bumpDistance - 1e-3) << i << "," << j;
}
