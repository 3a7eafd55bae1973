// Stopping a run from another thread, and ending a run cleanly whatever an
// object throws inside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "GlobalOptimTestObjects.h"
#include "foundations/QuilmoreException.h"
#include "foundations/Random.h"
#include "refinable/GlobalOptimObj.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Asks for a stop from a second thread once the run is under way (after
// 1000 evaluations of the cost). The threads share only atomics: the
// caller's count is read after the run.
void StopFromAnotherThread(MonteCarloObj& optimizer, QuadraticTestObj& obj, long& nbTrial)
{
   std::atomic<long> nbEvaluation{0};
   obj.onEvaluation = [&nbEvaluation](long) { ++nbEvaluation; };
   std::thread stopper(
       [&optimizer, &nbEvaluation]
       {
          while (!optimizer.IsOptimizing() || nbEvaluation.load() < 1000)
             std::this_thread::sleep_for(std::chrono::microseconds(100));
          optimizer.StopAfterCycle();
       });
   optimizer.Optimize(nbTrial, true, 0);
   stopper.join();
   obj.onEvaluation = nullptr;
}

// True if the process holds the file open (Linux: /proc/self/fd).
bool ProcessHoldsOpen(const std::string& fileName)
{
   const std::filesystem::path target = std::filesystem::absolute(fileName);
   for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
   {
      std::error_code error;
      const std::filesystem::path linked = std::filesystem::read_symlink(entry.path(), error);
      if (!error && linked == target) return true;
   }
   return false;
}

enum class ThrownKind
{
   Integer,
   QuilmoreError
};
} // namespace

TEST(GlobalOptimRunControl, StopFromAnotherThreadEndsAnnealingWithinOneTrial)
{
   QuadraticTestObj obj("obj");
   MonteCarloObj optimizer("SA");
   UseAnnealing(optimizer, ANNEALING_EXPONENTIAL, 1, 0.01f, 4, 0.25f);
   RefineWithCostFunction(optimizer, obj);
   const long nbTrialAtStart = 100000000;
   long nbTrial = nbTrialAtStart;
   StopFromAnotherThread(optimizer, obj, nbTrial);
   EXPECT_FALSE(optimizer.IsOptimizing());
   EXPECT_GT(nbTrial, 0);
   // The trial counter has passed the last trial made.
   EXPECT_EQ(optimizer.GetTrial() - 1, nbTrialAtStart - nbTrial);
   // The next run starts normally and goes to its end.
   long nextNbTrial = 1000;
   optimizer.Optimize(nextNbTrial, true, 0);
   EXPECT_EQ(nextNbTrial, 0);
}

TEST(GlobalOptimRunControl, StopFromAnotherThreadEndsTemperingAtTheEndOfTheCycle)
{
   QuadraticTestObj obj("obj");
   MonteCarloObj optimizer("PT");
   RefineWithCostFunction(optimizer, obj);
   const long nbTrialAtStart = 100000000;
   long nbTrial = nbTrialAtStart;
   CaptureStdout console;
   StopFromAnotherThread(optimizer, obj, nbTrial);
   EXPECT_FALSE(optimizer.IsOptimizing());
   EXPECT_EQ(optimizer.GetTrial() % 300, 0);
   EXPECT_EQ(optimizer.GetTrial(), nbTrialAtStart - nbTrial);
   long nextNbTrial = 600;
   optimizer.Optimize(nextNbTrial, true, 0);
   EXPECT_EQ(optimizer.GetTrial(), 600);
}

TEST(GlobalOptimRunControl, TemperingObeysAStopAtTheEndOfThatCycle)
{
   MonteCarloObj optimizer("PT");
   ScriptedCostObj obj("flat",
                       [&](long)
                       {
                          if (optimizer.GetTrial() == 1000) optimizer.StopAfterCycle();
                          return 1.0f;
                       });
   RefineWithCostFunction(optimizer, obj);
   long nbTrial = 30000;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, false, 0);
   EXPECT_EQ(optimizer.GetTrial(), 1200); // the cycle of trials 900 to 1199
   EXPECT_EQ(LinesStartingWith(console.linesWithoutTracker(), "Refinement Stopped:1").size(), 1u);
}

// Whatever an object throws inside a run, the run ends cleanly: the
// objects end their optimisation, the history file is closed, the flags
// are cleared; then the error travels on and a later run works.
TEST(GlobalOptimRunControl, ErrorInsideARunEndsItCleanly)
{
   for (const int algorithm : {GLOBAL_OPTIM_SIMULATED_ANNEALING, GLOBAL_OPTIM_PARALLEL_TEMPERING})
      for (const ThrownKind kind : {ThrownKind::Integer, ThrownKind::QuilmoreError})
      {
         SCOPED_TRACE("algorithm " + std::to_string(algorithm) +
                      (kind == ThrownKind::Integer ? ", int" : ", QuilmoreException"));
         ScopedTempWorkingDir workingDir;
         QuadraticTestObj obj("obj");
         QuadraticTestObj child("child");
         obj.AddSubRefObj(child);
         MonteCarloObj optimizer("Opt");
         optimizer.GetAlgorithmOption().SetChoice(algorithm);
         optimizer.GetHistorySaveOption().SetChoice(HISTORY_SAVE_ALL);
         RefineWithCostFunction(optimizer, obj);
         bool failing = true;
         obj.onEvaluation = [&](long evaluation)
         {
            if (!failing || evaluation < 500) return;
            optimizer.StopAfterCycle(); // a pending stop must not outlive the run
            if (kind == ThrownKind::Integer) throw 0;
            throw QuilmoreException("test: the cost cannot be computed");
         };
         long nbTrial = 5000;
         CaptureStdout console;
         if (kind == ThrownKind::Integer)
            EXPECT_THROW(optimizer.Optimize(nbTrial, true, 0), int);
         else
            EXPECT_THROW(optimizer.Optimize(nbTrial, true, 0), QuilmoreException);
         EXPECT_FALSE(optimizer.IsOptimizing());
         EXPECT_FALSE(obj.IsBeingRefined());
         EXPECT_FALSE(child.IsBeingRefined());
         EXPECT_EQ(obj.nbEnd, obj.nbBegin);
         EXPECT_FALSE(ProcessHoldsOpen(optimizer.GetHistoryFileName()));
         failing = false;
         nbTrial = 600;
         optimizer.Optimize(nbTrial, true, 0);
         EXPECT_EQ(optimizer.GetTrial(), algorithm == GLOBAL_OPTIM_SIMULATED_ANNEALING ? 601 : 600);
      }
}

TEST(GlobalOptimRunControl, ErrorWhileBeginningTheObjectsStillEndsThemAll)
{
   class FailingBegin : public QuadraticTestObj
   {
   public:
      FailingBegin() : QuadraticTestObj("failing") {}
      bool fail = false;
      void BeginOptimization(bool allowApproximations, bool enableRestraints) override
      {
         QuadraticTestObj::BeginOptimization(allowApproximations, enableRestraints);
         if (fail) throw 0;
      }
   };
   QuadraticTestObj first("first");
   FailingBegin second;
   MonteCarloObj optimizer("Opt");
   optimizer.AddRefinableObj(first);
   optimizer.AddRefinableObj(second);
   optimizer.AddGetCostFunctionValue(first, 0, 1);
   second.fail = true;
   long nbTrial = 300;
   EXPECT_THROW(optimizer.Optimize(nbTrial, true, 0), int);
   EXPECT_FALSE(first.IsBeingRefined());
   EXPECT_FALSE(second.IsBeingRefined());
   EXPECT_FALSE(optimizer.IsOptimizing());
}

namespace
{
// An object whose first BeginOptimization once armed waits (at most 30 s)
// until the test releases it, so that a test can act while a run is
// starting.
class SlowStartObj : public QuadraticTestObj
{
public:
   SlowStartObj() : QuadraticTestObj("slow start") {}
   void BeginOptimization(bool allowApproximations, bool enableRestraints) override
   {
      QuadraticTestObj::BeginOptimization(allowApproximations, enableRestraints);
      if (!armed || entered.exchange(true)) return;
      for (int i = 0; i < 300000 && !released; ++i)
         std::this_thread::sleep_for(std::chrono::microseconds(100));
   }
   // Waits until the run is inside the first BeginOptimization.
   void WaitUntilEntered() const
   {
      for (int i = 0; i < 300000 && !entered; ++i)
         std::this_thread::sleep_for(std::chrono::microseconds(100));
   }
   bool armed = false;
   std::atomic<bool> entered{false};
   std::atomic<bool> released{false};
};
} // namespace

// A stop asked for while the run starts (the objects preparing themselves)
// is not lost: annealing ends after its first trial, tempering at the end
// of its first cycle.
TEST(GlobalOptimRunControl, StopDuringASlowStartUpEndsTheRunAtItsFirstChance)
{
   struct Case
   {
      int algorithm;
      long nbTrialMade;
   };
   for (const Case& c :
        {Case{GLOBAL_OPTIM_SIMULATED_ANNEALING, 1}, Case{GLOBAL_OPTIM_PARALLEL_TEMPERING, 300}})
   {
      SCOPED_TRACE("algorithm " + std::to_string(c.algorithm));
      SlowStartObj obj;
      MonteCarloObj optimizer("Opt");
      optimizer.GetAlgorithmOption().SetChoice(c.algorithm);
      RefineWithCostFunction(optimizer, obj);
      obj.armed = true;
      std::thread stopper(
          [&]
          {
             obj.WaitUntilEntered();
             optimizer.StopAfterCycle();
             obj.released = true;
          });
      const long nbTrialAtStart = 30000;
      long nbTrial = nbTrialAtStart;
      CaptureStdout console;
      optimizer.Optimize(nbTrial, true, -1e9f);
      stopper.join();
      EXPECT_EQ(nbTrialAtStart - nbTrial, c.nbTrialMade);
      EXPECT_FALSE(optimizer.IsOptimizing());
   }
}

// While a run is in progress, a second Optimize of the same optimiser is
// refused with QuilmoreException, whether it comes from a cost function of
// the run or from another thread during the start-up, and changes nothing:
// the first run goes to its end.
TEST(GlobalOptimRunControl, ASecondRunIsRefusedAndChangesNothing)
{
   ScopedTempWorkingDir workingDir;
   {
      QuadraticTestObj obj("obj");
      MonteCarloObj optimizer("Opt");
      UseAnnealing(optimizer, ANNEALING_CONSTANT, 0.1f, 0.1f, 1, 1);
      RefineWithCostFunction(optimizer, obj);
      long innerNbTrial = 7;
      int nbRefused = 0;
      obj.onEvaluation = [&](long evaluation)
      {
         if (evaluation != 50) return;
         try
         {
            optimizer.Optimize(innerNbTrial, true, 0);
         }
         catch (const QuilmoreException&)
         {
            ++nbRefused;
         }
      };
      long nbTrial = 200;
      CaptureStdout console;
      optimizer.Optimize(nbTrial, true, -1e9f);
      EXPECT_EQ(nbRefused, 1);
      EXPECT_EQ(innerNbTrial, 7);
      EXPECT_EQ(nbTrial, 0);
      EXPECT_EQ(optimizer.GetTrial(), 201);
      EXPECT_EQ(obj.nbBegin, obj.nbEnd);
      EXPECT_FALSE(optimizer.IsOptimizing());
   }
   {
      SlowStartObj obj;
      MonteCarloObj optimizer("Opt");
      UseAnnealing(optimizer, ANNEALING_CONSTANT, 0.1f, 0.1f, 1, 1);
      RefineWithCostFunction(optimizer, obj);
      obj.armed = true;
      long secondNbTrial = 5;
      bool refused = false;
      std::thread second(
          [&]
          {
             obj.WaitUntilEntered();
             try
             {
                optimizer.Optimize(secondNbTrial, true, 0);
             }
             catch (const QuilmoreException&)
             {
                refused = true;
             }
             obj.released = true;
          });
      long nbTrial = 200;
      CaptureStdout console;
      optimizer.Optimize(nbTrial, true, -1e9f);
      second.join();
      EXPECT_TRUE(refused);
      EXPECT_EQ(secondNbTrial, 5);
      EXPECT_EQ(nbTrial, 0);
      // One for the cost function's preparation, one for the run.
      EXPECT_EQ(obj.nbBegin, 2);
      EXPECT_EQ(obj.nbEnd, 2);
   }
}

// A stop asked for during trial k of an annealing run ends the run after
// that trial.
TEST(GlobalOptimRunControl, AStopEndsAnnealingAfterTheTrialOfTheRequest)
{
   for (const long requestTrial : {1L, 2L, 299L, 300L, 3001L})
   {
      SCOPED_TRACE("stop asked for in trial " + std::to_string(requestTrial));
      QuadraticTestObj obj("obj");
      MonteCarloObj optimizer("SA");
      UseAnnealing(optimizer, ANNEALING_SMART, 1, 0.01f, 4, 0.25f);
      RefineWithCostFunction(optimizer, obj);
      obj.onEvaluation = [&](long)
      {
         if (optimizer.GetTrial() == requestTrial) optimizer.StopAfterCycle();
      };
      const long nbTrialAtStart = 100000;
      long nbTrial = nbTrialAtStart;
      CaptureStdout console;
      optimizer.Optimize(nbTrial, true, -1e9f);
      EXPECT_EQ(nbTrialAtStart - nbTrial, requestTrial);
   }
}

// Until every refined object has ended its optimisation the run is still in
// progress: no second run can begin while the objects are ending theirs.
TEST(GlobalOptimRunControl, TheRunIsReleasedOnlyAfterEveryObjectHasEnded)
{
   class EndWatchingObj : public QuadraticTestObj
   {
   public:
      explicit EndWatchingObj(const OptimizationObj& run) : QuadraticTestObj("obj"), watched(run) {}
      void EndOptimization() override
      {
         runningWhenEnding.push_back(watched.IsOptimizing());
         QuadraticTestObj::EndOptimization();
      }
      const OptimizationObj& watched;
      std::vector<bool> runningWhenEnding;
   };
   for (const int algorithm : {GLOBAL_OPTIM_SIMULATED_ANNEALING, GLOBAL_OPTIM_PARALLEL_TEMPERING})
   {
      MonteCarloObj optimizer("Opt");
      optimizer.GetAlgorithmOption().SetChoice(algorithm);
      EndWatchingObj obj(optimizer);
      RefineWithCostFunction(optimizer, obj);
      long nbTrial = 300;
      CaptureStdout console;
      optimizer.Optimize(nbTrial, true, 0);
      // The first end is the cost function's preparation, outside any run.
      EXPECT_EQ(obj.runningWhenEnding, (std::vector<bool>{false, true})) << algorithm;
      EXPECT_FALSE(optimizer.IsOptimizing());
   }
}

// An error raised in the middle of a run leaves the objects at the best
// configuration of the run, whose cost is the best cost; the error's
// emergency save has recorded where they stood when it was raised.
TEST(GlobalOptimRunControl, AfterAnErrorMidRunTheObjectsStandAtTheBestConfiguration)
{
   struct Case
   {
      const char* name;
      int algorithm;
      long nbTrialRetry; // annealing: a retry every so many trials
   };
   for (const Case& c : {Case{"annealing", GLOBAL_OPTIM_SIMULATED_ANNEALING, 0},
                         Case{"annealing with retries", GLOBAL_OPTIM_SIMULATED_ANNEALING, 400},
                         Case{"tempering", GLOBAL_OPTIM_PARALLEL_TEMPERING, 0}})
   {
      SCOPED_TRACE(c.name);
      ScopedTempWorkingDir workingDir;
      QuadraticTestObj obj("obj");
      MonteCarloObj optimizer("Opt");
      if (c.algorithm == GLOBAL_OPTIM_SIMULATED_ANNEALING)
         optimizer.SetAlgorithmSimulAnnealing(ANNEALING_SMART, 1, 0.01f, ANNEALING_SMART, 4, 0.25f,
                                              c.nbTrialRetry, -1, 0);
      RefineWithCostFunction(optimizer, obj);
      QuilSeedRandom(7);
      // The lowest cost of all configurations the run has compared.
      REAL lowestCost = 1e30f;
      obj.onEvaluation = [&](long evaluation)
      {
         if (evaluation == 1000) throw QuilmoreException("test: the cost cannot be computed");
         lowestCost = std::min(lowestCost, obj.QuadraticCost());
      };
      long nbTrial = 100000;
      CaptureStdout console;
      EXPECT_THROW(optimizer.Optimize(nbTrial, true, -1e9f), QuilmoreException);
      obj.onEvaluation = nullptr;
      EXPECT_EQ(optimizer.GetBestCost(), lowestCost);
      EXPECT_NEAR(obj.QuadraticCost(), optimizer.GetBestCost(), 1e-5);
      EXPECT_EQ(optimizer.GetCurrentCost(), optimizer.GetBestCost());
      EXPECT_FALSE(obj.IsBeingRefined());
      EXPECT_EQ(LinesStartingWith(console.linesWithoutTracker(),
                                  "Attempting to save Quilmore++ environment to file:")
                    .size(),
                1u);
      EXPECT_EQ(workingDir.entries().size(), 1u);
   }
}

// A caller that starts a run on another thread may ask for the stop before
// the run is claimed: the claim keeps that request (and only that kind),
// the run ends within its first trial or cycle, and the request is used up.
TEST(GlobalOptimRunControl, AStopKeptForTheNextClaimEndsThatRunAtOnce)
{
   struct Case
   {
      const char* algorithm;
      int choice;
      long trialsOfAStoppedRun; // one trial, or one cycle of 30 worlds x 10 trials
   } const cases[] = {{"annealing", GLOBAL_OPTIM_SIMULATED_ANNEALING, 1},
                      {"tempering", GLOBAL_OPTIM_PARALLEL_TEMPERING, 300}};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.algorithm);
      QuadraticTestObj obj("obj");
      MonteCarloObj optimizer("Opt");
      optimizer.GetAlgorithmOption().SetChoice(c.choice);
      RefineWithCostFunction(optimizer, obj);
      CaptureStdout console;

      optimizer.StopAfterCycle(); // no run claimed: dropped
      optimizer.StopAfterCycleOrAtNextClaim();
      long nbTrial = 100000000;
      optimizer.Optimize(nbTrial, true, 0);
      EXPECT_LE(100000000 - nbTrial, c.trialsOfAStoppedRun);

      // Used up by that claim: the next run goes to its end.
      nbTrial = 600;
      optimizer.Optimize(nbTrial, true, 0);
      EXPECT_EQ(nbTrial, 0);

      // Dropped before any claim took it.
      optimizer.StopAfterCycleOrAtNextClaim();
      optimizer.ClearStopAtNextClaim();
      nbTrial = 600;
      optimizer.Optimize(nbTrial, true, 0);
      EXPECT_EQ(nbTrial, 0);
   }
}
