// Parallel tempering runs: convergence, whole cycles, the world schedules,
// the console lines, the "Smart" adaptation and the kept best across random
// restarts.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "GlobalOptimTestObjects.h"
#include "foundations/Random.h"
#include "refinable/GlobalOptimObj.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"
#include "support/TestSeed.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
void UseTempering(MonteCarloObj& optimizer, int temperatureSchedule, REAL tMax, REAL tMin,
                  int amplitudeSchedule, REAL aMax, REAL aMin)
{
   optimizer.GetAlgorithmOption().SetChoice(GLOBAL_OPTIM_PARALLEL_TEMPERING);
   optimizer.GetTemperatureScheduleOption().SetChoice(temperatureSchedule);
   optimizer.GetMutationAmplitudeScheduleOption().SetChoice(amplitudeSchedule);
   optimizer.GetTemperatureMax() = tMax;
   optimizer.GetTemperatureMin() = tMin;
   optimizer.GetMutationAmplitudeMax() = aMax;
   optimizer.GetMutationAmplitudeMin() = aMin;
}

struct WorldSchedule
{
   std::vector<std::string> temperature;
   std::vector<std::string> amplitude;
};

// The 30 temperatures and 30 amplitudes written at the opening of a run.
WorldSchedule OpeningWorldSchedule(int temperatureSchedule, int amplitudeSchedule, REAL tMax,
                                   REAL tMin, REAL aMax, REAL aMin)
{
   MonteCarloObj optimizer("PT");
   QuadraticTestObj obj("obj", 1);
   UseTempering(optimizer, temperatureSchedule, tMax, tMin, amplitudeSchedule, aMax, aMin);
   RefineWithCostFunction(optimizer, obj);
   long nbTrial = 0;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, true, 0);
   const std::vector<std::string> lines = console.linesWithoutTracker();
   WorldSchedule schedule;
   if (lines.size() < 62) return schedule;
   schedule.temperature.assign(lines.begin(), lines.begin() + 30);
   schedule.amplitude.assign(lines.begin() + 31, lines.begin() + 61);
   EXPECT_EQ(lines[30], "");
   EXPECT_EQ(lines[61], "");
   return schedule;
}

double Number(const std::string& text)
{
   return std::stod(text);
}
} // namespace

TEST(GlobalOptimTempering, ReachesTheKnownMinimumAcrossTheWrap)
{
   const unsigned int seed = TestSeed("GlobalOptimTempering.ReachesTheKnownMinimum");
   QuadraticTestObj obj("target");
   MonteCarloObj optimizer("PT"); // the defaults: "Smart" temperatures, "Exponential" amplitudes
   RefineWithCostFunction(optimizer, obj);
   optimizer.AddGetCostFunctionValue(obj, 1, 1);
   QuilSeedRandom(seed);
   long nbTrial = 30000;
   CaptureStdout console; // the opening lines are written even when silent
   optimizer.Optimize(nbTrial, true, 0);
   EXPECT_EQ(nbTrial, 0);
   EXPECT_TRUE(IsAtTheKnownMinimum(obj, optimizer, 0.05));
   EXPECT_LT(optimizer.GetBestCost(), 0.005f);
}

TEST(GlobalOptimTempering, RunMakesWholeCyclesOf300Trials)
{
   QuadraticTestObj obj("obj");
   MonteCarloObj optimizer("PT");
   RefineWithCostFunction(optimizer, obj);
   CaptureStdout console;
   long nbTrial = 301;
   optimizer.Optimize(nbTrial, true, 0);
   EXPECT_EQ(optimizer.GetTrial(), 600);
   EXPECT_EQ(nbTrial, 301 - 600);
   nbTrial = 0;
   optimizer.Optimize(nbTrial, true, 0);
   EXPECT_EQ(optimizer.GetTrial(), 0);
   EXPECT_EQ(nbTrial, 0);
}

TEST(GlobalOptimTempering, WorldSchedulesOfTheOpening)
{
   const REAL tMax = 0.5f, tMin = 0.001f, aMax = 8, aMin = 0.125f;
   const WorldSchedule exponential =
       OpeningWorldSchedule(ANNEALING_EXPONENTIAL, ANNEALING_EXPONENTIAL, tMax, tMin, aMax, aMin);
   ASSERT_EQ(exponential.temperature.size(), 30u);
   EXPECT_EQ(exponential.temperature[0], "0.5");
   EXPECT_EQ(exponential.temperature[29], "0.001");
   EXPECT_EQ(exponential.amplitude[0], "8");
   EXPECT_EQ(exponential.amplitude[29], "0.125");
   for (int i = 0; i < 30; ++i)
   {
      EXPECT_LT(Relative(Number(exponential.temperature[i]), tMax * std::pow(tMin / tMax, i / 29.)),
                1e-5);
      EXPECT_LT(Relative(Number(exponential.amplitude[i]), aMax * std::pow(aMin / aMax, i / 29.)),
                1e-5);
   }

   const WorldSchedule boltzmann =
       OpeningWorldSchedule(ANNEALING_BOLTZMANN, ANNEALING_BOLTZMANN, tMax, tMin, aMax, aMin);
   ASSERT_EQ(boltzmann.temperature.size(), 30u);
   EXPECT_EQ(boltzmann.temperature[0], "inf");
   // The formula divides by ln 1 = 0 for world 0: it moves like world 1.
   EXPECT_EQ(boltzmann.amplitude[0], boltzmann.amplitude[1]);
   for (int i = 1; i < 30; ++i)
   {
      EXPECT_LT(Relative(Number(boltzmann.temperature[i]), tMin * std::log(30.) / std::log(i + 1.)),
                1e-5);
      EXPECT_LT(Relative(Number(boltzmann.amplitude[i]), aMin * std::log(29.) / std::log(i + 1.)),
                1e-5);
   }

   const WorldSchedule cauchy =
       OpeningWorldSchedule(ANNEALING_CAUCHY, ANNEALING_CAUCHY, tMax, tMin, aMax, aMin);
   ASSERT_EQ(cauchy.temperature.size(), 30u);
   EXPECT_EQ(cauchy.amplitude[0], cauchy.amplitude[1]);
   for (int i = 0; i < 30; ++i)
      EXPECT_LT(Relative(Number(cauchy.temperature[i]), tMin * 30. / (i + 1)), 1e-5);
   for (int i = 1; i < 30; ++i)
      EXPECT_LT(Relative(Number(cauchy.amplitude[i]), aMin * 29. / i), 1e-5);

   for (const int schedule : {ANNEALING_CONSTANT, ANNEALING_SMART})
   {
      const WorldSchedule flat = OpeningWorldSchedule(schedule, schedule, tMax, tMin, aMax, aMin);
      ASSERT_EQ(flat.temperature.size(), 30u);
      for (int i = 0; i < 30; ++i)
      {
         EXPECT_LT(Relative(Number(flat.temperature[i]), std::sqrt(tMax * double(tMin))), 1e-6);
         EXPECT_EQ(flat.amplitude[i], "1"); // sqrt(8 x 0.125)
      }
   }
}

// The infinitely hot world 0 of "Boltzmann" accepts every worse trial whose
// draw is below 32766; the cold worlds refuse them.
TEST(GlobalOptimTempering, BoltzmannWorldZeroAcceptsEveryWorseTrial)
{
   ScopedTempWorkingDir workingDir;
   MonteCarloObj optimizer("PT");
   ScriptedCostObj obj("rising", [](long evaluation) { return static_cast<REAL>(evaluation); });
   UseTempering(optimizer, ANNEALING_BOLTZMANN, 1, 0.001f, ANNEALING_CONSTANT, 1, 1);
   optimizer.GetHistorySaveOption().SetChoice(HISTORY_SAVE_ACCEPTED);
   RefineWithCostFunction(optimizer, obj);
   QuilSeedRandom(11);
   long nbTrial = 600;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, true, 0);
   const std::vector<std::string> history = ReadLines(optimizer.GetHistoryFileName());
   ASSERT_FALSE(history.empty());
   long nbAcceptedWorld0 = 0, nbAcceptedColdWorlds = 0;
   for (std::size_t i = 1; i < history.size(); ++i)
   {
      const std::vector<std::string> words = SplitWords(history[i]);
      ASSERT_GE(words.size(), 4u);
      (words[1] == "0" ? nbAcceptedWorld0 : nbAcceptedColdWorlds) += 1;
   }
   EXPECT_GE(nbAcceptedWorld0, 19); // 20 trials; a draw of 32766 or 32767 is rare
   EXPECT_EQ(nbAcceptedColdWorlds, 0);
}

// A constant cost and no parameters: every trial is one draw, accepted
// unless it is 32766 or 32767, and each cycle ends with 29 exchange draws.
// Replaying the generator gives each world's acceptances over the 100
// trials before the display of trial 3000.
TEST(GlobalOptimTempering, ConsoleLinesOfARunAreExact)
{
   unsigned int seed = 0;
   std::vector<int> expectedAccepted(30, 0);
   for (unsigned int candidate = 1; seed == 0; ++candidate)
   {
      QuilSeedRandom(candidate);
      std::vector<int> accepted(30, 0);
      for (int cycle = 0; cycle < 10; ++cycle)
      {
         for (int world = 0; world < 30; ++world)
            for (int trial = 0; trial < 10; ++trial)
               if (QuilRand() < 32766) ++accepted[static_cast<std::size_t>(world)];
         for (int exchange = 0; exchange < 29; ++exchange)
            QuilRand();
      }
      for (const int count : accepted)
         if (count < 100) seed = candidate;
      expectedAccepted = accepted;
   }
   MonteCarloObj optimizer("PT");
   ScriptedCostObj obj("flat", [](long) { return 5.0f; });
   UseTempering(optimizer, ANNEALING_CONSTANT, 0.25f, 0.25f, ANNEALING_CONSTANT, 0.5f, 0.5f);
   RefineWithCostFunction(optimizer, obj);
   QuilSeedRandom(seed);
   long nbTrial = 3000;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, false, 0);
   const std::vector<std::string> lines = console.linesWithoutTracker();
   ASSERT_EQ(lines.size(), 2u + 62u + 31u + 4u);
   EXPECT_EQ(lines[0], "Refinable Object:, with 0 parameters");
   EXPECT_EQ(lines[1], "Starting Parallel Tempering Optimization");
   EXPECT_EQ(lines[2], "0.25");
   EXPECT_EQ(lines[33], "0.5");
   const std::regex header("Trial :3000 Best Cost=5 Elapsed time : [0-9]+\\.[0-9]{2} s\\.");
   EXPECT_TRUE(std::regex_match(lines[64], header)) << lines[64];
   for (int world = 0; world < 30; ++world)
      EXPECT_EQ(lines[static_cast<std::size_t>(65 + world)],
                "   World :" + std::to_string(world) +
                    " Temp.: 0.25 Mutation Ampl.: 0.5 Current Cost=5 Accepting " +
                    std::to_string(expectedAccepted[static_cast<std::size_t>(world)]) + "% moves ");
   EXPECT_EQ(lines[95], "ScriptedCostObj:flat:Scripted=5, weight=1");
   EXPECT_EQ(lines[96], "ScriptedCostObj:flat:Scripted=5, weight=1");
   EXPECT_EQ(lines[97], "Overall cost:5(5)");
   EXPECT_TRUE(std::regex_match(lines[98], std::regex("Elapsed time : [0-9]+\\.[0-9]{2} s\\.")));
}

TEST(GlobalOptimTempering, NewBestLinesAndGeneGroupListing)
{
   QuadraticTestObj obj("obj", 1);
   MonteCarloObj optimizer("PT");
   RefineWithCostFunction(optimizer, obj);
   QuilSeedRandom(5);
   long nbTrial = 300;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, false, 0);
   const std::vector<std::string> lines = console.linesWithoutTracker();
   // Each parameter in a group of its own, numbered from 1, before its
   // printout.
   CaptureStdout printout;
   obj.GetPar(0L).Print();
   const std::vector<std::string> groups = LinesStartingWith(lines, "Gene Group:");
   ASSERT_EQ(groups.size(), 2u);
   EXPECT_EQ(groups[0].substr(0, 14), "Gene Group:1 :");
   EXPECT_EQ(groups[1].substr(0, 17), "Gene Group:2 :phi");
   // Trials are numbered from 0 in these lines.
   const std::vector<std::string> newBest = LinesStartingWith(lines, "->Trial :");
   ASSERT_FALSE(newBest.empty());
   EXPECT_TRUE(
       std::regex_match(newBest[0], std::regex("->Trial :[0-9]+ World=[0-9]+ Temp=\\S+ "
                                               "Mutation Ampl\\.: \\S+ NEW Best Cost=\\S+")))
       << newBest[0];
}

TEST(GlobalOptimTempering, SilentRunStillListsWorldsAndParameters)
{
   QuadraticTestObj obj("obj", 1);
   MonteCarloObj optimizer("PT");
   RefineWithCostFunction(optimizer, obj);
   long nbTrial = 3000;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, true, 0);
   const std::vector<std::string> lines = console.linesWithoutTracker();
   ASSERT_EQ(lines.size(), 62u + 2u);
   EXPECT_EQ(lines[62].substr(0, 5), "x0 : ");
   EXPECT_EQ(lines[63].substr(0, 6), "phi : ");
}

// With no acceptance at all, "Smart" raises each world's temperature by
// 1.5 x 2 x 2 and halves its amplitude at the display, within the limits.
TEST(GlobalOptimTempering, SmartSchedulesAdaptAtTheDisplay)
{
   MonteCarloObj optimizer("PT");
   std::vector<REAL> temperatureAt3000, amplitudeAt3000;
   ScriptedCostObj obj("rising",
                       [&](long evaluation)
                       {
                          if (optimizer.IsOptimizing() && optimizer.GetTrial() >= 3000 &&
                              temperatureAt3000.size() < 30 && optimizer.GetTrial() % 10 == 0)
                          {
                             temperatureAt3000.push_back(optimizer.GetTemperature());
                             amplitudeAt3000.push_back(optimizer.GetMutationAmplitude());
                          }
                          return static_cast<REAL>(evaluation);
                       });
   UseTempering(optimizer, ANNEALING_SMART, 0.01f, 0.0001f, ANNEALING_SMART, 8, 0.125f);
   RefineWithCostFunction(optimizer, obj);
   long nbTrial = 3300;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, true, 0);
   ASSERT_EQ(temperatureAt3000.size(), 30u);
   const double start = std::sqrt(0.01 * 0.0001); // 0.001
   for (std::size_t world = 0; world < 30; ++world)
   {
      EXPECT_LT(Relative(temperatureAt3000[world], start * 6), 1e-6) << world;
      EXPECT_EQ(amplitudeAt3000[world], 0.5f) << world; // sqrt(8 x 0.125) / 2
   }
}

// A kept best of cost exactly 0 must win at the end when the random
// restart found nothing as good.
TEST(GlobalOptimTempering, KeptBestOfCostZeroIsRestoredAfterARandomRestart)
{
   // Zero inside a box of half-width 0.5 around (3, 3, 3), rising linearly
   // outside: the run reaches exactly 0 early and never betters it.
   class BoxTestObj : public QuadraticTestObj
   {
   public:
      BoxTestObj() : QuadraticTestObj("box", 3) {}
      REAL GetCostFunctionValue(unsigned int) override
      {
         REAL cost = 0;
         for (const REAL x : position)
            cost += std::max(0.0f, std::fabs(x - 3) - 0.5f);
         return cost;
      }
   };
   // The scenario needs a run that reaches 0 before trial 2000 and whose
   // restart lands outside the box: the first seed from 21 that gives one.
   for (unsigned int seed = 21; seed < 41; ++seed)
   {
      ScopedTempWorkingDir workingDir;
      BoxTestObj box;
      box.GetPar(3L).SetIsFixed(true); // the angle plays no part
      MonteCarloObj optimizer("PT");
      optimizer.GetHistorySaveOption().SetChoice(HISTORY_SAVE_NEW_BEST);
      RefineWithCostFunction(optimizer, box);
      // Stalls at the displays of 3000 and 6000 revert; the one of 9000, the
      // last cycle, restarts from a random configuration.
      optimizer.SetAlgorithmSimulAnnealing(ANNEALING_SMART, 1, 0.000001f, ANNEALING_EXPONENTIAL, 8,
                                           0.125f, 0, 0, 1000);
      optimizer.GetAlgorithmOption().SetChoice(GLOBAL_OPTIM_PARALLEL_TEMPERING);
      QuilSeedRandom(seed);
      long nbTrial = 9000;
      CaptureStdout console;
      optimizer.Optimize(nbTrial, false, -1);
      const std::vector<std::string> lines = console.linesWithoutTracker();
      const std::vector<std::string> history = ReadLines(optimizer.GetHistoryFileName());
      const std::vector<std::string> lastBest = history.size() >= 2
                                                    ? SplitWords(history.back())
                                                    : std::vector<std::string>{"9999", "", "", ""};
      // "Overall cost:" current "(" best of the last restart ")".
      const std::vector<std::string> overall = LinesStartingWith(lines, "Overall cost:");
      const std::string::size_type open =
          overall.size() == 1 ? overall[0].find('(') : std::string::npos;
      const bool restartEndsAboveZero =
          open != std::string::npos && std::stod(overall[0].substr(open + 1)) > 0;
      const bool scenario =
          lastBest[3] == "0" && std::stol(lastBest[0]) < 2000 && restartEndsAboveZero;
      if (!scenario) continue;
      SCOPED_TRACE("seed " + std::to_string(seed));
      EXPECT_EQ(LinesStartingWith(
                    lines, "More than 1000trials since best!: reverting all worlds to best config")
                    .size(),
                2u);
      EXPECT_EQ(LinesStartingWith(
                    lines, "More than 1000trials since best!: Again!!! Restart from random config")
                    .size(),
                1u);
      // The end restores the kept best.
      EXPECT_EQ(box.GetCostFunctionValue(0), 0.0f);
      EXPECT_EQ(optimizer.GetCurrentCost(), 0.0f);
      EXPECT_EQ(overall[0].substr(0, open + 1), "Overall cost:0(");
      // The run reports the best it found, the kept one.
      EXPECT_EQ(optimizer.GetBestCost(), 0.0f);
      return;
   }
   FAIL() << "no seed from 21 to 40 gives the scenario";
}

// With negative costs the kept best is still told apart by its flag: the
// best of the first segment (cost near -500) stays kept through later
// restarts whose segments find nothing better (every configuration there
// costs -100), and it is the configuration the run ends on.
TEST(GlobalOptimTempering, NegativeKeptBestSurvivesLaterRestartsAndWins)
{
   class RestartCountingMonteCarloObj : public MonteCarloObj
   {
   public:
      RestartCountingMonteCarloObj() : MonteCarloObj("PT") {}
      void RandomizeStartingConfig() override
      {
         ++nbRestart;
         MonteCarloObj::RandomizeStartingConfig();
      }
      int nbRestart = 0;
   };
   class ShiftedQuadraticObj : public QuadraticTestObj
   {
   public:
      explicit ShiftedQuadraticObj(const RestartCountingMonteCarloObj& run)
          : QuadraticTestObj("shifted", 3), watched(run)
      {
      }
      REAL GetCostFunctionValue(unsigned int) override
      {
         if (watched.nbRestart > 0) return -100;
         const REAL cost = QuadraticCost() - 500;
         if (cost < lowestFirstSegmentCost) lowestFirstSegmentCost = cost;
         return cost;
      }
      const RestartCountingMonteCarloObj& watched;
      REAL lowestFirstSegmentCost = 1e30f;
   };
   RestartCountingMonteCarloObj optimizer;
   ShiftedQuadraticObj obj(optimizer);
   obj.GetPar(3L).SetIsFixed(true); // the angle plays no part
   RefineWithCostFunction(optimizer, obj);
   // A stall at every display: the first two revert, every later one
   // restarts from a random configuration (at 9000, 12000 and 15000).
   optimizer.SetAlgorithmSimulAnnealing(ANNEALING_SMART, 1, 0.000001f, ANNEALING_EXPONENTIAL, 8,
                                        0.125f, 0, 0, 1);
   optimizer.GetAlgorithmOption().SetChoice(GLOBAL_OPTIM_PARALLEL_TEMPERING);
   QuilSeedRandom(5);
   long nbTrial = 15000;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, true, -1e9f);
   ASSERT_GE(optimizer.nbRestart, 2);
   ASSERT_LT(obj.lowestFirstSegmentCost, -499);
   EXPECT_EQ(optimizer.GetBestCost(), obj.lowestFirstSegmentCost);
   EXPECT_EQ(obj.QuadraticCost() - 500, obj.lowestFirstSegmentCost);
}

// A cost of -(t + 1) at trial t: every trial is a new best, so each one
// writes its line and the report; trials are numbered from 0 and world i
// makes trials 10 i to 10 i + 9 of the first cycle.
TEST(GlobalOptimTempering, NewBestAndEndLinesAreExact)
{
   MonteCarloObj optimizer("PT");
   ScriptedCostObj obj("falling",
                       [&](long evaluation)
                       {
                          if (evaluation == 1) return 0.0f; // the starting configuration
                          return static_cast<REAL>(-1 - optimizer.GetTrial());
                       });
   UseTempering(optimizer, ANNEALING_CONSTANT, 0.25f, 0.25f, ANNEALING_CONSTANT, 0.5f, 0.5f);
   RefineWithCostFunction(optimizer, obj);
   obj.nbEvaluation = 0;
   long nbTrial = 300;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, false, -1e9f);
   const std::vector<std::string> lines = console.linesWithoutTracker();
   ASSERT_EQ(lines.size(), 2u + 62u + 600u + 4u);
   for (int trial : {0, 9, 10, 299})
   {
      const std::size_t line = static_cast<std::size_t>(64 + 2 * trial);
      const std::string cost = std::to_string(-1 - trial);
      EXPECT_EQ(lines[line], "->Trial :" + std::to_string(trial) +
                                 " World=" + std::to_string(trial / 10) +
                                 " Temp=0.25 Mutation Ampl.: 0.5 NEW Best Cost=" + cost);
      EXPECT_EQ(lines[line + 1], "ScriptedCostObj:falling:Scripted=" + cost + ", weight=1");
   }
   // The report of the end, then the cost of the restored best
   // configuration as the cost function now gives it (trial counter 300),
   // and the best cost.
   EXPECT_EQ(lines[664], "ScriptedCostObj:falling:Scripted=-301, weight=1");
   EXPECT_EQ(lines[665], "ScriptedCostObj:falling:Scripted=-301, weight=1");
   EXPECT_EQ(lines[666], "Overall cost:-301(-300)");
   EXPECT_TRUE(std::regex_match(lines[667], std::regex("Elapsed time : [0-9]+\\.[0-9]{2} s\\.")))
       << lines[667];
}

// Each world accepts a chosen number k of its 100 trials before the display
// of trial 3000 (the first k of them, each a new best; the others cost too
// much to be accepted). The "Smart" schedules then change its temperature
// and amplitude by the factors of its ratio k / 100, the thresholds
// themselves included (a ratio equal to a threshold does not pass it).
TEST(GlobalOptimTempering, SmartSchedulesFollowEachWorldsAcceptanceRatio)
{
   const SmartScheduleCase cases[] = {
       {0, 6, 0.5},     {1, 3, 0.5},     {3, 3, 0.5},     {4, 1.5, 0.5},   {9, 1.5, 0.5},
       {10, 1, 1},      {30, 1, 1},      {31, 2. / 3, 2}, {80, 2. / 3, 2}, {81, 1. / 3, 2},
       {95, 1. / 3, 2}, {96, 1. / 6, 2}, {100, 1. / 6, 2}};
   // The worlds take the cases in turn.
   auto caseOfWorld = [&cases](long world) -> const SmartScheduleCase&
   { return cases[static_cast<std::size_t>(world) % (sizeof(cases) / sizeof(cases[0]))]; };

   MonteCarloObj optimizer("PT");
   std::vector<REAL> temperatureAfter(30, 0), amplitudeAfter(30, 0);
   ScriptedCostObj obj("chosen acceptances",
                       [&](long evaluation)
                       {
                          if (evaluation == 1) return 0.0f; // the starting configuration
                          const long trial = optimizer.GetTrial();
                          const long world = (trial / 10) % 30;
                          if (trial >= 3000)
                          {
                             if (trial < 3300 && trial % 10 == 0)
                             {
                                temperatureAfter[static_cast<std::size_t>(world)] =
                                    optimizer.GetTemperature();
                                amplitudeAfter[static_cast<std::size_t>(world)] =
                                    optimizer.GetMutationAmplitude();
                             }
                             return 1e30f;
                          }
                          const long trialOfWorld = (trial / 300) * 10 + trial % 10; // 0 to 99
                          if (trialOfWorld < caseOfWorld(world).nbAccepted)
                             return static_cast<REAL>(-1 - trial);
                          return 1e30f;
                       });
   UseTempering(optimizer, ANNEALING_SMART, 10, 0.001f, ANNEALING_SMART, 100, 0.01f);
   RefineWithCostFunction(optimizer, obj);
   obj.nbEvaluation = 0;
   QuilSeedRandom(17);
   long nbTrial = 3300;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, true, -1e9f);
   const double startTemperature = std::sqrt(10 * double(0.001f));
   const double startAmplitude = std::sqrt(100 * double(0.01f));
   for (long world = 0; world < 30; ++world)
   {
      const SmartScheduleCase& expected = caseOfWorld(world);
      SCOPED_TRACE("world " + std::to_string(world) + ", " + std::to_string(expected.nbAccepted) +
                   " accepted");
      EXPECT_LT(Relative(temperatureAfter[static_cast<std::size_t>(world)],
                         startTemperature * expected.temperatureFactor),
                1e-6);
      EXPECT_LT(Relative(amplitudeAfter[static_cast<std::size_t>(world)],
                         startAmplitude * expected.amplitudeFactor),
                1e-6);
   }
}
