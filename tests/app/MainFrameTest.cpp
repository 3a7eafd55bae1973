// The main window as the program starts it (MyApp::OnInit), driven through
// its menus as a user would.
#include "app/MyApp.h"
#include "app/WXQuilMainFrame.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "foundations/QuilmoreException.h"
#include "gui/wxQuilIds.h"
#include "gui/wxRefinableObj.h"
#include "gui/wxRegistry.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "refinable/GlobalOptimObj.h"
#include "refinable/QuilPeerFactory.h"

#include "support/CaptureStdout.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Drives the main window through its menus, with scripted answers to the dialogs, and checks
// registries, page windows, the status bar and saved files. The constructor starts the application
// for each test; the destructor closes the window and then empties the global registries, so one
// test's objects don't reach the next. The tests share state through globals such as gpMainFrame
// and the registries. A dialog's answer has to be scripted before the command that opens it, and
// effects that arrive through the event loop are waited for with PumpUntil.
class MainFrameTest : public ::testing::Test
{
protected:
   MainFrameTest()
   {
      // The script has to exist before OnInit runs, because the about box opens during start-up
      // and needs its acknowledgement.
      ScriptedDialogs startUp;
      startUp.AcknowledgeMessage();
      // EXPECT and not ASSERT: the fatal form returns from the function, which GoogleTest doesn't
      // support in a constructor.
      EXPECT_TRUE(wxTheApp->OnInit());
      // startUp ends with this constructor, so what it recorded is copied into the fixture for the
      // start-up test to examine.
      aboutBox = startUp.shown;
      frame = gpMainFrame;
   }
   // The body runs before the members are destroyed, so the temporary working directory still
   // exists while the window closes and the objects are deleted.
   ~MainFrameTest() override
   {
      CloseMainWindow();
      // The optimisers name the others, and the data name crystals.
      GetOptimizationObjRegistry().DeleteAll();
      GetPowderPatternRegistry().DeleteAll();
      GetDiffractionDataSingleCrystalRegistry().DeleteAll();
      GetCrystalRegistry().DeleteAll();
   }
   // Returns at once when the window is already gone, so the destructor may call it after a test
   // that quit the program itself. The member frame isn't reset here; gpMainFrame tells whether
   // the window still exists.
   void CloseMainWindow()
   {
      if (gpMainFrame == nullptr) return;
      // The argument true forces the close, so a close handler can't veto it. The window goes
      // later, in the event loop, hence the wait that follows.
      gpMainFrame->Close(true);
      EXPECT_TRUE(PumpUntil([] { return gpMainFrame == nullptr; }));
      PumpEvents(); // the frame is deleted when the loop is idle
   }
   // Pages count from 0: crystals, powder patterns, single crystal data, optimisation objects. The
   // registry window may sit at some depth in the page, so it is searched for and not taken as a
   // direct child.
   WXRegistry& RegistryWindowOfPage(size_t page)
   {
      WXRegistry* window = FindChild<WXRegistry>(*frame->GetNotebook()->GetPage(page));
      EXPECT_NE(window, nullptr);
      return *window;
   }
   // The names shown by the windows of a page, in list order.
   std::vector<std::string> WindowNamesOfPage(size_t page)
   {
      std::vector<std::string> names;
      const WXQuilObjBasicList& windows = RegistryWindowOfPage(page).GetChildList();
      for (long i = 0; i < windows.GetNb(); ++i)
      {
         // The list hands out basic windows; the cast reaches the name field that refinable
         // objects have. Reading the text control, and not the object's name, checks what the user
         // sees.
         WXRefinableObj* window = dynamic_cast<WXRefinableObj*>(windows.Get(i));
         names.push_back(TextOf(*FindChild<wxTextCtrl>(*window->GetNameField())));
      }
      return names;
   }
   std::string StatusText() const
   {
      return std::string(frame->GetStatusBar()->GetStatusText(0).utf8_str());
   }
   // Makes the crystal through the menu, so that it has its window, and takes the last registry
   // entry as the new one. The position 0.1, 0.2, 0.3 matters: the debug menu test compares
   // against it.
   Crystal& CrystalWithAnAtom()
   {
      PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
      Crystal& crystal = GetCrystalRegistry().GetObj(GetCrystalRegistry().GetNb() - 1);
      ScatteringPowerAtom* iron = new ScatteringPowerAtom("Fe", "Fe", 0.5);
      // The crystal gets the scattering power before the atom that refers to it.
      crystal.AddScatteringPower(iron);
      crystal.AddScatterer(new Atom(0.1, 0.2, 0.3, "Fe1", iron));
      return crystal;
   }

   // As a member it is built before the constructor body, so OnInit already runs inside the
   // temporary directory.
   ScopedTempWorkingDir workingDir; // emergency saves land here
   std::vector<ScriptedDialogs::Shown> aboutBox;
   WXQuilMainFrame* frame = nullptr;
};

// Blanks the value of each Date attribute so that saves made at different times can be compared:
// Date="x" becomes Date="". A file that can't be opened gives an empty string, so two missing
// files would compare equal; callers therefore also look for expected content.
std::string FileWithoutDate(const std::string& path)
{
   std::ifstream file(path);
   std::stringstream text;
   text << file.rdbuf();
   // The class [^"]* stops at the next quote, so the attributes after the date are kept.
   return std::regex_replace(text.str(), std::regex("Date=\"[^\"]*\""), "Date=\"\"");
}
} // namespace

TEST_F(MainFrameTest, StartUpShowsTheWindowAndTheAboutBox)
{
   ASSERT_NE(frame, nullptr);
   EXPECT_EQ(frame->GetTitle(), "KEM: Moravane v1.2");
   EXPECT_EQ(frame->GetPosition(), wxPoint(50, 50));
   EXPECT_EQ(frame->GetSize(), wxSize(550, 400));
   EXPECT_TRUE(frame->IsShown());
   ASSERT_EQ(aboutBox.size(), 1u);
   EXPECT_EQ(aboutBox[0].caption, "About Kem");
   EXPECT_EQ(aboutBox[0].style, wxOK | wxICON_INFORMATION);
   const std::vector<std::string> lines = CaptureStdout::SplitLines(aboutBox[0].message);
   ASSERT_EQ(lines.size(), 11u) << "the last, empty line ends the text";
   EXPECT_EQ(lines[0], "K.E.M. - Moravane");
   EXPECT_EQ(lines[1], "Version 1.2");
   EXPECT_EQ(lines[2], "");
   EXPECT_NE(lines[3].find("2000-2002"), std::string::npos);
   EXPECT_NE(lines[4].find("2000-2001"), std::string::npos);
   EXPECT_EQ(lines[5], "");
   EXPECT_NE(lines[6].find(".example"), std::string::npos);
   EXPECT_NE(lines[7].find(".example"), std::string::npos);
   // 9 is the length of " (Mirror)" with its leading space.
   EXPECT_EQ(lines[7].substr(lines[7].size() - 9), " (Mirror)");
   const std::string tail = "(Mirror)\n\n\n \n"; // an empty line, then "", " " and ""
   // Compared on the raw message, because splitting into lines loses the final newline.
   EXPECT_EQ(aboutBox[0].message.substr(aboutBox[0].message.size() - tail.size()), tail);
   EXPECT_EQ(StatusText(), "Welcome to Quilmore++!");
   // Start-up redirects user messages to the status bar; the test that closes the window checks
   // that they go back to the console.
   EXPECT_EQ(gInformUser, &InformUserToStatusBar);
   EXPECT_NE(GetQuilPeerFactory(), nullptr);
}

TEST_F(MainFrameTest, TheFourPagesInOrderWithGlobalOptimizationShowing)
{
   wxNotebook* notebook = frame->GetNotebook();
   EXPECT_EQ(notebook->GetName(), "notebook");
   ASSERT_EQ(notebook->GetPageCount(), 4u);
   EXPECT_EQ(notebook->GetPageText(0), "Crystals");
   EXPECT_EQ(notebook->GetPageText(1), "Powder Diffraction");
   EXPECT_EQ(notebook->GetPageText(2), "Single Crystal Diffraction");
   EXPECT_EQ(notebook->GetPageText(3), "Global Optimization");
   EXPECT_EQ(notebook->GetSelection(), 3);
   EXPECT_EQ(RegistryWindowOfPage(0).GetTitle()->GetLabel(), "List of all Crystals");
   EXPECT_EQ(RegistryWindowOfPage(3).GetTitle()->GetLabel(), "List of all Optimization objects");
   // The cast to the peer base gives both sides the same pointer type; where a class has several
   // bases, the base's address can differ from the window's.
   EXPECT_EQ(GetCrystalRegistry().WXGet(),
             static_cast<QuilRegistryPeer*>(&RegistryWindowOfPage(0)));
}

TEST_F(MainFrameTest, EveryMenuItemWithItsHelpAndId)
{
   struct Item
   {
      const char* menu;
      const char* text;
      const char* help;
      int id;
   };
   // Rows stand in menu order, since one counter runs through all four menus. The ids are written
   // as numbers, so renumbering the constants shows up here. The debug levels take consecutive
   // ids, 11 for level 0 up to 21 for level 10, which lets other tests write ID_MENU_DEBUG_LEVEL0
   // + n.
   const Item table[] = {
       {"&File", "Load", "Load some objects", 3},
       {"&File", "Save", "Save Evrything...", 5},
       {"&File", "E&xit\tAlt-Q", "Quit ", 0},
       {"&Objects", "New Crystal", "Add a new Crystal structure", 6},
       {"&Objects", "New PowderPattern", "Add a new PowderPattern Object", 7},
       {"&Objects", "New Single Crystal Diffraction", "Add a new Single Crystal Diffraction Object",
        8},
       {"&Objects", "New Monte-Carlo Object", "Add a new Monte-Carlo Object", 9},
       {"&Debug", "Test #1", "", 22},
       {"&Debug", "Test #2", "", 23},
       {"&Debug", "Test #2", "", 24},
       {"&Debug", "Debug level 0 (lots of messages)", "", 11},
       {"&Debug", "Debug level 1", "", 12},
       {"&Debug", "Debug level 2", "", 13},
       {"&Debug", "Debug level 3", "", 14},
       {"&Debug", "Debug level 4", "", 15},
       {"&Debug", "Debug level 5", "", 16},
       {"&Debug", "Debug level 6", "", 17},
       {"&Debug", "Debug level 7", "", 18},
       {"&Debug", "Debug level 8", "", 19},
       {"&Debug", "Debug level 9", "", 20},
       {"&Debug", "Debug level 10 (few messages)", "", 21},
       {"&Help", "&About...", "About Quilmore...", 1},
       {"&Help", "Toggle Tooltip", "Set Tooltips on/off", 2},
   };
   wxMenuBar* menuBar = frame->GetMenuBar();
   // Fatal on a mismatch, because the loops below index menus 0 to 3.
   ASSERT_EQ(menuBar->GetMenuCount(), 4u);
   std::vector<std::string> menuTitles;
   for (size_t i = 0; i < 4; ++i)
      menuTitles.push_back(std::string(menuBar->GetMenuLabel(i).utf8_str()));
   EXPECT_EQ(menuTitles, (std::vector<std::string>{"&File", "&Objects", "&Debug", "&Help"}));
   // Tests the one bit, so other style flags don't matter.
   EXPECT_TRUE(menuBar->GetMenu(1)->GetStyle() & wxMENU_TEAROFF);
   size_t row = 0;
   for (size_t m = 0; m < 4; ++m)
      for (const wxMenuItem* item : menuBar->GetMenu(m)->GetMenuItems())
      {
         // Stops before reading past the table when the menus hold more items than its 23 rows.
         ASSERT_LT(row, std::size(table));
         const Item& expected = table[row++];
         SCOPED_TRACE(expected.text);
         EXPECT_EQ(menuTitles[m], expected.menu);
         // GetItemLabel keeps the mnemonic and the accelerator, so "E&xit\tAlt-Q" is compared
         // whole.
         EXPECT_EQ(std::string(item->GetItemLabel().utf8_str()), expected.text);
         EXPECT_EQ(std::string(item->GetHelp().utf8_str()), expected.help);
         EXPECT_EQ(item->GetId(), expected.id);
      }
   // Catches the opposite case, menus with fewer items than the table, which the loop alone would
   // let pass.
   EXPECT_EQ(row, std::size(table));
}

TEST_F(MainFrameTest, NewCrystalTwiceGivesTwoWindowsInOrder)
{
   const int pageHeightBefore = RegistryWindowOfPage(0).GetSize().y;
   PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
   PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
   ASSERT_EQ(GetCrystalRegistry().GetNb(), 2);
   EXPECT_EQ(GetCrystalRegistry().GetObj(0).GetName(), "Change Me!");
   EXPECT_EQ(GetCrystalRegistry().GetObj(1).GetName(), "Change Me!");
   EXPECT_EQ(WindowNamesOfPage(0), (std::vector<std::string>{"Change Me!", "Change Me!"}));
   const WXQuilObjBasicList& windows = RegistryWindowOfPage(0).GetChildList();
   // Both crystals bear the same name, so only comparing the window itself shows that the list
   // follows the registry's order.
   EXPECT_EQ(windows.Get(0), GetCrystalRegistry().GetObj(0).WXGet());
   // Screen y grows downwards: the smaller y is the upper window.
   EXPECT_LT(windows.Get(0)->GetPosition().y, windows.Get(1)->GetPosition().y);
   EXPECT_GT(RegistryWindowOfPage(0).GetSize().y, pageHeightBefore) << "the page grows";
}

TEST_F(MainFrameTest, NewMonteCarloObjectIsNamedChangeMe)
{
   PostMenu(*frame, ID_MENU_OBJECT_NEW_MONTECARLO);
   ASSERT_EQ(GetOptimizationObjRegistry().GetNb(), 1);
   EXPECT_EQ(GetOptimizationObjRegistry().GetObj(0).GetName(), "Change Me!");
}

TEST_F(MainFrameTest, NewSingleCrystalDataWithoutACrystalMakesNothing)
{
   ScriptedDialogs noDialog; // an empty crystal list needs no choice
   PostMenu(*frame, ID_MENU_OBJECT_NEW_SINGLECRYSTALDATA);
   EXPECT_TRUE(noDialog.shown.empty());
   // Asks the registry of top objects, so an object of another kind would be noticed too.
   EXPECT_EQ(gTopRefinableObjRegistry.GetNb(), 0);
   // The command ends early here, and its menu items must still be usable afterwards.
   for (int id : {ID_MENU_FILE_LOAD, ID_MENU_FILE_SAVE, ID_MENU_OBJECT_NEW_POWDERPATTERN,
                  ID_MENU_OBJECT_NEW_SINGLECRYSTALDATA})
      EXPECT_TRUE(frame->GetMenuBar()->IsEnabled(id)) << id;
}

TEST_F(MainFrameTest, NewSingleCrystalDataOffersTheCrystalsInOrder)
{
   PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
   PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
   // New crystals are all called "Change Me!"; without distinct names the order of the choices
   // couldn't be seen.
   GetCrystalRegistry().GetObj(0).SetName("A");
   GetCrystalRegistry().GetObj(1).SetName("B");
   ScriptedDialogs dialogs;
   dialogs.CancelChoice();
   PostMenu(*frame, ID_MENU_OBJECT_NEW_SINGLECRYSTALDATA);
   ASSERT_EQ(dialogs.shown.size(), 1u);
   EXPECT_EQ(dialogs.shown[0].message, "Choose a Crystal Structure:");
   EXPECT_EQ(dialogs.shown[0].caption, "Choose");
   EXPECT_EQ(dialogs.shown[0].choices, (std::vector<std::string>{"Crystal:A", "Crystal:B"}));
   EXPECT_EQ(dialogs.shown[0].size, wxSize(300, 300));
}

TEST_F(MainFrameTest, NewSingleCrystalDataBelongsToTheChosenCrystal)
{
   PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
   PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
   GetCrystalRegistry().GetObj(1).SetName("B");
   ScriptedDialogs dialogs;
   // Choices count from 0, so 1 picks the second crystal. Picking the first wouldn't tell a real
   // choice from a default.
   dialogs.AnswerChoice(1);
   PostMenu(*frame, ID_MENU_OBJECT_NEW_SINGLECRYSTALDATA);
   ASSERT_EQ(GetDiffractionDataSingleCrystalRegistry().GetNb(), 1);
   const DiffractionDataSingleCrystal& data = GetDiffractionDataSingleCrystalRegistry().GetObj(0);
   // Compares addresses: the data must refer to the registry's own crystal, not to an equal one.
   EXPECT_EQ(&data.GetCrystal(), &GetCrystalRegistry().GetObj(1));
   EXPECT_EQ(WindowNamesOfPage(2), std::vector<std::string>{"Change Me!"});
   EXPECT_EQ(RegistryWindowOfPage(2).GetTitle()->GetLabel(),
             "Global DiffractionDataSingleCrystal Registry");
}

TEST_F(MainFrameTest, NewPowderPatternIsNamedChangeMe)
{
   PostMenu(*frame, ID_MENU_OBJECT_NEW_POWDERPATTERN);
   ASSERT_EQ(GetPowderPatternRegistry().GetNb(), 1);
   EXPECT_EQ(GetPowderPatternRegistry().GetObj(0).GetName(), "Change Me!");
   EXPECT_EQ(WindowNamesOfPage(1), std::vector<std::string>{"Change Me!"});
   EXPECT_EQ(RegistryWindowOfPage(1).GetTitle()->GetLabel(), "List of all PowderPattern objects");
}

TEST_F(MainFrameTest, DebugLevelsZeroAndTen)
{
   PostMenu(*frame, ID_MENU_DEBUG_LEVEL0);
   EXPECT_EQ(gDebugLevel, 0);
   EXPECT_EQ(gDebugLevelGlobal, 0);
   // With level 0 at id 11 this sends 15, the id of "Debug level 4".
   PostMenu(*frame, ID_MENU_DEBUG_LEVEL0 + 4);
   EXPECT_EQ(gDebugLevel, 4);
   PostMenu(*frame, ID_MENU_DEBUG_LEVEL0 + 10);
   EXPECT_EQ(gDebugLevel, 10);
   EXPECT_EQ(gDebugLevelGlobal, 10);
}

TEST_F(MainFrameTest, ToggleTooltipTwice)
{
   // Capturing starts before the first toggle, as the messages are read from the console. The
   // second toggle also leaves the global flag on for later tests.
   CaptureStdout console;
   PostMenu(*frame, ID_MENU_HELP_TOGGLETOOLTIP);
   EXPECT_FALSE(gTooltipsEnabled);
   PostMenu(*frame, ID_MENU_HELP_TOGGLETOOLTIP);
   EXPECT_TRUE(gTooltipsEnabled);
   std::vector<std::string> toggles;
   for (const std::string& line : console.lines())
      if (line.find("OnToggleTooltips") != std::string::npos) toggles.push_back(line);
   ASSERT_EQ(toggles.size(), 2u);
   // The text is compared only up to "(at ", so the source position printed after it may change
   // freely.
   EXPECT_NE(toggles[0].find("%DEBUG:10  WXQuilMainFrame::OnToggleTooltips(): Tooltips= 0 (at "),
             std::string::npos);
   EXPECT_NE(toggles[1].find("Tooltips= 1 (at "), std::string::npos);
}

TEST_F(MainFrameTest, SaveCommitsThePendingFieldAndSavesEverything)
{
   PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
   PostMenu(*frame, ID_MENU_OBJECT_NEW_MONTECARLO);
   WXRefinableObj* crystalWindow =
       dynamic_cast<WXRefinableObj*>(GetCrystalRegistry().GetObj(0).WXGet());
   // The typed name stays in the field as pending input and isn't yet the crystal's name; saving
   // has to commit it first.
   Type(*FindChild<wxTextCtrl>(*crystalWindow->GetNameField()), "Rutile");
   const std::string first = workingDir.file("first.xml");
   const std::string second = workingDir.file("second.xml");
   {
      ScriptedDialogs dialogs;
      // Answers are used in the order they are queued: the first save gets first.xml, the second
      // second.xml.
      dialogs.AnswerFile(first);
      dialogs.AnswerFile(second);
      PostMenu(*frame, ID_MENU_FILE_SAVE);
      EXPECT_EQ(GetCrystalRegistry().GetObj(0).GetName(), "Rutile") << "committed before saving";
      PostMenu(*frame, ID_MENU_FILE_SAVE);
      ASSERT_EQ(dialogs.shown.size(), 2u);
      EXPECT_EQ(dialogs.shown[0].message, "Choose File to save all objects:");
      EXPECT_EQ(dialogs.shown[0].caption, "*.xml");
      EXPECT_EQ(dialogs.shown[0].style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
   }
   const std::string saved = FileWithoutDate(first);
   EXPECT_NE(saved.find("<Quilmore Date=\"\">"), std::string::npos);
   EXPECT_NE(saved.find("Change Me!"), std::string::npos) << "the optimiser's element";
   // Nothing changed between the two saves, so apart from the date the files must be identical.
   EXPECT_EQ(saved, FileWithoutDate(second));
   {
      ScriptedDialogs dialogs;
      dialogs.CancelFile();
      PostMenu(*frame, ID_MENU_FILE_SAVE);
   }
}

// What the menus make, saved, loaded back and saved again: the files differ
// by their date alone, and the loaded objects show on their pages.
TEST_F(MainFrameTest, SaveLoadSaveGivesFilesEqualApartFromDate)
{
   Crystal& crystal = CrystalWithAnAtom();
   crystal.SetName("Rutile");
   ScriptedDialogs choice;
   choice.AnswerChoice(0);
   PostMenu(*frame, ID_MENU_OBJECT_NEW_SINGLECRYSTALDATA);
   PostMenu(*frame, ID_MENU_OBJECT_NEW_POWDERPATTERN);
   PostMenu(*frame, ID_MENU_OBJECT_NEW_MONTECARLO);
   const std::string first = workingDir.file("first.xml");
   const std::string second = workingDir.file("second.xml");
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerFile(first);
      PostMenu(*frame, ID_MENU_FILE_SAVE);
   }
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerFile(first);
      // Loading adds to what is there and replaces nothing, which is why each page lists two
      // windows below.
      PostMenu(*frame, ID_MENU_FILE_LOAD);
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].message, "Choose File :");
      EXPECT_EQ(dialogs.shown[0].caption, "*.xml");
      EXPECT_EQ(dialogs.shown[0].style, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
   }
   EXPECT_EQ(WindowNamesOfPage(0), (std::vector<std::string>{"Rutile", "Rutile"}));
   EXPECT_EQ(WindowNamesOfPage(1), (std::vector<std::string>{"Change Me!", "Change Me!"}));
   EXPECT_EQ(WindowNamesOfPage(2), (std::vector<std::string>{"Change Me!", "Change Me!"}));
   // The loaded copies only: the first of each kind goes before the save.
   delete &GetOptimizationObjRegistry().GetObj(0);
   // Crystals go last because the single crystal data refer to them. Each deletion also moves the
   // loaded copy to index 0: the crystals {original, loaded} become {loaded}, and that is what the
   // second save writes.
   delete &GetPowderPatternRegistry().GetObj(0);
   delete &GetDiffractionDataSingleCrystalRegistry().GetObj(0);
   delete &GetCrystalRegistry().GetObj(0);
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerFile(second);
      PostMenu(*frame, ID_MENU_FILE_SAVE);
   }
   const std::string saved = FileWithoutDate(first);
   // Shows that the first file has real content, so the comparison at the end can't succeed on two
   // empty strings.
   EXPECT_NE(saved.find("<PowderPattern Name=\"Change Me!\">"), std::string::npos) << saved;
   EXPECT_NE(saved.find("<DiffractionDataSingleCrystal Name=\"Change Me!\" Crystal=\"Rutile\">"),
             std::string::npos)
       << saved;
   EXPECT_EQ(FileWithoutDate(second), saved);
}

TEST_F(MainFrameTest, ALoadThatFailsSaysSoAndKeepsTheWholeObjects)
{
   const std::string damaged = workingDir.file("damaged.xml");
   // The unnamed stream closes at the end of this statement, so the file is complete before the
   // load. Its first crystal is valid and the second has an impossible space group, so the failure
   // comes halfway.
   std::ofstream(damaged) << "<Quilmore><Crystal Name=\"whole\"/><Crystal Name=\"bad\" "
                             "SpaceGroup=\"Q 9\"/></Quilmore>";
   ScriptedDialogs dialogs;
   dialogs.AnswerFile(damaged);
   dialogs.AcknowledgeMessage();
   CaptureStdout console;
   PostMenu(*frame, ID_MENU_FILE_LOAD);
   ASSERT_EQ(dialogs.shown.size(), 2u);
   EXPECT_EQ(dialogs.shown[1].caption, "Error");
   EXPECT_NE(dialogs.shown[1].message.find("\"Q 9\" names no space group"), std::string::npos)
       << dialogs.shown[1].message;
   // What was read before the error stays; the crystal that failed leaves no window behind.
   EXPECT_EQ(WindowNamesOfPage(0), std::vector<std::string>{"whole"});
}

TEST_F(MainFrameTest, AFailedSaveSaysSoAndTheProgramGoesOn)
{
   CaptureStdout console;
   {
      ScriptedDialogs dialogs;
      // The folder doesn't exist, so the file can't be created.
      dialogs.AnswerFile(workingDir.file("no-such-folder/all.xml"));
      dialogs.AcknowledgeMessage();
      PostMenu(*frame, ID_MENU_FILE_SAVE);
      ASSERT_EQ(dialogs.shown.size(), 2u);
      EXPECT_EQ(dialogs.shown[1].caption, "Error");
      EXPECT_NE(dialogs.shown[1].message.find("could not save"), std::string::npos);
   }
   PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
   EXPECT_EQ(GetCrystalRegistry().GetNb(), 1);
}

TEST_F(MainFrameTest, AnErrorInACommandIsShownAndTheProgramGoesOn)
{
   CaptureStdout console;
   // The ids 900 and 901 lie outside the menu table's range of 0 to 24, so no real command is
   // replaced.
   frame->Bind(
       wxEVT_MENU, [](wxCommandEvent&) { throw QuilmoreException("impossible cell"); }, 900);
   // An int carries no message, so this stands for exceptions of unknown type, which get the
   // general "internal error" text.
   frame->Bind(
       wxEVT_MENU, [](wxCommandEvent&) { throw 0; }, 901);
   ScriptedDialogs dialogs;
   dialogs.AcknowledgeMessage();
   dialogs.AcknowledgeMessage();
   PostMenu(*frame, 900);
   PostMenu(*frame, 901);
   // Waits until both acknowledgements are used; only then do shown[0] and shown[1] surely exist.
   ASSERT_TRUE(PumpUntil([&] { return dialogs.ScriptDone(); }));
   EXPECT_EQ(dialogs.shown[0].message, "impossible cell");
   EXPECT_EQ(dialogs.shown[0].style, wxOK | wxICON_ERROR);
   EXPECT_NE(dialogs.shown[1].message.find("internal error"), std::string::npos);
   PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
   EXPECT_EQ(GetCrystalRegistry().GetNb(), 1);
}

TEST_F(MainFrameTest, TheDebugTestsMoveAndRestoreTheFirstScatterer)
{
   {
      PostMenu(*frame, ID_MENU_DEBUG_TEST1);
      // No crystal exists yet, so the command must explain itself in the status bar and not reach
      // for a first scatterer.
      EXPECT_NE(StatusText().find("need a scatterer and a crystal"), std::string::npos);
   }
   Crystal& crystal = CrystalWithAnAtom();
   Scatterer& atom = crystal.GetScattererRegistry().GetObj(0);
   PostMenu(*frame, ID_MENU_DEBUG_TEST2);
   EXPECT_NE(StatusText().find("run Test #1 first"), std::string::npos);
   EXPECT_FLOAT_EQ(atom.GetX(), 0.1f) << "Test #2 before Test #1 changes nothing";

   PostMenu(*frame, ID_MENU_DEBUG_TEST1);
   const REAL movedX = atom.GetX();
   const REAL movedY = atom.GetY();
   // Any one changed coordinate counts as a move, so the test doesn't depend on which of them
   // changes.
   EXPECT_TRUE(movedX != 0.1f || movedY != 0.2f || atom.GetZ() != 0.3f) << "Test #1 moves";
   PostMenu(*frame, ID_MENU_DEBUG_TEST2);
   EXPECT_FLOAT_EQ(atom.GetX(), 0.1f);
   EXPECT_FLOAT_EQ(atom.GetY(), 0.2f);
   // Test #3 goes back to the moved position, so the moved values are kept above before Test #2
   // restores the first ones.
   PostMenu(*frame, ID_MENU_DEBUG_TEST3);
   EXPECT_FLOAT_EQ(atom.GetX(), movedX);
   EXPECT_FLOAT_EQ(atom.GetY(), movedY);
}

TEST_F(MainFrameTest, RemovingAScattererWhoseFieldIsPending)
{
   Crystal& crystal = CrystalWithAnAtom();
   Scatterer& atom = crystal.GetScattererRegistry().GetObj(0);
   wxWindow* crystalWindow = dynamic_cast<wxWindow*>(crystal.WXGet());
   RefinablePar* x = nullptr;
   // Looks the parameter up by name, so the test doesn't depend on its index.
   for (long i = 0; i < atom.GetNbPar(); ++i)
      if (atom.GetPar(i).GetName() == "x") x = &atom.GetPar(i);
   ASSERT_NE(x, nullptr);
   QuilPeer* field = x->WXCreate(crystalWindow);
   ASSERT_NE(field, nullptr);
   Type(*FindChild<wxTextCtrl>(*dynamic_cast<wxWindow*>(field)), "0.75");
   ASSERT_NE(gpPendingInputField, nullptr);
   // The field still holds uncommitted text for a parameter of this atom. Nothing below uses atom,
   // x or field again, since the removal may end them.
   crystal.RemoveScatterer(&atom);
   EXPECT_EQ(gpPendingInputField, nullptr);
   // Would commit whatever is still pending; a leftover pointer to the removed field would be
   // followed here.
   WXQuilValidateAllUserInput();
   PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
   EXPECT_EQ(GetCrystalRegistry().GetNb(), 2);
}

TEST_F(MainFrameTest, ClosingTheMainWindowWhileObjectsLive)
{
   PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
   Crystal& crystal = GetCrystalRegistry().GetObj(0);
   ASSERT_NE(crystal.WXGet(), nullptr);
   // Leaves through the Quit command while the crystal is alive. The destructor later finds
   // gpMainFrame null and only clears the registries.
   PostMenu(*frame, ID_MENU_FILE_QUIT);
   ASSERT_TRUE(PumpUntil([] { return gpMainFrame == nullptr; }));
   PumpEvents();
   // The objects outlive their windows, so each link from an object to its window must be cut, or
   // the next display update would use a deleted window.
   EXPECT_EQ(crystal.WXGet(), nullptr);
   EXPECT_EQ(GetCrystalRegistry().WXGet(), nullptr);
   EXPECT_EQ(GetQuilPeerFactory(), nullptr);
   EXPECT_EQ(gInformUser, &InformUserToConsole);
   crystal.UpdateDisplay(); // does nothing
   // With the peer factory gone, a new crystal is made without a window.
   Crystal* late = new Crystal;
   EXPECT_EQ(late->WXGet(), nullptr);
   CaptureStdout console;
   gInformUser("after the window");
   EXPECT_EQ(console.text(), "after the window\n");
}

TEST_F(MainFrameTest, MessagesFromAWorkerReachTheStatusBar)
{
   std::thread worker([]() { gInformUser("Imported 120 reflections"); });
   // The event loop doesn't run during join, so the worker has to hand over its message without
   // waiting for the main thread. The status bar changes only once the loop is pumped below.
   worker.join();
   ASSERT_TRUE(PumpUntil([&] { return StatusText() == "Imported 120 reflections"; }));
}

TEST_F(MainFrameTest, AnUpdateThatNoWindowBindsEndsAtTheMainWindow)
{
   // A peer without a binding of its own, straight on the crystal page.
   class Unbound : public WXQuilObjBasic
   {
   public:
      explicit Unbound(wxWindow* parent) : WXQuilObjBasic(parent) {}
      // Only posts the event, so it can be called from the worker; with no handler in this class
      // the event climbs through its parents to the main window.
      void QuilUpdate() override { PostUpdateUI(); }
      void UpdateUI() override {}
      void QuilEnable(bool) override {}
   };
   Unbound* peer = new Unbound(frame->GetNotebook()->GetPage(0));
   CaptureStdout console;
   std::thread worker([peer]() { peer->QuilUpdate(); });
   worker.join();
   ASSERT_TRUE(PumpUntil(
       [&]
       { return console.text().find("OnUpdateUI(): Uncaught event !!") != std::string::npos; }));
   // Deleted only after the event has been handled, and before the main window closes and destroys
   // its remaining children.
   delete peer;
}

TEST_F(MainFrameTest, ScreenshotOfTwoCrystalWindowsOnTheScreen)
{
   PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
   PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
   GetCrystalRegistry().GetObj(1).SetName("Rutile");
   // The new name reaches the window through a display update; without it the picture could still
   // show the old one.
   GetCrystalRegistry().GetObj(1).UpdateDisplay();
   frame->GetNotebook()->SetSelection(0);
   frame->Raise();
   // The condition is never true, so this handles events for the full half second.
   PumpUntil([] { return false; }, std::chrono::milliseconds(500)); // let it paint
   const wxRect area = frame->GetScreenRect();
   wxBitmap shot(area.width, area.height, 24);
   {
      wxScreenDC screen;
      wxMemoryDC memory(shot);
      memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
   }
   wxImage image = shot.ConvertToImage();
   // wxImage can write PNG only once this handler is registered; the library then owns it.
   wxImage::AddHandler(new wxPNGHandler);
   const std::string path = std::string(QUILMORE_TEST_OUTPUT_DIR) + "/main-window-two-crystals.png";
   ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
   std::printf("Screenshot of the main window: %s\n", path.c_str());

   // The registry title's colours are on it.
   const wxPanel* title = RegistryWindowOfPage(0).GetTitlePanel();
   // Turns screen coordinates into image coordinates and steps one pixel inside. With the title at
   // (60, 90) and the frame at (50, 50) this gives (11, 41).
   const wxPoint inTitle = title->GetScreenPosition() - area.GetPosition() + wxPoint(1, 1);
   EXPECT_EQ(wxColour(image.GetRed(inTitle.x, inTitle.y), image.GetGreen(inTitle.x, inTitle.y),
                      image.GetBlue(inTitle.x, inTitle.y)),
             wxColour(250, 250, 200));
   bool blueText = false;
   const wxSize titleSize = title->GetSize();
   for (int x = 0; x < titleSize.x && !blueText; ++x)
      for (int y = 0; y < titleSize.y && !blueText; ++y)
      {
         // Takes back the one-pixel step in inTitle, so x = 0, y = 0 is the title's top left
         // corner.
         const wxPoint p = inTitle + wxPoint(x - 1, y - 1);
         // The background (250, 250, 200) fails both conditions: its blue isn't above 200 and its
         // red isn't below 100. Only clearly blue pixels count, and the first one ends both loops.
         blueText = image.GetBlue(p.x, p.y) > 200 && image.GetRed(p.x, p.y) < 100;
      }
   EXPECT_TRUE(blueText) << "the title's text is blue";
}
