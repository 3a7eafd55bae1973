/*
 * Holds a camera distance and a field of view, and turns them into viewport and depth-plane
 * numbers. The zoom methods multiply this state and then clamp it, so the projections, which share
 * one builder, start from a bounded distance. Free functions check a display range and give the
 * starting box.
 */
#include "gui/CrystalViewCamera.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace Quilmore
{
namespace
{
// The depth the zoomed projection keeps on either side of the camera's
// distance (A).
constexpr double kZoomDepth = 100;
// The smallest factor a single drag step applies (see DragZoom).
constexpr REAL kSmallestDragFactor = 0.1f;

REAL DragFactor(REAL move)
{
   // A move of -1.5 gives -0.5, raised to 0.1; a NaN or infinite move gives 1, leaving the zoom
   // unchanged.
   const REAL factor = 1 + move;
   return std::isfinite(factor) ? std::max(factor, kSmallestDragFactor) : 1;
}
} // namespace

void CrystalViewCamera::ZoomIn()
{
   mDistance *= 0.95f;
   KeepWithinBounds();
}

void CrystalViewCamera::ZoomOut()
{
   mDistance *= 1.05f;
   KeepWithinBounds();
}

void CrystalViewCamera::DragZoom(REAL dx, REAL dy)
{
   // Never zero, so the division is defined: dx = 0.25 with dy = 0 takes 60 A to 48 and 15 degrees
   // to 18.75.
   const REAL factorX = DragFactor(dx);
   mDistance *= DragFactor(dy) / factorX;
   mViewAngle *= factorX;
   KeepWithinBounds();
}

void CrystalViewCamera::KeepWithinBounds()
{
   mDistance = std::clamp(mDistance, kNearestDistance, kFarthestDistance);
   mViewAngle = std::clamp(mViewAngle, kNarrowestViewAngle, kWidestViewAngle);
}

ViewProjection CrystalViewCamera::ProjectionAfterResize(int width, int height) const
{
   return Projection(width, height, 1.0, 2.0 * mDistance);
}

ViewProjection CrystalViewCamera::ProjectionAfterZoom(int width, int height) const
{
   // The near plane must stay positive for a perspective: at 60 A the planes are 1 and 160.
   const double zNear = mDistance > kZoomDepth ? mDistance - kZoomDepth : 1.0;
   return Projection(width, height, zNear, mDistance + kZoomDepth);
}

ViewProjection CrystalViewCamera::Projection(int width, int height, double zNear, double zFar) const
{
   ViewProjection projection{width, height, width > 0 && height > 0, mViewAngle, 1, zNear, zFar};
   if (projection.hasPerspective) projection.aspect = double(width) / double(height);
   return projection;
}

std::string WhyDisplayRangeIsRefused(REAL min, REAL max)
{
   // Negated so that a NaN bound is refused too.
   if (!(max > min)) return "max <= min !!!";
   if (max - min > kMaxDisplayedCellsPerAxis)
   {
      std::ostringstream why;
      why.imbue(std::locale::classic());
      why << "The displayed box may span at most " << kMaxDisplayedCellsPerAxis
          << " cells along each axis, not " << (max - min) << ".";
      return why.str();
   }
   return "";
}

DisplayBox DefaultDisplayBox()
{
   return DisplayBox{-0.1f, 1.1f, -0.1f, 1.1f, -0.1f, 1.1f};
}
} // namespace Quilmore
