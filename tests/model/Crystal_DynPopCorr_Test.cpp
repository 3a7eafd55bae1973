// The crystal's component list and its dynamical occupancy correction.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundations/Debug.h"
#include "model/Crystal.h"
#include "support/CaptureStdout.h"
#include "support/NoCrash.h"
#include "support/TempDir.h"
#include "tests/model/CrystalTestHelpers.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
REAL Correction(const Crystal& crystal, long component)
{
   return crystal.GetScatteringComponentList()(component).mDynPopCorr;
}

std::unique_ptr<Crystal> CubicP1(double a = 10)
{
   return std::unique_ptr<Crystal>(NewCrystal(a, a, a, 90, 90, 90, "P1"));
}

// A power whose kind index is that of a whole molecule's power (200 or
// more), which the anti-bump tables do not hold.
class MoleculeKindPower : public ScatteringPowerAtom
{
public:
   explicit MoleculeKindPower(long kind) : ScatteringPowerAtom("molecule", "C", 1.0f)
   {
      mDynPopCorrIndex = kind;
   }
};
} // namespace

TEST(CrystalComponentList, ConcatenatesTheScatterersInRegistryOrder)
{
   auto crystal = CubicP1();
   ScatteringPowerAtom* oxygen = AddPower(*crystal, "O", "O");
   ScatteringPowerAtom* iron = AddPower(*crystal, "Fe", "Fe");
   AddAtom(*crystal, oxygen, 0.1, 0.2, 0.3, "O1");
   AddAtom(*crystal, iron, 0.5, 0.6, 0.7, "Fe1");
   const ScatteringComponentList& list = crystal->GetScatteringComponentList();
   ASSERT_EQ(list.GetNbComponent(), 2);
   EXPECT_EQ(list(0).mpScattPow, oxygen);
   EXPECT_FLOAT_EQ(list(0).mX, 0.1f);
   EXPECT_EQ(list(1).mpScattPow, iron);
   EXPECT_FLOAT_EQ(list(1).mZ, 0.7f);
   EXPECT_FLOAT_EQ(list(1).mOccupancy, 1.0f);
}

TEST(CrystalComponentList, IsRebuiltOnlyWhenAScattererChanged)
{
   auto crystal = CubicP1();
   ScatteringPowerAtom* oxygen = AddPower(*crystal, "O", "O");
   Atom* atom = AddAtom(*crystal, oxygen, 0.1, 0.2, 0.3, "O1");
   crystal->GetScatteringComponentList();
   const int savedLevel = gDebugLevel;
   auto countRebuilds = [&]()
   {
      CaptureStdout capture;
      gDebugLevel = 2;
      crystal->GetScatteringComponentList();
      gDebugLevel = savedLevel;
      const std::string text = capture.text();
      long count = 0;
      for (size_t at = text.find("Crystal::GetScatteringComponentList()"); at != std::string::npos;
           at = text.find("Crystal::GetScatteringComponentList()", at + 1))
         if (text.compare(at, 41, "Crystal::GetScatteringComponentList():End") != 0) ++count;
      return count;
   };
   EXPECT_EQ(countRebuilds(), 0);
   atom->SetX(0.4f);
   EXPECT_EQ(countRebuilds(), 1);
   EXPECT_EQ(countRebuilds(), 0);
   EXPECT_FLOAT_EQ(crystal->GetScatteringComponentList()(0).mX, 0.4f);
}

TEST(CrystalDynPopCorr, PartCases)
{
   {
      SCOPED_TRACE("one atom in P1");
      auto crystal = CubicP1();
      AddAtom(*crystal, AddPower(*crystal, "O", "O"), 0.3, 0.3, 0.3, "O1");
      EXPECT_FLOAT_EQ(Correction(*crystal, 0), 1.0f);
   }
   {
      SCOPED_TRACE("one atom at the origin in P-1");
      std::unique_ptr<Crystal> crystal(NewCrystal(10, 11, 12, 90, 90, 90, "P-1"));
      AddAtom(*crystal, AddPower(*crystal, "O", "O"), 0, 0, 0, "O1");
      EXPECT_FLOAT_EQ(Correction(*crystal, 0), 0.5f);
   }
   {
      SCOPED_TRACE("two like atoms 0.55 A apart");
      auto crystal = CubicP1();
      ScatteringPowerAtom* oxygen = AddPower(*crystal, "O", "O");
      AddAtom(*crystal, oxygen, 0.3, 0.3, 0.3, "O1");
      AddAtom(*crystal, oxygen, 0.355, 0.3, 0.3, "O2");
      EXPECT_NEAR(Correction(*crystal, 0), 1 / 1.5, 2e-3);
      EXPECT_NEAR(Correction(*crystal, 1), 1 / 1.5, 2e-3);
   }
   {
      // 16 A cell: 1/16 of the edge is exactly 1 A, also in fixed point.
      SCOPED_TRACE("two like atoms exactly 1.0 A apart");
      auto crystal = CubicP1(16);
      ScatteringPowerAtom* oxygen = AddPower(*crystal, "O", "O");
      AddAtom(*crystal, oxygen, 0.25, 0.25, 0.25, "O1");
      AddAtom(*crystal, oxygen, 0.3125, 0.25, 0.25, "O2");
      EXPECT_FLOAT_EQ(Correction(*crystal, 0), 1.0f);
      EXPECT_FLOAT_EQ(Correction(*crystal, 1), 1.0f);
   }
   {
      SCOPED_TRACE("two like atoms on top of each other, and an unlike one there too");
      auto crystal = CubicP1();
      ScatteringPowerAtom* oxygen = AddPower(*crystal, "O", "O");
      ScatteringPowerAtom* oxygenToo = AddPower(*crystal, "O2-", "O");
      ScatteringPowerAtom* iron = AddPower(*crystal, "Fe", "Fe");
      AddAtom(*crystal, oxygen, 0.3, 0.3, 0.3, "O1");
      AddAtom(*crystal, oxygenToo, 0.3, 0.3, 0.3, "O2");
      AddAtom(*crystal, iron, 0.3, 0.3, 0.3, "Fe1");
      // Same element through two power objects: one kind.
      EXPECT_FLOAT_EQ(Correction(*crystal, 0), 0.5f);
      EXPECT_FLOAT_EQ(Correction(*crystal, 1), 0.5f);
      EXPECT_FLOAT_EQ(Correction(*crystal, 2), 1.0f);
   }
}

TEST(CrystalDynPopCorr, OptionNoGivesOneAfterTheNextRebuild)
{
   std::unique_ptr<Crystal> crystal(NewCrystal(10, 11, 12, 90, 90, 90, "P-1"));
   Atom* atom = AddAtom(*crystal, AddPower(*crystal, "O", "O"), 0, 0, 0, "O1");
   EXPECT_FLOAT_EQ(Correction(*crystal, 0), 0.5f);
   crystal->SetUseDynPopCorr(0);
   // The choice applies from the next move; 0.02 A from the inversion
   // centre the copies still overlap fully.
   atom->SetX(0.001f);
   EXPECT_FLOAT_EQ(Correction(*crystal, 0), 1.0f);
   crystal->SetUseDynPopCorr(1);
   atom->SetX(0.002f);
   EXPECT_FLOAT_EQ(Correction(*crystal, 0), 0.5f);
}

namespace
{
struct SpecialPositionCase
{
   const char* symbol;
   double cell[6];
   double xyz[3];
   // Wyckoff position and its multiplicity, and the multiplicity of the
   // general position, as International Tables Volume A lists them.
   const char* site;
   int siteMultiplicity;
   int generalMultiplicity;
};

// Cells large enough that no copy of an atom lies within 1 A of another
// except where symmetry puts them on the same spot.
const SpecialPositionCase kSpecialPositions[] = {
    {"P-1", {10, 11, 12, 80, 95, 100}, {0, 0, 0}, "1a -1", 1, 2},
    {"P-1", {10, 11, 12, 80, 95, 100}, {0.5, 0, 0.5}, "1f -1", 1, 2},
    {"P-1", {10, 11, 12, 80, 95, 100}, {0.21, 0.32, 0.13}, "2i general", 2, 2},
    {"P2", {10, 11, 12, 90, 105, 90}, {0, 0.3, 0}, "1a 2", 1, 2},
    {"P2", {10, 11, 12, 90, 105, 90}, {0.5, 0.7, 0.5}, "1d 2", 1, 2},
    {"Pm", {10, 11, 12, 90, 105, 90}, {0.2, 0, 0.3}, "1a m", 1, 2},
    {"Pm", {10, 11, 12, 90, 105, 90}, {0.2, 0.5, 0.7}, "1b m", 1, 2},
    {"Pm", {10, 11, 12, 90, 105, 90}, {0.2, 0.3, 0.7}, "2c general", 2, 2},
    {"P21/c", {10, 11, 12, 90, 105, 90}, {0, 0, 0}, "2a -1", 2, 4},
    {"P21/c", {10, 11, 12, 90, 105, 90}, {0.5, 0, 0.5}, "2d -1", 2, 4},
    {"P21/c", {10, 11, 12, 90, 105, 90}, {0.2, 0.3, 0.1}, "4e general", 4, 4},
    {"R-3", {12, 12, 9, 90, 90, 120}, {0, 0, 0.2}, "6c 3", 6, 18},
    {"R-3", {12, 12, 9, 90, 90, 120}, {0, 0, 0}, "3a -3", 3, 18},
    {"R-3", {12, 12, 9, 90, 90, 120}, {0.5, 0, 0}, "9e -1", 9, 18},
    {"Fm-3m", {12, 12, 12, 90, 90, 90}, {0, 0, 0}, "4a m-3m", 4, 192},
    {"Fm-3m", {12, 12, 12, 90, 90, 90}, {0.25, 0.25, 0.25}, "8c -43m", 8, 192},
    {"Fm-3m", {12, 12, 12, 90, 90, 90}, {0.2, 0, 0}, "24e 4m.m", 24, 192},
    {"Fm-3m", {12, 12, 12, 90, 90, 90}, {0.15, 0.15, 0.15}, "32f .3m", 32, 192},
    {"Fm-3m", {12, 12, 12, 90, 90, 90}, {0, 0.11, 0.23}, "96j m..", 96, 192},
    {"Fm-3m", {12, 12, 12, 90, 90, 90}, {0.07, 0.25, 0.16}, "192l general", 192, 192},
};
} // namespace

TEST(CrystalDynPopCorr, AnAtomOnAPositionOfMultiplicityMOverKGetsOneOverK)
{
   for (const SpecialPositionCase& site : kSpecialPositions)
   {
      SCOPED_TRACE(::testing::Message() << site.symbol << " " << site.site << " at " << site.xyz[0]
                                        << "," << site.xyz[1] << "," << site.xyz[2]);
      std::unique_ptr<Crystal> crystal(NewCrystal(site.cell[0], site.cell[1], site.cell[2],
                                                  site.cell[3], site.cell[4], site.cell[5],
                                                  site.symbol));
      AddAtom(*crystal, AddPower(*crystal, "Na", "Na"), site.xyz[0], site.xyz[1], site.xyz[2],
              "Na1");
      // m/k copies of the general position's m coincide k at a time.
      ASSERT_EQ(crystal->GetSpaceGroup().GetNbSymmetrics(false, false), site.generalMultiplicity);
      EXPECT_NEAR(Correction(*crystal, 0),
                  static_cast<double>(site.siteMultiplicity) / site.generalMultiplicity, 1e-5);
   }
}

TEST(CrystalDynPopCorr, DummyAtomsAndMoleculeKindsNeitherCrashNorCount)
{
   auto crystal = CubicP1();
   ScatteringPowerAtom* oxygen = AddPower(*crystal, "O", "O");
   auto* molecule = new MoleculeKindPower(250);
   crystal->AddScatteringPower(molecule);
   AddAtom(*crystal, oxygen, 0.3, 0.3, 0.3, "O1");
   AddAtom(*crystal, nullptr, 0.3, 0.3, 0.3, "dummy");
   AddAtom(*crystal, molecule, 0.5, 0.5, 0.5, "M1");
   AddAtom(*crystal, molecule, 0.5, 0.5, 0.5, "M2");
   ASSERT_NO_CRASH(crystal->GetScatteringComponentList());
   EXPECT_FLOAT_EQ(Correction(*crystal, 0), 1.0f);
   EXPECT_FLOAT_EQ(Correction(*crystal, 1), 1.0f);
   // Whole molecules of one kind still merge in the correction.
   EXPECT_FLOAT_EQ(Correction(*crystal, 2), 0.5f);
   EXPECT_FLOAT_EQ(Correction(*crystal, 3), 0.5f);
}

TEST(CrystalDynPopCorr, AComponentWithoutNeighbourIsReportedAndCountsAsOne)
{
   std::unique_ptr<Crystal> crystal(NewCrystal(10, 11, 12, 90, 90, 90, "P-1"));
   AddAtom(*crystal, AddPower(*crystal, "O", "O"), 0, 0, 0, "O1");
   EXPECT_FLOAT_EQ(Correction(*crystal, 0), 0.5f);
   // A neighbour range of 0 A leaves out even the component's own copy.
   crystal->ResetDynPopCorr();
   CaptureStdout capture;
   crystal->CalcDynPopCorr(0.0f, 0.0f);
   const std::string console = capture.text();
   EXPECT_NE(console.find("Crystal::CalcDynPopCorr():no neighbors !0:0\n"), std::string::npos)
       << console;
   // The table, one row per retained position, then the same-kind rows.
   EXPECT_NE(console.find("    0.0000 \n"), std::string::npos) << console;
   EXPECT_NE(console.find("0 0\n"), std::string::npos) << console;
   EXPECT_EQ(crystal->GetScatteringComponentList()(0).mDynPopCorr, 1.0f);
}

TEST(CrystalDynPopCorr, EqualNeighbourAndMergeDistancesWeighEveryNeighbourOne)
{
   // With no fall-off range every neighbour closer than the common distance
   // counts fully: the inverted copy at the origin halves the atom.
   std::unique_ptr<Crystal> crystal(NewCrystal(10, 11, 12, 90, 90, 90, "P-1"));
   AddAtom(*crystal, AddPower(*crystal, "O", "O"), 0, 0, 0, "O1");
   crystal->GetScatteringComponentList();
   crystal->ResetDynPopCorr();
   crystal->CalcDynPopCorr(0.5f, 0.5f);
   const REAL correction = crystal->GetScatteringComponentList()(0).mDynPopCorr;
   EXPECT_FLOAT_EQ(correction, 0.5f);
}

// Two oxygens 0.1 Å apart merge into one site of weight 1/2 each; turning
// the correction off or on again, through the setter or through the
// option as a window does, must show in the next list.
TEST(CrystalDynPopCorr, FollowsTheOptionInBothDirections)
{
   auto crystal = CubicP1();
   ScatteringPowerAtom* oxygen = AddPower(*crystal, "O", "O");
   AddAtom(*crystal, oxygen, 0.50, 0.5, 0.5, "O1");
   AddAtom(*crystal, oxygen, 0.51, 0.5, 0.5, "O2");
   ASSERT_NEAR(Correction(*crystal, 0), 0.5f, 1e-3);

   crystal->SetUseDynPopCorr(0);
   EXPECT_FLOAT_EQ(Correction(*crystal, 0), 1.0f);
   crystal->SetUseDynPopCorr(1);
   EXPECT_NEAR(Correction(*crystal, 0), 0.5f, 1e-3);

   RefObjOpt& option = crystal->GetOptionRegistry().GetObj("Use Dynamical Occupancy Correction");
   option.SetChoice(0);
   EXPECT_FLOAT_EQ(Correction(*crystal, 1), 1.0f);
   option.SetChoice(1);
   EXPECT_NEAR(Correction(*crystal, 1), 0.5f, 1e-3);
}
