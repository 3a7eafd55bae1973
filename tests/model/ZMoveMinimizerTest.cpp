// The conformation-change minimiser, the molecule's random moves,
// conformation jumps and gene groups.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ZTestHelpers.h"
#include "foundations/Debug.h" // gDebugLevel: the moves tell how they jumped
#include "foundations/Random.h"
#include "model/ZMoveMinimizer.h"
#include "model/ZScatterer.h"
#include "refinable/GlobalOptimObj.h"
#include "support/CaptureStdout.h"
#include "support/ModelParameterChecks.h"
#include "support/TempDir.h"
#include "support/TestSeed.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
class ZMovesTest : public ::testing::Test
{
protected:
   std::unique_ptr<Crystal> crystal = NewObliqueCrystal();
   ScatteringPowerAtom* carbon = AddPower(*crystal, "C");

   ZScatterer* Chain(long nbRow)
   {
      ZScatterer* m = AddMolecule(*crystal, "Chain", 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f);
      AddChain(*m, carbon, nbRow);
      return m;
   }
   // The molecule's numbers, in parameter order.
   static std::vector<REAL> Values(const ZScatterer& m)
   {
      std::vector<REAL> values;
      for (long i = 0; i < m.GetNbPar(); ++i)
         values.push_back(m.GetPar(i).GetValue());
      return values;
   }
   // Many moves, each in its own trial.
   static void Move(ZScatterer& m, int nbTrial, const RefParType* type)
   {
      CaptureStdout quiet;
      m.PrepareForRefinement();
      for (int t = 0; t < nbTrial; ++t)
      {
         m.ClearRandomMoveFlag();
         m.GlobalOptRandomMove(1, type);
      }
   }
};

void MoveRow(ZScatterer& m, long row, REAL dx)
{
   // Row 3 of a chain moves by its bond length: 1 Angstrom further along.
   RefinablePar& length = m.GetPar(7 + 4 * row);
   length.SetIsLimited(false);
   length.SetValue(length.GetValue() + dx);
}
} // namespace

TEST_F(ZMovesTest, CostIsTheWeightedMeanSquaredDisplacement)
{
   ZScatterer* m = Chain(4);
   ZMoveMinimizer minimizer(*m);
   minimizer.RecordConformation();
   EXPECT_FLOAT_EQ(minimizer.GetCostFunctionValue(0), 0);
   // Row 3 hangs from row 2 alone: lengthening its bond by 1 moves it 1 A.
   MoveRow(*m, 3, 1);
   EXPECT_NEAR(minimizer.GetCostFunctionValue(0), 0.25, 1e-5);
   QuilVector<REAL> weights(4);
   weights = 1;
   weights(3) = 0;
   minimizer.SetZAtomWeight(weights);
   EXPECT_FLOAT_EQ(minimizer.GetCostFunctionValue(0), 0);
   // Every weight 0: a cost of 0, not a division by 0.
   weights = 0;
   minimizer.SetZAtomWeight(weights);
   EXPECT_EQ(minimizer.GetCostFunctionValue(0), 0);
   EXPECT_EQ(minimizer.GetNbCostFunction(), 1u);
   EXPECT_EQ(minimizer.GetCostFunctionName(0), "Conformation change");
   EXPECT_EQ(minimizer.GetCostFunctionDescription(0), "Conformation change distances squared");
}

TEST_F(ZMovesTest, RecordKeepsWeightsUnlessTheRowCountChanged)
{
   ZScatterer* m = Chain(4);
   ZMoveMinimizer minimizer(*m);
   minimizer.RecordConformation();
   QuilVector<REAL> weights(4);
   weights = 0.5f;
   minimizer.SetZAtomWeight(weights);
   minimizer.RecordConformation();
   EXPECT_FLOAT_EQ(minimizer.GetZAtomWeight()(2), 0.5f);
   AddChain(*m, carbon, 0);
   {
      CaptureStdout quiet;
      m->AddAtom("C4", carbon, 3, 1.5f, 2, 1.9f, 1, 1, 1);
   }
   minimizer.RecordConformation();
   ASSERT_EQ(minimizer.GetZAtomWeight().elementCount(), 5);
   for (long i = 0; i < 5; ++i)
      EXPECT_FLOAT_EQ(minimizer.GetZAtomWeight()(i), 1);
}

TEST_F(ZMovesTest, MinimizerIsInNoRegistry)
{
   ZScatterer* m = Chain(4);
   ZMoveMinimizer minimizer(*m);
   EXPECT_EQ(gRefinableObjRegistry.Find(minimizer), -1);
   for (long i = 0; i < gOptimizationObjRegistry.GetNb(); ++i)
      EXPECT_NE(&gOptimizationObjRegistry.GetObj(i), &minimizer.GetOptimObj());
}

// After one torsion turns, the minimiser brings the other atoms back:
// the weighted displacement ends smaller than right after the turn.
TEST_F(ZMovesTest, MinimizerReducesTheDisplacementAfterATurn)
{
   QuilSeedRandom(TestSeed("ZMovesTest.MinimizerReducesTheDisplacementAfterATurn"));
   ZScatterer* m = Chain(12);
   ZMoveMinimizer minimizer(*m);
   for (long i = 0; i < m->GetNbPar(); ++i)
      minimizer.AddPar(m->GetPar(i));
   minimizer.RecordConformation();
   minimizer.FixAllPar();
   // The "one atom" jump of row 5: its neighbours' conformation, the
   // orientation and the position are free, row 5 itself may go.
   QuilVector<REAL> weights(12);
   weights = 1;
   weights(5) = 0;
   for (long row : {2, 3, 4, 6, 7, 8})
      for (int k = 0; k < 3; ++k)
         minimizer.GetPar(7 + 4 * row + k).SetIsFixed(false);
   for (int k : {0, 1, 2, 4, 5, 6})
      minimizer.GetPar(k).SetIsFixed(false);
   minimizer.SetZAtomWeight(weights);
   m->GetPar(7 + 4 * 5 + 2).Mutate(static_cast<REAL>(M_PI / 2));
   const REAL afterTurn = minimizer.GetCostFunctionValue(0);
   ASSERT_GT(afterTurn, 0.05f);
   {
      CaptureStdout quiet;
      minimizer.MinimizeConfigChange(500);
   }
   EXPECT_LT(minimizer.GetCostFunctionValue(0), afterTurn * 0.8f);
}

TEST_F(ZMovesTest, MinimizerDoesNothingWithoutUsefulWeights)
{
   ZScatterer* m = Chain(5);
   ZMoveMinimizer minimizer(*m);
   for (long i = 0; i < m->GetNbPar(); ++i)
      minimizer.AddPar(m->GetPar(i));
   minimizer.RecordConformation();
   QuilVector<REAL> weights(5);
   weights = 0.0005f;
   minimizer.SetZAtomWeight(weights);
   m->GetPar(7 + 4 * 4 + 2).Mutate(1);
   const std::vector<REAL> before = Values(*m);
   minimizer.MinimizeConfigChange(100);
   EXPECT_EQ(Values(*m), before);
}

TEST_F(ZMovesTest, SmallMoleculesAndFixedDihedralsNeverJump)
{
   QuilSeedRandom(TestSeed("ZMovesTest.SmallMoleculesAndFixedDihedralsNeverJump"));
   ZScatterer* nine = Chain(9);
   Move(*nine, 1000, gpRefParTypeQuilmore);
   EXPECT_EQ(nine->GetZMoveMinimizer(), nullptr);

   ZScatterer* ten = Chain(10);
   ten->SetParIsFixed(gpRefParTypeDihedralAngles, true);
   ten->SetParIsFixed(gpRefParTypeBondLengths, true);
   ten->SetParIsFixed(gpRefParTypeBondAngles, true);
   // Asked for the conformation only (all fixed), the fall-back of a drawn
   // jump moves every type.
   const std::vector<REAL> before = Values(*ten);
   Move(*ten, 1000, gpRefParTypeConformation);
   EXPECT_EQ(ten->GetZMoveMinimizer(), nullptr);
   EXPECT_NE(Values(*ten)[4], before[4]); // Phi moved by a fall-back move
}

TEST_F(ZMovesTest, TranslationMovesNeverJump)
{
   QuilSeedRandom(TestSeed("ZMovesTest.TranslationMovesNeverJump"));
   ZScatterer* m = Chain(12);
   const std::vector<REAL> before = Values(*m);
   Move(*m, 1000, gpRefParTypeTranslation);
   EXPECT_EQ(m->GetZMoveMinimizer(), nullptr);
   const std::vector<REAL> after = Values(*m);
   for (std::size_t i = 3; i < before.size(); ++i)
      EXPECT_EQ(after[i], before[i]) << i;
}

TEST_F(ZMovesTest, OneMovePerTrial)
{
   ZScatterer* m = Chain(12);
   m->PrepareForRefinement();
   m->ClearRandomMoveFlag();
   CaptureStdout quiet;
   const std::vector<REAL> before = Values(*m);
   m->GlobalOptRandomMove(1);
   const std::vector<REAL> afterFirst = Values(*m);
   EXPECT_NE(afterFirst, before);
   m->GlobalOptRandomMove(1);
   EXPECT_EQ(Values(*m), afterFirst);
}

// Large molecules jump now and then; the jump keeps the geometry sound and
// the run's end deletes the minimiser.
TEST_F(ZMovesTest, LargeMoleculesJumpAndEndOptimizationDeletesTheMinimizer)
{
   QuilSeedRandom(TestSeed("ZMovesTest.LargeMoleculesJump"));
   ZScatterer* m = Chain(14);
   Move(*m, 600, gpRefParTypeQuilmore);
   ASSERT_NE(m->GetZMoveMinimizer(), nullptr);
   EXPECT_EQ(m->GetZMoveMinimizer()->GetNbPar(), m->GetNbPar());
   for (long i = 0; i < m->GetNbComponent(); ++i)
   {
      const ScatteringComponent& c = m->GetScatteringComponentList()(i);
      EXPECT_TRUE(std::isfinite(c.mX) && std::isfinite(c.mY) && std::isfinite(c.mZ));
   }
   m->EndOptimization();
   EXPECT_EQ(m->GetZMoveMinimizer(), nullptr);
}

TEST_F(ZMovesTest, GeneGroupsOfThreeRows)
{
   ZScatterer* m = Chain(3);
   auto list = BorrowedParameterList({m});
   QuilVector<unsigned int> groups(list->GetNbPar());
   groups = 0;
   unsigned int counter = 1;
   m->GetGeneGroup(*list, groups, counter);
   EXPECT_EQ(groups(0), groups(1));
   EXPECT_EQ(groups(1), groups(2));
   EXPECT_EQ(groups(4), groups(5));
   EXPECT_EQ(groups(5), groups(6));
   EXPECT_NE(groups(0), groups(4));
   std::set<unsigned int> seen = {groups(0), groups(4)};
   for (long i : {3L, 7L, 8L, 9L, 10L, 11L, 12L, 13L, 14L, 15L, 16L, 17L, 18L})
      EXPECT_TRUE(seen.insert(groups(i)).second) << i;
   EXPECT_EQ(counter, 16u);
}

namespace
{
// The weighted mean squared displacement (Angstrom^2) between two sets of
// coordinates, computed here from its definition.
double WeightedDisplacement(const std::vector<Point>& a, const std::vector<Point>& b,
                            const std::vector<double>& weights)
{
   double sum = 0, weightSum = 0;
   for (std::size_t i = 0; i < a.size(); ++i)
   {
      sum += weights[i] * Dot(Sub(a[i], b[i]), Sub(a[i], b[i]));
      weightSum += weights[i];
   }
   return sum / weightSum;
}

void SetValues(ZScatterer& m, const std::vector<REAL>& values)
{
   for (long i = 0; i < m.GetNbPar(); ++i)
      m.GetPar(i).SetValue(values[i]);
}

// One trial's move, with the move's own messages (level 3), which say
// whether and how the molecule jumped.
std::string MoveWithMessages(ZScatterer& m)
{
   const int debugLevel = gDebugLevel;
   CaptureStdout console;
   gDebugLevel = 3;
   m.ClearRandomMoveFlag();
   m.GlobalOptRandomMove(1, gpRefParTypeQuilmore);
   gDebugLevel = debugLevel;
   return console.text();
}

// The row whose torsion a jump turned, as its messages name it.
long TurnedRow(const std::string& messages)
{
   const std::string changing = "Changing atom #";
   return std::stol(messages.substr(messages.find(changing) + changing.size()));
}
} // namespace

// Real jumps through the molecule's random move. After every "one atom"
// jump that called the minimiser, the rows other than the turned one are
// never further from where they were than right after the turn; after the
// large turns (5 A^2 or more, 500 inner trials) they are always closer. The
// short inner runs (100 and 200 trials) keep the inner optimiser's starting
// amplitude throughout and often find nothing better. The turn is read
// from the move's messages; the minimiser never moves the turned torsion
// back, so its final value is its value right after the turn.
TEST_F(ZMovesTest, OneAtomJumpEndsCloserThanRightAfterTheTurn)
{
   QuilSeedRandom(TestSeed("ZMovesTest.OneAtomJumpEndsCloserThanRightAfterTheTurn"));
   ZScatterer* m = Chain(14);
   m->PrepareForRefinement();
   int nbLargeJump = 0;
   for (int trial = 0; trial < 40000 && nbLargeJump < 3; ++trial)
   {
      const std::vector<REAL> before = Values(*m);
      const std::vector<Point> start = OrthonormalCoordinates(*m);
      const std::string messages = MoveWithMessages(*m);
      if (messages.find("Move only one atom") == std::string::npos) continue;
      const long turnedRow = TurnedRow(messages);
      const std::vector<REAL> after = Values(*m);
      const std::vector<Point> final = OrthonormalCoordinates(*m);
      const long turnedPar = turnedRow == 2 ? 6 : 7 + 4 * turnedRow + 2;
      std::vector<REAL> turnedOnly = before;
      turnedOnly[turnedPar] = after[turnedPar];
      SetValues(*m, turnedOnly);
      const std::vector<Point> rightAfterTurn = OrthonormalCoordinates(*m);
      SetValues(*m, after);
      std::vector<double> weights(14, 1.);
      weights[turnedRow] = 0;
      const double costAfterTurn = WeightedDisplacement(start, rightAfterTurn, weights);
      const double costFinal = WeightedDisplacement(start, final, weights);
      SCOPED_TRACE(::testing::Message() << "trial " << trial << " row " << turnedRow << " cost "
                                        << costAfterTurn << " -> " << costFinal);
      EXPECT_LE(costFinal, costAfterTurn * (1 + 1e-5));
      if (costAfterTurn < 5) continue;
      ++nbLargeJump;
      EXPECT_LT(costFinal, costAfterTurn * 0.5);
   }
   EXPECT_EQ(nbLargeJump, 3);
   m->EndOptimization();
}

// "After the bond" jumps: on a torsion at or before the pivot the molecule
// is shifted so that row 0 stays where it was; after the pivot only the
// rows placed from the turned torsion move (in a chain, the turned row and
// every later one).
TEST_F(ZMovesTest, AfterTheBondJumpsKeepRowZeroOrTheRowsBeforeTheTurn)
{
   QuilSeedRandom(TestSeed("ZMovesTest.AfterTheBondJumpsKeepRowZeroOrTheRowsBeforeTheTurn"));
   ZScatterer* m = Chain(14);
   m->SetPivotAtomIndex(7);
   m->PrepareForRefinement();
   int nbTranslated = 0, nbNothingToDo = 0;
   for (int trial = 0; trial < 40000 && (nbTranslated < 3 || nbNothingToDo < 3); ++trial)
   {
      const std::vector<Point> start = OrthonormalCoordinates(*m);
      const std::string messages = MoveWithMessages(*m);
      const bool translated = messages.find("Move after the bond (translate)") != std::string::npos;
      const bool nothingToDo =
          messages.find("Move after the bond(nothing to do)") != std::string::npos;
      if (!translated && !nothingToDo) continue;
      const long turnedRow = TurnedRow(messages);
      const std::vector<Point> final = OrthonormalCoordinates(*m);
      SCOPED_TRACE(::testing::Message() << "trial " << trial << " row " << turnedRow);
      if (translated)
      {
         ++nbTranslated;
         EXPECT_LE(turnedRow, 7);
         // x, y, z are periodic: row 0 comes back to where it was, or to
         // the same place in a neighbouring cell.
         REAL dx = static_cast<REAL>(final[0][0] - start[0][0]);
         REAL dy = static_cast<REAL>(final[0][1] - start[0][1]);
         REAL dz = static_cast<REAL>(final[0][2] - start[0][2]);
         crystal->OrthToFrac(dx, dy, dz);
         for (REAL fraction : {dx, dy, dz})
            EXPECT_NEAR(fraction, std::round(fraction), 1e-4);
      }
      else
      {
         ++nbNothingToDo;
         EXPECT_GT(turnedRow, 7);
         for (long i = 0; i < turnedRow; ++i)
            EXPECT_LT(Distance(final[i], start[i]), 1e-4) << i;
      }
   }
   EXPECT_GE(nbTranslated, 3);
   EXPECT_GE(nbNothingToDo, 3);
}

// A fixed Psi drawn as the torsion to turn (row 2) stays as it is, and the
// minimiser never frees it either.
TEST_F(ZMovesTest, FixedPsiIsNeverTurned)
{
   QuilSeedRandom(TestSeed("ZMovesTest.FixedPsiIsNeverTurned"));
   ZScatterer* m = Chain(14);
   m->GetPar(6).SetIsFixed(true);
   m->PrepareForRefinement();
   const REAL psi = m->GetPsi();
   int nbPsiDrawn = 0;
   for (int trial = 0; trial < 40000 && nbPsiDrawn < 2; ++trial)
   {
      const std::string messages = MoveWithMessages(*m);
      if (messages.find("Changing atom #2 ") != std::string::npos) ++nbPsiDrawn;
      ASSERT_EQ(m->GetPsi(), psi) << "trial " << trial;
   }
   EXPECT_EQ(nbPsiDrawn, 2);
}

namespace
{
// An annealing run of a 14-row chain against the crystal's anti-bump cost:
// its molecule makes conformation jumps, whose first one builds the
// minimiser and its inner optimiser. Returns the molecule's values.
std::vector<REAL> SeededRunWithConformationJumps(unsigned int seed)
{
   const ScopedTempWorkingDir workingDir;
   std::unique_ptr<Crystal> crystal = NewObliqueCrystal();
   ScatteringPowerAtom* carbon = AddPower(*crystal, "C");
   ZScatterer* molecule = AddMolecule(*crystal, "Chain", 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f);
   AddChain(*molecule, carbon, 14);
   crystal->SetBumpMergeDistance(*carbon, *carbon, 2.0f, false);
   MonteCarloObj optimizer("replay");
   optimizer.AddRefinableObj(*crystal);
   optimizer.AddGetCostFunctionValue(*crystal, 0, 1.0f);
   optimizer.SetAlgorithmSimulAnnealing(ANNEALING_EXPONENTIAL, 0.1f, 0.001f, ANNEALING_EXPONENTIAL,
                                        4.0f, 1.0f);
   QuilSeedRandom(seed);
   long nbTrial = 800;
   {
      CaptureStdout quiet;
      optimizer.Optimize(nbTrial, true, 0);
   }
   std::vector<REAL> values;
   for (long i = 0; i < molecule->GetNbPar(); ++i)
      values.push_back(molecule->GetPar(i).GetValue());
   return values;
}
} // namespace

// A seeded run gives the same result twice, also when the clock has moved
// on between the two runs: nothing in it seeds the generator again.
TEST(ZMovesReplay, ASeededRunWithConformationJumpsIsReplayed)
{
   gRandomSeedPending = false;
   const unsigned int seed = TestSeed("ZMovesReplay");
   const unsigned int clockBefore = QuilSeedRandomFromClock();
   const std::vector<REAL> first = SeededRunWithConformationJumps(seed);
   // Until the clock's seed (minutes x 60 + seconds) is another one.
   while (QuilSeedRandomFromClock() == clockBefore)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
   const std::vector<REAL> second = SeededRunWithConformationJumps(seed);
   EXPECT_EQ(first, second);
}
