// The atom's drawing as GL receives it, and its POV-Ray text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/QuilmoreException.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/DrawCommon.h"
#include "model/GLDrawing.h"
#include "support/GLContext.h"
#include "support/TempDir.h"

using namespace QuilmoreTest;
using Quilmore::Atom;
using Quilmore::Crystal;
using Quilmore::REAL;

namespace
{
// Edges in A, then angles in degrees. The three edges differ, so swapped axes change the result,
// and only beta is not 90, which is the monoclinic shape that P 1 21/c 1 needs.
const double kCell[6] = {8, 9, 10, 90, 100, 90};

// Gives expected positions without using the crystal's own FracToOrth. With this cell x = 8u -
// 1.736w, y = 9v and z = 9.848w, so only x mixes two fractions.
CellFrame Frame()
{
   return CellFrame(kCell[0], kCell[1], kCell[2], kCell[3], kCell[4], kCell[5]);
}

// Keeps the crystal alive for as long as a test uses the two raw pointers. Both objects are handed
// to the crystal and no test deletes them.
struct AtomInCrystal
{
   std::unique_ptr<Crystal> crystal;
   Quilmore::ScatteringPowerAtom* power;
   Atom* atom;
};

// The power has to exist before the atom, whose constructor takes it. The name Fe1 and the colour
// 0.8, 0.4, 0.2 are fixed here because the checks below expect them literally.
AtomInCrystal NewAtomInCrystal(const std::string& spaceGroup, double x, double y, double z)
{
   AtomInCrystal made;
   made.crystal =
       NewDrawCrystal(kCell[0], kCell[1], kCell[2], kCell[3], kCell[4], kCell[5], spaceGroup);
   made.power = AddColouredPower(*made.crystal, "Fe", 0.8, 0.4, 0.2);
   made.atom = new Atom(REAL(x), REAL(y), REAL(z), "Fe1", made.power);
   made.crystal->AddScatterer(made.atom);
   return made;
}

// A display box in fractions of the cell, indexed by axis x, y, z.
struct Limits
{
   double min[3], max[3];
};
// The cell plus a tenth of an edge on each side. A coordinate of 0 therefore appears twice, at 0
// and 1, while 0.5 appears once.
const Limits kDefaultLimits = {{-0.1, -0.1, -0.1}, {1.1, 1.1, 1.1}};

// Draws the atom inside the feedback callback and gathers the spheres from what GL returns.
// GLInitDisplayList takes the limits as min, max pairs for each axis in turn, not as three minima
// followed by three maxima.
std::vector<SeenSphere> DrawnSpheres(const GLTestContext& gl, const Atom& atom,
                                     const Limits& limits, bool onlyIndependentAtoms = false,
                                     bool enantiomer = false)
{
   return FindSpheres(gl.Feedback(
       [&]
       {
          atom.GLInitDisplayList(onlyIndependentAtoms, REAL(limits.min[0]), REAL(limits.max[0]),
                                 REAL(limits.min[1]), REAL(limits.max[1]), REAL(limits.min[2]),
                                 REAL(limits.max[2]), enantiomer);
       }));
}

// Images of fractional points under whole-cell translations that lie
// strictly inside the limits, each point first brought into [0, 1).
std::vector<GLVec3> ExpectedImages(const std::vector<GLVec3>& points, const Limits& limits)
{
   std::vector<GLVec3> images;
   for (GLVec3 p : points)
   {
      // Subtracting the floor also wraps negative values: -0.05 becomes 0.95.
      p = {p.x - std::floor(p.x), p.y - std::floor(p.y), p.z - std::floor(p.z)};
      // Shifts of -2 to 2 on a wrapped coordinate reach from -2 up to 3. Limits outside that range
      // would need more shifts, or images would be missing from the expected set.
      for (int tx = -2; tx <= 2; ++tx)
         for (int ty = -2; ty <= 2; ++ty)
            for (int tz = -2; tz <= 2; ++tz)
            {
               const double v[3] = {p.x + tx, p.y + ty, p.z + tz};
               // An image must pass on all three axes. The point (0, 0, 0) with the default limits
               // passes with 0 or 1 on each axis, which gives the 8 corners.
               bool inside = true;
               for (int axis = 0; axis < 3; ++axis)
                  inside = inside && limits.min[axis] < v[axis] && v[axis] < limits.max[axis];
               if (inside) images.push_back({v[0], v[1], v[2]});
            }
   }
   return images;
}

std::vector<GLVec3> Orthonormal(const std::vector<GLVec3>& fractions)
{
   std::vector<GLVec3> orth;
   for (const GLVec3& f : fractions)
      orth.push_back(Frame().Orth(f));
   return orth;
}
} // namespace

class AtomDrawTest : public GLDrawTest
{
};

// The limits are strict on both sides: an image exactly on a face of the
// box is not drawn.
TEST_F(AtomDrawTest, InP1EachImageStrictlyInsideTheBoxIsDrawnOnce)
{
   struct Case
   {
      const char* what;
      double position[3];
      Limits limits;
      // The positions all have y = z = 0.5, and the boxes let in just one image along those axes,
      // so listing x is enough.
      std::vector<double> imageX; // fractions; y and z are the atom's own
   };
   // Coordinate -0.05 gives -0.05 and 0.95, as 1.95 is outside; 2.5 wraps to 0.5. In the third
   // case the images 0.25 and 1.25 fall exactly on the two limits. Both numbers are exact in
   // binary, so rounding cannot push them inside and nothing is drawn.
   const Case cases[] = {
       {"near the face x = 0", {-0.05, 0.5, 0.5}, kDefaultLimits, {-0.05, 0.95}},
       {"on the face x = 0", {0, 0.5, 0.5}, kDefaultLimits, {0, 1}},
       {"on both faces of a box", {0.25, 0.5, 0.5}, {{0.25, -0.1, -0.1}, {1.25, 1.1, 1.1}}, {}},
       {"beyond the cell", {2.5, 0.5, 0.5}, kDefaultLimits, {0.5}},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      const AtomInCrystal made =
          NewAtomInCrystal("P1", c.position[0], c.position[1], c.position[2]);
      std::vector<GLVec3> expected;
      for (double x : c.imageX)
         expected.push_back(Frame().Orth(x, c.position[1], c.position[2]));
      const auto spheres = DrawnSpheres(*gl, *made.atom, c.limits);
      // CompareAsSets compares the counts first and uses up each match, so an image drawn twice
      // fails. An empty string means the sets agree.
      EXPECT_EQ(CompareAsSets(CentresOf(spheres), expected), "");
      for (const SeenSphere& sphere : spheres)
      {
         // The drawn radius is a third of the power's radius.
         EXPECT_NEAR(sphere.radius, made.power->GetRadius() / 3, 2e-3);
         EXPECT_TRUE(SameColour(sphere.colour, 0.8, 0.4, 0.2));
         EXPECT_NEAR(sphere.colour.a, 1, 1e-6);
      }
   }
}

// P 1 21/c 1 (International Tables, No. 14, unique axis b): x,y,z;
// -x,y+1/2,-z+1/2; -x,-y,-z; x,-y+1/2,z+1/2. A general position has four
// copies; the inversion centre at the origin has two.
TEST_F(AtomDrawTest, InP21cEveryImageOfTheDisplayedRegionIsDrawnOnceInItsPlace)
{
   // No image lies within float rounding of a face of the box.
   const double generalPositions[][3] = {{0.15, 0.2, 0.3}, {0, 0, 0}, {0.5, 0.25, 0.95}};
   // The first position gives 4 spheres. The origin gives 10: 8 corners, and (0, 1/2, 1/2) at x =
   // 0 and 1. The third gives 6, because the copies with z = 0.95 and z = 0.05 each appear a
   // second time, at -0.05 and 1.05.
   for (const auto& p : generalPositions)
   {
      SCOPED_TRACE("atom at " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
                   std::to_string(p[2]));
      const double x = p[0], y = p[1], z = p[2];
      std::vector<GLVec3> copies = {
          {x, y, z}, {-x, y + 0.5, -z + 0.5}, {-x, -y, -z}, {x, -y + 0.5, z + 0.5}};
      // Copies at one place count once.
      std::vector<GLVec3> distinct;
      for (const GLVec3& copy : copies)
      {
         bool seen = false;
         for (const GLVec3& d : distinct)
         {
            const GLVec3 diff = copy - d;
            // Compares modulo whole cells: the distance to the nearest integer is what counts, so
            // 0 and 1, or 0.9999999 and 0, are the same place. Without this the atom at the origin
            // would be expected twice over.
            seen = seen || (std::fabs(diff.x - std::round(diff.x)) < 1e-6 &&
                            std::fabs(diff.y - std::round(diff.y)) < 1e-6 &&
                            std::fabs(diff.z - std::round(diff.z)) < 1e-6);
         }
         if (!seen) distinct.push_back(copy);
      }
      const AtomInCrystal made = NewAtomInCrystal("P 1 21/c 1", x, y, z);
      const auto spheres = DrawnSpheres(*gl, *made.atom, kDefaultLimits);
      EXPECT_EQ(
          CompareAsSets(CentresOf(spheres), Orthonormal(ExpectedImages(distinct, kDefaultLimits))),
          "");
   }
}

// What a crystallographer sees in the displayed cell of a cubic lattice of
// one atom at the origin, box -0.1 to 1.1: the 8 corners, plus the 6 face
// centres (F) or the body centre (I); at the body centre of P, one atom.
TEST_F(AtomDrawTest, CentredCubicLatticesShowTheirTextbookCells)
{
   struct Case
   {
      const char* spaceGroup;
      double position[3];
      size_t nbSpheres;
   };
   const Case cases[] = {
       {"Fm-3m", {0, 0, 0}, 14}, {"Im-3m", {0, 0, 0}, 9}, {"Pm-3m", {0.5, 0.5, 0.5}, 1}};
   const double a = 5; // A
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.spaceGroup);
      const auto crystal = NewDrawCrystal(a, a, a, 90, 90, 90, c.spaceGroup);
      auto* power = AddColouredPower(*crystal, "Cu", 0.8, 0.5, 0.2);
      auto* atom =
          new Atom(REAL(c.position[0]), REAL(c.position[1]), REAL(c.position[2]), "Cu1", power);
      crystal->AddScatterer(atom);
      const auto spheres = DrawnSpheres(*gl, *atom, kDefaultLimits);
      // Fatal on a wrong count, since the checks below build their expected points from the
      // spheres seen and could not notice a missing one.
      ASSERT_EQ(spheres.size(), c.nbSpheres);
      // Each at a lattice point of the textbook cell, none twice.
      std::vector<GLVec3> expected;
      for (const SeenSphere& sphere : spheres)
      {
         // In a cubic cell the axes are orthogonal and equal, so dividing by the edge is enough to
         // get back to fractions.
         const GLVec3 f = (1 / a) * sphere.centre;
         const double twice[3] = {2 * f.x, 2 * f.y, 2 * f.z};
         for (double v : twice)
            EXPECT_NEAR(v, std::round(v), 1e-4) << "on a half-cell point";
         // Snaps the sphere to the nearest half-cell point: x = 2.5001 gives 1.00004 when doubled,
         // rounds to 1 and becomes 2.5.
         expected.push_back({a * std::round(twice[0]) / 2, a * std::round(twice[1]) / 2,
                             a * std::round(twice[2]) / 2});
      }
      EXPECT_EQ(CompareAsSets(CentresOf(spheres), expected), "");
      // Two different half-cell points are at least 2.5 A apart here, so a distance of 1 or less
      // means the same point was drawn twice.
      for (size_t i = 0; i < expected.size(); ++i)
         for (size_t j = i + 1; j < expected.size(); ++j)
            EXPECT_GT(Distance(expected[i], expected[j]), 1) << "spheres " << i << " and " << j;
   }
}

// The mirror applies after the conversion to A. Negating the fraction u instead would give -8u -
// 1.736w, not -8u + 1.736w, and would fail here. Spheres are compared by index, so both drawings
// must also keep the same order.
TEST_F(AtomDrawTest, EnantiomerNegatesOnlyTheOrthonormalX)
{
   const AtomInCrystal made = NewAtomInCrystal("P 1 21/c 1", 0.1, 0.2, 0.3);
   const auto direct = DrawnSpheres(*gl, *made.atom, kDefaultLimits, false, false);
   const auto mirrored = DrawnSpheres(*gl, *made.atom, kDefaultLimits, false, true);
   ASSERT_EQ(direct.size(), mirrored.size());
   // Without this, two empty drawings would pass the loop below unchecked.
   ASSERT_FALSE(direct.empty());
   for (size_t i = 0; i < direct.size(); ++i)
      EXPECT_TRUE(Near(mirrored[i].centre, MirroredInX(direct[i].centre))) << "sphere " << i;
}

TEST_F(AtomDrawTest, OnlyIndependentAtomsDrawsTheOwnPositionInTheCellWhateverTheBox)
{
   const AtomInCrystal made = NewAtomInCrystal("P 1 21/c 1", 1.25, -0.25, 0.5);
   const Limits excludingEverything = {{0.9, 0.9, 0.9}, {1.0, 1.0, 1.0}};
   const auto spheres = DrawnSpheres(*gl, *made.atom, excludingEverything, true);
   EXPECT_EQ(CompareAsSets(CentresOf(spheres), {Frame().Orth(0.25, 0.75, 0.5)}), "");
}

TEST_F(AtomDrawTest, DummyAtomDrawsNothing)
{
   const auto crystal =
       NewDrawCrystal(kCell[0], kCell[1], kCell[2], kCell[3], kCell[4], kCell[5], "P1");
   // A null scattering power is what makes the atom a dummy.
   Atom* dummy = new Atom(0.5, 0.5, 0.5, "X1", nullptr);
   crystal->AddScatterer(dummy);
   const FeedbackRecord seen = gl->Feedback(
       [&] { dummy->GLInitDisplayList(false, -0.1f, 1.1f, -0.1f, 1.1f, -0.1f, 1.1f, false); });
   EXPECT_TRUE(seen.polygons.empty());
   EXPECT_TRUE(seen.segments.empty());
   // Both modes write to the same stream, so one check covers them: not even the header or the
   // colour declaration may appear.
   std::ostringstream text;
   dummy->POVRayDescription(text, false);
   dummy->POVRayDescription(text, true);
   EXPECT_EQ(text.str(), "");
}

// Asks only that some pixel is drawn from the list; the positions are checked by the feedback
// tests above.
TEST_F(AtomDrawTest, RecordedDisplayListOfAnAtomPlaysBackAndDraws)
{
   const AtomInCrystal made = NewAtomInCrystal("P 1 21/c 1", 0.1, 0.2, 0.3);
   EXPECT_GT(
       gl->DrawnPixelsOfList(
           [&]
           { made.atom->GLInitDisplayList(false, -0.1f, 1.1f, -0.1f, 1.1f, -0.1f, 1.1f, false); }),
       0);
}

// ---- POV-Ray text (no GL needed) ----

namespace
{
// The expected text of one sphere, for an atom named Fe1 only. The coordinates are taken by value
// because FracToOrth overwrites its arguments. Using the crystal's own conversion and REAL keeps
// the printed digits identical, so the positions themselves need a separate check against
// CellFrame.
std::string Sphere(const Crystal& crystal, REAL x, REAL y, REAL z, REAL radius)
{
   crystal.FracToOrth(x, y, z);
   std::ostringstream os;
   os << "   sphere \n"
      << "   { <" << x << "," << y << "," << z << ">," << radius << "\n"
      << "        finish { ambient 0.2 diffuse 0.8 phong 1}\n"
      << "        pigment { colour colour_Fe1 }\n"
      << "   }\n";
   return os.str();
}
} // namespace

TEST(AtomPOVRay, IndependentAtomIsOneSphereAtItsPositionInTheCell)
{
   const AtomInCrystal made = NewAtomInCrystal("P 1 21/c 1", 1.25, -0.25, 0.5);
   std::ostringstream text;
   made.atom->POVRayDescription(text, true);
   const REAL radius = made.power->GetRadius() / 3;
   EXPECT_EQ(text.str(), "// Description of Atom :Fe1\n"
                         "   #declare colour_Fe1=White;\n" +
                             Sphere(*made.crystal, 0.25f, 0.75f, 0.5f, radius));
   // The orthonormal position, by hand: x along a, the monoclinic angle in x-z.
   const GLVec3 expected = Frame().Orth(0.25, 0.75, 0.5);
   // Sphere() shares FracToOrth with the code under test, so a wrong conversion would pass the
   // text comparison. This compares it with the independent frame.
   REAL x = 0.25f, y = 0.75f, z = 0.5f;
   made.crystal->FracToOrth(x, y, z);
   EXPECT_TRUE(Near({x, y, z}, expected, 1e-4));
}

TEST(AtomPOVRay, SymmetricAtomsAreTheImagesWithinATenthOfACellAroundIt)
{
   const AtomInCrystal made = NewAtomInCrystal("P1", -0.05, 0.5, 0.5);
   std::ostringstream text;
   made.atom->POVRayDescription(text, false);
   const REAL radius = made.power->GetRadius() / 3;
   // The lower image is written as reduced - 1, not as -0.05, so that it carries the same rounding
   // as the wrapped value. The header counts the images beyond the first: 1 for the two spheres #0
   // and #1.
   const REAL reduced = Quilmore::ReduceIntoCell(-0.05f);
   EXPECT_EQ(text.str(), "// Description of Atom :Fe1(1 symmetric atoms)\n"
                         "   #declare colour_Fe1=White;\n"
                         "  // Symmetric #0\n" +
                             Sphere(*made.crystal, reduced - 1, 0.5f, 0.5f, radius) +
                             "  // Symmetric #1\n" +
                             Sphere(*made.crystal, reduced, 0.5f, 0.5f, radius));
}

// The whole text in an orthorhombic cell of 10 x 20 x 40 A, coordinates
// worked out by hand (fraction times edge).
TEST(AtomPOVRay, TextOfAnAtomInAnOrthorhombicCellByHand)
{
   const auto crystal = NewDrawCrystal(10, 20, 40, 90, 90, 90, "P1");
   auto* power = AddColouredPower(*crystal, "Fe", 0.8, 0.4, 0.2);
   auto* atom = new Atom(0.25f, 0.5f, -0.05f, "Fe1", power);
   crystal->AddScatterer(atom);
   // The radius is printed through a stream with default format, as the description is, so that it
   // can be pasted into the literal text.
   std::ostringstream radius;
   radius << power->GetRadius() / 3;
   const std::string sphereTail = ">," + radius.str() +
                                  "\n"
                                  "        finish { ambient 0.2 diffuse 0.8 phong 1}\n"
                                  "        pigment { colour colour_Fe1 }\n"
                                  "   }\n";
   // The wrapped z of 0.95 gives 40 x 0.95 = 38, and the image at -0.05 gives -2; x and y are 2.5
   // and 10 in both modes.
   std::ostringstream independent, symmetric;
   atom->POVRayDescription(independent, true);
   atom->POVRayDescription(symmetric, false);
   EXPECT_EQ(independent.str(), "// Description of Atom :Fe1\n"
                                "   #declare colour_Fe1=White;\n"
                                "   sphere \n"
                                "   { <2.5,10,38" +
                                    sphereTail);
   // z -0.05 is inside the region, z 0.95 too; z 1.95 and -1.05 are not.
   EXPECT_EQ(symmetric.str(), "// Description of Atom :Fe1(1 symmetric atoms)\n"
                              "   #declare colour_Fe1=White;\n"
                              "  // Symmetric #0\n"
                              "   sphere \n"
                              "   { <2.5,10,-2" +
                                  sphereTail +
                                  "  // Symmetric #1\n"
                                  "   sphere \n"
                                  "   { <2.5,10,38" +
                                  sphereTail);
}

TEST(AtomPOVRay, NumbersFollowTheCallersStreamFormat)
{
   const AtomInCrystal made = NewAtomInCrystal("P1", 0.5, 0.5, 0.5);
   std::ostringstream text;
   // The description must leave the caller's flags and precision in force. The centre should print
   // as 3.13,4.50,4.92, where the default format would give 3.13176 and 4.5.
   text.setf(std::ios::fixed);
   text.precision(2);
   made.atom->POVRayDescription(text, true);
   const GLVec3 centre = Frame().Orth(0.5, 0.5, 0.5);
   char expected[64];
   std::snprintf(expected, sizeof expected, "   { <%.2f,%.2f,%.2f>,", centre.x, centre.y, centre.z);
   EXPECT_NE(text.str().find(expected), std::string::npos) << text.str();
}

// The result must lie in [0, 1), with 1 itself excluded. The last case is the delicate one: -1e-9
// plus 1 rounds to exactly 1 in single precision, so a plain subtraction of the floor is not
// enough and the result has to become 0.
TEST(AtomDrawing, ReductionIntoTheCell)
{
   const struct
   {
      REAL value, reduced;
   } cases[] = {{1.0f, 0.0f}, {-0.25f, 0.75f}, {2.5f, 0.5f}, {0.0f, 0.0f}, {-1e-9f, 0.0f}};
   for (const auto& c : cases)
   {
      EXPECT_FLOAT_EQ(Quilmore::ReduceIntoCell(c.value), c.reduced) << c.value;
      EXPECT_LT(Quilmore::ReduceIntoCell(c.value), 1.0f);
   }
}

TEST(AtomDrawing, AtomOutsideACrystalIsAClearError)
{
   ScopedTempWorkingDir workingDir;
   Quilmore::ScatteringPowerAtom power("Fe", "Fe");
   // The atom is never added to a crystal, so it has no cell to convert its position with. It is
   // declared after the power it points to and is therefore destroyed before it.
   Atom atom(0.1f, 0.2f, 0.3f, "Fe1", &power);
   std::ostringstream text;
   EXPECT_THROW(atom.POVRayDescription(text, true), Quilmore::QuilmoreException);
   // The exception must come before the first write, so that the caller's stream is not left with
   // half a description.
   EXPECT_EQ(text.str(), "");
   EXPECT_THROW(atom.GLInitDisplayList(false, -0.1f, 1.1f, -0.1f, 1.1f, -0.1f, 1.1f, false),
                Quilmore::QuilmoreException);
}
