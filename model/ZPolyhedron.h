#ifndef QUILMORE_MODEL_ZPOLYHEDRON_H
#define QUILMORE_MODEL_ZPOLYHEDRON_H

#include <cstdint>
#include <string>

#include "foundations/General.h"
#include "model/ZScatterer.h"

namespace Quilmore
{
class Crystal;
class ScatteringPower;

// The shapes of ZPolyhedron.
enum PolyhedronType : std::int32_t
{
   TETRAHEDRON = 0,
   OCTAHEDRON = 1,
   SQUARE_PLANE = 2,
   CUBE = 3,
   ANTIPRISM_TETRAGONAL = 4,
   PRISM_TETRAGONAL_MONOCAPPED = 5,
   PRISM_TETRAGONAL_BICAPPED = 6,
   PRISM_TRIGONAL = 7,
   PRISM_TRIGONAL_TRICAPPED = 8,
   ICOSAHEDRON = 9,
   TRIANGLE_PLANE = 10
};

// A regular coordination polyhedron written as a Z-matrix molecule: a
// central atom (row 0), corners at one centre-to-corner distance bonded to
// it and, for some shapes, a dummy row that only fixes the axis. Once built
// it is an ordinary ZScatterer (class name "ZScatterer"); its bond lengths
// and angles are limited to +-0.2 Angstrom and +-0.2 radian around the
// regular shape.
class ZPolyhedron : public ZScatterer
{
public:
   // Position in fractions of the cell, distance in Angstrom, angles in
   // radians; unusedRatio is not read. An unknown type or a distance of 0
   // or less throws QuilmoreException.
   ZPolyhedron(PolyhedronType type, Crystal* crystal, REAL x, REAL y, REAL z,
               const std::string& name, const ScatteringPower* centralPower,
               const ScatteringPower* cornerPower, REAL centreToCornerDistance, REAL unusedRatio,
               REAL phi, REAL chi, REAL psi);
   ZPolyhedron(const ZPolyhedron& old);
   ~ZPolyhedron() override;
   ZPolyhedron* CreateCopy() const override;
   PolyhedronType GetPolyhedronType() const { return mPolyhedraType; }

private:
   // One corner row: bonded to the centre, angle and dihedral references.
   struct CornerRow
   {
      long angleAtom;
      REAL angle; // radians
      long dihedAtom;
      REAL dihed; // radians
   };
   void AddCorners(const std::string& cornerName, const ScatteringPower* cornerPower, REAL distance,
                   int firstCornerNumber, const CornerRow* corners, int nbCorner);
   void AddDummyRow(REAL occupancy);
   void SetFaces(const long (*faces)[3], int nbFace);

   PolyhedronType mPolyhedraType;
};
} // namespace Quilmore

#endif
