// The crystal's drawing as GL receives it: cell edges, axis letters, the
// centred frame, the mirrored structure, and the display list played back.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/DrawCommon.h"
#include "support/GLContext.h"

using namespace QuilmoreTest;
using Quilmore::Atom;
using Quilmore::Crystal;

namespace
{
// An oblique cell, so that a mix-up of axes or angles shows.
const double kCell[6] = {10, 11, 12, 80, 95, 105};

std::unique_ptr<Crystal> ObliqueCrystal()
{
   return NewDrawCrystal(kCell[0], kCell[1], kCell[2], kCell[3], kCell[4], kCell[5], "P1");
}

CellFrame ObliqueFrame()
{
   return CellFrame(kCell[0], kCell[1], kCell[2], kCell[3], kCell[4], kCell[5]);
}

struct Box
{
   double xMin, xMax, yMin, yMax, zMin, zMax;
   GLVec3 Centre() const { return {(xMin + xMax) / 2, (yMin + yMax) / 2, (zMin + zMax) / 2}; }
};

const Box kDefaultBox = {-0.1, 1.1, -0.1, 1.1, -0.1, 1.1};

FeedbackRecord DrawCrystal(const GLTestContext& gl, const Crystal& crystal, const Box& box)
{
   return gl.Feedback(
       [&]
       {
          crystal.GLInitDisplayList(false, Quilmore::REAL(box.xMin), Quilmore::REAL(box.xMax),
                                    Quilmore::REAL(box.yMin), Quilmore::REAL(box.yMax),
                                    Quilmore::REAL(box.zMin), Quilmore::REAL(box.zMax));
       });
}

// The edges in the order the view draws them: the face y = 1, the face
// y = 0, then the four edges along b.
const int kEdgeCorners[12][2][3] = {
    {{1, 1, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 1, 1}}, {{0, 1, 1}, {1, 1, 1}}, {{1, 1, 1}, {1, 1, 0}},
    {{1, 0, 1}, {0, 0, 1}}, {{0, 0, 1}, {0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 0, 1}},
    {{1, 0, 1}, {1, 1, 1}}, {{0, 0, 1}, {0, 1, 1}}, {{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}};
} // namespace

class CrystalDrawTest : public GLDrawTest
{
};

TEST_F(CrystalDrawTest, EmptyCrystalDrawsTheTwelveCellEdgesInOrderWithOutwardNormals)
{
   const auto crystal = ObliqueCrystal();
   const CellFrame frame = ObliqueFrame();
   const FeedbackRecord seen = DrawCrystal(*gl, *crystal, kDefaultBox);
   EXPECT_TRUE(seen.polygons.empty());
   ASSERT_EQ(seen.segments.size(), 12u);
   // The default box is centred on the cell's centre, which goes to the origin.
   const GLVec3 centre = frame.Orth(0.5, 0.5, 0.5);
   const GLVec3 diagonal = frame.Orth(1, 1, 1);
   for (int e = 0; e < 12; ++e)
   {
      SCOPED_TRACE("edge " + std::to_string(e));
      const int* p = kEdgeCorners[e][0];
      const int* q = kEdgeCorners[e][1];
      const GLVec3 from = frame.Orth(p[0], p[1], p[2]), to = frame.Orth(q[0], q[1], q[2]);
      const FeedbackSegment& segment = seen.segments[size_t(e)];
      EXPECT_TRUE(Near(segment.from.position, from - centre)) << "start";
      EXPECT_TRUE(Near(segment.to.position, to - centre)) << "end";
      // From the cell's centre towards the middle of the edge, doubled.
      EXPECT_TRUE(Near(segment.from.normal, from + to - diagonal)) << "normal";
      EXPECT_TRUE(SameColour(segment.from.colour, 0.5, 0.5, 0.5)) << "ambient material";
   }
}

TEST_F(CrystalDrawTest, AxisLettersStandBeyondTheAxesWhereverTheBoxIs)
{
   const auto crystal = ObliqueCrystal();
   const CellFrame frame = ObliqueFrame();
   const Box boxes[] = {kDefaultBox, {0, 1, 0, 1, 0, 1}, {0.3, 2.1, -0.5, 0.5, 0.2, 0.4}};
   for (const Box& box : boxes)
   {
      const GLVec3 c = box.Centre();
      SCOPED_TRACE("box centre " + std::to_string(c.x) + " " + std::to_string(c.y) + " " +
                   std::to_string(c.z));
      const FeedbackRecord seen = DrawCrystal(*gl, *crystal, box);
      ASSERT_EQ(seen.bitmaps.size(), 3u) << "the letters a, b and c";
      // In the frame where the box centre is the origin, each letter is 0.2
      // of an edge beyond the end of its axis.
      const GLVec3 origin = frame.Orth(-c.x, -c.y, -c.z);
      EXPECT_TRUE(Near(seen.bitmaps[0].rasterPosition.position, origin + frame.Orth(1.2, 0, 0)));
      EXPECT_TRUE(Near(seen.bitmaps[1].rasterPosition.position, origin + frame.Orth(0, 1.2, 0)));
      EXPECT_TRUE(Near(seen.bitmaps[2].rasterPosition.position, origin + frame.Orth(0, 0, 1.2)));
      // The letters stay put relative to the cell: corner 000 is edge 5's end.
      ASSERT_EQ(seen.segments.size(), 12u);
      EXPECT_TRUE(Near(seen.segments[5].to.position, origin));
   }
}

TEST_F(CrystalDrawTest, DisplayEnantiomerMirrorsEverythingInXAndSwitchingBackRestores)
{
   const auto crystal = ObliqueCrystal();
   auto* power = AddColouredPower(*crystal, "O", 0.9, 0.2, 0.1);
   crystal->AddScatterer(new Atom(0.3, 0.4, 0.45, "O1", power));

   const FeedbackRecord direct = DrawCrystal(*gl, *crystal, kDefaultBox);
   SetDisplayEnantiomer(*crystal, true);
   const FeedbackRecord mirrored = DrawCrystal(*gl, *crystal, kDefaultBox);
   SetDisplayEnantiomer(*crystal, false);
   const FeedbackRecord restored = DrawCrystal(*gl, *crystal, kDefaultBox);

   ASSERT_EQ(mirrored.segments.size(), direct.segments.size());
   for (size_t i = 0; i < direct.segments.size(); ++i)
   {
      EXPECT_TRUE(
          Near(mirrored.segments[i].from.position, MirroredInX(direct.segments[i].from.position)));
      EXPECT_TRUE(
          Near(mirrored.segments[i].to.position, MirroredInX(direct.segments[i].to.position)));
      EXPECT_TRUE(
          Near(mirrored.segments[i].from.normal, MirroredInX(direct.segments[i].from.normal)));
      EXPECT_TRUE(Near(restored.segments[i].from.position, direct.segments[i].from.position));
   }
   ASSERT_EQ(mirrored.bitmaps.size(), 3u);
   for (size_t i = 0; i < 3; ++i)
      EXPECT_TRUE(Near(mirrored.bitmaps[i].rasterPosition.position,
                       MirroredInX(direct.bitmaps[i].rasterPosition.position)));
   const auto directSpheres = FindSpheres(direct);
   const auto mirroredSpheres = FindSpheres(mirrored);
   ASSERT_EQ(directSpheres.size(), 1u);
   ASSERT_EQ(mirroredSpheres.size(), 1u);
   EXPECT_TRUE(Near(mirroredSpheres[0].centre, MirroredInX(directSpheres[0].centre)));
   ASSERT_EQ(FindSpheres(restored).size(), 1u);
   EXPECT_TRUE(Near(FindSpheres(restored)[0].centre, directSpheres[0].centre));
}

TEST_F(CrystalDrawTest, ScatterersAreDrawnInTheFrameCentredOnTheBox)
{
   const auto crystal = ObliqueCrystal();
   const CellFrame frame = ObliqueFrame();
   auto* power = AddColouredPower(*crystal, "O", 0.9, 0.2, 0.1);
   crystal->AddScatterer(new Atom(0.5, 0.5, 0.5, "O1", power));
   crystal->AddScatterer(new Atom(0.2, 0.6, 0.7, "O2", power));
   const FeedbackRecord seen = DrawCrystal(*gl, *crystal, kDefaultBox);
   const GLVec3 centre = frame.Orth(0.5, 0.5, 0.5);
   EXPECT_EQ(CompareAsSets(CentresOf(FindSpheres(seen)),
                           {GLVec3{0, 0, 0}, frame.Orth(0.2, 0.6, 0.7) - centre}),
             "");
}

TEST_F(CrystalDrawTest, RecordedDisplayListPlaysBackAndDraws)
{
   const auto crystal = ObliqueCrystal();
   // The empty cell: its edges and letters colour some pixels.
   const long emptyPixels = gl->DrawnPixelsOfList([&] { crystal->GLInitDisplayList(); }, 20);
   EXPECT_GT(emptyPixels, 0);
   auto* power = AddColouredPower(*crystal, "O", 0.9, 0.2, 0.1);
   crystal->AddScatterer(new Atom(0.5, 0.5, 0.5, "O1", power));
   const long withAtom = gl->DrawnPixelsOfList([&] { crystal->GLInitDisplayList(); }, 20);
   EXPECT_GT(withAtom, emptyPixels) << "the atom's sphere adds pixels";
}

// Without a display GLUT must not be started (glutInit would end the
// process): the crystal draws without its letters and says so once, however
// often it draws. Run in a fresh process so that GLUT has not been started
// by another test.
TEST(CrystalDrawWithoutDisplay, DrawsWithoutLettersAndKeepsTheProcessAlive)
{
   GTEST_FLAG_SET(death_test_style, "threadsafe");
   const std::string line = "No display for GLUT: the axis letters a, b and c are not drawn.";
   EXPECT_EXIT(
       {
          unsetenv("DISPLAY");
          // The console goes to a file, to count its lines.
          std::FILE* console = std::tmpfile();
          if (console == nullptr) std::exit(3);
          dup2(fileno(console), fileno(stdout));
          const auto crystal = ObliqueCrystal();
          crystal->GLInitDisplayList();
          crystal->GLInitDisplayList();
          std::cout.flush();
          std::fflush(stdout);
          std::rewind(console);
          std::string text;
          for (int c = std::fgetc(console); c != EOF; c = std::fgetc(console))
             text += char(c);
          size_t nbLines = 0;
          for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
             ++nbLines;
          std::fputs(text.c_str(), stderr); // where EXPECT_EXIT reads
          std::exit(glutGet(GLUT_INIT_STATE) != 0 ? 1 : nbLines == 1 ? 0 : 2);
       },
       ::testing::ExitedWithCode(0),
       "No display for GLUT: the axis letters a, b and c are not drawn");
}
