// The windows of atoms and atom types inside a crystal window: what they
// show, a change of an atom's type, of a type's element and of its colour.
#include "gui/wxAtom.h"
#include "gui/wxCrystal.h"
#include "gui/wxField.h"
#include "gui/wxScatteringPower.h"
#include "model/ZScatterer.h"

#include "CrystalWindowTestSupport.h"
#include "support/CaptureStdout.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <thread>

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Opens atoms and atom types inside a crystal window and checks their labels, layout and printed
// output, then changes types, elements and colours through the same buttons, menus and dialogs a
// user has. The central concern is that changing an atom's type, or calling Init on it, replaces
// its parameters, so the fields in its window must move to the new ones. Several tests therefore
// look up each field's value pointer in the atom, besides comparing texts. The fixture registers
// iron before oxygen, which fixes their indexes in the type dialog at 0 and 1.
std::string LabelOf(const WXField& field)
{
   // Goes through UTF-8 so that the comparison does not depend on the locale's narrow encoding.
   return std::string(field.GetTitle()->GetLabel().utf8_str());
}

std::string ShownIn(WXField& field)
{
   return TextOf(*FindChild<wxTextCtrl>(field));
}

class ScattererWindowTest : public CrystalWindowTest
{
protected:
   ScattererWindowTest()
       : crystal(NewCrystal("Spinel")), window(WindowOf(crystal)),
         iron(NewPower(crystal, "Fe", "Fe")), oxygen(NewPower(crystal, "Ox", "O"))
   {
   }
   // Declaring this overload hides the base class's WindowOf, which the constructor needs for the
   // crystal; the using declaration after it brings that one back.
   static WXAtom& WindowOf(Atom& atom) { return *dynamic_cast<WXAtom*>(atom.WXGet()); }
   using CrystalWindowTest::WindowOf;
   // The texts of an atom window's fields: x, y, z, occupancy.
   static std::vector<std::string> PositionShown(WXAtom& atomWindow)
   {
      std::vector<std::string> texts;
      // Read from the window's current list at each call, since a change of type may rebuild the
      // fields and alter their number: three for a dummy, four otherwise.
      for (WXFieldRefPar* field : atomWindow.GetPositionFields())
         texts.push_back(ShownIn(*field));
      return texts;
   }
   // Chooses the atom type of that index with the atom's button.
   static void ChangeType(WXAtom& atomWindow, int index)
   {
      // The script must exist before the button is pressed, as the dialog is answered during the
      // press.
      ScriptedDialogs dialogs;
      dialogs.AnswerChoice(index);
      PressButton(*FindChild<wxButton>(*atomWindow.GetScatteringPowerField()));
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].message, "Choose a new Scattering Power");
      EXPECT_EQ(dialogs.shown[0].size, wxDefaultSize);
   }

   // These references are initialised in the order of declaration: the window needs the crystal,
   // and the types are added once the window is there to show them.
   Crystal& crystal;
   WXCrystal& window;
   ScatteringPowerAtom& iron;
   ScatteringPowerAtom& oxygen;
};
} // namespace

TEST_F(ScattererWindowTest, ANewAtomShowsItsPlaceItsOccupancyAndItsType)
{
   CaptureStdout console;
   {
      ScriptedDialogs dialogs;
      // Adding an atom asks for its type; index 0 is iron, which the type field must show below.
      dialogs.AnswerChoice(0);
      PostMenu(window, ID_CRYSTAL_MENU_SCATT_ADDATOM);
   }
   // A cast to a reference throws if the new scatterer is not an atom, so the test fails here and
   // not on a bad window later.
   Atom& atom = dynamic_cast<Atom&>(crystal.GetScattererRegistry().GetObj(0));
   WXAtom& atomWindow = WindowOf(atom);
   EXPECT_EQ(LabelOf(*atomWindow.GetNameField()), "Atom");
   EXPECT_EQ(atomWindow.GetNameField()->GetTitle()->GetForegroundColour(), wxColour(0, 100, 0));
   ASSERT_EQ(atomWindow.GetPositionFields().size(), 4u);
   const char* const labels[4] = {"x:", "y:", "z:", "Occup:"};
   for (int i = 0; i < 4; ++i)
      EXPECT_EQ(LabelOf(*atomWindow.GetPositionFields()[i]), labels[i]);
   EXPECT_EQ(PositionShown(atomWindow),
             (std::vector<std::string>{"0.000000", "0.000000", "0.000000", "1.000000"}));
   // Having checked that the four fields share a row, the vertical check below needs only the
   // first of them.
   ExpectInOneRow(atomWindow.GetPositionFields());
   ExpectTopToBottom({atomWindow.GetNameField(), atomWindow.GetPositionFields()[0],
                      atomWindow.GetScatteringPowerField()});
   // Occupancy is the last field of the row, so if its right edge fits inside the window the
   // others do too.
   EXPECT_LE(atomWindow.GetPositionFields()[3]->GetScreenRect().GetRight(),
             atomWindow.GetScreenRect().GetRight())
       << "the window holds the row";
   EXPECT_EQ(LabelOf(*atomWindow.GetScatteringPowerField()), "Scattering Power:");
   EXPECT_EQ(atomWindow.GetScatteringPowerField()->GetValue(), "Fe");
   EXPECT_EQ(atomWindow.GetScatteringPowerField()->GetFieldId(), ID_WXATOM_SCATTPOW);
   // The four parameters are x, y, z and the occupancy. The printed name is the one a new atom
   // starts with.
   EXPECT_NE(console.text().find("Refinable Object:Change Me!, with 4 parameters"),
             std::string::npos);
}

TEST_F(ScattererWindowTest, AnotherTypeRelabelsTheAtomAndKeepsItsPlace)
{
   Atom& atom = NewAtom(crystal, 0.1f, 0.2f, 0.3f, "Fe1", iron);
   // Differs from the initial 1, so a type change that reset the occupancy would be caught.
   atom.SetOccupancy(0.5f);
   // Brings the fields up to date before the typing, so the pending x is the one edit that differs
   // from the model.
   crystal.UpdateDisplay();
   WXAtom& atomWindow = WindowOf(atom);
   // A typed x, not yet committed, goes in before the change.
   Type(*FindChild<wxTextCtrl>(*atomWindow.GetPositionFields()[0]), "0.15");
   // The atom held x = 0.1 and 0.15 is still pending. Were the edit not committed before the
   // change, the rebuilt parameters would carry 0.1 and the typed value would be lost.
   ChangeType(atomWindow, 1);
   EXPECT_EQ(atom.GetScatteringPower(), &oxygen);
   EXPECT_EQ(atom.GetName(), "Fe1");
   EXPECT_FLOAT_EQ(atom.GetX(), 0.15f);
   EXPECT_FLOAT_EQ(atom.GetY(), 0.2f);
   EXPECT_FLOAT_EQ(atom.GetOccupancy(), 0.5f);
   EXPECT_EQ(atomWindow.GetScatteringPowerField()->GetValue(), "Ox");
   // The fields show the atom's new parameters, and edit them.
   const std::vector<WXFieldRefPar*>& fields = atomWindow.GetPositionFields();
   ASSERT_EQ(fields.size(), 4u);
   // FindPar gives a position in the atom's present list, so a result of 0 or more proves that the
   // field refers to a live parameter. Matching texts alone could come from a stale one.
   for (WXFieldRefPar* field : fields)
      EXPECT_GE(atom.FindPar(field->GetRefPar()->GetValuePointer()), 0);
   EXPECT_EQ(PositionShown(atomWindow),
             (std::vector<std::string>{"0.150000", "0.200000", "0.300000", "0.500000"}));
   PumpEvents();
   ExpectInOneRow(fields);
   crystal.UpdateDisplay(); // the next update reads no replaced parameter
   // Field 1 is y. Typing into it shows that the rebuilt field also writes to the atom, and does
   // not merely display it.
   TypeAndEnter(*FindChild<wxTextCtrl>(*fields[1]), "0.25");
   EXPECT_FLOAT_EQ(atom.GetY(), 0.25f);
}

TEST_F(ScattererWindowTest, FieldsFollowAParameterListRebuiltElsewhere)
{
   Atom& atom = NewAtom(crystal, 0.1f, 0.2f, 0.3f, "Fe1", iron);
   WXAtom& atomWindow = WindowOf(atom);
   // Not through the window: the parameters the fields show are replaced.
   atom.Init(0.4f, 0.2f, 0.3f, "Fe1", &oxygen, 1);
   std::thread worker([&]() { crystal.UpdateDisplay(); }); // reads no field of the old list
   // The join comes before any events are handled, so the worker's update must neither wait for
   // the GUI thread nor touch the fields itself. The new x appears only once events are pumped.
   worker.join();
   ASSERT_TRUE(PumpUntil([&] { return PositionShown(atomWindow)[0] == "0.400000"; }));
   for (WXFieldRefPar* field : atomWindow.GetPositionFields())
      EXPECT_GE(atom.FindPar(field->GetRefPar()->GetValuePointer()), 0);
   atom.Init(0.6f, 0.2f, 0.3f, "Fe1", &iron, 1);
   // The same replacement, but refreshed from the GUI thread: the new text must be there on
   // return, with no pumping.
   crystal.UpdateDisplay();
   EXPECT_EQ(PositionShown(atomWindow)[0], "0.600000");
   // And the window dies cleanly on a list replaced once more.
   atom.Init(0.6f, 0.2f, 0.3f, "Fe1", &oxygen, 1);
   crystal.RemoveScatterer(&atom);
}

TEST_F(ScattererWindowTest, ADummyAtomShowsDummy)
{
   // A null type makes the atom a dummy, which has no occupancy to show.
   Atom* dummy = new Atom(0.5f, 0.5f, 0.5f, "X1", nullptr);
   crystal.AddScatterer(dummy);
   WXAtom& atomWindow = WindowOf(*dummy);
   EXPECT_EQ(atomWindow.GetScatteringPowerField()->GetValue(), "Dummy");
   EXPECT_EQ(atomWindow.GetPositionFields().size(), 3u) << "x, y, z: no occupancy";
   // Giving the dummy a real type must add the missing occupancy field, so the row grows from
   // three fields to four.
   ChangeType(atomWindow, 0);
   EXPECT_EQ(atomWindow.GetScatteringPowerField()->GetValue(), "Fe");
   EXPECT_EQ(atomWindow.GetPositionFields().size(), 4u);
}

TEST_F(ScattererWindowTest, EveryScattererWindowPrintsItsScatterer)
{
   NewAtom(crystal, 0, 0, 0, "O1", oxygen);
   crystal.AddScatterer(new ZScatterer("Water", &crystal, 0.5f, 0.5f, 0.5f, 0, 0, 0));
   // Starts after both scatterers were added, so what their first windows printed is not counted;
   // the text must come from the window made next.
   CaptureStdout console;
   // A second window of the crystal, made with its scatterers in place.
   GetCrystalRegistry().WXDelete();
   ASSERT_NE(crystal.WXCreate(page.page), nullptr);
   EXPECT_NE(console.text().find("Refinable Object:O1, with 4 parameters"), std::string::npos);
   EXPECT_NE(console.text().find("Refinable Object:Water, with 7 parameters"), std::string::npos);
   // This window was created directly from the crystal, so it is also removed through the crystal.
   crystal.WXDelete();
}

TEST_F(ScattererWindowTest, TheAtomTypesWindow)
{
   // The type's window already exists: it was made when the fixture added oxygen to a crystal with
   // an open window.
   WXScatteringPowerAtom& powerWindow = *dynamic_cast<WXScatteringPowerAtom*>(oxygen.WXGet());
   EXPECT_EQ(LabelOf(*powerWindow.GetNameField()), "ScatteringPowerAtom");
   EXPECT_EQ(powerWindow.GetNameField()->GetTitle()->GetForegroundColour(), wxColour(0, 200, 0));
   const std::vector<MenuShown> menus = MenusOf(*powerWindow.GetMenuBar());
   ASSERT_EQ(menus.size(), 1u);
   EXPECT_EQ(menus[0].title, "Colour");
   EXPECT_EQ(menus[0].buttonId, ID_WXOBJ_MENUBAR_BUTTON0);
   EXPECT_EQ(menus[0].items, (std::vector<MenuItemShown>{{"Set RGB Colour", 36, "", false}}));
   EXPECT_EQ(LabelOf(*powerWindow.GetSymbolField()), "Symbol:");
   EXPECT_EQ(powerWindow.GetSymbolField()->GetFieldId(), ID_WXSCATTPOWATOM_SYMBOL);
   EXPECT_EQ(ShownIn(*powerWindow.GetSymbolField()), "O");
   ASSERT_NE(powerWindow.GetBisoField(), nullptr);
   EXPECT_EQ(LabelOf(*powerWindow.GetBisoField()), "Biso:");
   EXPECT_EQ(ShownIn(*powerWindow.GetBisoField()), "1.000000");
   // Equal heights alone would allow an overlap, so the next check also puts Biso to the right of
   // the symbol's edge.
   EXPECT_EQ(powerWindow.GetSymbolField()->GetScreenRect().y,
             powerWindow.GetBisoField()->GetScreenRect().y)
       << "one row";
   EXPECT_GT(powerWindow.GetBisoField()->GetScreenRect().x,
             powerWindow.GetSymbolField()->GetScreenRect().GetRight());
   ExpectTopToBottom(
       {powerWindow.GetNameField(), powerWindow.GetMenuBar(), powerWindow.GetSymbolField()});
   // The second entry from the end is the symbol, which leaves Biso as the last child.
   EXPECT_EQ(powerWindow.GetChildList().Get(powerWindow.GetChildList().GetNb() - 2),
             powerWindow.GetSymbolField())
       << "the symbol, then Biso";
}

TEST_F(ScattererWindowTest, AnotherElementKeepsTheTypesNameAndBiso)
{
   PostMenu(window, ID_CRYSTAL_MENU_SCATT_ADDSCATTPOWATOM); // "Change me", H
   // The new type is appended to the registry, so it is found at the last index, after iron and
   // oxygen.
   ScatteringPowerAtom& power =
       dynamic_cast<ScatteringPowerAtom&>(crystal.GetScatteringPowerRegistry().GetObj(
           crystal.GetScatteringPowerRegistry().GetNb() - 1));
   WXScatteringPowerAtom& powerWindow = *dynamic_cast<WXScatteringPowerAtom*>(power.WXGet());
   EXPECT_EQ(ShownIn(*powerWindow.GetSymbolField()), "H");
   // A value other than the usual 1, so that a reset by the change of element would show.
   power.SetBiso(0.7f);
   // Kept as a value before the change, since the radius should follow the new element while the
   // name and Biso stay.
   const REAL hydrogenRadius = power.GetRadius();
   TypeAndEnter(*FindChild<wxTextCtrl>(*powerWindow.GetSymbolField()), "O");
   EXPECT_EQ(power.GetSymbol(), "O");
   EXPECT_EQ(power.GetName(), "Change me");
   // The cast to a const base selects the read-only GetBiso.
   EXPECT_FLOAT_EQ(static_cast<const ScatteringPower&>(power).GetBiso(), 0.7f);
   EXPECT_EQ(power.GetAtomicNumber(), 8);
   EXPECT_NE(power.GetRadius(), hydrogenRadius) << "the element's data";

   // A symbol the tables lack: the type stays, the field shows it again.
   ScriptedDialogs dialogs;
   // The refusal opens an error box, so its acknowledgement is queued before the symbol is typed.
   dialogs.AcknowledgeMessage();
   TypeAndEnter(*FindChild<wxTextCtrl>(*powerWindow.GetSymbolField()), "Xq");
   EXPECT_EQ(dialogs.shown.back().caption, "Error");
   EXPECT_EQ(power.GetSymbol(), "O");
   // The field must drop the rejected text and return to O, the element of the last accepted
   // change.
   EXPECT_EQ(ShownIn(*powerWindow.GetSymbolField()), "O");
}

TEST_F(ScattererWindowTest, TheColourDialogs)
{
   // Three different components, so that a mix-up between red, green and blue would be seen. They
   // are exact in binary and print briefly: 0.25 and 1.
   oxygen.SetColourRGB(0.25f, 0.5f, 1);
   WXScatteringPowerAtom& powerWindow = *dynamic_cast<WXScatteringPowerAtom*>(oxygen.WXGet());
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerText("0.9");
      dialogs.AnswerText("0.8");
      // Cancelling at the third question is the strictest case: two components have been accepted
      // by then, and neither may be applied.
      dialogs.CancelText();
      PostMenu(powerWindow, ID_WXSCATTPOWATOM_MENU_COLOUR_SETRGB);
      ASSERT_EQ(dialogs.shown.size(), 3u);
      EXPECT_EQ(dialogs.shown[0].message, "Red");
      EXPECT_EQ(dialogs.shown[0].caption, "Enter Red component (0.<r<1.)");
      EXPECT_EQ(dialogs.shown[0].choices[0], "0.25") << "\"%g\" of the current component";
      EXPECT_EQ(dialogs.shown[1].message, "Green");
      EXPECT_EQ(dialogs.shown[1].caption, "Enter Green component (0.<g<1.)");
      EXPECT_EQ(dialogs.shown[2].message, "Blue");
      EXPECT_EQ(dialogs.shown[2].caption, "Enter Blue component (0.<b<1.)");
      EXPECT_EQ(dialogs.shown[2].choices[0], "1");
   }
   // The new colour is set as a whole after the third answer, so red is still 0.25 and not the
   // typed 0.9.
   EXPECT_FLOAT_EQ(oxygen.GetColourRGB()[0], 0.25f) << "a cancel changes nothing";
   EXPECT_FLOAT_EQ(oxygen.GetColourRGB()[1], 0.5f);
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerText("0.9");
      dialogs.AnswerText("0.8");
      // With all three questions answered, the colour changes in one step to 0.9, 0.8, 0.1.
      dialogs.AnswerText("0.1");
      PostMenu(powerWindow, ID_WXSCATTPOWATOM_MENU_COLOUR_SETRGB);
   }
   EXPECT_FLOAT_EQ(oxygen.GetColourRGB()[0], 0.9f);
   EXPECT_FLOAT_EQ(oxygen.GetColourRGB()[1], 0.8f);
   EXPECT_FLOAT_EQ(oxygen.GetColourRGB()[2], 0.1f);
}
