// The frame of a run, shared by both algorithms: start, end, the
// acceptance rule, the stop test and the console lines they share.
#include "refinable/MonteCarloObjRun.h"

#include <cmath>
#include <iomanip>

#include "foundations/Debug.h"
#include "refinable/GlobalOptimObj.h" // the window interface

namespace Quilmore
{
using namespace MonteCarloRun;

void MonteCarloObj::Optimize(long& nbTrial, bool silent, REAL finalCost)
{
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
      // A request that came in as the last run ended must not stop this one.
      mStopAfterCycle.store(false);
      mIsOptimizing.store(true);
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
      // Whatever was thrown, the optimiser and its objects leave the run.
      EndRun(run, true);
      DebugMessageLeave(5, "MonteCarloObj::Optimize()");
      throw;
   }
   EndRun(run, false);
   DebugMessageLeave(5, "MonteCarloObj::Optimize()");
}

void MonteCarloObj::EndRun(RunState& run, bool afterError)
{
   mIsOptimizing.store(false);
   mStopAfterCycle.store(false);
   if (run.history.is_open()) run.history.close();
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

} // namespace Quilmore
