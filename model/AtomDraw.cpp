// The atom's OpenGL drawing (a sphere at each of its images inside the
// displayed box) and its POV-Ray text. Orthonormal coordinates are in A.
#include <ostream>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/GLDrawing.h"

namespace Quilmore
{
namespace
{
// Every symmetric copy of the atom in a written POV-Ray scene lies strictly
// within this margin around the cell, in cell fractions.
const REAL kPOVRayRegionMin = -0.1f;
const REAL kPOVRayRegionMax = 1.1f;

const Crystal& CrystalOfAtom(const Atom& atom, const char* operation)
{
   if (atom.GetCrystal() == nullptr)
      throw QuilmoreException(std::string("Atom::") + operation + ": the atom " + atom.GetName() +
                              " belongs to no crystal");
   return *atom.GetCrystal();
}

// The atom's symmetric positions, reduced into the cell, as rows of three
// fractions; centring and lattice translations included, identical positions
// dropped.
QuilMatrix<REAL> ReducedSymmetricPositions(const Atom& atom, const Crystal& crystal)
{
   QuilMatrix<REAL> positions = crystal.GetSpaceGroup().GetAllSymmetrics(
       atom.GetX(), atom.GetY(), atom.GetZ(), false, false, true);
   REAL* values = positions.rawData();
   for (long i = 0; i < positions.elementCount(); ++i)
      values[i] = ReduceIntoCell(values[i]);
   return positions;
}

// Calls visit(x, y, z) for every image, in fractions, of every symmetric
// position under the 27 neighbour translations, in the drawing order.
template <class Visitor>
void ForEachNeighbourImage(const QuilMatrix<REAL>& positions, Visitor visit)
{
   for (long i = 0; i < positions.rowCount(); ++i)
      for (const auto& translation : kNeighbourTranslations)
         visit(positions(i, 0) + translation[0], positions(i, 1) + translation[1],
               positions(i, 2) + translation[2]);
}

void WritePOVRaySphere(std::ostream& os, const std::string& name, const REAL x, const REAL y,
                       const REAL z, const REAL radius)
{
   os << "   sphere " << std::endl;
   os << "   { <" << x << "," << y << "," << z << ">," << radius << std::endl;
   os << "        finish { ambient 0.2 diffuse 0.8 phong 1}" << std::endl;
   os << "        pigment { colour colour_" << name << " }" << std::endl;
   os << "   }" << std::endl;
}
} // namespace

void Atom::GLInitDisplayList(const bool onlyIndependentAtoms, const REAL xMin, const REAL xMax,
                             const REAL yMin, const REAL yMax, const REAL zMin, const REAL zMax,
                             const bool displayEnantiomer) const
{
   DebugMessageEnter(5, "Atom::GLInitDisplayList():" << mName);
   if (IsDummy())
   {
      DebugMessageLeave(5, "Atom::GLInitDisplayList():End");
      return;
   }
   const Crystal& crystal = CrystalOfAtom(*this, "GLInitDisplayList()");
   SetAmbientAndDiffuse(GL_FRONT, mpScattPowAtom->GetColourRGB());
   const GLQuadric quadric = NewGLQuadric("Atom::GLInitDisplayList()");
   const REAL enantiomerSign = displayEnantiomer ? -1.0f : 1.0f;
   const REAL radius = GetRadius() / 3;
   if (onlyIndependentAtoms)
   {
      REAL x = ReduceIntoCell(GetX()), y = ReduceIntoCell(GetY()), z = ReduceIntoCell(GetZ());
      crystal.FracToOrth(x, y, z);
      DrawSphereAt(quadric.get(), enantiomerSign, x, y, z, radius);
   }
   else
   {
      const DisplayBox box = {xMin, xMax, yMin, yMax, zMin, zMax};
      ForEachNeighbourImage(ReducedSymmetricPositions(*this, crystal),
                            [&](REAL x, REAL y, REAL z)
                            {
                               if (!box.ContainsStrictly(x, y, z)) return;
                               crystal.FracToOrth(x, y, z);
                               DrawSphereAt(quadric.get(), enantiomerSign, x, y, z, radius);
                            });
   }
   DebugMessageLeave(5, "Atom::GLInitDisplayList():End");
}

std::ostream& Atom::POVRayDescription(std::ostream& os, const bool onlyIndependentAtoms) const
{
   if (IsDummy()) return os;
   const Crystal& crystal = CrystalOfAtom(*this, "POVRayDescription()");
   const REAL radius = GetRadius() / 3;
   const std::string colourLine = "   #declare colour_" + mName + "=" + GetColour() + ";";
   if (onlyIndependentAtoms)
   {
      REAL x = ReduceIntoCell(GetX()), y = ReduceIntoCell(GetY()), z = ReduceIntoCell(GetZ());
      crystal.FracToOrth(x, y, z);
      os << "// Description of Atom :" << mName << std::endl;
      os << colourLine << std::endl;
      WritePOVRaySphere(os, mName, x, y, z, radius);
      return os;
   }
   const QuilMatrix<REAL> positions = ReducedSymmetricPositions(*this, crystal);
   os << "// Description of Atom :" << mName << "(" << positions.rowCount() << " symmetric atoms)"
      << std::endl;
   os << colourLine << std::endl;
   const DisplayBox region = {kPOVRayRegionMin, kPOVRayRegionMax, kPOVRayRegionMin,
                              kPOVRayRegionMax, kPOVRayRegionMin, kPOVRayRegionMax};
   long symmetricIndex = 0;
   ForEachNeighbourImage(positions,
                         [&](REAL x, REAL y, REAL z)
                         {
                            if (!region.ContainsStrictly(x, y, z)) return;
                            crystal.FracToOrth(x, y, z);
                            os << "  // Symmetric #" << symmetricIndex << std::endl;
                            WritePOVRaySphere(os, mName, x, y, z, radius);
                            ++symmetricIndex;
                         });
   return os;
}
} // namespace Quilmore
