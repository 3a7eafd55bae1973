// Distances, the anti-bump cost, the occupancy correction and the
// minimum-distance table of crystals with a short axis, against an
// exhaustive search over every operation and the translations -2..2 written
// here in double precision. The cells are shorter than twice the anti-bump
// distances along one axis at least, and oblique: several images of one
// copy lie within reach, and the nearest one is not found one coordinate at
// a time.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/Crystal.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"
#include "tests/model/CrystalTestHelpers.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
struct Site
{
   std::string label;
   std::string element;
   double xyz[3];
};

struct Structure
{
   std::string name;
   std::string symbol;
   double cell[6]; // A, degrees
   std::vector<Site> sites;
};

const std::string kDataDir = std::string(QUILMORE_TEST_DATA_DIR) + "/structures/";

// The sites of the atom-site loop of PbSO4-Wyckoff.cif: label, type symbol,
// x, y, z, then columns that are not read.
Structure ReadPbSO4()
{
   Structure structure{"PbSO4", "P n m a", {8.48, 5.398, 6.958, 90, 90, 90}, {}};
   std::ifstream file(kDataDir + "PbSO4-Wyckoff.cif");
   EXPECT_TRUE(file.good());
   bool inSites = false;
   for (std::string line; std::getline(file, line);)
   {
      if (line.find("_atom_site_symmetry_multiplicity") != std::string::npos)
      {
         inSites = true;
         continue;
      }
      if (!inSites) continue;
      std::istringstream fields(line);
      Site site;
      if (!(fields >> site.label >> site.element >> site.xyz[0] >> site.xyz[1] >> site.xyz[2]))
         break;
      structure.sites.push_back(site);
   }
   EXPECT_EQ(structure.sites.size(), 5u);
   return structure;
}

// The cell and the two atoms of NaCl.res (SHELXL): "CELL wavelength a b c
// alpha beta gamma" and "NAME sfac x y z ...", sfac 1 Cl and 2 Na.
Structure ReadNaCl()
{
   Structure structure{"NaCl", "F m -3 m", {}, {}};
   std::ifstream file(kDataDir + "NaCl.res");
   EXPECT_TRUE(file.good());
   for (std::string line; std::getline(file, line);)
   {
      std::istringstream fields(line);
      std::string word;
      fields >> word;
      if (word == "CELL")
      {
         double wavelength;
         fields >> wavelength;
         for (double& value : structure.cell)
            fields >> value;
      }
      else if (word == "CL1" || word == "NA1")
      {
         int sfac;
         Site site;
         site.label = word;
         fields >> sfac >> site.xyz[0] >> site.xyz[1] >> site.xyz[2];
         site.element = sfac == 1 ? "Cl" : "Na";
         structure.sites.push_back(site);
      }
   }
   EXPECT_EQ(structure.sites.size(), 2u);
   EXPECT_NEAR(structure.cell[0], 5.641087, 1e-9);
   return structure;
}

// Six random atoms of two elements and one at the origin, a special
// position of the centrosymmetric groups.
Structure RandomStructure(const char* name, const char* symbol, const double (&cell)[6],
                          std::mt19937& random)
{
   Structure structure{name, symbol, {}, {}};
   std::copy(cell, cell + 6, structure.cell);
   std::uniform_real_distribution<double> fraction(-0.2, 1.2);
   for (int k = 0; k < 6; ++k)
      structure.sites.push_back({"A" + std::to_string(k),
                                 k % 2 ? "O" : "C",
                                 {fraction(random), fraction(random), fraction(random)}});
   structure.sites.push_back({"S", "O", {0, 0, 0}});
   return structure;
}

// A crystal of the structure with anti-bump distances between every pair of
// its elements (like elements may merge), the largest beyond the shortest
// lattice vector's half.
struct CrystalUnderTest
{
   explicit CrystalUnderTest(const Structure& structure)
       : crystal(NewCrystal(structure.cell[0], structure.cell[1], structure.cell[2],
                            structure.cell[3], structure.cell[4], structure.cell[5],
                            structure.symbol))
   {
      for (const Site& site : structure.sites)
      {
         if (powers.count(site.element) == 0)
            powers[site.element] = AddPower(*crystal, site.element, site.element);
         AddAtom(*crystal, powers[site.element], site.xyz[0], site.xyz[1], site.xyz[2], site.label);
         elements.push_back(site.element);
      }
      double distance = 2.4;
      for (const auto& first : powers)
         for (const auto& second : powers)
            if (first.first <= second.first)
            {
               crystal->SetBumpMergeDistance(*first.second, *second.second,
                                             static_cast<REAL>(distance));
               bumpDistance[{first.first, second.first}] = distance;
               bumpDistance[{second.first, first.first}] = distance;
               distance += 0.4;
            }
      maxBumpDistance = distance - 0.4;
   }

   std::unique_ptr<Crystal> crystal;
   std::map<std::string, ScatteringPowerAtom*> powers;
   std::vector<std::string> elements; // of each component
   std::map<std::pair<std::string, std::string>, double> bumpDistance;
   double maxBumpDistance;
};

// The profiles of the cost in t = distance / anti-bump distance, in closed
// form: the clamped cubic splines through (0.5, 1), (1, 0) and through
// (0, 0), (0.5, 0.5), (1, 0), with zero end slopes, are Hermite cubics with
// zero slopes at every knot.
double HermiteStep(double u)
{
   return 3 * u * u - 2 * u * u * u;
}
double AntiBumpProfile(double t)
{
   return t < 0.5 ? 1 : 1 - HermiteStep((t - 0.5) / 0.5);
}
double MergeProfile(double t)
{
   return t < 0.5 ? 0.5 * HermiteStep(t / 0.5) : 0.5 * (1 - HermiteStep((t - 0.5) / 0.5));
}

double ExhaustiveBumpMergeCost(const CrystalUnderTest& test)
{
   const long n = static_cast<long>(test.elements.size());
   double cost = 0;
   for (long i = 0; i < n; ++i)
      for (long c = 0; c < n; ++c)
      {
         const double b = test.bumpDistance.at({test.elements[i], test.elements[c]});
         const bool mayMerge = test.elements[i] == test.elements[c];
         for (const double d : CopyDistances(*test.crystal, i, c, b))
            cost += mayMerge ? MergeProfile(d / b) : AntiBumpProfile(d / b);
      }
   return cost / (double(n) * n);
}

// 1 over the summed weights of the same-element images closer than 1 A:
// weight 1 up to 0.1 A, then falling linearly to 0 at 1 A.
double ExhaustiveCorrection(const CrystalUnderTest& test, long i)
{
   double weights = 0;
   for (long c = 0; c < static_cast<long>(test.elements.size()); ++c)
   {
      if (test.elements[c] != test.elements[i]) continue;
      for (const double d : CopyDistances(*test.crystal, i, c, 1.0))
         weights += d <= 0.1 ? 1 : (1 - d) / 0.9;
   }
   return 1 / weights;
}

std::vector<Structure> ShortAxisStructures()
{
   std::mt19937 random(TestSeed("Crystal exhaustive search"));
   std::vector<Structure> structures;
   structures.push_back(
       RandomStructure("P-1, c 4.97 A", "P-1", {7.3, 8.6, 4.97, 80, 115, 105}, random));
   structures.push_back(
       RandomStructure("P21/c, a 5.2 A, beta 118", "P21/c", {5.2, 9.8, 11.4, 90, 118, 90}, random));
   structures.push_back(
       RandomStructure("P3221, a 4.9 A", "P3221", {4.9, 4.9, 5.4, 90, 90, 120}, random));
   structures.push_back(ReadPbSO4());
   structures.push_back(ReadNaCl());
   return structures;
}

const double kTolerance = 1e-4; // A
} // namespace

TEST(CrystalExhaustiveSearch, TheDistanceTableHoldsEveryImageWithinTheAntiBumpDistances)
{
   for (const Structure& structure : ShortAxisStructures())
   {
      SCOPED_TRACE(structure.name);
      CrystalUnderTest test(structure);
      test.crystal->GetBumpMergeCostFunction();
      const DistanceTable& table = test.crystal->GetDistanceTable();
      ASSERT_GE(table.GetMargin(), test.maxBumpDistance - 1e-6);
      const long n = static_cast<long>(structure.sites.size());
      for (long i = 0; i < n; ++i)
         for (long c = 0; c < n; ++c)
         {
            SCOPED_TRACE(::testing::Message() << structure.sites[i].label << " to copies of "
                                              << structure.sites[c].label);
            ExpectSameDistancesBelow(CopyDistances(*test.crystal, i, c, test.maxBumpDistance),
                                     TableDistances(table, i, c), test.maxBumpDistance, kTolerance);
         }
   }
}

TEST(CrystalExhaustiveSearch, AntiBumpCostAndOccupancyCorrectionCountEveryImage)
{
   for (const Structure& structure : ShortAxisStructures())
   {
      SCOPED_TRACE(structure.name);
      CrystalUnderTest test(structure);
      const double expectedCost = ExhaustiveBumpMergeCost(test);
      EXPECT_NEAR(test.crystal->GetBumpMergeCostFunction(), expectedCost,
                  1e-5 * (1 + expectedCost));
      const ScatteringComponentList& list = test.crystal->GetScatteringComponentList();
      for (long i = 0; i < list.GetNbComponent(); ++i)
         EXPECT_NEAR(list(i).mDynPopCorr, ExhaustiveCorrection(test, i), 1e-5)
             << structure.sites[i].label;
   }
}

TEST(CrystalExhaustiveSearch, MinimumDistancesAreTheShortestImages)
{
   const double limit = 4.0, minDistance = 0.05;
   for (const Structure& structure : ShortAxisStructures())
   {
      SCOPED_TRACE(structure.name);
      CrystalUnderTest test(structure);
      const QuilMatrix<REAL> table = test.crystal->MinDistanceTable(static_cast<REAL>(minDistance));
      const long n = static_cast<long>(structure.sites.size());
      for (long i = 0; i < n; ++i)
         for (long c = 0; c < n; ++c)
         {
            double expected = 0;
            for (const double d : CopyDistances(*test.crystal, i, c, limit))
               if (!(c == i && d <= minDistance))
               {
                  expected = d;
                  break; // sorted
               }
            SCOPED_TRACE(::testing::Message()
                         << structure.sites[i].label << " to " << structure.sites[c].label);
            // Beyond the table's margin of 4 A a pair is 0, or the distance
            // of some image farther away.
            if (expected == 0)
               EXPECT_TRUE(table(i, c) == 0 || table(i, c) > limit - kTolerance) << table(i, c);
            else
               EXPECT_NEAR(table(i, c), expected, kTolerance);
         }
   }
}

TEST(CrystalExhaustiveSearch, PublishedStructuresKeepTheirKnownShortestContacts)
{
   // PbSO4: the shortest S-O and Pb-O contacts, from gemmi 0.5.7 reading the
   // same CIF (its operations and cell) and a search over -2..2 cells:
   // S-O1 1.4674, S-O2 1.4111, S-O3 1.4812, Pb-O1 2.6137, Pb-O2 2.6169,
   // Pb-O3 2.6180 A. NaCl: Na-Cl a/2, Cl-Cl and Na-Na a/sqrt 2.
   CrystalUnderTest pbso4(ReadPbSO4());
   const QuilMatrix<REAL> pbso4Table = pbso4.crystal->MinDistanceTable(0.05f);
   const double sulphurOxygen[3] = {1.4674, 1.4111, 1.4812};
   const double leadOxygen[3] = {2.6137, 2.6169, 2.6180};
   for (long o = 0; o < 3; ++o)
   {
      EXPECT_NEAR(pbso4Table(1, 2 + o), sulphurOxygen[o], 1e-4) << "S-O" << o + 1;
      EXPECT_NEAR(pbso4Table(0, 2 + o), leadOxygen[o], 1e-4) << "Pb-O" << o + 1;
   }
   CrystalUnderTest nacl(ReadNaCl());
   const QuilMatrix<REAL> naclTable = nacl.crystal->MinDistanceTable(0.05f);
   EXPECT_NEAR(naclTable(0, 1), 5.641087 / 2, kTolerance);
   EXPECT_NEAR(naclTable(0, 0), 5.641087 / std::sqrt(2.0), kTolerance);
   EXPECT_NEAR(naclTable(1, 1), 5.641087 / std::sqrt(2.0), kTolerance);
}

TEST(CrystalExhaustiveSearch, APositionThatIsNotFiniteIsRefusedNamingItsScatterer)
{
   const ScopedTempWorkingDir workingDir; // for the emergency save
   std::unique_ptr<Crystal> crystal(NewCrystal(10, 11, 12, 90, 100, 90, "P21/c"));
   crystal->SetName("broken");
   ScatteringPowerAtom* oxygen = AddPower(*crystal, "O", "O");
   AddAtom(*crystal, oxygen, 0.1, 0.2, 0.3, "O1");
   Atom* bad = AddAtom(*crystal, oxygen, 0.4, 0.5, 0.6, "O2");
   bad->Init(0.4f, std::numeric_limits<REAL>::quiet_NaN(), 0.6f, "O2", oxygen);
   CaptureStdout console;
   EXPECT_THROW(crystal->GetScatteringComponentList(), QuilmoreException);
   EXPECT_NE(console.text().find("the scatterer \"O2\" of the crystal \"broken\""),
             std::string::npos)
       << console.text();
   // The list is not handed out half made: the next request meets the same
   // error, and a finite position mends the crystal.
   EXPECT_THROW(crystal->GetScatteringComponentList(), QuilmoreException);
   bad->Init(0.4f, 0.5f, 0.6f, "O2", oxygen);
   EXPECT_EQ(crystal->GetScatteringComponentList().GetNbComponent(), 2);
   EXPECT_NEAR(crystal->GetScatteringComponentList()(1).mDynPopCorr, 1.0, 1e-6);
}
