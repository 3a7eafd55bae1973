// The powder graph: drawn into a bitmap and read back pixel by pixel
// against positions computed here from the axis mapping; zoomed and reset
// with simulated mouse events; fed degenerate curves; and followed during
// a run.

#include "DiffractionWindowTestSupport.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/statusbr.h>

#include <chrono>
#include <cmath>

#include "diffraction/PowderPatternDiffraction.h"
#include "gui/wxPowderPatternGraph.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
constexpr double kDegree = 3.141592653589793 / 180;
constexpr int kMargin = 50;

// 1001 points from 0 to 100 degrees (step 0.1): observed I = i, calculated
// I = 1000 - i.
PowderPatternCurves Ramps()
{
   PowderPatternCurves curves;
   for (int i = 0; i <= 1000; ++i)
   {
      curves.observed.push_back(static_cast<REAL>(i));
      curves.calculated.push_back(static_cast<REAL>(1000 - i));
   }
   curves.first2Theta = 0;
   curves.step2Theta = static_cast<REAL>(0.1 * kDegree);
   return curves;
}

wxImage DrawnImage(const WXPowderPatternGraph& graph, const wxSize& size)
{
   wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
   {
      wxMemoryDC dc(bitmap);
      graph.Draw(dc, size);
   }
   return bitmap.ConvertToImage();
}

struct Rgb
{
   int r, g, b;
};
Rgb PixelAt(const wxImage& image, int x, int y)
{
   return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}
bool IsColour(const Rgb& pixel, int r, int g, int b)
{
   return std::abs(pixel.r - r) < 40 && std::abs(pixel.g - g) < 40 && std::abs(pixel.b - b) < 40;
}
// A pixel of that colour within one pixel of (x, y).
bool ColourNear(const wxImage& image, int x, int y, int r, int g, int b)
{
   for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
         if (IsColour(PixelAt(image, x + dx, y + dy), r, g, b)) return true;
   return false;
}

// The mapping, computed here: 2theta t (degrees) and intensity I in a
// w x h window, view [t0, t1] x [I0, I1].
int MappedX(double t, double t0, double t1, int w)
{
   return static_cast<int>((t - t0) * (w - kMargin) / (t1 - t0) + kMargin);
}
int MappedY(double intensity, double i0, double i1, int h)
{
   return static_cast<int>((h - kMargin) - (intensity - i0) * (h - 2 * kMargin) / (i1 - i0));
}

class PowderGraphTest : public DiffractionWindowTest
{
protected:
   PowderGraphTest() : pattern(NewPattern("Graph")), window(WindowOf(pattern))
   {
      Simulate(window, "0", "100", "1001");
      PostMenu(window, ID_POWDER_MENU_GRAPH);
      graph = window.GetGraph();
      // A wide plot area: one pixel is below 0.1 degree.
      window.GetGraphFrame()->SetClientSize(1100, 600);
      PumpUntil([this] { return graph->GetClientSize().GetWidth() >= 1000; });
      graph->SetPattern(Ramps());
   }

   // A left-button drag from one point to another of the plot, as the
   // mouse makes it.
   void Drag(double t0, double i0, double t1, double i1)
   {
      const wxSize size = graph->GetClientSize();
      const WXPowderPatternGraph::View view = graph->GetView();
      const wxPoint from(MappedX(t0, view.twoThetaMin, view.twoThetaMax, size.GetWidth()),
                         MappedY(i0, view.intensityMin, view.intensityMax, size.GetHeight()));
      const wxPoint to(MappedX(t1, view.twoThetaMin, view.twoThetaMax, size.GetWidth()),
                       MappedY(i1, view.intensityMin, view.intensityMax, size.GetHeight()));
      wxMouseEvent down(wxEVT_LEFT_DOWN);
      down.SetPosition(from);
      down.SetLeftDown(true);
      graph->HandleWindowEvent(down);
      wxMouseEvent move(wxEVT_MOTION);
      move.SetPosition(from);
      move.SetLeftDown(true);
      graph->HandleWindowEvent(move);
      wxMouseEvent moveOn(wxEVT_MOTION);
      moveOn.SetPosition(to);
      moveOn.SetLeftDown(true);
      graph->HandleWindowEvent(moveOn);
      wxMouseEvent up(wxEVT_LEFT_UP);
      up.SetPosition(to);
      graph->HandleWindowEvent(up);
      PumpEvents();
   }
   void DoubleClick()
   {
      wxMouseEvent click(wxEVT_LEFT_DCLICK);
      click.SetPosition(wxPoint(300, 300));
      graph->HandleWindowEvent(click);
      PumpEvents();
   }

   PowderPattern& pattern;
   WXPowderPattern& window;
   WXPowderPatternGraph* graph = nullptr;
};
} // namespace

TEST_F(PowderGraphTest, AxesCurvesAndTicksLieWhereTheMappingPutsThem)
{
   const wxSize size(700, 400);
   const int w = size.GetWidth();
   const int h = size.GetHeight();
   const wxImage image = DrawnImage(*graph, size);
   // View: 0 to 100 degrees, 0 to 1000 counts.
   EXPECT_DOUBLE_EQ(graph->GetView().twoThetaMin, 0);
   EXPECT_NEAR(graph->GetView().twoThetaMax, 100, 1e-4);
   EXPECT_DOUBLE_EQ(graph->GetView().intensityMin, 0);
   EXPECT_DOUBLE_EQ(graph->GetView().intensityMax, 1000);
   // Black axes: x = 50 from y = 50 to h - 50, and y = h - 50 to the right
   // edge; white elsewhere (a point of the plot area away from the curves).
   for (int y = kMargin + 5; y < h - kMargin - 5; y += 37)
      EXPECT_TRUE(IsColour(PixelAt(image, kMargin, y), 0, 0, 0)) << "y=" << y;
   for (int x = kMargin + 5; x < w - 1; x += 41)
      EXPECT_TRUE(IsColour(PixelAt(image, x, h - kMargin), 0, 0, 0)) << "x=" << x;
   EXPECT_TRUE(IsColour(PixelAt(image, kMargin + 20, kMargin + 5), 255, 255, 255));
   // Known points: observed (cyan) at i = 200 and 800, calculated (red) at
   // the same 2theta (away from where they cross, at i = 500).
   const double tMax = 100;
   for (int i : {200, 800})
   {
      const double t = 0.1 * i;
      const int x = MappedX(t, 0, tMax, w);
      EXPECT_TRUE(ColourNear(image, x, MappedY(i, 0, 1000, h), 0, 255, 255)) << "observed " << i;
      EXPECT_TRUE(ColourNear(image, x, MappedY(1000 - i, 0, 1000, h), 255, 0, 0))
          << "calculated " << i;
   }
   // The first point at x = m, the last at x = w.
   EXPECT_EQ(MappedX(0, 0, tMax, w), kMargin);
   // 2theta ticks every 10 degrees from 0, each below the maximum.
   const double max = graph->GetView().twoThetaMax;
   const std::vector<double> ticks = WXPowderPatternGraph::TickValues(0, max);
   ASSERT_GE(ticks.size(), 10u);
   for (size_t i = 0; i < ticks.size(); ++i)
      EXPECT_DOUBLE_EQ(ticks[i], 10.0 * i);
   EXPECT_LT(ticks.back(), max);
   EXPECT_GE(ticks.back() + 10, max);
   for (double tick : ticks)
   {
      const int x = MappedX(tick, 0, graph->GetView().twoThetaMax, w);
      EXPECT_TRUE(IsColour(PixelAt(image, x, h - kMargin + 2), 0, 0, 0)) << "tick " << tick;
   }
   // Intensity ticks every 100 counts, on the left of the axis.
   EXPECT_EQ(WXPowderPatternGraph::TickValues(0, 1000).size(), 10u);
   EXPECT_TRUE(IsColour(PixelAt(image, kMargin - 2, MappedY(500, 0, 1000, h)), 0, 0, 0));
}

TEST_F(PowderGraphTest, DragsZoomOnlyWhenLargeEnoughAndDoubleClickResets)
{
   Drag(20.0, 100, 20.2, 400);
   EXPECT_NEAR(graph->GetView().twoThetaMax, 100, 1e-4) << "0.2 degree is too short";
   Drag(30, -300, 40, -50);
   EXPECT_NEAR(graph->GetView().twoThetaMax, 100, 1e-4) << "a box below zero is ignored";
   Drag(20.0, 100, 20.5, 400);
   const WXPowderPatternGraph::View zoomed = graph->GetView();
   const double pixel = 100.0 / (graph->GetClientSize().GetWidth() - kMargin);
   EXPECT_NEAR(zoomed.twoThetaMin, 20.0, 1.5 * pixel);
   EXPECT_NEAR(zoomed.twoThetaMax, 20.5, 1.5 * pixel);
   EXPECT_NEAR(zoomed.intensityMin, 100, 5);
   EXPECT_NEAR(zoomed.intensityMax, 400, 5);
   // The points shown: the first at or above each end of the box.
   EXPECT_GE(graph->Get2ThetaAxis()[static_cast<size_t>(zoomed.firstPoint)], zoomed.twoThetaMin);
   EXPECT_LT(graph->Get2ThetaAxis()[static_cast<size_t>(zoomed.firstPoint - 1)],
             zoomed.twoThetaMin);
   EXPECT_GE(graph->Get2ThetaAxis()[static_cast<size_t>(zoomed.lastPoint)], zoomed.twoThetaMax);
   DoubleClick();
   EXPECT_NEAR(graph->GetView().twoThetaMax, 100, 1e-4);
   EXPECT_EQ(graph->GetView().firstPoint, 0);
   EXPECT_EQ(graph->GetView().lastPoint, 1000);
}

TEST_F(PowderGraphTest, ThePointerIsReadInTheStatusBar)
{
   EXPECT_EQ(WXPowderPatternGraph::StatusText(20, 5, 3),
             "2Theta= 20.00    ,I=        5.00.   pixel=#3");
   // On the vertical axis: the view's 2theta minimum.
   wxMouseEvent move(wxEVT_MOTION);
   const wxSize size = graph->GetClientSize();
   move.SetPosition(wxPoint(kMargin, size.GetHeight() - kMargin));
   graph->HandleWindowEvent(move);
   const std::string text(window.GetGraphFrame()->GetStatusBar()->GetStatusText(0).utf8_str());
   EXPECT_EQ(text.substr(0, 14), "2Theta=  0.00 ") << text;
   EXPECT_NE(text.find("I=        0.00."), std::string::npos) << text;
   EXPECT_NE(text.find("pixel=#0"), std::string::npos) << text;
   // Beyond the window: nothing changes.
   window.GetGraphFrame()->SetStatusText("unchanged", 0);
   wxMouseEvent outside(wxEVT_MOTION);
   outside.SetPosition(wxPoint(size.GetWidth() + 10, 20));
   graph->HandleWindowEvent(outside);
   EXPECT_EQ(window.GetGraphFrame()->GetStatusBar()->GetStatusText(0), "unchanged");
}

TEST_F(PowderGraphTest, DegenerateCurvesNeitherHangNorThrow)
{
   struct Case
   {
      const char* what;
      std::vector<REAL> observed;
      std::vector<REAL> calculated;
   };
   std::vector<REAL> big(1000, 1e8f);
   big[500] = 2e8f;
   const std::vector<Case> cases = {
       {"no points", {}, {}},
       {"one point", {5}, {5}},
       {"flat curves", std::vector<REAL>(100, 7), std::vector<REAL>(100, 7)},
       {"all zero", std::vector<REAL>(100, 0), {}},
       {"calculated shorter", std::vector<REAL>(100, 3), std::vector<REAL>(10, 4)},
       {"calculated longer", std::vector<REAL>(10, 3), std::vector<REAL>(100, 4)},
       {"negative counts", std::vector<REAL>(100, -5), std::vector<REAL>(100, -1)},
       {"1e8 counts", big, big},
       {"not a number", {std::nanf(""), 1, 2}, {1, std::nanf(""), 3}},
   };
   for (const Case& c : cases)
   {
      PowderPatternCurves curves;
      curves.observed = c.observed;
      curves.calculated = c.calculated;
      curves.first2Theta = 0;
      curves.step2Theta = static_cast<REAL>(0.1 * kDegree);
      const auto start = std::chrono::steady_clock::now();
      ASSERT_NO_THROW(graph->SetPattern(curves)) << c.what;
      ASSERT_NO_THROW(DrawnImage(*graph, wxSize(600, 400))) << c.what;
      ASSERT_NO_THROW(DrawnImage(*graph, wxSize(40, 30))) << c.what << " in a tiny window";
      Drag(1, 1, 5, 5);
      DoubleClick();
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      EXPECT_LT(seconds, 2) << c.what;
      const WXPowderPatternGraph::View& view = graph->GetView();
      EXPECT_GT(view.intensityMax, view.intensityMin) << c.what;
      EXPECT_GT(view.twoThetaMax, view.twoThetaMin) << c.what;
      EXPECT_GE(view.intensityMin, 0) << c.what;
      EXPECT_LE(WXPowderPatternGraph::TickValues(view.intensityMin, view.intensityMax).size(),
                100u);
   }
   // Ticks over any range stay few.
   EXPECT_LE(WXPowderPatternGraph::TickValues(0, 1e30).size(), 100u);
   EXPECT_LE(WXPowderPatternGraph::TickValues(-1e-30, 1e-30).size(), 100u);
   EXPECT_TRUE(WXPowderPatternGraph::TickValues(5, 5).empty());
}

TEST_F(PowderGraphTest, DuringARunTheCurvesFollowTheSearchAndTheZoomDrops)
{
   // A real phase on the pattern, refined against its own simulated
   // observations with the atom moved away.
   Crystal& crystal = NewBumpingCrystal("Moving");
   AddPhase(window, crystal);
   window.QuilUpdate();
   MonteCarloObj& optimizer = NewOptimizer("Follow");
   WXMonteCarloObj& panel = Panel(optimizer);
   optimizer.AddRefinableObj(pattern);
   optimizer.AddGetCostFunctionValue(pattern, 1, 1);
   optimizer.AddRefinableObj(crystal);
   const double top = graph->GetView().intensityMax;
   Drag(20.0, 0.1 * top, 40.0, 0.9 * top);
   ASSERT_LT(graph->GetView().twoThetaMax, 50) << "zoomed";
   const std::vector<double> axisBefore = graph->Get2ThetaAxis();
   const std::vector<double> calculatedBefore = graph->GetCalculatedCurve();
   Run(panel);
   ASSERT_TRUE(WaitForTrials(panel, 200));
   // The worker's new bests reach the graph: new curves, and the full view
   // again.
   EXPECT_TRUE(PumpUntil([&] { return graph->GetCalculatedCurve() != calculatedBefore; },
                         std::chrono::seconds(20)));
   EXPECT_GT(graph->GetView().twoThetaMax, 90);
   EXPECT_EQ(graph->Get2ThetaAxis().size(), axisBefore.size());
   // "&Update" only repaints during the run.
   PostMenu(*graph, ID_POWDERGRAPH_MENU_UPDATE);
   // Closing the graph during the run is safe; the run goes on.
   window.GetGraphFrame()->Close(true);
   ASSERT_TRUE(PumpUntil([&] { return window.GetGraph() == nullptr; }));
   ASSERT_TRUE(WaitForTrials(panel, optimizer.GetTrial() + 300));
   EXPECT_TRUE(panel.IsRunning());
   Stop(panel);
   ASSERT_TRUE(WaitForEnd(panel));
}
