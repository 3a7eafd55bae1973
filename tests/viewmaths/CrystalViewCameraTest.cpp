// The 3D view's camera: zooms, projections and the displayed box.
#include "gui/CrystalViewCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Quilmore;

// Checks the camera's distance, view angle and projection against values worked out by hand, then
// the limits on the displayed box. Each camera starts from its defaults, is moved by key zooms or
// drags, and is then asked for the projection of a given viewport. The two projection calls place
// the far plane differently: at distance 60 a resize gives 120, twice the distance, while a zoom
// adds 100 to it.
TEST(CrystalViewCamera, AFreshViewLooksFromSixtyAngstromWithFifteenDegrees)
{
   const CrystalViewCamera camera;
   EXPECT_EQ(camera.GetDistance(), 60);
   EXPECT_EQ(camera.GetViewAngle(), 15);
   const ViewProjection projection = camera.ProjectionAfterResize(400, 300);
   EXPECT_TRUE(projection.hasPerspective);
   EXPECT_EQ(projection.viewportWidth, 400);
   EXPECT_EQ(projection.viewportHeight, 300);
   EXPECT_DOUBLE_EQ(projection.fieldOfViewDegrees, 15);
   EXPECT_DOUBLE_EQ(projection.aspect, 400.0 / 300.0);
   EXPECT_DOUBLE_EQ(projection.zNear, 1);
   EXPECT_DOUBLE_EQ(projection.zFar, 120) << "twice the distance after a resize";
}

TEST(CrystalViewCamera, NearAndFarPlanesAfterZooms)
{
   CrystalViewCamera camera;
   for (int press = 0; press < 3; ++press)
      camera.ZoomIn();
   // Each press multiplies the distance by 0.95, so three presses give about 51.44. Distance - 100
   // would be negative there, so the near plane stays at 1.
   const double distance = 60 * 0.95 * 0.95 * 0.95;
   EXPECT_NEAR(camera.GetDistance(), distance, 1e-4);
   ViewProjection projection = camera.ProjectionAfterZoom(400, 400);
   EXPECT_DOUBLE_EQ(projection.zNear, 1);
   EXPECT_NEAR(projection.zFar, distance + 100, 1e-4);

   // Farther than 100 A the near plane follows the camera.
   while (camera.GetDistance() <= 100)
      camera.ZoomOut();
   projection = camera.ProjectionAfterZoom(400, 400);
   EXPECT_NEAR(projection.zNear, camera.GetDistance() - 100, 1e-4);
   EXPECT_NEAR(projection.zFar, camera.GetDistance() + 100, 1e-4);
   EXPECT_DOUBLE_EQ(camera.ProjectionAfterResize(400, 400).zFar, 2.0 * camera.GetDistance());
}

TEST(CrystalViewCamera, ZeroHeightSetsTheViewportOnly)
{
   const CrystalViewCamera camera;
   // A zero width counts as well as a zero height: neither leaves a usable aspect ratio.
   for (const ViewProjection& projection :
        {camera.ProjectionAfterResize(400, 0), camera.ProjectionAfterZoom(0, 300)})
      EXPECT_FALSE(projection.hasPerspective);
   EXPECT_EQ(camera.ProjectionAfterResize(400, 0).viewportWidth, 400);
   EXPECT_EQ(camera.ProjectionAfterResize(400, 0).viewportHeight, 0);
}

TEST(CrystalViewCamera, AMiddleDragZoomsByItsFactors)
{
   CrystalViewCamera camera;
   camera.DragZoom(0.1f, 0.2f);
   EXPECT_NEAR(camera.GetDistance(), 60 * 1.2 / 1.1, 1e-4);
   EXPECT_NEAR(camera.GetViewAngle(), 15 * 1.1, 1e-4);
}

TEST(CrystalViewCamera, NoDragLeavesTheCameraBehindTheEyeOrTheFieldOutOfRange)
{
   // (dx, dy) of one step: a drag of a whole width or more, to the right
   // (dx <= -1) divided by zero or turned the distance negative.
   const REAL nan = std::numeric_limits<REAL>::quiet_NaN();
   // Steps are repeated because the factors compound: 1 / (1 - 0.999) is about 1000 per step, and
   // forty steps of 1e30 would overflow even a double.
   const REAL cases[][2] = {{-1, 0},  {-5, 0},    {0, -1},  {0, -3},  {-1, -1},
                            {100, 0}, {0, 1e30f}, {nan, 0}, {0, nan}, {-0.999f, 0}};
   for (const auto& move : cases)
   {
      CrystalViewCamera camera;
      for (int step = 0; step < 40; ++step)
         camera.DragZoom(move[0], move[1]);
      SCOPED_TRACE(std::to_string(move[0]) + ", " + std::to_string(move[1]));
      EXPECT_TRUE(std::isfinite(camera.GetDistance()));
      EXPECT_GE(camera.GetDistance(), 1);
      EXPECT_GT(camera.GetViewAngle(), 0);
      EXPECT_LT(camera.GetViewAngle(), 180);
      // This also needs a bounded distance: at a huge one, distance - 100 and distance + 100 round
      // to the same number and the planes coincide.
      const ViewProjection projection = camera.ProjectionAfterZoom(400, 400);
      EXPECT_GT(projection.zNear, 0);
      EXPECT_GT(projection.zFar, projection.zNear);
   }
   CrystalViewCamera camera;
   // From 60, the 80th press would already go below 1, so the remaining presses all push against
   // the limit.
   for (int press = 0; press < 1000; ++press)
      camera.ZoomIn();
   EXPECT_EQ(camera.GetDistance(), 1) << "the keys stop at 1 A too";
}

TEST(DisplayBox, RangesOfTheDisplayedBox)
{
   const REAL nan = std::numeric_limits<REAL>::quiet_NaN();
   EXPECT_EQ(WhyDisplayRangeIsRefused(-0.1f, 1.1f), "");
   EXPECT_EQ(WhyDisplayRangeIsRefused(-5, 5), "") << "ten cells";
   EXPECT_EQ(WhyDisplayRangeIsRefused(1, 1), "max <= min !!!");
   EXPECT_EQ(WhyDisplayRangeIsRefused(2, 1), "max <= min !!!");
   // Every ordered comparison with NaN is false, so a plain max <= min test would let this range
   // through.
   EXPECT_EQ(WhyDisplayRangeIsRefused(nan, 1), "max <= min !!!");
   EXPECT_NE(WhyDisplayRangeIsRefused(-10, 10).find("at most 10 cells"), std::string::npos);
   EXPECT_NE(WhyDisplayRangeIsRefused(-100, 100), "");
   const DisplayBox box = DefaultDisplayBox();
   EXPECT_FLOAT_EQ(box.xMin, -0.1f);
   EXPECT_FLOAT_EQ(box.zMax, 1.1f);
}
