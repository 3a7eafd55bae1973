#ifndef QUILMORE_TESTS_GUI_GLOBALOPTIMWINDOWTESTSUPPORT_H
#define QUILMORE_TESTS_GUI_GLOBALOPTIMWINDOWTESTSUPPORT_H

// What the tests of the optimiser windows share: the crystal page of the
// crystal tests, a page holding the window of the registry of all
// optimisers (as the "Global Optimization" page), two-atom crystals with an
// anti-bump cost, and the commands of a panel sent as its menus send them.

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/textctrl.h>

#include <chrono>
#include <string>

#include "CrystalWindowTestSupport.h"
#include "gui/wxGlobalOptimObj.h"
#include "gui/wxQuilIds.h"
#include "gui/wxRegistry.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "refinable/GlobalOptimObj.h"
#include "support/ScriptedDialogs.h"
#include "support/WxTestSupport.h"

namespace QuilmoreTest
{
class GlobalOptimWindowTest : public CrystalWindowTest
{
protected:
   GlobalOptimWindowTest()
   {
      optimizerRegistryWindow = dynamic_cast<Quilmore::WXRegistry*>(
          Quilmore::GetOptimizationObjRegistry().WXCreate(optimizerPage.page));
      optimizerPage.Hold(*optimizerRegistryWindow);
   }
   ~GlobalOptimWindowTest() override
   {
      // The runs end before their objects and windows go.
      for (long i = 0; i < Quilmore::GetOptimizationObjRegistry().GetNb(); ++i)
         if (auto* panel = PanelOf(Quilmore::GetOptimizationObjRegistry().GetObj(i)))
         {
            panel->GetRunController().Stop();
            PumpUntil([panel] { return !panel->IsRunning(); });
         }
      Quilmore::GetOptimizationObjRegistry().DeleteAll();
      Quilmore::GetOptimizationObjRegistry().WXDelete();
      PumpEvents();
   }

   // A new optimiser as "New Monte-Carlo Object" makes it.
   Quilmore::MonteCarloObj& NewOptimizer(const std::string& name = "Change Me!")
   {
      Quilmore::MonteCarloObj* optimizer = new Quilmore::MonteCarloObj(name);
      PumpEvents();
      return *optimizer;
   }
   static Quilmore::WXMonteCarloObj* PanelOf(Quilmore::OptimizationObj& optimizer)
   {
      return dynamic_cast<Quilmore::WXMonteCarloObj*>(optimizer.WXGet());
   }
   static Quilmore::WXMonteCarloObj& Panel(Quilmore::OptimizationObj& optimizer)
   {
      Quilmore::WXMonteCarloObj* panel = PanelOf(optimizer);
      EXPECT_NE(panel, nullptr);
      return *panel;
   }

   // A cubic crystal with two C atoms 1 A apart and an anti-bump distance
   // of 3 A: its cost is positive until the atoms are 3 A apart.
   Quilmore::Crystal& NewBumpingCrystal(const std::string& name)
   {
      Quilmore::Crystal& crystal = NewCrystal(name);
      Quilmore::ScatteringPowerAtom& carbon = NewPower(crystal, "C", "C");
      NewAtom(crystal, 0.5f, 0.5f, 0.5f, "C1", carbon);
      NewAtom(crystal, 0.6f, 0.5f, 0.5f, "C2", carbon);
      crystal.SetBumpMergeDistance(carbon, carbon, 3);
      PumpEvents();
      return crystal;
   }

   // The crystal as refined object with its anti-bump cost, chosen in the
   // panel's dialogs as a user does.
   static void RefineWithAntiBump(Quilmore::WXMonteCarloObj& panel, Quilmore::Crystal& crystal)
   {
      const long index = IndexInTopRegistry(crystal);
      ScriptedDialogs dialogs;
      dialogs.AnswerChoice(static_cast<int>(index));
      PostMenu(panel, Quilmore::ID_GLOBALOPT_MENU_OBJECTS_ADDOBJ);
      const long costIndex = CostChoiceIndexOf(panel, crystal);
      dialogs.AnswerChoice(static_cast<int>(costIndex));
      PostMenu(panel, Quilmore::ID_GLOBALOPT_MENU_OBJECTS_ADDCOSTFUNC);
   }
   static long IndexInTopRegistry(const Quilmore::RefinableObj& obj)
   {
      const auto& top = Quilmore::GetTopRefinableObjRegistry();
      for (long i = 0; i < top.GetNb(); ++i)
         if (&top.GetObj(i) == &obj) return i;
      ADD_FAILURE() << obj.GetName() << " is not a top object";
      return -1;
   }
   // The entry of the crystal's anti-bump cost in the chooser: the refined
   // objects' cost functions, in order.
   static long CostChoiceIndexOf(Quilmore::WXMonteCarloObj& panel,
                                 const Quilmore::RefinableObj& obj)
   {
      long index = 0;
      const auto& refined = panel.GetOptimizationObj().GetRefinedObjList();
      for (long i = 0; i < refined.GetNb(); ++i)
      {
         if (&refined.GetObj(i) == &obj) return index;
         index += refined.GetObj(i).GetNbCostFunction();
      }
      ADD_FAILURE() << obj.GetName() << " is not refined";
      return -1;
   }

   static void TypeNbTrial(Quilmore::WXMonteCarloObj& panel, const std::string& text)
   {
      wxTextCtrl* control = FindChild<wxTextCtrl>(*panel.GetNbTrialField());
      ASSERT_NE(control, nullptr);
      TypeAndEnter(*control, text);
   }
   static std::string ShownNbTrial(Quilmore::WXMonteCarloObj& panel)
   {
      return TextOf(*FindChild<wxTextCtrl>(*panel.GetNbTrialField()));
   }
   static void Run(Quilmore::WXMonteCarloObj& panel)
   {
      PostMenu(panel, Quilmore::ID_GLOBALOPT_MENU_RUN_START);
   }
   static void Stop(Quilmore::WXMonteCarloObj& panel)
   {
      PostMenu(panel, Quilmore::ID_GLOBALOPT_MENU_RUN_STOP);
   }
   static bool WaitForEnd(Quilmore::WXMonteCarloObj& panel,
                          std::chrono::milliseconds limit = std::chrono::seconds(60))
   {
      return PumpUntil([&panel] { return !panel.IsRunning(); }, limit);
   }
   static bool WaitForTrials(Quilmore::WXMonteCarloObj& panel, long nbTrial)
   {
      return PumpUntil(
          [&panel, nbTrial]
          { return panel.GetMonteCarloObj().GetTrial() >= nbTrial || !panel.IsRunning(); });
   }

   TestPage optimizerPage;
   Quilmore::WXRegistry* optimizerRegistryWindow = nullptr;
};
} // namespace QuilmoreTest

#endif
