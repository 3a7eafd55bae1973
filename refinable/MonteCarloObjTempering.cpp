// The parallel-tempering run.
#include "refinable/MonteCarloObjRun.h"

#include <cmath>
#include <iomanip>
#include <limits>

#include "foundations/Debug.h"
#include "foundations/QuilVector.h"
#include "foundations/Random.h"

namespace Quilmore
{
using namespace MonteCarloRun;

namespace
{
// 30 worlds, 10 trials per world and cycle.
constexpr long kNbWorld = 30;
// One cycle is 30 * 10 = 300 trials, so the 3000 trials between two displays are ten cycles, 100
// trials per world. The literals 30 and 29 in the schedule formulas and the factor 30 in
// DisplayAndAdaptWorlds follow kNbWorld and have to change with it.
constexpr long kNbTrialPerWorld = 10;

// "Smart" temperature of a tempering world: cooled by 2/3 above 30 %
// acceptance, heated by 1.5 below 10 %, with stronger steps for
// acceptances far from the aim.
REAL SmartTemperingTemperature(REAL temperature, double acceptanceRatio, REAL minValue,
                               REAL maxValue)
{
   // The steps multiply, since the thresholds nest: at 0.97 acceptance the temperature falls to
   // 2/3 * 0.5 * 0.5 = 1/6 of its value, at 0.02 it rises to 1.5 * 2 = 3 times its value, and from
   // 0.1 to 0.3 it stays. The limits are applied once, to the final product.
   double value = SmartStep(temperature, acceptanceRatio, 2. / 3., 1.5);
   if (acceptanceRatio > 0.8) value *= 0.5;
   if (acceptanceRatio > 0.95) value *= 0.5;
   if (acceptanceRatio < 0.04) value *= 2;
   if (acceptanceRatio < 0.01) value *= 2;
   return ClampToLimits(value, minValue, maxValue);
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
      // World 1 gets about 4.9 times minValue (log 30 / log 2) and world 29 minValue itself;
      // maxValue plays no part. World 0 is handled above because log(1) is 0.
      return static_cast<REAL>(minValue * std::log(30.) / std::log(i + 1));
   case ANNEALING_CAUCHY:
      return static_cast<REAL>(minValue * 30. / (i + 1));
   case ANNEALING_EXPONENTIAL:
      // The exponent runs from 0 to 1: world 0 gets maxValue, world 29 minValue, with a constant
      // ratio between neighbours, about 1.27 for limits of 1000 and 1. maxValue is a divisor here
      // and must not be 0.
      return static_cast<REAL>(maxValue *
                               std::pow(static_cast<double>(minValue) / maxValue, i / 29.));
   default:
      // Any other choice, "Smart" included, starts all worlds at the geometric mean of the limits,
      // 10 for limits of 1 and 100. Only "Smart" then moves them apart, in
      // AdaptSmartWorldSchedules.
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
      // The exponent uses world, not i: nothing divides by zero here, so world 0 keeps its own
      // value, maxValue.
      return static_cast<REAL>(maxValue * std::pow(static_cast<double>(minValue) / maxValue,
                                                   static_cast<double>(world) / 29.));
   default:
      return SquareRootOfProduct(minValue, maxValue);
   }
}
} // namespace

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
   // Index in mRefParList of the set that holds each world's configuration. An accepted trial, an
   // exchange and a random restart change the set and the cost of a world together, because the
   // next trial is judged against that cost.
   QuilVector<long> parSet;
   // Accepted trials since the last display.
   QuilVector<long> acceptCount;
   // Trial number of the last new best or of the last revert, whichever came later; the length of
   // a stall is counted from it.
   long lastNewBestTrial = 0;
   long revertCount = 0;
   // Raised inside a world's trials but served between cycles, so that no temperature or amplitude
   // changes while a world runs.
   bool displayDue = false;
};

// The worlds share one set of live parameters and run in turn, each loading its own saved set. The
// length is tested only between cycles: with 1000 trials asked for and mTrial at 0, the run makes
// 1200 and the caller's count ends at -200.
void MonteCarloObj::RunParallelTempering(RunState& run)
{
   if (!run.silent) WriteConsoleLine("Starting Parallel Tempering Optimization");
   TemperingWorlds worlds;
   StartTempering(run, worlds);
   const long nbTrial = run.nbTrialAtEntry;
   while (mTrial < nbTrial)
   {
      for (long world = 0; world < kNbWorld && !HasObjectsDestroyedDuringRun(); ++world)
         RunWorldTrials(run, worlds, world);
      // The parameter list may reach a destroyed object: the run stops.
      if (HasObjectsDestroyedDuringRun()) break;
      ExchangeWorlds(worlds);
      if (worlds.displayDue) DisplayAndAdaptWorlds(run, worlds);
      // Tested once per cycle, after the exchange and any display: a goal reached in world 0 still
      // lets the other 29 worlds finish their trials.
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
   EndTempering(run);
}

void MonteCarloObj::StartTempering(RunState& run, TemperingWorlds& worlds)
{
   SetWorldSchedules(worlds);
   // All worlds start from the caller's configuration and its cost; they drift apart only through
   // their own trials.
   mCurrentCost = mBestCost = GetOverallCost();
   for (long world = 0; world < kNbWorld; ++world)
   {
      worlds.cost(world) = mCurrentCost;
      // RunWorldTrials restores this set before anything is saved to it, so the world relies on
      // the set holding the current parameter values from its creation.
      worlds.parSet(world) = mRefParList.CreateParamSet("");
      worlds.acceptCount(world) = 0;
   }
   mBestParSetIndex = mRefParList.CreateParamSet("MonteCarloObj:Best parameters");
   mLastParSetIndex = mRefParList.CreateParamSet("MonteCarloObj:Last parameters");
   run.hasBestSet = true;
   ListGeneGroups(run);
   worlds.lastNewBestTrial = 0;
   worlds.revertCount = 0;
   run.hasKeptBest = false;
   run.keptBestSetIndex = mRefParList.CreateParamSet("");
   worlds.displayDue = false;
   // Started last, so that the preparation above counts neither in the elapsed times shown nor in
   // the intervals between periodic saves.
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

// Each trial changes the live parameters, then either saves them as the world's new configuration
// or puts the previous ones back. Between trials the live parameters and the world's set therefore
// agree, which the next trial and the periodic save build on.
void MonteCarloObj::RunWorldTrials(RunState& run, TemperingWorlds& worlds, long world)
{
   // The live parameters still hold the configuration of the world that ran before.
   mRefParList.RestoreRefParSet(worlds.parSet(world));
   mMutationAmplitude = worlds.amplitude(world);
   mTemperature = worlds.temperature(world);
   for (long trial = 0; trial < kNbTrialPerWorld; ++trial)
   {
      // Must come before NewConfiguration: this is the copy that undoes a rejected move.
      mRefParList.SaveRefParSet(mLastParSetIndex);
      NewConfiguration(gpRefParTypeQuilmore);
      const REAL cost = GetOverallCost();
      int acceptCode = kRejected;
      if (HasObjectsDestroyedDuringRun())
      {
         // The trial was made; the parameter list may reach a destroyed
         // object, so the run stops here.
         ++mTrial;
         --run.nbTrial;
         return;
      }
      // The reference is the world's own cost, not the best one. No world's cost is ever below
      // mBestCost, so a new best can only turn up inside this branch.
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
         // Reached with an equal or higher cost: an equal one passes for all but the two highest
         // draws, a rise as large as the temperature in about 37 % of the trials.
         worlds.cost(world) = cost;
         mRefParList.SaveRefParSet(worlds.parSet(world));
         acceptCode = kAccepted;
      }
      if (acceptCode != kRejected) ++worlds.acceptCount(world);
      WriteHistoryLine(run, world, acceptCode);
      // After a save the parameters go back to the world's configuration:
      // the accepted one, which the world's set and cost describe.
      SaveBestConfigIfDue(run, acceptCode, worlds.parSet(world));
      ServeTrialBoundary(run, worlds.parSet(world));
      if (acceptCode == kRejected) mRefParList.RestoreRefParSet(mLastParSetIndex);
      ++mTrial;
      --run.nbTrial;
      if (mTrial % kStatusInterval == 0) worlds.displayDue = true;
   }
}

// Needs the world's cost already updated and the new configuration still live, since it takes the
// best cost from the first and saves the best set from the second. mTrial is not yet incremented
// at this point.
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
   RefreshDisplayAtNewBest(run);
}

// Goes once through the neighbouring pairs, upwards. After an exchange the configuration now in
// world k is compared again with world k + 1, so one sweep can carry a good configuration from
// world 0 to world 29, while a displaced one moves down a single world.
void MonteCarloObj::ExchangeWorlds(TemperingWorlds& worlds)
{
   for (long k = 1; k < kNbWorld; ++k)
   {
      const int draw = QuilRand();
      const double costDifference =
          static_cast<double>(worlds.cost(k)) - static_cast<double>(worlds.cost(k - 1));
      // A higher cost in world k makes the left side positive and practically ensures the
      // exchange, which brings the lower cost to the higher index, the cold end of the fixed
      // schedules. With costs 90 in k and 100 in k - 1 at temperature 10, the test is -1 > log(u),
      // true for about 37 % of the draws.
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

// The order matters: the status lines and the adaptation both read the scaled counts, and only
// then are these cleared for the next 100 trials.
void MonteCarloObj::DisplayAndAdaptWorlds(RunState& run, TemperingWorlds& worlds)
{
   worlds.displayDue = false;
   // count / 3000 is then the acceptance ratio over the 100 trials of each
   // world since the last display.
   worlds.acceptCount *= 30;
   if (!run.silent) WriteWorldStatus(run, worlds);
   AdaptSmartWorldSchedules(worlds);
   worlds.acceptCount = 0;
   // A limit of 0 or less turns the stall handling off. Stalls are noticed only at a display: with
   // a limit of 5000 and the last best at trial 1000, trial 6000 is not yet over it and trial 9000
   // is.
   if (mMaxNbTrialSinceBest > 0 && mTrial - worlds.lastNewBestTrial > mMaxNbTrialSinceBest)
   {
      // The first two stalls of a run send the worlds back to the best configuration; after them a
      // stall starts from a random one.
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
   // A stream of its own, so that the fixed two-decimal format set for the elapsed time does not
   // reach the temperatures, amplitudes and costs.
   DebugMessageStream worldLines;
   for (long world = 0; world < kNbWorld; ++world)
      worldLines << "   World :" << world << " Temp.: " << worlds.temperature(world)
                 << " Mutation Ampl.: " << worlds.amplitude(world)
                 << " Current Cost=" << worlds.cost(world) << " Accepting "
                 << static_cast<long>(worlds.acceptCount(world) * (1. / kStatusInterval) * 100)
                 << "% moves \n";
   WriteConsoleText(header.str() + worldLines.str());
}

// Expects counts already multiplied by 30: 35 acceptances in 100 trials arrive as 1050, and 1050 /
// 3000 gives 0.35, which doubles a "Smart" amplitude and cools a "Smart" temperature by 2/3. Other
// schedules keep their starting values.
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

// Copies from set to set without touching the live parameters; each world loads its copy when its
// next trials start.
void MonteCarloObj::RevertWorldsToBestConfig(RunState& run, TemperingWorlds& worlds)
{
   WriteStallLine(run, " reverting all worlds to best config");
   // The world costs are left as they were.
   for (long world = 0; world < kNbWorld; ++world)
      mRefParList.GetParamSet(worlds.parSet(world)) = mRefParList.GetParamSet(mBestParSetIndex);
   worlds.lastNewBestTrial = mTrial;
   ++worlds.revertCount;
}

// The best cost and best set are overwritten with those of the random configuration, even if it is
// worse. The earlier best therefore has to be kept before the parameters are randomized, and
// EndTempering compares the two.
void MonteCarloObj::RestartWorldsFromRandomConfig(RunState& run, TemperingWorlds& worlds)
{
   WriteStallLine(run, " Again!!! Restart from random config");
   KeepBestBeforeRestart(run);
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

// Leaves the better of the kept and the current best configuration in the live parameters.
// Destroyed objects are dealt with first, because restoring a set and computing the cost go
// through the parameter list.
void MonteCarloObj::EndTempering(RunState& run)
{
   if (HasObjectsDestroyedDuringRun())
      ForgetObjectsDestroyedDuringRun(run,
                                      KeptBestWins(run) ? run.keptBestSetIndex : mBestParSetIndex);
   if (!run.silent) DisplayReport();
   const bool keptBestWins = KeptBestWins(run);
   mRefParList.RestoreRefParSet(keptBestWins ? run.keptBestSetIndex : mBestParSetIndex);
   // Computed afresh from the restored parameters, as mCurrentCost is not updated by the trials.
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
   if (keptBestWins) mBestCost = run.keptBestCost;
   UpdateDisplay();
}

} // namespace Quilmore
