#ifndef QUILMORE_TESTS_MODEL_CRYSTALTESTHELPERS_H
#define QUILMORE_TESTS_MODEL_CRYSTALTESTHELPERS_H

// Small builders for the crystal tests: a crystal of atoms in a few lines.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "model/Atom.h"
#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"

namespace QuilmoreTest
{
constexpr double kRadiansPerDegree = M_PI / 180.0;

inline Quilmore::REAL Radians(double degrees)
{
   return static_cast<Quilmore::REAL>(degrees * kRadiansPerDegree);
}

// A crystal with the cell given in A and degrees.
inline Quilmore::Crystal *NewCrystal(double a, double b, double c, double alpha, double beta,
                                     double gamma, const std::string &sg)
{
   return new Quilmore::Crystal(static_cast<Quilmore::REAL>(a), static_cast<Quilmore::REAL>(b),
                                static_cast<Quilmore::REAL>(c), Radians(alpha), Radians(beta),
                                Radians(gamma), sg);
}

// A space group and its cell (A, degrees).
struct CellCase
{
   const char *symbol;
   double cell[6];
};

inline std::unique_ptr<Quilmore::Crystal> NewCrystal(const CellCase &cellCase)
{
   return std::unique_ptr<Quilmore::Crystal>(NewCrystal(cellCase.cell[0], cellCase.cell[1],
                                                        cellCase.cell[2], cellCase.cell[3],
                                                        cellCase.cell[4], cellCase.cell[5],
                                                        cellCase.symbol));
}

// Length (A) of the shortest lattice image of a fractional difference, in
// double precision: the difference is brought into [-0.5, 0.5) and every
// neighbouring cell tried, since an oblique cell may have its nearest image
// one cell over.
inline double NearestImageDistance(const Quilmore::Crystal &crystal, double dx, double dy,
                                   double dz)
{
   double base[3] = {dx, dy, dz};
   for (double &b : base) b -= std::floor(b + 0.5);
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
inline std::vector<double> CopyDistances(const Quilmore::Crystal &crystal, long i, long c)
{
   const Quilmore::ScatteringComponentList &list = crystal.GetScatteringComponentList();
   const Quilmore::QuilMatrix<Quilmore::REAL> copies =
      crystal.GetSpaceGroup().GetAllSymmetrics(list(c).mX, list(c).mY, list(c).mZ);
   std::vector<double> distances;
   for (long s = 0; s < copies.rowCount(); ++s)
      distances.push_back(NearestImageDistance(crystal, copies(s, 0) - double(list(i).mX),
                                               copies(s, 1) - double(list(i).mY),
                                               copies(s, 2) - double(list(i).mZ)));
   return distances;
}

inline Quilmore::ScatteringPowerAtom *AddPower(Quilmore::Crystal &crystal, const std::string &name,
                                               const std::string &symbol, double biso = 1.0)
{
   auto *power =
      new Quilmore::ScatteringPowerAtom(name, symbol, static_cast<Quilmore::REAL>(biso));
   crystal.AddScatteringPower(power);
   return power;
}

inline Quilmore::Atom *AddAtom(Quilmore::Crystal &crystal, Quilmore::ScatteringPowerAtom *power,
                               double x, double y, double z, const std::string &name)
{
   auto *atom = new Quilmore::Atom(static_cast<Quilmore::REAL>(x), static_cast<Quilmore::REAL>(y),
                                   static_cast<Quilmore::REAL>(z), name, power);
   crystal.AddScatterer(atom);
   return atom;
}

// The seed of a randomised test: QUILMORE_TEST_SEED replays a failure.
inline unsigned int TestSeed(const char *testName)
{
   const char *text = std::getenv("QUILMORE_TEST_SEED");
   const unsigned int seed = text != nullptr
                                ? static_cast<unsigned int>(std::strtoul(text, nullptr, 10))
                                : std::random_device{}();
   std::cout << testName << " seed (QUILMORE_TEST_SEED): " << seed << std::endl;
   return seed;
}
} // namespace QuilmoreTest

#endif
