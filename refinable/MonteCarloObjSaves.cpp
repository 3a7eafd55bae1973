// The periodic saves of the best configuration during a run.
#include "refinable/MonteCarloObjRun.h"

#include <iomanip>

#include "foundations/Debug.h"
#include "foundations/UtcTime.h"
#include "foundations/WholeFileSave.h" // the whole-file save for the periodic saves

namespace Quilmore
{
using namespace MonteCarloRun;

bool MonteCarloObj::IsBestConfigSaveDue(int saveChoice, int acceptCode, double elapsedSeconds,
                                        long lastSaveSeconds)
{
   const double sinceLastSave = elapsedSeconds - static_cast<double>(lastSaveSeconds);
   switch (saveChoice)
   {
   case BEST_CONFIG_SAVE_DAY:
      return sinceLastSave > 86400;
   case BEST_CONFIG_SAVE_HOUR:
      return sinceLastSave > 3600;
   case BEST_CONFIG_SAVE_10MN:
      return sinceLastSave > 600;
   case BEST_CONFIG_SAVE_NEW_BEST:
      return acceptCode == kNewBest;
   default:
      return false;
   }
}

std::string MonteCarloObj::BestConfigFileName(const std::string& optimizerName,
                                              const std::string& utcTimeStamp, REAL overallCost)
{
   // The name comes from the user or from a file: it must not lead the save
   // out of the working directory, nor hold characters a file name cannot.
   std::string fileName = optimizerName;
   for (char& c : fileName)
   {
      const unsigned char code = static_cast<unsigned char>(c);
      if (c == '/' || c == '\\' || code < 0x20 || code == 0x7f) c = '_';
   }
   DebugMessageStream costText;
   costText << "-Cost-" << std::fixed << std::setprecision(6) << static_cast<double>(overallCost);
   return fileName + utcTimeStamp + costText.str() + ".xml";
}

double MonteCarloObj::ElapsedSecondsForSaves(Chronometer& stopwatch) const
{
   return stopwatch.GetElapsedSeconds();
}

void MonteCarloObj::SaveBestConfigIfDue(RunState& run, int acceptCode, long setHoldingCurrentConfig)
{
   const int saveChoice = mSaveBestConfigOption.GetChoice();
   if (saveChoice == BEST_CONFIG_SAVE_NO) return;
   const double elapsedSeconds = ElapsedSecondsForSaves(run.stopwatch);
   if (!IsBestConfigSaveDue(saveChoice, acceptCode, elapsedSeconds, run.lastSaveSeconds)) return;
   run.lastSaveSeconds = static_cast<long>(elapsedSeconds);
   const std::string timeStamp = FormatUtcTimeNow("%Y-%m-%d_%H-%M-%S");
   // The file holds the best configuration.
   if (acceptCode != kNewBest) mRefParList.RestoreRefParSet(mBestParSetIndex);
   const std::string failure =
       SaveWholeFile(BestConfigFileName(mName, timeStamp, GetOverallCost()));
   // A full disk or a removed directory must not cost the user the run: the
   // next save may work, and the best configuration is still in memory.
   if (!failure.empty())
      WriteConsoleLine("MonteCarloObj::Optimize(): the periodic save failed, the run goes on: " +
                       failure);
   if (acceptCode != kNewBest) mRefParList.RestoreRefParSet(setHoldingCurrentConfig);
}

} // namespace Quilmore
