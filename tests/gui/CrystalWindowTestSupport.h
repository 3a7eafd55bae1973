#ifndef QUILMORE_TESTS_GUI_CRYSTALWINDOWTESTSUPPORT_H
#define QUILMORE_TESTS_GUI_CRYSTALWINDOWTESTSUPPORT_H

// What the tests of the crystal windows share: a page holding the window of
// the registry of all crystals (so that every new crystal gets its window,
// as on the main window's "Crystals" page), crystals with atoms, the 3D
// view opened through its menu, and the view's pixels read back.

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gui/wxCrystal.h"
#include "gui/wxQuilIds.h"
#include "gui/wxQuilMenuBar.h"
#include "gui/wxRegistry.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "support/GuiTestWindows.h"
#include "support/TempDir.h"
#include "support/WxTestSupport.h"

namespace QuilmoreTest
{
class CrystalWindowTest : public ::testing::Test
{
protected:
   CrystalWindowTest()
   {
      registryWindow =
          dynamic_cast<Quilmore::WXRegistry*>(Quilmore::GetCrystalRegistry().WXCreate(page.page));
      page.Hold(*registryWindow);
   }
   ~CrystalWindowTest() override
   {
      Quilmore::GetCrystalRegistry().DeleteAll();
      Quilmore::GetCrystalRegistry().WXDelete();
      PumpEvents();
   }

   // A cubic P 1 crystal of 10 A, unless told otherwise.
   Quilmore::Crystal& NewCrystal(const std::string& name = "Cube", const std::string& group = "P1",
                                 Quilmore::REAL a = 10)
   {
      const Quilmore::REAL right = Quilmore::REAL(M_PI / 2);
      Quilmore::Crystal* crystal = new Quilmore::Crystal(a, a, a, right, right, right, group);
      crystal->SetName(name);
      crystal->UpdateDisplay();
      return *crystal;
   }
   static Quilmore::WXCrystal& WindowOf(Quilmore::Crystal& crystal)
   {
      return *dynamic_cast<Quilmore::WXCrystal*>(crystal.WXGet());
   }
   static Quilmore::ScatteringPowerAtom&
   NewPower(Quilmore::Crystal& crystal, const std::string& name, const std::string& symbol)
   {
      Quilmore::ScatteringPowerAtom* power = new Quilmore::ScatteringPowerAtom(name, symbol, 1.0);
      crystal.AddScatteringPower(power);
      return *power;
   }
   static Quilmore::Atom& NewAtom(Quilmore::Crystal& crystal, Quilmore::REAL x, Quilmore::REAL y,
                                  Quilmore::REAL z, const std::string& name,
                                  const Quilmore::ScatteringPowerAtom& power)
   {
      Quilmore::Atom* atom = new Quilmore::Atom(x, y, z, name, &power);
      crystal.AddScatterer(atom);
      return *atom;
   }

   // "3D Display", then the events until the view is on the screen and has
   // compiled the crystal's list.
   static Quilmore::WXGLCrystalCanvas& OpenView(Quilmore::WXCrystal& window)
   {
      const long compiledBefore = window.GetNbCrystalGLCompilations();
      PostMenu(window, Quilmore::ID_CRYSTAL_MENU_DISPLAY_3DVIEW);
      Quilmore::WXGLCrystalCanvas* view = window.GetCrystalGL();
      EXPECT_NE(view, nullptr);
      EXPECT_TRUE(PumpUntil([&] { return view->MakeCurrent(); })) << "the view is never shown";
      EXPECT_TRUE(PumpUntil([&] { return window.GetNbCrystalGLCompilations() > compiledBefore; }))
          << "the first paint compiles the list";
      return *view;
   }
   static void CloseView(Quilmore::WXCrystal& window)
   {
      wxWindow* frame = window.GetCrystalGL()->GetParent();
      frame->Close(true);
      EXPECT_TRUE(PumpUntil([&] { return window.GetCrystalGL() == nullptr; }));
      PumpEvents(); // the frame is deleted when the loop is idle
   }

   ScopedTempWorkingDir workingDir; // emergency saves land here
   ScopedPeerFactory factory;
   TestPage page;
   Quilmore::WXRegistry* registryWindow = nullptr;
};

// A cubic P 1 cell of 10 A with a red atom at its centre and a green one at
// (0.8, 0.8, 0.5), and its 3D view open. The default box (-0.1 to 1.1) is
// centred on the cell's centre, so the red atom sits on the view's axis and
// the green one 3 A right of it and 3 A above it, 60 A in front of the eye.
class TwoAtomViewTest : public CrystalWindowTest
{
protected:
   TwoAtomViewTest() : crystal(NewCrystal("Two atoms"))
   {
      Quilmore::ScatteringPowerAtom& red = NewPower(crystal, "Red", "Ca");
      Quilmore::ScatteringPowerAtom& green = NewPower(crystal, "Green", "Ba");
      red.SetColourRGB(1, 0, 0);
      green.SetColourRGB(0, 1, 0);
      NewAtom(crystal, 0.5f, 0.5f, 0.5f, "Centre", red);
      greenAtom = &NewAtom(crystal, 0.8f, 0.8f, 0.5f, "Corner", green);
      window = &WindowOf(crystal);
      view = &OpenView(*window);
   }

   // The green atom's centroid on the screen is where the camera puts its
   // centre (X, Y, Z) of the eye's frame, within 3 pixels.
   void ExpectGreenAt(double X, double Y, double Z, double fieldOfView = 15);

   Quilmore::Crystal& crystal;
   Quilmore::Atom* greenAtom = nullptr;
   Quilmore::WXCrystal* window = nullptr;
   Quilmore::WXGLCrystalCanvas* view = nullptr;
};

// Fields laid out side by side in one row, each at its full size (a field
// squeezed by a layout made before its window grew has no height).
inline void ExpectInOneRow(const std::vector<Quilmore::WXFieldRefPar*>& fields)
{
   for (size_t i = 0; i < fields.size(); ++i)
   {
      const wxRect rect = fields[i]->GetScreenRect();
      EXPECT_TRUE(fields[i]->IsShownOnScreen()) << "field " << i;
      EXPECT_GE(rect.height, fields[i]->GetBestSize().y) << "field " << i;
      if (i == 0) continue;
      const wxRect before = fields[i - 1]->GetScreenRect();
      EXPECT_EQ(rect.y, before.y) << "field " << i;
      EXPECT_GE(rect.x, before.GetRight()) << "field " << i;
   }
}

// Each window lies below the one before it.
inline void ExpectTopToBottom(const std::vector<wxWindow*>& windows)
{
   for (size_t i = 1; i < windows.size(); ++i)
      EXPECT_GT(windows[i]->GetScreenRect().y, windows[i - 1]->GetScreenRect().GetBottom())
          << "window " << i;
}

// The items of a menu: text, id, help, checkable; GTK's title item left out.
struct MenuItemShown
{
   std::string text;
   int id;
   std::string help;
   bool checkable;
   bool operator==(const MenuItemShown& other) const
   {
      return text == other.text && id == other.id && help == other.help &&
             checkable == other.checkable;
   }
};

inline std::vector<MenuItemShown> ItemsOf(wxMenu& menu)
{
   std::vector<MenuItemShown> items;
   for (const wxMenuItem* item : menu.GetMenuItems())
      if (!item->IsSeparator() && item->GetItemLabelText() != menu.GetTitle())
         items.push_back({std::string(item->GetItemLabel().utf8_str()), item->GetId(),
                          std::string(item->GetHelp().utf8_str()), item->IsCheckable()});
   return items;
}

// The menu bar of an object window as the user sees it: button labels and
// ids, and each menu's items.
struct MenuShown
{
   std::string title;
   int buttonId;
   std::vector<MenuItemShown> items;
};

inline std::vector<MenuShown> MenusOf(Quilmore::WXQuilMenuBar& bar)
{
   std::vector<MenuShown> menus;
   for (int i = 0; i < bar.GetNbMenu(); ++i)
      menus.push_back({std::string(bar.GetButton(i)->GetLabel().utf8_str()),
                       bar.GetButton(i)->GetId(), ItemsOf(*bar.GetMenu(i))});
   return menus;
}

// The view's back buffer after it drew the scene, bottom row first, as
// glReadPixels gives it (window coordinates: x right, y up).
struct ViewImage
{
   int width = 0, height = 0;
   std::vector<unsigned char> rgb;
   const unsigned char* At(int x, int y) const { return &rgb[3 * (size_t(y) * width + x)]; }
};

inline ViewImage DrawAndRead(Quilmore::WXGLCrystalCanvas& view)
{
   ViewImage image;
   EXPECT_TRUE(view.DrawScene());
   const wxSize size = view.GetClientSize();
   image.width = size.x;
   image.height = size.y;
   image.rgb.resize(3 * size_t(size.x) * size.y);
   glFinish();
   glReadBuffer(GL_BACK);
   glPixelStorei(GL_PACK_ALIGNMENT, 1);
   glReadPixels(0, 0, size.x, size.y, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
   return image;
}

struct Centroid
{
   long nbPixels = 0;
   double x = 0, y = 0; // window coordinates of the pixel centres
};

inline Centroid CentroidOf(const ViewImage& image,
                           const std::function<bool(const unsigned char*)>& matches)
{
   Centroid centroid;
   for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
         if (matches(image.At(x, y)))
         {
            ++centroid.nbPixels;
            centroid.x += x + 0.5;
            centroid.y += y + 0.5;
         }
   if (centroid.nbPixels > 0)
   {
      centroid.x /= centroid.nbPixels;
      centroid.y /= centroid.nbPixels;
   }
   return centroid;
}

inline bool IsRed(const unsigned char* p)
{
   return p[0] > 80 && p[0] > 3 * p[1] && p[0] > 3 * p[2];
}
inline bool IsGreen(const unsigned char* p)
{
   return p[1] > 80 && p[1] > 3 * p[0] && p[1] > 3 * p[2];
}

// Where the view's camera shows the point (X, Y, Z) of the eye's frame (A;
// the eye at the origin looking along -z, y up): gluPerspective with the
// field of view (degrees) across the height maps X / -Z and Y / -Z onto the
// viewport, in window coordinates.
struct WindowPoint
{
   double x, y;
};

inline WindowPoint ProjectToWindow(double X, double Y, double Z, int width, int height,
                                   double fieldOfViewDegrees = 15)
{
   const double f = 1 / std::tan(fieldOfViewDegrees / 2 * M_PI / 180);
   const double aspect = double(width) / height;
   return {width / 2.0 * (1 + f / aspect * X / -Z), height / 2.0 * (1 + f * Y / -Z)};
}
inline void TwoAtomViewTest::ExpectGreenAt(double X, double Y, double Z, double fieldOfView)
{
   const ViewImage image = DrawAndRead(*view);
   const Centroid green = CentroidOf(image, IsGreen);
   ASSERT_GT(green.nbPixels, 50) << "the green atom is drawn";
   const WindowPoint expected = ProjectToWindow(X, Y, Z, image.width, image.height, fieldOfView);
   EXPECT_NEAR(green.x, expected.x, 3);
   EXPECT_NEAR(green.y, expected.y, 3);
}
} // namespace QuilmoreTest

#endif
