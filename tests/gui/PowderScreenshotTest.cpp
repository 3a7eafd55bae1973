// A picture of a powder pattern as a crystallographer sees it: its window
// with a crystalline phase, and its graph beside it with the observed
// (cyan) and calculated (red) curves, taken from the screen.
#include "DiffractionWindowTestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "support/ScreenCapture.h"

using namespace Quilmore;
using namespace QuilmoreTest;

TEST_F(DiffractionWindowTest, APowderWindowAndItsGraphOnTheScreen)
{
   Crystal& crystal = NewBumpingCrystal("Two carbons");
   PowderPattern& pattern = NewPattern("Simulated pattern");
   WXPowderPattern& window = WindowOf(pattern);
   PostMenu(window, ID_POWDER_MENU_WAVELENGTH_XRAYTUBE_AG + 2); // Cu doublet
   Simulate(window, "10", "80", "3500");
   AddPhase(window, crystal);
   window.QuilUpdate();
   // Observed: the calculated pattern of the crystal with its atoms apart,
   // raised by a flat background level.
   crystal.GetScattererRegistry().GetObj(1).SetX(0.8f);
   QuilVector<REAL> observed = pattern.GetPowderPatternCalc();
   observed += 2;
   pattern.SetPowderPatternObs(observed);
   crystal.GetScattererRegistry().GetObj(1).SetX(0.55f);
   PostMenu(window, ID_POWDER_MENU_GRAPH);
   wxFrame* graphFrame = window.GetGraphFrame();
   ASSERT_NE(graphFrame, nullptr);
   wxFrame* pageFrame = powderPage.frame;
   pageFrame->SetSize(0, 0, 820, 700);
   graphFrame->SetSize(830, 0, 500, 300);
   powderPage.page->Scroll(0, 0);
   pageFrame->Raise();
   graphFrame->Raise();
   PumpUntil([] { return false; }, std::chrono::milliseconds(700)); // let both paint

   const wxRect area = pageFrame->GetScreenRect().Union(graphFrame->GetScreenRect());
   const wxImage image = Screenshot(area);
   SavePng(image, "powder-window-and-graph.png", "a powder pattern window and its graph");
   wxRect inGraph = window.GetGraph()->GetScreenRect();
   inGraph.Offset(-area.x, -area.y);
   EXPECT_GT(CountPixels(image, inGraph,
                         [](int r, int g, int b) { return r < 60 && g > 180 && b > 180; }),
             100)
       << "the observed curve";
   EXPECT_GT(
       CountPixels(image, inGraph, [](int r, int g, int b) { return r > 180 && g < 60 && b < 60; }),
       100)
       << "the calculated curve";
}
