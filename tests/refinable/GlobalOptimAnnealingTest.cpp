// Simulated annealing runs: convergence on a known minimum, the schedules,
// the console lines, stops, returns to the best, retries and the overall
// best across retries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "GlobalOptimTestObjects.h"
#include "foundations/Random.h"
#include "refinable/GlobalOptimObj.h"
#include "support/CaptureStdout.h"
#include "support/TestSeed.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// The temperature and amplitude in force at each trial of a run, as the
// cost function of the trial sees them (trial number = the optimiser's).
struct ScheduleTrace
{
   std::vector<long> trial;
   std::vector<REAL> temperature;
   std::vector<REAL> amplitude;
   REAL TemperatureAt(long t) const
   {
      return temperature[static_cast<std::size_t>(std::find(trial.begin(), trial.end(), t) -
                                                  trial.begin())];
   }
   REAL AmplitudeAt(long t) const
   {
      return amplitude[static_cast<std::size_t>(std::find(trial.begin(), trial.end(), t) -
                                                trial.begin())];
   }
};

// Runs an annealing of nbTrial trials silently with one schedule for both
// temperature and amplitude, over a cost that rises at every evaluation
// (so that no trial is ever accepted at these low temperatures).
ScheduleTrace TraceAnnealingSchedule(int schedule, long nbTrial, REAL tMax, REAL tMin, REAL aMax,
                                     REAL aMin)
{
   ScheduleTrace trace;
   MonteCarloObj optimizer("Traced");
   ScriptedCostObj obj("rising",
                       [&](long evaluation)
                       {
                          if (optimizer.IsOptimizing() && optimizer.GetTrial() >= 1)
                          {
                             trace.trial.push_back(optimizer.GetTrial());
                             trace.temperature.push_back(optimizer.GetTemperature());
                             trace.amplitude.push_back(optimizer.GetMutationAmplitude());
                          }
                          return static_cast<REAL>(evaluation);
                       });
   UseAnnealing(optimizer, schedule, tMax, tMin, aMax, aMin);
   RefineWithCostFunction(optimizer, obj);
   QuilSeedRandom(1);
   optimizer.Optimize(nbTrial, true, 0);
   return trace;
}
// An annealing over a cost of 1000 - t at trial t: every trial is a new
// best. The "Constant" schedules hold the temperature at 0.5 and the
// amplitude at 0.25 exactly.
struct FallingCostAnnealing
{
   FallingCostAnnealing()
   {
      UseAnnealing(optimizer, ANNEALING_CONSTANT, 1, 0.5f, 4, 0.25f);
      RefineWithCostFunction(optimizer, obj);
   }
   MonteCarloObj optimizer{"SA"};
   ScriptedCostObj obj{"falling",
                       [this](long) { return static_cast<REAL>(1000 - optimizer.GetTrial()); }};
};
} // namespace

TEST(GlobalOptimAnnealing, ReachesTheKnownMinimumAcrossTheWrap)
{
   const unsigned int seed = TestSeed("GlobalOptimAnnealing.ReachesTheKnownMinimum");
   QuadraticTestObj obj("target");
   MonteCarloObj optimizer("SA");
   optimizer.SetAlgorithmSimulAnnealing(ANNEALING_EXPONENTIAL, 1, 0.0001f, ANNEALING_EXPONENTIAL, 8,
                                        0.05f);
   RefineWithCostFunction(optimizer, obj);
   optimizer.AddGetCostFunctionValue(obj, 1, 1);
   QuilSeedRandom(seed);
   long nbTrial = 20000;
   optimizer.Optimize(nbTrial, true, 0);
   EXPECT_EQ(nbTrial, 0);
   EXPECT_TRUE(IsAtTheKnownMinimum(obj, optimizer, 0.05));
   EXPECT_LT(optimizer.GetBestCost(), 0.005f);
   EXPECT_EQ(obj.nbBegin, 3); // two cost functions added, one run
   EXPECT_EQ(obj.nbEnd, 3);
}

TEST(GlobalOptimAnnealing, NoTrialLeavesTheStartingConfiguration)
{
   QuadraticTestObj obj("obj");
   const std::vector<REAL> start = obj.position;
   MonteCarloObj optimizer("SA");
   UseAnnealing(optimizer, ANNEALING_SMART, 1, 0.01f, 4, 0.25f);
   RefineWithCostFunction(optimizer, obj);
   long nbTrial = 0;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, false, 0);
   EXPECT_EQ(nbTrial, 0);
   EXPECT_EQ(obj.position, start);
   EXPECT_FLOAT_EQ(optimizer.GetBestCost(), obj.QuadraticCost());
   const std::vector<std::string> lines = console.linesWithoutTracker();
   EXPECT_EQ(LinesStartingWith(lines, "Starting Simulated Annealing Optimization").size(), 1u);
   EXPECT_EQ(LinesStartingWith(lines, "QuadraticTestObj:obj:Quadratic=").size(), 2u);
   EXPECT_EQ(LinesStartingWith(lines, "Elapsed time : ").size(), 1u);
}

TEST(GlobalOptimAnnealing, SchedulesGiveTheirValuesAtTheUpdateTrials)
{
   const long nbTrial = 1000;
   const REAL tMax = 0.5f, tMin = 0.001f, aMax = 8, aMin = 0.125f;
   const long updates[] = {1, 301, 601, 901};

   const ScheduleTrace constant =
       TraceAnnealingSchedule(ANNEALING_CONSTANT, nbTrial, tMax, tMin, aMax, aMin);
   const ScheduleTrace boltzmann =
       TraceAnnealingSchedule(ANNEALING_BOLTZMANN, nbTrial, tMax, tMin, aMax, aMin);
   const ScheduleTrace cauchy =
       TraceAnnealingSchedule(ANNEALING_CAUCHY, nbTrial, tMax, tMin, aMax, aMin);
   const ScheduleTrace exponential =
       TraceAnnealingSchedule(ANNEALING_EXPONENTIAL, nbTrial, tMax, tMin, aMax, aMin);
   for (const long t : updates)
   {
      EXPECT_EQ(constant.TemperatureAt(t), tMin);
      EXPECT_EQ(constant.AmplitudeAt(t), aMin);
      // Hand formulas, t the update trial and N the run's length.
      const double boltzmannFactor = std::log(1000.) / std::log(t + 1.);
      EXPECT_LT(Relative(boltzmann.TemperatureAt(t), tMin * boltzmannFactor), 1e-6) << t;
      EXPECT_LT(Relative(boltzmann.AmplitudeAt(t), aMin * boltzmannFactor), 1e-6) << t;
      EXPECT_LT(Relative(cauchy.TemperatureAt(t), tMin * 1000. / t), 1e-6) << t;
      EXPECT_LT(Relative(cauchy.AmplitudeAt(t), aMin * 1000. / t), 1e-6) << t;
      EXPECT_LT(Relative(exponential.TemperatureAt(t), tMax * std::pow(tMin / tMax, t / 1000.)),
                1e-6)
          << t;
      EXPECT_LT(Relative(exponential.AmplitudeAt(t), aMax * std::pow(aMin / aMax, t / 1000.)), 1e-6)
          << t;
   }
   // Between updates the values stay.
   EXPECT_EQ(exponential.TemperatureAt(300), exponential.TemperatureAt(1));
   EXPECT_EQ(exponential.TemperatureAt(302), exponential.TemperatureAt(301));
}

TEST(GlobalOptimAnnealing, SmartScheduleWithoutAcceptanceHeatsAndShrinksWithinLimits)
{
   const REAL tMax = 0.02f, tMin = 0.001f, aMax = 8, aMin = 0.125f;
   const ScheduleTrace smart =
       TraceAnnealingSchedule(ANNEALING_SMART, 1200, tMax, tMin, aMax, aMin);
   // Start: the square roots of the limits' products; at trial 1 the ratio
   // is 0: temperature x 1.5, amplitude x 0.5.
   const double t0 = std::sqrt(tMin * double(tMax)), a0 = std::sqrt(aMin * double(aMax));
   EXPECT_LT(Relative(smart.TemperatureAt(1), t0 * 1.5), 1e-6);
   EXPECT_LT(Relative(smart.AmplitudeAt(1), a0 * 0.5), 1e-6);
   EXPECT_LT(Relative(smart.TemperatureAt(301), t0 * 1.5 * 1.5), 1e-6);
   EXPECT_LT(Relative(smart.AmplitudeAt(301), a0 * 0.25), 1e-6);
   // 4.47e-3 x 1.5^4 is above 0.02: the maximum; 1 x 0.5^4 is below 0.125:
   // the minimum.
   EXPECT_EQ(smart.TemperatureAt(901), tMax);
   EXPECT_EQ(smart.AmplitudeAt(901), aMin);
}

// A cost that falls at every trial: every trial is a new best, so every
// trial writes its line; with the "Constant" schedules the temperature and
// amplitude are exactly the minima.
TEST(GlobalOptimAnnealing, ConsoleLinesOfARunAreExact)
{
   FallingCostAnnealing run;
   MonteCarloObj& optimizer = run.optimizer;
   long nbTrial = 3000;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, false, -5000);
   const std::vector<std::string> lines = console.linesWithoutTracker();
   ASSERT_EQ(lines.size(), 3u + 3000u + 1u + 2u);
   EXPECT_EQ(lines[0], "Refinable Object:, with 0 parameters");
   EXPECT_EQ(lines[1], "Starting Simulated Annealing Optimization");
   EXPECT_EQ(lines[2], "ScriptedCostObj:falling:Scripted=1000, weight=1");
   EXPECT_EQ(lines[3], "Trial :1 Temp=0.5 Mutation Ampl.: 0.25 NEW Best Cost=999");
   EXPECT_EQ(lines[3 + 2999], "Trial :3000 Temp=0.5 Mutation Ampl.: 0.25 NEW Best Cost=-2000");
   EXPECT_EQ(lines[3 + 3000],
             "Trial :3000 Temp=0.5 Mutation Ampl.: 0.25 Best Cost=-2000 Current Cost=-2000 "
             "Accepting 100% moves");
   // The report of the end (the trial counter has moved past the run).
   EXPECT_EQ(lines[3 + 3001], "ScriptedCostObj:falling:Scripted=-2001, weight=1");
   EXPECT_TRUE(
       std::regex_match(lines[3 + 3002], std::regex("Elapsed time : [0-9]+\\.[0-9]{2} s\\.")))
       << lines[3 + 3002];
}

// A constant cost and no parameters: each trial is one draw, accepted
// unless it is 32766 or 32767. A seed with exactly one such draw among the
// first 3000 gives 2999 / 3000 = 99.97 %, written truncated as 99.
TEST(GlobalOptimAnnealing, StatusLineTruncatesTheAcceptancePercentage)
{
   unsigned int seed = 0;
   for (unsigned int candidate = 1; seed == 0; ++candidate)
   {
      QuilSeedRandom(candidate);
      int nbRefused = 0;
      for (int draw = 0; draw < 3000; ++draw)
         if (QuilRand() >= 32766) ++nbRefused;
      if (nbRefused == 1) seed = candidate;
   }
   MonteCarloObj optimizer("SA");
   ScriptedCostObj obj("flat", [](long) { return 5.0f; });
   UseAnnealing(optimizer, ANNEALING_CONSTANT, 1, 0.5f, 4, 0.25f);
   RefineWithCostFunction(optimizer, obj);
   long nbTrial = 3000;
   QuilSeedRandom(seed);
   CaptureStdout console;
   optimizer.Optimize(nbTrial, false, 0);
   const std::vector<std::string> status =
       LinesStartingWith(console.linesWithoutTracker(), "Trial :3000 ");
   ASSERT_EQ(status.size(), 1u);
   EXPECT_EQ(status[0], "Trial :3000 Temp=0.5 Mutation Ampl.: 0.25 Best Cost=5 Current Cost=5 "
                        "Accepting 99% moves");
}

TEST(GlobalOptimAnnealing, SilentRunWritesNothing)
{
   QuadraticTestObj obj("obj");
   MonteCarloObj optimizer("SA");
   UseAnnealing(optimizer, ANNEALING_SMART, 1, 0.01f, 4, 0.25f);
   RefineWithCostFunction(optimizer, obj);
   long nbTrial = 3500;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, true, 0);
   EXPECT_TRUE(console.linesWithoutTracker().empty());
}

TEST(GlobalOptimAnnealing, GoalStopsTheRunAfterTheTrialThatReachesIt)
{
   FallingCostAnnealing run;
   MonteCarloObj& optimizer = run.optimizer;
   long nbTrial = 100;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, false, 994.5f);
   EXPECT_EQ(nbTrial, 100 - 6); // trial 6 finds 994
   const std::vector<std::string> lines = console.linesWithoutTracker();
   const auto stopped = std::find(lines.begin(), lines.end(), "Refinement Stopped.");
   ASSERT_NE(stopped, lines.end());
   ASSERT_GE(stopped - lines.begin(), 3);
   EXPECT_EQ(*(stopped - 1), "");
   EXPECT_EQ(*(stopped - 2), "");
   EXPECT_EQ(*(stopped - 3), "Trial :6 Temp=0.5 Mutation Ampl.: 0.25 NEW Best Cost=994");
}

// The stop request is read after every trial: a request made during trial
// k ends the run after trial k.
TEST(GlobalOptimAnnealing, StopRequestEndsTheRunAfterTheCurrentTrial)
{
   MonteCarloObj optimizer("SA");
   bool askForStop = true;
   ScriptedCostObj obj("flat",
                       [&](long)
                       {
                          if (askForStop && optimizer.GetTrial() == 1234)
                             optimizer.StopAfterCycle();
                          return 1.0f;
                       });
   UseAnnealing(optimizer, ANNEALING_CONSTANT, 1, 0.5f, 4, 0.25f);
   RefineWithCostFunction(optimizer, obj);
   long nbTrial = 100000;
   optimizer.Optimize(nbTrial, true, 0);
   EXPECT_EQ(nbTrial, 100000 - 1234);
   EXPECT_FALSE(optimizer.IsOptimizing());
   // The request was consumed: the next run goes to its end.
   askForStop = false;
   long nextNbTrial = 2000;
   optimizer.Optimize(nextNbTrial, true, 0);
   EXPECT_EQ(nextNbTrial, 0);
}

// After "Going back to Best config." only the values change: a rejected
// trial goes back to the last accepted configuration, not to the best.
TEST(GlobalOptimAnnealing, ReturnToBestThenRejectedTrialRestoresTheLastAcceptedSet)
{
   MonteCarloObj optimizer("SA");
   ReturnToBestScenario scenario(optimizer);
   CaptureStdout console;
   scenario.Run();
   const std::vector<REAL>& xOfTrial = scenario.xOfTrial;
   ASSERT_EQ(xOfTrial[4], 4.0f);
   ASSERT_EQ(xOfTrial[5], 5.0f) << "trial 4 was not accepted with this seed";
   // Trials 5 and 6 are refused (back to x = 4); after trial 6 the run goes
   // back to the best (x = 3); trial 7 (x = 4) is refused and restores the
   // last accepted set (x = 4), so trial 8 moves to 5, not to 4.
   EXPECT_EQ(LinesStartingWith(console.linesWithoutTracker(),
                               "3 trials since best configuration. Going back to Best config.")
                 .size(),
             1u);
   EXPECT_EQ(xOfTrial[6], 5.0f);
   EXPECT_EQ(xOfTrial[7], 4.0f);
   EXPECT_EQ(xOfTrial[8], 5.0f);
   // The run ends on the best configuration.
   EXPECT_EQ(scenario.obj.x, 3.0f);
   EXPECT_FLOAT_EQ(optimizer.GetBestCost(), -3.0f);
}

// With endless retries the run counts down without bound: the caller's
// count goes below 0 and the trial counter starts again at 1 after each
// retry.
TEST(GlobalOptimAnnealing, RetriesRestartTheCountAndRunUntilStopped)
{
   MonteCarloObj optimizer("SA");
   long nbEvaluation = 0;
   QuadraticTestObj obj("obj");
   obj.onEvaluation = [&](long)
   {
      if (++nbEvaluation == 5000 && optimizer.IsOptimizing()) optimizer.StopAfterCycle();
   };
   optimizer.SetAlgorithmSimulAnnealing(ANNEALING_CONSTANT, 0.5f, 0.5f, ANNEALING_CONSTANT, 1, 1,
                                        100, -1, 0);
   RefineWithCostFunction(optimizer, obj);
   nbEvaluation = 0;
   long nbTrial = 150;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, false, 0);
   const std::vector<std::string> lines = console.linesWithoutTracker();
   const std::vector<std::string> retries =
       LinesStartingWith(lines, "101 trials done and still above-1Randomizing and restarting");
   EXPECT_GE(retries.size(), 10u);
   EXPECT_LT(nbTrial, 0); // 150 at the start, one less per trial
   EXPECT_LT(optimizer.GetTrial(), 102);
}

// The best configuration found before a retry must not be dropped: the run
// ends on the best configuration it ever found.
TEST(GlobalOptimAnnealing, RunEndsOnTheOverallBestAcrossRetries)
{
   const unsigned int seed = TestSeed("GlobalOptimAnnealing.RunEndsOnTheOverallBestAcrossRetries");
   MonteCarloObj optimizer("SA");
   QuadraticTestObj obj("obj", 2);
   REAL lowestCostSeen = 1e30f;
   long nbTrialDone = 0;
   obj.onEvaluation = [&](long)
   {
      if (!optimizer.IsOptimizing()) return;
      lowestCostSeen = std::min(lowestCostSeen, obj.QuadraticCost());
      // Stop 5 trials into the second segment, while it is still far off.
      if (++nbTrialDone == 2005) optimizer.StopAfterCycle();
   };
   optimizer.SetAlgorithmSimulAnnealing(ANNEALING_EXPONENTIAL, 1, 0.001f, ANNEALING_EXPONENTIAL, 8,
                                        0.1f, 2000, -1, 0);
   RefineWithCostFunction(optimizer, obj);
   QuilSeedRandom(seed);
   long nbTrial = 2000;
   optimizer.Optimize(nbTrial, true, 0);
   EXPECT_FLOAT_EQ(obj.QuadraticCost(), lowestCostSeen);
   EXPECT_FLOAT_EQ(optimizer.GetBestCost(), lowestCostSeen);
   EXPECT_LT(lowestCostSeen, 0.05f);
}

// The first k trials are accepted (each a new best), the others cost too
// much to be. At trial 1 "Smart" sees no acceptance (temperature x 1.5,
// amplitude x 0.5); at trial 301 it sees the ratio k / 300 of trials 1 to
// 300, and a ratio equal to a threshold does not pass it.
TEST(GlobalOptimAnnealing, SmartScheduleFollowsTheAcceptanceRatio)
{
   const SmartScheduleCase cases[] = {{0, 1.5, 0.5}, {29, 1.5, 0.5},  {30, 1, 1},
                                      {90, 1, 1},    {91, 2. / 3, 2}, {300, 2. / 3, 2}};
   const REAL tMax = 10, tMin = 0.001f, aMax = 100, aMin = 0.01f;
   for (const SmartScheduleCase& c : cases)
   {
      SCOPED_TRACE(std::to_string(c.nbAccepted) + " accepted of 300");
      MonteCarloObj optimizer("SA");
      REAL temperatureAt1 = 0, amplitudeAt1 = 0, temperatureAt301 = 0, amplitudeAt301 = 0;
      ScriptedCostObj obj("chosen acceptances",
                          [&](long evaluation)
                          {
                             if (evaluation == 1) return 0.0f; // the starting configuration
                             const long t = optimizer.GetTrial();
                             if (t == 1)
                             {
                                temperatureAt1 = optimizer.GetTemperature();
                                amplitudeAt1 = optimizer.GetMutationAmplitude();
                             }
                             if (t == 301)
                             {
                                temperatureAt301 = optimizer.GetTemperature();
                                amplitudeAt301 = optimizer.GetMutationAmplitude();
                             }
                             return t <= c.nbAccepted ? static_cast<REAL>(-t) : 1e30f;
                          });
      UseAnnealing(optimizer, ANNEALING_SMART, tMax, tMin, aMax, aMin);
      RefineWithCostFunction(optimizer, obj);
      obj.nbEvaluation = 0;
      QuilSeedRandom(23);
      long nbTrial = 400;
      optimizer.Optimize(nbTrial, true, -1e9f);
      const double t0 = std::sqrt(tMin * double(tMax)), a0 = std::sqrt(aMin * double(aMax));
      EXPECT_LT(Relative(temperatureAt1, t0 * 1.5), 1e-6);
      EXPECT_LT(Relative(amplitudeAt1, a0 * 0.5), 1e-6);
      EXPECT_LT(Relative(temperatureAt301, t0 * 1.5 * c.temperatureFactor), 1e-6);
      EXPECT_LT(Relative(amplitudeAt301, a0 * 0.5 * c.amplitudeFactor), 1e-6);
   }
}
