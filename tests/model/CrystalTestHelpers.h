#ifndef QUILMORE_TESTS_MODEL_CRYSTALTESTHELPERS_H
#define QUILMORE_TESTS_MODEL_CRYSTALTESTHELPERS_H

// Small builders for the crystal tests: a crystal of atoms in a few lines.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/QuilmoreException.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/DistanceTable.h"
#include "model/ScatteringPowerAtom.h"
#include "spacegroup/SpaceGroup.h"
#include "support/TestSeed.h" // TestSeed: printed, and replayed from QUILMORE_TEST_SEED

namespace QuilmoreTest
{
constexpr double kRadiansPerDegree = M_PI / 180.0;

inline Quilmore::REAL Radians(double degrees)
{
   return static_cast<Quilmore::REAL>(degrees * kRadiansPerDegree);
}

// A crystal with the cell given in A and degrees.
inline Quilmore::Crystal* NewCrystal(double a, double b, double c, double alpha, double beta,
                                     double gamma, const std::string& sg)
{
   return new Quilmore::Crystal(static_cast<Quilmore::REAL>(a), static_cast<Quilmore::REAL>(b),
                                static_cast<Quilmore::REAL>(c), Radians(alpha), Radians(beta),
                                Radians(gamma), sg);
}

// A space group and its cell (A, degrees).
struct CellCase
{
   const char* symbol;
   double cell[6];
};

inline std::unique_ptr<Quilmore::Crystal> NewCrystal(const CellCase& cellCase)
{
   return std::unique_ptr<Quilmore::Crystal>(
       NewCrystal(cellCase.cell[0], cellCase.cell[1], cellCase.cell[2], cellCase.cell[3],
                  cellCase.cell[4], cellCase.cell[5], cellCase.symbol));
}

// The fractional-to-orthonormal matrix (row-major) of a cell in A and
// degrees, in double precision: x along a, y in the a-b plane.
inline void OrthMatrixOfCell(const double cell[6], double m[9])
{
   const double ca = std::cos(cell[3] * kRadiansPerDegree),
                cb = std::cos(cell[4] * kRadiansPerDegree);
   const double cg = std::cos(cell[5] * kRadiansPerDegree),
                sg = std::sin(cell[5] * kRadiansPerDegree);
   const double volumeFactor = std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
   const double rows[9] = {cell[0],
                           cell[1] * cg,
                           cell[2] * cb,
                           0,
                           cell[1] * sg,
                           cell[2] * (ca - cb * cg) / sg,
                           0,
                           0,
                           cell[2] * volumeFactor / sg};
   std::copy(rows, rows + 9, m);
}

// The cell of a crystal (A, degrees) as its calculations see it.
inline void CellOfCrystal(const Quilmore::Crystal& crystal, double cell[6])
{
   for (int i = 0; i < 6; ++i)
      cell[i] = i < 3 ? crystal.LatticePar(i) : crystal.LatticePar(i) / kRadiansPerDegree;
}

// Exhaustive search, in double precision: the distances (A) below limit
// from the point p to every image of every symmetric copy of the point q
// (fractions of the cell), over every operation of the group (centring and
// inversion included) and every translation -2..2 along each axis from the
// periodic difference. That reaches every image below the limit as long as
// the limit is below 1.5 spacings of the lattice planes, which is checked.
inline std::vector<double> ExhaustiveImageDistances(const Quilmore::SpaceGroup& group,
                                                    const double cell[6], const double p[3],
                                                    const double q[3], double limit)
{
   double m[9];
   OrthMatrixOfCell(cell, m);
   // Plane spacings: the diagonal of M's inverse gives |a*|, |b*|, |c*| only
   // in part, so take the volume route: d(100) = V / (b c sin alpha), etc.
   const double volume = m[0] * m[4] * m[8];
   const double sines[3] = {std::sin(cell[3] * kRadiansPerDegree),
                            std::sin(cell[4] * kRadiansPerDegree),
                            std::sin(cell[5] * kRadiansPerDegree)};
   const double spacings[3] = {volume / (cell[1] * cell[2] * sines[0]),
                               volume / (cell[0] * cell[2] * sines[1]),
                               volume / (cell[0] * cell[1] * sines[2])};
   for (const double spacing : spacings)
      EXPECT_LT(limit, 1.5 * spacing) << "the search does not reach far enough";
   const Quilmore::QuilMatrix<Quilmore::REAL> copies =
       group.GetAllSymmetrics(static_cast<Quilmore::REAL>(q[0]), static_cast<Quilmore::REAL>(q[1]),
                              static_cast<Quilmore::REAL>(q[2]));
   std::vector<double> distances;
   for (long s = 0; s < copies.rowCount(); ++s)
   {
      double base[3];
      for (int k = 0; k < 3; ++k)
      {
         base[k] = double(copies(s, k)) - p[k];
         base[k] -= std::floor(base[k] + 0.5);
      }
      for (int tx = -2; tx <= 2; ++tx)
         for (int ty = -2; ty <= 2; ++ty)
            for (int tz = -2; tz <= 2; ++tz)
            {
               const double d[3] = {base[0] + tx, base[1] + ty, base[2] + tz};
               double length2 = 0;
               for (int row = 0; row < 3; ++row)
               {
                  const double u =
                      m[3 * row] * d[0] + m[3 * row + 1] * d[1] + m[3 * row + 2] * d[2];
                  length2 += u * u;
               }
               if (std::sqrt(length2) < limit) distances.push_back(std::sqrt(length2));
            }
   }
   std::sort(distances.begin(), distances.end());
   return distances;
}

// The same from component i to the images of the copies of component c of
// a crystal.
inline std::vector<double> CopyDistances(const Quilmore::Crystal& crystal, long i, long c,
                                         double limit)
{
   const Quilmore::ScatteringComponentList& list = crystal.GetScatteringComponentList();
   double cell[6];
   CellOfCrystal(crystal, cell);
   const double p[3] = {list(i).mX, list(i).mY, list(i).mZ};
   const double q[3] = {list(c).mX, list(c).mY, list(c).mZ};
   return ExhaustiveImageDistances(crystal.GetSpaceGroup(), cell, p, q, limit);
}

// Checks that two lists of distances (A) agree below a limit: every
// distance of the brute force below limit - tolerance is in the table within
// the tolerance, and every distance of the table below that is in the brute
// force. The margin keeps rounding at the limit from moving a pair in or out.
inline void ExpectSameDistancesBelow(std::vector<double> bruteForce, std::vector<double> table,
                                     double limit, double tolerance)
{
   const double inner = limit - tolerance;
   std::sort(bruteForce.begin(), bruteForce.end());
   std::sort(table.begin(), table.end());
   auto below = [](const std::vector<double>& distances, double bound)
   {
      return std::vector<double>(distances.begin(),
                                 std::lower_bound(distances.begin(), distances.end(), bound));
   };
   const std::vector<double> expected = below(bruteForce, inner);
   const std::vector<double> found = below(table, limit);
   size_t f = 0;
   for (const double d : expected)
   {
      while (f < found.size() && found[f] < d - tolerance)
         ++f;
      ASSERT_LT(f, found.size()) << "missing distance " << d;
      EXPECT_NEAR(found[f], d, tolerance);
      ++f;
   }
   for (const double d : found)
      if (d < inner - tolerance)
         EXPECT_TRUE(std::any_of(bruteForce.begin(), bruteForce.end(),
                                 [&](double e) { return std::fabs(e - d) < tolerance; }))
             << "distance " << d << " not found by brute force";
}

// The distances (A) of the crystal's current distance table from component
// i to the retained copies of component c.
inline std::vector<double> TableDistances(const Quilmore::DistanceTable& table, long i, long c)
{
   std::vector<double> distances;
   for (long j = 0; j < table.GetNbRow(); ++j)
      if (table.GetRowComponent()[j] == c)
         distances.push_back(std::sqrt(table.GetSquaredDistance(j, i)));
   return distances;
}

inline Quilmore::ScatteringPowerAtom* AddPower(Quilmore::Crystal& crystal, const std::string& name,
                                               const std::string& symbol, double biso = 1.0)
{
   auto* power = new Quilmore::ScatteringPowerAtom(name, symbol, static_cast<Quilmore::REAL>(biso));
   crystal.AddScatteringPower(power);
   return power;
}

inline Quilmore::Atom* AddAtom(Quilmore::Crystal& crystal, Quilmore::ScatteringPowerAtom* power,
                               double x, double y, double z, const std::string& name)
{
   auto* atom = new Quilmore::Atom(static_cast<Quilmore::REAL>(x), static_cast<Quilmore::REAL>(y),
                                   static_cast<Quilmore::REAL>(z), name, power);
   crystal.AddScatterer(atom);
   return atom;
}

} // namespace QuilmoreTest

#endif
