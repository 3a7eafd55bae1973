// The crystal's random move (with the swap of two scatterers), gene groups
// and start of an optimisation.
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/Random.h"
#include "model/Crystal.h"
#include "tests/model/CrystalTestHelpers.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Holds the coordinates by value, so a copy taken before a move still tells the old place once the
// scatterer has moved.
struct Position
{
   REAL x, y, z;
};

Position PositionOf(const Scatterer& scatt)
{
   return {scatt.GetX(), scatt.GetY(), scatt.GetZ()};
}

// Compares with == and no tolerance: a swap passes only if it carries the stored values over
// unchanged, to the last bit.
bool SamePosition(const Position& a, const Position& b)
{
   return a.x == b.x && a.y == b.y && a.z == b.z;
}

// A seed whose first draw is a swap (below 0.02 of the range), and the two
// draws that follow it.
unsigned int FindSwapSeed(int& firstDraw, int& secondDraw)
{
   // The search has no upper limit and ends at the first seed that fits. It leaves the generator
   // three draws along, so a caller has to seed again with the returned value before the move.
   for (unsigned int seed = 1;; ++seed)
   {
      QuilSeedRandom(seed);
      // The tests predict the move from outside, so this threshold and the order of the three
      // draws must stay in step with GlobalOptRandomMove.
      if (QuilRand() / static_cast<REAL>(QUIL_RAND_MAX) < 0.02f)
      {
         firstDraw = QuilRand();
         secondDraw = QuilRand();
         return seed;
      }
   }
}

// The counterpart of FindSwapSeed: the first draw is at or above 0.02, which leads to an ordinary
// move. Here too the draw is used up, and the caller seeds again.
unsigned int FindNoSwapSeed()
{
   for (unsigned int seed = 1;; ++seed)
   {
      QuilSeedRandom(seed);
      if (QuilRand() / static_cast<REAL>(QUIL_RAND_MAX) >= 0.02f) return seed;
   }
}

// Atom k sits at its own place, for instance atom 2 at (0.3, 0.3, 0.34), so an exchange of two
// atoms is always visible. The three cell edges differ, which lets the test of the translation
// steps tell the axes apart.
std::unique_ptr<Crystal> CrystalWithAtoms(int nbAtom)
{
   std::unique_ptr<Crystal> crystal(NewCrystal(10, 20, 5, 90, 90, 90, "P1"));
   ScatteringPowerAtom* oxygen = AddPower(*crystal, "O", "O");
   for (int k = 0; k < nbAtom; ++k)
      AddAtom(*crystal, oxygen, 0.1 + 0.1 * k, 0.2 + 0.05 * k, 0.3 + 0.02 * k,
              "O" + std::to_string(k));
   // As the optimiser does before a run: every object lists its free
   // parameters.
   for (long k = 0; k < crystal->GetNbScatterer(); ++k)
      crystal->GetScatterer(k).PrepareForRefinement();
   return crystal;
}
} // namespace

TEST(CrystalRandomMove, ASwapDrawExchangesTheTwoChosenScatterersExactly)
{
   auto crystal = CrystalWithAtoms(3);
   const Position before[3] = {PositionOf(crystal->GetScatterer(0)),
                               PositionOf(crystal->GetScatterer(1)),
                               PositionOf(crystal->GetScatterer(2))};
   int firstDraw = 0, secondDraw = 0;
   const unsigned int seed = FindSwapSeed(firstDraw, secondDraw);
   const long i = firstDraw % 3;
   // The offset is 1 or 2, so j can't equal i. With i = 1, an even second draw gives j = 2 and an
   // odd one gives (1 + 1 + 1) mod 3 = 0.
   const long j = (i + secondDraw % 2 + 1) % 3;
   // Restarts the sequence that FindSwapSeed recorded, so the move meets the same three draws.
   QuilSeedRandom(seed);
   crystal->ClearRandomMoveFlag();
   crystal->GlobalOptRandomMove(1.0f);
   EXPECT_TRUE(SamePosition(PositionOf(crystal->GetScatterer(i)), before[j]));
   EXPECT_TRUE(SamePosition(PositionOf(crystal->GetScatterer(j)), before[i]));
   // The indices 0, 1 and 2 add up to 3, which leaves the third one: i = 2 and j = 0 give 1.
   const long untouched = 3 - i - j;
   EXPECT_TRUE(SamePosition(PositionOf(crystal->GetScatterer(untouched)), before[untouched]));
   // The same swap again restores both.
   QuilSeedRandom(seed);
   // The same seed picks the same pair, and an exchange done twice is no change. The flag has to
   // be cleared again, or the second move would do nothing.
   crystal->ClearRandomMoveFlag();
   crystal->GlobalOptRandomMove(1.0f);
   for (long k = 0; k < 3; ++k)
      EXPECT_TRUE(SamePosition(PositionOf(crystal->GetScatterer(k)), before[k])) << k;
}

TEST(CrystalRandomMove, TheSecondScattererIsAnyOtherOne)
{
   // With three scatterers, draws that give i = 2 and an offset of 1 swap
   // scatterer 2 with scatterer (2 + 1 + 1) mod 3 = 1; scatterer 0 stays.
   unsigned int seed = 1;
   for (;; ++seed)
   {
      QuilSeedRandom(seed);
      const bool swapDraw = QuilRand() / static_cast<REAL>(QUIL_RAND_MAX) < 0.02f;
      const int firstDraw = QuilRand();
      const int offsetDraw = QuilRand();
      // With even draws one seed in 1 / (0.02 x 1/3 x 1/2) = 300 fits, so the loop is short
      // although it has no limit.
      if (swapDraw && firstDraw % 3 == 2 && offsetDraw % 2 == 1) break;
   }
   auto crystal = CrystalWithAtoms(3);
   const Position before[3] = {PositionOf(crystal->GetScatterer(0)),
                               PositionOf(crystal->GetScatterer(1)),
                               PositionOf(crystal->GetScatterer(2))};
   QuilSeedRandom(seed);
   crystal->ClearRandomMoveFlag();
   crystal->GlobalOptRandomMove(1.0f);
   EXPECT_TRUE(SamePosition(PositionOf(crystal->GetScatterer(2)), before[1]));
   EXPECT_TRUE(SamePosition(PositionOf(crystal->GetScatterer(1)), before[2]));
   EXPECT_TRUE(SamePosition(PositionOf(crystal->GetScatterer(0)), before[0]));
}

TEST(CrystalRandomMove, SwapsChooseEveryPairOfScatterers)
{
   // Over many swap trials of four scatterers, each of the six pairs comes
   // up (each has probability 1/6 per swap).
   auto crystal = CrystalWithAtoms(4);
   // The moved indices are collected in rising order, so a pair is stored as (smaller, larger),
   // and four scatterers give at most six entries.
   std::set<std::pair<long, long>> pairsSeen;
   // Seeded once, ahead of the loop: seeding inside it would repeat the same trial.
   QuilSeedRandom(TestSeed("CrystalRandomMove pairs"));
   // At a chance of 0.02 about 400 of the 20000 trials are swaps, far more than six pairs need;
   // the loop stops as soon as the sixth turns up.
   for (int trial = 0; trial < 20000 && pairsSeen.size() < 6; ++trial)
   {
      Position before[4];
      for (long k = 0; k < 4; ++k)
         before[k] = PositionOf(crystal->GetScatterer(k));
      // Amplitude 0: an ordinary move changes nothing, so only swaps show.
      crystal->ClearRandomMoveFlag();
      crystal->GlobalOptRandomMove(0.0f);
      std::vector<long> moved;
      for (long k = 0; k < 4; ++k)
         if (!SamePosition(PositionOf(crystal->GetScatterer(k)), before[k])) moved.push_back(k);
      if (moved.empty()) continue;
      ASSERT_EQ(moved.size(), 2u);
      EXPECT_TRUE(SamePosition(PositionOf(crystal->GetScatterer(moved[0])), before[moved[1]]));
      pairsSeen.insert({moved[0], moved[1]});
   }
   EXPECT_EQ(pairsSeen.size(), 6u);
}

TEST(CrystalRandomMove, WithOneScattererASwapDrawIsAnOrdinaryMove)
{
   auto crystal = CrystalWithAtoms(1);
   // A cast to a reference throws std::bad_cast if the scatterer is not an Atom, which fails the
   // test.
   Atom& atom = dynamic_cast<Atom&>(crystal->GetScatterer(0));
   int firstDraw = 0, secondDraw = 0;
   // The draw does ask for a swap, but there is no partner: the trial must fall back to an
   // ordinary move and not be lost.
   const unsigned int seed = FindSwapSeed(firstDraw, secondDraw);
   const Position before = PositionOf(atom);
   QuilSeedRandom(seed);
   crystal->ClearRandomMoveFlag();
   crystal->GlobalOptRandomMove(1.0f);
   // The ordinary move moved the free coordinates.
   EXPECT_FALSE(SamePosition(PositionOf(atom), before));
}

TEST(CrystalRandomMove, MovesOncePerTrialAndOrdinarilyMovesTheScatterers)
{
   auto crystal = CrystalWithAtoms(2);
   const Position before0 = PositionOf(crystal->GetScatterer(0));
   const Position before1 = PositionOf(crystal->GetScatterer(1));
   // The search runs first, as the argument, and the generator then restarts from the seed it
   // found.
   QuilSeedRandom(FindNoSwapSeed());
   crystal->ClearRandomMoveFlag();
   crystal->GlobalOptRandomMove(1.0f);
   const Position after0 = PositionOf(crystal->GetScatterer(0));
   EXPECT_FALSE(SamePosition(after0, before0));
   EXPECT_FALSE(SamePosition(PositionOf(crystal->GetScatterer(1)), before1));
   // Without clearing the flag, nothing more moves.
   crystal->GlobalOptRandomMove(1.0f);
   EXPECT_TRUE(SamePosition(PositionOf(crystal->GetScatterer(0)), after0));
   // The cell is fixed: it does not move.
   EXPECT_FLOAT_EQ(crystal->LatticePar(0), 10);
}

TEST(CrystalGeneGroup, TheCellParametersOfTheListShareOneGroup)
{
   auto crystal = CrystalWithAtoms(1);
   RefinableObj list(true);
   list.SetParOwnership(false); // the parameters stay the crystal's and the atom's
   list.AddPar(&crystal->GetScatterer(0).GetPar(0L)); // an atom's x: not the crystal's
   list.AddPar(&crystal->GetPar(2L));                 // c
   list.AddPar(&crystal->GetPar(4L));                 // beta
   QuilVector<unsigned int> groups(3);
   // 99 marks an entry as not written to. The atom's x must keep it, while c and beta both get the
   // counter's value 5, and the counter goes up once, to 6, not once per parameter.
   groups = 99u;
   unsigned int counter = 5;
   crystal->GetGeneGroup(list, groups, counter);
   EXPECT_EQ(groups(0), 99u);
   EXPECT_EQ(groups(1), 5u);
   EXPECT_EQ(groups(2), 5u);
   EXPECT_EQ(counter, 6u);
}

TEST(CrystalGeneGroup, AListWithoutCellParametersLeavesTheCounter)
{
   auto crystal = CrystalWithAtoms(1);
   RefinableObj list(true);
   list.SetParOwnership(false);
   list.AddPar(&crystal->GetScatterer(0).GetPar(0L));
   QuilVector<unsigned int> groups(1);
   groups = 7u;
   unsigned int counter = 3;
   // No entry belongs to the cell, so no group number may be used up: the counter stays 3 and the
   // entry keeps its 7.
   crystal->GetGeneGroup(list, groups, counter);
   EXPECT_EQ(counter, 3u);
   EXPECT_EQ(groups(0), 7u);
}

TEST(CrystalBeginOptimization, TranslationStepsAreATenthOfAnAngstrom)
{
   auto crystal = CrystalWithAtoms(2);
   crystal->BeginOptimization(true, false);
   for (long s = 0; s < 2; ++s)
   {
      Scatterer& scatt = crystal->GetScatterer(s);
      // Steps are in fractions of the edges 10, 20 and 5 A: 0.1 / 10 = 0.01, 0.1 / 20 = 0.005 and
      // 0.1 / 5 = 0.02.
      EXPECT_FLOAT_EQ(scatt.GetPar(0L).GetGlobalOptimStep(), 0.01f);
      EXPECT_FLOAT_EQ(scatt.GetPar(1L).GetGlobalOptimStep(), 0.005f);
      EXPECT_FLOAT_EQ(scatt.GetPar(2L).GetGlobalOptimStep(), 0.02f);
   }
   EXPECT_TRUE(crystal->IsBeingRefined());
   // Balances the BeginOptimization above before the crystal is destroyed.
   crystal->EndOptimization();
}
