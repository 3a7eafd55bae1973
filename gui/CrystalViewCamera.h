#ifndef QUILMORE_GUI_CRYSTALVIEWCAMERA_H
#define QUILMORE_GUI_CRYSTALVIEWCAMERA_H

// The camera of the crystal's 3D view and the box of the crystal it shows,
// without the GUI library or OpenGL: the view applies what these compute.
//
// The camera looks along -z at the centre of the displayed box from a
// distance (A) with a vertical field of view (degrees). Zooming moves the
// camera and, for a middle-button drag, also widens or narrows the field.

#include <string>

#include "foundations/General.h"
#include "model/GLDrawing.h" // DisplayBox

namespace Quilmore
{
// What the view passes to glViewport and gluPerspective.
struct ViewProjection
{
   int viewportWidth, viewportHeight; // pixels
   // False for an empty viewport (zero width or height): no perspective.
   bool hasPerspective;
   double fieldOfViewDegrees, aspect, zNear, zFar;
};

class CrystalViewCamera
{
public:
   static constexpr REAL kInitialDistance = 60;  // A
   static constexpr REAL kInitialViewAngle = 15; // degrees
   // The camera stays within these distances (A), and the field of view
   // within these bounds (degrees), whatever the mouse does.
   static constexpr REAL kNearestDistance = 1;
   static constexpr REAL kFarthestDistance = 1e5f;
   static constexpr REAL kNarrowestViewAngle = 0.5f;
   static constexpr REAL kWidestViewAngle = 179.5f;

   REAL GetDistance() const { return mDistance; }
   REAL GetViewAngle() const { return mViewAngle; }

   // The keys "+" (nearer by 5 %) and "-" (farther by 5 %).
   void ZoomIn();
   void ZoomOut();
   // A middle-button drag by (dx, dy), each the pointer's move divided by
   // the view's width or height, signed as (last - new): the distance goes
   // by (1 + dy) / (1 + dx) and the field of view by (1 + dx). A factor
   // that would reach zero or below (a drag of a whole view's width or
   // more in one step) is taken as 0.1.
   void DragZoom(REAL dx, REAL dy);

   // After a change of size: the far plane at twice the distance.
   ViewProjection ProjectionAfterResize(int width, int height) const;
   // After a zoom: the near plane at distance - 100 (at least 1), the far
   // plane at distance + 100.
   ViewProjection ProjectionAfterZoom(int width, int height) const;

private:
   ViewProjection Projection(int width, int height, double zNear, double zFar) const;
   void KeepWithinBounds();

   REAL mDistance = kInitialDistance;
   REAL mViewAngle = kInitialViewAngle;
};

// The displayed box, in cell fractions, may span at most this many cells
// along each axis: every cell is drawn in full, so a wider box would take
// minutes to draw.
constexpr REAL kMaxDisplayedCellsPerAxis = 10;

// Why the range min to max along one axis of the box is refused ("" when
// it is accepted): max must be greater than min ("max <= min !!!") and the
// range at most kMaxDisplayedCellsPerAxis cells.
std::string WhyDisplayRangeIsRefused(REAL min, REAL max);

// The box of a new view: -0.1 to 1.1 along each axis.
DisplayBox DefaultDisplayBox();
} // namespace Quilmore

#endif
