// Regular coordination polyhedra: rows, names, components, limits and the
// shape measured on the coordinates, whatever the orientation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "ZTestHelpers.h"
#include "foundations/QuilmoreException.h"
#include "model/ZPolyhedron.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"
#include "support/TestSeed.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// What one polyhedron type must look like. A dummy row has no scattering power and gives no
// component, so nbComponent is nbRow, less one when hasDummy is set: the cube has 10 rows and 9
// components.
struct ShapeCase
{
   PolyhedronType type;
   long nbRow;
   bool hasDummy;
   long nbComponent;
   // Number in the name of the first corner row. It is 0 for some types and 1 for others, so names
   // can't be derived from the row index alone.
   int firstCorner;
};
const ShapeCase kShapes[] = {
    {TETRAHEDRON, 5, false, 5, 1},
    {OCTAHEDRON, 7, false, 7, 1},
    {SQUARE_PLANE, 6, true, 5, 1},
    {CUBE, 10, true, 9, 1},
    {ANTIPRISM_TETRAGONAL, 10, true, 9, 1},
    {PRISM_TETRAGONAL_MONOCAPPED, 10, false, 10, 0},
    {PRISM_TETRAGONAL_BICAPPED, 11, false, 11, 0},
    {PRISM_TRIGONAL, 8, true, 7, 0},
    {PRISM_TRIGONAL_TRICAPPED, 11, true, 10, 0},
    {ICOSAHEDRON, 13, false, 13, 0},
    {TRIANGLE_PLANE, 5, true, 4, 1},
};

class ZPolyhedronTest : public ::testing::Test
{
protected:
   std::unique_ptr<Crystal> crystal = NewObliqueCrystal();
   ScatteringPowerAtom* copper = AddPower(*crystal, "Cu");
   ScatteringPowerAtom* oxygen = AddPower(*crystal, "O");

   // Each call adds one more polyhedron to the shared crystal at the same position, and the tests
   // use the returned pointer without deleting it. Angles are in radians.
   ZPolyhedron* Build(PolyhedronType type, REAL distance, REAL phi = 0, REAL chi = 0, REAL psi = 0)
   {
      CaptureStdout quiet;
      auto* p = new ZPolyhedron(type, crystal.get(), 0.3f, 0.4f, 0.5f, "P", copper, oxygen,
                                distance, 1.0f, phi, chi, psi);
      crystal->AddScatterer(p);
      return p;
   }
   // Corner rows: every row with the corner power.
   static std::vector<Point> Corners(const ZPolyhedron& p)
   {
      const auto all = OrthonormalCoordinates(p);
      std::vector<Point> corners;
      // Row 0 is the centre and is skipped, as is a dummy, which has no power. Corner k is
      // therefore row k + 1 without a dummy and row k + 2 with one.
      for (long i = 1; i < p.GetNbZAtom(); ++i)
         if (p.GetZAtomRegistry().GetObj(i).GetScatteringPower() != nullptr)
            corners.push_back(all[i]);
      return corners;
   }
   // Distances of all corner pairs, not just true edges, in ascending order. Sorting puts the
   // shortest pairs first and lets two orientations be compared element by element.
   static std::vector<double> EdgeLengths(const std::vector<Point>& corners)
   {
      std::vector<double> lengths;
      for (std::size_t i = 0; i < corners.size(); ++i)
         for (std::size_t j = i + 1; j < corners.size(); ++j)
            lengths.push_back(Distance(corners[i], corners[j]));
      std::sort(lengths.begin(), lengths.end());
      return lengths;
   }
};
} // namespace

TEST_F(ZPolyhedronTest, EveryTypeHasItsRowsNamesComponentsAndEqualDistances)
{
   std::mt19937 random(TestSeed("ZPolyhedronTest.EveryType"));
   std::uniform_real_distribution<double> angle(0, 6.28);
   for (const ShapeCase& shape : kShapes)
   {
      const REAL d = 2.0f;
      ZPolyhedron* p = Build(shape.type, d, angle(random), angle(random), angle(random));
      SCOPED_TRACE(shape.type);
      // A polyhedron reports the class name of its base, so code that tells the two apart can't
      // rely on this string.
      EXPECT_EQ(p->GetClassName(), "ZScatterer");
      EXPECT_EQ(p->GetPolyhedronType(), shape.type);
      ASSERT_EQ(p->GetNbZAtom(), shape.nbRow);
      EXPECT_EQ(p->GetNbComponent(), shape.nbComponent);
      const ObjRegistry<ZAtom>& rows = p->GetZAtomRegistry();
      EXPECT_EQ(rows.GetObj(0).GetName(), "P_Cu");
      // Counts corners separately from rows, because the dummy uses up a row but no number. The
      // square plane thus reads P_Cu, P_X, P_O1 to P_O4.
      long corner = shape.firstCorner;
      for (long i = 1; i < shape.nbRow; ++i)
      {
         if (shape.hasDummy && i == 1)
         {
            EXPECT_EQ(rows.GetObj(1).GetName(), "P_X");
            EXPECT_EQ(rows.GetObj(1).GetScatteringPower(), nullptr);
            continue;
         }
         EXPECT_EQ(rows.GetObj(i).GetName(), "P_O" + std::to_string(corner++));
      }
      const auto all = OrthonormalCoordinates(*p);
      for (const Point& c : Corners(*p))
         EXPECT_NEAR(Distance(c, all[0]), d, 1e-5);
      // Limits narrowed to +-0.2 around the regular values.
      const RefinablePar& length = p->GetPar(7 + 4 * (shape.nbRow - 1));
      EXPECT_FLOAT_EQ(length.GetMin(), 1.8f);
      EXPECT_FLOAT_EQ(length.GetMax(), 2.2f);
      EXPECT_TRUE(length.IsLimited());
      // Seven parameters of the whole molecule come first, then four per row: bond length, bond
      // angle, dihedral angle, occupancy. For the last row of an octahedron (row 6) the length is
      // parameter 31 and the angle 32.
      const RefinablePar& bondAngle = p->GetPar(7 + 4 * (shape.nbRow - 1) + 1);
      EXPECT_NEAR(bondAngle.GetMax() - bondAngle.GetMin(), 0.4f, 1e-6);
      EXPECT_TRUE(bondAngle.IsLimited());
   }
}

TEST_F(ZPolyhedronTest, TetrahedronAndOctahedronShapes)
{
   const double d = 1.9;
   // About 1.9106 radians, or 109.47 degrees. The edge follows as the chord 2 d sin(angle / 2) = d
   // sqrt(8/3), about 3.10 for d = 1.9.
   const double tetrahedral = 2 * std::asin(std::sqrt(2. / 3.));
   for (REAL phi : {0.f, 0.5f})
   {
      ZPolyhedron* t = Build(TETRAHEDRON, static_cast<REAL>(d), phi, 1.0f, 1.5f);
      const auto corners = Corners(*t);
      const Point centre = OrthonormalCoordinates(*t)[0];
      for (double edge : EdgeLengths(corners))
         EXPECT_NEAR(edge, d * std::sqrt(8. / 3.), 1e-5);
      for (std::size_t i = 0; i < corners.size(); ++i)
         for (std::size_t j = i + 1; j < corners.size(); ++j)
            EXPECT_NEAR(Angle(corners[i], centre, corners[j]), tetrahedral, 1e-5);
      EXPECT_EQ(t->GetDisplayFaceList().rowCount(), 4);

      ZPolyhedron* o = Build(OCTAHEDRON, static_cast<REAL>(d), phi, 1.0f, 1.5f);
      const auto oc = Corners(*o);
      // Corners 1-6, 2-5, 3-4 opposite; the twelve other pairs are edges.
      const std::set<std::pair<int, int>> opposite = {{0, 5}, {1, 4}, {2, 3}};
      // The six corners give 15 pairs: three at 2 d = 3.8 and twelve at d sqrt(2), about 2.69. The
      // set holds indices from 0 with the smaller first, which matches i < j.
      for (int i = 0; i < 6; ++i)
         for (int j = i + 1; j < 6; ++j)
            EXPECT_NEAR(Distance(oc[i], oc[j]), opposite.count({i, j}) ? 2 * d : d * std::sqrt(2.),
                        1e-5)
                << i << " " << j;
      // Faces name corners from 1, hence the - 1 when indexing oc, and (k + 1) % 3 closes the
      // triangle from its last corner to its first.
      const QuilMatrix<long>& faces = o->GetDisplayFaceList();
      ASSERT_EQ(faces.rowCount(), 8);
      // Every face is a triangle of three edges.
      for (long f = 0; f < 8; ++f)
         for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Distance(oc[faces(f, k) - 1], oc[faces(f, (k + 1) % 3) - 1]),
                        d * std::sqrt(2.), 1e-5);
   }
}

TEST_F(ZPolyhedronTest, IcosahedronHasThirtyEqualEdges)
{
   const double d = 2.1;
   ZPolyhedron* p = Build(ICOSAHEDRON, static_cast<REAL>(d), 0.3f, 2.0f, -1.0f);
   const std::vector<double> lengths = EdgeLengths(Corners(*p));
   // Twelve corners give 66 pairs, of which the 30 shortest are edges, about 2.208 for d = 2.1.
   // The next distance is 1.618 times the edge, so the 1.5 bound below proves that no 31st pair
   // has edge length.
   const double edge = d / std::sin(2 * M_PI / 5);
   for (int i = 0; i < 30; ++i)
      EXPECT_NEAR(lengths[i], edge, 2e-5) << i;
   EXPECT_GT(lengths[30], edge * 1.5);
}

TEST_F(ZPolyhedronTest, SecondRingOfCubeAndAntiprism)
{
   // Around the axis from the centre to the dummy, the second ring lies at
   // 0, 90, 180, 270 degrees (cube) or 45, 135, 225, 315 (antiprism) from
   // corner 1.
   for (PolyhedronType type : {CUBE, ANTIPRISM_TETRAGONAL})
   {
      ZPolyhedron* p = Build(type, 2.0f, 0.5f, 1.0f, 1.5f);
      const auto all = OrthonormalCoordinates(*p);
      const Point axisEnd = all[1];
      const double offset = type == CUBE ? 0 : 45;
      for (int k = 0; k < 4; ++k)
      {
         // Rows 2 to 5 are the first ring and 6 to 9 the second, so this is the turn of each
         // second-ring corner from corner 1 about the centre-dummy axis. Absolute values are
         // compared, so 180 and -180 count as equal and the sense of rotation is not tested.
         const double torsion = Dihedral(all[6 + k], all[0], axisEnd, all[2]) * 180 / M_PI;
         EXPECT_NEAR(std::fabs(AngleDifference(torsion * M_PI / 180, 0)) * 180 / M_PI,
                     std::fabs(AngleDifference((offset + 90 * k) * M_PI / 180, 0)) * 180 / M_PI,
                     1e-3)
             << type << " " << k;
      }
   }
}

TEST_F(ZPolyhedronTest, ShapeDoesNotDependOnOrientation)
{
   for (PolyhedronType type : {CUBE, ANTIPRISM_TETRAGONAL, PRISM_TRIGONAL})
   {
      const auto plain = EdgeLengths(Corners(*Build(type, 2.0f)));
      // Lengths are compared after conversion to orthonormal coordinates, so an error in how the
      // three angles turn the rows in the oblique cell would show up as a distorted shape.
      const auto turned = EdgeLengths(Corners(*Build(type, 2.0f, 0.5f, 1.0f, 1.5f)));
      ASSERT_EQ(plain.size(), turned.size());
      for (std::size_t i = 0; i < plain.size(); ++i)
         EXPECT_NEAR(plain[i], turned[i], 2e-5);
   }
}

TEST_F(ZPolyhedronTest, UnknownTypeAndNonPositiveDistanceAreRefused)
{
   ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   const long nbScatterer = gScattererRegistry.GetNb();
   for (int type : {11, -1})
      EXPECT_THROW(ZPolyhedron(static_cast<PolyhedronType>(type), crystal.get(), 0, 0, 0, "P",
                               copper, oxygen, 2.0f, 1.0f, 0, 0, 0),
                   QuilmoreException);
   // NaN needs its own case: a check written as distance <= 0 is false for it and would let it
   // through.
   for (REAL distance : {0.f, -1.f, std::nanf("")})
      EXPECT_THROW(ZPolyhedron(OCTAHEDRON, crystal.get(), 0, 0, 0, "P", copper, oxygen, distance,
                               1.0f, 0, 0, 0),
                   QuilmoreException);
   // A constructor that throws must not leave its half-built object in the global registry, where
   // it would be a dangling entry.
   EXPECT_EQ(gScattererRegistry.GetNb(), nbScatterer);
}

TEST_F(ZPolyhedronTest, CopyKeepsRowsFacesAndType)
{
   ZPolyhedron* p = Build(OCTAHEDRON, 2.0f, 0.1f, 0.2f, 0.3f);
   CaptureStdout quiet;
   std::unique_ptr<ZPolyhedron> copy(p->CreateCopy());
   EXPECT_EQ(copy->GetPolyhedronType(), OCTAHEDRON);
   EXPECT_EQ(copy->GetNbZAtom(), 7);
   ASSERT_EQ(copy->GetDisplayFaceList().rowCount(), 8);
   // Eight faces of three corners make 24 entries, read here by a single running index.
   for (long i = 0; i < 24; ++i)
      EXPECT_EQ(copy->GetDisplayFaceList()(i), p->GetDisplayFaceList()(i));
   // Parameter 11 is the bond length of row 1. Its lower limit, 2.0 - 0.2, must come across with
   // the copy and not fall back to a default.
   EXPECT_FLOAT_EQ(copy->GetPar(7 + 4).GetMin(), 1.8f);
}

// The stored angles are the single-precision values of the regular shapes
// (T = 2 asin(sqrt(2/3)), I = acos(sqrt(0.2)), 125 and 144 degrees), and a
// trigonal prism's dummy row does not count as occupied.
TEST_F(ZPolyhedronTest, StoredAnglesAndReferencesOfTheTables)
{
   ZPolyhedron* tetrahedron = Build(TETRAHEDRON, 2.0f);
   // Compared with EXPECT_EQ, so even a change in the last bit of a stored angle fails.
   EXPECT_EQ(tetrahedron->GetZAngle(2), 1.9106332f);
   EXPECT_EQ(tetrahedron->GetZDihedralAngleAtom(4), 2);
   EXPECT_FLOAT_EQ(tetrahedron->GetZDihedralAngle(4), static_cast<REAL>(-120 * M_PI / 180));

   ZPolyhedron* icosahedron = Build(ICOSAHEDRON, 2.0f);
   EXPECT_EQ(icosahedron->GetZAngle(2), 1.1071488f);
   // 144 degrees, used with both signs to place rows 4 and 5 on either side of their reference
   // row.
   EXPECT_EQ(icosahedron->GetZDihedralAngle(4), 2.5132742f);
   EXPECT_EQ(icosahedron->GetZDihedralAngle(5), -2.5132742f);
   EXPECT_EQ(icosahedron->GetZAngleAtom(8), 7);
   EXPECT_EQ(icosahedron->GetZDihedralAngleAtom(8), 3);
   EXPECT_EQ(icosahedron->GetZDihedralAngleAtom(12), 8);

   ZPolyhedron* prism = Build(PRISM_TRIGONAL, 2.0f);
   // 125 degrees, while row 2 has its supplement, 55.
   EXPECT_EQ(prism->GetZAngle(5), 2.1816616f);
   EXPECT_EQ(prism->GetZAngle(2), 0.9599311f);
   EXPECT_FLOAT_EQ(prism->GetZBondLength(1), 1.0f);
   // Parameter 14, the occupancy of row 1. It is 0 for the trigonal prism's dummy but 1 for that
   // of the square plane, so a dummy can't be recognised by its occupancy; test for a null
   // scattering power.
   const RefinablePar& dummyOccupancy = prism->GetPar(7 + 4 * 1 + 3);
   EXPECT_EQ(dummyOccupancy.GetName(), "Occupancy1");
   EXPECT_EQ(dummyOccupancy.GetValue(), 0);
   EXPECT_EQ(Build(SQUARE_PLANE, 2.0f)->GetPar(7 + 4 * 1 + 3).GetValue(), 1);

   ZPolyhedron* cube = Build(CUBE, 2.0f);
   EXPECT_EQ(cube->GetZAngle(2), 0.7853982f);
   EXPECT_EQ(cube->GetZAngle(3), 0.7853982f);
   EXPECT_FLOAT_EQ(cube->GetZAngle(6), static_cast<REAL>(135 * M_PI / 180));
}
