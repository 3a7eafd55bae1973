// The windows' refreshes during a run come at a bounded rate, a new best
// that came too soon after the last refresh is shown at a later trial
// boundary, and tasks handed to a run are carried out between two trials
// with the objects at the best configuration.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "GlobalOptimTestObjects.h"
#include "refinable/DisplayRefreshPacer.h"
#include "refinable/GlobalOptimObj.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// x + 1 per trial; the cost -min(x, cap) makes trials 1 to cap new bests
// and every later one no better, so the best configuration is x = cap. Each
// cost takes costMicroseconds, and each refresh of the windows
// (UpdateDisplay) waitMilliseconds, as a GUI thread's rebuild would; the
// refreshes record x and the trial they came at.
class CappedStepObj : public StepTestObj
{
public:
   CappedStepObj(REAL cap, int costMicroseconds, int waitMilliseconds)
       : StepTestObj("capped"), mCap(cap), mCostMicroseconds(costMicroseconds),
         mWaitMilliseconds(waitMilliseconds)
   {
   }
   REAL GetCostFunctionValue(unsigned int) override
   {
      std::this_thread::sleep_for(std::chrono::microseconds(mCostMicroseconds));
      return -std::min(x, mCap);
   }
   void UpdateDisplay() const override
   {
      const auto start = std::chrono::steady_clock::now();
      std::this_thread::sleep_for(std::chrono::milliseconds(mWaitMilliseconds));
      const auto end = std::chrono::steady_clock::now();
      std::lock_guard<std::mutex> guard(mLock);
      refreshes.push_back({x, optimizer == nullptr ? 0 : optimizer->GetTrial(),
                           optimizer != nullptr && optimizer->IsOptimizing(), start, end});
   }

   struct Refresh
   {
      REAL x;
      long trial;
      bool duringRun;
      std::chrono::steady_clock::time_point start, end;
   };
   mutable std::vector<Refresh> refreshes;
   const MonteCarloObj* optimizer = nullptr;

private:
   REAL mCap;
   int mCostMicroseconds;
   int mWaitMilliseconds;
   mutable std::mutex mLock;
};

// The refreshes made while the run held the optimiser (adding the object
// before the run refreshes its window too).
std::vector<CappedStepObj::Refresh> RefreshesDuringRun(const CappedStepObj& obj)
{
   std::vector<CappedStepObj::Refresh> duringRun;
   for (const CappedStepObj::Refresh& refresh : obj.refreshes)
      if (refresh.duringRun) duringRun.push_back(refresh);
   return duringRun;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
   return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct PacedRun
{
   explicit PacedRun(CappedStepObj& obj) : optimizer("paced")
   {
      obj.optimizer = &optimizer;
      RefineWithCostFunction(optimizer, obj);
      UseAnnealing(optimizer, ANNEALING_CONSTANT, 1, 1, 1, 1);
   }
   MonteCarloObj optimizer;
};
} // namespace

TEST(DisplayRefreshPacer, NextRefreshWaitsTheLongerOfTheIntervalAndTwentyWaits)
{
   struct Case
   {
      double start, end, expectedNext;
   } const cases[] = {
       {0.0, 0.001, 0.101}, // a quick refresh: 0.1 s
       {1.0, 1.01, 1.21},   // a 10 ms wait: 20 x 10 ms
       {2.0, 2.0, 2.1},     // no wait at all
       {3.0, 2.5, 2.6},     // a clock that went back counts as no wait
   };
   for (const Case& c : cases)
   {
      DisplayRefreshPacer pacer;
      EXPECT_TRUE(pacer.IsDue(c.start)) << "the first refresh is always due";
      pacer.RecordRefresh(c.start, c.end);
      EXPECT_NEAR(pacer.GetNextAllowedSeconds(), c.expectedNext, 1e-9) << c.start;
      EXPECT_FALSE(pacer.IsDue(c.expectedNext - 1e-6));
      EXPECT_TRUE(pacer.IsDue(c.expectedNext + 1e-9));
   }
}

TEST(GlobalOptimDisplayPacing, EveryTrialANewBestRefreshesAtMostTenTimesASecond)
{
   // 4000 new bests in about 0.4 s, each asking for a refresh that waits
   // 10 ms: unpaced, the run would wait 40 s.
   CappedStepObj obj(1e6f, 100, 10);
   PacedRun run(obj);
   long nbTrial = 4000;
   const auto start = std::chrono::steady_clock::now();
   run.optimizer.Optimize(nbTrial, true, -1e30f);
   const double elapsed = SecondsSince(start);
   const std::vector<CappedStepObj::Refresh> refreshes = RefreshesDuringRun(obj);
   const long nbRefresh = static_cast<long>(refreshes.size());
   EXPECT_LE(nbRefresh, elapsed / DisplayRefreshPacer::kMinIntervalSeconds + 2) << elapsed;
   EXPECT_GE(nbRefresh, 2);
   // Between two paced refreshes (all but the end's, which must show the
   // final configuration whenever it comes) the run goes on for at least 20
   // times the last wait, so that waiting costs it under 5 % of its time.
   for (long i = 0; i + 2 < nbRefresh; ++i)
   {
      const auto& last = refreshes[static_cast<size_t>(i)];
      const auto& next = refreshes[static_cast<size_t>(i + 1)];
      const double waited = std::chrono::duration<double>(last.end - last.start).count();
      const double ranOn = std::chrono::duration<double>(next.start - last.end).count();
      EXPECT_GE(ranOn, 20 * waited - 1e-3) << "refresh " << i;
   }
   ASSERT_FALSE(refreshes.empty());
   EXPECT_EQ(refreshes.back().x, obj.x);
}

TEST(GlobalOptimDisplayPacing, ABestTooSoonAfterARefreshShowsAtALaterTrialBoundary)
{
   // New bests at trials 1 and 2 (x = 2 is the best), then 1 ms trials:
   // trial 1 refreshes, trial 2 is too soon, and about 0.1 s later a trial
   // boundary shows x = 2 while the run goes on from larger x.
   CappedStepObj obj(2, 1000, 0);
   PacedRun run(obj);
   long nbTrial = 400;
   run.optimizer.Optimize(nbTrial, true, -1e30f);
   const std::vector<CappedStepObj::Refresh> refreshes = RefreshesDuringRun(obj);
   ASSERT_GE(refreshes.size(), 3u);
   EXPECT_EQ(refreshes[0].x, 1);
   EXPECT_EQ(refreshes[1].x, 2);
   EXPECT_GT(refreshes[1].trial, 20) << "shown at once, not paced";
   EXPECT_EQ(refreshes.back().x, 2);
   // The run went on from where it stood, not from the best shown.
   EXPECT_GT(run.optimizer.GetTrial(), 300);
}

TEST(GlobalOptimDisplayPacing, TasksRunOnTheRunsThreadAtTheBestConfiguration)
{
   CappedStepObj obj(5, 200, 0);
   PacedRun run(obj);
   EXPECT_FALSE(run.optimizer.RunAtTrialBoundary([] { ADD_FAILURE() << "no run takes tasks"; }));

   std::atomic<bool> taskRan{false};
   std::thread::id taskThread;
   REAL xSeen = -1;
   std::thread::id runThread;
   std::thread worker(
       [&]
       {
          runThread = std::this_thread::get_id();
          long nbTrial = 3000;
          run.optimizer.Optimize(nbTrial, true, -1e30f);
       });
   while (!run.optimizer.IsOptimizing() || run.optimizer.GetTrial() < 50)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
   const bool taken = run.optimizer.RunAtTrialBoundary(
       [&]
       {
          taskThread = std::this_thread::get_id();
          xSeen = obj.x;
          taskRan = true;
       });
   worker.join();
   ASSERT_TRUE(taken);
   ASSERT_TRUE(taskRan.load());
   EXPECT_EQ(taskThread, runThread);
   EXPECT_EQ(xSeen, 5) << "the task saw the best configuration, not the moved one";
}

TEST(GlobalOptimDisplayPacing, NoTaskHandedToARunIsLost)
{
   // Every cost evaluation hands a task, the last ones after the last trial
   // boundary (the final cost of the run): those run at the run's end.
   MonteCarloObj optimizer("tasks");
   int nbHanded = 0;
   int nbRun = 0;
   ScriptedCostObj obj("scripted",
                       [&](long) -> REAL
                       {
                          if (optimizer.RunAtTrialBoundary([&] { ++nbRun; })) ++nbHanded;
                          return 1;
                       });
   RefineWithCostFunction(optimizer, obj);
   UseAnnealing(optimizer, ANNEALING_CONSTANT, 1, 1, 1, 1);
   long nbTrial = 50;
   optimizer.Optimize(nbTrial, true, -1e30f);
   EXPECT_GT(nbHanded, 50);
   EXPECT_EQ(nbRun, nbHanded);
   EXPECT_FALSE(optimizer.RunAtTrialBoundary([] {}));
}
