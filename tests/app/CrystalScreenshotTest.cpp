// A picture of the program as a crystallographer sees it: a crystal window
// with two atoms and a molecule on the "Crystals" page, and its 3D view
// beside the main window, taken from the screen (the view's OpenGL drawing
// included).
#include "app/MyApp.h"
#include "app/WXQuilMainFrame.h"
#include "gui/wxCrystal.h"
#include "gui/wxQuilIds.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZScatterer.h"

#include "support/ScreenCapture.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/notebook.h>

#include <cmath>
#include <cstdio>

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Atoms and molecule of rock salt with a water molecule in its cell.
Crystal& BuildCrystal()
{
   Crystal& crystal = GetCrystalRegistry().GetObj(GetCrystalRegistry().GetNb() - 1);
   crystal.SetName("NaCl and water");
   ScatteringPowerAtom* sodium = new ScatteringPowerAtom("Na", "Na", 1.0);
   ScatteringPowerAtom* chlorine = new ScatteringPowerAtom("Cl", "Cl", 1.0);
   ScatteringPowerAtom* oxygen = new ScatteringPowerAtom("O", "O", 1.0);
   sodium->SetColourRGB(1, 0, 0);
   chlorine->SetColourRGB(0, 1, 0);
   oxygen->SetColourRGB(0.2f, 0.4f, 1);
   for (ScatteringPowerAtom* power : {sodium, chlorine, oxygen})
      crystal.AddScatteringPower(power);
   crystal.AddScatterer(new Atom(0.25f, 0.25f, 0.25f, "Na1", sodium));
   crystal.AddScatterer(new Atom(0.75f, 0.75f, 0.25f, "Cl1", chlorine));
   ZScatterer* water = new ZScatterer("Water", &crystal, 0.5f, 0.3f, 0.7f, 0, 0, 0);
   water->AddAtom("O1", oxygen, 0, 0, 0, 0, 0, 0, 1);
   water->AddAtom("O2", oxygen, 0, 1.5f, 0, 0, 0, 0, 1);
   water->AddAtom("O3", oxygen, 0, 1.5f, 1, 1.9f, 0, 0, 1);
   crystal.AddScatterer(water);
   crystal.UpdateDisplay();
   return crystal;
}

} // namespace

TEST(CrystalScreenshot, ACrystalWindowAndItsViewOnTheScreen)
{
   ScopedTempWorkingDir workingDir;
   {
      ScriptedDialogs startUp;
      startUp.AcknowledgeMessage();
      ASSERT_TRUE(wxTheApp->OnInit());
   }
   WXQuilMainFrame* frame = gpMainFrame;
   frame->SetSize(0, 0, 760, 1000);
   PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
   Crystal& crystal = BuildCrystal();
   frame->GetNotebook()->SetSelection(0);
   WXCrystal& window = *dynamic_cast<WXCrystal*>(crystal.WXGet());
   PostMenu(window, ID_CRYSTAL_MENU_DISPLAY_3DVIEW);
   WXGLCrystalCanvas* view = window.GetCrystalGL();
   ASSERT_NE(view, nullptr);
   wxWindow* viewFrame = view->GetParent();
   viewFrame->Move(770, 0);
   ASSERT_TRUE(PumpUntil([&] { return view->MakeCurrent(); }));
   // A turn, so that the cell shows its depth.
   for (int press = 0; press < 5; ++press)
   {
      wxKeyEvent key(wxEVT_KEY_DOWN);
      key.m_keyCode = press < 3 ? 'F' : 'R';
      view->HandleWindowEvent(key);
   }
   frame->Raise();
   viewFrame->Raise();
   PumpUntil([] { return false; }, std::chrono::milliseconds(700)); // let both paint

   const wxRect area = frame->GetScreenRect().Union(viewFrame->GetScreenRect());
   const wxImage image = Screenshot(area);
   SavePng(image, "crystal-window-and-view.png", "a crystal window and its 3D view");

   // The view's drawing is on it: the red sodium and the green chlorine.
   wxRect inView = view->GetScreenRect();
   inView.Offset(-area.x, -area.y);
   const long red =
       CountPixels(image, inView, [](int r, int g, int b) { return r > 120 && g < 40 && b < 40; });
   const long green =
       CountPixels(image, inView, [](int r, int g, int b) { return g > 120 && r < 40 && b < 40; });
   EXPECT_GT(red, 30);
   EXPECT_GT(green, 30);

   frame->Close(true);
   EXPECT_TRUE(PumpUntil([] { return gpMainFrame == nullptr; }));
   PumpEvents();
   GetCrystalRegistry().DeleteAll();
}
