#include "persistence/IO.h"

#include "refinable/MonteCarloObj.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"
#include "support/XmlCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Quilmore;

// The whole-file save holds every optimisation object in memory, so that a
// periodic or emergency save can restart a search.
TEST(SaveGlobal, WritesEveryOptimizationObject)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   MonteCarloObj first("first search");
   MonteCarloObj second("second search");
   XMLQuilFileSaveGlobal("all.xml");
   const std::string contents = QuilmoreTest::FileContents("all.xml");
   EXPECT_TRUE(QuilmoreTest::IsWellFormedXml("all.xml"));
   const size_t firstAt = contents.find("<GlobalOptimObj Name=\"first search\"");
   const size_t secondAt = contents.find("<GlobalOptimObj Name=\"second search\"");
   ASSERT_NE(firstAt, std::string::npos) << contents;
   ASSERT_NE(secondAt, std::string::npos) << contents;
   EXPECT_LT(firstAt, secondAt);
}

namespace
{
// One parameter that every move raises by 1, with a cost of -x: every trial
// is a new best configuration.
class ClimbingObj : public RefinableObj
{
public:
   ClimbingObj()
   {
      SetName("climbing");
      AddPar(RefinablePar("x", &x, -1e6f, 1e6f, gpRefParTypeQuilmore));
   }
   unsigned int GetNbCostFunction() const override { return 1; }
   const std::string& GetCostFunctionName(unsigned int) const override
   {
      static const std::string name("MinusX");
      return name;
   }
   REAL GetCostFunctionValue(unsigned int) override { return -x; }
   void GlobalOptRandomMove(REAL, const RefParType*) override
   {
      if (mRandomMoveIsDone) return;
      GetPar(0L).Mutate(1);
      mRandomMoveIsDone = true;
   }
   REAL x = 0;
};
} // namespace

// The working directory disappears under a running search that saves at
// every new best: each save reports why it failed, and the run goes on.
TEST(SaveGlobal, PeriodicSavesIntoARemovedDirectoryLetTheRunGoOn)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   std::filesystem::remove_all(workingDir.path());
   ClimbingObj obj;
   MonteCarloObj optimizer("Opt");
   optimizer.SetAlgorithmSimulAnnealing(ANNEALING_CONSTANT, 1, 1, ANNEALING_CONSTANT, 1, 1);
   optimizer.GetSaveBestConfigOption().SetChoice(BEST_CONFIG_SAVE_NEW_BEST);
   optimizer.AddRefinableObj(obj);
   optimizer.AddGetCostFunctionValue(obj, 0, 1);
   long nbTrial = 5;
   QuilmoreTest::CaptureStdout console;
   optimizer.Optimize(nbTrial, true, -1e9f);
   EXPECT_EQ(nbTrial, 0);
   EXPECT_EQ(obj.x, 5);
   const std::vector<std::string> lines = console.linesWithoutTracker();
   // Besides the save's own notes on the objects the file does not hold,
   // one line per failed save, and no error.
   std::vector<std::string> failures;
   for (const std::string& line : lines)
   {
      EXPECT_EQ(line.find("LibQuil ++ exception thrown!!"), std::string::npos) << line;
      if (line.rfind("MonteCarloObj::Optimize(): ", 0) == 0) failures.push_back(line);
   }
   ASSERT_EQ(failures.size(), 5u);
   for (const std::string& line : failures)
   {
      EXPECT_EQ(line.rfind("MonteCarloObj::Optimize(): the periodic save failed, the run goes on: "
                           "XMLQuilFileSaveGlobal(filename): could not save \"Opt",
                           0),
                0u)
          << line;
      EXPECT_NE(line.find("No such file or directory"), std::string::npos) << line;
   }
}
