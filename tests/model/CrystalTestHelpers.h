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

// Length (A) of the shortest lattice image of a fractional difference, in
// double precision: the difference is brought into [-0.5, 0.5) and every
// neighbouring cell tried, since an oblique cell may have its nearest image
// one cell over.
inline double NearestImageDistance(const Quilmore::Crystal& crystal, double dx, double dy,
                                   double dz)
{
   double base[3] = {dx, dy, dz};
   for (double& b : base)
      b -= std::floor(b + 0.5);
   double best = 1e30;
   for (int nx = -1; nx <= 1; ++nx)
      for (int ny = -1; ny <= 1; ++ny)
         for (int nz = -1; nz <= 1; ++nz)
         {
            Quilmore::REAL x = static_cast<Quilmore::REAL>(base[0] + nx);
            Quilmore::REAL y = static_cast<Quilmore::REAL>(base[1] + ny);
            Quilmore::REAL z = static_cast<Quilmore::REAL>(base[2] + nz);
            crystal.FracToOrth(x, y, z);
            best = std::min(best, std::sqrt(double(x) * x + double(y) * y + double(z) * z));
         }
   return best;
}

// Distances (A) from component i to every symmetric copy of component c,
// each at its nearest image.
inline std::vector<double> CopyDistances(const Quilmore::Crystal& crystal, long i, long c)
{
   const Quilmore::ScatteringComponentList& list = crystal.GetScatteringComponentList();
   const Quilmore::QuilMatrix<Quilmore::REAL> copies =
       crystal.GetSpaceGroup().GetAllSymmetrics(list(c).mX, list(c).mY, list(c).mZ);
   std::vector<double> distances;
   for (long s = 0; s < copies.rowCount(); ++s)
      distances.push_back(NearestImageDistance(crystal, copies(s, 0) - double(list(i).mX),
                                               copies(s, 1) - double(list(i).mY),
                                               copies(s, 2) - double(list(i).mZ)));
   return distances;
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
