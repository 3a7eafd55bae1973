// The main window while optimisations run: what it refuses, the save the
// workers write between two trials, and the close that stops and joins the
// runs and saves their best configurations.
#include "app/MyApp.h"
#include "app/WXQuilMainFrame.h"
#include "gui/wxGlobalOptimObj.h"
#include "gui/wxQuilIds.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "persistence/IO.h"
#include "refinable/GlobalOptimObj.h"

#include "support/CaptureStdout.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
class RunAndCloseTest : public ::testing::Test
{
protected:
   RunAndCloseTest()
   {
      ScriptedDialogs startUp;
      startUp.AcknowledgeMessage();
      EXPECT_TRUE(wxTheApp->OnInit());
      frame = gpMainFrame;
   }
   ~RunAndCloseTest() override
   {
      CloseMainWindow();
      GetOptimizationObjRegistry().DeleteAll();
      GetCrystalRegistry().DeleteAll();
   }
   void CloseMainWindow()
   {
      if (gpMainFrame == nullptr) return;
      gpMainFrame->Close(true);
      EXPECT_TRUE(PumpUntil([] { return gpMainFrame == nullptr; }));
      PumpEvents(); // the frame is deleted when the loop is idle
   }

   // "New Crystal" with two C atoms 1 A apart and a 3 A anti-bump distance;
   // "New Monte-Carlo Object" refining it with its anti-bump cost.
   WXMonteCarloObj& OptimizerOfABumpingCrystal()
   {
      PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
      crystal = &GetCrystalRegistry().GetObj(GetCrystalRegistry().GetNb() - 1);
      ScatteringPowerAtom* carbon = new ScatteringPowerAtom("C", "C", 1);
      crystal->AddScatteringPower(carbon);
      crystal->AddScatterer(new Atom(0.5, 0.5, 0.5, "C1", carbon));
      crystal->AddScatterer(new Atom(0.55, 0.5, 0.5, "C2", carbon));
      crystal->SetBumpMergeDistance(*carbon, *carbon, 3);
      PostMenu(*frame, ID_MENU_OBJECT_NEW_MONTECARLO);
      optimizer = dynamic_cast<MonteCarloObj*>(
          &GetOptimizationObjRegistry().GetObj(GetOptimizationObjRegistry().GetNb() - 1));
      optimizer->GetAlgorithmOption().SetChoice(GLOBAL_OPTIM_SIMULATED_ANNEALING);
      WXMonteCarloObj& panel = *dynamic_cast<WXMonteCarloObj*>(optimizer->WXGet());
      ScriptedDialogs dialogs;
      dialogs.AnswerChoice(static_cast<int>(GetTopRefinableObjRegistry().GetNb() - 1));
      dialogs.AnswerChoice(0);
      PostMenu(panel, ID_GLOBALOPT_MENU_OBJECTS_ADDOBJ);
      PostMenu(panel, ID_GLOBALOPT_MENU_OBJECTS_ADDCOSTFUNC);
      return panel;
   }
   static void RunUntilTrial(WXMonteCarloObj& panel, long trial)
   {
      PostMenu(panel, ID_GLOBALOPT_MENU_RUN_START);
      ASSERT_TRUE(PumpUntil([&] { return panel.GetMonteCarloObj().GetTrial() >= trial; }));
   }
   // The anti-bump cost of the last crystal loaded from the file.
   static REAL CostOfCrystalLoadedFrom(const std::string& fileName)
   {
      const long before = GetCrystalRegistry().GetNb();
      XMLQuilFileLoadAllObject(fileName);
      EXPECT_EQ(GetCrystalRegistry().GetNb(), before + 1);
      return GetCrystalRegistry().GetObj(GetCrystalRegistry().GetNb() - 1).GetCostFunctionValue(0);
   }

   ScopedTempWorkingDir workingDir; // the saves land here
   WXQuilMainFrame* frame = nullptr;
   Crystal* crystal = nullptr;
   MonteCarloObj* optimizer = nullptr;
};
} // namespace

TEST_F(RunAndCloseTest, ClosingMidRunStopsJoinsAndSavesTheBestConfiguration)
{
   WXMonteCarloObj& panel = OptimizerOfABumpingCrystal();
   RunUntilTrial(panel, 2000);
   CaptureStdout console;
   CloseMainWindow();
   EXPECT_FALSE(optimizer->IsOptimizing());
   const std::string text = console.text();
   EXPECT_EQ(text.find("threads were not terminated"), std::string::npos);
   std::smatch saved;
   ASSERT_TRUE(std::regex_search(
       text, saved,
       std::regex("Saving all objects \\(best configurations\\) to: "
                  "(Quilmore[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}\\.xml)")))
       << text;
   const std::string fileName = saved[1];
   ASSERT_TRUE(std::filesystem::exists(fileName));
   // The objects stand at the run's best, and so does the file.
   EXPECT_FLOAT_EQ(crystal->GetCostFunctionValue(0), optimizer->GetBestCost());
   EXPECT_NEAR(CostOfCrystalLoadedFrom(fileName), optimizer->GetBestCost(), 1e-4);
}

TEST_F(RunAndCloseTest, DuringARunSavesComeBetweenTrialsAndLoadingAndNewObjectsWait)
{
   WXMonteCarloObj& panel = OptimizerOfABumpingCrystal();
   RunUntilTrial(panel, 2000);
   {
      ScriptedDialogs dialogs;
      for (int i = 0; i < 4; ++i)
         dialogs.AcknowledgeMessage();
      PostMenu(*frame, ID_MENU_FILE_LOAD);
      PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
      PostMenu(*frame, ID_MENU_OBJECT_NEW_MONTECARLO);
      PostMenu(*frame, ID_MENU_DEBUG_TEST1);
      ASSERT_EQ(dialogs.shown.size(), 4u);
      for (const ScriptedDialogs::Shown& shown : dialogs.shown)
         EXPECT_NE(shown.message.find("an optimization is running"), std::string::npos)
             << shown.message;
   }
   EXPECT_EQ(GetCrystalRegistry().GetNb(), 1);
   EXPECT_EQ(GetOptimizationObjRegistry().GetNb(), 1);
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerFile("during-run.xml");
      PostMenu(*frame, ID_MENU_FILE_SAVE);
   }
   ASSERT_TRUE(PumpUntil([] { return std::filesystem::exists("during-run.xml"); }));
   // The file is complete once the status bar says so.
   ASSERT_TRUE(PumpUntil(
       [this] { return frame->GetStatusBar()->GetStatusText(0).Contains("during-run.xml"); }));
   EXPECT_TRUE(panel.IsRunning());
   PostMenu(panel, ID_GLOBALOPT_MENU_RUN_STOP);
   ASSERT_TRUE(PumpUntil([&] { return !panel.IsRunning(); }));
   // The save held a best configuration of the run: no better than the
   // final best.
   EXPECT_GE(CostOfCrystalLoadedFrom("during-run.xml"), optimizer->GetBestCost() - 1e-4);
   // Once the run is over, the commands work again.
   PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
   EXPECT_EQ(GetCrystalRegistry().GetNb(), 3);
}
