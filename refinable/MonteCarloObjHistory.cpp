// The history file of a run: every parameter of every trial it keeps.
#include "refinable/MonteCarloObjRun.h"

#include <locale>

#include "foundations/Debug.h"

namespace Quilmore
{
using namespace MonteCarloRun;

// Called once the parameter list is prepared, since the header takes its parameter names from it.
void MonteCarloObj::OpenHistoryFile(RunState& run)
{
   // Truncation means each run that opens this file replaces the history already in it.
   run.history.open(mHistoryFileName, std::ios::out | std::ios::trunc);
   if (!run.history.is_open())
   {
      WriteConsoleLine("MonteCarloObj::Optimize(): cannot open the history file \"" +
                       mHistoryFileName + "\": the run goes on without it");
      return;
   }
   // Keeps the decimal point and ungrouped digits whatever the global locale.
   run.history.imbue(std::locale::classic());
   run.history << "Trial World Accept OverallCost ";
   for (unsigned int i = 0; i < mNbCostFunction; ++i)
      run.history << "Cost ";
   for (long i = 0; i < mRefParList.GetNbParNotFixed(); ++i)
      run.history << mRefParList.GetParNotFixed(i).GetName() << " ";
   run.history << std::endl;
}

// An annealing trial calls this before undoing a rejected move, so the line holds the values
// tried, not those restored.
void MonteCarloObj::WriteHistoryLine(RunState& run, long world, int acceptCode)
{
   // Also covers a failed open: the run continues and each call returns here.
   if (!run.history.is_open()) return;
   const int mode = mHistorySaveOption.GetChoice();
   if (mode == HISTORY_SAVE_NEW_BEST && acceptCode != kNewBest) return;
   // A new best passes too, as only rejections are dropped.
   if (mode == HISTORY_SAVE_ACCEPTED && acceptCode == kRejected) return;
   std::ostream& line = run.history;
   line << mTrial << " " << world << " " << acceptCode << " " << GetOverallCost() << " ";
   for (unsigned int i = 0; i < mNbCostFunction; ++i)
      line << mpCostFunctionRefinableObj[i]->GetCostFunctionValue(
                  static_cast<unsigned int>(mCostFunctionId(i)))
           << " ";
   // Same order as the header's names, so columns match.
   for (long i = 0; i < mRefParList.GetNbParNotFixed(); ++i)
      line << " " << mRefParList.GetParNotFixed(i).GetHumanValue();
   line << std::endl;
}

} // namespace Quilmore
