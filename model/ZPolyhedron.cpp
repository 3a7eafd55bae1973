/*
 * Builds the Z-matrix of a coordination polyhedron around a central atom. The constructor checks
 * the type and distance, adds the centre as row 0, adds a dummy row for some shapes, then has
 * AddCorners append the corners from a table of angles and dihedrals. The references in those
 * tables are row numbers, so the order of these steps is fixed. Limits are set once the rows
 * exist. A new shape needs a case in the switch and matching answers from IsKnownType, HasDummyRow
 * and FirstCornerNumber.
 */
#include "model/ZPolyhedron.h"

#include <cmath>
#include <string>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "model/ScatteringPower.h"

namespace Quilmore
{
namespace
{
// The angles of the tables, in single precision as the rows store them.
REAL Degrees(double degrees)
{
   return static_cast<REAL>(degrees * M_PI / 180.);
}
// Tetrahedral angle 2 asin(sqrt(2/3)) = 109.4712 degrees.
const REAL kTetrahedral = static_cast<REAL>(2 * std::asin(std::sqrt(2. / 3.)));
// Icosahedron: angle between an apex and its ring, acos(sqrt(0.2)) = 63.4350 degrees.
const REAL kIcosahedral = static_cast<REAL>(std::acos(std::sqrt(0.2)));
// 125 degrees as pi minus the single-precision 55 degrees.
const REAL k125 = static_cast<REAL>(M_PI - 0.9599311f);
// 144 degrees as twice the single-precision 72 degrees.
const REAL k144 = 2 * 1.2566371f;

// Entries 1 to 4 are both the row and the name number of a corner, because this shape has no dummy
// row and numbers from 1. Row 0 is the centre.
const long kTetrahedronFaces[4][3] = {{1, 2, 3}, {1, 2, 4}, {1, 3, 4}, {2, 3, 4}};
// Corners 1 and 6, 2 and 5, 3 and 4 are opposite each other. A face takes one of each pair, which
// gives 2 x 2 x 2 = 8 faces.
const long kOctahedronFaces[8][3] = {{1, 2, 3}, {1, 2, 4}, {1, 5, 3}, {1, 5, 4},
                                     {6, 2, 3}, {6, 2, 4}, {6, 5, 3}, {6, 5, 4}};

bool IsKnownType(long type)
{
   // Relies on these two being the first and last values of the enumeration.
   return type >= TETRAHEDRON && type <= TRIANGLE_PLANE;
}
bool HasDummyRow(long type)
{
   // None of these shapes has a corner on its main axis, so a dummy row at row 1 marks the axis
   // from which the corner angles are measured.
   return type == SQUARE_PLANE || type == CUBE || type == ANTIPRISM_TETRAGONAL ||
          type == PRISM_TRIGONAL || type == PRISM_TRIGONAL_TRICAPPED || type == TRIANGLE_PLANE;
}
// Corners are numbered from 1, or from 0 for the capped prisms, the
// trigonal prisms and the icosahedron.
int FirstCornerNumber(long type)
{
   // A range test, so it depends on the order of the enumeration. The number affects names only:
   // in the icosahedron corner 0 is row 1, in the trigonal prism it is row 2.
   return type >= PRISM_TETRAGONAL_MONOCAPPED && type <= ICOSAHEDRON ? 0 : 1;
}

// Refused before the base is built, so that nothing is added anywhere.
const std::string& CheckedName(PolyhedronType type, REAL distance, const std::string& name)
{
   if (!IsKnownType(type))
      throw QuilmoreException("ZPolyhedron::ZPolyhedron():Unknown Polyhedra type !");
   // Written as a negation so that NaN is refused along with zero and negative distances.
   if (!(distance > 0))
      throw QuilmoreException("ZPolyhedron::ZPolyhedron(): " + name +
                              ": the centre-to-corner distance must be above 0 Angstrom, not " +
                              std::to_string(distance));
   return name;
}
} // namespace

ZPolyhedron::ZPolyhedron(PolyhedronType type, Crystal* crystal, REAL x, REAL y, REAL z,
                         const std::string& name, const ScatteringPower* centralPower,
                         const ScatteringPower* cornerPower, REAL centreToCornerDistance, REAL,
                         REAL phi, REAL chi, REAL psi)
    : RefinableObj(),
      ZScatterer(CheckedName(type, centreToCornerDistance, name), crystal, x, y, z, phi, chi, psi),
      mPolyhedraType(type)
{
   DebugMessage(5, "ZPolyhedron::ZPolyhedron(..)");
   // With the name "PO4" and powers named P and O, the rows are called PO4_P and PO4_O1 to PO4_O4.
   // Both powers are dereferenced here, so neither may be null.
   const std::string prefix = name + "_";
   const std::string cornerName = prefix + cornerPower->GetName();
   const REAL d = centreToCornerDistance;
   const int first = FirstCornerNumber(type);
   AddAtom(prefix + centralPower->GetName(), centralPower, 0, 0, 0, 0, 0, 0, 1);
   if (HasDummyRow(type))
      AddDummyRow(type == PRISM_TRIGONAL || type == PRISM_TRIGONAL_TRICAPPED ? 0 : 1);
   const REAL T = kTetrahedral, I = kIcosahedral;
   switch (type)
   {
   case TETRAHEDRON:
   {
      // Each entry gives angle atom, angle, dihedral atom and dihedral. The first corner needs no
      // reference, the second only an angle to row 1, and the others also a dihedral against row
      // 2.
      const CornerRow corners[] = {
          {0, 0, 0, 0}, {1, T, 0, 0}, {1, T, 2, Degrees(120)}, {1, T, 2, Degrees(-120)}};
      AddCorners(cornerName, cornerPower, d, first, corners, 4);
      SetFaces(kTetrahedronFaces, 4);
      break;
   }
   case OCTAHEDRON:
   {
      const CornerRow corners[] = {{0, 0, 0, 0},
                                   {1, Degrees(90), 0, 0},
                                   {1, Degrees(90), 2, Degrees(90)},
                                   {1, Degrees(90), 2, Degrees(-90)},
                                   {1, Degrees(90), 2, Degrees(180)},
                                   {1, Degrees(180), 2, 0}};
      AddCorners(cornerName, cornerPower, d, first, corners, 6);
      SetFaces(kOctahedronFaces, 8);
      break;
   }
   case SQUARE_PLANE:
   {
      // Row 1 is the dummy on the normal of the plane, so 90 degrees from it puts the four corners
      // in the plane. Row 2 is the first corner, from which the dihedrals turn.
      const CornerRow corners[] = {{1, Degrees(90), 0, 0},
                                   {1, Degrees(90), 2, Degrees(90)},
                                   {1, Degrees(90), 2, Degrees(180)},
                                   {1, Degrees(90), 2, Degrees(-90)}};
      AddCorners(cornerName, cornerPower, d, first, corners, 4);
      break;
   }
   case CUBE:
   case ANTIPRISM_TETRAGONAL:
   {
      // The second ring is eclipsed (cube) or turned by 45 degrees.
      const double turn = type == CUBE ? 0 : 45;
      // Rows 2 to 5 form the first ring and rows 6 to 9 the second, mirrored through the centre's
      // plane since 135 = 180 - 45. With a turn of 45 the second ring sits at 45, 135, 225 and 315
      // degrees, halfway between the corners of the first.
      const CornerRow corners[] = {{1, Degrees(45), 0, 0},
                                   {1, Degrees(45), 2, Degrees(90)},
                                   {1, Degrees(45), 2, Degrees(180)},
                                   {1, Degrees(45), 2, Degrees(-90)},
                                   {1, Degrees(135), 2, Degrees(0 + turn)},
                                   {1, Degrees(135), 2, Degrees(90 + turn)},
                                   {1, Degrees(135), 2, Degrees(180 + turn)},
                                   {1, Degrees(135), 2, Degrees(270 + turn)}};
      AddCorners(cornerName, cornerPower, d, first, corners, 8);
      break;
   }
   case PRISM_TETRAGONAL_MONOCAPPED:
   case PRISM_TETRAGONAL_BICAPPED:
   {
      const bool isBicapped = type == PRISM_TETRAGONAL_BICAPPED;
      // Angles of the two rings from the first cap. With two caps they are symmetric about the
      // centre, 60 and 180 - 60 = 120; with one cap both rings lean away from it.
      const REAL a = Degrees(isBicapped ? 60 : 70), b = Degrees(isBicapped ? 120 : 145);
      const CornerRow corners[] = {{0, 0, 0, 0},
                                   {1, a, 0, 0},
                                   {1, a, 2, Degrees(90)},
                                   {1, a, 2, Degrees(180)},
                                   {1, a, 2, Degrees(-90)},
                                   {1, b, 2, 0},
                                   {1, b, 2, Degrees(90)},
                                   {1, b, 2, Degrees(180)},
                                   {1, b, 2, Degrees(270)},
                                   {1, Degrees(180), 2, 0}};
      // The second cap is the last entry of the table, so a count of 9 leaves it out.
      AddCorners(cornerName, cornerPower, d, first, corners, isBicapped ? 10 : 9);
      break;
   }
   case PRISM_TRIGONAL:
   case PRISM_TRIGONAL_TRICAPPED:
   {
      const REAL a = Degrees(55);
      // The first six entries are two eclipsed triangles. The last three are caps in the plane of
      // the centre, at 180, 60 and -60 degrees, each halfway between two of the prism edges at 0,
      // 120 and -120.
      const CornerRow corners[] = {{1, a, 0, 0},
                                   {1, a, 2, Degrees(120)},
                                   {1, a, 2, Degrees(-120)},
                                   {1, k125, 2, 0},
                                   {1, k125, 2, Degrees(120)},
                                   {1, k125, 2, Degrees(-120)},
                                   {1, Degrees(90), 2, Degrees(180)},
                                   {1, Degrees(90), 2, Degrees(60)},
                                   {1, Degrees(90), 2, Degrees(-60)}};
      AddCorners(cornerName, cornerPower, d, first, corners,
                 type == PRISM_TRIGONAL_TRICAPPED ? 9 : 6);
      break;
   }
   case ICOSAHEDRON:
   {
      // Row 1 is one apex, rows 2 to 6 its ring, row 7 the opposite apex and rows 8 to 12 the ring
      // around that. Row 3 is at 72 degrees, so row 8 lands at 72 + 180 = 252, midway between the
      // first-ring corners at 216 and 288. The rest of the second ring turns from row 8 and is
      // staggered in the same way.
      const CornerRow corners[] = {{0, 0, 0, 0},
                                   {1, I, 1, 0},
                                   {1, I, 2, Degrees(72)},
                                   {1, I, 2, k144},
                                   {1, I, 2, -k144},
                                   {1, I, 2, Degrees(-72)},
                                   {1, Degrees(180), 0, 0},
                                   {7, I, 3, Degrees(180)},
                                   {7, I, 8, Degrees(72)},
                                   {7, I, 8, k144},
                                   {7, I, 8, -k144},
                                   {7, I, 8, Degrees(-72)}};
      AddCorners(cornerName, cornerPower, d, first, corners, 12);
      break;
   }
   case TRIANGLE_PLANE:
   {
      const CornerRow corners[] = {{1, Degrees(90), 0, 0},
                                   {1, Degrees(90), 2, Degrees(120)},
                                   {1, Degrees(90), 2, Degrees(-120)}};
      AddCorners(cornerName, cornerPower, d, first, corners, 3);
      break;
   }
   }
   // Must follow the rows, whose parameters these limits are for. Rows hold Angstrom and radians,
   // so 0.2 means 0.2 Angstrom for lengths but about 11.5 degrees for angles.
   SetLimitsRelative(gpRefParTypeBondLengths, -0.2f, 0.2f);
   SetLimitsRelative(gpRefParTypeBondAngles, -0.2f, 0.2f);
   SetLimitsRelative(gpRefParTypeDihedralAngles, -0.2f, 0.2f);
   DebugMessage(5, "ZPolyhedron::ZPolyhedron():End:" << mName);
}

// The rows are not built again here: the geometry is left to the ZScatterer copy, while
// RefinableObj is default-constructed rather than copied from old.
ZPolyhedron::ZPolyhedron(const ZPolyhedron& old)
    : RefinableObj(), ZScatterer(old), mPolyhedraType(old.mPolyhedraType)
{
}

ZPolyhedron::~ZPolyhedron() = default;

// The caller owns the returned object.
ZPolyhedron* ZPolyhedron::CreateCopy() const
{
   DebugMessage(5, "ZPolyhedron::CreateCopy()" << mName);
   return new ZPolyhedron(*this);
}

void ZPolyhedron::AddDummyRow(REAL occupancy)
{
   // Only the direction of this row matters to the corner angles, so its 1 Angstrom length is
   // independent of the centre-to-corner distance.
   AddAtom(mName + "_X", nullptr, 0, 1.0, 0, 0, 0, 0, occupancy);
}

void ZPolyhedron::AddCorners(const std::string& cornerName, const ScatteringPower* cornerPower,
                             REAL distance, int firstCornerNumber, const CornerRow* corners,
                             int nbCorner)
{
   // Every corner is bonded to row 0, the centre, at the same distance. The count may be smaller
   // than the table, which is how the optional caps are dropped.
   for (int c = 0; c < nbCorner; ++c)
      AddAtom(cornerName + std::to_string(firstCornerNumber + c), cornerPower, 0, distance,
              corners[c].angleAtom, corners[c].angle, corners[c].dihedAtom, corners[c].dihed, 1);
}

void ZPolyhedron::SetFaces(const long (*faces)[3], int nbFace)
{
   mDisplayFaceList.resize(nbFace, 3);
   for (int f = 0; f < nbFace; ++f)
      for (int k = 0; k < 3; ++k)
         mDisplayFaceList(f, k) = faces[f][k];
}
} // namespace Quilmore
