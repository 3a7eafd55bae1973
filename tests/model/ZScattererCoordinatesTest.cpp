// The Z-matrix turned into coordinates, checked against geometry measured
// independently on the result.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ZTestHelpers.h"
#include "model/ZScatterer.h"
#include "support/CaptureStdout.h"
#include "support/TestSeed.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
REAL Rad(double degrees)
{
   return static_cast<REAL>(degrees * M_PI / 180);
}

class ZCoordinatesTest : public ::testing::Test
{
protected:
   // A cubic cell of 10 Angstrom: fractions times 10 are Angstrom.
   std::unique_ptr<Crystal> cubic =
       std::make_unique<Crystal>(10.f, 10.f, 10.f, Rad(90), Rad(90), Rad(90), "P1");
   ScatteringPowerAtom* carbon = AddPower(*cubic, "C");

   ZScatterer* Molecule(REAL phi = 0, REAL chi = 0, REAL psi = 0)
   {
      return AddMolecule(*cubic, "M", 0, 0, 0, phi, chi, psi);
   }
   void Add(ZScatterer* m, long b, REAL length, long a, REAL angle, long d, REAL dihed)
   {
      CaptureStdout quiet;
      m->AddAtom("A", carbon, b, length, a, angle, d, dihed, 1);
   }
};

void ExpectPoint(const Point& p, double x, double y, double z, const char* what)
{
   EXPECT_NEAR(p[0], x, 1e-5) << what;
   EXPECT_NEAR(p[1], y, 1e-5) << what;
   EXPECT_NEAR(p[2], z, 1e-5) << what;
}
} // namespace

TEST_F(ZCoordinatesTest, HandPlacedRows)
{
   ZScatterer* single = AddMolecule(*cubic, "one", 0.1f, 0.2f, 0.3f);
   Add(single, 0, 3.7f, 0, 0, 0, 0);
   ExpectPoint(OrthonormalCoordinates(*single)[0], 1, 2, 3, "one row at the position");

   struct TwoRowCase
   {
      REAL phi, chi, psi;
      double x, y, z;
   } twoRows[] = {{0, 0, 0, 1.5, 0, 0},
                  {Rad(90), 0, 0, 0, 1.5, 0},
                  {0, 0, Rad(90), 1.5, 0, 0},
                  // About y by chi: x goes to +z (the Rchi of the molecule).
                  {0, Rad(90), 0, 0, 0, 1.5}};
   for (const TwoRowCase& c : twoRows)
   {
      ZScatterer* m = Molecule(c.phi, c.chi, c.psi);
      Add(m, 0, 0, 0, 0, 0, 0);
      Add(m, 0, 1.5f, 0, 0, 0, 0);
      ExpectPoint(OrthonormalCoordinates(*m)[1], c.x, c.y, c.z, "two rows");
   }
   for (long bond : {1, 0})
   {
      ZScatterer* m = Molecule();
      Add(m, 0, 0, 0, 0, 0, 0);
      Add(m, 0, 1.3f, 0, 0, 0, 0);
      Add(m, bond, 1, 1 - bond, Rad(90), 0, 0);
      ExpectPoint(OrthonormalCoordinates(*m)[2], bond == 1 ? 1.3 : 0, 1, 0, "third row");
   }
   // Angle 180 or 0: on the line of the bond and angle atoms, any dihedral.
   for (double angle : {180., 0.})
   {
      ZScatterer* m = Molecule(0.3f, 0.2f, 0.1f);
      Add(m, 0, 0, 0, 0, 0, 0);
      Add(m, 0, 1.5f, 0, 0, 0, 0);
      Add(m, 1, 1.5f, 0, Rad(109.47), 0, 0);
      Add(m, 2, 1.2f, 1, Rad(angle), 0, Rad(77));
      const auto p = OrthonormalCoordinates(*m);
      EXPECT_NEAR(Angle(p[3], p[2], p[1]), Rad(angle), 1e-3);
      EXPECT_NEAR(Distance(p[3], p[2]), 1.2, 1e-5);
   }
}

TEST_F(ZCoordinatesTest, ChainDihedralsAndSign)
{
   for (double dihed : {180., 60., -60., 100.})
   {
      ZScatterer* m = Molecule();
      Add(m, 0, 0, 0, 0, 0, 0);
      Add(m, 0, 1.5f, 0, 0, 0, 0);
      Add(m, 1, 1.5f, 0, Rad(109.47), 0, 0);
      Add(m, 2, 1.5f, 1, Rad(109.47), 0, Rad(dihed));
      const auto p = OrthonormalCoordinates(*m);
      EXPECT_NEAR(AngleDifference(Dihedral(p[3], p[2], p[1], p[0]), Rad(dihed)), 0, 1e-5) << dihed;
   }
}

// Molecules of 5 to 30 rows with random geometry, orientation, pivot and
// position in an oblique cell: the geometry measured back equals the rows.
TEST(ZCoordinatesRandomTest, MeasuredGeometryEqualsTheZMatrix)
{
   std::mt19937 random(TestSeed("ZCoordinatesRandomTest.MeasuredGeometryEqualsTheZMatrix"));
   std::uniform_real_distribution<double> unit(0, 1);
   std::unique_ptr<Crystal> crystal = NewObliqueCrystal();
   ScatteringPowerAtom* carbon = AddPower(*crystal, "C");
   for (int trial = 0; trial < 12; ++trial)
   {
      const long nbRow = 5 + static_cast<long>(unit(random) * 26);
      ZScatterer* m = AddMolecule(*crystal, "R", unit(random), unit(random), unit(random),
                                  unit(random) * 7, unit(random) * 7, unit(random) * 7);
      {
         CaptureStdout quiet;
         for (long i = 0; i < nbRow; ++i)
         {
            const long b = i > 0 ? static_cast<long>(unit(random) * i) : 0;
            long a = i > 1 ? static_cast<long>(unit(random) * i) : 0;
            if (i > 1 && a == b) a = (b + 1) % i;
            long d = i > 2 ? static_cast<long>(unit(random) * i) : 0;
            while (i > 2 && (d == a || d == b))
               d = (d + 1) % i;
            m->AddAtom("A", carbon, b, static_cast<REAL>(1 + unit(random)), a,
                       static_cast<REAL>((30 + unit(random) * 140) * M_PI / 180), d,
                       static_cast<REAL>((unit(random) * 2 - 1) * M_PI), 1);
         }
      }
      m->SetPivotAtomIndex(static_cast<long>(unit(random) * nbRow));
      const auto p = OrthonormalCoordinates(*m);
      for (long i = 1; i < nbRow; ++i)
      {
         const long b = i == 1 ? 0 : m->GetZBondAtom(i);
         EXPECT_NEAR(Distance(p[i], p[b]), m->GetZBondLength(i), 2e-4) << i;
         if (i < 2) continue;
         const long a = i == 2 ? 1 - b : m->GetZAngleAtom(i);
         EXPECT_NEAR(Angle(p[i], p[b], p[a]), m->GetZAngle(i), 2e-4) << i;
         if (i < 3) continue;
         // A torsion about a nearly straight line is not measurable.
         if (std::sin(Angle(p[b], p[a], p[m->GetZDihedralAngleAtom(i)])) < 0.05) continue;
         EXPECT_NEAR(AngleDifference(Dihedral(p[i], p[b], p[a], p[m->GetZDihedralAngleAtom(i)]),
                                     m->GetZDihedralAngle(i)),
                     0, 1e-3)
             << i;
      }
      // The pivot at the position; the components are the fractions.
      REAL x = m->GetX(), y = m->GetY(), z = m->GetZ();
      crystal->FracToOrth(x, y, z);
      const Point pivot = p[m->GetPivotAtomIndex()];
      EXPECT_NEAR(pivot[0], x, 1e-4);
      EXPECT_NEAR(pivot[1], y, 1e-4);
      EXPECT_NEAR(pivot[2], z, 1e-4);
      const ScatteringComponentList& list = m->GetScatteringComponentList();
      ASSERT_EQ(list.GetNbComponent(), nbRow);
      for (long i = 0; i < nbRow; ++i)
      {
         REAL fx = static_cast<REAL>(p[i][0]), fy = static_cast<REAL>(p[i][1]),
              fz = static_cast<REAL>(p[i][2]);
         crystal->OrthToFrac(fx, fy, fz);
         EXPECT_NEAR(list(i).mX, fx, 1e-5);
         EXPECT_NEAR(list(i).mY, fy, 1e-5);
         EXPECT_NEAR(list(i).mZ, fz, 1e-5);
      }
   }
}

// R = Rchi . Rphi . Rpsi, on column vectors, written out here by hand.
TEST_F(ZCoordinatesTest, OrientationIsChiPhiPsiProduct)
{
   const double phi = 0.7, chi = -1.1, psi = 2.3;
   ZScatterer* m = Molecule(static_cast<REAL>(phi), static_cast<REAL>(chi), static_cast<REAL>(psi));
   Add(m, 0, 0, 0, 0, 0, 0);
   Add(m, 0, 1.5f, 0, 0, 0, 0);
   Add(m, 0, 1.2f, 1, Rad(100), 0, 0);
   const double zPhi[3][3] = {{cos(phi), -sin(phi), 0}, {sin(phi), cos(phi), 0}, {0, 0, 1}};
   const double yChi[3][3] = {{cos(chi), 0, -sin(chi)}, {0, 1, 0}, {sin(chi), 0, cos(chi)}};
   const double xPsi[3][3] = {{1, 0, 0}, {0, cos(psi), -sin(psi)}, {0, sin(psi), cos(psi)}};
   auto turn = [&](Point v)
   {
      for (const auto* r : {&xPsi, &zPhi, &yChi})
      {
         Point w = {0, 0, 0};
         for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
               w[i] += (*r)[i][k] * v[k];
         v = w;
      }
      return v;
   };
   const auto p = OrthonormalCoordinates(*m);
   const Point row1 = turn({1.5, 0, 0});
   const Point row2 = turn({1.2 * cos(100 * M_PI / 180), 1.2 * sin(100 * M_PI / 180), 0});
   ExpectPoint(p[1], row1[0], row1[1], row1[2], "row 1");
   ExpectPoint(p[2], row2[0], row2[1], row2[2], "row 2");
}

// After a change of the cell the pivot still sits at the fractional position.
TEST_F(ZCoordinatesTest, CoordinatesFollowTheCell)
{
   ZScatterer* m = AddMolecule(*cubic, "M", 0.25f, 0.5f, 0.75f);
   AddChain(*m, carbon, 4);
   m->SetPivotAtomIndex(2);
   EXPECT_NEAR(m->GetXCoord()(2), 2.5, 1e-5);
   const REAL fractionalX = m->GetScatteringComponentList()(3).mX;
   cubic->Init(12.f, 10.f, 10.f, Rad(90), Rad(90), Rad(90), "P1", cubic->GetName());
   EXPECT_NEAR(m->GetXCoord()(2), 3.0, 1e-5);
   EXPECT_NEAR(m->GetZCoord()(2), 7.5, 1e-5);
   // Bond lengths are Angstrom: the fractions of the other rows change.
   EXPECT_NE(m->GetScatteringComponentList()(3).mX, fractionalX);
   const auto p = OrthonormalCoordinates(*m);
   EXPECT_NEAR(Distance(p[3], p[2]), 1.5, 1e-5);
}

// Rows placed from a bond atom and an angle atom at the same place: finite
// coordinates at the bond length, along the molecule's first axis.
TEST_F(ZCoordinatesTest, CoincidentBondAndAngleAtomsGiveFiniteCoordinates)
{
   ZScatterer* m = Molecule(0.4f, 0.3f, 0.2f);
   Add(m, 0, 0, 0, 0, 0, 0);
   Add(m, 0, 1.5f, 0, 0, 0, 0);
   Add(m, 1, 1.5f, 0, Rad(109), 0, 0);
   Add(m, 2, 1.4f, 2, Rad(109), 1, Rad(60)); // bond atom = angle atom
   Add(m, 3, 1.1f, 2, Rad(180), 1, 0);       // colinear on a good line
   Add(m, 0, 0, 1, Rad(90), 2, Rad(30));     // length 0: on row 0
   Add(m, 5, 1.2f, 0, Rad(109), 1, Rad(60)); // bond and angle atoms coincide
   const auto p = OrthonormalCoordinates(*m);
   for (const Point& point : p)
      for (double c : point)
         EXPECT_TRUE(std::isfinite(c));
   EXPECT_NEAR(Distance(p[3], p[2]), 1.4, 1e-5);
   EXPECT_NEAR(Distance(p[6], p[5]), 1.2, 1e-5);
   const Point axis = Sub(p[1], p[0]);
   const Point placed = Sub(p[6], p[5]);
   EXPECT_NEAR(Dot(axis, placed) / (Norm(axis) * Norm(placed)), 1, 1e-5);
   for (long i = 0; i < 7; ++i)
   {
      const ScatteringComponent& c = m->GetScatteringComponentList()(i);
      EXPECT_TRUE(std::isfinite(c.mX) && std::isfinite(c.mY) && std::isfinite(c.mZ));
   }
}

TEST_F(ZCoordinatesTest, MovedMoleculeMovesItsComponents)
{
   ZScatterer* m = Molecule();
   AddChain(*m, carbon, 5);
   const REAL x = m->GetScatteringComponentList()(4).mX;
   m->GetPar(0).SetValue(0.125f);
   EXPECT_NEAR(m->GetScatteringComponentList()(4).mX, x + 0.125f, 1e-6);
}

// Rows placed about a bond-angle line along z (the molecule's first axis
// turned onto z by Chi = 90 degrees): the frame used there must give the
// same lengths, angles and signed dihedrals as anywhere else.
TEST_F(ZCoordinatesTest, RowsAboutAVerticalLineKeepTheirGeometry)
{
   for (double psi : {0., 40., -130.})
      for (double dihed : {60., -60., 180., 95.})
      {
         ZScatterer* m = Molecule(0, Rad(90), Rad(psi));
         Add(m, 0, 0, 0, 0, 0, 0);
         Add(m, 0, 1.5f, 0, 0, 0, 0);
         Add(m, 0, 1.4f, 1, Rad(100), 0, 0);
         Add(m, 1, 1.3f, 0, Rad(110), 2, Rad(dihed));
         Add(m, 0, 1.2f, 1, Rad(105), 3, Rad(-dihed / 2));
         const auto p = OrthonormalCoordinates(*m);
         // Row 1 lies straight above row 0.
         EXPECT_NEAR(p[1][0] - p[0][0], 0, 1e-6);
         EXPECT_NEAR(p[1][1] - p[0][1], 0, 1e-6);
         EXPECT_NEAR(p[1][2] - p[0][2], 1.5, 1e-6);
         const struct
         {
            long row, bond, angle, dihedral;
            double length, angleDegrees, dihedralDegrees;
         } rows[] = {{3, 1, 0, 2, 1.3, 110, dihed}, {4, 0, 1, 3, 1.2, 105, -dihed / 2}};
         for (const auto& r : rows)
         {
            SCOPED_TRACE(::testing::Message()
                         << "psi " << psi << " dihed " << dihed << " row " << r.row);
            EXPECT_NEAR(Distance(p[r.row], p[r.bond]), r.length, 1e-5);
            EXPECT_NEAR(Angle(p[r.row], p[r.bond], p[r.angle]), Rad(r.angleDegrees), 1e-5);
            EXPECT_NEAR(AngleDifference(Dihedral(p[r.row], p[r.bond], p[r.angle], p[r.dihedral]),
                                        Rad(r.dihedralDegrees)),
                        0, 1e-5);
         }
      }
}
