/*
 * Draws two curves against an angle axis in a window and turns mouse drags into a narrower view.
 * SetPattern copies the curves, builds the axis in degrees and resets mView; Draw only reads that
 * state. SetPattern, EndZoom and a double-click change mView and then ask for a repaint instead of
 * drawing. ToPixel and FromPixel are the two directions of one scale, so axes, curves, zoom box
 * and status text agree. Only the curve store takes a lock; the graph's own members are unguarded
 * and belong to the GUI thread.
 */
#include "gui/wxPowderPatternGraph.h"

#include "diffraction/PowderPattern.h"
#include "foundations/Debug.h"
#include "gui/WXQuilDialogs.h"
#include "gui/wxPowderPattern.h"
#include "gui/wxQuilIds.h"

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Quilmore
{
namespace
{
constexpr double kDegreesPerRadian = 57.29578;
constexpr double kRadiansPerDegree = 3.141592653589793 / 180;
// Pixels far outside the window are drawn at this distance: X11 takes
// 16-bit coordinates.
constexpr double kPixelLimit = 30000;
// A drag shorter than this (degrees), or than 5 % of the intensity
// maximum, zooms nothing.
constexpr double kMinZoom2Theta = 0.3;
constexpr double kMinZoomIntensityFraction = 0.05;

// The limits are tested before the cast because converting a double that int cannot hold is
// undefined. 123.9 gives 123, -0.5 gives 0 and 1e9 gives 30000.
int ToPixelCoordinate(double value)
{
   if (!(value > -kPixelLimit)) return static_cast<int>(-kPixelLimit); // NaN too
   if (value > kPixelLimit) return static_cast<int>(kPixelLimit);
   return static_cast<int>(value); // truncated toward zero
}

// A range of zero width (a flat curve, one point) cannot be drawn or
// ticked: it is widened by one unit above its value.
void WidenEmptyRange(double& min, double& max)
{
   if (!std::isfinite(min) || !std::isfinite(max))
   {
      min = 0;
      max = 1;
   }
   // The negated test catches equal and reversed limits alike: 5 to 5 becomes 5 to 6, and 0 to -2
   // becomes 0 to 1. ToPixel divides by this range.
   if (!(max > min)) max = min + 1;
}
} // namespace

//------------------------------------------------------------------------------
// PowderPatternCurveStore

void PowderPatternCurveStore::Put(PowderPatternCurves curves)
{
   std::lock_guard<std::mutex> guard(mLock);
   mCurves = std::move(curves);
}

PowderPatternCurves PowderPatternCurveStore::Get() const
{
   std::lock_guard<std::mutex> guard(mLock);
   // The returned copy is built before the guard is released, so both curves and the grid come
   // from the same Put.
   return mCurves;
}

//------------------------------------------------------------------------------
// WXPowderPatternGraph

WXPowderPatternGraph::WXPowderPatternGraph(wxFrame* frame, WXPowderPattern* parent)
    : wxWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize), mpPattern(parent),
      mpFrame(frame), mpPopUpMenu(new wxMenu("Crystal")), mIsZooming(false), mZoomStart2Theta(0),
      mZoomStartIntensity(0)
{
   DebugMessage(6, "WXPowderPatternGraph::WXPowderPatternGraph()");
   // The paint handler draws every pixel: no erasing first.
   SetBackgroundStyle(wxBG_STYLE_PAINT);
   mpPopUpMenu->Append(ID_POWDERGRAPH_MENU_UPDATE, "&Update");
   Bind(wxEVT_PAINT, &WXPowderPatternGraph::OnPaint, this);
   for (const wxEventTypeTag<wxMouseEvent>& type :
        {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
         wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
         wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW})
      Bind(type, &WXPowderPatternGraph::OnMouse, this);
   Bind(wxEVT_MENU, &WXPowderPatternGraph::OnUpdate, this, ID_POWDERGRAPH_MENU_UPDATE);
   // With no curves yet this gives 0 to 1 on both axes and a last point of -1, so a paint before
   // the first SetPattern shows axes and no curve.
   ResetAxisLimits();
}

WXPowderPatternGraph::~WXPowderPatternGraph()
{
   DebugMessage(6, "WXPowderPatternGraph::~WXPowderPatternGraph()");
   delete mpPopUpMenu;
   // mpPattern is null once ForgetPatternWindow was called; without that call the pattern window
   // must still exist here.
   if (mpPattern != nullptr) mpPattern->NotifyDeleteGraph();
}

void WXPowderPatternGraph::SetPattern(const PowderPatternCurves& curves)
{
   DebugMessage(6, "WXPowderPatternGraph::SetPattern()");
   mObserved.assign(curves.observed.begin(), curves.observed.end());
   mCalculated.assign(curves.calculated.begin(), curves.calculated.end());
   // The observed curve sets the length of the axis. A longer calculated curve is cut to it in
   // ResetAxisLimits and DrawCurve.
   m2Theta.resize(mObserved.size());
   for (size_t i = 0; i < m2Theta.size(); ++i)
      m2Theta[i] = (static_cast<double>(curves.first2Theta) +
                    static_cast<double>(curves.step2Theta) * static_cast<double>(i)) *
                   kDegreesPerRadian;
   ResetAxisLimits();
   Refresh(false);
}

void WXPowderPatternGraph::ResetAxisLimits()
{
   View view;
   const size_t nbPoint = m2Theta.size();
   bool hasIntensity = false;
   double intensityMax = 0;
   double intensityMin = 0;
   for (const std::vector<double>* curve : {&mObserved, &mCalculated})
      for (size_t i = 0; i < std::min(nbPoint, curve->size()); ++i)
      {
         const double value = (*curve)[i];
         // A value of plus infinity would otherwise reach WidenEmptyRange, which would drop the
         // whole scale to 0 to 1.
         if (!std::isfinite(value)) continue;
         intensityMax = hasIntensity ? std::max(intensityMax, value) : value;
         intensityMin = hasIntensity ? std::min(intensityMin, value) : value;
         hasIntensity = true;
      }
   view.intensityMax = intensityMax;
   // Negative intensities fall below the axis: -5 to 200 shows 0 to 200. When every value is
   // negative, the maximum lies under this 0 and WidenEmptyRange makes the range 0 to 1.
   view.intensityMin = std::max(0.0, intensityMin);
   WidenEmptyRange(view.intensityMin, view.intensityMax);
   if (nbPoint > 0)
   {
      // Searched rather than taken from the ends, because a negative step makes the axis run
      // downward.
      view.twoThetaMin = *std::min_element(m2Theta.begin(), m2Theta.end());
      view.twoThetaMax = *std::max_element(m2Theta.begin(), m2Theta.end());
   }
   WidenEmptyRange(view.twoThetaMin, view.twoThetaMax);
   view.firstPoint = 0;
   view.lastPoint = static_cast<long>(nbPoint) - 1;
   mView = view;
}

// The left and bottom edges of the plot area stand for the minima, and y is turned round because
// pixels count downward. In a 500 by 400 window showing 0 to 100 degrees and intensities 0 to
// 1000, the point (50, 500) lands at x = 50 * 450 / 100 + 50 = 275 and y = 350 - 500 * 300 / 1000
// = 200.
wxPoint WXPowderPatternGraph::ToPixel(double twoTheta, double intensity, const wxSize& size) const
{
   const double w = size.GetWidth();
   const double h = size.GetHeight();
   const double m = kMargin;
   const double x =
       (twoTheta - mView.twoThetaMin) * (w - m) / (mView.twoThetaMax - mView.twoThetaMin) + m;
   const double y = (h - m) - (intensity - mView.intensityMin) * (h - 2 * m) /
                                  (mView.intensityMax - mView.intensityMin);
   return wxPoint(ToPixelCoordinate(x), ToPixelCoordinate(y));
}

// Solves the ToPixel formulas for angle and intensity, so a change to one needs the same change in
// the other. Positions in the margins give values outside the view: with 0 to 100 degrees over 450
// pixels, x = 5 gives -45 * 100 / 450 = -10 degrees. On false the two outputs are left untouched.
bool WXPowderPatternGraph::FromPixel(const wxPoint& pixel, const wxSize& size, double& twoTheta,
                                     double& intensity) const
{
   const double w = size.GetWidth();
   const double h = size.GetHeight();
   const double m = kMargin;
   // A window no larger than its margins has no plot area.
   if (!(w > m) || !(h > 2 * m)) return false;
   twoTheta = (pixel.x - m) * (mView.twoThetaMax - mView.twoThetaMin) / (w - m) + mView.twoThetaMin;
   intensity = (h - m - pixel.y) * (mView.intensityMax - mView.intensityMin) / (h - 2 * m) +
               mView.intensityMin;
   return true;
}

std::vector<double> WXPowderPatternGraph::TickValues(double min, double max)
{
   std::vector<double> ticks;
   const double range = max - min;
   if (!(range > 0) || !std::isfinite(range)) return ticks;
   // 1 to 9 times a power of ten: from 10 to fewer than 20 steps.
   const double powerOfTen = std::pow(10.0, std::floor(std::log10(0.1 * range)));
   // Rounds a tenth of the range down to one leading digit. For 0 to 250 the tenth is 25, the
   // power 10 and the step 20, which gives 13 ticks: 0, 20 and so on up to 240.
   const double step = std::floor(0.1 * range / powerOfTen) * powerOfTen;
   if (!(step > 0)) return ticks;
   // Counted in whole steps, so that no rounding piles up.
   const double firstStep = std::floor(min / step);
   for (int i = 0; i < kMaxNbTick; ++i)
   {
      const double tick = (firstStep + i) * step;
      if (!(tick < max)) break;
      ticks.push_back(tick);
   }
   return ticks;
}

std::string WXPowderPatternGraph::StatusText(double twoTheta, double intensity, long pixel)
{
   char text[128];
   std::snprintf(text, sizeof(text), "2Theta=%6.2f    ,I=%12.2f.   pixel=#%ld", twoTheta, intensity,
                 pixel);
   return text;
}

void WXPowderPatternGraph::Draw(wxDC& dc, const wxSize& size) const
{
   dc.DestroyClippingRegion();
   dc.SetBackground(wxBrush(*wxWHITE, wxBRUSHSTYLE_SOLID));
   dc.Clear();
   DrawAxes(dc, size);
   dc.SetPen(*wxCYAN_PEN);
   DrawCurve(dc, size, mObserved);
   dc.SetPen(*wxRED_PEN);
   DrawCurve(dc, size, mCalculated);
}

void WXPowderPatternGraph::DrawAxes(wxDC& dc, const wxSize& size) const
{
   const int w = size.GetWidth();
   const int h = size.GetHeight();
   const int m = static_cast<int>(kMargin);
   dc.SetPen(*wxBLACK_PEN);
   dc.SetTextForeground(*wxBLACK);
   dc.DrawLine(m, h - m, m, m);
   dc.DrawLine(m, h - m, w, h - m);
   for (const double tick : TickValues(mView.intensityMin, mView.intensityMax))
   {
      const int y = ToPixel(mView.twoThetaMin, tick, size).y;
      dc.DrawLine(m - 3, y, m + 3, y);
      const wxString label = wxString::Format("%g", tick);
      wxCoord textWidth = 0, textHeight = 0;
      dc.GetTextExtent(label, &textWidth, &textHeight);
      dc.DrawText(label, m - textWidth, y - textHeight / 2);
   }
   for (const double tick : TickValues(mView.twoThetaMin, mView.twoThetaMax))
   {
      const int x = ToPixel(tick, mView.intensityMin, size).x;
      dc.DrawLine(x, h - m - 3, x, h - m + 3);
      const wxString label = wxString::Format("%g", tick);
      wxCoord textWidth = 0, textHeight = 0;
      dc.GetTextExtent(label, &textWidth, &textHeight);
      dc.DrawText(label, x - textWidth / 2, h - m + textHeight);
   }
}

void WXPowderPatternGraph::DrawCurve(wxDC& dc, const wxSize& size,
                                     const std::vector<double>& curve) const
{
   // A curve shorter than the 2theta axis is drawn as far as it goes.
   const long nbPoint = static_cast<long>(std::min(curve.size(), m2Theta.size()));
   const long first = std::max(0L, mView.firstPoint);
   const long last = std::min(mView.lastPoint, nbPoint - 1);
   if (last < first) return;
   std::vector<wxPoint> points;
   points.reserve(static_cast<size_t>(last - first + 1));
   for (long i = first; i <= last; ++i)
      points.push_back(
          ToPixel(m2Theta[static_cast<size_t>(i)], curve[static_cast<size_t>(i)], size));
   if (points.size() == 1)
      dc.DrawPoint(points[0]);
   else
      dc.DrawLines(static_cast<int>(points.size()), points.data());
}

void WXPowderPatternGraph::OnPaint(wxPaintEvent&)
{
   // wxWidgets requires a wxPaintDC in each paint handler, even one that draws nothing, or some
   // platforms keep sending paint events.
   wxPaintDC dc(this);
   Draw(dc, GetClientSize());
}

long WXPowderPatternGraph::FirstPointAtOrAbove(double twoTheta, long none) const
{
   for (size_t i = 0; i < m2Theta.size(); ++i)
      if (m2Theta[i] >= twoTheta) return static_cast<long>(i);
   return none;
}

void WXPowderPatternGraph::ShowPointerPosition(double twoTheta, double intensity)
{
   long pixel = 0;
   const PowderPattern* pattern = mpPattern != nullptr ? &mpPattern->GetPowderPattern() : nullptr;
   // While a worker moves the pattern, its 2theta corrections are read by
   // the worker alone: the plain point number is shown.
   if (pattern != nullptr && !pattern->IsBeingRefined())
      pixel = pattern->Get2ThetaCorrPixel(static_cast<REAL>(twoTheta * kRadiansPerDegree));
   else
      pixel = FirstPointAtOrAbove(twoTheta, static_cast<long>(m2Theta.size()));
   // A frame may have no status bar, and SetStatusText requires one.
   if (mpFrame->GetStatusBar() != nullptr)
      mpFrame->SetStatusText(StatusText(twoTheta, intensity, pixel), 0);
}

void WXPowderPatternGraph::EndZoom(double twoTheta, double intensity)
{
   // Cleared before the tests, so a drag too small to zoom still ends here and leaves the view as
   // it was.
   mIsZooming = false;
   if (std::fabs(twoTheta - mZoomStart2Theta) < kMinZoom2Theta) return;
   if (std::fabs(intensity - mZoomStartIntensity) <
       std::fabs(kMinZoomIntensityFraction * mView.intensityMax))
      return;
   const double top = std::max(intensity, mZoomStartIntensity);
   if (top < 0) return; // a box wholly below zero
   View view = mView;
   view.intensityMax = top;
   view.intensityMin = std::min(intensity, mZoomStartIntensity);
   view.twoThetaMin = std::min(twoTheta, mZoomStart2Theta);
   view.twoThetaMax = std::max(twoTheta, mZoomStart2Theta);
   WidenEmptyRange(view.intensityMin, view.intensityMax);
   // The first point lies inside the box and the last one at or just past its right edge. On an
   // axis of 10, 10.5, 11 and 11.5, a box from 10.2 to 11.2 gives points 1 to 3. Where no point
   // reaches an edge, the previous index stays.
   view.firstPoint = FirstPointAtOrAbove(view.twoThetaMin, view.firstPoint);
   view.lastPoint = FirstPointAtOrAbove(view.twoThetaMax, view.lastPoint);
   view.firstPoint = std::max(0L, view.firstPoint);
   view.lastPoint = std::min(view.lastPoint, static_cast<long>(m2Theta.size()) - 1);
   mView = view;
   Refresh(false);
}

void WXPowderPatternGraph::OnMouse(wxMouseEvent& event)
{
   const wxPoint position = event.GetPosition();
   const wxSize size = GetClientSize();
   if (position.x > size.GetWidth() || position.y > size.GetHeight()) return;
   double twoTheta = 0;
   double intensity = 0;
   if (!FromPixel(position, size, twoTheta, intensity)) return;
   ShowPointerPosition(twoTheta, intensity);

   // The zoom starts at the first drag event rather than at the press, so a plain click sets no
   // start point.
   if (event.Dragging() && event.LeftIsDown() && !mIsZooming)
   {
      mIsZooming = true;
      mZoomStart2Theta = twoTheta;
      mZoomStartIntensity = intensity;
      return;
   }
   if (event.LeftUp() && mIsZooming)
   {
      EndZoom(twoTheta, intensity);
      return;
   }
   // An event that is not a move with a button held, such as the press of another button, drops a
   // started zoom; the moves of a drag pass by and keep its start point.
   if (!(event.Dragging() && event.ButtonIsDown(wxMOUSE_BTN_ANY))) mIsZooming = false;
   if (event.LeftDClick())
   {
      ResetAxisLimits();
      Refresh(false);
      return;
   }
   // On the press only: a held button would open it again at every move.
   if (event.RightDown()) GetQuilDialogs().PopupMenu(*this, *mpPopUpMenu, position);
}

void WXPowderPatternGraph::OnUpdate(wxCommandEvent&)
{
   DebugMessage(6, "WXPowderPatternGraph::OnUpdate()");
   // During a run the worker hands new curves over by itself; the GUI
   // thread only repaints.
   if (mpPattern == nullptr || mpPattern->GetPowderPattern().IsBeingRefined())
   {
      Refresh(false);
      return;
   }
   mpPattern->QuilUpdate();
}
} // namespace Quilmore
