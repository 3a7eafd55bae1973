// The molecule's drawing as GL receives it: the copies inside the box, the
// spheres and bond cylinders, a polyhedron's faces, and its POV-Ray line.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"
#include "model/DrawCommon.h"
#include "model/ZPolyhedron.h"
#include "model/ZScatterer.h"
#include "support/GLContext.h"
#include "support/TempDir.h"

using namespace QuilmoreTest;
using Quilmore::Crystal;
using Quilmore::REAL;
using Quilmore::ScatteringPowerAtom;
using Quilmore::ZPolyhedron;
using Quilmore::ZScatterer;

namespace
{
// Three unequal edges make a swapped axis show up in every position. All angles are right angles,
// so going from fractions to A is a plain multiplication: (0.5, 0.5, 0.5) becomes (5, 5.5, 6).
const double kCell[6] = {10, 11, 12, 90, 90, 90};
const double kBondRadius = 0.1; // A
// Bonds are told from spheres and faces by this colour alone, so no scattering power in a scene
// may be given the same grey.
const GLColour kBondGrey = {0.5, 0.5, 0.5, 1};
const double kPi = 3.14159265358979;

CellFrame Frame()
{
   return CellFrame(kCell[0], kCell[1], kCell[2], kCell[3], kCell[4], kCell[5]);
}

struct MoleculeScene
{
   // Must stay declared before the two powers: members are initialised in declaration order, and
   // the initialisers of iron and oxygen dereference this pointer.
   std::unique_ptr<Crystal> crystal;
   ScatteringPowerAtom* iron;   // red-brown
   ScatteringPowerAtom* oxygen; // red
   // Null until NewMolecule or a test sets it; RowPosition dereferences it without a check.
   ZScatterer* molecule = nullptr;

   explicit MoleculeScene(const std::string& spaceGroup = "P1")
       : crystal(NewDrawCrystal(kCell[0], kCell[1], kCell[2], kCell[3], kCell[4], kCell[5],
                                spaceGroup)),
         iron(AddColouredPower(*crystal, "Fe", 0.7, 0.3, 0.1)),
         oxygen(AddColouredPower(*crystal, "O", 0.95, 0.05, 0.05))
   {
   }
   // Takes the position in cell fractions and the angles in radians. A second call adds another
   // molecule to the crystal and points the member at the new one.
   ZScatterer& NewMolecule(double x, double y, double z, double phi = 0, double chi = 0,
                           double psi = 0)
   {
      molecule = new ZScatterer("M", crystal.get(), REAL(x), REAL(y), REAL(z), REAL(phi), REAL(chi),
                                REAL(psi));
      crystal->AddScatterer(molecule);
      return *molecule;
   }
   // Reads the molecule's own coordinates in A, in the same frame as the recorded vertices, so the
   // result compares directly with a sphere centre. It knows nothing of symmetry copies. Rows
   // count from 0 in the order of the AddAtom calls.
   GLVec3 RowPosition(long row) const
   {
      return {molecule->GetXCoord()(row), molecule->GetYCoord()(row), molecule->GetZCoord()(row)};
   }
};

// Limits in cell fractions, lower and upper apart; GLInitDisplayList wants them interleaved by
// axis, which DrawMolecule takes care of.
struct DrawBox
{
   double min[3], max[3];
};
// Reaches 0.1 past the cell on each side, so an atom on a cell face appears on both: from x = 0
// the images 0 and 1 are inside, -1 and 2 are not.
const DrawBox kDefaultBox = {{-0.1, -0.1, -0.1}, {1.1, 1.1, 1.1}};

// Runs the molecule's drawing inside a feedback pass and returns the recorded primitives, so that
// tests can check positions and colours as numbers instead of pixels.
FeedbackRecord DrawMolecule(const GLTestContext& gl, const ZScatterer& molecule,
                            const DrawBox& box = kDefaultBox, bool onlyIndependentAtoms = false,
                            bool enantiomer = false, double halfWidth = 100)
{
   return gl.Feedback(
       [&]
       {
          molecule.GLInitDisplayList(onlyIndependentAtoms, REAL(box.min[0]), REAL(box.max[0]),
                                     REAL(box.min[1]), REAL(box.max[1]), REAL(box.min[2]),
                                     REAL(box.max[2]), enantiomer);
       },
       halfWidth);
}

// A two-row Fe-O molecule, the O 1.5 A from the Fe along the molecule's x.
ZScatterer& IronOxide(MoleculeScene& scene, double x, double y, double z, double phi = 0,
                      double chi = 0, double psi = 0)
{
   ZScatterer& molecule = scene.NewMolecule(x, y, z, phi, chi, psi);
   // After the name and power come three pairs: bond atom and length, angle atom and angle,
   // dihedral atom and dihedral angle, then the occupancy. Row 0 has nothing before it to refer
   // to, so its references are 0 and its values zero.
   molecule.AddAtom("Fe1", scene.iron, 0, 0, 0, 0, 0, 0, 1);
   molecule.AddAtom("O1", scene.oxygen, 0, 1.5f, 0, 0, 0, 0, 1);
   return molecule;
}

// Colour is what tells iron from oxygen in the recorded drawing. The centres keep the order of the
// spheres, though callers compare them as sets.
std::vector<GLVec3> SphereCentresOfColour(const std::vector<SeenSphere>& spheres, double r,
                                          double g, double b)
{
   std::vector<GLVec3> centres;
   for (const SeenSphere& sphere : spheres)
      if (SameColour(sphere.colour, r, g, b)) centres.push_back(sphere.centre);
   return centres;
}
} // namespace

// Adds nothing to GLDrawTest, which supplies gl, but gives these tests their own suite name.
// GoogleTest refuses TEST and TEST_F in one suite, which is why the POV-Ray test at the end uses a
// different name.
class ZScattererDrawTest : public GLDrawTest
{
};

// A copy is drawn when its row 0 lies strictly inside the box; the copy moves
// as a whole, even where its other rows leave the box.
TEST_F(ZScattererDrawTest, CopiesAreDrawnWhereRowZeroLiesStrictlyInsideTheBox)
{
   struct Case
   {
      double row0[3];
      std::vector<double> copiesX; // fractions of row 0
   };
   // Whole-cell shifts of x = 0.05 give -0.95, 0.05, 1.05 and 2.05, of which two lie between -0.1
   // and 1.1. For 0.5 the neighbours -0.5 and 1.5 are both outside. The same holds for y and z, so
   // only x multiplies the copies.
   const Case cases[] = {
       {{0.05, 0.5, 0.5}, {0.05, 1.05}}, {{0, 0.5, 0.5}, {0, 1}}, {{0.5, 0.5, 0.5}, {0.5}}};
   for (const Case& c : cases)
   {
      SCOPED_TRACE("row 0 at x = " + std::to_string(c.row0[0]));
      MoleculeScene scene;
      IronOxide(scene, c.row0[0], c.row0[1], c.row0[2]);
      const auto spheres = FindSpheres(DrawMolecule(*gl, *scene.molecule));
      std::vector<GLVec3> irons, oxygens;
      for (double x : c.copiesX)
      {
         irons.push_back(Frame().Orth(x, c.row0[1], c.row0[2]));
         // The oxygen is expected even beyond the box: with row 0 at 1.05 the iron is at 10.5 A
         // and the oxygen at 12 A, while the box ends at 11 A.
         oxygens.push_back(irons.back() + GLVec3{1.5, 0, 0});
      }
      // CompareAsSets ignores the drawing order and returns a description of the mismatch, so an
      // empty string means the two sets agree.
      EXPECT_EQ(CompareAsSets(SphereCentresOfColour(spheres, 0.7, 0.3, 0.1), irons), "");
      EXPECT_EQ(CompareAsSets(SphereCentresOfColour(spheres, 0.95, 0.05, 0.05), oxygens), "");
      for (const SeenSphere& sphere : spheres)
      {
         const REAL powerRadius = SameColour(sphere.colour, 0.7, 0.3, 0.1)
                                      ? scene.iron->GetRadius()
                                      : scene.oxygen->GetRadius();
         // Spheres are drawn at a third of the power's radius. Any sphere that is not iron's
         // colour is measured against oxygen.
         EXPECT_NEAR(sphere.radius, powerRadius / 3, 2e-3);
      }
   }
}

// P 1 21/c 1: x,y,z; -x,y+1/2,-z+1/2; -x,-y,-z; x,-y+1/2,z+1/2. Row 0 at
// (0.3, 0.3, 0.3) has one image in the box per operation.
TEST_F(ZScattererDrawTest, EverySymmetricCopyIsDrawnAtItsPlace)
{
   MoleculeScene scene("P 1 21/c 1");
   IronOxide(scene, 0.3, 0.3, 0.3);
   const auto spheres = FindSpheres(DrawMolecule(*gl, *scene.molecule));
   // Each operation's result is shifted back into the cell. The second gives (-0.3, 0.8, 0.2),
   // then x + 1 = 0.7; the fourth gives y = -0.3 + 0.5 = 0.2 and z = 0.8. A further shift lands at
   // -0.2, 1.2 or beyond, outside the box, so there is one image each.
   const std::vector<GLVec3> row0Copies = {
       {0.3, 0.3, 0.3}, {0.7, 0.8, 0.2}, {0.7, 0.7, 0.7}, {0.3, 0.2, 0.8}};
   EXPECT_EQ(CompareAsSets(SphereCentresOfColour(spheres, 0.7, 0.3, 0.1),
                           {Frame().Orth(row0Copies[0]), Frame().Orth(row0Copies[1]),
                            Frame().Orth(row0Copies[2]), Frame().Orth(row0Copies[3])}),
             "");
   // The Fe-O vector turns with each operation (the cell is orthogonal, so
   // the rotation parts act on A as on fractions): +x, -x, -x, +x.
   const double oxygenDx[4] = {1.5, -1.5, -1.5, 1.5};
   // Built in the order of row0Copies, since both tables are indexed by the operation. For s = 1
   // the iron is at x = 7 A and its oxygen at 5.5 A.
   std::vector<GLVec3> oxygens;
   for (int s = 0; s < 4; ++s)
      oxygens.push_back(Frame().Orth(row0Copies[size_t(s)]) + GLVec3{oxygenDx[s], 0, 0});
   EXPECT_EQ(CompareAsSets(SphereCentresOfColour(spheres, 0.95, 0.05, 0.05), oxygens), "");
}

TEST_F(ZScattererDrawTest, DummyRowsHaveNoSphereAndNoBond)
{
   MoleculeScene scene;
   ZScatterer& molecule = scene.NewMolecule(0.5, 0.5, 0.5);
   molecule.AddAtom("Fe1", scene.iron, 0, 0, 0, 0, 0, 0, 1);
   // A null scattering power makes the row a dummy. It still has coordinates and a row number, so
   // later rows can use it as a reference and the expected list below skips row 1.
   molecule.AddAtom("X", nullptr, 0, 1.0f, 0, 0, 0, 0, 1);
   molecule.AddAtom("O1", scene.oxygen, 1, 1.5f, 0, REAL(kPi / 2), 0, 0, 1); // bonded to the dummy
   molecule.AddAtom("O2", scene.oxygen, 0, 2.0f, 1, REAL(kPi / 2), 2, REAL(kPi / 2), 1);
   const FeedbackRecord seen = DrawMolecule(*gl, molecule);
   EXPECT_EQ(CompareAsSets(CentresOf(FindSpheres(seen)),
                           {scene.RowPosition(0), scene.RowPosition(2), scene.RowPosition(3)}),
             "");
   // Only O2's bond to Fe1: none from row 0, the dummy or the row bonded to it.
   const auto bonds = PolygonRunsOfColour(seen, kBondGrey);
   // Fatal on a mismatch, because the next line reads bonds[0].
   ASSERT_EQ(bonds.size(), 1u);
   EXPECT_EQ(CheckCylinder(bonds[0], scene.RowPosition(3), scene.RowPosition(0), kBondRadius), "");
}

// The cylinder must run from the row to its bond atom for every direction,
// a bond straight along -z included (where the half-turn axis vanishes).
TEST_F(ZScattererDrawTest, BondsAreCylindersFromTheRowToItsBondAtom)
{
   struct Case
   {
      const char* what;
      double phi, chi, psi;
   };
   // Names give the direction from the oxygen to the iron, the opposite of where the oxygen sits:
   // with all angles 0 it is at +x of the iron, so the bond runs along -x.
   const Case cases[] = {
       {"bond along -x", 0, 0, 0},        {"bond along -z", 0, kPi / 2, 0},
       {"bond along +z", 0, -kPi / 2, 0}, {"bond along +x", kPi, 0, 0},
       {"oblique bond", 0.7, 0.4, 0.3},
   };
   for (const Case& c : cases)
   {
      for (const bool enantiomer : {false, true})
      {
         SCOPED_TRACE(std::string(c.what) + (enantiomer ? ", mirrored" : ""));
         MoleculeScene scene;
         IronOxide(scene, 0.5, 0.5, 0.5, c.phi, c.chi, c.psi);
         const FeedbackRecord seen =
             DrawMolecule(*gl, *scene.molecule, kDefaultBox, false, enantiomer);
         const auto bonds = PolygonRunsOfColour(seen, kBondGrey);
         ASSERT_EQ(bonds.size(), 1u);
         GLVec3 from = scene.RowPosition(1), to = scene.RowPosition(0);
         // The comma keeps both assignments under the one if. Both ends must be mirrored together:
         // the unturned molecule has its oxygen at x = 6.5 and its iron at 5, which become -6.5
         // and -5, so that bond then runs along +x.
         if (enantiomer) from = MirroredInX(from), to = MirroredInX(to);
         EXPECT_EQ(CheckCylinder(bonds[0], from, to, kBondRadius), "");
      }
   }
   // The case the half turn cannot handle: the bond really is along -z.
   MoleculeScene scene;
   IronOxide(scene, 0.5, 0.5, 0.5, 0, kPi / 2, 0);
   // Guards the table above against a change in the angle convention. The iron is at z = 6 and the
   // oxygen must be at 7.5, so the difference is -1.5 with no x or y part.
   const GLVec3 bond = scene.RowPosition(0) - scene.RowPosition(1);
   EXPECT_NEAR(bond.z, -1.5, 1e-5);
   EXPECT_NEAR(std::hypot(bond.x, bond.y), 0, 1e-5);
}

TEST_F(ZScattererDrawTest, EnantiomerNegatesTheXOfEverySphere)
{
   MoleculeScene scene("P 1 21/c 1");
   IronOxide(scene, 0.3, 0.3, 0.3, 0.5, 0.6, 0.7);
   const auto direct = FindSpheres(DrawMolecule(*gl, *scene.molecule, kDefaultBox, false, false));
   const auto mirrored = FindSpheres(DrawMolecule(*gl, *scene.molecule, kDefaultBox, false, true));
   // Four copies of two rows. The equal sizes are asserted because the loop indexes both lists;
   // comparing sphere by sphere also requires the two drawings to keep the same order.
   ASSERT_EQ(direct.size(), 8u);
   ASSERT_EQ(mirrored.size(), direct.size());
   for (size_t i = 0; i < direct.size(); ++i)
      EXPECT_TRUE(Near(mirrored[i].centre, MirroredInX(direct[i].centre))) << "sphere " << i;
}

TEST_F(ZScattererDrawTest, OnlyIndependentAtomsDrawsTheMoleculeOnceWhereItIs)
{
   MoleculeScene scene("P 1 21/c 1");
   IronOxide(scene, 1.3, 0.3, 0.3);
   // No image of row 0 falls in this box, as their x fractions are 0.3 or 0.7. Honouring the box
   // would draw nothing, and shifting the molecule into the cell would move it from x = 1.3, so
   // both would fail the comparison.
   const DrawBox excludingRowZero = {{0, 0, 0}, {0.2, 0.2, 0.2}};
   const auto spheres = FindSpheres(DrawMolecule(*gl, *scene.molecule, excludingRowZero, true));
   EXPECT_EQ(CompareAsSets(CentresOf(spheres), {scene.RowPosition(0), scene.RowPosition(1)}), "");
}

TEST_F(ZScattererDrawTest, MoleculeWithoutRowsDrawsNothing)
{
   MoleculeScene scene;
   // The box test looks at row 0, which does not exist here, so drawing has to cope with an empty
   // molecule first.
   scene.NewMolecule(0.5, 0.5, 0.5);
   const FeedbackRecord seen = DrawMolecule(*gl, *scene.molecule);
   EXPECT_TRUE(seen.polygons.empty());
   EXPECT_TRUE(seen.segments.empty());
}

TEST_F(ZScattererDrawTest, MoleculeUnderItsGlobalScatteringPowerDrawsNothing)
{
   // Declared first and so destroyed last: the temporary directory stays the working one until the
   // scene is gone.
   ScopedTempWorkingDir workingDir;
   MoleculeScene scene;
   IronOxide(scene, 0.5, 0.5, 0.5);
   try
   {
      scene.molecule->SetUseGlobalScatteringPower(true);
   }
   catch (const Quilmore::QuilmoreException&)
   {
      // Skipping also returns from the test body, so the checks below run only when the switch
      // succeeded. An exception of another type is not caught here and fails the test.
      GTEST_SKIP() << "the global scattering power is not in this build";
   }
   const FeedbackRecord seen = DrawMolecule(*gl, *scene.molecule);
   EXPECT_TRUE(seen.polygons.empty());
   EXPECT_TRUE(seen.segments.empty());
}

// A polyhedron is drawn as triangles in the central atom's colour with
// normals pointing away from the centre, each outlined by a black loop;
// no spheres.
TEST_F(ZScattererDrawTest, PolyhedraDrawOutwardFacesAndBlackOutlines)
{
   struct Case
   {
      Quilmore::PolyhedronType type;
      size_t nbFaces;
   };
   const Case cases[] = {{Quilmore::TETRAHEDRON, 4}, {Quilmore::OCTAHEDRON, 8}};
   const double distance = 2.0; // A, centre to corner
   for (const Case& c : cases)
   {
      for (const bool enantiomer : {false, true})
      {
         SCOPED_TRACE(std::to_string(c.type) + (enantiomer ? " mirrored" : ""));
         MoleculeScene scene;
         // The three last arguments tilt the solid away from the axes, so that an error in one
         // component of a normal is not hidden by a zero.
         auto* polyhedron =
             new ZPolyhedron(c.type, scene.crystal.get(), 0.5f, 0.5f, 0.5f, "P", scene.iron,
                             scene.oxygen, REAL(distance), 1.0f, 0.3f, 0.2f, 0.1f);
         scene.crystal->AddScatterer(polyhedron);
         // Points the scene at the polyhedron, a ZScatterer too, so that the scene's helpers would
         // read its rows.
         scene.molecule = polyhedron;
         const FeedbackRecord seen = DrawMolecule(*gl, *polyhedron, kDefaultBox, false, enantiomer);
         GLVec3 centre = Frame().Orth(0.5, 0.5, 0.5);
         if (enantiomer) centre = MirroredInX(centre);

         EXPECT_TRUE(FindSpheres(seen).empty());
         // The face loop indexes by these counts: face f owns the segments 3f to 3f + 2, so the
         // last face of the octahedron uses 21 to 23 of its 24.
         ASSERT_EQ(seen.polygons.size(), c.nbFaces);
         ASSERT_EQ(seen.segments.size(), 3 * c.nbFaces);
         for (size_t f = 0; f < c.nbFaces; ++f)
         {
            SCOPED_TRACE("face " + std::to_string(f));
            const FeedbackPolygon& face = seen.polygons[f];
            ASSERT_EQ(face.vertices.size(), 3u);
            const GLVec3 p1 = face.vertices[0].position, p2 = face.vertices[1].position,
                         p3 = face.vertices[2].position;
            for (const FeedbackVertex& v : face.vertices)
            {
               EXPECT_NEAR(Distance(v.position, centre), distance, 2e-3) << "a corner";
               EXPECT_TRUE(SameColour(v.colour, 0.7, 0.3, 0.1)) << "the central atom's colour";
            }
            const GLVec3 normal = face.vertices[0].normal;
            const GLVec3 faceCentre = (1.0 / 3) * (p1 + p2 + p3);
            // The solid's centre lies inside it, so the vector from there to a face's centre
            // points outward. This holds for the mirrored solid as well, where negating x reverses
            // the turning sense of the corners.
            EXPECT_GT(Dot(normal, faceCentre - centre), 0) << "outward";
            const GLVec3 faceNormal = Cross(p2 - p1, p3 - p1);
            // The length of the cross product over the product of lengths is the sine of the angle
            // between the normals. It is 0 for parallel and for opposite vectors, so the order of
            // the corners does not matter here.
            EXPECT_LT(Length(Cross(normal, faceNormal)) / (Length(normal) * Length(faceNormal)),
                      1e-3)
                << "perpendicular to the face";
            // Its outline follows, in black, through the same three corners.
            for (int e = 0; e < 3; ++e)
            {
               const FeedbackSegment& edge = seen.segments[3 * f + size_t(e)];
               EXPECT_GT(edge.sequence, face.sequence);
               EXPECT_TRUE(SameColour(edge.from.colour, 0, 0, 0));
               EXPECT_TRUE(Near(edge.from.position, face.vertices[size_t(e)].position));
               // The modulo closes the loop: edge 2 runs from corner 2 back to corner 0.
               EXPECT_TRUE(Near(edge.to.position, face.vertices[size_t(e + 1) % 3].position));
            }
         }
      }
   }
}

// Far more rows than the hundred a fixed table would hold: every sphere of
// every copy is drawn, and the recorded list plays back.
TEST_F(ZScattererDrawTest, LargeMoleculeDrawsEveryRowOfEveryCopy)
{
   const long nbRow = 150;
   MoleculeScene scene("P 1 21/c 1");
   ZScatterer& molecule = scene.NewMolecule(0.3, 0.3, 0.3);
   // A star: every row bonded to row 0, spread by its angle and dihedral.
   molecule.AddAtom("Fe0", scene.iron, 0, 0, 0, 0, 0, 0, 1);
   // Rows 1 and 2 are written out because they lack the earlier rows that a full set of references
   // needs. From row 3 on, the angle is taken against row 1 and the dihedral against row 2.
   molecule.AddAtom("O1", scene.oxygen, 0, 1.5f, 0, 0, 0, 0, 1);
   molecule.AddAtom("O2", scene.oxygen, 0, 1.5f, 1, 1.9f, 0, 0, 1);
   // The bond angle grows from 0.351 at row 3 to 2.833 at row 149, staying between 0 and pi, so no
   // row falls in line with the bond to row 1, where a dihedral would have no meaning.
   for (long i = 3; i < nbRow; ++i)
      molecule.AddAtom("O" + std::to_string(i), scene.oxygen, 0, 1.5f, 1, REAL(0.3 + 0.017 * i), 2,
                       REAL(0.7 * i), 1);
   const FeedbackRecord seen = DrawMolecule(*gl, molecule);
   const auto spheres = FindSpheres(seen);
   // Four operations with one image each give 600 spheres. Row 0 has no bond, so each copy has 149
   // cylinders and the total is 596.
   EXPECT_EQ(spheres.size(), size_t(4 * nbRow));
   EXPECT_EQ(PolygonRunsOfColour(seen, kBondGrey).size(), size_t(4 * (nbRow - 1)));
   EXPECT_GT(gl->DrawnPixelsOfList(
                 [&] {
                    molecule.GLInitDisplayList(false, -0.1f, 1.1f, -0.1f, 1.1f, -0.1f, 1.1f, false);
                 }),
             0);
}

TEST_F(ZScattererDrawTest, RecordedDisplayListsOfMoleculeAndPolyhedronPlayBack)
{
   MoleculeScene scene;
   IronOxide(scene, 0.5, 0.5, 0.5, 0.2, 0.3, 0.4);
   auto* polyhedron = new ZPolyhedron(Quilmore::OCTAHEDRON, scene.crystal.get(), 0.2f, 0.2f, 0.2f,
                                      "Oct", scene.iron, scene.oxygen, 2.0f, 1.0f, 0, 0, 0);
   scene.crystal->AddScatterer(polyhedron);
   // Goes through the crystal, which holds both scatterers; the second check records the
   // polyhedron on its own.
   EXPECT_GT(gl->DrawnPixelsOfList([&] { scene.crystal->GLInitDisplayList(); }, 20), 0);
   EXPECT_GT(
       gl->DrawnPixelsOfList(
           [&]
           { polyhedron->GLInitDisplayList(false, -0.1f, 1.1f, -0.1f, 1.1f, -0.1f, 1.1f, false); },
           20),
       0);
}

namespace
{
// A molecule given display faces by hand, as a polyhedron's constructor
// would give them.
class MoleculeWithFaces : public ZScatterer
{
public:
   MoleculeWithFaces(Crystal* crystal, const std::vector<std::vector<long>>& faces)
       : ZScatterer("F", crystal, 0.5f, 0.5f, 0.5f, 0, 0, 0)
   {
      // One line per face with the rows of its three corners. The molecule has no rows yet at this
      // point, so a wrong number can only be noticed later, when it is drawn. Each inner vector
      // must hold at least three entries.
      mDisplayFaceList.resize(long(faces.size()), 3);
      for (size_t f = 0; f < faces.size(); ++f)
         for (long corner = 0; corner < 3; ++corner)
            mDisplayFaceList(long(f), corner) = faces[f][size_t(corner)];
   }
};
} // namespace

// Bad input is refused before GL receives anything: a face naming a row the
// molecule lacks, or a molecule that belongs to no crystal.
TEST_F(ZScattererDrawTest, BadFacesAndAMissingCrystalAreClearErrorsBeforeAnyDrawing)
{
   ScopedTempWorkingDir workingDir;
   MoleculeScene scene;
   // The molecule gets rows 0 to 2, so 3 is just past the end and -1 just before the start.
   for (const long badRow : {3L, -1L})
   {
      SCOPED_TRACE("a face naming row " + std::to_string(badRow));
      // The first face is valid and the second holds the bad row, so looking at the first face
      // alone would not find it.
      auto* faced = new MoleculeWithFaces(scene.crystal.get(), {{0, 1, 2}, {0, 2, badRow}});
      scene.crystal->AddScatterer(faced);
      faced->AddAtom("Fe1", scene.iron, 0, 0, 0, 0, 0, 0, 1);
      faced->AddAtom("O1", scene.oxygen, 0, 2.0f, 0, 0, 0, 0, 1);
      faced->AddAtom("O2", scene.oxygen, 0, 2.0f, 1, REAL(kPi / 2), 0, 0, 1);
      EXPECT_THROW(
          gl->Feedback(
              [&]
              { faced->GLInitDisplayList(false, -0.1f, 1.1f, -0.1f, 1.1f, -0.1f, 1.1f, false); }),
          Quilmore::QuilmoreException);
      // The crystal's matrix stack stays balanced: it pops its matrix.
      GLint depthBefore = 0, depthAfter = 0;
      // Compares the depth with its value before the call, not with a fixed number. A matrix left
      // pushed when the exception passes through would show as one level more.
      glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
      EXPECT_THROW(gl->Feedback([&] { scene.crystal->GLInitDisplayList(); }),
                   Quilmore::QuilmoreException);
      glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
      EXPECT_EQ(depthAfter, depthBefore);
      // Without this the second round would draw a crystal that still holds the first round's
      // faulty molecule, and its exception could come from there.
      scene.crystal->RemoveScatterer(faced);
   }
   // Declared after the scene and so destroyed before it, while the iron power it refers to still
   // exists.
   ZScatterer loose("L", nullptr, 0.5f, 0.5f, 0.5f, 0, 0, 0);
   loose.AddAtom("Fe1", scene.iron, 0, 0, 0, 0, 0, 0, 1);
   EXPECT_THROW(
       gl->Feedback(
           [&] { loose.GLInitDisplayList(false, -0.1f, 1.1f, -0.1f, 1.1f, -0.1f, 1.1f, false); }),
       Quilmore::QuilmoreException);
}

// Writes to a stream only, so it needs no GL context and no fixture.
TEST(ZScattererPOVRay, IsOneCommentLineNamingTheMolecule)
{
   MoleculeScene scene;
   IronOxide(scene, 0.5, 0.5, 0.5);
   std::ostringstream text;
   scene.molecule->POVRayDescription(text, false);
   EXPECT_EQ(text.str(), "// Description of ZScatterer :M\n");
}
