#include "refinable/MonteCarloObj.h"

#include <cmath>
#include <fstream>
#include <iomanip>
#include <limits>
#include <locale>
#include <utility>
#include <vector>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "foundations/Random.h"
#include "foundations/UtcTime.h"
#include "foundations/WholeFileSave.h" // the whole-file save for the periodic saves
#include "refinable/GlobalOptimObj.h"  // the window interface and the registry of all optimisers
#include "refinable/IO.h"

namespace Quilmore
{
namespace
{
// (r + 1) / 32767 of the acceptance tests is computed as (r + 1) times this.
constexpr double kInverseRandMax = 1.0 / 32767;

// Annealing: schedules are updated every 300 trials, a status line is
// written every 3000.
constexpr long kAnnealingScheduleInterval = 300;
constexpr long kStatusInterval = 3000;

// Tempering: 30 worlds, 10 trials per world and cycle.
constexpr long kNbWorld = 30;
constexpr long kNbTrialPerWorld = 10;

// Accept codes of a trial, for the history file and the periodic saves.
constexpr int kRejected = 0;
constexpr int kAccepted = 1;
constexpr int kNewBest = 2;

REAL SquareRootOfProduct(REAL a, REAL b)
{
   return static_cast<REAL>(std::sqrt(static_cast<double>(a) * static_cast<double>(b)));
}

REAL ClampToLimits(double value, REAL minValue, REAL maxValue)
{
   REAL clamped = static_cast<REAL>(value);
   if (clamped > maxValue) clamped = maxValue;
   if (clamped < minValue) clamped = minValue;
   return clamped;
}

// The "Smart" rule: the value times highFactor when more than 30 % of the
// trials were accepted, times lowFactor below 10 %.
double SmartStep(double value, double acceptanceRatio, double highFactor, double lowFactor)
{
   if (acceptanceRatio > 0.3) value *= highFactor;
   if (acceptanceRatio < 0.1) value *= lowFactor;
   return value;
}

// "Smart" amplitude: doubled above 30 % acceptance, halved below 10 %,
// kept within the limits.
REAL SmartAmplitude(REAL amplitude, double acceptanceRatio, REAL minValue, REAL maxValue)
{
   return ClampToLimits(SmartStep(amplitude, acceptanceRatio, 2, 0.5), minValue, maxValue);
}

// "Smart" temperature of an annealing run: cooled by 2/3 above 30 %
// acceptance, heated by 1.5 below 10 %.
REAL SmartAnnealingTemperature(REAL temperature, double acceptanceRatio, REAL minValue,
                               REAL maxValue)
{
   return ClampToLimits(SmartStep(temperature, acceptanceRatio, 2. / 3., 1.5), minValue, maxValue);
}

// "Smart" temperature of a tempering world: the same, with stronger steps
// for acceptances far from the aim.
REAL SmartTemperingTemperature(REAL temperature, double acceptanceRatio, REAL minValue,
                               REAL maxValue)
{
   double value = SmartStep(temperature, acceptanceRatio, 2. / 3., 1.5);
   if (acceptanceRatio > 0.8) value *= 0.5;
   if (acceptanceRatio > 0.95) value *= 0.5;
   if (acceptanceRatio < 0.04) value *= 2;
   if (acceptanceRatio < 0.01) value *= 2;
   return ClampToLimits(value, minValue, maxValue);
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

// The temperature of tempering world i under a schedule; world 0 of
// "Boltzmann" is infinitely hot (it accepts every move but the two highest
// draws).
REAL WorldTemperature(int schedule, long world, REAL minValue, REAL maxValue)
{
   const double i = static_cast<double>(world);
   switch (schedule)
   {
   case ANNEALING_BOLTZMANN:
      if (world == 0) return std::numeric_limits<REAL>::infinity();
      return static_cast<REAL>(minValue * std::log(30.) / std::log(i + 1));
   case ANNEALING_CAUCHY:
      return static_cast<REAL>(minValue * 30. / (i + 1));
   case ANNEALING_EXPONENTIAL:
      return static_cast<REAL>(maxValue *
                               std::pow(static_cast<double>(minValue) / maxValue, i / 29.));
   default:
      return SquareRootOfProduct(minValue, maxValue);
   }
}

// The mutation amplitude of tempering world i. The "Boltzmann" and "Cauchy"
// formulas divide by zero for world 0, which takes the amplitude of world 1,
// the largest the formula gives.
REAL WorldAmplitude(int schedule, long world, REAL minValue, REAL maxValue)
{
   const double i = static_cast<double>(world == 0 ? 1 : world);
   switch (schedule)
   {
   case ANNEALING_BOLTZMANN:
      return static_cast<REAL>(minValue * std::log(29.) / std::log(i + 1));
   case ANNEALING_CAUCHY:
      return static_cast<REAL>(minValue * 29. / i);
   case ANNEALING_EXPONENTIAL:
      return static_cast<REAL>(maxValue * std::pow(static_cast<double>(minValue) / maxValue,
                                                   static_cast<double>(world) / 29.));
   default:
      return SquareRootOfProduct(minValue, maxValue);
   }
}

// The integer part of count / total x 100, the acceptance percentage of the
// status lines.
long TruncatedPercentage(double count, double total)
{
   return static_cast<long>(count / total * 100);
}

} // namespace

// The state of one run of Optimize.
struct MonteCarloObj::RunState
{
   RunState(long& callerNbTrial, bool silentRun, REAL goalCost)
       : nbTrial(callerNbTrial), nbTrialAtEntry(callerNbTrial), silent(silentRun),
         finalCost(goalCost)
   {
   }
   // The caller's count, decremented after every trial.
   long& nbTrial;
   // N: the length of the run; the loops use it, not the live count.
   const long nbTrialAtEntry;
   const bool silent;
   const REAL finalCost;
   std::ofstream history;
   // Started at the start of the run (and by an annealing retry).
   Chronometer stopwatch;
   // Stopwatch reading at the last periodic save, whole seconds.
   long lastSaveSeconds = 0;
   // Annealing: acceptances since the last status line and since the last
   // schedule update; trials since the last new best (or return to it).
   long statusCount = 0;
   long scheduleCount = 0;
   long trialsSinceBest = 0;
   // Annealing: the best configuration of the runs before a retry.
   bool hasKeptBest = false;
   REAL keptBestCost = 0;
   long keptBestSetIndex = -1;
};

// The thirty worlds of a tempering run. Temperatures and amplitudes belong
// to the world index; configurations (saved sets) and costs move between
// worlds.
struct MonteCarloObj::TemperingWorlds
{
   TemperingWorlds()
       : temperature(kNbWorld), amplitude(kNbWorld), cost(kNbWorld), parSet(kNbWorld),
         acceptCount(kNbWorld)
   {
   }
   QuilVector<REAL> temperature;
   QuilVector<REAL> amplitude;
   QuilVector<REAL> cost;
   QuilVector<long> parSet;
   // Accepted trials since the last display.
   QuilVector<long> acceptCount;
   long lastNewBestTrial = 0;
   long revertCount = 0;
   // The best configuration from before the random restarts.
   bool hasKeptBest = false;
   REAL keptBestCost = -1;
   long keptBestSetIndex = -1;
   bool displayDue = false;
};

//------------------------------------------------------------------------------
// Construction and options

MonteCarloObj::MonteCarloObj(const std::string& name) : MonteCarloObj(name, 1, 0.000001f, 8, 0.125f)
{
   Construct("MonteCarloObj::MonteCarloObj()", true);
}

MonteCarloObj::MonteCarloObj(const char* name) : MonteCarloObj(std::string(name ? name : "")) {}

MonteCarloObj::MonteCarloObj(bool internalUseOnly)
    : MonteCarloObj(std::string(), 0.03f, 0.003f, 16, 0.125f)
{
   Construct("MonteCarloObj::MonteCarloObj(bool)", !internalUseOnly);
}

MonteCarloObj::MonteCarloObj(const std::string& name, REAL temperatureMax, REAL temperatureMin,
                             REAL mutationAmplitudeMax, REAL mutationAmplitudeMin)
    : OptimizationObj(name), mAlgorithmOption(), mCurrentCost(-1), mHistorySaveOption(),
      mHistoryFileName("GlobalOptim_history.out"), mLastParSetIndex(-1), mTemperature(0),
      mTemperatureMax(temperatureMax), mTemperatureMin(temperatureMin),
      mTemperatureScheduleOption(), mMutationAmplitude(0),
      mMutationAmplitudeMax(mutationAmplitudeMax), mMutationAmplitudeMin(mutationAmplitudeMin),
      mMutationAmplitudeScheduleOption(), mNbTrialRetry(0), mMinCostRetry(0),
      mMaxNbTrialSinceBest(0), mpWXQuilObj(nullptr)
{
}

void MonteCarloObj::Construct(const char* debugText, bool registerInGlobalList)
{
   DebugMessageEnter(5, debugText);
   InitOptions();
   mAlgorithmOption.SetChoice(GLOBAL_OPTIM_PARALLEL_TEMPERING);
   mTemperatureScheduleOption.SetChoice(ANNEALING_SMART);
   mMutationAmplitudeScheduleOption.SetChoice(ANNEALING_EXPONENTIAL);
   // The registry asks for the window (WXCreate) when it has one.
   if (registerInGlobalList) GetOptimizationObjRegistry().Register(*this);
   InitRandomSeedFromTime();
   DebugMessageLeave(5, debugText);
}

MonteCarloObj::~MonteCarloObj()
{
   // Here, while WXGet still answers for a registry window.
   GetOptimizationObjRegistry().DeRegister(*this);
}

const std::string& MonteCarloObj::GetClassName() const
{
   static const std::string className("MonteCarloObj");
   return className;
}

void MonteCarloObj::InitOptions()
{
   DebugMessage(5, "MonteCarloObj::InitOptions()");
   OptimizationObj::InitOptions();
   // Shared by all optimisers; the options keep pointers to them.
   static const std::string algorithmName("Algorithm");
   static const std::string algorithmChoices[2] = {"Simulated Annealing", "Parallel Tempering"};
   static const std::string temperatureScheduleName("Temperature Schedule");
   static const std::string amplitudeScheduleName("Displacement Amplitude Schedule");
   static const std::string scheduleChoices[5] = {"Constant", "Boltzmann", "Cauchy", "Exponential",
                                                  "Smart"};
   static const std::string historyName("Save evolution of all parameters (for tests ONLY!!!)");
   static const std::string historyChoices[4] = {
       "No (highly recommended)", "Every new best configuration", "Every accepted configuration",
       "Every configuration"};
   mAlgorithmOption.Init(2, &algorithmName, algorithmChoices);
   mTemperatureScheduleOption.Init(5, &temperatureScheduleName, scheduleChoices);
   mMutationAmplitudeScheduleOption.Init(5, &amplitudeScheduleName, scheduleChoices);
   mHistorySaveOption.Init(4, &historyName, historyChoices);
   DebugMessage(5, "MonteCarloObj::InitOptions():End");
}

void MonteCarloObj::SetAlgorithmSimulAnnealing(int temperatureSchedule, REAL temperatureMax,
                                               REAL temperatureMin, int mutationAmplitudeSchedule,
                                               REAL mutationAmplitudeMax, REAL mutationAmplitudeMin,
                                               long nbTrialRetry, REAL minCostRetry,
                                               long maxNbTrialSinceBest)
{
   DebugMessage(5, "MonteCarloObj::SetAlgorithmSimulAnnealing()");
   mAlgorithmOption.SetChoice(GLOBAL_OPTIM_SIMULATED_ANNEALING);
   mTemperatureMax = temperatureMax;
   mTemperatureMin = temperatureMin;
   mTemperatureScheduleOption.SetChoice(temperatureSchedule);
   mMutationAmplitudeMax = mutationAmplitudeMax;
   mMutationAmplitudeMin = mutationAmplitudeMin;
   mMutationAmplitudeScheduleOption.SetChoice(mutationAmplitudeSchedule);
   mNbTrialRetry = nbTrialRetry;
   mMinCostRetry = minCostRetry;
   mMaxNbTrialSinceBest = maxNbTrialSinceBest;
   DebugMessage(3, "MonteCarloObj::SetAlgorithmSimulAnnealing():End");
}

//------------------------------------------------------------------------------
// The frame of a run

void MonteCarloObj::NewConfiguration(const RefParType* type)
{
   DebugMessageEnter(4, "MonteCarloObj::NewConfiguration()");
   const long nbObject = mRefinedObjList.GetNb();
   for (long i = 0; i < nbObject; ++i)
      mRefinedObjList.GetObj(i).ClearRandomMoveFlag();
   for (long i = 0; i < nbObject; ++i)
      mRefinedObjList.GetObj(i).GlobalOptRandomMove(mMutationAmplitude, type);
   DebugMessageLeave(4, "MonteCarloObj::NewConfiguration()");
}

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

bool MonteCarloObj::IsAccepted(REAL cost, REAL referenceCost, REAL temperature)
{
   if (cost < referenceCost) return true;
   const int draw = QuilRand();
   // A cost that is not a number fails both comparisons: rejected.
   return std::log((draw + 1) * kInverseRandMax) <
          -(static_cast<double>(cost) - static_cast<double>(referenceCost)) / temperature;
}

bool MonteCarloObj::StopIsDue(const RunState& run) const
{
   return mBestCost < run.finalCost || mStopAfterCycle.load(std::memory_order_relaxed);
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

//------------------------------------------------------------------------------
// History file and periodic saves

void MonteCarloObj::OpenHistoryFile(RunState& run)
{
   run.history.open(mHistoryFileName, std::ios::out | std::ios::trunc);
   if (!run.history.is_open())
   {
      WriteConsoleLine("MonteCarloObj::Optimize(): cannot open the history file \"" +
                       mHistoryFileName + "\": the run goes on without it");
      return;
   }
   run.history.imbue(std::locale::classic());
   run.history << "Trial World Accept OverallCost ";
   for (unsigned int i = 0; i < mNbCostFunction; ++i)
      run.history << "Cost ";
   for (long i = 0; i < mRefParList.GetNbParNotFixed(); ++i)
      run.history << mRefParList.GetParNotFixed(i).GetName() << " ";
   run.history << std::endl;
}

void MonteCarloObj::WriteHistoryLine(RunState& run, long world, int acceptCode)
{
   if (!run.history.is_open()) return;
   const int mode = mHistorySaveOption.GetChoice();
   if (mode == HISTORY_SAVE_NEW_BEST && acceptCode != kNewBest) return;
   if (mode == HISTORY_SAVE_ACCEPTED && acceptCode == kRejected) return;
   std::ostream& line = run.history;
   line << mTrial << " " << world << " " << acceptCode << " " << GetOverallCost() << " ";
   for (unsigned int i = 0; i < mNbCostFunction; ++i)
      line << mpCostFunctionRefinableObj[i]->GetCostFunctionValue(
                  static_cast<unsigned int>(mCostFunctionId(i)))
           << " ";
   for (long i = 0; i < mRefParList.GetNbParNotFixed(); ++i)
      line << " " << mRefParList.GetParNotFixed(i).GetHumanValue();
   line << std::endl;
}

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
   if (!failure.empty()) throw QuilmoreException(failure);
   if (acceptCode != kNewBest) mRefParList.RestoreRefParSet(setHoldingCurrentConfig);
}

//------------------------------------------------------------------------------
// Simulated annealing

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
         UpdateDisplay();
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
   KeepOverallBest(run);
   RandomizeStartingConfig();
   StartAnnealing(run, true);
}

void MonteCarloObj::KeepOverallBest(RunState& run)
{
   if (run.hasKeptBest && !(mBestCost < run.keptBestCost)) return;
   if (run.keptBestSetIndex < 0)
      run.keptBestSetIndex = mRefParList.CreateParamSet("MonteCarloObj:Overall best parameters");
   mRefParList.GetParamSet(run.keptBestSetIndex) = mRefParList.GetParamSet(mBestParSetIndex);
   run.keptBestCost = mBestCost;
   run.hasKeptBest = true;
}

void MonteCarloObj::EndAnnealing(RunState& run)
{
   // The run ends on the best configuration it ever found, before a retry
   // or after it.
   if (run.hasKeptBest && run.keptBestCost < mBestCost)
   {
      mRefParList.GetParamSet(mBestParSetIndex) = mRefParList.GetParamSet(run.keptBestSetIndex);
      mBestCost = run.keptBestCost;
   }
   mRefParList.RestoreRefParSet(mBestParSetIndex);
   mCurrentCost = GetOverallCost();
   if (!run.silent)
   {
      DisplayReport();
      WriteElapsedTimeLine(run);
   }
}

//------------------------------------------------------------------------------
// Parallel tempering

void MonteCarloObj::RunParallelTempering(RunState& run)
{
   if (!run.silent) WriteConsoleLine("Starting Parallel Tempering Optimization");
   TemperingWorlds worlds;
   StartTempering(run, worlds);
   const long nbTrial = run.nbTrialAtEntry;
   while (mTrial < nbTrial)
   {
      for (long world = 0; world < kNbWorld; ++world)
         RunWorldTrials(run, worlds, world);
      ExchangeWorlds(worlds);
      if (worlds.displayDue) DisplayAndAdaptWorlds(run, worlds);
      if (StopIsDue(run))
      {
         if (!run.silent)
         {
            DebugMessageStream text;
            text << "\n\nRefinement Stopped:" << mBestCost << "\n";
            WriteConsoleText(text.str());
         }
         break;
      }
   }
   EndTempering(run, worlds);
}

void MonteCarloObj::StartTempering(RunState& run, TemperingWorlds& worlds)
{
   SetWorldSchedules(worlds);
   mCurrentCost = mBestCost = GetOverallCost();
   for (long world = 0; world < kNbWorld; ++world)
   {
      worlds.cost(world) = mCurrentCost;
      worlds.parSet(world) = mRefParList.CreateParamSet("");
      worlds.acceptCount(world) = 0;
   }
   mBestParSetIndex = mRefParList.CreateParamSet("MonteCarloObj:Best parameters");
   mLastParSetIndex = mRefParList.CreateParamSet("MonteCarloObj:Last parameters");
   ListGeneGroups(run);
   worlds.lastNewBestTrial = 0;
   worlds.revertCount = 0;
   worlds.hasKeptBest = false;
   worlds.keptBestCost = -1;
   worlds.keptBestSetIndex = mRefParList.CreateParamSet("");
   worlds.displayDue = false;
   run.stopwatch.Start();
}

void MonteCarloObj::SetWorldSchedules(TemperingWorlds& worlds)
{
   const int temperatureSchedule = mTemperatureScheduleOption.GetChoice();
   const int amplitudeSchedule = mMutationAmplitudeScheduleOption.GetChoice();
   DebugMessageStream text;
   for (long world = 0; world < kNbWorld; ++world)
   {
      worlds.temperature(world) =
          WorldTemperature(temperatureSchedule, world, mTemperatureMin, mTemperatureMax);
      worlds.amplitude(world) =
          WorldAmplitude(amplitudeSchedule, world, mMutationAmplitudeMin, mMutationAmplitudeMax);
   }
   // Written whatever silent says.
   for (long world = 0; world < kNbWorld; ++world)
      text << worlds.temperature(world) << "\n";
   text << "\n";
   for (long world = 0; world < kNbWorld; ++world)
      text << worlds.amplitude(world) << "\n";
   text << "\n";
   WriteConsoleText(text.str());
}

void MonteCarloObj::ListGeneGroups(RunState& run)
{
   QuilVector<unsigned int> geneGroups(mRefParList.GetNbPar());
   geneGroups = 0u;
   unsigned int nextGroup = 1;
   for (long i = 0; i < mRecursiveRefinedObjList.GetNb(); ++i)
      mRecursiveRefinedObjList.GetObj(i).GetGeneGroup(mRefParList, geneGroups, nextGroup);
   for (long i = 0; i < mRefParList.GetNbPar(); ++i)
   {
      if (!run.silent)
      {
         DebugMessageStream prefix;
         prefix << "Gene Group:" << geneGroups(i) << " :";
         WriteConsoleText(prefix.str());
      }
      mRefParList.GetPar(i).Print();
   }
}

void MonteCarloObj::RunWorldTrials(RunState& run, TemperingWorlds& worlds, long world)
{
   mRefParList.RestoreRefParSet(worlds.parSet(world));
   mMutationAmplitude = worlds.amplitude(world);
   mTemperature = worlds.temperature(world);
   for (long trial = 0; trial < kNbTrialPerWorld; ++trial)
   {
      mRefParList.SaveRefParSet(mLastParSetIndex);
      NewConfiguration(gpRefParTypeQuilmore);
      const REAL cost = GetOverallCost();
      int acceptCode = kRejected;
      if (cost < worlds.cost(world))
      {
         worlds.cost(world) = cost;
         mRefParList.SaveRefParSet(worlds.parSet(world));
         acceptCode = kAccepted;
         if (cost < mBestCost)
         {
            acceptCode = kNewBest;
            RecordTemperingNewBest(run, worlds, world);
         }
      }
      else if (IsAccepted(cost, worlds.cost(world), mTemperature))
      {
         worlds.cost(world) = cost;
         mRefParList.SaveRefParSet(worlds.parSet(world));
         acceptCode = kAccepted;
      }
      if (acceptCode != kRejected) ++worlds.acceptCount(world);
      WriteHistoryLine(run, world, acceptCode);
      // After a save the parameters go back to the world's configuration:
      // the accepted one, which the world's set and cost describe.
      SaveBestConfigIfDue(run, acceptCode, worlds.parSet(world));
      if (acceptCode == kRejected) mRefParList.RestoreRefParSet(mLastParSetIndex);
      ++mTrial;
      --run.nbTrial;
      if (mTrial % kStatusInterval == 0) worlds.displayDue = true;
   }
}

void MonteCarloObj::RecordTemperingNewBest(RunState& run, TemperingWorlds& worlds, long world)
{
   mBestCost = worlds.cost(world);
   NotifyNewBestConfig();
   mRefParList.SaveRefParSet(mBestParSetIndex);
   if (!run.silent)
   {
      DebugMessageStream line;
      line << "->Trial :" << mTrial << " World=" << world << " Temp=" << mTemperature
           << " Mutation Ampl.: " << mMutationAmplitude << " NEW Best Cost=" << mBestCost;
      WriteConsoleLine(line.str());
   }
   worlds.lastNewBestTrial = mTrial;
   if (!run.silent) DisplayReport();
   UpdateDisplay();
}

void MonteCarloObj::ExchangeWorlds(TemperingWorlds& worlds)
{
   for (long k = 1; k < kNbWorld; ++k)
   {
      const int draw = QuilRand();
      const double costDifference =
          static_cast<double>(worlds.cost(k)) - static_cast<double>(worlds.cost(k - 1));
      if (!(costDifference / worlds.temperature(k) > std::log((draw + 1) * kInverseRandMax)))
         continue;
      // The configurations move with their sets: exchanging the set indices
      // exchanges the two worlds' parameter values without copying them.
      const long set = worlds.parSet(k);
      worlds.parSet(k) = worlds.parSet(k - 1);
      worlds.parSet(k - 1) = set;
      const REAL cost = worlds.cost(k);
      worlds.cost(k) = worlds.cost(k - 1);
      worlds.cost(k - 1) = cost;
   }
}

void MonteCarloObj::DisplayAndAdaptWorlds(RunState& run, TemperingWorlds& worlds)
{
   worlds.displayDue = false;
   // count / 3000 is then the acceptance ratio over the 100 trials of each
   // world since the last display.
   worlds.acceptCount *= 30;
   if (!run.silent) WriteWorldStatus(run, worlds);
   AdaptSmartWorldSchedules(worlds);
   worlds.acceptCount = 0;
   if (mMaxNbTrialSinceBest > 0 && mTrial - worlds.lastNewBestTrial > mMaxNbTrialSinceBest)
   {
      if (worlds.revertCount == 2)
         RestartWorldsFromRandomConfig(run, worlds);
      else
         RevertWorldsToBestConfig(run, worlds);
   }
   RefreshTrialCountDisplay();
}

void MonteCarloObj::WriteWorldStatus(RunState& run, TemperingWorlds& worlds)
{
   DebugMessageStream header;
   header << "Trial :" << mTrial << " Best Cost=" << mBestCost << " ";
   header << "Elapsed time : " << std::fixed << std::setprecision(2)
          << run.stopwatch.GetElapsedSeconds() << " s.\n";
   DebugMessageStream worldLines;
   for (long world = 0; world < kNbWorld; ++world)
      worldLines << "   World :" << world << " Temp.: " << worlds.temperature(world)
                 << " Mutation Ampl.: " << worlds.amplitude(world)
                 << " Current Cost=" << worlds.cost(world) << " Accepting "
                 << static_cast<long>(worlds.acceptCount(world) * (1. / kStatusInterval) * 100)
                 << "% moves \n";
   WriteConsoleText(header.str() + worldLines.str());
}

void MonteCarloObj::AdaptSmartWorldSchedules(TemperingWorlds& worlds)
{
   const bool smartAmplitude = mMutationAmplitudeScheduleOption.GetChoice() == ANNEALING_SMART;
   const bool smartTemperature = mTemperatureScheduleOption.GetChoice() == ANNEALING_SMART;
   for (long world = 0; world < kNbWorld; ++world)
   {
      const double ratio = static_cast<double>(worlds.acceptCount(world)) / kStatusInterval;
      if (smartAmplitude)
         worlds.amplitude(world) = SmartAmplitude(worlds.amplitude(world), ratio,
                                                  mMutationAmplitudeMin, mMutationAmplitudeMax);
      if (smartTemperature)
         worlds.temperature(world) = SmartTemperingTemperature(worlds.temperature(world), ratio,
                                                               mTemperatureMin, mTemperatureMax);
   }
}

void MonteCarloObj::WriteStallLine(RunState& run, const char* action) const
{
   if (run.silent) return;
   DebugMessageStream text;
   text << "\nMore than " << mMaxNbTrialSinceBest << "trials since best!:" << action << "\n";
   WriteConsoleText(text.str());
}

void MonteCarloObj::RevertWorldsToBestConfig(RunState& run, TemperingWorlds& worlds)
{
   WriteStallLine(run, " reverting all worlds to best config");
   // The world costs are left as they were.
   for (long world = 0; world < kNbWorld; ++world)
      mRefParList.GetParamSet(worlds.parSet(world)) = mRefParList.GetParamSet(mBestParSetIndex);
   worlds.lastNewBestTrial = mTrial;
   ++worlds.revertCount;
}

void MonteCarloObj::RestartWorldsFromRandomConfig(RunState& run, TemperingWorlds& worlds)
{
   WriteStallLine(run, " Again!!! Restart from random config");
   // A flag, not the sign of the cost: a kept cost of exactly 0 counts.
   if (!worlds.hasKeptBest || mBestCost < worlds.keptBestCost)
   {
      worlds.keptBestCost = mBestCost;
      mRefParList.GetParamSet(worlds.keptBestSetIndex) = mRefParList.GetParamSet(mBestParSetIndex);
      worlds.hasKeptBest = true;
   }
   RandomizeStartingConfig();
   const REAL cost = GetOverallCost();
   mCurrentCost = cost;
   mBestCost = cost;
   for (long world = 0; world < kNbWorld; ++world)
   {
      worlds.cost(world) = mCurrentCost;
      mRefParList.SaveRefParSet(worlds.parSet(world));
   }
   mRefParList.SaveRefParSet(mBestParSetIndex);
}

void MonteCarloObj::EndTempering(RunState& run, TemperingWorlds& worlds)
{
   if (!run.silent) DisplayReport();
   const bool keptBestWins = worlds.hasKeptBest && worlds.keptBestCost < mBestCost;
   mRefParList.RestoreRefParSet(keptBestWins ? worlds.keptBestSetIndex : mBestParSetIndex);
   mCurrentCost = GetOverallCost();
   if (!run.silent)
   {
      DisplayCostFunctionReport();
      DebugMessageStream line;
      line << "Overall cost:" << mCurrentCost << "(" << mBestCost << ")";
      WriteConsoleLine(line.str());
      WriteElapsedTimeLine(run);
   }
   // The best cost of the run is that of the configuration it ends on,
   // found before a random restart or after it (the lines above show the
   // cost of the last restart's best in parentheses).
   if (keptBestWins) mBestCost = worlds.keptBestCost;
   UpdateDisplay();
}

//------------------------------------------------------------------------------
// XML element

void MonteCarloObj::XMLOutput(std::ostream& os, int indent) const
{
   DebugMessageEnter(5, "MonteCarloObj::XMLOutput():" << mName);
   XMLQuilTag element("GlobalOptimObj");
   element.AddAttribute("Name", mName);
   WriteXMLIndentation(os, indent);
   os << element << "\n";
   mAlgorithmOption.XMLOutput(os, indent + 1);
   os << "\n";
   mTemperatureScheduleOption.XMLOutput(os, indent + 1);
   os << "\n";
   WriteLimitsElement(os, indent + 1, "TempMaxMin", mTemperatureMax, mTemperatureMin);
   mMutationAmplitudeScheduleOption.XMLOutput(os, indent + 1);
   os << "\n";
   WriteLimitsElement(os, indent + 1, "MutationMaxMin", mMutationAmplitudeMax,
                      mMutationAmplitudeMin);
   for (long i = 0; i < mRefinedObjList.GetNb(); ++i)
   {
      const RefinableObj& obj = mRefinedObjList.GetObj(i);
      XMLQuilTag tag("RefinedObject", false, true);
      tag.AddAttribute("ObjectType", obj.GetClassName());
      tag.AddAttribute("ObjectName", obj.GetName());
      WriteXMLIndentation(os, indent + 1);
      os << tag << "\n";
   }
   for (unsigned int i = 0; i < mNbCostFunction; ++i)
   {
      const RefinableObj& obj = *mpCostFunctionRefinableObj[i];
      const int id = mCostFunctionId(i);
      XMLQuilTag tag("CostFunction", false, true);
      tag.AddAttribute("ObjectType", obj.GetClassName());
      tag.AddAttribute("ObjectName", obj.GetName());
      tag.AddAttribute("FunctionId", std::to_string(id));
      tag.AddAttribute("FunctionName", obj.GetCostFunctionName(static_cast<unsigned int>(id)));
      tag.AddAttribute("Weight", FormatXMLNumber(mCostFunctionWeight(i)));
      WriteXMLIndentation(os, indent + 1);
      os << tag << "\n";
   }
   element.SetIsEndTag(true);
   WriteXMLIndentation(os, indent);
   os << element << "\n";
   DebugMessageLeave(5, "MonteCarloObj::XMLOutput():" << mName);
}

void MonteCarloObj::WriteLimitsElement(std::ostream& os, int depth, const char* tagName,
                                       REAL maxValue, REAL minValue)
{
   XMLQuilTag tag(tagName);
   // Formatted here, so that flags an earlier formatter left on the stream
   // change nothing.
   const std::string numbers = FormatXMLNumber(maxValue) + " " + FormatXMLNumber(minValue);
   WriteXMLIndentation(os, depth);
   os << tag << numbers;
   tag.SetIsEndTag(true);
   os << tag << "\n";
}

void MonteCarloObj::XMLInput(std::istream& is, const XMLQuilTag& startTag)
{
   DebugMessageEnter(5, "MonteCarloObj::XMLInput():" << mName);
   std::string name;
   if (startTag.FindAttribute("Name", name)) SetName(name);
   for (;;)
   {
      XMLQuilTag tag;
      is >> tag;
      if (tag.GetName() == "GlobalOptimObj" && tag.IsEndTag()) break;
      if (!is)
         throw QuilmoreException("MonteCarloObj::XMLInput(): the input ends inside the "
                                 "GlobalOptimObj element of optimizer \"" +
                                 mName + "\"");
      ReadChildElement(is, tag);
   }
   DebugMessageLeave(5, "MonteCarloObj::Exit():" << mName);
   UpdateDisplay();
}

void MonteCarloObj::ReadChildElement(std::istream& is, const XMLQuilTag& tag)
{
   const std::string& tagName = tag.GetName();
   if (tag.IsEndTag()) return;
   if (tagName == "Option")
   {
      const std::string optionName = tag.GetAttributeValueOrEmpty("Name");
      for (RefObjOpt* option :
           {&mAlgorithmOption, &mTemperatureScheduleOption, &mMutationAmplitudeScheduleOption})
         if (option->GetName() == optionName) option->XMLInput(is, tag);
   }
   else if (tagName == "TempMaxMin")
      ReadLimitsElement(is, tag, mTemperatureMax, mTemperatureMin);
   else if (tagName == "MutationMaxMin")
      ReadLimitsElement(is, tag, mMutationAmplitudeMax, mMutationAmplitudeMin);
   else if (tagName == "RefinedObject")
      AddRefinableObj(FindReferencedObject(tag));
   else if (tagName == "CostFunction")
      ReadCostFunctionElement(tag);
}

RefinableObj& MonteCarloObj::FindReferencedObject(const XMLQuilTag& tag)
{
   // A miss writes the registry's message and throws.
   return gRefinableObjRegistry.GetObj(tag.GetAttributeValueOrEmpty("ObjectName"),
                                       tag.GetAttributeValueOrEmpty("ObjectType"));
}

void MonteCarloObj::ReadLimitsElement(std::istream& is, const XMLQuilTag& tag, REAL& maxValue,
                                      REAL& minValue)
{
   if (tag.IsEmptyTag()) return;
   std::string text;
   // A cut file ends the read when the next tag is read.
   ReadTextBeforeNextTag(is, text);
   const std::vector<std::string> words = SplitXMLWords(text);
   REAL readMax = 0;
   REAL readMin = 0;
   if (words.size() == 2 && ParseXMLNumber(words[0], readMax) && ParseXMLNumber(words[1], readMin))
   {
      maxValue = readMax;
      minValue = readMin;
   }
   else
      WriteConsoleLine("MonteCarloObj::XMLInput(): \"" + text + "\" in " + tag.GetName() +
                       " of optimizer " + mName + " is not two numbers: the limits stay " +
                       FormatXMLNumber(maxValue) + " " + FormatXMLNumber(minValue));
   // The end tag of the element.
   XMLQuilTag endTag;
   is >> endTag;
}

void MonteCarloObj::ReadCostFunctionElement(const XMLQuilTag& tag)
{
   RefinableObj& obj = FindReferencedObject(tag);
   std::string idText;
   int id = 0;
   if (!tag.FindAttribute("FunctionId", idText) || !ParseXMLNumber(idText, id))
      throw QuilmoreException("MonteCarloObj::XMLInput(): a CostFunction element of optimizer \"" +
                              mName + "\" has no readable FunctionId (\"" + idText + "\")");
   // The weight of a cost function added from the window.
   REAL weight = 1;
   std::string weightText;
   if (tag.FindAttribute("Weight", weightText) && !ParseXMLNumber(weightText, weight))
   {
      weight = 1;
      ReportXMLNotANumber("MonteCarloObj::XMLInput():" + mName, "the Weight of a CostFunction",
                          weightText, "the weight is 1");
   }
   AddGetCostFunctionValue(obj, id, weight);
}

//------------------------------------------------------------------------------
// Window

QuilPeer* MonteCarloObj::WXCreate(wxWindow* parent)
{
   QuilOptimizationObjPeerFactory* factory = GetQuilOptimizationObjPeerFactory();
   mpWXQuilObj = factory != nullptr ? factory->CreateMonteCarloObjPeer(parent, *this) : nullptr;
   return mpWXQuilObj;
}

QuilOptimizationObjPeer* MonteCarloObj::WXGet() const
{
   return mpWXQuilObj;
}

void MonteCarloObj::WXDelete()
{
   QuilMonteCarloObjPeer* window = mpWXQuilObj;
   mpWXQuilObj = nullptr;
   delete window;
}

void MonteCarloObj::WXNotifyDelete()
{
   mpWXQuilObj = nullptr;
}

} // namespace Quilmore
