#ifndef QUILMORE_MODEL_GLDRAWING_H
#define QUILMORE_MODEL_GLDRAWING_H

// What the scatterers and the crystal share when they record the 3D view's
// display list: the strict display box, the 27 neighbouring cells tried for
// every symmetric position, the materials, GLU spheres and the guard that
// starts GLUT before its bitmap letters are drawn.
#include <GL/gl.h>
#include <GL/glu.h>

#include <memory>

#include "foundations/General.h"

namespace Quilmore
{
// A fractional coordinate brought into the cell: 0 <= result < 1.
REAL ReduceIntoCell(REAL coordinate);

// The integer cell translations (tx, ty, tz), each of -1, 0, 1, in
// lexicographic order with tx slowest and tz fastest: (-1,-1,-1),
// (-1,-1,0), ..., (1,1,1).
constexpr int kNbNeighbourTranslations = 27;
extern const int kNeighbourTranslations[kNbNeighbourTranslations][3];

// The displayed region in cell fractions. Only what lies strictly inside on
// all three axes is drawn, so an atom on a face of the box is not shown.
struct DisplayBox
{
   REAL xMin, xMax, yMin, yMax, zMin, zMax;
   bool ContainsStrictly(REAL x, REAL y, REAL z) const
   {
      return xMin < x && x < xMax && yMin < y && y < yMax && zMin < z && z < zMax;
   }
};

// glMaterialfv(face, GL_AMBIENT_AND_DIFFUSE) with the colour and alpha 1.
void SetAmbientAndDiffuse(GLenum face, REAL red, REAL green, REAL blue);
void SetAmbientAndDiffuse(GLenum face, const REAL* rgb);

// A GLU quadric deleted at the end of its scope, also when a drawing throws.
struct GLQuadricDeleter
{
   void operator()(GLUquadric* quadric) const { gluDeleteQuadric(quadric); }
};
using GLQuadric = std::unique_ptr<GLUquadric, GLQuadricDeleter>;
// Throws QuilmoreException naming the caller when GLU has no memory left.
GLQuadric NewGLQuadric(const char* caller);

// Slices and stacks of every atom sphere.
constexpr GLint kSphereSlices = 10;
constexpr GLint kSphereStacks = 10;

// A sphere of radius (A) centred at (X, Y, Z) in A; X is multiplied by the
// enantiomer sign (+1, or -1 for the mirrored structure).
void DrawSphereAt(GLUquadric* quadric, REAL enantiomerSign, REAL x, REAL y, REAL z, REAL radius);

// True when GLUT may draw bitmap characters: GLUT is started here on first
// use unless the program did it already. Without a display, or on one
// without the GLX extension (glutInit would end the process), it stays
// unstarted, the answer is false, and one console line says so, once per
// process. GUI thread only.
bool PrepareGlutForBitmapLetters();
} // namespace Quilmore

#endif
