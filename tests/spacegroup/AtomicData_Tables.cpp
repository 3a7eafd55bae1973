// Shapes of the atomic-data tables and spot values against the published
// sources they were generated from.
#include "spacegroup/AtomicData.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

using namespace Quilmore;

namespace
{
template <class Row> int CountRows(const Row* table)
{
   int count = 0;
   while (table[count].label != nullptr)
      ++count;
   return count;
}

int CountElementRows()
{
   int count = 0;
   while (gAtomDataElements[count].atomicNumber != 0)
      ++count;
   return count;
}

template <class Row> int IndexOf(const Row* table, const char* label)
{
   for (int i = 0; table[i].label != nullptr; ++i)
      if (std::strcmp(table[i].label, label) == 0) return i;
   return -1;
}

template <class Row> bool AllZero(const Row& row)
{
   bool zero = row.c == 0.f;
   for (float a : row.a)
      zero = zero && a == 0.f;
   for (float b : row.b)
      zero = zero && b == 0.f;
   return zero;
}

int CountPoints(const AtomDataAnomalousPoint* points)
{
   int count = 0;
   while (points[count].energy != 0.f)
      ++count;
   return count;
}
} // namespace

TEST(AtomicDataTables, ElementsRunHDHeToLrInOrder)
{
   ASSERT_EQ(CountElementRows(), 104);
   EXPECT_STREQ(gAtomDataElements[0].symbol, "H");
   EXPECT_STREQ(gAtomDataElements[0].name, "hydrogen");
   EXPECT_STREQ(gAtomDataElements[1].symbol, "D");
   EXPECT_STREQ(gAtomDataElements[1].name, "deuterium");
   EXPECT_EQ(gAtomDataElements[1].atomicNumber, 1);
   EXPECT_FLOAT_EQ(gAtomDataElements[1].mass, 2.f);
   EXPECT_STREQ(gAtomDataElements[103].symbol, "Lr");
   EXPECT_EQ(gAtomDataElements[103].atomicNumber, 103);
   EXPECT_EQ(gAtomDataElements[104].symbol, nullptr);
   // From He on, row i + 1 holds atomic number i.
   for (int i = 2; i < 104; ++i)
      EXPECT_EQ(gAtomDataElements[i].atomicNumber, i) << gAtomDataElements[i].symbol;
   // Standard atomic weights (IUPAC).
   EXPECT_NEAR(gAtomDataElements[0].mass, 1.008f, 1e-3f);
   EXPECT_NEAR(gAtomDataElements[26].mass, 55.845f, 1e-3f);
   EXPECT_STREQ(gAtomDataElements[26].name, "iron");
}

TEST(AtomicDataTables, FormFactorTablesEndWithZeroRowsForEsToLr)
{
   // 211 fits of Waasmaier & Kirfel, D, five zero rows; with the end row 218.
   ASSERT_EQ(CountRows(gAtomDataGauss5) + 1, 218);
   // 213 rows of the International Tables (with O2-), Siv, five zero rows;
   // with the end row 220.
   ASSERT_EQ(CountRows(gAtomDataGauss4) + 1, 220);
   for (const char* symbol : {"Es", "Fm", "Md", "No", "Lr"})
   {
      const int index5 = IndexOf(gAtomDataGauss5, symbol);
      const int index4 = IndexOf(gAtomDataGauss4, symbol);
      ASSERT_GE(index5, 0) << symbol;
      ASSERT_GE(index4, 0) << symbol;
      EXPECT_TRUE(AllZero(gAtomDataGauss5[index5])) << symbol;
      EXPECT_TRUE(AllZero(gAtomDataGauss4[index4])) << symbol;
   }
   EXPECT_STREQ(gAtomDataGauss5[CountRows(gAtomDataGauss5) - 1].label, "Lr");
   for (const char* label : {"D", "Cval", "O1-", "O2-", "Sival", "H1-", "Pu6+"})
      EXPECT_GE(IndexOf(gAtomDataGauss5, label), 0) << label;
   for (const char* label : {"H'", "Cval", "Siv", "Sival", "O2-", "Fe2+", "Ru4+"})
      EXPECT_GE(IndexOf(gAtomDataGauss4, label), 0) << label;
   EXPECT_LT(IndexOf(gAtomDataGauss4, "Siv"), IndexOf(gAtomDataGauss4, "Sival"));
}

TEST(AtomicDataTables, Gauss5CoefficientsOfWaasmaierKirfel)
{
   // Acta Cryst. A51 (1995) 416, hydrogen: a1 0.413048, b1 15.569946, c 0.000049.
   const AtomDataGauss5Row& hydrogen = gAtomDataGauss5[0];
   EXPECT_STREQ(hydrogen.label, "H");
   EXPECT_FLOAT_EQ(hydrogen.a[0], 0.413048f);
   EXPECT_FLOAT_EQ(hydrogen.b[0], 15.569946f);
   EXPECT_FLOAT_EQ(hydrogen.c, 0.000049f);
   // D scatters X-rays as H.
   const AtomDataGauss5Row& deuterium = gAtomDataGauss5[1];
   EXPECT_STREQ(deuterium.label, "D");
   for (int i = 0; i < 5; ++i)
   {
      EXPECT_EQ(deuterium.a[i], hydrogen.a[i]);
      EXPECT_EQ(deuterium.b[i], hydrogen.b[i]);
   }
   // Every fitted row sums to about its number of electrons at s = 0:
   // Fe 26, Fe3+ 23, O2- 10, Cval 6 (valence form keeps all six).
   struct Case
   {
      const char* label;
      float electrons;
   };
   for (const Case& c : {Case{"Fe", 26.f}, Case{"Fe3+", 23.f}, Case{"O2-", 10.f}, Case{"Cval", 6.f},
                         Case{"U6+", 86.f}})
   {
      const int index = IndexOf(gAtomDataGauss5, c.label);
      ASSERT_GE(index, 0) << c.label;
      EXPECT_NEAR(AtomDataGauss5Value(gAtomDataGauss5[index], 0.f), c.electrons, 0.02f) << c.label;
   }
}

TEST(AtomicDataTables, Gauss4CoefficientsOfInternationalTables)
{
   // International Tables Vol. C, Table 6.1.1.4, H: a1 0.493002, b1 10.5109, c 0.001305.
   const AtomDataGauss4Row& hydrogen = gAtomDataGauss4[0];
   EXPECT_STREQ(hydrogen.label, "H");
   EXPECT_FLOAT_EQ(hydrogen.a[0], 0.493002f);
   EXPECT_FLOAT_EQ(hydrogen.b[0], 10.5109f);
   EXPECT_STREQ(gAtomDataGauss4[1].label, "H'");
   const int iron = IndexOf(gAtomDataGauss4, "Fe");
   ASSERT_GE(iron, 0);
   EXPECT_NEAR(AtomDataGauss4Value(gAtomDataGauss4[iron], 0.f), 26.f, 0.02f);
}

namespace
{
// Z minus the charge of a form-factor label ("Fe2+", "Cl1-", "Cval",
// "Sival", "H'"): the number of electrons a fit must give at s = 0. Z comes
// from the element table.
int ElectronCount(const std::string& label)
{
   std::string::size_type end = 1;
   if (label.size() > 1 && std::islower(static_cast<unsigned char>(label[1]))) end = 2;
   if (label.compare(0, 4, "Cval") == 0 || label.compare(0, 5, "Sival") == 0 || label == "Siv")
      end = label[0] == 'C' ? 1 : 2;
   const std::string symbol = label.substr(0, end);
   int z = -1000;
   for (const AtomDataElementRow* row = gAtomDataElements; row->atomicNumber != 0; ++row)
      if (symbol == row->symbol) z = row->atomicNumber;
   const std::string::size_type sign = label.find_first_of("+-");
   if (sign == std::string::npos) return z;
   const int charge = label[sign - 1] - '0';
   return label[sign] == '+' ? z - charge : z + charge;
}

template <class Row> void ExpectEveryFitGivesItsElectronCount(const Row* table, int nbTerm)
{
   int nbFit = 0;
   for (const Row* row = table; row->label != nullptr; ++row)
   {
      if (AllZero(*row)) continue;
      ++nbFit;
      double f0 = row->c;
      for (int i = 0; i < nbTerm; ++i)
         f0 += row->a[i];
      EXPECT_NEAR(f0, ElectronCount(row->label), 0.1) << row->label;
   }
   EXPECT_GT(nbFit, 200);
}
} // namespace

// Every fit of both Gaussian tables gives Z minus the charge at s = 0 (the
// 4-Gaussian source file had the fits of Np3+, Np4+, Np6+ and Pu under one
// another's labels: Pu gave 89 electrons).
TEST(AtomicDataTables, EveryGaussianFitGivesZMinusTheChargeAtZero)
{
   EXPECT_EQ(ElectronCount("Fe3+"), 23);
   EXPECT_EQ(ElectronCount("O2-"), 10);
   EXPECT_EQ(ElectronCount("Sival"), 14);
   EXPECT_EQ(ElectronCount("H'"), 1);
   ExpectEveryFitGivesItsElectronCount(gAtomDataGauss4, 4);
   ExpectEveryFitGivesItsElectronCount(gAtomDataGauss5, 5);
}

TEST(AtomicDataTables, RadiiKeepTheProgramsValues)
{
   struct Case
   {
      const char* label;
      float radius;
   };
   for (const Case& c :
        {Case{"H", 0.78f}, Case{"H1+", -0.38f}, Case{"H1-", 1.4f}, Case{"D", 0.78f},
         Case{"C", 0.86f}, Case{"O", 0.66f}, Case{"O2-", 1.21f}, Case{"Si4+", 0.26f},
         Case{"Fe", 1.27f}, Case{"Fe2+", 0.61f}, Case{"Fe3+", 0.49f}, Case{"Es", 1.42f},
         Case{"Fm", 1.42f}, Case{"Md", 1.42f}, Case{"No", 1.42f}, Case{"Lr", 1.42f}})
   {
      const int index = IndexOf(gAtomDataRadii, c.label);
      ASSERT_GE(index, 0) << c.label;
      EXPECT_FLOAT_EQ(gAtomDataRadii[index].radius, c.radius) << c.label;
   }
   // Order: H, its ions, then D.
   EXPECT_STREQ(gAtomDataRadii[0].label, "H");
   EXPECT_STREQ(gAtomDataRadii[1].label, "H1+");
   EXPECT_STREQ(gAtomDataRadii[2].label, "H1-");
   EXPECT_STREQ(gAtomDataRadii[3].label, "D");
   // Shannon (1976): Mg2+ in fourfold coordination 0.57 Angstrom.
   EXPECT_FLOAT_EQ(gAtomDataRadii[IndexOf(gAtomDataRadii, "Mg2+")].radius, 0.57f);
   // Every element of the element table has a radius row.
   for (int i = 0; gAtomDataElements[i].atomicNumber != 0; ++i)
      EXPECT_GE(IndexOf(gAtomDataRadii, gAtomDataElements[i].symbol), 0)
          << gAtomDataElements[i].symbol;
}

TEST(AtomicDataTables, TubeLinesInTheirOrder)
{
   struct Case
   {
      const char* label;
      float wavelength;
   };
   const Case expected[] = {{"CrA1", 2.2897f},  {"CrA2", 2.29361f}, {"Cr", 2.2909f},
                            {"FeA1", 1.93604f}, {"FeA2", 1.93998f}, {"Fe", 1.9373f},
                            {"CuA1", 1.54056f}, {"CuA2", 1.54439f}, {"Cu", 1.5418f},
                            {"MoA1", 0.7093f},  {"MoA2", 0.71359f}, {"Mo", 0.7107f},
                            {"AgA1", 0.55941f}, {"AgA2", 0.5638f},  {"Ag", 0.5608f}};
   ASSERT_EQ(CountRows(gAtomDataTubes), 15);
   for (int i = 0; i < 15; ++i)
   {
      EXPECT_STREQ(gAtomDataTubes[i].label, expected[i].label);
      EXPECT_FLOAT_EQ(gAtomDataTubes[i].wavelength, expected[i].wavelength);
   }
}

TEST(AtomicDataTables, NeutronLengthsOfSears)
{
   // H, D, He ... Bi, then Ra, Th, Pa, U, Np, Pu, Am, Cm.
   ASSERT_EQ(CountRows(gAtomDataNeutron), 92);
   EXPECT_STREQ(gAtomDataNeutron[0].label, "H");
   EXPECT_STREQ(gAtomDataNeutron[1].label, "D");
   EXPECT_STREQ(gAtomDataNeutron[83].label, "Bi");
   const char* const actinides[] = {"Ra", "Th", "Pa", "U", "Np", "Pu", "Am", "Cm"};
   for (int i = 0; i < 8; ++i)
      EXPECT_STREQ(gAtomDataNeutron[84 + i].label, actinides[i]);
   // As printed by Sears, Neutron News 3 (1992) 26: complex lengths for the
   // strong absorbers B, Cd, In, Sm, Eu, Gd, Dy.
   struct Case
   {
      const char* label;
      float bReal, bImag, absorption;
   };
   for (const Case& c : {Case{"H", -3.739f, 0.f, 0.3326f}, Case{"D", 6.671f, 0.f, 0.000519f},
                         Case{"B", 5.3f, -0.213f, 767.f}, Case{"Gd", 6.5f, -13.82f, 49700.f},
                         Case{"Cd", 4.87f, -0.70f, 2520.f}, Case{"O", 5.803f, 0.f, 0.00019f},
                         Case{"U", 8.417f, 0.f, 7.57f}, Case{"In", 4.065f, -0.0539f, 193.8f},
                         Case{"Sm", 0.80f, -1.65f, 5922.f}, Case{"Eu", 7.22f, -1.26f, 4530.f},
                         Case{"Dy", 16.9f, -0.276f, 994.f}, Case{"Ra", 10.0f, 0.f, 12.8f},
                         Case{"Pa", 9.1f, 0.f, 200.6f}, Case{"Np", 10.55f, 0.f, 175.9f},
                         Case{"Pu", 7.7f, 0.f, 1017.3f}, Case{"Am", 8.3f, 0.f, 75.3f},
                         Case{"Cm", 9.5f, 0.f, 16.2f}})
   {
      const int index = IndexOf(gAtomDataNeutron, c.label);
      ASSERT_GE(index, 0) << c.label;
      EXPECT_FLOAT_EQ(gAtomDataNeutron[index].bReal, c.bReal) << c.label;
      EXPECT_NEAR(gAtomDataNeutron[index].bImag, c.bImag, 0.0051f) << c.label;
      EXPECT_NEAR(gAtomDataNeutron[index].absorption, c.absorption, c.absorption * 1e-3f)
          << c.label;
   }
}

TEST(AtomicDataTables, AnomalousListsAscendFrom10To30000eV)
{
   ASSERT_EQ(CountRows(gAtomDataAnomalous), 92);
   EXPECT_STREQ(gAtomDataAnomalous[0].label, "H");
   EXPECT_STREQ(gAtomDataAnomalous[91].label, "U");
   for (int i = 0; i < 92; ++i)
   {
      const AtomDataAnomalousRow& row = gAtomDataAnomalous[i];
      const int nbPoints = CountPoints(row.points);
      // 501 points and more (revised elements such as Zr and Mo have finer grids).
      EXPECT_GE(nbPoints, 501) << row.label;
      EXPECT_GE(row.points[0].energy, 10.f) << row.label;
      EXPECT_LT(row.points[0].energy, 10.2f) << row.label;
      EXPECT_EQ(row.points[nbPoints - 1].energy, 30000.f) << row.label;
      EXPECT_EQ(row.points[0].f1, kAtomDataNoValue) << row.label;
      for (int p = 1; p < nbPoints; ++p)
         ASSERT_LT(row.points[p - 1].energy, row.points[p].energy) << row.label << " point " << p;
      // Element order: row i is atomic number i + 1.
      EXPECT_STREQ(row.label, gAtomDataElements[i == 0 ? 0 : i + 1].symbol);
   }
}
