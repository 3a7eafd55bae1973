// Label normalisation, row searches and the anomalous-factor interpolation.
#include "spacegroup/AtomicData.h"

#include <gtest/gtest.h>

#include <string>

using namespace Quilmore;

// Labels are trimmed, upper-cased and cut at the first part that doesn't fit the pattern, so "Cu
// Ka" gives "CU". A bare sign gains a 1, turning "Na+" into "NA1+", but with a limit of 3 "Cl-"
// stays "CL-". With a limit of 2, "O2-" drops the digit and keeps the sign, while "Fe2+" keeps
// only the element.
TEST(AtomicDataLookups, NormaliseLabel)
{
   struct Case
   {
      const char* label;
      // Upper limit on the length of the result, not of the input: "  o2- " is longer than 5
      // characters and still passes.
      unsigned int maxChars;
      // Non-zero returns an empty string where loose mode would drop the excess, as for "C12" or
      // "Fe2+x". A single trailing digit is tolerated, so "C1" still gives "C".
      int strict;
      const char* expected;
   };
   const Case cases[] = {
       {"Fe2+", 5, 0, "FE2+"},  {"fe3+", 5, 0, "FE3+"},   {"Na+", 5, 0, "NA1+"},
       {"C1", 5, 0, "C"},       {"C1", 5, 1, "C"},        {"C12", 5, 0, "C"},
       {"C12", 5, 1, ""},       {"Sival", 5, 0, "SIVAL"}, {"O2-", 2, 0, "O-"},
       {"  o2- ", 5, 1, "O2-"}, {"Fe2+x", 5, 1, ""},      {"Fe2+x", 5, 0, "FE2+"},
       {"Fe2+", 2, 0, "FE"},    {"Fe2+", 2, 1, ""},       {"H'", 5, 0, "H'"},
       {"Cu Ka", 5, 0, "CU"},   {"", 5, 0, ""},           {"   ", 5, 0, ""},
       {"O2a", 5, 0, "O"},      {"Cl-", 3, 0, "CL-"},     {"Sival", 4, 0, "SIVA"},
   };
   for (const Case& c : cases)
      EXPECT_EQ(AtomDataNormaliseLabel(c.label, c.maxChars, c.strict), c.expected)
          << '"' << c.label << "\" n=" << c.maxChars << " strict=" << c.strict;
   // A null label is accepted and treated like an empty one.
   EXPECT_EQ(AtomDataNormaliseLabel(nullptr, 5, 0), "");
}

// Loose search prefers the exact row and otherwise falls back to a shorter match, so "Cx" finds
// "C". Case and a missing charge digit don't matter, because "fe3+" finds "Fe3+" and "Na+" finds
// "Na1+". A row filled with zeros counts as absent, which is why "Es" gives null.
TEST(AtomicDataLookups, FindGauss5)
{
   struct Case
   {
      const char* label;
      // Spelling of the label in the table row, or nullptr when the search must find nothing.
      const char* expected;
   };
   const Case cases[] = {
       {"Fe4+", "Fe"}, // Fe and Fe2+ both match two characters: the first wins
       {"Fe2+", "Fe2+"}, {"fe3+", "Fe3+"}, {"Cx", "C"},        {"Ca", "Ca"},
       {"X", nullptr},   {"O2-", "O2-"},   {"Es", nullptr}, // all-zero row
       {"D", "D"},       {"Cval", "Cval"}, {"Sival", "Sival"}, {"Na+", "Na1+"},
       {"", nullptr},    {"Lr", nullptr},  {"C12", "C"},
   };
   for (const Case& c : cases)
   {
      const AtomDataGauss5Row* row = AtomDataFindGauss5(c.label, 0);
      if (c.expected == nullptr)
         EXPECT_EQ(row, nullptr) << c.label;
      else
      {
         // ASSERT rather than EXPECT, because the next line dereferences the row and a null must
         // end the test first.
         ASSERT_NE(row, nullptr) << c.label;
         EXPECT_STREQ(row->label, c.expected) << c.label;
      }
   }
   EXPECT_EQ(AtomDataFindGauss5("Fe4+", 1), nullptr); // strict mode takes exact rows only
   ASSERT_NE(AtomDataFindGauss5("Fe2+", 1), nullptr);
   EXPECT_EQ(AtomDataFindGauss4("Es", 0), nullptr);
   ASSERT_NE(AtomDataFindGauss4("H'", 0), nullptr);
   EXPECT_STREQ(AtomDataFindGauss4("H'", 0)->label, "H'");
}

// One label is looked up in three separate tables, and each falls back on its own. Fe3+ and Fe5+
// share the neutron length 9.45, yet their radii differ, 0.49 against 1.27, because the radius
// search takes the charge into account.
TEST(AtomicDataLookups, FindElementRadiusNeutron)
{
   struct Case
   {
      const char* label;
      int atomicNumber;
      float radius;
      float bReal;
   };
   // Radius and neutron length 0 mean "no row expected".
   const Case cases[] = {
       {"O2-", 8, 1.21f, 5.803f},   {"Es", 99, 1.42f, 0.f},     {"D", 1, 0.78f, 6.671f},
       {"Fe3+", 26, 0.49f, 9.45f},  {"Fe5+", 26, 1.27f, 9.45f}, {"Cx", 6, 0.86f, 6.646f},
       {"H1+", 1, -0.38f, -3.739f}, {"Ca", 20, 0.f, 4.70f},
   };
   for (const Case& c : cases)
   {
      const AtomDataElementRow* element = AtomDataFindElement(c.label, 0);
      ASSERT_NE(element, nullptr) << c.label;
      EXPECT_EQ(element->atomicNumber, c.atomicNumber) << c.label;
      // A radius of 0 skips the radius search, while a bReal of 0 below requires a null neutron
      // row. The test is for inequality because real entries can be negative, such as -0.38 for
      // H1+.
      if (c.radius != 0.f)
      {
         const AtomDataRadiusRow* radius = AtomDataFindRadius(c.label, 0);
         ASSERT_NE(radius, nullptr) << c.label;
         EXPECT_FLOAT_EQ(radius->radius, c.radius) << c.label;
      }
      const AtomDataNeutronRow* neutron = AtomDataFindNeutron(c.label, 0);
      if (c.bReal == 0.f)
         EXPECT_EQ(neutron, nullptr) << c.label;
      else
      {
         ASSERT_NE(neutron, nullptr) << c.label;
         EXPECT_FLOAT_EQ(neutron->bReal, c.bReal) << c.label;
      }
   }
   // D has an element row of its own although its atomic number is 1, while the anomalous search
   // further down falls back to the row of H.
   EXPECT_STREQ(AtomDataFindElement("D", 0)->symbol, "D");
   EXPECT_STREQ(AtomDataFindElement("Cx", 0)->symbol, "C");
   EXPECT_EQ(AtomDataFindElement("X", 0), nullptr);
   EXPECT_EQ(AtomDataFindRadius("X", 0), nullptr);
   EXPECT_EQ(AtomDataFindNeutron("X", 0), nullptr);
   EXPECT_EQ(AtomDataFindNeutron("Es", 0), nullptr); // no Sears row past U
   EXPECT_STREQ(AtomDataFindAnomalous("D", 0)->label, "H");
   // The prefix rule alone gives Np the row of N; AnomalousAt refuses it.
   EXPECT_STREQ(AtomDataFindAnomalous("Np", 0)->label, "N");
}

// Tube names ignore case but must otherwise match in full. Unlike atom labels they are neither
// trimmed nor shortened, so "Cu " and "CuA" find nothing.
TEST(AtomicDataLookups, FindTubeWavelength)
{
   struct Case
   {
      const char* name;
      // 0 marks a name that must give no row.
      float wavelength;
   };
   const Case cases[] = {{"cua1", 1.54056f}, {"CuA1", 1.54056f}, {"CU", 1.5418f},
                         {"MoA2", 0.71359f}, {"Cu Ka", 0.f},     {"Cu ", 0.f},
                         {"", 0.f},          {"CuA", 0.f}};
   for (const Case& c : cases)
   {
      const AtomDataTubeRow* row = AtomDataFindTubeWavelength(c.name);
      if (c.wavelength == 0.f)
         EXPECT_EQ(row, nullptr) << c.name;
      else
      {
         ASSERT_NE(row, nullptr) << c.name;
         EXPECT_FLOAT_EQ(row->wavelength, c.wavelength) << c.name;
      }
   }
   EXPECT_EQ(AtomDataFindTubeWavelength(nullptr), nullptr);
}

// f' is the interpolated f1 minus the atomic number: Cu at 30000 eV has f1 = 29.2564, and taking
// off 29 leaves 0.2564.
TEST(AtomicDataLookups, AnomalousAt)
{
   // Expected values: linear interpolation of Henke et al. (1993) as done by
   // python3-periodictable's xray.scattering_factors, minus Z for f'.
   struct Case
   {
      const char* label;
      float energy;
      float fPrime;
      float fSecond;
   };
   const Case cases[] = {
       {"Cu", 8047.8f, -1.974523f, 0.607688f},
       {"Fe", 7000.f, -3.993655f, 0.495285f},
       {"Gd", 7243.f, -29.03234f, 11.54261f},
       {"U", 17166.f, -25.97879f, 4.416192f},
       {"Cu", 1000.f, -12.39255f, 16.20410f},
       {"Cu", 30000.f, 0.2564f, 0.472735f},     // the last point
       {"Cu", 29800.f, 0.258620f, 0.478868f},   // inside the last interval
       {"Fe3+", 7000.f, -3.993655f, 0.495285f}, // ions take the factors of the atom
       {"H", 29.5f, 0.074011f, 0.314180f},
   };
   for (const Case& c : cases)
   {
      float fPrime = 0.f, fSecond = 0.f;
      AtomDataAnomalousAt(c.label, c.energy, fPrime, fSecond);
      EXPECT_NEAR(fPrime, c.fPrime, 2e-3f) << c.label << " at " << c.energy << " eV";
      // The tolerance grows with the value, from about 1e-4 for small f'' to about 1.25e-3 for Gd
      // at 11.54.
      EXPECT_NEAR(fSecond, c.fSecond, 1e-4f * (1.f + c.fSecond))
          << c.label << " at " << c.energy << " eV";
   }
}

// Energies past the last point get no value, even half an eV past 30000, and neither do elements
// without a row of their own. The two outputs are judged separately, so f' can be missing while
// f'' is present.
TEST(AtomicDataLookups, AnomalousAtUncoveredGivesNoValue)
{
   struct Case
   {
      const char* label;
      float energy;
      bool fSecondCovered;
   };
   const Case cases[] = {
       {"Cu", 30000.5f, false},
       {"Cu", 1e6f, false},
       {"X", 8000.f, false},
       {"Np", 8000.f, false},
       {"Pu", 8000.f, false},
       {"Cm", 8000.f, false},
       {"", 8000.f, false},
       // f1 has no value below 29.3 eV for H: the interval (28.83, 29.30) eV
       // must not mix -9999 into f', while f'' is tabulated there.
       {"H", 29.0f, true},
       {"H", 15.f, true},
   };
   for (const Case& c : cases)
   {
      float fPrime = 0.f, fSecond = 0.f;
      AtomDataAnomalousAt(c.label, c.energy, fPrime, fSecond);
      EXPECT_EQ(fPrime, kAtomDataNoValue) << c.label << " at " << c.energy;
      // Requiring more than 0 also catches a call that leaves the output at its initial 0.
      if (c.fSecondCovered)
         EXPECT_GT(fSecond, 0.f) << c.label << " at " << c.energy;
      else
         EXPECT_EQ(fSecond, kAtomDataNoValue) << c.label << " at " << c.energy;
   }
   // H at 29.0 eV: f'' between 0.329484 (28.8337 eV) and 0.318616 (29.3 eV).
   float fPrime = 0.f, fSecond = 0.f;
   // Worked through: (29.3 - 29.0) / (29.3 - 28.8337) = 0.643, and 0.318616 + 0.643 x 0.010868 =
   // 0.325608.
   AtomDataAnomalousAt("H", 29.0f, fPrime, fSecond);
   EXPECT_NEAR(fSecond, 0.325608f, 1e-5f);
}

TEST(AtomicDataLookups, DeuteriumTakesTheAnomalousFactorsOfHydrogen)
{
   float hPrime, hSecond, dPrime, dSecond;
   AtomDataAnomalousAt("H", 8000.f, hPrime, hSecond);
   AtomDataAnomalousAt("D", 8000.f, dPrime, dSecond);
   // Exact equality is fair here because both labels lead to the same row and subtract the same
   // atomic number, 1. That subtraction is also why f' is close to 0 at this energy.
   EXPECT_EQ(hPrime, dPrime);
   EXPECT_EQ(hSecond, dSecond);
   EXPECT_NEAR(dPrime, 0.f, 1e-3f);
}

TEST(AtomicDataLookups, EnergyBelowTheFirstPointIsExtrapolated)
{
   // f'' of Cu from the first two points (10, 1.30088) and (10.1617, 1.33374).
   float fPrime, fSecond;
   AtomDataAnomalousAt("Cu", 5.f, fPrime, fSecond);
   // The slope is about 0.2032 per eV, so going 5 eV below the first point gives 1.30088 - 1.01608
   // = 0.2848.
   const float slope = (1.33374f - 1.30088f) / (10.1617f - 10.f);
   EXPECT_NEAR(fSecond, 1.30088f + slope * (5.f - 10.f), 1e-4f);
   // Extrapolation doesn't help f', since f1 has no value at the low end of the table.
   EXPECT_EQ(fPrime, kAtomDataNoValue);
}

TEST(AtomicDataLookups, Gauss5ValueAgainstWaasmaierKirfel)
{
   // Reference values from python3-periodictable's cromermann.fxrayatstol.
   struct Case
   {
      const char* label;
      float sinThetaOverLambda;
      float f;
   };
   for (const Case& c :
        {Case{"Fe", 0.f, 25.994603f}, Case{"Fe", 0.5f, 11.508485f}, Case{"O2-", 0.3f, 4.059278f}})
   {
      const AtomDataGauss5Row* row = AtomDataFindGauss5(c.label, 0);
      ASSERT_NE(row, nullptr);
      // The function takes the square of sin(theta)/lambda, so 0.5 is passed as 0.25. The
      // tolerance is relative, about 5e-4 for Fe at 0, where the factor is close to the 26
      // electrons of the atom.
      EXPECT_NEAR(AtomDataGauss5Value(*row, c.sinThetaOverLambda * c.sinThetaOverLambda), c.f,
                  2e-5f * c.f)
          << c.label;
   }
}
