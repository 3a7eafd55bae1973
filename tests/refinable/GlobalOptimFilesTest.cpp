// The files of a run: the history file "GlobalOptim_history.out" and the
// periodic saves of all objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "GlobalOptimTestObjects.h"
#include "foundations/Random.h"
#include "foundations/WholeFileSave.h"
#include "refinable/GlobalOptimObj.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// An optimiser whose periodic-save clock runs 601 s per reading for its
// first 20 readings, so that "Every 10mn" finds a save due after each of
// the first 20 trials, and then stops.
class FastSaveClockMonteCarloObj : public MonteCarloObj
{
public:
   explicit FastSaveClockMonteCarloObj(const std::string& name) : MonteCarloObj(name) {}

protected:
   double ElapsedSecondsForSaves(Chronometer&) const override
   {
      if (nbReading < 20) ++nbReading;
      return 601.0 * nbReading;
   }

private:
   mutable int nbReading = 0;
};

// An annealing that saves at every new best over a StepTestObj (x + 1 at
// every move) and a cost of -x up to x = 3: three new bests (costs -1, -2
// and -3), then every move is refused.
struct ThreeNewBestsScenario
{
   explicit ThreeNewBestsScenario(const std::string& name) : optimizer(name)
   {
      UseAnnealing(optimizer, ANNEALING_CONSTANT, 0.001f, 0.001f, 1, 1);
      optimizer.GetSaveBestConfigOption().SetChoice(BEST_CONFIG_SAVE_NEW_BEST);
      RefineWithCostFunction(optimizer, obj);
      optimizer.AddGetCostFunctionValue(wall, 0, 1);
   }
   MonteCarloObj optimizer;
   StepTestObj obj{"step"};
   ScriptedCostObj wall{"wall", [this](long) { return obj.x > 3 ? 1000.0f : 0.0f; }};
};

std::vector<std::string> SavedFiles(const TempDir& directory)
{
   std::vector<std::string> names;
   for (const std::string& name : directory.entries())
      if (name != "GlobalOptim_history.out") names.push_back(name);
   std::sort(names.begin(), names.end());
   return names;
}
} // namespace

TEST(GlobalOptimFiles, HistoryHasTheHeaderAndOneLinePerChosenTrial)
{
   struct Case
   {
      int algorithm;
      int mode;
   };
   const Case cases[] = {{GLOBAL_OPTIM_SIMULATED_ANNEALING, HISTORY_SAVE_NEW_BEST},
                         {GLOBAL_OPTIM_SIMULATED_ANNEALING, HISTORY_SAVE_ACCEPTED},
                         {GLOBAL_OPTIM_SIMULATED_ANNEALING, HISTORY_SAVE_ALL},
                         {GLOBAL_OPTIM_PARALLEL_TEMPERING, HISTORY_SAVE_NEW_BEST},
                         {GLOBAL_OPTIM_PARALLEL_TEMPERING, HISTORY_SAVE_ACCEPTED},
                         {GLOBAL_OPTIM_PARALLEL_TEMPERING, HISTORY_SAVE_ALL}};
   for (const Case& c : cases)
   {
      SCOPED_TRACE("algorithm " + std::to_string(c.algorithm) + ", mode " + std::to_string(c.mode));
      ScopedTempWorkingDir workingDir;
      QuadraticTestObj obj("obj", 1);
      obj.GetPar(0L).SetIsFixed(true); // the free parameters: phi only
      MonteCarloObj optimizer("Opt");
      if (c.algorithm == GLOBAL_OPTIM_SIMULATED_ANNEALING)
         UseAnnealing(optimizer, ANNEALING_CONSTANT, 0.01f, 0.01f, 1, 1);
      optimizer.GetHistorySaveOption().SetChoice(c.mode);
      optimizer.AddRefinableObj(obj);
      optimizer.AddGetCostFunctionValue(obj, 1, 1);
      optimizer.AddGetCostFunctionValue(obj, 0, 0.5f);
      QuilSeedRandom(9);
      long nbTrial = 600;
      CaptureStdout console;
      optimizer.Optimize(nbTrial, false, 0);
      const std::vector<std::string> lines = ReadLines(optimizer.GetHistoryFileName());
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], "Trial World Accept OverallCost Cost Cost phi ");
      const long nbNewBest = static_cast<long>(
          LinesStartingWith(console.linesWithoutTracker(),
                            c.algorithm == GLOBAL_OPTIM_SIMULATED_ANNEALING ? "Trial :"
                                                                            : "->Trial :")
              .size());
      long nbAccepted = 0;
      for (std::size_t i = 1; i < lines.size(); ++i)
      {
         // trial world code overall cost0 cost1 phi
         const std::vector<std::string> words = SplitWords(lines[i]);
         ASSERT_EQ(words.size(), 7u) << lines[i];
         const int code = std::stoi(words[2]);
         if (c.mode == HISTORY_SAVE_NEW_BEST) EXPECT_EQ(code, 2);
         if (c.mode == HISTORY_SAVE_ACCEPTED) EXPECT_NE(code, 0);
         if (code != 0) ++nbAccepted;
         // The overall cost is the weighted sum of the unweighted costs.
         EXPECT_NEAR(std::stod(words[3]), std::stod(words[4]) + 0.5 * std::stod(words[5]), 1e-4);
         // The lines end with a blank and the human value of each parameter.
         EXPECT_NE(lines[i].find("  "), std::string::npos);
      }
      const long nbLine = static_cast<long>(lines.size()) - 1;
      if (c.mode == HISTORY_SAVE_NEW_BEST) EXPECT_EQ(nbLine, nbNewBest);
      if (c.mode == HISTORY_SAVE_ALL) EXPECT_EQ(nbLine, 600);
      if (c.mode == HISTORY_SAVE_ACCEPTED) EXPECT_EQ(nbLine, nbAccepted);
      EXPECT_GT(nbLine, 0);
      // Annealing trials are numbered from 1, tempering trials from 0, and
      // tempering lines name their world.
      const std::vector<std::string> last = SplitWords(lines.back());
      if (c.mode == HISTORY_SAVE_ALL)
      {
         EXPECT_EQ(SplitWords(lines[1])[0],
                   c.algorithm == GLOBAL_OPTIM_SIMULATED_ANNEALING ? "1" : "0");
         EXPECT_EQ(last[1], c.algorithm == GLOBAL_OPTIM_SIMULATED_ANNEALING ? "0" : "29");
      }
   }
}

TEST(GlobalOptimFiles, HistoryFileThatCannotBeOpenedIsReportedAndTheRunGoesOn)
{
   ScopedTempWorkingDir workingDir;
   // A directory of that name cannot be opened as a file.
   std::filesystem::create_directory(workingDir.file("GlobalOptim_history.out"));
   QuadraticTestObj obj("obj");
   MonteCarloObj optimizer("Opt");
   UseAnnealing(optimizer, ANNEALING_EXPONENTIAL, 1, 0.01f, 4, 0.25f);
   optimizer.GetHistorySaveOption().SetChoice(HISTORY_SAVE_ALL);
   RefineWithCostFunction(optimizer, obj);
   long nbTrial = 1000;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, true, 0);
   EXPECT_EQ(nbTrial, 0);
   const std::vector<std::string> lines = console.linesWithoutTracker();
   ASSERT_EQ(lines.size(), 1u);
   EXPECT_EQ(lines[0], "MonteCarloObj::Optimize(): cannot open the history file "
                       "\"GlobalOptim_history.out\": the run goes on without it");
}

TEST(GlobalOptimFiles, SaveIsDueAtTheChosenIntervals)
{
   struct Case
   {
      int choice;
      int acceptCode;
      double elapsedSeconds;
      long lastSaveSeconds;
      bool due;
   };
   const Case cases[] = {
       {BEST_CONFIG_SAVE_NO, 2, 1e9, 0, false},
       {BEST_CONFIG_SAVE_DAY, 0, 86400, 0, false},
       {BEST_CONFIG_SAVE_DAY, 0, 86401, 0, true},
       {BEST_CONFIG_SAVE_HOUR, 1, 3600.5, 0, true},
       {BEST_CONFIG_SAVE_HOUR, 1, 7200, 3600, false},
       {BEST_CONFIG_SAVE_10MN, 0, 600, 0, false},
       {BEST_CONFIG_SAVE_10MN, 0, 1201, 600, true},
       // At each new best only: a trial that is merely accepted saves nothing.
       {BEST_CONFIG_SAVE_NEW_BEST, 2, 0, 0, true},
       {BEST_CONFIG_SAVE_NEW_BEST, 1, 1e9, 0, false},
       {BEST_CONFIG_SAVE_NEW_BEST, 0, 1e9, 0, false},
   };
   for (const Case& c : cases)
      EXPECT_EQ(MonteCarloObj::IsBestConfigSaveDue(c.choice, c.acceptCode, c.elapsedSeconds,
                                                   c.lastSaveSeconds),
                c.due)
          << "choice " << c.choice << " code " << c.acceptCode << " at " << c.elapsedSeconds;
}

// The name part comes from the user or from a file: it must not lead the
// file out of the working directory.
TEST(GlobalOptimFiles, SaveFileNameIsNameTimeCostWithASafeName)
{
   const std::string stamp = "2026-12-27_13-45-00";
   EXPECT_EQ(MonteCarloObj::BestConfigFileName("Opt", stamp, 12.5f),
             "Opt2026-12-27_13-45-00-Cost-12.500000.xml");
   EXPECT_EQ(MonteCarloObj::BestConfigFileName("../x", stamp, 1),
             ".._x" + stamp + "-Cost-1.000000.xml");
   EXPECT_EQ(MonteCarloObj::BestConfigFileName("/tmp/x", stamp, 0),
             "_tmp_x" + stamp + "-Cost-0.000000.xml");
   EXPECT_EQ(MonteCarloObj::BestConfigFileName("a\\b\nc\td\x7f", stamp, 0),
             "a_b_c_d_" + stamp + "-Cost-0.000000.xml");
   EXPECT_EQ(MonteCarloObj::BestConfigFileName("Cu O2 (run 1)", stamp, 0.25f),
             "Cu O2 (run 1)" + stamp + "-Cost-0.250000.xml");
}

TEST(GlobalOptimFiles, SavesAtEveryNewBestWriteTheNamedFilesInTheWorkingDirectory)
{
   ScopedTempWorkingDir workingDir;
   ThreeNewBestsScenario scenario("../escape/Opt");
   long nbTrial = 50;
   scenario.optimizer.Optimize(nbTrial, true, -1e9f); // no goal: the costs are negative
   const std::vector<std::string> files = SavedFiles(workingDir);
   ASSERT_EQ(files.size(), 3u);
   const std::regex name("\\.\\._escape_Opt[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}"
                         "-Cost--(1|2|3)\\.000000\\.xml");
   for (const std::string& file : files)
   {
      EXPECT_TRUE(std::regex_match(file, name)) << file;
      // A well-formed object file.
      const std::vector<std::string> lines = ReadLines(workingDir.file(file));
      ASSERT_FALSE(lines.empty());
      EXPECT_NE(lines.front().find("<Quilmore"), std::string::npos) << file;
   }
   EXPECT_FALSE(std::filesystem::exists(workingDir.path() + "/../escape"));
}

// A periodic save that cannot write its file (a full disk, a removed
// directory) gives one console line, and the run goes on to its last trial.
TEST(GlobalOptimFiles, FailedPeriodicSaveGivesOneLineAndTheRunGoesOn)
{
   ScopedTempWorkingDir workingDir;
   const WholeFileSaveFunction previous =
       SetWholeFileSave([](const std::string&) { return std::string("disk full"); });
   ThreeNewBestsScenario scenario("Opt");
   long nbTrial = 50;
   CaptureStdout console;
   bool raised = false;
   try
   {
      scenario.optimizer.Optimize(nbTrial, true, -1e9f);
   }
   catch (...)
   {
      raised = true;
   }
   SetWholeFileSave(previous);
   EXPECT_FALSE(raised);
   EXPECT_EQ(nbTrial, 0);
   EXPECT_EQ(scenario.optimizer.GetTrial(), 51);
   EXPECT_EQ(scenario.obj.x, 3);
   EXPECT_EQ(
       console.linesWithoutTracker(),
       std::vector<std::string>(
           3, "MonteCarloObj::Optimize(): the periodic save failed, the run goes on: disk full"));
   EXPECT_TRUE(workingDir.entries().empty());
}

// After a periodic save at an accepted trial, a tempering world must go on
// from the configuration it accepted: its parameters, its set and its cost
// describe one configuration.
TEST(GlobalOptimFiles, TemperingWorldKeepsItsAcceptedConfigurationAcrossASave)
{
   ScopedTempWorkingDir workingDir;
   StepTestObj obj("step"); // x + 1 at every move, cost -x
   FastSaveClockMonteCarloObj optimizer("Opt");
   optimizer.GetTemperatureScheduleOption().SetChoice(ANNEALING_CONSTANT);
   optimizer.GetSaveBestConfigOption().SetChoice(BEST_CONFIG_SAVE_10MN);
   optimizer.GetHistorySaveOption().SetChoice(HISTORY_SAVE_ALL);
   RefineWithCostFunction(optimizer, obj);
   long nbTrial = 300;
   CaptureStdout console;
   optimizer.Optimize(nbTrial, true, 0);
   // World 0's trials are new bests; the others save the best (x = 10).
   ASSERT_FALSE(SavedFiles(workingDir).empty());
   // World 1 starts from its set (x = 0) while the best is x = 10: each of
   // its trials is accepted without being a new best, and each continues
   // from the one before: x = 1, 2, ..., 10.
   const std::vector<std::string> lines = ReadLines(optimizer.GetHistoryFileName());
   ASSERT_EQ(lines.size(), 301u);
   for (int trial = 10; trial < 20; ++trial)
   {
      const std::vector<std::string> words = SplitWords(lines[static_cast<std::size_t>(trial + 1)]);
      ASSERT_EQ(words.size(), 6u);
      EXPECT_EQ(words[1], "1");
      EXPECT_EQ(words[2], "1") << "trial " << trial;
      EXPECT_EQ(words[5], std::to_string(trial - 9)) << "trial " << trial;
   }
}

// With a save clock of 601 s per trial over the first 20 trials, the
// interval saves come when more than the interval has passed since the last
// save, counted in whole seconds: "Every 10mn" after each of trials 1 to 20,
// "Every hour" after trials 6, 12 and 18 (3606 s apart), "Every day" never.
// Every trial of this run is a new best of cost -t, so each file is named
// after its trial's cost.
TEST(GlobalOptimFiles, IntervalSavesComeAtTheirTimes)
{
   struct Case
   {
      int choice;
      std::vector<int> savedTrials;
   };
   const Case cases[] = {{BEST_CONFIG_SAVE_10MN,
                          {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
                         {BEST_CONFIG_SAVE_HOUR, {6, 12, 18}},
                         {BEST_CONFIG_SAVE_DAY, {}}};
   for (const Case& c : cases)
   {
      SCOPED_TRACE("choice " + std::to_string(c.choice));
      ScopedTempWorkingDir workingDir;
      StepTestObj obj("step"); // x + 1 at every move, cost -x
      FastSaveClockMonteCarloObj optimizer("Timed");
      UseAnnealing(optimizer, ANNEALING_CONSTANT, 0.001f, 0.001f, 1, 1);
      optimizer.GetSaveBestConfigOption().SetChoice(c.choice);
      RefineWithCostFunction(optimizer, obj);
      long nbTrial = 30;
      optimizer.Optimize(nbTrial, true, -1e9f);
      std::vector<std::string> expected;
      for (const int trial : c.savedTrials)
         expected.push_back("-Cost--" + std::to_string(trial) + ".000000.xml");
      std::vector<std::string> found;
      for (const std::string& file : SavedFiles(workingDir))
      {
         ASSERT_EQ(file.substr(0, 5), "Timed") << file;
         const std::string::size_type cost = file.find("-Cost-");
         ASSERT_NE(cost, std::string::npos) << file;
         found.push_back(file.substr(cost));
      }
      std::sort(expected.begin(), expected.end());
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found, expected);
   }
}

// A due save after a return to the best configuration leaves the
// parameters at the best: the next trial starts from there, as it does
// without the save.
TEST(GlobalOptimFiles, AnnealingSaveKeepsTheReturnToTheBest)
{
   ScopedTempWorkingDir workingDir;
   FastSaveClockMonteCarloObj optimizer("Opt");
   optimizer.GetSaveBestConfigOption().SetChoice(BEST_CONFIG_SAVE_10MN);
   ReturnToBestScenario scenario(optimizer);
   CaptureStdout console;
   scenario.Run();
   // Saves of one best configuration within one second share their name.
   ASSERT_FALSE(SavedFiles(workingDir).empty());
   ASSERT_EQ(scenario.xOfTrial[5], 5.0f) << "trial 4 was not accepted with this seed";
   // Back to the best (x = 3) after trial 6: trial 7 moves to 4.
   EXPECT_EQ(scenario.xOfTrial[6], 5.0f);
   EXPECT_EQ(scenario.xOfTrial[7], 4.0f);
   EXPECT_EQ(scenario.xOfTrial[8], 5.0f);
   EXPECT_EQ(scenario.obj.x, 3.0f);
}
