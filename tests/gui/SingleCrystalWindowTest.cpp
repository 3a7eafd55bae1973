// The single-crystal data window, driven through its menus and crystal
// button, with the data set checked afterwards.

#include "DiffractionWindowTestSupport.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "gui/wxField.h"
#include "gui/wxQuilMenuBar.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Drives the data window as a user would and checks the data object behind it. The fixture gives
// each test its own crystal, data object and window, the window being the one the data hands out
// through WXGet. A test queues its answers in a ScriptedDialogs, posts a menu command or presses a
// button, then reads the dialogs recorded in shown and the values in data. Answers must be queued
// before the command, in the order the dialogs open. State carries on within a test, so later
// steps rely on the wavelength or reflections left by earlier ones.
class SingleCrystalWindowTest : public DiffractionWindowTest
{
protected:
   // The initialisers run in the order the members are declared, and each uses the one before:
   // crystal, then data, then window. Reordering the members would read a reference that is not
   // yet bound.
   SingleCrystalWindowTest()
       : crystal(NewBumpingCrystal("Pair")), data(*new DiffractionDataSingleCrystal(crystal)),
         window(*dynamic_cast<WXDiffractionSingleCrystal*>(data.WXGet()))
   {
      data.SetName("Data");
      PumpEvents();
   }
   Crystal& crystal;
   DiffractionDataSingleCrystal& data;
   WXDiffractionSingleCrystal& window;
};

// Writes an item as text and id, such as "Import HKL Iobs=122", so one vector comparison checks
// wording, id and order together. Items with the id wxID_NONE are left out.
std::vector<std::string> MenuTexts(wxMenu& menu)
{
   std::vector<std::string> texts;
   for (const MenuItemShown& item : ItemsOf(menu))
      if (item.id != wxID_NONE) texts.push_back(item.text + "=" + std::to_string(item.id));
   return texts;
}
} // namespace

TEST_F(SingleCrystalWindowTest, WindowShowsTheMenusTheCrystalAndTheRadiation)
{
   EXPECT_EQ(window.GetNameField()->GetTitle()->GetForegroundColour(), wxColour(255, 0, 0));
   WXQuilMenuBar& bar = *window.GetMenuBar();
   // Stops the test on another count, since the lines below index menus 0 and 1.
   ASSERT_EQ(bar.GetNbMenu(), 2);
   EXPECT_EQ(std::string(bar.GetButton(0)->GetLabelText().utf8_str()), "File");
   EXPECT_EQ(std::string(bar.GetButton(1)->GetLabelText().utf8_str()), "Radiation");
   EXPECT_EQ(MenuTexts(*bar.GetMenu(0)),
             (std::vector<std::string>{
                 "Save HKL Iobs Icalc (text)=120", "Simulation mode (generate HKL list)=121",
                 "Import HKL Iobs=122", "Import HKL Iobs Sigma=123", "Import Jana M91=124"}));
   // The order is that of the menu, not of the ids: 129 comes before 128, and each Ka12 entry is
   // followed by its Ka1 with an id 5 higher, as 131 and 136 for Ag.
   EXPECT_EQ(MenuTexts(*bar.GetMenu(1)),
             (std::vector<std::string>{"Neutron=129", "X-Rays=128", "Monochromatic Wavelength=130",
                                       "X-Ray Tube Ag Ka12=131", "X-Ray Tube Ag Ka1=136",
                                       "X-Ray Tube Mo Ka12=132", "X-Ray Tube Mo Ka1=137",
                                       "X-Ray Tube Cu Ka12=133", "X-Ray Tube Cu Ka1=138",
                                       "X-Ray Tube Fe Ka12=134", "X-Ray Tube Fe Ka1=139",
                                       "X-Ray Tube Cr Ka12=135", "X-Ray Tube Cr Ka1=140"}));
   EXPECT_EQ(window.GetCrystalField()->GetValue(), "Pair");
   EXPECT_EQ(std::string(window.GetCrystalField()->GetTitle()->GetLabel().utf8_str()), "Crystal:");
   ASSERT_NE(window.GetRadiationWindow(), nullptr);

   // Another crystal, then a cancelled choice that keeps it.
   Crystal& other = NewBumpingCrystal("Other");
   ScriptedDialogs dialogs;
   // Both answers are queued before the first press, and each press below uses up one.
   dialogs.AnswerChoice(static_cast<int>(IndexInCrystals(other)));
   dialogs.CancelChoice();
   PressButton(*FindChild<wxButton>(*window.GetCrystalField()));
   EXPECT_EQ(&data.GetCrystal(), &other);
   EXPECT_EQ(window.GetCrystalField()->GetValue(), "Other");
   PressButton(*FindChild<wxButton>(*window.GetCrystalField()));
   EXPECT_EQ(&data.GetCrystal(), &other);
}

TEST_F(SingleCrystalWindowTest, SimulationOfUniqueReflectionsGivesIobs100ForEach)
{
   // The tube ids are consecutive: Ag Ka1 is 136 in the menu list above, and one more is 137.
   PostMenu(window, ID_SXDATA_MENU_WAVELENGTH_XRAYTUBE_AG_ALPHA1 + 1); // Mo Ka1
   ScriptedDialogs dialogs;
   dialogs.AnswerText("50");
   dialogs.AnswerChoice(1);
   PostMenu(window, ID_SXDATA_MENU_FILE_SIMULATE);
   ASSERT_EQ(dialogs.shown.size(), 2u);
   EXPECT_EQ(dialogs.shown[0].caption, "Enter maximum Theta (degrees)");
   EXPECT_EQ(dialogs.shown[0].message, "Theta Max");
   EXPECT_EQ(dialogs.shown[0].choices, (std::vector<std::string>{"50"}));
   EXPECT_EQ(dialogs.shown[1].caption, "Choose method for Reflection generation");
   EXPECT_EQ(dialogs.shown[1].message, "Choose method");
   EXPECT_EQ(dialogs.shown[1].choices,
             (std::vector<std::string>{"all reflections (keep Friedel&Bijvoet mates)",
                                       "only unique reflections"}));
   const long nbRefl = data.GetNbRefl();
   // With no reflections the loop below would pass without testing anything.
   ASSERT_GT(nbRefl, 0);
   ASSERT_EQ(data.GetIobs().elementCount(), nbRefl);
   for (long i = 0; i < nbRefl; ++i)
      ASSERT_EQ(data.GetIobs()(i), 100) << i;
   // In P 1 no two reflections are equivalent: every lattice point of the
   // sphere sin(theta)/lambda <= sin(50 deg)/lambda, counted here, but the
   // origin (a = 10 A).
   const double maxSinThetaOverLambda =
       std::sin(50 * 3.141592653589793 / 180) / data.GetRadiation().GetWavelength()(0);
   // For a cubic cell of 10 A, sin(theta)/lambda is sqrt(h*h + k*k + l*l) / 20, so no index can
   // exceed 20 times the limit. With Mo Ka1 near 0.709 A the limit is about 1.08; 20 times that is
   // 21.6, and the cast and the added 1 give 22. So (21 0 0) at 1.05 is inside and (22 0 0) at
   // 1.10 outside.
   const int reach = static_cast<int>(2 * 10 * maxSinThetaOverLambda) + 1;
   long nbInSphere = 0;
   for (int h = -reach; h <= reach; ++h)
      for (int k = -reach; k <= reach; ++k)
         for (int l = -reach; l <= reach; ++l)
            if ((h != 0 || k != 0 || l != 0) &&
                std::sqrt(double(h * h + k * k + l * l)) / 20 <= maxSinThetaOverLambda)
               ++nbInSphere;
   // Points very near the sphere's surface can fall on either side through rounding, so the counts
   // may differ by 0.2 percent.
   EXPECT_NEAR(static_cast<double>(nbRefl), static_cast<double>(nbInSphere), 0.002 * nbInSphere);
   ScriptedDialogs all;
   all.AnswerText("50");
   all.AnswerChoice(0);
   PostMenu(window, ID_SXDATA_MENU_FILE_SIMULATE);
   // Keeping the mates cannot give fewer reflections than keeping the unique ones, but it may give
   // as many.
   EXPECT_GE(data.GetNbRefl(), nbRefl);
   for (long i = 0; i < data.GetNbRefl(); ++i)
      ASSERT_EQ(data.GetIobs()(i), 100) << i;
}

TEST_F(SingleCrystalWindowTest, RefusedAndCancelledAnswersChangeNothing)
{
   PostMenu(window, ID_SXDATA_MENU_WAVELENGTH_XRAYTUBE_AG + 2); // Cu doublet
   const REAL wavelength = data.GetRadiation().GetWavelength()(0);
   {
      ScriptedDialogs dialogs;
      dialogs.CancelText();
      PostMenu(window, ID_SXDATA_MENU_WAVELENGTH_MONO);
      // Cancelling ends the command: a message after the prompt would make this 2.
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].caption, "Enter new Wavelength (Angstroems)");
      EXPECT_EQ(dialogs.shown[0].message, "new Wavelength:");
      EXPECT_EQ(dialogs.shown[0].choices, (std::vector<std::string>{""}));
   }
   EXPECT_EQ(data.GetRadiation().GetWavelength()(0), wavelength);
   EXPECT_EQ(data.GetRadiation().GetXRayTubeName(), "Cu");
   for (const char* refused : {"", "0", "-2"})
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerText(refused);
      dialogs.AcknowledgeMessage();
      PostMenu(window, ID_SXDATA_MENU_WAVELENGTH_MONO);
      EXPECT_EQ(data.GetRadiation().GetWavelength()(0), wavelength) << refused;
   }
   {
      // A valid answer does change the wavelength, so the unchanged values above come from the
      // refusals and not from a command that does nothing.
      ScriptedDialogs dialogs;
      dialogs.AnswerText("0.71");
      PostMenu(window, ID_SXDATA_MENU_WAVELENGTH_MONO);
      EXPECT_FLOAT_EQ(data.GetRadiation().GetWavelength()(0), 0.71f);
   }
   // No reflections exist yet in this test, so a refused angle must leave the count at 0.
   for (const char* theta : {"0", "-5", "91"})
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerText(theta);
      dialogs.AcknowledgeMessage();
      PostMenu(window, ID_SXDATA_MENU_FILE_SIMULATE);
      EXPECT_EQ(data.GetNbRefl(), 0) << theta;
   }
   // An import of no reflection, or of a file that is not there.
   std::ofstream("hkl.txt") << "1 0 0 10\n0 1 0 20\n";
   // The file exists and holds two good lines, so the count alone causes the refusal.
   for (const char* count : {"0", "-3", "abc"})
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerFile("hkl.txt");
      dialogs.AnswerText(count);
      dialogs.AcknowledgeMessage();
      PostMenu(window, ID_SXDATA_MENU_FILE_IMPORT_HKLIOBS);
      EXPECT_EQ(dialogs.shown.back().caption, "Whooops") << count;
      EXPECT_EQ(data.GetNbRefl(), 0) << count;
   }
   {
      // Here the count is valid and the file is missing; the caption "Error" instead of "Whooops"
      // tells the two failures apart.
      ScriptedDialogs dialogs;
      dialogs.AnswerFile("missing.txt");
      dialogs.AnswerText("2");
      dialogs.AcknowledgeMessage();
      PostMenu(window, ID_SXDATA_MENU_FILE_IMPORT_HKLIOBS);
      EXPECT_EQ(dialogs.shown.back().caption, "Error");
      EXPECT_EQ(data.GetNbRefl(), 0);
   }
   {
      // The same file with a valid count loads, which leaves the two reflections that the last
      // check of this test relies on.
      ScriptedDialogs dialogs;
      dialogs.AnswerFile("hkl.txt");
      dialogs.AnswerText("2");
      PostMenu(window, ID_SXDATA_MENU_FILE_IMPORT_HKLIOBS);
      EXPECT_EQ(data.GetNbRefl(), 2);
   }
   // "Import Jana M91" does nothing.
   ScriptedDialogs none;
   PostMenu(window, ID_SXDATA_MENU_FILE_IMPORT_JANAM91);
   EXPECT_EQ(data.GetNbRefl(), 2);
}

TEST_F(SingleCrystalWindowTest, TheFileDialogsTextsAndASaveThatCannotBeWritten)
{
   std::vector<std::string> labels;
   // GetChildren lists direct children of any kind; the cast keeps the fields among them.
   for (wxWindow* child : window.GetChildren())
      if (WXField* field = dynamic_cast<WXField*>(child))
         labels.push_back(std::string(field->GetTitle()->GetLabel().utf8_str()));
   EXPECT_NE(std::find(labels.begin(), labels.end(), "Max Sin(theta)/lambda:"), labels.end());

   // The temporary stream closes at the end of the statement, so the file is complete before the
   // import opens it.
   std::ofstream("hkl-sigma.txt") << "1 0 0 10 1\n2 0 0 20 2\n3 0 0 30 3\n";
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerFile("hkl-sigma.txt");
      dialogs.AnswerText("3");
      PostMenu(window, ID_SXDATA_MENU_FILE_IMPORT_HKLIOBSSIGMA);
      ASSERT_EQ(dialogs.shown.size(), 2u);
      ExpectFileDialog(dialogs.shown[0], "Choose file to import from", "*.*",
                       wxFD_OPEN | wxFD_FILE_MUST_EXIST);
      EXPECT_EQ(dialogs.shown[1].message, "Number of reflections");
      EXPECT_EQ(dialogs.shown[1].caption, "Enter The number of reflections to import");
      // The prompt proposes 50 while the script answers 3: for a text prompt, choices holds the
      // proposed text.
      EXPECT_EQ(dialogs.shown[1].choices, (std::vector<std::string>{"50"}));
   }
   ASSERT_EQ(data.GetNbRefl(), 3);
   // Index 2 is the third line, "3 0 0 30 3", where 30 is the intensity and the last number its
   // sigma.
   EXPECT_FLOAT_EQ(data.GetSigma()(2), 3);

   const FileDialogThenMessage shown = AnswerUnusablePath(
       window, ID_SXDATA_MENU_FILE_SAVEHKLIOBSICALC, "/nonexistent-folder/hkl.txt");
   ExpectFileDialog(shown.fileDialog, "Choose a file", "*.txt", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
   EXPECT_EQ(shown.message.caption, "Error");
   // Part of the message is enough here, as the rest of the system's error text may vary between
   // platforms.
   EXPECT_NE(shown.message.message.find("cannot save \"/nonexistent-folder/hkl.txt\": No such file"),
             std::string::npos)
       << shown.message.message;
   EXPECT_EQ(data.GetNbRefl(), 3);
}
