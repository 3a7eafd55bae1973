// The crystal's OpenGL drawing: the cell's edges, the axis letters and every
// scatterer inside the displayed box, recorded into the caller's display
// list. Lengths sent to OpenGL are in A, in the crystal's orthonormal frame.
#include <GL/freeglut.h> // glutBitmapCharacter, GLUT_BITMAP_HELVETICA_18

#include "foundations/Debug.h"
#include "model/Crystal.h"
#include "model/GLDrawing.h"
#include "model/Scatterer.h"

namespace Quilmore
{
namespace
{
struct CellPoint
{
   REAL x, y, z;
};

// The twelve cell edges, corners given as fractional coordinates 0 or 1:
// the face y = 1, then the face y = 0, then the four edges along y.
const int kCellEdges[12][2][3] = {
    {{1, 1, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 1, 1}}, {{0, 1, 1}, {1, 1, 1}}, {{1, 1, 1}, {1, 1, 0}},
    {{1, 0, 1}, {0, 0, 1}}, {{0, 0, 1}, {0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1, 0, 1}},
    {{1, 0, 1}, {1, 1, 1}}, {{0, 0, 1}, {0, 1, 1}}, {{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}};

CellPoint Orthonormal(const Crystal& crystal, REAL x, REAL y, REAL z)
{
   crystal.FracToOrth(x, y, z);
   return {x, y, z};
}

CellPoint OrthonormalCorner(const Crystal& crystal, const int corner[3])
{
   return Orthonormal(crystal, REAL(corner[0]), REAL(corner[1]), REAL(corner[2]));
}

void SetCellMaterial()
{
   const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
   const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
   const GLfloat specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
   glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
   glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
   glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
   glMaterialf(GL_FRONT, GL_SHININESS, 5.0f);
}

void DrawLetterAt(const CellPoint& position, const REAL enantiomerSign, const char letter,
                  const bool glutReady)
{
   glRasterPos3f(enantiomerSign * position.x, position.y, position.z);
   if (glutReady) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, letter);
}

// Each letter stands 0.2 of a cell edge beyond the end of its axis, in the
// frame where the centre (xc, yc, zc) of the box is the origin.
void DrawAxisLetters(const Crystal& crystal, const CellPoint& boxCentre, const REAL enantiomerSign)
{
   const bool glutReady = PrepareGlutForBitmapLetters();
   const REAL xc = boxCentre.x, yc = boxCentre.y, zc = boxCentre.z;
   DrawLetterAt(Orthonormal(crystal, 1.2f - xc, -yc, -zc), enantiomerSign, 'a', glutReady);
   DrawLetterAt(Orthonormal(crystal, -xc, 1.2f - yc, -zc), enantiomerSign, 'b', glutReady);
   DrawLetterAt(Orthonormal(crystal, -xc, -yc, 1.2f - zc), enantiomerSign, 'c', glutReady);
}

// Each edge's normal points from the cell's centre towards the middle of the
// edge (doubled: P + Q - D, D the main diagonal), so lit edges shade like
// the outside of the cell.
void DrawCellEdges(const Crystal& crystal, const REAL enantiomerSign)
{
   const CellPoint half = Orthonormal(crystal, 0.5f, 0.5f, 0.5f);
   const CellPoint diagonal = {2 * half.x, 2 * half.y, 2 * half.z};
   glBegin(GL_LINES);
   for (const auto& edge : kCellEdges)
   {
      const CellPoint p = OrthonormalCorner(crystal, edge[0]);
      const CellPoint q = OrthonormalCorner(crystal, edge[1]);
      glNormal3f(enantiomerSign * (p.x + q.x - diagonal.x), p.y + q.y - diagonal.y,
                 p.z + q.z - diagonal.z);
      glVertex3f(enantiomerSign * p.x, p.y, p.z);
      glVertex3f(enantiomerSign * q.x, q.y, q.z);
   }
   glEnd();
}
} // namespace

void Crystal::GLInitDisplayList(const bool onlyIndependentAtoms, const REAL xMin, const REAL xMax,
                                const REAL yMin, const REAL yMax, const REAL zMin,
                                const REAL zMax) const
{
   DebugMessageEnter(5, "Crystal::GLInitDisplayList()");
   const bool displayEnantiomer = mDisplayEnantiomer.GetChoice() == 1;
   const REAL enantiomerSign = displayEnantiomer ? -1.0f : 1.0f;
   SetCellMaterial();
   const CellPoint boxCentre = {(xMin + xMax) / 2, (yMin + yMax) / 2, (zMin + zMax) / 2};
   const CellPoint centre = Orthonormal(*this, boxCentre.x, boxCentre.y, boxCentre.z);

   glPushMatrix();
   DrawAxisLetters(*this, boxCentre, enantiomerSign);
   glTranslatef(-enantiomerSign * centre.x, -centre.y, -centre.z);
   DrawCellEdges(*this, enantiomerSign);

   DebugMessage(5, "Crystal::GLView(bool):Scatterers...");
   glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
   try
   {
      for (long i = 0; i < GetNbScatterer(); ++i)
         GetScatterer(i).GLInitDisplayList(onlyIndependentAtoms, xMin, xMax, yMin, yMax, zMin, zMax,
                                           displayEnantiomer);
   }
   catch (...)
   {
      // Keep the caller's matrix stack balanced: it still closes its list.
      glPopMatrix();
      throw;
   }
   glPopMatrix();
   DebugMessageLeave(5, "Crystal::GLInitDisplayList(bool)");
}
} // namespace Quilmore
