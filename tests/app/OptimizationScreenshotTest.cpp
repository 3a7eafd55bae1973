// A picture of an optimisation as it runs: the "Global Optimization" page
// with the panel of a run in progress, its trial counter counting down,
// taken from the screen.
#include "app/MyApp.h"
#include "app/WXQuilMainFrame.h"
#include "gui/wxField.h"
#include "gui/wxGlobalOptimObj.h"
#include "gui/wxQuilIds.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "refinable/GlobalOptimObj.h"

#include "support/ScreenCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace Quilmore;
using namespace QuilmoreTest;

TEST(OptimizationScreenshot, TheGlobalOptimizationPageDuringARunOnTheScreen)
{
   // Constructed before the application starts and destroyed after the window is gone, so relative
   // paths resolve in the temporary directory throughout the test.
   ScopedTempWorkingDir workingDir;
   {
      ScriptedDialogs startUp;
      // The answer is queued before OnInit, which shows the message while it runs.
      startUp.AcknowledgeMessage();
      ASSERT_TRUE(wxTheApp->OnInit());
   }
   WXQuilMainFrame* frame = gpMainFrame;
   frame->SetSize(0, 0, 760, 700);
   PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
   Crystal& crystal = GetCrystalRegistry().GetObj(0);
   crystal.SetName("Two carbons");
   ScatteringPowerAtom* carbon = new ScatteringPowerAtom("C", "C", 1);
   crystal.AddScatteringPower(carbon);
   crystal.AddScatterer(new Atom(0.5, 0.5, 0.5, "C1", carbon));
   crystal.AddScatterer(new Atom(0.55, 0.5, 0.5, "C2", carbon));
   // The atoms differ by 0.05 in x, well within the distance of 3, so the anti-bump cost starts
   // above zero and the run has something to lower.
   crystal.SetBumpMergeDistance(*carbon, *carbon, 3);
   PostMenu(*frame, ID_MENU_OBJECT_NEW_MONTECARLO);
   MonteCarloObj& optimizer = dynamic_cast<MonteCarloObj&>(GetOptimizationObjRegistry().GetObj(0));
   optimizer.SetName("Anti-bump search");
   optimizer.GetAlgorithmOption().SetChoice(GLOBAL_OPTIM_SIMULATED_ANNEALING);
   WXMonteCarloObj& panel = *dynamic_cast<WXMonteCarloObj*>(optimizer.WXGet());
   {
      ScriptedDialogs dialogs;
      // Both answers are queued before the commands are posted: the first goes to the choice of
      // object, the second to the choice of cost function.
      dialogs.AnswerChoice(0);
      dialogs.AnswerChoice(0);
      PostMenu(panel, ID_GLOBALOPT_MENU_OBJECTS_ADDOBJ);
      PostMenu(panel, ID_GLOBALOPT_MENU_OBJECTS_ADDCOSTFUNC);
   }
   // The picture is read from the screen, so the page must be the selected one.
   frame->GetNotebook()->SetSelection(3);
   PostMenu(panel, ID_GLOBALOPT_MENU_RUN_START);
   // Until the panel shows a count below the one it started from.
   wxTextCtrl* counter = FindChild<wxTextCtrl>(*panel.GetNbTrialField());
   ASSERT_TRUE(PumpUntil([&] { return TextOf(*counter) != "100000000"; }));
   frame->Raise();
   // The condition is never true, so this pumps events for the whole 500 ms; its result is of no
   // interest.
   PumpUntil([] { return false; }, std::chrono::milliseconds(500)); // let it paint
   // Checked just before the capture: a run that had already ended would give the wrong picture.
   ASSERT_TRUE(panel.IsRunning());

   const wxImage image = Screenshot(frame->GetScreenRect());
   SavePng(image, "global-optimization-during-a-run.png",
           "the \"Global Optimization\" page during a run");
   // The optimiser's red name is on it.
   wxRect name = panel.GetNameField()->GetTitle()->GetScreenRect();
   // Turns screen coordinates into image coordinates: with the frame at (10, 20), a label at (30,
   // 120) moves to (20, 100).
   name.Offset(-frame->GetScreenRect().x, -frame->GetScreenRect().y);
   EXPECT_GT(
       CountPixels(image, name, [](int r, int g, int b) { return r > 150 && g < 80 && b < 80; }),
       10);

   // The stop is asynchronous, so the window is closed after the panel reports that the run has
   // ended.
   PostMenu(panel, ID_GLOBALOPT_MENU_RUN_STOP);
   ASSERT_TRUE(PumpUntil([&] { return !panel.IsRunning(); }));
   frame->Close(true);
   EXPECT_TRUE(PumpUntil([] { return gpMainFrame == nullptr; }));
   PumpEvents();
   // The optimiser refers to the crystal, so it is deleted first.
   GetOptimizationObjRegistry().DeleteAll();
   GetCrystalRegistry().DeleteAll();
}
