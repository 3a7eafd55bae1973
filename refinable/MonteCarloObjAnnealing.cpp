// The simulated-annealing run.
#include "refinable/MonteCarloObjRun.h"

#include <cmath>

#include "foundations/Debug.h"

namespace Quilmore
{
using namespace MonteCarloRun;

namespace
{
// Schedules are updated every 300 trials.
constexpr long kAnnealingScheduleInterval = 300;

// "Smart" temperature of an annealing run: cooled by 2/3 above 30 %
// acceptance, heated by 1.5 below 10 %.
REAL SmartAnnealingTemperature(REAL temperature, double acceptanceRatio, REAL minValue,
                               REAL maxValue)
{
   return ClampToLimits(SmartStep(temperature, acceptanceRatio, 2. / 3., 1.5), minValue, maxValue);
}

// The value of an annealing schedule at trial t of a run of N trials;
// "Smart" is applied by the caller. "Constant" and unknown choices give the
// minimum.
REAL AnnealingScheduleValue(int schedule, REAL minValue, REAL maxValue, long trial, long nbTrial)
{
   const double t = static_cast<double>(trial);
   const double n = static_cast<double>(nbTrial);
   switch (schedule)
   {
   case ANNEALING_BOLTZMANN:
      return static_cast<REAL>(minValue * std::log(n) / std::log(t + 1));
   case ANNEALING_CAUCHY:
      return static_cast<REAL>(minValue * n / t);
   case ANNEALING_EXPONENTIAL:
      return static_cast<REAL>(maxValue *
                               std::pow(static_cast<double>(minValue) / maxValue, t / n));
   default:
      return minValue;
   }
}

// The integer part of count / total x 100, the acceptance percentage of the
// status lines.
long TruncatedPercentage(double count, double total)
{
   return static_cast<long>(count / total * 100);
}
} // namespace

void MonteCarloObj::RunSimulatedAnnealing(RunState& run)
{
   if (!run.silent)
   {
      WriteConsoleLine("Starting Simulated Annealing Optimization");
      DisplayReport();
   }
   StartAnnealing(run, false);
   const long nbTrial = run.nbTrialAtEntry;
   while (mTrial <= nbTrial)
   {
      if (mTrial % kAnnealingScheduleInterval == 1) UpdateAnnealingSchedules(run);
      const int acceptCode = AnnealingTrial(run);
      if (mTrial % kStatusInterval == 0) WriteAnnealingStatus(run);
      ++mTrial;
      --run.nbTrial;
      if (StopIsDue(run))
      {
         if (!run.silent) WriteConsoleText("\n\nRefinement Stopped.\n");
         break;
      }
      // The set that holds the parameters the next trial starts from: a due
      // save must put them back, the best configuration after a return to
      // it included.
      long setOfNextStart = mLastParSetIndex;
      if (mMaxNbTrialSinceBest > 0 && run.trialsSinceBest > mMaxNbTrialSinceBest)
      {
         ReturnToBestConfig(run);
         setOfNextStart = mBestParSetIndex;
      }
      if (mNbTrialRetry > 0 && mCurrentCost > mMinCostRetry && mTrial > mNbTrialRetry)
      {
         RetryAnnealing(run);
         continue;
      }
      ++run.trialsSinceBest;
      SaveBestConfigIfDue(run, acceptCode, setOfNextStart);
      ServeTrialBoundary(run, setOfNextStart);
   }
   EndAnnealing(run);
}

void MonteCarloObj::StartAnnealing(RunState& run, bool isRetry)
{
   if (isRetry)
   {
      // Same slots as a fresh start, and the overall best set survives.
      mCurrentCost = mBestCost = GetOverallCost();
      mRefParList.SaveRefParSet(mBestParSetIndex);
      mRefParList.SaveRefParSet(mLastParSetIndex);
   }
   else
   {
      mRefParList.EraseAllParamSet();
      mCurrentCost = mBestCost = GetOverallCost();
      mBestParSetIndex = mRefParList.CreateParamSet("MonteCarloObj:Best parameters");
      mLastParSetIndex = mRefParList.CreateParamSet("MonteCarloObj:Last parameters");
      run.hasBestSet = true;
   }
   run.statusCount = 0;
   run.scheduleCount = 0;
   run.trialsSinceBest = 0;
   mTemperature = SquareRootOfProduct(mTemperatureMin, mTemperatureMax);
   mMutationAmplitude = SquareRootOfProduct(mMutationAmplitudeMin, mMutationAmplitudeMax);
   run.stopwatch.Start();
   mTrial = 1;
}

void MonteCarloObj::UpdateAnnealingSchedules(RunState& run)
{
   DebugMessage(3, "-> Updating temperature and mutation amplitude.");
   // The acceptances of the 300 trials before the update.
   const double ratio = static_cast<double>(run.scheduleCount) / kAnnealingScheduleInterval;
   const int temperatureSchedule = mTemperatureScheduleOption.GetChoice();
   const int amplitudeSchedule = mMutationAmplitudeScheduleOption.GetChoice();
   if (temperatureSchedule == ANNEALING_SMART)
      mTemperature =
          SmartAnnealingTemperature(mTemperature, ratio, mTemperatureMin, mTemperatureMax);
   else
      mTemperature = AnnealingScheduleValue(temperatureSchedule, mTemperatureMin, mTemperatureMax,
                                            mTrial, run.nbTrialAtEntry);
   if (amplitudeSchedule == ANNEALING_SMART)
      mMutationAmplitude =
          SmartAmplitude(mMutationAmplitude, ratio, mMutationAmplitudeMin, mMutationAmplitudeMax);
   else
      mMutationAmplitude =
          AnnealingScheduleValue(amplitudeSchedule, mMutationAmplitudeMin, mMutationAmplitudeMax,
                                 mTrial, run.nbTrialAtEntry);
   if (temperatureSchedule == ANNEALING_SMART || amplitudeSchedule == ANNEALING_SMART)
      run.scheduleCount = 0;
}

int MonteCarloObj::AnnealingTrial(RunState& run)
{
   NewConfiguration(gpRefParTypeQuilmore);
   const REAL cost = GetOverallCost();
   int acceptCode = kRejected;
   // The parameter list may reach a destroyed object: the run stops here.
   if (HasObjectsDestroyedDuringRun()) return acceptCode;
   if (cost < mCurrentCost)
   {
      mCurrentCost = cost;
      mRefParList.SaveRefParSet(mLastParSetIndex);
      acceptCode = kAccepted;
      if (mCurrentCost < mBestCost)
      {
         acceptCode = kNewBest;
         mBestCost = mCurrentCost;
         NotifyNewBestConfig();
         mRefParList.SaveRefParSet(mBestParSetIndex);
         if (!run.silent)
         {
            DebugMessageStream line;
            line << "Trial :" << mTrial << " Temp=" << mTemperature
                 << " Mutation Ampl.: " << mMutationAmplitude << " NEW Best Cost=" << mBestCost;
            WriteConsoleLine(line.str());
         }
         run.trialsSinceBest = 0;
         RefreshDisplayAtNewBest(run);
      }
   }
   else if (IsAccepted(cost, mCurrentCost, mTemperature))
   {
      mCurrentCost = cost;
      mRefParList.SaveRefParSet(mLastParSetIndex);
      acceptCode = kAccepted;
   }
   if (acceptCode != kRejected)
   {
      ++run.statusCount;
      ++run.scheduleCount;
   }
   WriteHistoryLine(run, 0, acceptCode);
   if (acceptCode == kRejected) mRefParList.RestoreRefParSet(mLastParSetIndex);
   return acceptCode;
}

void MonteCarloObj::WriteAnnealingStatus(RunState& run)
{
   if (!run.silent)
   {
      DebugMessageStream line;
      line << "Trial :" << mTrial << " Temp=" << mTemperature
           << " Mutation Ampl.: " << mMutationAmplitude << " Best Cost=" << mBestCost
           << " Current Cost=" << mCurrentCost << " Accepting "
           << TruncatedPercentage(static_cast<double>(run.statusCount), kStatusInterval)
           << "% moves";
      WriteConsoleLine(line.str());
   }
   run.statusCount = 0;
   RefreshTrialCountDisplay();
}

void MonteCarloObj::ReturnToBestConfig(RunState& run)
{
   if (!run.silent)
   {
      DebugMessageStream line;
      line << run.trialsSinceBest << " trials since best configuration. Going back to Best config.";
      WriteConsoleLine(line.str());
   }
   // Only the values change: the next trial is still compared with the
   // current cost, and a rejected one goes back to the last accepted set.
   mRefParList.RestoreRefParSet(mBestParSetIndex);
   run.trialsSinceBest = 0;
}

void MonteCarloObj::RetryAnnealing(RunState& run)
{
   if (!run.silent)
   {
      DebugMessageStream line;
      line << mTrial << " trials done and still above" << mMinCostRetry
           << "Randomizing and restarting";
      WriteConsoleLine(line.str());
   }
   KeepBestBeforeRestart(run);
   RandomizeStartingConfig();
   StartAnnealing(run, true);
}

void MonteCarloObj::EndAnnealing(RunState& run)
{
   // The run ends on the best configuration it ever found, before a retry
   // or after it.
   if (KeptBestWins(run))
   {
      mRefParList.GetParamSet(mBestParSetIndex) = mRefParList.GetParamSet(run.keptBestSetIndex);
      mBestCost = run.keptBestCost;
   }
   if (HasObjectsDestroyedDuringRun()) ForgetObjectsDestroyedDuringRun(run, mBestParSetIndex);
   mRefParList.RestoreRefParSet(mBestParSetIndex);
   mCurrentCost = GetOverallCost();
   if (!run.silent)
   {
      DisplayReport();
      WriteElapsedTimeLine(run);
   }
}

} // namespace Quilmore
