// The crystal window: what it shows, its space group, its text output and
// the frame of its 3D view.
#include "gui/wxCrystal.h"
#include "gui/wxField.h"
#include "gui/wxRefinableObj.h"

#include "CrystalWindowTestSupport.h"
#include "support/CaptureStdout.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <fstream>
#include <sstream>

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Goes through the field's static-text title, so it reads the caption as the user sees it and not
// the value beside it. The conversion to UTF-8 allows a plain comparison with the literals below.
std::string LabelOf(const WXField& field)
{
   return std::string(field.GetTitle()->GetLabel().utf8_str());
}

// Reads the whole file through its stream buffer, line ends included. A file that cannot be opened
// gives an empty string and no error, so a save that wrote nothing shows up as a failed comparison
// in the caller.
std::string FileText(const std::string& path)
{
   std::ifstream file(path);
   std::stringstream text;
   text << file.rdbuf();
   return text.str();
}

// The frames whose parent is the window: the 3D views it opened.
std::vector<wxFrame*> FramesOf(wxWindow& window)
{
   std::vector<wxFrame*> frames;
   for (wxWindow* child : window.GetChildren())
      if (wxFrame* frame = dynamic_cast<wxFrame*>(child))
         if (!frame->IsBeingDeleted()) frames.push_back(frame);
   // A closed frame stays among its parent's children until wxWidgets carries out the pending
   // deletion, hence the IsBeingDeleted test: without it a view just closed would still be
   // counted.
   return frames;
}

// Adds nothing to the fixture; it only gives the tests of captions, ids and order a suite name of
// their own.
class CrystalWindowTexts : public CrystalWindowTest
{
};
} // namespace

TEST_F(CrystalWindowTexts, MenusItemsAndIds)
{
   WXCrystal& window = WindowOf(NewCrystal());
   const std::vector<MenuShown> menus = MenusOf(*window.GetMenuBar());
   // Stops the test here if the count differs, since the loop and the item checks index menus 0 to
   // 3.
   ASSERT_EQ(menus.size(), 4u);
   const char* const titles[4] = {"File", "Parameters", "Scatterers", "Display"};
   for (int i = 0; i < 4; ++i)
   {
      EXPECT_EQ(menus[i].title, titles[i]);
      // The buttons' ids must be consecutive from BUTTON0: "Scatterers", the third menu, has
      // BUTTON0 + 2.
      EXPECT_EQ(menus[i].buttonId, ID_WXOBJ_MENUBAR_BUTTON0 + i);
   }
   using Items = std::vector<MenuItemShown>;
   // The item ids are written as numbers, so renumbering the constants fails here even though the
   // code would still compile. Whole vectors are compared: an extra, missing or moved item fails
   // too, and the order is that of the menu, not of the ids (43 comes before 31).
   EXPECT_EQ(menus[0].items, (Items{{"Save as text", 39, "", false}}));
   EXPECT_EQ(menus[1].items, (Items{{"Add Antibump distance", 43, "", false},
                                    {"Fix all", 31, "", false},
                                    {"Unfix all", 32, "", false},
                                    {"Randomize Configuration", 33, "", false}}));
   EXPECT_EQ(menus[2].items, (Items{{"Add Atomic Scattering Power", 45, "", false},
                                    {"Remove Scattering Power", 44, "", false},
                                    {"Add Atom", 46, "", false},
                                    {"Add Z-Matrix Scatterer", 47, "", false},
                                    {"Add Tetrahedron", 48, "", false},
                                    {"Add Octahedron", 49, "", false},
                                    {"Add Triangle Plane", 50, "", false},
                                    {"Add Square Plane", 51, "", false},
                                    {"Add Cube", 52, "", false},
                                    {"Add Antiprism Tetragonal", 53, "", false},
                                    {"Add Prism Trigonal", 54, "", false},
                                    {"Add Icosahedron", 55, "", false},
                                    {"Remove Scatterer", 56, "", false},
                                    {"Duplicate Scatterer", 57, "", false}}));
   EXPECT_EQ(menus[3].items, (Items{{"3D Display", 41, "", false}}));
}

TEST_F(CrystalWindowTexts, FieldsAndSubWindowsInOrder)
{
   WXCrystal& window = WindowOf(NewCrystal("Rutile"));
   EXPECT_EQ(LabelOf(*window.GetNameField()), "Crystal");
   EXPECT_EQ(window.GetNameField()->GetTitle()->GetForegroundColour(), wxColour(255, 0, 0));
   EXPECT_EQ(TextOf(*FindChild<wxTextCtrl>(*window.GetNameField())), "Rutile");
   const char* const labels[6] = {"a:", "b:", "c:", "alpha:", "beta:", "gamma:"};
   // Only the first six characters are compared further down, so "90.000002" counts as "90.000".
   // The angles are kept in radians in single precision, and the last digits after conversion to
   // degrees are rounding noise.
   const char* const values[6] = {"10.000000", "10.000000", "10.000000",
                                  "90.000002", "90.000002", "90.000002"};
   for (int i = 0; i < 6; ++i)
   {
      EXPECT_EQ(LabelOf(*window.GetLatticeField(i)), labels[i]);
      // Compares addresses: the field must edit the crystal's own parameter i, not one that
      // happens to hold the same value. Three equal lengths and three equal angles would hide a
      // mix-up if only the text were checked.
      EXPECT_EQ(window.GetLatticeField(i)->GetRefPar(), &window.GetCrystal().GetPar(i));
      const std::string shown = TextOf(*FindChild<wxTextCtrl>(*window.GetLatticeField(i)));
      EXPECT_EQ(shown.substr(0, 6), std::string(values[i]).substr(0, 6)) << labels[i];
   }
   EXPECT_EQ(LabelOf(*window.GetSpaceGroupField()), "SpaceGroup:");
   EXPECT_EQ(window.GetSpaceGroupField()->GetFieldId(), ID_CRYSTAL_SPACEGROUP);
   EXPECT_EQ(TextOf(*FindChild<wxTextCtrl>(*window.GetSpaceGroupField())), "P1");
   EXPECT_EQ(
       dynamic_cast<WXRegistry*>(window.GetScatteringPowerRegistryWindow())->GetTitle()->GetLabel(),
       "List of Crystal ScatteringPowers");
   EXPECT_EQ(dynamic_cast<WXRegistry*>(window.GetScattererRegistryWindow())->GetTitle()->GetLabel(),
             "List of Crystal Scatterers");

   // The child list: menu bar, the two options, a to gamma, the space
   // group, then the atom types and the scatterers.
   const WXQuilObjBasicList& children = window.GetChildList();
   // One menu bar, two options, six cell fields, one space group and two registries make 12. The
   // indices up to 11 below depend on it.
   ASSERT_EQ(children.GetNb(), 12);
   EXPECT_EQ(children.Get(0), window.GetMenuBar());
   EXPECT_EQ(LabelOf(*dynamic_cast<WXField*>(children.Get(1))),
             "Use Dynamical Occupancy Correction");
   EXPECT_EQ(LabelOf(*dynamic_cast<WXField*>(children.Get(2))), "Display Enantiomer");
   for (int i = 0; i < 6; ++i)
      EXPECT_EQ(children.Get(3 + i), window.GetLatticeField(i));
   // The cell fields take places 3 to 8 (gamma is 3 + 5), so the space group comes at 9.
   EXPECT_EQ(children.Get(9), window.GetSpaceGroupField());
   EXPECT_EQ(children.Get(10), window.GetScatteringPowerRegistryWindow());
   EXPECT_EQ(children.Get(11), window.GetScattererRegistryWindow());
   // Top to bottom in that order, the cell in one row.
   std::vector<WXFieldRefPar*> cell;
   for (int i = 0; i < 6; ++i)
      cell.push_back(window.GetLatticeField(i));
   ExpectInOneRow(cell);
   // Field 0 stands for the whole cell here, as the six were just checked to share one row.
   ExpectTopToBottom({window.GetMenuBar(), window.GetLatticeField(0), window.GetSpaceGroupField(),
                      window.GetScatteringPowerRegistryWindow(),
                      window.GetScattererRegistryWindow()});
}

TEST_F(CrystalWindowTexts, TheViewsMenu)
{
   WXCrystal& window = WindowOf(NewCrystal());
   WXGLCrystalCanvas& view = OpenView(window);
   EXPECT_EQ(view.GetPopupMenu()->GetTitle(), "Crystal");
   // The "&" marks the menu's keyboard mnemonic and is part of the label compared here.
   EXPECT_EQ(ItemsOf(*view.GetPopupMenu()),
             (std::vector<MenuItemShown>{
                 {"&Update", ID_GLCRYSTAL_MENU_UPDATE, "", false},
                 {"Change display &Limits", ID_GLCRYSTAL_MENU_CHANGELIMITS, "", false}}));
   EXPECT_EQ(ID_GLCRYSTAL_MENU_UPDATE, 59);
   EXPECT_EQ(ID_GLCRYSTAL_MENU_CHANGELIMITS, 61);
}

TEST_F(CrystalWindowTest, AHigherSymmetryHidesTheTiedCellFieldsAndLowerShowsThemAgain)
{
   Crystal& crystal = NewCrystal("NaCl");
   NewAtom(crystal, 0, 0, 0, "Na1", NewPower(crystal, "Na", "Na"));
   NewAtom(crystal, 0.5f, 0.5f, 0.5f, "Cl1", NewPower(crystal, "Cl", "Cl"));
   WXCrystal& window = WindowOf(crystal);
   // The user's choice of an option survives the change.
   PickChoice(*FindChild<wxChoice>(*window.GetChildList().Get(2)), 1);
   // Taken while the six cell fields are shown, to be compared once they have been hidden and
   // shown again.
   const int heightBefore = window.GetSize().y;
   wxTextCtrl& group = *FindChild<wxTextCtrl>(*window.GetSpaceGroupField());

   TypeAndEnter(group, "F m -3 m");
   EXPECT_EQ(crystal.GetSpaceGroup().GetSpaceGroupNumber(), 225);
   EXPECT_EQ(TextOf(group), "F m -3 m");
   EXPECT_TRUE(window.GetLatticeField(0)->IsShown());
   // F m -3 m is cubic: b and c follow a, and the angles are fixed at 90 degrees, so a alone is
   // left to edit.
   for (int i = 1; i < 6; ++i)
      EXPECT_FALSE(window.GetLatticeField(i)->IsShown()) << i;
   EXPECT_EQ(crystal.GetScattererRegistry().GetNb(), 2) << "the atoms stay";
   EXPECT_FLOAT_EQ(crystal.LatticePar(0), 10);
   // Option 1 is child 2 of the window, because the menu bar is child 0. The value 1 was picked
   // before the symmetry changed.
   EXPECT_EQ(crystal.GetOption(1).GetChoice(), 1);

   TypeAndEnter(group, "P 1");
   EXPECT_EQ(crystal.GetSpaceGroup().GetSpaceGroupNumber(), 1);
   for (int i = 0; i < 6; ++i)
      EXPECT_TRUE(window.GetLatticeField(i)->IsShown()) << i;
   EXPECT_EQ(crystal.GetScattererRegistry().GetNb(), 2);
   EXPECT_FLOAT_EQ(crystal.LatticePar(2), 10);
   // LatticePar gives angles in radians, so a right angle is pi/2 here though the field shows 90.
   EXPECT_NEAR(crystal.LatticePar(5), M_PI / 2, 1e-6);
   EXPECT_EQ(crystal.GetOption(1).GetChoice(), 1);
   // Lets pending layout events run before the height is measured.
   PumpEvents();
   EXPECT_EQ(window.GetSize().y, heightBefore);
}

TEST_F(CrystalWindowTest, AnUnreadableSpaceGroupKeepsTheOldOneAndSaysSo)
{
   Crystal& crystal = NewCrystal("Quartz", "P 32 2 1");
   WXCrystal& window = WindowOf(crystal);
   wxTextCtrl& group = *FindChild<wxTextCtrl>(*window.GetSpaceGroupField());
   CapturedUserMessages userMessages;
   CaptureStdout console;
   ScriptedDialogs noDialog; // no error box: the core says why
   TypeAndEnter(group, "Q 9 z");
   EXPECT_EQ(crystal.GetSpaceGroup().GetSpaceGroupNumber(), 154);
   // The field must go back to the accepted symbol; left at "Q 9 z", it would disagree with the
   // crystal, which is still in group 154.
   EXPECT_EQ(TextOf(group), "P 32 2 1");
   ASSERT_FALSE(userMessages.messages().empty());
   EXPECT_EQ(userMessages.messages().back(), "Could not understand spacegroup symbol: Q 9 z");
   EXPECT_TRUE(workingDir.entries().empty()) << "no error raised, no emergency save";
}

TEST_F(CrystalWindowTest, ThreeDDisplayTwiceGivesOneFrameTitledWithTheName)
{
   Crystal& crystal = NewCrystal("Calcite");
   WXCrystal& window = WindowOf(crystal);
   OpenView(window);
   // OpenView has already opened one view, so this is the second request and must not add a frame.
   PostMenu(window, ID_CRYSTAL_MENU_DISPLAY_3DVIEW);
   const std::vector<wxFrame*> frames = FramesOf(window);
   ASSERT_EQ(frames.size(), 1u);
   EXPECT_EQ(frames[0]->GetSize(), wxSize(400, 400));
   EXPECT_EQ(frames[0]->GetTitle(), "Calcite");
   EXPECT_EQ(window.GetCrystalGL()->GetParent(), frames[0]);

   TypeAndEnter(*FindChild<wxTextCtrl>(*window.GetNameField()), "Aragonite");
   EXPECT_EQ(crystal.GetName(), "Aragonite");
   // The new name reaches the crystal at Enter; the frame's title is checked only after this
   // refresh.
   window.UpdateUI();
   EXPECT_EQ(frames[0]->GetTitle(), "Aragonite");
}

TEST_F(CrystalWindowTest, WithoutAViewNothingIsCompiled)
{
   Crystal& crystal = NewCrystal();
   NewAtom(crystal, 0.1f, 0.2f, 0.3f, "O1", NewPower(crystal, "O", "O"));
   WXCrystal& window = WindowOf(crystal);
   // Four ways of asking for a refresh, each with no canvas open. The counter must stay at 0 after
   // them.
   crystal.UpdateDisplay();
   window.QuilUpdate();
   window.UpdateGL(false, 0, 1, 0, 1, 0, 1);
   window.UpdateUI();
   PumpEvents();
   EXPECT_EQ(window.GetNbCrystalGLCompilations(), 0);
   // OpenGL never hands out 0 as a display list's name, so 0 means that none was allocated.
   EXPECT_EQ(window.GetCrystalGLDisplayListName(), 0u) << "no list was ever made";
   EXPECT_EQ(FindChild<WXGLCrystalCanvas>(window), nullptr);
}

TEST_F(CrystalWindowTest, SaveAsTextWritesTheDescriptionAndTheDistances)
{
   Crystal& crystal = NewCrystal("Periclase");
   NewAtom(crystal, 0, 0, 0, "Mg1", NewPower(crystal, "Mg", "Mg"));
   NewAtom(crystal, 0.5f, 0, 0, "O1", NewPower(crystal, "O", "O"));
   WXCrystal& window = WindowOf(crystal);
   const std::string path = workingDir.file("periclase.txt");
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerFile(path);
      PostMenu(window, ID_CRYSTAL_MENU_SAVETEXT);
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].message, "Choose a file");
      EXPECT_EQ(dialogs.shown[0].caption, "*.txt");
      EXPECT_EQ(dialogs.shown[0].style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
   }
   // The expected text comes from the crystal itself, so the test follows changes in the printed
   // format. The 0.05 must match the distance used by the menu's handler, or the tables may
   // differ.
   std::ostringstream expected;
   crystal.Print(expected);
   crystal.PrintMinDistanceTable(0.05f, expected);
   EXPECT_EQ(FileText(path), expected.str());
   // Needed beside the equality, which would also hold if the table were missing from both texts.
   EXPECT_NE(FileText(path).find("Table of minimal distances"), std::string::npos);
   {
      ScriptedDialogs dialogs; // the CIF, which no menu item offers
      dialogs.AnswerFile(workingDir.file("periclase.cif"));
      PostMenu(window, ID_CRYSTAL_MENU_SAVECIF);
   }
   EXPECT_NE(FileText(workingDir.file("periclase.cif")).find("_cell_length_a"), std::string::npos);
}

TEST_F(CrystalWindowTest, SaveAsTextToAFileThatCannotBeOpenedSaysSo)
{
   WXCrystal& window = WindowOf(NewCrystal());
   {
      ScriptedDialogs dialogs;
      // Opening a file for writing does not create its folder, so this path fails even though the
      // working directory is writable.
      dialogs.AnswerFile(workingDir.file("no-such-folder/crystal.txt"));
      dialogs.AcknowledgeMessage();
      PostMenu(window, ID_CRYSTAL_MENU_SAVETEXT);
      // The file chooser comes first, then the error box, which must name the path.
      ASSERT_EQ(dialogs.shown.size(), 2u);
      EXPECT_EQ(dialogs.shown[1].caption, "Error");
      EXPECT_NE(dialogs.shown[1].message.find("no-such-folder/crystal.txt"), std::string::npos);
   }
   {
      ScriptedDialogs dialogs;
      dialogs.CancelFile();
      PostMenu(window, ID_CRYSTAL_MENU_SAVETEXT);
   }
   // Covers both halves: neither the failed save nor the cancelled one may leave a file behind.
   EXPECT_TRUE(workingDir.entries().empty());
}

TEST_F(CrystalWindowTest, ACrystalWindowMadeElsewhereDiesBeforeTheCrystalsParts)
{
   // Not through the registry of all crystals: straight on the page.
   GetCrystalRegistry().WXDelete();
   Crystal* crystal = new Crystal(10, 11, 12, 1.6f, 1.6f, 1.6f, "P1");
   NewAtom(*crystal, 0.1f, 0.2f, 0.3f, "S1", NewPower(*crystal, "S", "S"));
   // Confirms the starting point: with the registry's window gone, the new crystal has been given
   // none, so the next call is what creates it.
   ASSERT_EQ(crystal->WXGet(), nullptr);
   ASSERT_NE(crystal->WXCreate(page.page), nullptr);
   WXCrystal& window = WindowOf(*crystal);
   page.Hold(window);
   // An open view makes the deletion harder, as a frame and its canvas must go along with the
   // window.
   OpenView(window);
   // The window's fields point at the crystal's parameters, as the cell fields do, so the window
   // has to go while these still exist.
   delete crystal; // clean under AddressSanitizer
   PumpEvents();
   EXPECT_EQ(FindChild<WXCrystal>(*page.page), nullptr);
}
