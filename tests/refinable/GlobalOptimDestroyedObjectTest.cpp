// Objects destroyed while an optimiser points at them: the optimiser
// forgets them, their parameters and their cost functions, at once between
// runs and when the run has stopped during one, so that nothing reaches
// them afterwards (the emergency save of a later error included).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GlobalOptimTestObjects.h"
#include "foundations/QuilmoreException.h"
#include "foundations/Random.h"
#include "refinable/GlobalOptimObj.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"
#include "support/XmlCheck.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
std::vector<std::string> RefinedNames(const OptimizationObj& optimizer)
{
   std::vector<std::string> names;
   for (long i = 0; i < optimizer.GetRefinedObjList().GetNb(); ++i)
      names.push_back(optimizer.GetRefinedObjList().GetObj(i).GetName());
   return names;
}

// "object#id" of each cost function, in order.
std::vector<std::string> CostFunctions(const OptimizationObj& optimizer)
{
   std::vector<std::string> functions;
   for (unsigned int i = 0; i < optimizer.GetNbCostFunction(); ++i)
      functions.push_back(optimizer.GetCostFunctionObj(i).GetName() + "#" +
                          std::to_string(optimizer.GetCostFunctionId(i)));
   return functions;
}

std::vector<std::string> RecursiveNames(const OptimizationObj& optimizer)
{
   std::vector<std::string> names;
   for (long i = 0; i < optimizer.GetRecursiveRefinedObjList().GetNb(); ++i)
      names.push_back(optimizer.GetRecursiveRefinedObjList().GetObj(i).GetName());
   return names;
}

// Raises an error that has nothing to do with the optimiser; its emergency
// save writes every optimiser. Returns the saved file's text.
std::string SaveOfAnUnrelatedError(const TempDir& workingDir)
{
   CaptureStdout console;
   EXPECT_THROW(throw QuilmoreException("test: an unrelated error"), QuilmoreException);
   const std::vector<std::string> entries = workingDir.entries();
   EXPECT_EQ(entries.size(), 1u);
   if (entries.empty()) return std::string();
   EXPECT_TRUE(IsWellFormedXml(workingDir.file(entries[0])));
   return FileContents(workingDir.file(entries[0]));
}

// Remembers the positions of each new best configuration.
class BestRecordingObj : public QuadraticTestObj
{
public:
   explicit BestRecordingObj(const std::string& name) : QuadraticTestObj(name) {}
   void NotifyNewBestConfig() override
   {
      QuadraticTestObj::NotifyNewBestConfig();
      positionsAtLastBest = position;
   }
   std::vector<REAL> positionsAtLastBest;
};

// Calls a hook after each of its random moves.
class MoveHookObj : public BestRecordingObj
{
public:
   explicit MoveHookObj(const std::string& name) : BestRecordingObj(name) {}
   void GlobalOptRandomMove(REAL amplitude, const RefParType* type) override
   {
      BestRecordingObj::GlobalOptRandomMove(amplitude, type);
      if (onMove) onMove();
   }
   std::function<void()> onMove;
};
} // namespace

TEST(GlobalOptimDestroyedObject, IsForgottenAtOnceBetweenRuns)
{
   ScopedTempWorkingDir workingDir;
   QuadraticTestObj kept("kept");
   auto victim = std::make_unique<QuadraticTestObj>("victim");
   QuadraticTestObj victimChild("victim child");
   victim->AddSubRefObj(victimChild);
   auto costOnly = std::make_unique<QuadraticTestObj>("cost only");
   MonteCarloObj optimizer("Opt");
   optimizer.AddRefinableObj(*victim);
   optimizer.AddRefinableObj(kept);
   optimizer.AddGetCostFunctionValue(*victim, 0, 1);
   optimizer.AddGetCostFunctionValue(kept, 0, 2);
   optimizer.AddGetCostFunctionValue(*costOnly, 1, 3);
   optimizer.AddGetCostFunctionValue(*victim, 1, 4);
   long nbTrial = 300;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, true, 0);
   ASSERT_GT(optimizer.GetRefParList().GetNbPar(), 0);

   victim.reset();
   EXPECT_EQ(RefinedNames(optimizer), std::vector<std::string>{"kept"});
   EXPECT_EQ(CostFunctions(optimizer), (std::vector<std::string>{"kept#0", "cost only#1"}));
   EXPECT_EQ(optimizer.GetCostFunctionWeight(0u), 2);
   EXPECT_EQ(optimizer.GetCostFunctionWeight(1u), 3);
   EXPECT_EQ(RecursiveNames(optimizer), std::vector<std::string>{"kept"});
   // The parameter list pointed at the victim's parameters too.
   EXPECT_EQ(optimizer.GetRefParList().GetNbPar(), kept.GetNbPar());
   costOnly.reset();
   EXPECT_EQ(CostFunctions(optimizer), std::vector<std::string>{"kept#0"});

   const std::string saved = SaveOfAnUnrelatedError(workingDir);
   EXPECT_NE(saved.find("ObjectName=\"kept\""), std::string::npos) << saved;
   EXPECT_EQ(saved.find("victim"), std::string::npos) << saved;
   EXPECT_EQ(saved.find("cost only"), std::string::npos) << saved;

   // The next run works with what is left.
   nbTrial = 300;
   optimizer.Optimize(nbTrial, true, 0);
   EXPECT_EQ(nbTrial, 0);
   EXPECT_EQ(optimizer.GetRefParList().GetNbPar(), kept.GetNbPar());
}

// The optimiser dies first: the objects it watched live on and die later
// without reaching it.
TEST(GlobalOptimDestroyedObject, OptimizerDestroyedFirstLeavesNoWatch)
{
   auto obj = std::make_unique<QuadraticTestObj>("obj");
   {
      MonteCarloObj optimizer("Opt");
      RefineWithCostFunction(optimizer, *obj);
   }
   EXPECT_EQ(obj->GetClientRegistry().GetNb(), 0);
   obj.reset();
}

// An object destroyed by a cost function during a run: the run stops after
// that trial, forgets the object, and leaves the other objects at the best
// configuration of the run; a later error saves cleanly.
TEST(GlobalOptimDestroyedObject, DuringARunIsForgottenWhenTheRunStops)
{
   for (const int algorithm : {GLOBAL_OPTIM_SIMULATED_ANNEALING, GLOBAL_OPTIM_PARALLEL_TEMPERING})
   {
      SCOPED_TRACE("algorithm " + std::to_string(algorithm));
      ScopedTempWorkingDir workingDir;
      auto victim = std::make_unique<QuadraticTestObj>("victim");
      BestRecordingObj killer("killer");
      MonteCarloObj optimizer("Opt");
      optimizer.GetAlgorithmOption().SetChoice(algorithm);
      optimizer.AddRefinableObj(*victim);
      optimizer.AddRefinableObj(killer);
      // The killer's cost comes last in each trial.
      optimizer.AddGetCostFunctionValue(*victim, 0, 1);
      optimizer.AddGetCostFunctionValue(killer, 0, 1);
      long trialOfTheDeath = -1;
      killer.onEvaluation = [&](long evaluation)
      {
         if (evaluation != 1000) return;
         trialOfTheDeath = optimizer.GetTrial();
         victim.reset();
      };
      QuilSeedRandom(11);
      const long nbTrialAtStart = 100000;
      long nbTrial = nbTrialAtStart;
      CaptureStdout console;
      optimizer.Optimize(nbTrial, true, -1e9f);
      killer.onEvaluation = nullptr;
      const std::vector<std::string> lines = console.linesWithoutTracker();
      EXPECT_EQ(LinesStartingWith(lines, "OptimizationObj::ForgetDestroyedObject(): victim was "
                                         "destroyed while optimizer Opt runs")
                    .size(),
                1u);
      // Annealing numbers its trials from 1, tempering from 0.
      const long nbTrialMade =
          trialOfTheDeath + (algorithm == GLOBAL_OPTIM_PARALLEL_TEMPERING ? 1 : 0);
      ASSERT_GT(nbTrialMade, 100);
      EXPECT_EQ(nbTrialAtStart - nbTrial, nbTrialMade);
      EXPECT_EQ(RefinedNames(optimizer), std::vector<std::string>{"killer"});
      EXPECT_EQ(CostFunctions(optimizer), std::vector<std::string>{"killer#0"});
      EXPECT_FALSE(optimizer.IsOptimizing());
      EXPECT_FALSE(killer.IsBeingRefined());
      // The killer stands where it stood at the run's last new best.
      EXPECT_EQ(killer.position, killer.positionsAtLastBest);
      EXPECT_EQ(optimizer.GetBestCost(), killer.QuadraticCost());
      EXPECT_EQ(optimizer.GetCurrentCost(), killer.QuadraticCost());

      const std::string saved = SaveOfAnUnrelatedError(workingDir);
      EXPECT_EQ(saved.find("victim"), std::string::npos) << saved;
      nbTrial = 300;
      optimizer.Optimize(nbTrial, true, -1e9f);
      EXPECT_EQ(nbTrial, 0);
   }
}

// The same when the object dies in another object's random move: neither
// the rest of the move nor the costs reach it.
TEST(GlobalOptimDestroyedObject, DuringAMoveIsForgottenWhenTheRunStops)
{
   for (const int algorithm : {GLOBAL_OPTIM_SIMULATED_ANNEALING, GLOBAL_OPTIM_PARALLEL_TEMPERING})
   {
      SCOPED_TRACE("algorithm " + std::to_string(algorithm));
      ScopedTempWorkingDir workingDir;
      MoveHookObj killer("killer");
      auto victim = std::make_unique<QuadraticTestObj>("victim");
      MonteCarloObj optimizer("Opt");
      optimizer.GetAlgorithmOption().SetChoice(algorithm);
      // The victim moves after the killer, and its cost comes first.
      optimizer.AddRefinableObj(killer);
      optimizer.AddRefinableObj(*victim);
      optimizer.AddGetCostFunctionValue(*victim, 0, 1);
      optimizer.AddGetCostFunctionValue(killer, 0, 1);
      int nbMove = 0;
      killer.onMove = [&]
      {
         if (++nbMove == 700) victim.reset();
      };
      QuilSeedRandom(13);
      long nbTrial = 100000;
      CaptureStdout console;
      optimizer.Optimize(nbTrial, true, -1e9f);
      killer.onMove = nullptr;
      EXPECT_EQ(100000 - nbTrial, 700);
      EXPECT_EQ(RefinedNames(optimizer), std::vector<std::string>{"killer"});
      EXPECT_EQ(CostFunctions(optimizer), std::vector<std::string>{"killer#0"});
      EXPECT_EQ(killer.position, killer.positionsAtLastBest);
      EXPECT_EQ(optimizer.GetBestCost(), killer.QuadraticCost());
      const std::string saved = SaveOfAnUnrelatedError(workingDir);
      EXPECT_EQ(saved.find("victim"), std::string::npos) << saved;
   }
}
