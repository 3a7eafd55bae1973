// The molecule's OpenGL drawing (atoms as spheres and bonds as cylinders,
// or a polyhedron's faces, at every symmetric copy inside the displayed
// box) and its POV-Ray comment. Orthonormal coordinates are in A.
#include <cmath>
#include <string>
#include <vector>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"
#include "model/GLDrawing.h"
#include "model/ScatteringPower.h"
#include "model/ZScatterer.h"

namespace Quilmore
{
namespace
{
const REAL kBondRadius = 0.1f; // A
const GLint kBondSlices = 10;
const GLint kBondStacks = 1;
const REAL kBondGrey = 0.5f;

// Positions of the rows of one drawn copy, row after row (x, y, z).
using RowPositions = std::vector<REAL>;

struct Point3
{
   REAL x, y, z;
};

Point3 RowAt(const RowPositions& positions, const long row)
{
   return {positions[3 * row], positions[3 * row + 1], positions[3 * row + 2]};
}

Point3 Minus(const Point3& a, const Point3& b)
{
   return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// A half turn about the bisector of the z axis and the bond direction d
// carries the cylinder's axis (z) onto d. For d along -z the bisector
// vanishes: a half turn about x carries z onto -z.
void RotateZOntoBond(const Point3& d, const REAL length, const REAL enantiomerSign)
{
   const REAL axisX = enantiomerSign * d.x, axisY = d.y, axisZ = d.z + length;
   const REAL axisLength2 = axisX * axisX + axisY * axisY + axisZ * axisZ;
   if (axisLength2 <= 1e-12f * length * length)
      glRotatef(180, 1, 0, 0);
   else
      glRotatef(180, axisX, axisY, axisZ);
}

// From the centre of the current (translated) frame towards the bond atom.
void DrawBond(GLUquadric* quadric, const Point3& d, const REAL enantiomerSign)
{
   SetAmbientAndDiffuse(GL_FRONT, kBondGrey, kBondGrey, kBondGrey);
   glColor3f(1, 1, 1);
   const REAL length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
   RotateZOntoBond(d, length, enantiomerSign);
   gluCylinder(quadric, kBondRadius, kBondRadius, length, kBondSlices, kBondStacks);
}

void DrawVertex(const Point3& p, const REAL enantiomerSign)
{
   glVertex3f(enantiomerSign * p.x, p.y, p.z);
}

// Everything the drawing of one call reads from the molecule, gathered once:
// the rows' powers and bond atoms, the faces, and work arrays for the copies.
struct ZScattererDrawing
{
   std::vector<const ScatteringPower*> powers; // null for a dummy row
   std::vector<long> bondAtoms;
   std::vector<long> faces; // three row indices per triangle
   long pivot;
   REAL enantiomerSign;
   GLUquadric* quadric;      // spheres and bond cylinders, default state
   RowPositions orthonormal; // the copy being drawn, A
};

void DrawAtomsAndBonds(const ZScattererDrawing& drawing)
{
   const REAL t = drawing.enantiomerSign;
   for (size_t i = 0; i < drawing.powers.size(); ++i)
   {
      const ScatteringPower* power = drawing.powers[i];
      if (power == nullptr) continue;
      const Point3 atom = RowAt(drawing.orthonormal, long(i));
      SetAmbientAndDiffuse(GL_FRONT, power->GetColourRGB());
      glPushMatrix();
      glTranslatef(t * atom.x, atom.y, atom.z);
      gluSphere(drawing.quadric, power->GetRadius() / 3, kSphereSlices, kSphereStacks);
      const long bondAtom = drawing.bondAtoms[i];
      const bool bondAtomExists = bondAtom >= 0 && size_t(bondAtom) < drawing.powers.size();
      if (i > 0 && bondAtomExists && drawing.powers[size_t(bondAtom)] != nullptr)
         DrawBond(drawing.quadric, Minus(RowAt(drawing.orthonormal, bondAtom), atom), t);
      glPopMatrix();
   }
}

// Each triangle's normal points away from the pivot atom, the centre of the
// polyhedron; its black outline is drawn over it.
void DrawFaces(const ZScattererDrawing& drawing)
{
   const REAL t = drawing.enantiomerSign;
   const ScatteringPower* centre = drawing.powers.empty() ? nullptr : drawing.powers[0];
   static const REAL kWhite[3] = {1, 1, 1};
   const REAL* faceColour = centre != nullptr ? centre->GetColourRGB() : kWhite;
   const Point3 pivot = RowAt(drawing.orthonormal, drawing.pivot);
   for (size_t f = 0; f + 2 < drawing.faces.size(); f += 3)
   {
      const Point3 p1 = RowAt(drawing.orthonormal, drawing.faces[f]);
      const Point3 p2 = RowAt(drawing.orthonormal, drawing.faces[f + 1]);
      const Point3 p3 = RowAt(drawing.orthonormal, drawing.faces[f + 2]);
      const Point3 a = Minus(p1, p2), b = Minus(p1, p3);
      const Point3 n = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
      const Point3 c = Minus(
          {(p1.x + p2.x + p3.x) / 3, (p1.y + p2.y + p3.y) / 3, (p1.z + p2.z + p3.z) / 3}, pivot);
      const REAL outward = (n.x * c.x + n.y * c.y + n.z * c.z) > 0 ? 1.0f : -1.0f;

      SetAmbientAndDiffuse(GL_FRONT_AND_BACK, faceColour);
      glBegin(GL_TRIANGLES);
      glNormal3f(outward * t * n.x, outward * n.y, outward * n.z);
      DrawVertex(p1, t);
      DrawVertex(p2, t);
      DrawVertex(p3, t);
      glEnd();
      SetAmbientAndDiffuse(GL_FRONT, 0, 0, 0);
      glBegin(GL_LINE_LOOP);
      DrawVertex(p1, t);
      DrawVertex(p2, t);
      DrawVertex(p3, t);
      glEnd();
   }
}

void DrawCopy(const ZScattererDrawing& drawing)
{
   if (drawing.faces.empty())
      DrawAtomsAndBonds(drawing);
   else
      DrawFaces(drawing);
}

// The symmetric positions of every row, in fractions: element
// [(s * nbRow + row) * 3 + axis] is row's symmetric position s. Centring,
// translations and duplicates are kept, so every row has the same positions
// in the same order.
RowPositions SymmetricPositionsOfRows(const Crystal& crystal, const QuilVector<REAL>& x,
                                      const QuilVector<REAL>& y, const QuilVector<REAL>& z,
                                      long nbRow, long& nbSymmetric)
{
   RowPositions symmetric;
   nbSymmetric = 0;
   for (long row = 0; row < nbRow; ++row)
   {
      REAL fx = x(row), fy = y(row), fz = z(row);
      crystal.OrthToFrac(fx, fy, fz);
      const QuilMatrix<REAL> positions =
          crystal.GetSpaceGroup().GetAllSymmetrics(fx, fy, fz, false, false, false);
      if (row == 0)
      {
         nbSymmetric = positions.rowCount();
         symmetric.resize(size_t(3 * nbSymmetric * nbRow));
      }
      for (long s = 0; s < nbSymmetric; ++s)
         for (int axis = 0; axis < 3; ++axis)
            symmetric[size_t((s * nbRow + row) * 3 + axis)] = positions(s, axis);
   }
   return symmetric;
}

void DrawSymmetricCopies(ZScattererDrawing& drawing, const Crystal& crystal, const DisplayBox& box,
                         const RowPositions& symmetric, long nbSymmetric)
{
   const long nbRow = long(drawing.powers.size());
   RowPositions copy(size_t(3 * nbRow));
   for (long s = 0; s < nbSymmetric; ++s)
   {
      DebugMessage(3, "ZScatterer::GLInitDisplayList():Symmetric#" << s);
      const REAL* rows = &symmetric[size_t(s * nbRow * 3)];
      // The whole copy moves so that row 0 comes into the cell.
      const REAL shift[3] = {ReduceIntoCell(rows[0]) - rows[0], ReduceIntoCell(rows[1]) - rows[1],
                             ReduceIntoCell(rows[2]) - rows[2]};
      for (long i = 0; i < 3 * nbRow; ++i)
         copy[size_t(i)] = rows[i] + shift[i % 3];
      for (const auto& translation : kNeighbourTranslations)
      {
         if (!box.ContainsStrictly(copy[0] + translation[0], copy[1] + translation[1],
                                   copy[2] + translation[2]))
            continue;
         for (long row = 0; row < nbRow; ++row)
         {
            REAL* orthonormal = &drawing.orthonormal[size_t(3 * row)];
            orthonormal[0] = copy[size_t(3 * row)] + translation[0];
            orthonormal[1] = copy[size_t(3 * row + 1)] + translation[1];
            orthonormal[2] = copy[size_t(3 * row + 2)] + translation[2];
            crystal.FracToOrth(orthonormal[0], orthonormal[1], orthonormal[2]);
         }
         DrawCopy(drawing);
      }
   }
}
} // namespace

void ZScatterer::GLInitDisplayList(const bool onlyIndependentAtoms, const REAL xMin,
                                   const REAL xMax, const REAL yMin, const REAL yMax,
                                   const REAL zMin, const REAL zMax,
                                   const bool displayEnantiomer) const
{
   DebugMessageEnter(4, "ZScatterer::GLInitDisplayList()");
   const REAL enantiomerSign = displayEnantiomer ? -1.0f : 1.0f;
   UpdateScattCompList();
   if (mUseGlobalScattPow || mNbAtom == 0)
   {
      DebugMessageLeave(4, "ZScatterer::GLInitDisplayList()");
      return;
   }
   if (mpCryst == nullptr)
      throw QuilmoreException("ZScatterer::GLInitDisplayList(): the molecule " + mName +
                              " belongs to no crystal");

   ZScattererDrawing drawing;
   drawing.enantiomerSign = enantiomerSign;
   drawing.pivot = mPivotAtomIndex;
   for (long i = 0; i < mNbAtom; ++i)
   {
      drawing.powers.push_back(Row(i).GetScatteringPower());
      drawing.bondAtoms.push_back(Row(i).GetZBondAtom());
   }
   for (long f = 0; f < mDisplayFaceList.rowCount(); ++f)
      for (long corner = 0; corner < 3; ++corner)
      {
         const long row = mDisplayFaceList(f, corner);
         if (row < 0 || row >= mNbAtom)
            throw QuilmoreException("ZScatterer::GLInitDisplayList(): display face " +
                                    std::to_string(f) + " of " + mName + " names row " +
                                    std::to_string(row) + ", which does not exist");
         drawing.faces.push_back(row);
      }
   drawing.orthonormal.resize(size_t(3 * mNbAtom));
   const GLQuadric quadric = NewGLQuadric("ZScatterer::GLInitDisplayList()");
   drawing.quadric = quadric.get();

   if (onlyIndependentAtoms && drawing.faces.empty())
   {
      for (long i = 0; i < mNbAtom; ++i)
      {
         drawing.orthonormal[size_t(3 * i)] = mXCoord(i);
         drawing.orthonormal[size_t(3 * i + 1)] = mYCoord(i);
         drawing.orthonormal[size_t(3 * i + 2)] = mZCoord(i);
      }
      DrawAtomsAndBonds(drawing);
   }
   else
   {
      DebugMessage(3, "ZScatterer::GLInitDisplayList():Show all symmetrics");
      long nbSymmetric = 0;
      const RowPositions symmetric =
          SymmetricPositionsOfRows(*mpCryst, mXCoord, mYCoord, mZCoord, mNbAtom, nbSymmetric);
      const DisplayBox box = {xMin, xMax, yMin, yMax, zMin, zMax};
      DrawSymmetricCopies(drawing, *mpCryst, box, symmetric, nbSymmetric);
   }
   DebugMessageLeave(4, "ZScatterer::GLInitDisplayList()");
}

std::ostream& ZScatterer::POVRayDescription(std::ostream& os, bool) const
{
   DebugMessage(5, "ZScatterer::POVRayDescription()");
   UpdateScattCompList();
   os << "// Description of ZScatterer :" << GetName() << std::endl;
   return os;
}
} // namespace Quilmore
