#ifndef QUILMORE_TESTS_SUPPORT_GLCONTEXT_H
#define QUILMORE_TESTS_SUPPORT_GLCONTEXT_H

// A real OpenGL context for the drawing tests (a hidden GLUT window, under
// xvfb-run in CI) and readers of what GL received.
//
// Feedback(draw) runs draw with GL in feedback mode and returns the points,
// line segments, polygons and bitmaps that reached the rasteriser, with
// their positions back in model coordinates (A), their lit colour and the
// normal given with them:
//  - the projection is an orthographic box of +-halfWidth A around the
//    origin and the modelview starts as the identity, so a window position
//    converts back exactly to the coordinates drawn;
//  - lighting is on with no light but a white ambient light model, so every
//    vertex's colour is the ambient colour of the material in force;
//  - texture generation in normal-map mode makes every vertex carry its
//    eye-space normal as texture coordinates (a 1 x 1 texture is bound
//    because only an enabled unit gets generated coordinates).
//
// Mesa's llvmpipe (Debian 12) has been seen to crash when a display list
// holding GLU quadrics is played back in feedback mode, so a test issues
// the drawing calls directly in feedback mode to inspect them, and records
// the real display list and plays it back normally (DrawnPixelsOfList) to
// see that it draws.
//
// Without a display the fixture GLDrawTest skips its tests.
//
// Under AddressSanitizer the driver's own allocations (the context, the
// buffers that feedback and rendering grow) are kept out of the leak check:
// the context is made and feedback and playback run inside a
// LeakCheckPause, llvmpipe renders on the calling thread, and the window is
// destroyed at exit. Recording a display list runs outside any pause, so the
// drawing code's own allocations stay checked.

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/GLDrawing.h" // PrepareGlutForBitmapLetters: starts GLUT only with a display

#if defined(__SANITIZE_ADDRESS__)
#define QUILMORE_TEST_PAUSES_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILMORE_TEST_PAUSES_LEAK_CHECK 1
#endif
#endif
#ifdef QUILMORE_TEST_PAUSES_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace QuilmoreTest
{
// Mesa keeps buffers of the context it makes for this process until the
// process ends; the leak check at exit must not count them. Allocations
// made while a pause lasts (on this thread) are not reported as leaks.
struct LeakCheckPause
{
#ifdef QUILMORE_TEST_PAUSES_LEAK_CHECK
   LeakCheckPause()
   {
      __lsan_disable();
   }
   ~LeakCheckPause()
   {
      __lsan_enable();
   }
#else
   LeakCheckPause() {} // user-provided: a pause is a scope guard, never "unused"
   ~LeakCheckPause() {}
#endif
   LeakCheckPause(const LeakCheckPause&) = delete;
   LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

struct GLVec3
{
   double x = 0, y = 0, z = 0;
};

inline GLVec3 operator-(const GLVec3& a, const GLVec3& b)
{
   return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline GLVec3 operator+(const GLVec3& a, const GLVec3& b)
{
   return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline GLVec3 operator*(double s, const GLVec3& a)
{
   return {s * a.x, s * a.y, s * a.z};
}
inline double Dot(const GLVec3& a, const GLVec3& b)
{
   return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline GLVec3 Cross(const GLVec3& a, const GLVec3& b)
{
   return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const GLVec3& a)
{
   return std::sqrt(Dot(a, a));
}
inline double Distance(const GLVec3& a, const GLVec3& b)
{
   return Length(a - b);
}

struct GLColour
{
   double r = 0, g = 0, b = 0, a = 0;
};

inline bool SameColour(const GLColour& c, double r, double g, double b, double tolerance = 1e-3)
{
   return std::fabs(c.r - r) < tolerance && std::fabs(c.g - g) < tolerance &&
          std::fabs(c.b - b) < tolerance;
}
inline bool SameColour(const GLColour& c1, const GLColour& c2, double tolerance = 1e-3)
{
   return SameColour(c1, c2.r, c2.g, c2.b, tolerance) && std::fabs(c1.a - c2.a) < tolerance;
}

struct FeedbackVertex
{
   GLVec3 position; // A, model coordinates
   GLColour colour; // ambient colour of the material in force
   GLVec3 normal;   // as given with glNormal3f (not normalised)
};

struct FeedbackPolygon
{
   long sequence; // place among all primitives received
   std::vector<FeedbackVertex> vertices;
};

struct FeedbackSegment
{
   long sequence;
   bool resetsStipple; // the first segment of a line strip or loop, or any GL_LINES segment
   FeedbackVertex from, to;
};

struct FeedbackBitmap
{
   long sequence;
   FeedbackVertex rasterPosition;
};

struct FeedbackRecord
{
   std::vector<FeedbackPolygon> polygons;
   std::vector<FeedbackSegment> segments;
   std::vector<FeedbackBitmap> bitmaps;
   long nbPoints = 0;
   long nbPixelRectangles = 0;
};

// The hidden window of the process, made at first use.
class GLTestContext
{
public:
   static constexpr int kWindowSize = 256; // pixels
   // Values per vertex of GL_4D_COLOR_TEXTURE: x, y, z, w, r, g, b, a, s, t, r, q.
   static constexpr int kValuesPerVertex = 12;

   // Null when there is no display.
   static GLTestContext* Get()
   {
      static GLTestContext* context = Create();
      return context;
   }

   // Runs draw in feedback mode (see the top of this file). halfWidth (A)
   // must enclose everything drawn: clipped primitives would come back cut.
   FeedbackRecord Feedback(const std::function<void()>& draw, double halfWidth = 100) const
   {
      MakeCurrent();
      // Mesa keeps the vertex buffers that feedback grew. The drawing code
      // itself stays under the leak check when it records a display list
      // (DrawnPixelsOfList records outside any pause).
      const LeakCheckPause leakCheckPause;
      std::vector<GLfloat> buffer(1 << 16);
      for (;;)
      {
         SetUpFeedbackState(halfWidth);
         glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_4D_COLOR_TEXTURE, buffer.data());
         glRenderMode(GL_FEEDBACK);
         const GLint modelviewDepthBefore = ModelviewDepth();
         try
         {
            draw();
         }
         catch (...)
         {
            glRenderMode(GL_RENDER);
            RestoreState();
            throw;
         }
         const GLint modelviewDepthAfter = ModelviewDepth();
         const GLint nbValues = glRenderMode(GL_RENDER);
         RestoreState();
         if (modelviewDepthAfter != modelviewDepthBefore)
            throw std::runtime_error("the drawing left the modelview stack unbalanced");
         if (nbValues >= 0) return Parse(buffer, nbValues, halfWidth);
         if (buffer.size() >= (size_t(1) << 27))
            throw std::runtime_error("feedback buffer overflow beyond 128 M values");
         buffer.resize(buffer.size() * 4);
      }
   }

   // Records record() into a display list, plays the list back normally over
   // a black background and returns the number of pixels it coloured. GL
   // errors while recording or playing back throw.
   long DrawnPixelsOfList(const std::function<void()>& record, double halfWidth = 100) const
   {
      MakeCurrent();
      const GLuint list = glGenLists(1);
      glNewList(list, GL_COMPILE);
      try
      {
         record();
      }
      catch (...)
      {
         glEndList();
         glDeleteLists(list, 1);
         throw;
      }
      glEndList();
      ThrowOnGLError("recording the display list");

      // Playing back renders; the driver keeps its rendering buffers.
      const LeakCheckPause leakCheckPause;
      SetUpRenderState(halfWidth);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glCallList(list);
      glFinish();
      ThrowOnGLError("playing back the display list");
      std::vector<GLubyte> pixels(4 * kWindowSize * kWindowSize);
      glReadBuffer(GL_BACK);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, kWindowSize, kWindowSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      RestoreState();
      glDeleteLists(list, 1);
      ThrowOnGLError("reading back the pixels");
      long drawn = 0;
      for (size_t i = 0; i < pixels.size(); i += 4)
         if (pixels[i] || pixels[i + 1] || pixels[i + 2]) ++drawn;
      return drawn;
   }

private:
   explicit GLTestContext(int window) : window(window) {}

   static GLTestContext* Create()
   {
      const LeakCheckPause leakCheckPause;
      // llvmpipe renders on the calling thread (the pauses of the leak check
      // cover only it), and many test programs share the machine.
      setenv("LP_NUM_THREADS", "0", 0);
      // Mesa's shader disk cache runs a thread of its own that is still
      // busy when the process ends, and LeakSanitizer's exit check crashes
      // while it stops that thread.
      setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
      if (!Quilmore::PrepareGlutForBitmapLetters()) return nullptr;
      glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
      glutInitWindowSize(kWindowSize, kWindowSize);
      const int window = glutCreateWindow("Quilmore GL tests");
      glutDisplayFunc([] {});
      glutHideWindow();
      glutMainLoopEvent();
      static GLTestContext context(window);
      // The GL context and GLUT go before the leak check at exit, which would
      // otherwise report the driver's buffers of a context never destroyed.
      std::atexit(DestroyAtExit);
      return &context;
   }

   static void DestroyAtExit()
   {
      glutDestroyWindow(Get()->window);
      glutExit();
   }

   void MakeCurrent() const { glutSetWindow(window); }

   static GLint ModelviewDepth()
   {
      GLint depth = 0;
      glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
      return depth;
   }

   static void ThrowOnGLError(const std::string& when)
   {
      const GLenum error = glGetError();
      if (error != GL_NO_ERROR)
         throw std::runtime_error("GL error " + std::to_string(error) + " " + when);
   }

   static void SetUpProjection(double halfWidth)
   {
      glViewport(0, 0, kWindowSize, kWindowSize);
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      glLoadIdentity();
      glOrtho(-halfWidth, halfWidth, -halfWidth, halfWidth, -halfWidth, halfWidth);
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glLoadIdentity();
   }

   // Ambient light only: every fragment takes its material's ambient colour.
   static void SetUpAmbientLighting()
   {
      glEnable(GL_LIGHTING);
      for (GLenum light = GL_LIGHT0; light < GL_LIGHT0 + 8; ++light)
         glDisable(light);
      const GLfloat white[4] = {1, 1, 1, 1};
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
      glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
      glDisable(GL_COLOR_MATERIAL);
      glDisable(GL_CULL_FACE);
      glDisable(GL_NORMALIZE);
   }

   void SetUpFeedbackState(double halfWidth) const
   {
      glPushAttrib(GL_ALL_ATTRIB_BITS);
      SetUpProjection(halfWidth);
      SetUpAmbientLighting();
      for (GLenum coordinate : {GL_S, GL_T, GL_R})
         glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP);
      glEnable(GL_TEXTURE_GEN_S);
      glEnable(GL_TEXTURE_GEN_T);
      glEnable(GL_TEXTURE_GEN_R);
      glBindTexture(GL_TEXTURE_2D, WhiteTexture());
      glEnable(GL_TEXTURE_2D);
   }

   static void SetUpRenderState(double halfWidth)
   {
      glPushAttrib(GL_ALL_ATTRIB_BITS);
      SetUpProjection(halfWidth);
      SetUpAmbientLighting();
      glEnable(GL_DEPTH_TEST);
      glDrawBuffer(GL_BACK);
   }

   static void RestoreState()
   {
      glMatrixMode(GL_MODELVIEW);
      glPopMatrix();
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
      glPopAttrib();
   }

   GLuint WhiteTexture() const
   {
      if (whiteTexture == 0)
      {
         glGenTextures(1, &whiteTexture);
         glBindTexture(GL_TEXTURE_2D, whiteTexture);
         const GLubyte white[4] = {255, 255, 255, 255};
         glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
         glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
         glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      }
      return whiteTexture;
   }

   // Window coordinates back to model coordinates: the viewport maps
   // [-h, h] onto [0, size] in x and y; depth 0..1 is z from +h to -h.
   static FeedbackVertex ReadVertex(const GLfloat* values, double halfWidth)
   {
      FeedbackVertex vertex;
      const double size = kWindowSize;
      vertex.position.x = (values[0] / size * 2 - 1) * halfWidth;
      vertex.position.y = (values[1] / size * 2 - 1) * halfWidth;
      vertex.position.z = -(values[2] * 2.0 - 1) * halfWidth;
      vertex.colour = {values[4], values[5], values[6], values[7]};
      vertex.normal = {values[8], values[9], values[10]};
      return vertex;
   }

   static FeedbackRecord Parse(const std::vector<GLfloat>& buffer, GLint nbValues, double halfWidth)
   {
      FeedbackRecord record;
      long sequence = 0;
      GLint i = 0;
      auto nextVertex = [&]()
      {
         const FeedbackVertex vertex = ReadVertex(&buffer[i], halfWidth);
         i += kValuesPerVertex;
         return vertex;
      };
      while (i < nbValues)
      {
         const GLint token = static_cast<GLint>(buffer[i++]);
         switch (token)
         {
         case GL_POLYGON_TOKEN:
         {
            const GLint nbVertices = static_cast<GLint>(buffer[i++]);
            FeedbackPolygon polygon{sequence++, {}};
            for (GLint v = 0; v < nbVertices; ++v)
               polygon.vertices.push_back(nextVertex());
            record.polygons.push_back(polygon);
            break;
         }
         case GL_LINE_TOKEN:
         case GL_LINE_RESET_TOKEN:
         {
            FeedbackSegment segment{sequence++, token == GL_LINE_RESET_TOKEN, {}, {}};
            segment.from = nextVertex();
            segment.to = nextVertex();
            record.segments.push_back(segment);
            break;
         }
         case GL_BITMAP_TOKEN:
            record.bitmaps.push_back({sequence++, nextVertex()});
            break;
         case GL_POINT_TOKEN:
            nextVertex();
            ++sequence;
            ++record.nbPoints;
            break;
         case GL_DRAW_PIXEL_TOKEN:
         case GL_COPY_PIXEL_TOKEN:
            nextVertex();
            ++sequence;
            ++record.nbPixelRectangles;
            break;
         case GL_PASS_THROUGH_TOKEN:
            ++i;
            break;
         default:
            throw std::runtime_error("unknown feedback token " + std::to_string(token));
         }
      }
      return record;
   }

   int window;
   mutable GLuint whiteTexture = 0;
};

// Tests that need GL: skipped without a display.
class GLDrawTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      gl = GLTestContext::Get();
      if (gl == nullptr) GTEST_SKIP() << "no display: the GL drawing is not checked";
   }
   const GLTestContext* gl = nullptr;
};

// ---- Reading solids out of the polygons ----

// gluSphere with 10 slices and 10 stacks reaches feedback as 180 triangles:
// two fans of 10 around the poles and 8 bands of 10 quads, split in two.
constexpr size_t kTrianglesPerSphere = 180;

struct SeenSphere
{
   GLVec3 centre; // A
   double radius; // A
   GLColour colour;
   long firstSequence;
};

// The points a sphere's polygons reach most in each direction are its
// poles (z) and the slice vertices at 0 and 180 degrees (x); in y they lie
// symmetrically around the centre, so the middle of the bounding box is
// the centre.
inline GLVec3 BoundingBoxMiddle(const std::vector<const FeedbackVertex*>& vertices)
{
   GLVec3 low = vertices.front()->position, high = low;
   for (const FeedbackVertex* v : vertices)
   {
      low = {std::min(low.x, v->position.x), std::min(low.y, v->position.y),
             std::min(low.z, v->position.z)};
      high = {std::max(high.x, v->position.x), std::max(high.y, v->position.y),
              std::max(high.z, v->position.z)};
   }
   return 0.5 * (low + high);
}

// Runs of consecutive polygons of one colour cut into spheres of 180
// triangles each; a run of another length, or one whose vertices are not
// all equidistant from its centre, is no sphere and is left out.
inline std::vector<SeenSphere> FindSpheres(const FeedbackRecord& record, double tolerance = 2e-3)
{
   std::vector<SeenSphere> spheres;
   size_t runStart = 0;
   while (runStart < record.polygons.size())
   {
      const GLColour colour = record.polygons[runStart].vertices.front().colour;
      size_t runEnd = runStart;
      while (runEnd < record.polygons.size() && runEnd - runStart < kTrianglesPerSphere &&
             SameColour(record.polygons[runEnd].vertices.front().colour, colour))
         ++runEnd;
      if (runEnd - runStart != kTrianglesPerSphere)
      {
         runStart = runEnd;
         continue;
      }
      std::vector<const FeedbackVertex*> vertices;
      for (size_t p = runStart; p < runEnd; ++p)
         for (const FeedbackVertex& v : record.polygons[p].vertices)
            vertices.push_back(&v);
      const GLVec3 centre = BoundingBoxMiddle(vertices);
      const double radius = Distance(vertices.front()->position, centre);
      bool equidistant = true;
      for (const FeedbackVertex* v : vertices)
         equidistant = equidistant && std::fabs(Distance(v->position, centre) - radius) < tolerance;
      if (equidistant)
         spheres.push_back({centre, radius, colour, record.polygons[runStart].sequence});
      runStart = runEnd;
   }
   return spheres;
}

// Maximal runs of consecutive polygons of the given colour, as vertex lists.
inline std::vector<std::vector<FeedbackVertex>> PolygonRunsOfColour(const FeedbackRecord& record,
                                                                    const GLColour& colour)
{
   std::vector<std::vector<FeedbackVertex>> runs;
   bool inRun = false;
   for (const FeedbackPolygon& polygon : record.polygons)
   {
      const bool matches = SameColour(polygon.vertices.front().colour, colour);
      if (matches && !inRun) runs.emplace_back();
      if (matches)
         runs.back().insert(runs.back().end(), polygon.vertices.begin(), polygon.vertices.end());
      inRun = matches;
   }
   return runs;
}

// A run of vertices forms a cylinder of the given radius from `from` to
// `to` when every vertex lies on the circle of that radius around one end.
// Returns an empty text, or what is wrong.
inline std::string CheckCylinder(const std::vector<FeedbackVertex>& vertices, const GLVec3& from,
                                 const GLVec3& to, double radius, double tolerance = 2e-3)
{
   const GLVec3 axis = to - from;
   const double length = Length(axis);
   bool sawFrom = false, sawTo = false;
   for (const FeedbackVertex& v : vertices)
   {
      const double along = Dot(v.position - from, axis) / length;
      const double off = Length(v.position - from - (along / length) * axis);
      if (std::fabs(off - radius) > tolerance)
         return "vertex " + std::to_string(off) + " A off the axis";
      if (std::fabs(along) < tolerance)
         sawFrom = true;
      else if (std::fabs(along - length) < tolerance)
         sawTo = true;
      else
         return "vertex at " + std::to_string(along) + " A along the axis of " +
                std::to_string(length) + " A";
   }
   if (!sawFrom || !sawTo) return "the cylinder does not reach both ends";
   return "";
}
} // namespace QuilmoreTest

#endif
