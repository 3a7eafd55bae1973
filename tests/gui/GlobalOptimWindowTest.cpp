// The optimiser's panel: its texts, its rows, and runs started, stopped and
// ended from it as a user does, with the model checked afterwards.

#include "GlobalOptimWindowTestSupport.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <regex>
#include <thread>

#include "foundations/QuilmoreException.h"
#include "gui/WXControlWrites.h"
#include "gui/wxField.h"
#include "gui/wxQuilMenuBar.h"
#include "gui/wxRefinableObj.h"
#include "refinable/RefParType.h"
#include "refinable/RefinablePar.h"
#include "support/CaptureStdout.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// A refined object whose one cost function, "Fails", throws at the
// evaluation it is told (0: never) and otherwise costs 1 with one free,
// limited parameter to move.
class FailingCostObj : public RefinableObj
{
public:
   // Evaluations are counted from 1, on whichever thread they happen: 500 makes the 500th throw.
   explicit FailingCostObj(long failAt) : failAtEvaluation(failAt)
   {
      SetName("failing");
      // The parameter is bound to the value member, which starts at 0.5 inside its limits 0 and 1,
      // so the optimiser has room to move it both ways.
      AddPar(RefinablePar("p", &value, 0, 1, gpRefParTypeQuilmore));
   }
   const std::string& GetClassName() const override
   {
      // The name is returned by reference, so it is static to outlive the call.
      static const std::string name("FailingCostObj");
      return name;
   }
   unsigned int GetNbCostFunction() const override { return 1; }
   const std::string& GetCostFunctionName(unsigned int) const override
   {
      static const std::string name("Fails");
      return name;
   }
   // Can be called from the worker and from the GUI thread, which is why the counters are atomic.
   // The cost stays at 1 wherever the parameter goes, so a row showing 1 is showing a computed
   // value.
   REAL GetCostFunctionValue(unsigned int) override
   {
      if (IsGuiThread() && IsBeingRefined()) ++nbEvaluationOnGuiThreadDuringRun;
      // The count is raised before it is compared, so it is never 0 here and a limit of 0 never
      // matches. The test is for equality: the limit throws once, and later evaluations succeed.
      if (++nbEvaluation == failAtEvaluation.load())
         throw QuilmoreException("FailingCostObj: the cost fails on purpose");
      return 1;
   }
   REAL value = 0.5f;
   std::atomic<long> nbEvaluation{0};
   std::atomic<long> nbEvaluationOnGuiThreadDuringRun{0};
   std::atomic<long> failAtEvaluation;
};

// Compares whole lines, so a trailing blank in the text looked for matters.
long CountLines(const CaptureStdout& console, const std::string& line)
{
   long count = 0;
   for (const std::string& shown : console.lines())
      if (shown == line) ++count;
   return count;
}

// The items of a pop-up menu, without the title item GTK adds.
std::vector<MenuItemShown> ItemsBelowTitle(wxMenu& menu)
{
   // ItemsOf leaves out an item whose text equals the menu's title. Filtering on wxID_NONE also
   // drops a title item whose text differs from it.
   std::vector<MenuItemShown> items;
   for (const MenuItemShown& item : ItemsOf(menu))
      if (item.id != wxID_NONE) items.push_back(item);
   return items;
}

std::string ShownLabel(const wxButton& button)
{
   // GetLabelText removes mnemonic marks and turns a doubled ampersand into a single one, so the
   // label compares as the user reads it.
   return std::string(button.GetLabelText().utf8_str());
}
} // namespace

TEST_F(GlobalOptimWindowTest, NewPanelShowsItsNameTrialsAndTheMenusTexts)
{
   MonteCarloObj& optimizer = NewOptimizer();
   WXMonteCarloObj& panel = Panel(optimizer);
   EXPECT_EQ(panel.GetNameField()->GetValue(), "Change Me!");
   // Checks the control's own text as well as the field's value, since the two could differ if the
   // display lagged behind.
   EXPECT_EQ(TextOf(*FindChild<wxTextCtrl>(*panel.GetNameField())), "Change Me!");
   EXPECT_EQ(std::string(panel.GetNameField()->GetTitle()->GetLabel().utf8_str()),
             "Global Optimization:");
   EXPECT_EQ(panel.GetNameField()->GetTitle()->GetForegroundColour(), wxColour(255, 0, 0));
   EXPECT_EQ(ShownNbTrial(panel), "100000000");
   EXPECT_EQ(panel.GetNbTrial(), 100000000);

   WXQuilMenuBar& bar = *panel.GetMenuBar();
   ASSERT_EQ(bar.GetNbMenu(), 2);
   EXPECT_EQ(ShownLabel(*bar.GetButton(0)), "Objects & Cost Functions");
   EXPECT_EQ(ShownLabel(*bar.GetButton(1)), "Run/Stop");
   EXPECT_EQ(bar.GetButton(0)->GetId(), ID_WXOBJ_MENUBAR_BUTTON0);
   EXPECT_EQ(ItemsBelowTitle(*bar.GetMenu(0)),
             (std::vector<MenuItemShown>{
                 {"Add object to optimize", ID_GLOBALOPT_MENU_OBJECTS_ADDOBJ, "", false},
                 {"Add Cost Function", ID_GLOBALOPT_MENU_OBJECTS_ADDCOSTFUNC, "", false}}));
   EXPECT_EQ(
       ItemsBelowTitle(*bar.GetMenu(1)),
       (std::vector<MenuItemShown>{{"Run Optimization", ID_GLOBALOPT_MENU_RUN_START, "", false},
                                   {"Stop Optimization", ID_GLOBALOPT_MENU_RUN_STOP, "", false}}));

   // The fields' labels, top to bottom.
   std::vector<std::string> labels;
   // The children come in the order they were added to the panel, and the cast passes over those
   // that are not fields, such as the menu bar.
   for (wxWindow* child : panel.GetChildren())
      if (WXField* field = dynamic_cast<WXField*>(child))
         labels.push_back(std::string(field->GetTitle()->GetLabel().utf8_str()));
   EXPECT_EQ(labels, (std::vector<std::string>{
                         "Global Optimization:", "Algorithm", "Temperature Schedule",
                         "Temperature Max:", "Temperature Min:", "Displacement Amplitude Schedule",
                         "Save evolution of all parameters (for tests ONLY!!!)",
                         "Save Best Config Regularly",
                         "Amplitude Max:", "Amplitude Min:", "Number of trials to go:"}));

   // A rename reaches the optimiser.
   TypeAndEnter(*FindChild<wxTextCtrl>(*panel.GetNameField()), "Search 1");
   EXPECT_EQ(optimizer.GetName(), "Search 1");
}

TEST_F(GlobalOptimWindowTest, CostFunctionsAreChosenAmongThoseOfTheRefinedObjects)
{
   MonteCarloObj& optimizer = NewOptimizer();
   WXMonteCarloObj& panel = Panel(optimizer);
   {
      CaptureStdout console;
      // With nothing refined there is no cost function to offer: the command prints a line and
      // opens no dialog, so no answer is queued.
      ScriptedDialogs none;
      PostMenu(panel, ID_GLOBALOPT_MENU_OBJECTS_ADDCOSTFUNC);
      EXPECT_EQ(console.linesWithoutTracker(), (std::vector<std::string>{"0:0"}));
   }
   Crystal& crystal = NewBumpingCrystal("Pair");
   {
      ScriptedDialogs dialogs;
      // The same crystal is chosen twice on purpose. The second choice must add neither an entry
      // to the refined list nor a row to the panel.
      dialogs.AnswerChoice(static_cast<int>(IndexInTopRegistry(crystal)));
      dialogs.AnswerChoice(static_cast<int>(IndexInTopRegistry(crystal)));
      PostMenu(panel, ID_GLOBALOPT_MENU_OBJECTS_ADDOBJ);
      PostMenu(panel, ID_GLOBALOPT_MENU_OBJECTS_ADDOBJ);
      ASSERT_EQ(dialogs.shown.size(), 2u);
      EXPECT_EQ(dialogs.shown[0].message, "Choose object to optimize:");
      EXPECT_EQ(dialogs.shown[0].choices[IndexInTopRegistry(crystal)], "Crystal:Pair");
   }
   EXPECT_EQ(optimizer.GetRefinedObjList().GetNb(), 1);
   EXPECT_EQ(panel.GetNbRefinedObjectRow(), 1) << "the same object chosen twice has one row";
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerChoice(0);
      PostMenu(panel, ID_GLOBALOPT_MENU_OBJECTS_ADDCOSTFUNC);
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].message, "Choose a new cost function");
      EXPECT_EQ(dialogs.shown[0].caption, "Choose");
      EXPECT_EQ(dialogs.shown[0].size, wxSize(300, 300));
      // An entry is the object's name, a colon and the cost function's name, while the object
      // chooser above puts the class name before the object's name.
      EXPECT_EQ(dialogs.shown[0].choices,
                (std::vector<std::string>{"Pair:" + crystal.GetCostFunctionName(0)}));
   }
   ASSERT_EQ(optimizer.GetNbCostFunction(), 1u);
   ASSERT_EQ(panel.GetNbCostFunctionRow(), 1);
   EXPECT_FLOAT_EQ(panel.GetCostFunctionRow(0)->GetShownValue(), crystal.GetCostFunctionValue(0));
   // A cost above 0 shows that the two atoms really bump, so the comparison above is not merely 0
   // against 0.
   EXPECT_GT(crystal.GetCostFunctionValue(0), 0);

   // Up to 20 cost functions; the 21st is refused before the optimiser is
   // asked.
   for (int i = 1; i < 20; ++i)
      optimizer.AddGetCostFunctionValue(crystal, 0, 1);
   // One function came from the dialog and nineteen from the loop. The loop talks to the optimiser
   // directly, so this also shows that the rows follow changes not made through the panel.
   EXPECT_EQ(panel.GetNbCostFunctionRow(), 20);
   ScriptedDialogs dialogs;
   dialogs.AcknowledgeMessage();
   PostMenu(panel, ID_GLOBALOPT_MENU_OBJECTS_ADDCOSTFUNC);
   // A single dialog, the refusal, means that the chooser was never opened for the 21st function.
   ASSERT_EQ(dialogs.shown.size(), 1u);
   EXPECT_EQ(dialogs.shown[0].caption, "Whooops");
   EXPECT_EQ(optimizer.GetNbCostFunction(), 20u);
}

TEST_F(GlobalOptimWindowTest, ChooserOffersEveryCostFunctionNotTen)
{
   MonteCarloObj& optimizer = NewOptimizer();
   WXMonteCarloObj& panel = Panel(optimizer);
   for (int i = 0; i < 12; ++i)
      optimizer.AddRefinableObj(NewBumpingCrystal("C" + std::to_string(i)));
   ScriptedDialogs dialogs;
   // Twelve crystals give twelve entries, and index 11 is the last of them. A list cut at ten
   // would have no such entry, and one in another order would not lead to C11 below.
   dialogs.AnswerChoice(11);
   PostMenu(panel, ID_GLOBALOPT_MENU_OBJECTS_ADDCOSTFUNC);
   ASSERT_EQ(dialogs.shown.size(), 1u);
   EXPECT_EQ(dialogs.shown[0].choices.size(), 12u);
   ASSERT_EQ(optimizer.GetNbCostFunction(), 1u);
   EXPECT_EQ(optimizer.GetCostFunctionObj(0).GetName(), "C11");
}

TEST_F(GlobalOptimWindowTest, ARunWithAGoalEndsByItselfAndShowsTheTrialsLeft)
{
   Crystal& crystal = NewBumpingCrystal("Pair");
   MonteCarloObj& optimizer = NewOptimizer();
   WXMonteCarloObj& panel = Panel(optimizer);
   RefineWithAntiBump(panel, crystal);
   // The sign is dropped when the run starts. The checks after the run allow 0 to 4999 trials
   // left, which a count still negative would fail.
   TypeNbTrial(panel, "-5000");
   {
      ScriptedDialogs dialogs;
      // The goal is asked for because the typed count was negative, so the answer has to be queued
      // before Run opens the dialog.
      dialogs.AnswerText(".20");
      Run(panel);
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].caption, "Goal Cost");
      EXPECT_EQ(dialogs.shown[0].message, "Enter desired cost for the optimization to stop");
      EXPECT_EQ(dialogs.shown[0].choices, (std::vector<std::string>{".20"}));
   }
   WXCrystal& crystalWindow = WindowOf(crystal);
   ASSERT_TRUE(WaitForEnd(panel));
   // The goal (0.2) or the 5000 trials ended it.
   const long left = panel.GetNbTrial();
   EXPECT_GE(left, 0);
   EXPECT_LT(left, 5000) << "-5000 became 5000";
   EXPECT_EQ(ShownNbTrial(panel), std::to_string(left));
   // Either the count ran out or the best cost fell below the goal. With trials left over, only
   // the goal can explain the end.
   EXPECT_TRUE(left == 0 || optimizer.GetBestCost() < 0.2f) << optimizer.GetBestCost();
   // The window is enabled again by an event that may come after the panel reports the end, so it
   // is waited for.
   EXPECT_TRUE(PumpUntil([&] { return crystalWindow.IsEnabled(); }));
   // The unit cell is among the nine types fixed, and stays fixed.
   int nbCellPar = 0;
   for (long i = 0; i < crystal.GetNbPar(); ++i)
      if (crystal.GetPar(i).GetType()->IsDescendantFromOrSameAs(gpRefParTypeUnitCell))
      {
         ++nbCellPar;
         EXPECT_TRUE(crystal.GetPar(i).IsFixed()) << crystal.GetPar(i).GetName();
      }
   // A cell has three lengths and three angles. Counting them keeps the loop above from passing
   // because it matched no parameter at all.
   EXPECT_EQ(nbCellPar, 6);
   EXPECT_EQ(panel.GetOptimizationObj().IsOptimizing(), false);
}

TEST_F(GlobalOptimWindowTest, WindowsOfTheRefinedObjectsAreDisabledDuringTheRun)
{
   Crystal& crystal = NewBumpingCrystal("Pair");
   MonteCarloObj& optimizer = NewOptimizer();
   WXMonteCarloObj& panel = Panel(optimizer);
   RefineWithAntiBump(panel, crystal);
   WXCrystal& crystalWindow = WindowOf(crystal);
   // The window must be enabled beforehand, or finding it disabled later would prove nothing about
   // the run.
   ASSERT_TRUE(crystalWindow.IsEnabled());
   Run(panel);
   // The disabling goes through the event loop, so it need not have happened when Run returns.
   EXPECT_TRUE(PumpUntil([&] { return !crystalWindow.IsEnabled(); }));
   EXPECT_TRUE(panel.IsEnabled()) << "the panel stays usable, for Stop";
   Stop(panel);
   ASSERT_TRUE(WaitForEnd(panel));
   EXPECT_TRUE(PumpUntil([&] { return crystalWindow.IsEnabled(); }));
}

TEST_F(GlobalOptimWindowTest, ASecondRunRequestStartsNoSecondWorker)
{
   Crystal& crystal = NewBumpingCrystal("Pair");
   MonteCarloObj& optimizer = NewOptimizer();
   WXMonteCarloObj& panel = Panel(optimizer);
   RefineWithAntiBump(panel, crystal);
   // Capturing starts before the first Run, so that the worker's opening line is among those
   // counted at the end.
   CaptureStdout console;
   {
      ScriptedDialogs dialogs;
      dialogs.AcknowledgeMessage();
      // Both before the worker can claim its run.
      Run(panel);
      Run(panel);
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].caption, "Huh ?");
      EXPECT_EQ(dialogs.shown[0].message, "The optimization is already running !");
      EXPECT_EQ(dialogs.shown[0].style & wxICON_EXCLAMATION, wxICON_EXCLAMATION);
   }
   Stop(panel);
   ASSERT_TRUE(WaitForEnd(panel));
   // Two requests, yet one entry and one exit: the refused request never got as far as a thread.
   EXPECT_EQ(CountLines(console, "Entering refinement thread "), 1);
   EXPECT_EQ(CountLines(console, "Exiting refinement thread "), 1);
}

TEST_F(GlobalOptimWindowTest, StopEndsTheRunWithinOneTrialEvenBeforeItBegins)
{
   Crystal& crystal = NewBumpingCrystal("Pair");
   MonteCarloObj& optimizer = NewOptimizer();
   WXMonteCarloObj& panel = Panel(optimizer);
   RefineWithAntiBump(panel, crystal);
   struct Case
   {
      const char* algorithm;
      int choice;
      long maxTrials; // one trial, or one cycle of 30 worlds x 10 trials
   } const cases[] = {{"annealing", GLOBAL_OPTIM_SIMULATED_ANNEALING, 1},
                      {"tempering", GLOBAL_OPTIM_PARALLEL_TEMPERING, 300}};
   for (const Case& c : cases)
   {
      optimizer.GetAlgorithmOption().SetChoice(c.choice);
      // The count is typed afresh for each algorithm, since the trials of the previous case were
      // taken off it.
      TypeNbTrial(panel, "100000000");
      // Run and Stop in one go: the worker has not claimed its run yet.
      wxCommandEvent run(wxEVT_MENU, ID_GLOBALOPT_MENU_RUN_START);
      wxCommandEvent stop(wxEVT_MENU, ID_GLOBALOPT_MENU_RUN_STOP);
      // HandleWindowEvent calls the handler directly. No events are processed between the two
      // calls, so the stop request is already there when the worker comes to claim its run.
      panel.HandleWindowEvent(run);
      panel.HandleWindowEvent(stop);
      ASSERT_TRUE(WaitForEnd(panel, std::chrono::seconds(20))) << c.algorithm;
      // At most one unit of work may be used up: annealing must leave 99999999 trials or more,
      // tempering 99999700 or more.
      EXPECT_GE(panel.GetNbTrial(), 100000000 - c.maxTrials) << c.algorithm;

      // A stop during the run.
      Run(panel);
      // Waiting for 2000 trials makes sure the second stop meets a run in full progress, the
      // opposite of the case above.
      ASSERT_TRUE(WaitForTrials(panel, 2000)) << c.algorithm;
      Stop(panel);
      const long trialAtStop = optimizer.GetTrial();
      ASSERT_TRUE(WaitForEnd(panel, std::chrono::seconds(20))) << c.algorithm;
      // The worker may be in the middle of a trial or cycle when the stop arrives, and finishes
      // it. The bound is thus 2 further trials for annealing and 301 for tempering.
      EXPECT_LE(optimizer.GetTrial() - trialAtStop, c.maxTrials + 1) << c.algorithm;
   }
}

TEST_F(GlobalOptimWindowTest, AnErrorInTheRunIsShownAndTheNextRunStarts)
{
   MonteCarloObj& optimizer = NewOptimizer();
   WXMonteCarloObj& panel = Panel(optimizer);
   FailingCostObj failing(500);
   optimizer.AddRefinableObj(failing);
   optimizer.AddGetCostFunctionValue(failing, 0, 1);
   EXPECT_EQ(panel.GetNbRefinedObjectRow(), 1);
   {
      ScriptedDialogs dialogs;
      // The error is raised on the worker but shown on the GUI thread while WaitForEnd pumps
      // events, so the acknowledgement has to be queued before the run.
      dialogs.AcknowledgeMessage();
      Run(panel);
      ASSERT_TRUE(WaitForEnd(panel));
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].caption, "Error");
      EXPECT_NE(dialogs.shown[0].message.find("the cost fails on purpose"), std::string::npos);
   }
   // The exception must not leave the optimiser marked as optimising, or the next run would be
   // refused.
   EXPECT_FALSE(optimizer.IsOptimizing());
   // The count has passed 500 by now and could not match again anyway. Setting 0 makes sure that
   // no evaluation throws in the second run.
   failing.failAtEvaluation = 0;
   // Tempering (the default) makes whole cycles of 300 trials: a count of
   // 100 is used up, not overshot.
   TypeNbTrial(panel, "100");
   Run(panel);
   ASSERT_TRUE(WaitForEnd(panel));
   // One cycle of 300 takes the counter past the 100 asked for. The panel must show 0 and not
   // -200, while the optimiser's own trial number may well exceed 100.
   EXPECT_EQ(panel.GetNbTrial(), 0);
   EXPECT_EQ(ShownNbTrial(panel), "0");
   EXPECT_GE(optimizer.GetTrial(), 100);
}

TEST_F(GlobalOptimWindowTest, EventsAreHandledPromptlyDuringARun)
{
   Crystal& crystal = NewBumpingCrystal("Pair");
   MonteCarloObj& optimizer = NewOptimizer();
   WXMonteCarloObj& panel = Panel(optimizer);
   RefineWithAntiBump(panel, crystal);
   optimizer.GetAlgorithmOption().SetChoice(GLOBAL_OPTIM_SIMULATED_ANNEALING);
   Run(panel);
   ASSERT_TRUE(WaitForTrials(panel, 10));
   // Once the run's start is over on the GUI thread (GTK disables the
   // crystal's window and all its controls), ...
   ASSERT_TRUE(PumpUntil([&] { return !WindowOf(crystal).IsEnabled(); }));
   // Empties the queue, so that the first probe does not wait behind events left over from the
   // start of the run.
   PumpEvents();
   // ... a probe posted every 50 ms must be handled within 100 ms each time.
   // A run that held the GUI thread up would fail every series; a second
   // series is allowed for a virtual machine that paused the process once.
   auto slowestOfTwentyProbes = [&panel]
   {
      long slowest = 0;
      for (int probe = 0; probe < 20; ++probe)
      {
         std::atomic<bool> handled{false};
         const auto posted = std::chrono::steady_clock::now();
         // The callback is queued like any other event and runs when the GUI thread gets to it, so
         // the delay measures how long a click would wait.
         panel.CallAfter([&handled] { handled = true; });
         // A probe not handled in 5 s ends the series with 5000, far over the limit. The L suffix
         // matters: the return types of the lambda must agree, and slowest is a long.
         if (!PumpUntil([&] { return handled.load(); }, std::chrono::seconds(5))) return 5000L;
         const auto delay = std::chrono::steady_clock::now() - posted;
         slowest = std::max<long>(
             slowest, std::chrono::duration_cast<std::chrono::milliseconds>(delay).count());
         // This blocks the GUI thread itself, so events that come in during the pause have to be
         // handled along with the next probe.
         wxMilliSleep(50);
      }
      return slowest;
   };
   const long firstSeries = slowestOfTwentyProbes();
   // The second series is measured, and decides, only when the first was too slow: 140 ms followed
   // by 12 ms passes, 140 ms twice fails.
   if (firstSeries >= 100)
   {
      std::cout << "slowest probe of the first series: " << firstSeries << " ms\n";
      EXPECT_LT(slowestOfTwentyProbes(), 100);
   }
   // Had the run ended early, the probes would have timed an idle program.
   EXPECT_TRUE(panel.IsRunning());
   Stop(panel);
   ASSERT_TRUE(WaitForEnd(panel));
}

TEST_F(GlobalOptimWindowTest, DuringARunThePanelTakesOnlyStop)
{
   Crystal& crystal = NewBumpingCrystal("Pair");
   MonteCarloObj& optimizer = NewOptimizer();
   WXMonteCarloObj& panel = Panel(optimizer);
   RefineWithAntiBump(panel, crystal);
   // Both values are noted before the run, to tell afterwards whether a refused edit reached the
   // optimiser.
   const REAL temperatureMax = optimizer.GetTemperatureMax();
   const int algorithm = optimizer.GetAlgorithmOption().GetChoice();
   Run(panel);
   ASSERT_TRUE(WaitForTrials(panel, 10));
   {
      ScriptedDialogs dialogs;
      // One acknowledgement for each of the six attempts below: two menu commands, the trial
      // count, the name, the temperature and the algorithm.
      for (int i = 0; i < 6; ++i)
         dialogs.AcknowledgeMessage();
      PostMenu(panel, ID_GLOBALOPT_MENU_OBJECTS_ADDOBJ);
      PostMenu(panel, ID_GLOBALOPT_MENU_OBJECTS_ADDCOSTFUNC);
      TypeNbTrial(panel, "12");
      TypeAndEnter(*FindChild<wxTextCtrl>(*panel.GetNameField()), "renamed");
      // "Temperature Max:" and "Algorithm".
      std::vector<WXFieldPar<REAL>*> numbers;
      std::vector<WXFieldOption*> options;
      for (wxWindow* child : panel.GetChildren())
      {
         // The fields are collected in child order, so "Temperature Max:" is the first real-number
         // field and "Algorithm" the first option.
         if (auto* number = dynamic_cast<WXFieldPar<REAL>*>(child)) numbers.push_back(number);
         if (auto* option = dynamic_cast<WXFieldOption*>(child)) options.push_back(option);
      }
      TypeAndEnter(*FindChild<wxTextCtrl>(*numbers.at(0)), "777");
      // There are two algorithms, numbered 0 and 1, so one minus the current choice is the other
      // one and the pick is a real change.
      PickChoice(*options.at(0)->GetChoiceControl(), 1 - algorithm);
      ASSERT_EQ(dialogs.shown.size(), 6u);
      for (const ScriptedDialogs::Shown& shown : dialogs.shown)
         EXPECT_NE(shown.message.find("only \"Stop Optimization\""), std::string::npos)
             << shown.message;
      // Refusing is not enough: the control has to go back to the value still in force, or the
      // panel would show settings the run does not use.
      EXPECT_EQ(options.at(0)->GetChoiceControl()->GetSelection(), algorithm);
      EXPECT_EQ(TextOf(*FindChild<wxTextCtrl>(*numbers.at(0))),
                wxString::Format("%f", double(temperatureMax)).ToStdString());
   }
   EXPECT_EQ(optimizer.GetTemperatureMax(), temperatureMax);
   EXPECT_EQ(optimizer.GetAlgorithmOption().GetChoice(), algorithm);
   EXPECT_EQ(optimizer.GetName(), "Change Me!");
   EXPECT_EQ(optimizer.GetNbCostFunction(), 1u);
   EXPECT_TRUE(panel.IsRunning());
   Stop(panel);
   ASSERT_TRUE(WaitForEnd(panel));
   // The run began with 100000000 trials and was stopped early. Had the 12 been taken, no more
   // than 12 could be left.
   EXPECT_GT(panel.GetNbTrial(), 1000) << "the typed 12 was not taken";
   // The worker must leave the controls to the GUI thread. The counter catches a write from
   // elsewhere even if it did no visible harm.
   EXPECT_EQ(GetNbControlWritesOffGuiThread(), 0);
}

TEST_F(GlobalOptimWindowTest, TwoOptimizersRunInTurnOnOneCrystalAndAtOnceOnTwo)
{
   Crystal& first = NewBumpingCrystal("First");
   Crystal& second = NewBumpingCrystal("Second");
   MonteCarloObj& optimizerA = NewOptimizer("A");
   MonteCarloObj& optimizerB = NewOptimizer("B");
   MonteCarloObj& optimizerC = NewOptimizer("C");
   WXMonteCarloObj& panelA = Panel(optimizerA);
   WXMonteCarloObj& panelB = Panel(optimizerB);
   WXMonteCarloObj& panelC = Panel(optimizerC);
   RefineWithAntiBump(panelA, first);
   RefineWithAntiBump(panelB, first);
   RefineWithAntiBump(panelC, second);

   // In turn on one crystal.
   TypeNbTrial(panelA, "300");
   TypeNbTrial(panelB, "300");
   Run(panelA);
   ASSERT_TRUE(WaitForEnd(panelA));
   // Starts with no message, which shows that the first optimiser let go of the crystal when its
   // run ended.
   Run(panelB);
   ASSERT_TRUE(WaitForEnd(panelB));
   EXPECT_EQ(panelA.GetNbTrial(), 0);
   EXPECT_EQ(panelB.GetNbTrial(), 0);

   // At once on two crystals; the third would share the first.
   TypeNbTrial(panelA, "100000000");
   TypeNbTrial(panelB, "100000000");
   TypeNbTrial(panelC, "100000000");
   Run(panelA);
   Run(panelC);
   EXPECT_TRUE(panelA.IsRunning());
   EXPECT_TRUE(panelC.IsRunning());
   {
      ScriptedDialogs dialogs;
      dialogs.AcknowledgeMessage();
      // Refused because A holds the first crystal. The message has to name both the crystal and
      // the optimiser that has it, so the user knows which run to stop.
      Run(panelB);
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].caption, "Shared object");
      EXPECT_NE(dialogs.shown[0].message.find("Crystal:First"), std::string::npos);
      EXPECT_NE(dialogs.shown[0].message.find("\"A\""), std::string::npos);
   }
   EXPECT_FALSE(panelB.IsRunning());
   // Both workers have to get through trials of their own. If one waited for the other to finish,
   // its count would stand still.
   ASSERT_TRUE(WaitForTrials(panelA, 500));
   ASSERT_TRUE(WaitForTrials(panelC, 500));
   EXPECT_TRUE(optimizerA.IsOptimizing());
   EXPECT_TRUE(optimizerC.IsOptimizing());
   Stop(panelA);
   Stop(panelC);
   ASSERT_TRUE(WaitForEnd(panelA));
   ASSERT_TRUE(WaitForEnd(panelC));
}

TEST_F(GlobalOptimWindowTest, ACostFunctionOfAnObjectAnotherRunMovesWaitsForThatRunsEnd)
{
   Crystal& crystal = NewBumpingCrystal("Pair");
   MonteCarloObj& running = NewOptimizer("A");
   MonteCarloObj& idle = NewOptimizer("B");
   WXMonteCarloObj& runningPanel = Panel(running);
   WXMonteCarloObj& idlePanel = Panel(idle);
   RefineWithAntiBump(runningPanel, crystal);
   WXCrystal& crystalWindow = WindowOf(crystal);
   Run(runningPanel);
   ASSERT_TRUE(WaitForTrials(runningPanel, 100));
   // From here on the crystal belongs to the run, so the checks after the refusal can tell whether
   // anything changed that.
   ASSERT_TRUE(PumpUntil([&] { return !crystalWindow.IsEnabled(); }));
   {
      // The idle optimiser may list the crystal; its cost function would
      // have the crystal prepared on the GUI thread beside the worker.
      ScriptedDialogs dialogs;
      // Three answers for three dialogs in order: the object, its cost function, and the refusal.
      // The message thus comes after the choice, when it is known which object is concerned.
      dialogs.AnswerChoice(static_cast<int>(IndexInTopRegistry(crystal)));
      dialogs.AnswerChoice(0);
      dialogs.AcknowledgeMessage();
      PostMenu(idlePanel, ID_GLOBALOPT_MENU_OBJECTS_ADDOBJ);
      PostMenu(idlePanel, ID_GLOBALOPT_MENU_OBJECTS_ADDCOSTFUNC);
      ASSERT_EQ(dialogs.shown.size(), 3u);
      EXPECT_EQ(dialogs.shown[2].caption, "Shared object");
      EXPECT_NE(dialogs.shown[2].message.find("Crystal:Pair is being optimized by \"A\""),
                std::string::npos)
          << dialogs.shown[2].message;
   }
   // The two commands end differently: listing the object succeeds, adding its cost function does
   // not.
   EXPECT_EQ(idle.GetRefinedObjList().GetNb(), 1);
   EXPECT_EQ(idle.GetNbCostFunction(), 0u);
   // Lets anything the refused command may have queued take effect before checking that the
   // crystal is still held by the run.
   PumpEvents();
   EXPECT_TRUE(crystal.IsBeingRefined()) << "the run's crystal is still the run's";
   EXPECT_FALSE(crystalWindow.IsEnabled());
   EXPECT_TRUE(runningPanel.IsRunning());
   Stop(runningPanel);
   ASSERT_TRUE(WaitForEnd(runningPanel));
   // Once that run is over, the cost function is taken.
   ScriptedDialogs dialogs;
   // One answer is enough now: the crystal is already listed, and the chooser is no longer
   // followed by a refusal.
   dialogs.AnswerChoice(0);
   PostMenu(idlePanel, ID_GLOBALOPT_MENU_OBJECTS_ADDCOSTFUNC);
   EXPECT_EQ(idle.GetNbCostFunction(), 1u);
}

TEST_F(GlobalOptimWindowTest, OnTheGuiThreadTheRowsOfARunShowWhatTheWorkerComputed)
{
   MonteCarloObj& optimizer = NewOptimizer();
   WXMonteCarloObj& panel = Panel(optimizer);
   // With 0 the cost never throws, so the run goes on until it is stopped.
   FailingCostObj cost(0);
   optimizer.AddRefinableObj(cost);
   optimizer.AddGetCostFunctionValue(cost, 0, 1);
   Run(panel);
   ASSERT_TRUE(WaitForTrials(panel, 1000));
   // The cost object counts GUI-thread evaluations only while it is being refined, so the flag
   // must be set before the refreshes for a count of 0 to mean anything.
   ASSERT_TRUE(PumpUntil([&] { return cost.IsBeingRefined(); }));
   // Refreshes of the panel on the GUI thread, as commands end with.
   for (int i = 0; i < 10; ++i)
   {
      // A refresh that evaluated the cost itself would do so beside the worker, on the same
      // object. The row has to show the value the worker left.
      panel.QuilUpdate();
      PumpEvents();
   }
   EXPECT_EQ(cost.nbEvaluationOnGuiThreadDuringRun.load(), 0);
   EXPECT_FLOAT_EQ(panel.GetCostFunctionRow(0)->GetShownValue(), 1);
   EXPECT_TRUE(panel.IsRunning());
   // The cost object is a local variable, so the run has to be over before the test returns and
   // destroys it.
   Stop(panel);
   ASSERT_TRUE(WaitForEnd(panel));
}
