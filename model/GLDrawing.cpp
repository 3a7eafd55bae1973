#include "model/GLDrawing.h"

#include <cmath>

#include <GL/freeglut.h> // glutGet(GLUT_INIT_STATE) is freeglut's, safe before glutInit

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xlib.h>

namespace Quilmore
{
const int kNeighbourTranslations[kNbNeighbourTranslations][3] = {
    {-1, -1, -1}, {-1, -1, 0}, {-1, -1, 1}, {-1, 0, -1}, {-1, 0, 0},  {-1, 0, 1}, {-1, 1, -1},
    {-1, 1, 0},   {-1, 1, 1},  {0, -1, -1}, {0, -1, 0},  {0, -1, 1},  {0, 0, -1}, {0, 0, 0},
    {0, 0, 1},    {0, 1, -1},  {0, 1, 0},   {0, 1, 1},   {1, -1, -1}, {1, -1, 0}, {1, -1, 1},
    {1, 0, -1},   {1, 0, 0},   {1, 0, 1},   {1, 1, -1},  {1, 1, 0},   {1, 1, 1}};

REAL ReduceIntoCell(const REAL coordinate)
{
   REAL reduced = std::fmod(coordinate, REAL(1));
   if (reduced < 0) reduced += 1;
   // A tiny negative remainder plus 1 rounds to exactly 1 in single precision.
   if (reduced >= 1) reduced = 0;
   return reduced;
}

void SetAmbientAndDiffuse(const GLenum face, const REAL red, const REAL green, const REAL blue)
{
   const GLfloat colour[4] = {red, green, blue, 1.0f};
   glMaterialfv(face, GL_AMBIENT_AND_DIFFUSE, colour);
}

void SetAmbientAndDiffuse(const GLenum face, const REAL* rgb)
{
   SetAmbientAndDiffuse(face, rgb[0], rgb[1], rgb[2]);
}

GLQuadric NewGLQuadric(const char* caller)
{
   GLQuadric quadric(gluNewQuadric());
   if (!quadric)
      throw QuilmoreException(std::string(caller) +
                              ": GLU could not make a quadric (no memory left)");
   return quadric;
}

void DrawSphereAt(GLUquadric* quadric, const REAL enantiomerSign, const REAL x, const REAL y,
                  const REAL z, const REAL radius)
{
   glPushMatrix();
   glTranslatef(enantiomerSign * x, y, z);
   gluSphere(quadric, radius, kSphereSlices, kSphereStacks);
   glPopMatrix();
}

namespace
{
// glutInit ends the process when it cannot open the display or the display
// has no GLX extension (an X server without OpenGL), so ask Xlib first (it
// reads the display name the same way GLUT does).
// Returns an open connection to such a display, or null.
Display* OpenDisplayWithGLX()
{
   Display* display = XOpenDisplay(nullptr);
   if (display == nullptr) return nullptr;
   int majorOpcode = 0, firstEvent = 0, firstError = 0;
   if (XQueryExtension(display, "GLX", &majorOpcode, &firstEvent, &firstError)) return display;
   XCloseDisplay(display);
   return nullptr;
}

void StartGlut()
{
   int argumentCount = 1;
   char programName[] = "kem";
   char* arguments[] = {programName, nullptr};
   glutInit(&argumentCount, arguments);
}
} // namespace

bool PrepareGlutForBitmapLetters()
{
   if (glutGet(GLUT_INIT_STATE)) return true;
   Display* probe = OpenDisplayWithGLX();
   if (probe == nullptr)
   {
      static bool reported = false;
      if (!reported)
      {
         WriteConsoleLine("No display for GLUT: the axis letters a, b and c are not drawn.");
         reported = true;
      }
      return false;
   }
   DebugMessage(5, "PrepareGlutForBitmapLetters(): glutInit");
   // The probe stays open until GLUT holds its own connection: a display
   // that was just reachable stays so while glutInit opens it.
   StartGlut();
   XCloseDisplay(probe);
   return glutGet(GLUT_INIT_STATE) != 0;
}
} // namespace Quilmore
