// The windows of a Z-matrix molecule and of its rows: rows added through
// the "Atom" menu as a user answers its dialogs, relative limits, the pivot
// and the Fenske-Hall files.
#include "gui/wxField.h"
#include "gui/wxZScatterer.h"
#include "model/ZAtom.h"
#include "model/ZScatterer.h"

#include "CrystalWindowTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Builds a Z-matrix molecule row by row through its window's menu and checks the model, the row
// windows and the dialogs against each other. The fixture makes a crystal with a carbon and an
// oxygen power and an empty molecule; AddRow and SetLimits script the answers, post the command
// and keep the dialogs in shown. Tests that expect a refusal or a cancel script their own dialogs
// instead. Rows refer to earlier rows by index, from 0, so the order in which they are added
// matters. The last tests write the rows to a file, read them back, and check what a row holds
// once its window is gone.
std::string LabelOf(const WXField& field)
{
   return std::string(field.GetTitle()->GetLabel().utf8_str());
}

// Turns degrees into radians. The dialogs and fields use degrees while the model's angles are in
// radians, so 109.5 typed is about 1.911 stored.
constexpr double kDegree = M_PI / 180;

class ZScattererWindowTest : public CrystalWindowTest
{
protected:
   // Carbon is made before oxygen, which gives them the indices 0 and 1 that the type choices
   // below use. The molecule joins the crystal before its window is asked for.
   ZScattererWindowTest()
       : crystal(NewCrystal("Ethanol")), carbon(NewPower(crystal, "C", "C")),
         oxygen(NewPower(crystal, "O", "O"))
   {
      molecule = new ZScatterer("Ethanol", &crystal, 0.1f, 0.2f, 0.3f, 0, 0, 0);
      crystal.AddScatterer(molecule);
      window = dynamic_cast<WXZScatterer*>(molecule->WXGet());
   }
   ZAtom& Row(long i) { return molecule->GetZAtomRegistry().GetObj(i); }
   // The cast is dereferenced at once, so the row must exist and already have its window.
   WXZAtom& RowWindow(long i) { return *dynamic_cast<WXZAtom*>(Row(i).WXGet()); }

   // "Add an Atom": the power of that index, then for each earlier row
   // asked (bond, angle, dihedral) its reference and its value.
   void AddRow(int power, std::vector<std::pair<int, const char*>> references)
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerChoice(power);
      // Each pair queues a choice and then a text, in the order the dialogs open. For the third
      // row, {1, "1.43"} and {0, "109.5"} become choice 1, text 1.43, choice 0, text 109.5.
      for (const auto& reference : references)
      {
         dialogs.AnswerChoice(reference.first);
         dialogs.AnswerText(reference.second);
      }
      PostMenu(*window, ID_ZSCATT_MENU_ATOM_ADD);
      // Copied out because dialogs ends with this function, while the tests read the record
      // afterwards.
      shown = dialogs.shown;
   }
   // Ethanol's heavy atoms and one hydrogen-free dihedral: C1, C2, O3, C4.
   void AddFourRows()
   {
      // C2 is 1.54 from C1. O3 is 1.43 from C2, at 109.5 degrees with C1. C4 is 1.5 from O3, at
      // 110 degrees with C2 and a dihedral of 60 with C1. As each row names earlier ones, these
      // calls cannot be reordered.
      AddRow(0, {});
      AddRow(0, {{0, "1.54"}});
      AddRow(1, {{1, "1.43"}, {0, "109.5"}});
      AddRow(0, {{2, "1.5"}, {1, "110"}, {0, "60"}});
   }
   // Meant for values that are accepted: it queues no answer for an error message, so the tests of
   // refused values write their own script.
   void SetLimits(int menuId, const char* typed)
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerText(typed);
      PostMenu(*window, menuId);
      shown = dialogs.shown;
   }

   Crystal& crystal;
   ScatteringPowerAtom& carbon;
   ScatteringPowerAtom& oxygen;
   ZScatterer* molecule = nullptr;
   WXZScatterer* window = nullptr;
   // The dialogs of the latest AddRow or SetLimits call; the next call overwrites them.
   std::vector<ScriptedDialogs::Shown> shown;
};
} // namespace

TEST_F(ZScattererWindowTest, MenusItemsAndFields)
{
   // The constructor's cast yields null if the molecule has no window of this type, so this comes
   // before any use of it.
   ASSERT_NE(window, nullptr);
   EXPECT_EQ(LabelOf(*window->GetNameField()), "ZScatterer");
   EXPECT_EQ(window->GetNameField()->GetTitle()->GetForegroundColour(), wxColour(0, 100, 0));
   const std::vector<MenuShown> menus = MenusOf(*window->GetMenuBar());
   ASSERT_EQ(menus.size(), 3u);
   using Items = std::vector<MenuItemShown>;
   EXPECT_EQ(menus[0].title, "File");
   EXPECT_EQ(menus[0].buttonId, 10);
   // Comparing whole lists also catches an extra, missing or moved item.
   EXPECT_EQ(menus[0].items, (Items{{"Import Fenske-Hall Zmatrix", 74, "", false},
                                    {"Save as Fenske-Hall Zmatrix", 75, "", false}}));
   EXPECT_EQ(menus[1].title, "Parameters");
   EXPECT_EQ(menus[1].items,
             (Items{{"Fix all", 31, "", false},
                    {"Unfix all", 32, "", false},
                    {"Randomize Configuration", 33, "", false},
                    {"Set limits (relative) on all bondlengths", 70, "", false},
                    {"Set limits (relative) on all bond angles", 71, "", false},
                    {"Set limits (relative) on all dihedral angles", 72, "", false}}));
   EXPECT_EQ(menus[2].title, "Atom");
   EXPECT_EQ(menus[2].items,
             (Items{{"Add an Atom", 68, "", false}, {"Change Pivot Atom", 69, "", false}}));
   const char* const position[4] = {"x:", "y:", "z:", "Occup:"};
   ASSERT_EQ(window->GetPositionFields().size(), 4u);
   for (int i = 0; i < 4; ++i)
      EXPECT_EQ(LabelOf(*window->GetPositionFields()[i]), position[i]);
   // Index 1 is y, which the fixture set to 0.2; the field shows six decimals.
   EXPECT_EQ(TextOf(*FindChild<wxTextCtrl>(*window->GetPositionFields()[1])), "0.200000");
   const char* const orientation[3] = {"Phi:", "Chi:", "Psi:"};
   ASSERT_EQ(window->GetOrientationFields().size(), 3u);
   for (int i = 0; i < 3; ++i)
      EXPECT_EQ(LabelOf(*window->GetOrientationFields()[i]), orientation[i]);
   EXPECT_EQ(dynamic_cast<WXRegistry*>(window->GetZAtomRegistryWindow())->GetTitle()->GetLabel(),
             "List of ZAtoms");
   ExpectInOneRow(window->GetPositionFields());
   ExpectInOneRow(window->GetOrientationFields());
   // One field stands for each row of fields, as the two checks above have shown that the others
   // are beside it.
   ExpectTopToBottom({window->GetNameField(), window->GetPositionFields()[0],
                      window->GetOrientationFields()[0], window->GetZAtomRegistryWindow()});
}

TEST_F(ZScattererWindowTest, RowsZeroToThreeShowZeroToThreeCoordinates)
{
   AddRow(0, {});
   ASSERT_EQ(shown.size(), 1u) << "the first row asks only for its type";
   EXPECT_EQ(shown[0].message, "Choose an atom type (ScatteringPower):");
   AddRow(0, {{0, "1.54"}});
   // A row asks for its type, then for a reference and a value per coordinate, so row n opens 1 +
   // 2n dialogs: 1, 3, 5 and 7.
   ASSERT_EQ(shown.size(), 3u);
   EXPECT_EQ(shown[1].message, "Choose the bonded atom");
   EXPECT_EQ(shown[1].choices, (std::vector<std::string>{"ZAtom:C1"}));
   EXPECT_EQ(shown[1].size, wxDefaultSize);
   EXPECT_EQ(shown[2].message, "Enter bond length (Angstroems)");
   EXPECT_EQ(shown[2].caption, "Bond length");
   // The proposed text, not the 1.54 that was answered.
   EXPECT_EQ(shown[2].choices[0], "1.5");
   AddRow(1, {{1, "1.43"}, {0, "109.5"}});
   ASSERT_EQ(shown.size(), 5u);
   // Dialogs 1 and 2 are the bond's, as checked for the row before, so just the new pair is looked
   // at here, and again for the dihedral below.
   EXPECT_EQ(shown[3].message, "Angle Atom");
   EXPECT_EQ(shown[4].message, "Enter bond angle (degrees)");
   EXPECT_EQ(shown[4].caption, "Bond Angle");
   EXPECT_EQ(shown[4].choices[0], "110");
   AddRow(0, {{2, "1.5"}, {1, "110"}, {0, "60"}});
   ASSERT_EQ(shown.size(), 7u);
   EXPECT_EQ(shown[5].message, "Dihedral angle Atom");
   EXPECT_EQ(shown[6].message, "Enter dihedral angle (degrees)");
   EXPECT_EQ(shown[6].caption, "Dihedral Angle");
   EXPECT_EQ(shown[6].choices[0], "0");

   ASSERT_EQ(molecule->GetNbZAtom(), 4);
   // A name is the symbol of the type and the row's number from 1, so the oxygen at index 2 is O3.
   const char* const names[4] = {"C1", "C2", "O3", "C4"};
   for (long i = 0; i < 4; ++i)
   {
      EXPECT_EQ(Row(i).GetName(), names[i]);
      EXPECT_EQ(TextOf(*FindChild<wxTextCtrl>(*RowWindow(i).GetNameField())), names[i]);
      // Row i has i coordinates: none, then bond, then bond and angle, then bond, angle and
      // dihedral.
      EXPECT_EQ(RowWindow(i).GetCoordinateFields().size(), size_t(i)) << "row " << i;
   }
   EXPECT_EQ(RowWindow(2).GetScatteringPowerField()->GetValue(), "O");
   EXPECT_EQ(LabelOf(*RowWindow(2).GetScatteringPowerField()), "Type:");
   EXPECT_FLOAT_EQ(molecule->GetZAngle(2), REAL(109.5 * kDegree));
   EXPECT_FLOAT_EQ(molecule->GetZDihedralAngle(3), REAL(60 * kDegree));
   // Each field shows its own row's value, labelled with its reference.
   const std::vector<WXFieldRefPar*>& fourth = RowWindow(3).GetCoordinateFields();
   // The fourth row was added with the references 2, 1 and 0, which are O3, C2 and C1.
   EXPECT_EQ(LabelOf(*fourth[0]), "Bond(w/O3)");
   EXPECT_EQ(LabelOf(*fourth[1]), "Angle(w/C2)");
   EXPECT_EQ(LabelOf(*fourth[2]), "DihedralAngle(w/C1)");
   const auto valueShown = [](WXFieldRefPar* field)
   { return std::stod(TextOf(*FindChild<wxTextCtrl>(*field))); };
   EXPECT_NEAR(valueShown(fourth[0]), 1.5, 1e-5);
   // Angles go to radians and back before they are shown, so the tolerance is wider than for the
   // bond.
   EXPECT_NEAR(valueShown(fourth[1]), 110, 1e-4) << "degrees";
   EXPECT_NEAR(valueShown(fourth[2]), 60, 1e-4);
   // The third row's 1.43 differs from the fourth's 1.5, so a field tied to the wrong row would
   // show here.
   EXPECT_NEAR(valueShown(RowWindow(2).GetCoordinateFields()[0]), 1.43, 1e-5);
   // The rows' fields, made after their windows, are laid out in full.
   PumpEvents();
   // Starts at 1, as the first row has no coordinate fields.
   for (long i = 1; i < 4; ++i)
      ExpectInOneRow(RowWindow(i).GetCoordinateFields());
   ExpectTopToBottom({&RowWindow(0), &RowWindow(1), &RowWindow(2), &RowWindow(3)});
   // The last field must end inside its row's window, or it would be cut off.
   EXPECT_LE(RowWindow(3).GetCoordinateFields()[2]->GetScreenRect().GetRight(),
             RowWindow(3).GetScreenRect().GetRight());
   // And edits it.
   TypeAndEnter(*FindChild<wxTextCtrl>(*RowWindow(1).GetCoordinateFields()[0]), "1.52");
   EXPECT_FLOAT_EQ(molecule->GetZBondLength(1), 1.52f);
   // The neighbouring row keeps its length, so the edit reached the second row alone.
   EXPECT_FLOAT_EQ(molecule->GetZBondLength(2), 1.43f);
}

TEST_F(ZScattererWindowTest, EqualReferenceAtomsAreRefused)
{
   AddRow(0, {});
   AddRow(0, {{0, "1.54"}});
   ScriptedDialogs dialogs;
   // Type O, bonded to row 0, with row 0 again as the angle atom. The script also answers the
   // angle's value before it acknowledges the message.
   dialogs.AnswerChoice(1);
   dialogs.AnswerChoice(0);
   dialogs.AnswerText("1.43");
   dialogs.AnswerChoice(0); // the angle atom is the bond atom
   dialogs.AnswerText("109.5");
   dialogs.AcknowledgeMessage();
   PostMenu(*window, ID_ZSCATT_MENU_ATOM_ADD);
   EXPECT_EQ(dialogs.shown.back().caption, "Whooops");
   EXPECT_EQ(dialogs.shown.back().message, "Bond, angle an dihedral atoms *must* be different");
   EXPECT_EQ(molecule->GetNbZAtom(), 2);

   // The same row with different references is accepted, which gives the three rows that a
   // dihedral needs.
   AddRow(1, {{1, "1.43"}, {0, "109.5"}});
   ScriptedDialogs dihedral;
   dihedral.AnswerChoice(0);
   // Bond to row 2, angle with row 1, dihedral with row 2 again. The typed values do not matter,
   // as the references alone are at fault.
   for (int reference : {2, 1, 2}) // the dihedral atom is the bond atom
   {
      dihedral.AnswerChoice(reference);
      dihedral.AnswerText("1");
   }
   dihedral.AcknowledgeMessage();
   PostMenu(*window, ID_ZSCATT_MENU_ATOM_ADD);
   EXPECT_EQ(dihedral.shown.back().caption, "Whooops");
   EXPECT_EQ(molecule->GetNbZAtom(), 3);
}

TEST_F(ZScattererWindowTest, ACancelledStepAddsNoRow)
{
   AddRow(0, {});
   // With one row present, adding another opens three dialogs. Step 0 cancels the type, step 1 the
   // bonded atom after a type was chosen, and step 2 the bond length after both choices.
   for (int cancelAt = 0; cancelAt < 3; ++cancelAt)
   {
      ScriptedDialogs dialogs;
      if (cancelAt == 0) dialogs.CancelChoice();
      if (cancelAt >= 1) dialogs.AnswerChoice(0);
      if (cancelAt == 1) dialogs.CancelChoice();
      if (cancelAt == 2)
      {
         dialogs.AnswerChoice(0);
         dialogs.CancelText();
      }
      PostMenu(*window, ID_ZSCATT_MENU_ATOM_ADD);
   }
   EXPECT_EQ(molecule->GetNbZAtom(), 1);
}

TEST_F(ZScattererWindowTest, RelativeLimitsAroundTheCurrentValues)
{
   AddFourRows();
   SetLimits(ID_ZSCATT_MENU_PAR_LIMITS_ANGLE, "5");
   ASSERT_EQ(shown.size(), 1u);
   EXPECT_EQ(shown[0].caption, "Set limits (relative) for bond angles");
   EXPECT_EQ(shown[0].message, "Enter maximum shift in Degrees\n The limits are taken "
                               "symmetrically around current position:\n X0-l < X < X0+l ");
   EXPECT_EQ(shown[0].choices[0], ".1");
   // Bond angles start at the third row. Typing 5 gives 104.5 to 114.5 degrees around 109.5, and
   // 105 to 115 around the fourth row's 110.
   for (long i = 2; i < 4; ++i)
   {
      // The index matches the row, as the bond at 1 and the dihedral at 3 below show. The human
      // values are in degrees, the unit that was typed.
      const RefinablePar& angle = *FindParOfType(*molecule, gpRefParTypeBondAngles, i);
      EXPECT_TRUE(angle.IsLimited());
      EXPECT_NEAR(angle.GetHumanMin(), angle.GetHumanValue() - 5, 1e-3);
      EXPECT_NEAR(angle.GetHumanMax(), angle.GetHumanValue() + 5, 1e-3);
   }
   SetLimits(ID_ZSCATT_MENU_PAR_LIMITS_BOND, "0.05");
   EXPECT_EQ(shown[0].caption, "Set limits (relative) for bondlengths");
   EXPECT_EQ(shown[0].message, "Enter maximum shift in Angstroems\n The limits are taken "
                               "symmetrically around current position:\n X0-l < X < X0+l ");
   const RefinablePar& bond = *FindParOfType(*molecule, gpRefParTypeBondLengths, 1);
   EXPECT_NEAR(bond.GetMin(), 1.54 - 0.05, 1e-5);
   EXPECT_NEAR(bond.GetMax(), 1.54 + 0.05, 1e-5);
   SetLimits(ID_ZSCATT_MENU_PAR_LIMITS_DIHEDRAL, "10");
   EXPECT_EQ(shown[0].caption, "Set limits (relative) for dihedral angles");
   const RefinablePar& dihedral = *FindParOfType(*molecule, gpRefParTypeDihedralAngles, 3);
   // The fourth row's dihedral is 60, so a shift of 10 gives 50 to 70.
   EXPECT_NEAR(dihedral.GetHumanMin(), 50, 1e-3);
   EXPECT_NEAR(dihedral.GetHumanMax(), 70, 1e-3);
}

TEST_F(ZScattererWindowTest, ALimitThatIsNotPositiveChangesNothing)
{
   AddFourRows();
   // Text that is no number is refused with the same message as zero and a negative value.
   for (const char* typed : {"0", "abc", "-2"})
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerText(typed);
      dialogs.AcknowledgeMessage();
      PostMenu(*window, ID_ZSCATT_MENU_PAR_LIMITS_ANGLE);
      EXPECT_EQ(dialogs.shown.back().caption, "Whooops");
      EXPECT_EQ(dialogs.shown.back().message, "Limit must be > 0 !");
   }
   {
      ScriptedDialogs dialogs;
      dialogs.CancelText();
      PostMenu(*window, ID_ZSCATT_MENU_PAR_LIMITS_BOND);
   }
   // Angles of new rows have no limits, so a refused value that was applied after all would show
   // here.
   EXPECT_FALSE(FindParOfType(*molecule, gpRefParTypeBondAngles, 2)->IsLimited());
   // Had the cancelled command set limits, the minimum would lie just below 1.54 instead.
   EXPECT_NEAR(FindParOfType(*molecule, gpRefParTypeBondLengths, 1)->GetMin(), 1, 1e-6)
       << "the bond length's limits of a new row";
}

TEST_F(ZScattererWindowTest, ThePivotAtom)
{
   AddFourRows();
   ScriptedDialogs dialogs;
   // Index 2 in the list is O3, and the pivot index counts rows in the same way.
   dialogs.AnswerChoice(2);
   PostMenu(*window, ID_ZSCATT_MENU_ATOM_CHANGEPIVOT);
   EXPECT_EQ(dialogs.shown[0].message, "Choose the new Pivot atom");
   EXPECT_EQ(dialogs.shown[0].choices,
             (std::vector<std::string>{"ZAtom:C1", "ZAtom:C2", "ZAtom:O3", "ZAtom:C4"}));
   EXPECT_EQ(molecule->GetPivotAtomIndex(), 2);
}

TEST_F(ZScattererWindowTest, ARowsTypeButtonAndADummyRow)
{
   AddFourRows();
   // Added to the model directly, with no type. It is bonded to row 3 at 1.0, has an angle of 1.9
   // radians with row 2 and a dihedral of 0 with row 1.
   molecule->AddAtom("X5", nullptr, 3, 1.0f, 2, 1.9f, 1, 0, 1);
   // The row did not come through the menu, so the display is brought up to date before its window
   // is read.
   crystal.UpdateDisplay();
   EXPECT_EQ(RowWindow(4).GetScatteringPowerField()->GetValue(), "Dummy");
   // Three is the most a row shows: the fifth row has a bond, an angle and a dihedral like the
   // fourth.
   EXPECT_EQ(RowWindow(4).GetCoordinateFields().size(), 3u);
   ScriptedDialogs dialogs;
   dialogs.AnswerChoice(1);
   PressButton(*FindChild<wxButton>(*RowWindow(0).GetScatteringPowerField()));
   EXPECT_EQ(dialogs.shown[0].message, "Choose a new Scattering Power");
   // Compares addresses: the row must use the fixture's own oxygen, not another power with the
   // same symbol.
   EXPECT_EQ(Row(0).GetScatteringPower(), &oxygen);
   EXPECT_EQ(RowWindow(0).GetScatteringPowerField()->GetValue(), "O");
}

TEST_F(ZScattererWindowTest, AFenskeHallExportReadsBackAsTheSameRows)
{
   AddFourRows();
   const std::string path = workingDir.file("ethanol.fhz");
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerFile(path);
      PostMenu(*window, ID_ZSCATT_MENU_FILE_EXPORT_FHZ);
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].message, "Choose a file");
      EXPECT_EQ(dialogs.shown[0].caption, "*.fhz");
      EXPECT_EQ(dialogs.shown[0].style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
   }
   // An empty molecule in the same crystal, so whatever rows it has after the import came from the
   // file.
   ZScatterer* fresh = new ZScatterer("Fresh", &crystal, 0, 0, 0, 0, 0, 0);
   crystal.AddScatterer(fresh);
   WXZScatterer& freshWindow = *dynamic_cast<WXZScatterer*>(fresh->WXGet());
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerFile(path);
      PostMenu(freshWindow, ID_ZSCATT_MENU_FILE_IMPORT_FHZ);
      EXPECT_EQ(dialogs.shown[0].style, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
   }
   ASSERT_EQ(fresh->GetNbZAtom(), 4);
   for (long i = 0; i < 4; ++i)
   {
      // Adds the row index to any failure message in this pass of the loop.
      SCOPED_TRACE(i);
      const ZAtom& row = fresh->GetZAtomRegistry().GetObj(i);
      // Compared by symbol, so the import is not required to pick the very same power object.
      EXPECT_EQ(row.GetScatteringPower()->GetSymbol(), Row(i).GetScatteringPower()->GetSymbol());
      // A bond has a meaning from the second row on, an angle from the third and a dihedral from
      // the fourth, hence the growing bounds here and below.
      if (i > 0) EXPECT_EQ(row.GetZBondAtom(), Row(i).GetZBondAtom());
      if (i > 1) EXPECT_EQ(row.GetZAngleAtom(), Row(i).GetZAngleAtom());
      if (i > 2) EXPECT_EQ(row.GetZDihedralAngleAtom(), Row(i).GetZDihedralAngleAtom());
      // The values have passed through text, so they are compared with a tolerance; for the angles
      // 1e-4 radian is about 0.006 degree.
      if (i > 0) EXPECT_NEAR(row.GetZBondLength(), Row(i).GetZBondLength(), 1e-4);
      if (i > 1) EXPECT_NEAR(row.GetZAngle(), Row(i).GetZAngle(), 1e-4);
      if (i > 2) EXPECT_NEAR(row.GetZDihedralAngle(), Row(i).GetZDihedralAngle(), 1e-4);
      const WXZAtom& rowWindow = *dynamic_cast<WXZAtom*>(row.WXGet());
      EXPECT_EQ(rowWindow.GetCoordinateFields().size(), size_t(i)) << "the rows show their fields";
   }
}

TEST_F(ZScattererWindowTest, AFileThatCannotBeReadIsReported)
{
   ScriptedDialogs dialogs;
   dialogs.AnswerFile(workingDir.file("no-such.fhz"));
   dialogs.AcknowledgeMessage();
   PostMenu(*window, ID_ZSCATT_MENU_FILE_IMPORT_FHZ);
   // Runs the event loop until the script is used up, as the message may open after PostMenu has
   // returned.
   ASSERT_TRUE(PumpUntil([&] { return dialogs.ScriptDone(); }));
   EXPECT_EQ(dialogs.shown.back().caption, "Error");
   EXPECT_NE(dialogs.shown.back().message.find(
                 "WXZScatterer::OnMenuImportZMatrix() : Error opening file for input:"),
             std::string::npos);
   EXPECT_EQ(molecule->GetNbZAtom(), 0);
}

TEST_F(ZScattererWindowTest, ARowsWindowTellsTheRowWhenItDies)
{
   // A molecule whose window is on the page, outside any registry window.
   ZScatterer* alone = new ZScatterer("Alone", &crystal, 0, 0, 0, 0, 0, 0);
   alone->AddAtom("C1", &carbon, 0, 0, 0, 0, 0, 0, 1);
   // Bonded to row 0 at 1.5; the angle and dihedral arguments have no meaning for a second row.
   alone->AddAtom("C2", &carbon, 0, 1.5f, 0, 0, 0, 0, 1);
   // Creating the molecule's window also creates the rows' windows, which the next checks rely on.
   ASSERT_NE(alone->WXCreate(page.page), nullptr);
   const ZAtom& second = alone->GetZAtomRegistry().GetObj(1);
   ASSERT_NE(second.WXGet(), nullptr);
   EXPECT_EQ(dynamic_cast<WXZAtom*>(second.WXGet())->GetCoordinateFields().size(), 1u);
   // Deletes the windows while the molecule and its rows live on, so second is still valid. Each
   // row must have dropped its pointer, or WXGet would return a destroyed window.
   alone->WXDelete();
   EXPECT_EQ(second.WXGet(), nullptr);
   EXPECT_EQ(alone->GetZAtomRegistry().GetObj(0L).WXGet(), nullptr);
   // This molecule was never added to the crystal, so the test deletes it itself, after its
   // window.
   delete alone;
}
