// Rows, parameters, copies and the component bookkeeping of a Z-matrix
// molecule.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "ZTestHelpers.h"
#include "foundations/QuilmoreException.h"
#include "model/ZScatterer.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"

using namespace Quilmore;
using QuilmoreTest::AddMolecule;
using QuilmoreTest::AddPower;
using QuilmoreTest::CaptureStdout;

namespace
{
// Checks the bookkeeping that ties the rows of a Z-matrix molecule to its parameters, its
// scattering components and its clock. The tests rely on one layout: seven molecule parameters,
// then length, angle, dihedral and occupancy for each row, so row r starts at index 7 + 4r. A row
// without a scattering power keeps its four parameters but has no component, so row and component
// numbers can differ. Refused calls are checked by comparing the molecule's state with what it was
// before, and accepted changes by a later clock or a rebuilt component list.
const REAL kTwoPi = 6.2831855f;

// Names come in index order, so comparing the whole vector checks the number and the order of the
// parameters at once.
std::vector<std::string> ParameterNames(const RefinableObj& obj)
{
   std::vector<std::string> names;
   for (long i = 0; i < obj.GetNbPar(); ++i)
      names.push_back(obj.GetPar(i).GetName());
   return names;
}

class ZScattererTest : public ::testing::Test
{
protected:
   // The crystal is declared first because the initialisers below it use it, and members are
   // initialised in the order of declaration.
   std::unique_ptr<Crystal> crystal = QuilmoreTest::NewObliqueCrystal();
   ScatteringPowerAtom* carbon = AddPower(*crystal, "C");
   ScatteringPowerAtom* oxygen = AddPower(*crystal, "O");
   ZScatterer* molecule = AddMolecule(*crystal, "Mol", 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f);
};
} // namespace

TEST_F(ZScattererTest, NewMoleculeHasSevenParametersAndNoRows)
{
   EXPECT_EQ(molecule->GetClassName(), "ZScatterer");
   EXPECT_EQ(molecule->GetZAtomRegistry().GetName(), "List of ZAtoms");
   EXPECT_EQ(ParameterNames(*molecule),
             (std::vector<std::string>{"x", "y", "z", "Occupancy", "Phi", "Chi", "Psi"}));
   // Index 3 is the occupancy, which starts out fixed.
   EXPECT_TRUE(molecule->GetPar(3).IsFixed());
   for (int i : {0, 1, 2})
   {
      // The fractional position repeats with the cell, so x, y and z are periodic and carry no
      // limits.
      EXPECT_TRUE(molecule->GetPar(i).IsPeriodic());
      EXPECT_FALSE(molecule->GetPar(i).IsLimited());
   }
   for (int i : {4, 5, 6})
   {
      EXPECT_FLOAT_EQ(molecule->GetPar(i).GetPeriod(), kTwoPi);
      // The orientation angles are held in radians; 57.29578 is 180 / pi, the factor that shows
      // them in degrees.
      EXPECT_FLOAT_EQ(molecule->GetPar(i).GetHumanScale(), 57.29578f);
   }
   EXPECT_FLOAT_EQ(molecule->GetPar(4).GetValue(), 0.4f);
   EXPECT_EQ(molecule->GetNbComponent(), 0);
   EXPECT_EQ(molecule->GetScatteringComponentList().GetNbComponent(), 0);
   EXPECT_GE(gScattererRegistry.Find(*molecule), 0);
}

TEST_F(ZScattererTest, FirstRowMakesFourParametersOneComponentAndOneConsoleLine)
{
   // The line follows the console's number format, which an earlier report
   // line may have left in fixed notation: start from the default one.
   const std::ios::fmtflags consoleFlags = std::cout.flags();
   const std::streamsize consolePrecision = std::cout.precision();
   std::cout.flags(std::ios::fmtflags());
   std::cout.precision(6);
   CaptureStdout console;
   molecule->AddAtom("C1", carbon, 0, 0, 0, 0, 0, 0, 1);
   EXPECT_EQ(console.linesWithoutTracker(),
             std::vector<std::string>{"Added atom:0 : 0 : 0 : 0 : 0 : 0 : 0"});
   // EXPECT_EQ goes on after a failure, so the console format is restored for later tests even
   // when the line differs.
   std::cout.flags(consoleFlags);
   std::cout.precision(consolePrecision);
   const std::vector<std::string> names = ParameterNames(*molecule);
   EXPECT_EQ(std::vector<std::string>(names.begin() + 7, names.end()),
             (std::vector<std::string>{"Length0-0", "Angle0-0-0", "Dihed0-0-0-0", "Occupancy0"}));
   // Row 0 has no earlier row to refer to, so its length, angle and dihedral exist as parameters
   // but are not used.
   for (int i : {7, 8, 9})
      EXPECT_FALSE(molecule->GetPar(i).IsUsed());
   EXPECT_TRUE(molecule->GetPar(10).IsFixed());
   EXPECT_EQ(molecule->GetNbComponent(), 1);
   EXPECT_EQ(molecule->GetScatteringComponentList()(0).mpScattPow, carbon);
   EXPECT_EQ(molecule->GetComponentName(0), "C1");
}

TEST_F(ZScattererTest, RowParametersAreNamedAfterTheirReferences)
{
   QuilmoreTest::AddChain(*molecule, carbon, 3);
   CaptureStdout quiet;
   // The references 1, 0 and 2 are out of sequence on purpose: the expected names then show that
   // the order is row, bond, angle, dihedral.
   molecule->AddAtom("C3", carbon, 1, 1.54f, 0, 1.9f, 2, 1.0f, 1);
   const std::vector<std::string> names = ParameterNames(*molecule);
   EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
             (std::vector<std::string>{"Length3-1", "Angle3-1-0", "Dihed3-1-0-2", "Occupancy3"}));
   // The last row's parameters end the list: with four rows there are 7 + 4 * 4 = 23, so its
   // length is at index 19.
   const long first = molecule->GetNbPar() - 4;
   for (long i = first; i < first + 3; ++i)
      EXPECT_TRUE(molecule->GetPar(i).IsUsed());
   EXPECT_TRUE(molecule->GetPar(first + 1).IsPeriodic());
   // Row 2 uses its angle but not its dihedral.
   EXPECT_TRUE(molecule->GetPar(7 + 4 * 2 + 1).IsUsed());
   // A dihedral needs three earlier rows and row 2 has only two.
   EXPECT_FALSE(molecule->GetPar(7 + 4 * 2 + 2).IsUsed());
}

TEST_F(ZScattererTest, DummyRowShiftsTheComponentNumbering)
{
   CaptureStdout quiet;
   molecule->AddAtom("C0", carbon, 0, 0, 0, 0, 0, 0, 1);
   molecule->AddAtom("X1", nullptr, 0, 1.2f, 0, 0, 0, 0, 1);
   // The dummy row 1 can still serve as angle atom. Having no component, it makes row 2 component
   // 1.
   molecule->AddAtom("O2", oxygen, 0, 1.4f, 1, 1.5f, 0, 0, 0.5f);
   ASSERT_EQ(molecule->GetNbComponent(), 2);
   EXPECT_EQ(molecule->GetComponentName(0), "C0");
   EXPECT_EQ(molecule->GetComponentName(1), "O2");
   const ScatteringComponentList& list = molecule->GetScatteringComponentList();
   EXPECT_EQ(list(1).mpScattPow, oxygen);
   EXPECT_FLOAT_EQ(list(1).mOccupancy, 0.5f);
}

TEST_F(ZScattererTest, BondLengthLimitsFollowTheLengthWhenTheListIsRebuilt)
{
   CaptureStdout quiet;
   molecule->AddAtom("C0", carbon, 0, 0, 0, 0, 0, 0, 1);
   molecule->AddAtom("C1", carbon, 0, 1.54f, 0, 0, 0, 0, 1);
   RefinablePar& length = molecule->GetPar(7 + 4);
   EXPECT_EQ(length.GetName(), "Length1-0");
   // A newly added row gets the wide range from 1 to 5, whatever its length.
   EXPECT_FLOAT_EQ(length.GetMin(), 1);
   EXPECT_FLOAT_EQ(length.GetMax(), 5);
   EXPECT_TRUE(length.IsLimited());
   length.SetIsFixed(true);
   molecule->InitRefParList();
   // The parameter is fetched again because the earlier reference need not belong to the rebuilt
   // list.
   const RefinablePar& rebuilt = molecule->GetPar(7 + 4);
   // The rebuilt limits are 10 percent to each side of the current length, 1.386 and 1.694 for
   // 1.54.
   EXPECT_FLOAT_EQ(rebuilt.GetMin(), 0.9f * 1.54f);
   EXPECT_FLOAT_EQ(rebuilt.GetMax(), 1.1f * 1.54f);
   // Rebuilding the list also drops the fixed flag that was set above.
   EXPECT_FALSE(rebuilt.IsFixed());
}

TEST_F(ZScattererTest, EveryParameterClicksTheScattererClock)
{
   QuilmoreTest::AddChain(*molecule, carbon, 4);
   for (long i = 0; i < molecule->GetNbPar(); ++i)
   {
      // The clock is copied by value; a reference would follow the molecule's clock and never
      // compare as earlier.
      const RefinableObjClock before = molecule->GetClockScatterer();
      RefinablePar& parameter = molecule->GetPar(i);
      parameter.SetValue(parameter.GetValue() * 0.99f + 0.001f);
      EXPECT_TRUE(molecule->GetClockScatterer() > before) << parameter.GetName();
   }
}

TEST_F(ZScattererTest, CopyHasTheRowsComponentsAndParameterAttributes)
{
   CaptureStdout console;
   molecule->AddAtom("C0", carbon, 0, 0, 0, 0, 0, 0, 1);
   molecule->AddAtom("C1", carbon, 0, 1.5f, 0, 0, 0, 0, 1);
   molecule->AddAtom("X2", nullptr, 1, 1.0f, 0, 1.6f, 0, 0, 1);
   molecule->AddAtom("O3", oxygen, 1, 1.4f, 0, 1.9f, 2, 2.0f, 1);
   molecule->AddAtom("C4", carbon, 3, 1.3f, 1, 2.0f, 0, -1.0f, 0.7f);
   molecule->SetPivotAtomIndex(3);
   molecule->GetPar(0).SetIsFixed(true);
   // Index 19 is the length of row 3, 1.4, whose limits become 1.35 and 1.47. These differ from
   // the range given to a new row, so the copy has to carry them over instead of keeping what
   // adding the row sets.
   molecule->GetPar(7 + 4 * 3).SetLimitsRelative(-0.05f, 0.07f);
   // Discards the lines printed while the original was built, so that only those of the copy are
   // counted.
   console.clear();
   // The caller owns the copy, and the unique_ptr deletes it.
   std::unique_ptr<ZScatterer> copy(molecule->CreateCopy());
   long nbAddedLines = 0;
   for (const std::string& line : console.linesWithoutTracker())
      if (line.rfind("Added atom:", 0) == 0) ++nbAddedLines;
   // One line for each row, the dummy included, shows that the copy adds its rows anew.
   EXPECT_EQ(nbAddedLines, 5);
   EXPECT_EQ(copy->GetName(), "Mol");
   EXPECT_EQ(copy->GetZAtomRegistry().GetNb(), 5);
   EXPECT_EQ(copy->GetNbComponent(), 4);
   EXPECT_EQ(copy->GetPivotAtomIndex(), 3);
   EXPECT_EQ(ParameterNames(*copy), ParameterNames(*molecule));
   for (long i = 0; i < copy->GetNbPar(); ++i)
   {
      const RefinablePar& a = molecule->GetPar(i);
      const RefinablePar& b = copy->GetPar(i);
      EXPECT_EQ(a.IsFixed(), b.IsFixed()) << a.GetName();
      EXPECT_FLOAT_EQ(a.GetMin(), b.GetMin()) << a.GetName();
      EXPECT_FLOAT_EQ(a.GetMax(), b.GetMax()) << a.GetName();
      EXPECT_FLOAT_EQ(a.GetValue(), b.GetValue()) << a.GetName();
      // Each copy refers to its own stored values; with shared ones, moving a parameter of the
      // copy would move the original.
      EXPECT_NE(a.GetValuePointer(), b.GetValuePointer()) << a.GetName();
   }
   const auto original = QuilmoreTest::OrthonormalCoordinates(*molecule);
   const auto copied = QuilmoreTest::OrthonormalCoordinates(*copy);
   ASSERT_EQ(original.size(), copied.size());
   // The points are compared directly, without superposing, so the position, the orientation and
   // the pivot have to agree as well.
   for (std::size_t i = 0; i < original.size(); ++i)
      for (int k = 0; k < 3; ++k)
         EXPECT_FLOAT_EQ(original[i][k], copied[i][k]);
}

// Every reference must name an earlier row; a bad one changes nothing.
TEST_F(ZScattererTest, AddAtomRefusesReferencesOutsideTheEarlierRows)
{
   QuilmoreTest::AddChain(*molecule, carbon, 4);
   struct Case
   {
      // The next row would be row 4, so references from 0 to 3 are valid. The cases put a
      // reference to the row itself, a negative one or one past the end in different places.
      long bond, angle, dihed;
   } cases[] = {{4, 1, 0}, {-1, 1, 0}, {2, 7, 0}, {2, 1, 4}, {2, 1, -3}, {100000, 0, 0}};
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   for (const Case& c : cases)
   {
      const long nbPar = molecule->GetNbPar();
      // A row accepted with a bad reference would send the coordinates out
      // of the rows: stop here rather than go on to compute them.
      ASSERT_THROW(molecule->AddAtom("Bad", carbon, c.bond, 1.5f, c.angle, 1.9f, c.dihed, 1, 1),
                   QuilmoreException)
          << c.bond << " " << c.angle << " " << c.dihed;
      // Rows, parameters and components are counted separately, since a late refusal could leave
      // one of them already extended.
      EXPECT_EQ(molecule->GetZAtomRegistry().GetNb(), 4);
      EXPECT_EQ(molecule->GetNbPar(), nbPar);
      EXPECT_EQ(molecule->GetNbComponent(), 4);
      EXPECT_EQ(molecule->GetScatteringComponentList().GetNbComponent(), 4);
   }
   // The first rows: row 1 may only bond to row 0, row 0 only refer to 0.
   ZScatterer* other = AddMolecule(*crystal, "Other");
   ASSERT_THROW(other->AddAtom("A", carbon, 1, 0, 0, 0, 0, 0, 1), QuilmoreException);
   other->AddAtom("A", carbon, 0, 0, 0, 0, 0, 0, 1);
   // Row 1 naming row 1 refers to itself; only row 0 is earlier.
   ASSERT_THROW(other->AddAtom("B", carbon, 1, 1.5f, 0, 0, 0, 0, 1), QuilmoreException);
   EXPECT_EQ(other->GetZAtomRegistry().GetNb(), 1);
}

TEST_F(ZScattererTest, PivotOutsideTheRowsIsRefused)
{
   QuilmoreTest::AddChain(*molecule, carbon, 3);
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   EXPECT_THROW(molecule->SetPivotAtomIndex(3), QuilmoreException);
   EXPECT_THROW(molecule->SetPivotAtomIndex(-1), QuilmoreException);
   // Both refused calls leave the pivot at its initial row 0.
   EXPECT_EQ(molecule->GetPivotAtomIndex(), 0);
   const RefinableObjClock before = molecule->GetClockScatterer();
   molecule->SetPivotAtomIndex(2);
   EXPECT_EQ(molecule->GetPivotAtomIndex(), 2);
   EXPECT_TRUE(molecule->GetClockScatterer() > before);
}

// A row's new power reaches the components at once: turned dummy it stops
// scattering, given a power again it scatters with that power.
TEST_F(ZScattererTest, ChangingARowPowerRebuildsTheComponents)
{
   QuilmoreTest::AddChain(*molecule, carbon, 4);
   const ScatteringComponentList& before = molecule->GetScatteringComponentList();
   ASSERT_EQ(before.GetNbComponent(), 4);
   // The number is copied here because the reference to the list may show other contents once the
   // components are rebuilt.
   const REAL xOfRow3 = before(3).mX;
   const RefinableObjClock clock = molecule->GetClockScatterer();
   molecule->GetZAtomRegistry().GetObj(1).SetScatteringPower(nullptr);
   EXPECT_TRUE(molecule->GetClockScatterer() > clock);
   EXPECT_EQ(molecule->GetNbComponent(), 3);
   const ScatteringComponentList& dummy = molecule->GetScatteringComponentList();
   ASSERT_EQ(dummy.GetNbComponent(), 3);
   EXPECT_EQ(molecule->GetComponentName(1), "C2");
   // Row 3 moves from component 3 to component 2 but keeps its place: the dummy row 1 still counts
   // when later rows are positioned.
   EXPECT_FLOAT_EQ(dummy(2).mX, xOfRow3);
   molecule->GetZAtomRegistry().GetObj(1).SetScatteringPower(oxygen);
   const ScatteringComponentList& back = molecule->GetScatteringComponentList();
   ASSERT_EQ(back.GetNbComponent(), 4);
   // Row 1 gets its component back in row order, at index 1, and not appended at the end.
   EXPECT_EQ(back(1).mpScattPow, oxygen);
   // A later row still finds its component.
   CaptureStdout quiet;
   molecule->AddAtom("O4", oxygen, 3, 1.2f, 2, 2.0f, 1, 0.5f, 1);
   EXPECT_EQ(molecule->GetScatteringComponentList().GetNbComponent(), 5);
   EXPECT_EQ(molecule->GetScatteringComponentList()(4).mpScattPow, oxygen);
}

TEST_F(ZScattererTest, GlobalScatteringPowerSwitch)
{
   QuilmoreTest::AddChain(*molecule, carbon, 3);
   molecule->GetPar(0).SetIsFixed(true);
   // Switching off a molecule that is not switched on keeps the attributes.
   molecule->SetUseGlobalScatteringPower(false);
   // A call that changes nothing must not reset the parameters, which would lose the fixed flag on
   // x.
   EXPECT_TRUE(molecule->GetPar(0).IsFixed());
   // On: one component for the whole molecule, under its own power; no row
   // may be added. Off: one component per row again.
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   molecule->SetUseGlobalScatteringPower(true);
   EXPECT_TRUE(molecule->IsUsingGlobalScatteringPower());
   ASSERT_EQ(molecule->GetNbComponent(), 1);
   const ScatteringComponentList& whole = molecule->GetScatteringComponentList();
   // These assertions stop the test before the component and its power are used below.
   ASSERT_EQ(whole.GetNbComponent(), 1);
   ASSERT_NE(whole(0).mpScattPow, nullptr);
   EXPECT_EQ(whole(0).mpScattPow->GetName(), molecule->GetName() + "_Global");
   // The references 2, 1 and 0 are valid for row 3, so the refusal comes from the global power
   // being switched on.
   EXPECT_THROW(molecule->AddAtom("C9", carbon, 2, 1.5f, 1, 2.0f, 0, 1.0f, 1), QuilmoreException);
   molecule->SetUseGlobalScatteringPower(false);
   EXPECT_FALSE(molecule->IsUsingGlobalScatteringPower());
   EXPECT_EQ(molecule->GetNbComponent(), 3);
   EXPECT_EQ(molecule->GetScatteringComponentList()(2).mpScattPow, carbon);
}

TEST_F(ZScattererTest, OrientationSettersStoreTheValueAndClick)
{
   const RefinableObjClock before = molecule->GetClockScatterer();
   // Values are stored as given and not wrapped into one turn: 7.5 is above 2 pi and must not come
   // back as 1.217.
   molecule->SetPhi(7.5f);
   molecule->SetChi(-1);
   molecule->SetPsi(2);
   EXPECT_FLOAT_EQ(molecule->GetPhi(), 7.5f);
   EXPECT_FLOAT_EQ(molecule->GetChi(), -1);
   EXPECT_FLOAT_EQ(molecule->GetPsi(), 2);
   EXPECT_TRUE(molecule->GetClockScatterer() > before);
}

TEST_F(ZScattererTest, EndOptimizationDeletesTheMinimizer)
{
   EXPECT_EQ(molecule->GetZMoveMinimizer(), nullptr);
   // No optimisation was begun, so this call meets a null minimizer and has to leave it null.
   molecule->EndOptimization();
   EXPECT_EQ(molecule->GetZMoveMinimizer(), nullptr);
}

// The indexed row accessors refuse a row that does not exist instead of
// reading past the registry.
TEST_F(ZScattererTest, RowAccessorsRefuseMissingRows)
{
   QuilmoreTest::AddChain(*molecule, carbon, 4);
   // In the chain each row refers to the three rows just before it, nearest first: row 3 bonds to
   // 2, with angle atom 1 and dihedral atom 0.
   EXPECT_EQ(molecule->GetZBondAtom(3), 2);
   EXPECT_EQ(molecule->GetZAngleAtom(3), 1);
   EXPECT_EQ(molecule->GetZDihedralAngleAtom(3), 0);
   EXPECT_FLOAT_EQ(molecule->GetZBondLength(3), 1.5f);
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   // With four rows, 4 is the first index past the end; -1 and a very large index cover both sides
   // of the range.
   for (long i : {4L, -1L, 1000000L})
   {
      EXPECT_THROW(molecule->GetZBondAtom(i), QuilmoreException) << i;
      EXPECT_THROW(molecule->GetZAngleAtom(i), QuilmoreException) << i;
      EXPECT_THROW(molecule->GetZDihedralAngleAtom(i), QuilmoreException) << i;
      EXPECT_THROW(molecule->GetZBondLength(i), QuilmoreException) << i;
      EXPECT_THROW(molecule->GetZAngle(i), QuilmoreException) << i;
      EXPECT_THROW(molecule->GetZDihedralAngle(i), QuilmoreException) << i;
   }
}
