// The frame of a run, shared by both algorithms: start, end, the
// acceptance rule, the stop test and the console lines they share.
#include "refinable/MonteCarloObjRun.h"

#include <chrono>
#include <cmath>
#include <iomanip>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "refinable/GlobalOptimObj.h" // the window interface

namespace Quilmore
{
using namespace MonteCarloRun;

void MonteCarloObj::Optimize(long& nbTrial, bool silent, REAL finalCost)
{
   ClaimRun();
   OpenTrialBoundaryTasks();
   DebugMessageEnter(5, "MonteCarloObj::Optimize()");
   RunState run(nbTrial, silent, finalCost);
   try
   {
      for (long i = 0; i < mRefinedObjList.GetNb(); ++i)
         mRefinedObjList.GetObj(i).BeginOptimization(true, false);
      PrepareRefParList();
      if (!silent) mRefParList.Print();
      mTrial = 0;
      mRefParList.EraseAllParamSet();
      if (mHistorySaveOption.GetChoice() != HISTORY_SAVE_NONE) OpenHistoryFile(run);
      run.lastSaveSeconds = 0;
      NotifyNewBestConfig();
      if (mAlgorithmOption.GetChoice() == GLOBAL_OPTIM_SIMULATED_ANNEALING)
         RunSimulatedAnnealing(run);
      else if (mAlgorithmOption.GetChoice() == GLOBAL_OPTIM_PARALLEL_TEMPERING)
         RunParallelTempering(run);
   }
   catch (...)
   {
      // Whatever was thrown, the objects go back to the best configuration
      // of the run (the error's emergency save has already recorded where
      // they stood), then they and the optimiser leave the run.
      RestoreBestAfterError(run);
      EndRun(run, true);
      DebugMessageLeave(5, "MonteCarloObj::Optimize()");
      throw;
   }
   EndRun(run, false);
   DebugMessageLeave(5, "MonteCarloObj::Optimize()");
}

void MonteCarloObj::ClaimRun()
{
   // One test-and-set, so that of two callers (on two threads, or a cost
   // function that starts its own optimiser's run) only one runs.
   std::lock_guard<std::mutex> guard(mRunClaimMutex);
   bool idle = false;
   if (mIsOptimizing.compare_exchange_strong(idle, true))
   {
      // Cleared with the claim, not before: a request that came in as the
      // last run ended does not stop this one, and one made from now on,
      // during the start-up too, does; so does one kept for this claim.
      mStopAfterCycle.store(mStopAtNextClaim);
      mStopAtNextClaim = false;
      return;
   }
   throw QuilmoreException("MonteCarloObj::Optimize(): optimizer \"" + mName +
                           "\" is already running: a second run is refused");
}

void MonteCarloObj::KeepBestBeforeRestart(RunState& run)
{
   if (run.hasKeptBest && !(mBestCost < run.keptBestCost)) return;
   if (run.keptBestSetIndex < 0)
      run.keptBestSetIndex = mRefParList.CreateParamSet("MonteCarloObj:Overall best parameters");
   mRefParList.GetParamSet(run.keptBestSetIndex) = mRefParList.GetParamSet(mBestParSetIndex);
   run.keptBestCost = mBestCost;
   run.hasKeptBest = true;
}

bool MonteCarloObj::KeptBestWins(const RunState& run) const
{
   return run.hasKeptBest && run.keptBestCost < mBestCost;
}

void MonteCarloObj::ForgetObjectsDestroyedDuringRun(RunState& run, long finalSetIndex)
{
   OptimizationObj::ForgetObjectsDestroyedDuringRun(run.hasBestSet ? finalSetIndex : -1);
   // The run's sets held the destroyed objects' values too: the objects
   // left stand at the final configuration, which becomes the run's best.
   PrepareRefParList();
   mCurrentCost = mBestCost = GetOverallCost();
   mBestParSetIndex = mRefParList.CreateParamSet("MonteCarloObj:Best parameters");
   mLastParSetIndex = mRefParList.CreateParamSet("MonteCarloObj:Last parameters");
   run.hasBestSet = true;
   run.hasKeptBest = false;
}

void MonteCarloObj::RestoreBestAfterError(RunState& run)
{
   if (HasObjectsDestroyedDuringRun())
   {
      const long finalSetIndex = KeptBestWins(run) ? run.keptBestSetIndex : mBestParSetIndex;
      try
      {
         ForgetObjectsDestroyedDuringRun(run, finalSetIndex);
      }
      catch (...)
      {
         // Whatever failed after the objects were forgotten.
      }
      return;
   }
   // An error before the sets exist leaves nothing to go back to.
   if (!run.hasBestSet) return;
   try
   {
      const bool keptBestWins = KeptBestWins(run);
      mRefParList.RestoreRefParSet(keptBestWins ? run.keptBestSetIndex : mBestParSetIndex);
      if (keptBestWins) mBestCost = run.keptBestCost;
      // The cost is not computed again: computing it may be what failed.
      mCurrentCost = mBestCost;
   }
   catch (...)
   {
      // The error that ended the run travels on, not this one.
      WriteConsoleLine("MonteCarloObj::Optimize(): after the error, the objects could not be put "
                       "back at the best configuration of the run");
   }
}

void MonteCarloObj::EndRun(RunState& run, bool afterError)
{
   if (run.history.is_open()) run.history.close();
   // Destroyed during the start-up, or while no algorithm ran.
   OptimizationObj::ForgetObjectsDestroyedDuringRun(-1);
   try
   {
      for (long i = 0; i < mRefinedObjList.GetNb(); ++i)
      {
         if (!afterError)
         {
            mRefinedObjList.GetObj(i).EndOptimization();
            continue;
         }
         // The first error travels on; every object still ends its run.
         try
         {
            mRefinedObjList.GetObj(i).EndOptimization();
         }
         catch (...)
         {
         }
      }
   }
   catch (...)
   {
      ReleaseRun();
      throw;
   }
   ReleaseRun();
}

void MonteCarloObj::ReleaseRun()
{
   // The objects stand at the run's best and have ended their optimisation.
   RunRemainingTrialBoundaryTasks();
   // The running flag goes last: until every object has ended its
   // optimisation, a new run must not begin.
   mStopAfterCycle.store(false);
   mIsOptimizing.store(false);
   // An object destroyed while the run ended; from now on a destroyed
   // object is forgotten at once.
   OptimizationObj::ForgetObjectsDestroyedDuringRun(-1);
}

void MonteCarloObj::WriteElapsedTimeLine(RunState& run) const
{
   DebugMessageStream line;
   line << "Elapsed time : " << std::fixed << std::setprecision(2)
        << run.stopwatch.GetElapsedSeconds() << " s.";
   WriteConsoleLine(line.str());
}

void MonteCarloObj::RefreshTrialCountDisplay() const
{
   if (mpWXQuilObj != nullptr) mpWXQuilObj->UpdateDisplayNbTrial();
}

namespace
{
double SteadySeconds()
{
   return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
       .count();
}

void RunTasks(std::vector<std::function<void()>>& tasks)
{
   for (std::function<void()>& task : tasks)
   {
      // A task reports its own errors; one that throws all the same must
      // not end the run.
      try
      {
         task();
      }
      catch (...)
      {
         WriteConsoleLine("MonteCarloObj::Optimize(): a task handed to the run failed");
      }
   }
}
} // namespace

void MonteCarloObj::RefreshDisplay(RunState& run)
{
   const double start = SteadySeconds();
   UpdateDisplay();
   run.displayPacer.RecordRefresh(start, SteadySeconds());
   run.hasNewBestNotShown = false;
}

void MonteCarloObj::RefreshDisplayAtNewBest(RunState& run)
{
   if (run.displayPacer.IsDue(SteadySeconds()))
      RefreshDisplay(run);
   else
      run.hasNewBestNotShown = true;
}

long MonteCarloObj::BestOfRunSetIndex(const RunState& run) const
{
   return KeptBestWins(run) ? run.keptBestSetIndex : mBestParSetIndex;
}

void MonteCarloObj::ServeTrialBoundary(RunState& run, long setHoldingCurrentConfig)
{
   const bool displayDue = run.hasNewBestNotShown && run.displayPacer.IsDue(SteadySeconds());
   if (!displayDue && !HasTrialBoundaryTasks()) return;
   if (HasObjectsDestroyedDuringRun()) return;
   mRefParList.RestoreRefParSet(BestOfRunSetIndex(run));
   if (displayDue) RefreshDisplay(run);
   std::vector<std::function<void()>> tasks = TakeTrialBoundaryTasks();
   RunTasks(tasks);
   mRefParList.RestoreRefParSet(setHoldingCurrentConfig);
}

void MonteCarloObj::RunRemainingTrialBoundaryTasks()
{
   std::vector<std::function<void()>> tasks = CloseTrialBoundaryTasks();
   RunTasks(tasks);
}

} // namespace Quilmore
