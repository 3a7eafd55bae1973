#ifndef QUILMORE_GUI_WXPOWDERPATTERNGRAPH_H
#define QUILMORE_GUI_WXPOWDERPATTERNGRAPH_H

// The graph of a powder pattern (WXPowderPatternGraph): the observed curve
// in cyan and the calculated one in red against 2theta in degrees, with
// axes, ticks and labels, a zoom box dragged with the left button, the full
// view back on a left double-click, the pointer's 2theta, intensity and
// point in the frame's status bar, and a pop-up "Crystal" with "&Update".
//
// The curves reach it through the pattern window's copy
// (PowderPatternCurveStore), which the worker of a run fills under a lock;
// the graph reads it on the GUI thread only, so closing the graph during a
// run touches nothing the worker uses.

#include <wx/window.h>

#include <mutex>
#include <string>
#include <vector>

#include "foundations/General.h"

class wxDC;
class wxFrame;
class wxMenu;

namespace Quilmore
{
class WXPowderPattern;

// The two curves of a pattern and its 2theta grid (radians).
struct PowderPatternCurves
{
   std::vector<REAL> observed;
   std::vector<REAL> calculated;
   REAL first2Theta = 0;
   REAL step2Theta = 0;
};

// The pattern window's copy of its curves: written by any thread, read by
// the graph on the GUI thread.
class PowderPatternCurveStore
{
public:
   void Put(PowderPatternCurves curves);
   PowderPatternCurves Get() const;

private:
   mutable std::mutex mLock;
   PowderPatternCurves mCurves;
};

class WXPowderPatternGraph : public wxWindow
{
public:
   // The view: intensity and 2theta (degrees) limits, first and last point.
   struct View
   {
      double intensityMin = 0, intensityMax = 1;
      double twoThetaMin = 0, twoThetaMax = 1;
      long firstPoint = 0, lastPoint = -1;
   };
   // Left and bottom margin (and the top margin of the intensity scale).
   static constexpr long kMargin = 50;
   // At most this many ticks on an axis.
   static constexpr int kMaxNbTick = 100;

   WXPowderPatternGraph(wxFrame* frame, WXPowderPattern* parent);
   // Tells the pattern window.
   ~WXPowderPatternGraph() override;

   // New curves (GUI thread): copied, the 2theta axis made in degrees, and
   // the full view (a zoom is dropped); then a repaint.
   void SetPattern(const PowderPatternCurves& curves);
   // The full view of the curves.
   void ResetAxisLimits();
   // Draws the graph into dc, of that size (the paint handler, and a
   // bitmap in the tests).
   void Draw(wxDC& dc, const wxSize& size) const;
   // The pattern window is going away: the graph no longer calls it.
   void ForgetPatternWindow() { mpPattern = nullptr; }

   const View& GetView() const { return mView; }
   const std::vector<double>& Get2ThetaAxis() const { return m2Theta; }
   const std::vector<double>& GetCalculatedCurve() const { return mCalculated; }
   wxMenu* GetPopupMenu() const { return mpPopUpMenu; }
   // Pixel of (2theta, intensity) in a window of that size, and back.
   wxPoint ToPixel(double twoTheta, double intensity, const wxSize& size) const;
   bool FromPixel(const wxPoint& pixel, const wxSize& size, double& twoTheta,
                  double& intensity) const;
   // Tick values from min up to (not including) max, at most kMaxNbTick.
   static std::vector<double> TickValues(double min, double max);
   // The status text for the pointer at (2theta, intensity) on that point.
   static std::string StatusText(double twoTheta, double intensity, long pixel);

   void OnPaint(wxPaintEvent& event);
   void OnMouse(wxMouseEvent& event);
   void OnUpdate(wxCommandEvent& event);

private:
   void DrawAxes(wxDC& dc, const wxSize& size) const;
   void DrawCurve(wxDC& dc, const wxSize& size, const std::vector<double>& curve) const;
   void ShowPointerPosition(double twoTheta, double intensity);
   void EndZoom(double twoTheta, double intensity);
   long FirstPointAtOrAbove(double twoTheta, long none) const;

   WXPowderPattern* mpPattern;
   wxFrame* mpFrame;
   std::vector<double> mObserved;
   std::vector<double> mCalculated;
   std::vector<double> m2Theta; // degrees
   View mView;
   wxMenu* mpPopUpMenu;
   bool mIsZooming;
   double mZoomStart2Theta;
   double mZoomStartIntensity;
};
} // namespace Quilmore

#endif
