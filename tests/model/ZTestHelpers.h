#ifndef QUILMORE_TESTS_MODEL_ZTESTHELPERS_H
#define QUILMORE_TESTS_MODEL_ZTESTHELPERS_H

// Builders and independent geometry for the Z-matrix tests: measured bond
// lengths, angles and dihedrals in double precision, and the RMSD of two
// point sets after the best rotation (Horn's quaternion method).
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZScatterer.h"
#include "support/CaptureStdout.h"

namespace QuilmoreTest
{
typedef std::array<double, 3> Point;

inline Point Sub(const Point& a, const Point& b)
{
   return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline double Dot(const Point& a, const Point& b)
{
   return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline Point Cross(const Point& a, const Point& b)
{
   return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Norm(const Point& a)
{
   return std::sqrt(Dot(a, a));
}
inline double Distance(const Point& a, const Point& b)
{
   return Norm(Sub(a, b));
}
// Angle a-b-c at b, radians.
inline double Angle(const Point& a, const Point& b, const Point& c)
{
   const Point u = Sub(a, b), v = Sub(c, b);
   return std::atan2(Norm(Cross(u, v)), Dot(u, v));
}
// Torsion p0-p1-p2-p3 in the IUPAC sense (radians, -pi to pi): positive
// when, looking along p1->p2, the bond p1-p0 turns clockwise onto p2-p3.
inline double Dihedral(const Point& p0, const Point& p1, const Point& p2, const Point& p3)
{
   const Point b1 = Sub(p1, p0), b2 = Sub(p2, p1), b3 = Sub(p3, p2);
   const Point n1 = Cross(b1, b2), n2 = Cross(b2, b3);
   return std::atan2(Norm(b2) * Dot(b1, n2), Dot(n1, n2));
}
// Difference of two angles brought into (-pi, pi].
inline double AngleDifference(double a, double b)
{
   double d = std::fmod(a - b, 2 * M_PI);
   if (d > M_PI) d -= 2 * M_PI;
   if (d <= -M_PI) d += 2 * M_PI;
   return d;
}

inline std::vector<Point> OrthonormalCoordinates(const Quilmore::ZScatterer& molecule)
{
   const auto& x = molecule.GetXCoord();
   const auto& y = molecule.GetYCoord();
   const auto& z = molecule.GetZCoord();
   std::vector<Point> points;
   for (long i = 0; i < x.elementCount(); ++i)
      points.push_back({x(i), y(i), z(i)});
   return points;
}

// Largest eigenvalue of a symmetric 4 x 4 matrix (cyclic Jacobi).
inline double LargestEigenvalue(double m[4][4])
{
   for (int sweep = 0; sweep < 60; ++sweep)
   {
      double offDiagonal = 0;
      for (int p = 0; p < 4; ++p)
         for (int q = p + 1; q < 4; ++q)
            offDiagonal += m[p][q] * m[p][q];
      if (offDiagonal < 1e-22) break;
      for (int p = 0; p < 4; ++p)
         for (int q = p + 1; q < 4; ++q)
         {
            if (std::fabs(m[p][q]) < 1e-300) continue;
            const double theta = (m[q][q] - m[p][p]) / (2 * m[p][q]);
            const double t =
                (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
            const double c = 1 / std::sqrt(t * t + 1), s = t * c;
            for (int k = 0; k < 4; ++k)
            {
               const double mkp = m[k][p], mkq = m[k][q];
               m[k][p] = c * mkp - s * mkq;
               m[k][q] = s * mkp + c * mkq;
            }
            for (int k = 0; k < 4; ++k)
            {
               const double mpk = m[p][k], mqk = m[q][k];
               m[p][k] = c * mpk - s * mqk;
               m[q][k] = s * mpk + c * mqk;
            }
         }
   }
   return std::max({m[0][0], m[1][1], m[2][2], m[3][3]});
}

// RMSD (same units as the points) after centring both sets and the best
// proper rotation of one onto the other.
inline double SuperposedRmsd(std::vector<Point> a, std::vector<Point> b)
{
   const std::size_t n = a.size();
   for (std::vector<Point>* set : {&a, &b})
   {
      Point centre = {0, 0, 0};
      for (const Point& p : *set)
         for (int k = 0; k < 3; ++k)
            centre[k] += p[k] / n;
      for (Point& p : *set)
         p = Sub(p, centre);
   }
   double s[3][3] = {};
   double sumSquares = 0;
   for (std::size_t i = 0; i < n; ++i)
   {
      for (int j = 0; j < 3; ++j)
         for (int k = 0; k < 3; ++k)
            s[j][k] += a[i][j] * b[i][k];
      sumSquares += Dot(a[i], a[i]) + Dot(b[i], b[i]);
   }
   double m[4][4] = {
       {s[0][0] + s[1][1] + s[2][2], s[1][2] - s[2][1], s[2][0] - s[0][2], s[0][1] - s[1][0]},
       {s[1][2] - s[2][1], s[0][0] - s[1][1] - s[2][2], s[0][1] + s[1][0], s[2][0] + s[0][2]},
       {s[2][0] - s[0][2], s[0][1] + s[1][0], -s[0][0] + s[1][1] - s[2][2], s[1][2] + s[2][1]},
       {s[0][1] - s[1][0], s[2][0] + s[0][2], s[1][2] + s[2][1], -s[0][0] - s[1][1] + s[2][2]}};
   const double lambda = LargestEigenvalue(m);
   return std::sqrt(std::max(0., (sumSquares - 2 * lambda) / n));
}

// A crystal with an oblique cell (Angstrom, degrees) in P1.
inline std::unique_ptr<Quilmore::Crystal> NewObliqueCrystal()
{
   const double toRadians = M_PI / 180;
   return std::make_unique<Quilmore::Crystal>(9.5f, 11.f, 12.5f,
                                              static_cast<Quilmore::REAL>(82 * toRadians),
                                              static_cast<Quilmore::REAL>(97 * toRadians),
                                              static_cast<Quilmore::REAL>(105 * toRadians), "P1");
}

// An atomic power owned by the crystal.
inline Quilmore::ScatteringPowerAtom* AddPower(Quilmore::Crystal& crystal,
                                               const std::string& symbol)
{
   auto* power = new Quilmore::ScatteringPowerAtom(symbol, symbol, 1.0);
   crystal.AddScatteringPower(power);
   return power;
}

// A molecule owned by the crystal, built quietly (AddAtom writes a line
// per row).
inline Quilmore::ZScatterer* AddMolecule(Quilmore::Crystal& crystal, const std::string& name,
                                         Quilmore::REAL x = 0, Quilmore::REAL y = 0,
                                         Quilmore::REAL z = 0, Quilmore::REAL phi = 0,
                                         Quilmore::REAL chi = 0, Quilmore::REAL psi = 0)
{
   auto* molecule = new Quilmore::ZScatterer(name, &crystal, x, y, z, phi, chi, psi);
   crystal.AddScatterer(molecule);
   return molecule;
}

// A chain of nbRow rows (bond lengths 1.5 Angstrom, tetrahedral angles,
// staggered dihedrals) added quietly.
inline void AddChain(Quilmore::ZScatterer& molecule, const Quilmore::ScatteringPower* power,
                     long nbRow)
{
   CaptureStdout quiet;
   const Quilmore::REAL tetrahedral = static_cast<Quilmore::REAL>(109.47 * M_PI / 180);
   for (long i = 0; i < nbRow; ++i)
      molecule.AddAtom("C" + std::to_string(i), power, i > 0 ? i - 1 : 0, i > 0 ? 1.5f : 0,
                       i > 1 ? i - 2 : 0, i > 1 ? tetrahedral : 0, i > 2 ? i - 3 : 0,
                       i > 2 ? static_cast<Quilmore::REAL>((i % 2 ? 180 : 60) * M_PI / 180) : 0, 1);
}
} // namespace QuilmoreTest

#endif
