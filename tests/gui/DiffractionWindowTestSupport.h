/*
 * Puts the diffraction pages on top of the optimiser fixture and takes them down in an order that
 * lets running optimisations end before their data are deleted. The constructor creates the
 * windows of the two global registries, and the objects a test makes afterwards find their own
 * windows through them. The command helpers queue their dialog answers first and then post the
 * menu command, because the dialogs open while that command is handled. The destructor works while
 * the member pages still exist, and leaves the crystals to the base class.
 */
#ifndef QUILMORE_TESTS_GUI_DIFFRACTIONWINDOWTESTSUPPORT_H
#define QUILMORE_TESTS_GUI_DIFFRACTIONWINDOWTESTSUPPORT_H

// What the tests of the diffraction windows share: the crystal and
// optimiser pages, and pages holding the windows of all powder patterns
// and all single-crystal data sets (as the main window's "Powder
// Diffraction" and "Single Crystal Diffraction" pages).

#include <gtest/gtest.h>

#include "GlobalOptimWindowTestSupport.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "gui/wxDiffractionSingleCrystal.h"
#include "gui/wxPowderPattern.h"
#include "gui/wxPowderPatternComponents.h"
#include "gui/wxRadiation.h"

namespace QuilmoreTest
{
class DiffractionWindowTest : public GlobalOptimWindowTest
{
protected:
   // The member pages are already constructed when this body runs, so they can serve as parents
   // here. The crystal page comes earlier still, from the base constructor.
   DiffractionWindowTest()
   {
      powderRegistryWindow = dynamic_cast<Quilmore::WXRegistry*>(
          Quilmore::GetPowderPatternRegistry().WXCreate(powderPage.page));
      powderPage.Hold(*powderRegistryWindow);
      singleCrystalRegistryWindow = dynamic_cast<Quilmore::WXRegistry*>(
          Quilmore::GetDiffractionDataSingleCrystalRegistry().WXCreate(singleCrystalPage.page));
      singleCrystalPage.Hold(*singleCrystalRegistryWindow);
   }
   ~DiffractionWindowTest() override
   {
      // The optimisers stop first (the base's destructor would stop them
      // after the data are gone).
      for (long i = 0; i < Quilmore::GetOptimizationObjRegistry().GetNb(); ++i)
         if (auto* panel = PanelOf(Quilmore::GetOptimizationObjRegistry().GetObj(i)))
         {
            // Stop is a request to the worker. Pumping events until the panel no longer runs keeps
            // the deletions below from pulling data out from under a trial.
            panel->GetRunController().Stop();
            PumpUntil([panel] { return !panel->IsRunning(); });
         }
      // Optimisers go before the data they refine. Crystals go last, in the base destructor, after
      // the patterns whose phases use them.
      Quilmore::GetOptimizationObjRegistry().DeleteAll();
      Quilmore::GetPowderPatternRegistry().DeleteAll();
      Quilmore::GetPowderPatternRegistry().WXDelete();
      Quilmore::GetDiffractionDataSingleCrystalRegistry().DeleteAll();
      Quilmore::GetDiffractionDataSingleCrystalRegistry().WXDelete();
      PumpEvents();
   }

   Quilmore::PowderPattern& NewPattern(const std::string& name = "Change Me!")
   {
      Quilmore::PowderPattern* pattern = new Quilmore::PowderPattern;
      pattern->SetName(name);
      pattern->UpdateDisplay();
      PumpEvents();
      return *pattern;
   }
   // Declaring this overload hides the crystal one of the base class, which the using-declaration
   // below brings back. The pattern must already have its window, since the cast's result is
   // dereferenced at once.
   static Quilmore::WXPowderPattern& WindowOf(Quilmore::PowderPattern& pattern)
   {
      return *dynamic_cast<Quilmore::WXPowderPattern*>(pattern.WXGet());
   }
   using CrystalWindowTest::WindowOf;

   // "Simulation mode" with these answers.
   static void Simulate(Quilmore::WXPowderPattern& window, const std::string& min,
                        const std::string& max, const std::string& nbPoint)
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerText(min);
      dialogs.AnswerText(max);
      dialogs.AnswerText(nbPoint);
      PostMenu(window, Quilmore::ID_POWDER_MENU_SIMULATE);
   }
   // "Add Crystalline Phase" with that crystal.
   static Quilmore::PowderPatternDiffraction& AddPhase(Quilmore::WXPowderPattern& window,
                                                       Quilmore::Crystal& crystal)
   {
      ScriptedDialogs dialogs;
      // The answer is an index, so it relies on the dialog listing the crystals in registry order.
      dialogs.AnswerChoice(static_cast<int>(IndexInCrystals(crystal)));
      PostMenu(window, Quilmore::ID_POWDER_MENU_COMP_ADDCRYSTAL);
      Quilmore::PowderPattern& pattern = window.GetPowderPattern();
      // A new component is appended, so it is the last one: with two components after the command,
      // the phase is at index 1. The reference cast throws std::bad_cast if that component is of
      // another kind.
      return dynamic_cast<Quilmore::PowderPatternDiffraction&>(
          pattern.GetPowderPatternComponent(pattern.GetNbPowderPatternComponent() - 1));
   }
   // Compares addresses, so two crystals with the same name are told apart. Gives -1 for a crystal
   // that is not registered.
   static long IndexInCrystals(const Quilmore::Crystal& crystal)
   {
      for (long i = 0; i < Quilmore::GetCrystalRegistry().GetNb(); ++i)
         if (&Quilmore::GetCrystalRegistry().GetObj(i) == &crystal) return i;
      return -1;
   }

   // A command's file dialog answered with a path that cannot be used, and
   // the message that follows: the two dialogs as shown.
   struct FileDialogThenMessage
   {
      ScriptedDialogs::Shown fileDialog;
      ScriptedDialogs::Shown message;
   };
   static FileDialogThenMessage AnswerUnusablePath(wxWindow& window, int id,
                                                   const std::string& path)
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerFile(path);
      dialogs.AcknowledgeMessage();
      PostMenu(window, id);
      EXPECT_EQ(dialogs.shown.size(), 2u) << id;
      // EXPECT does not leave the function, so the list is brought to two entries to keep both
      // indices below valid even when fewer dialogs came up.
      dialogs.shown.resize(2);
      return {dialogs.shown[0], dialogs.shown[1]};
   }
   static void ExpectFileDialog(const ScriptedDialogs::Shown& shown, const std::string& message,
                                const std::string& wildcard, long style)
   {
      EXPECT_EQ(shown.message, message);
      // For a file dialog the recorded caption field carries the wildcard.
      EXPECT_EQ(shown.caption, wildcard) << message;
      EXPECT_EQ(shown.style, style) << message;
   }

   TestPage powderPage;
   TestPage singleCrystalPage;
   Quilmore::WXRegistry* powderRegistryWindow = nullptr;
   Quilmore::WXRegistry* singleCrystalRegistryWindow = nullptr;
};
} // namespace QuilmoreTest

#endif
