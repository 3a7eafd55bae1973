// The powder pattern window, its radiation window and its component
// windows, driven through their menus and fields, with the model checked
// afterwards.

#include "DiffractionWindowTestSupport.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "diffraction/PowderPatternBackground.h"
#include "diffraction/ScatteringData.h"
#include "diffraction/TextureMarchDollase.h"
#include "gui/wxField.h"
#include "gui/wxQuilMenuBar.h"
#include "refinable/RefParType.h"
#include "refinable/RefinablePar.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Factor from degrees to radians. The dialogs take 2theta in degrees while the getters of the
// pattern are compared in radians, so a typed 5 is expected back as about 0.0873.
constexpr double kDegree = 3.141592653589793 / 180;

// Keeps the items in menu order and drops those whose id is wxID_NONE, so that a title entry,
// where a menu has one, stays out of the comparisons.
std::vector<MenuItemShown> ItemsBelowTitle(wxMenu& menu)
{
   std::vector<MenuItemShown> items;
   for (const MenuItemShown& item : ItemsOf(menu))
      if (item.id != wxID_NONE) items.push_back(item);
   return items;
}

// Writes each item as text=id, for instance "Fix all=31", so that one vector comparison checks
// labels, command ids, order and number of items together. The expected ids are plain numbers, so
// renumbering the menu ids breaks these tests even when the labels stay the same.
std::vector<std::string> MenuTexts(wxMenu& menu)
{
   std::vector<std::string> texts;
   for (const MenuItemShown& item : ItemsBelowTitle(menu))
      texts.push_back(item.text + "=" + std::to_string(item.id));
   return texts;
}

std::string LabelOf(const WXField& field)
{
   return std::string(field.GetTitle()->GetLabel().utf8_str());
}

// Reads what the text control displays, not the parameter behind it. The tests rely on this
// difference to tell a stale field from a changed model.
std::string FieldText(wxWindow& field)
{
   return TextOf(*FindChild<wxTextCtrl>(field));
}

// The radiation window's number fields, by label.
WXField& RadiationField(WXRadiation& window, const std::string& label)
{
   // The cast passes over children that are not a WXField. The label must match exactly, including
   // the colon, as in "Wavelength:".
   for (long i = 0; i < window.GetChildList().GetNb(); ++i)
      if (WXField* field = dynamic_cast<WXField*>(window.GetChildList().Get(i)))
         if (LabelOf(*field) == label) return *field;
   // Records a failure without leaving the function: the fatal gtest macros return void and cannot
   // be used where a reference has to be returned.
   ADD_FAILURE() << "no field " << label;
   return *dynamic_cast<WXField*>(window.GetChildList().Get(0));
}
} // namespace

// Compares whole menus and label lists rather than searching them, so an added, removed or moved
// entry fails here. The later tests send the same command ids, some of them computed as an offset
// from the first tube, and depend on the numbering pinned here.
TEST_F(DiffractionWindowTest, PatternWindowShowsTheMenusAndFieldsOfAPowderPattern)
{
   PowderPattern& pattern = NewPattern();
   WXPowderPattern& window = WindowOf(pattern);
   EXPECT_EQ(window.GetNameField()->GetTitle()->GetForegroundColour(), wxColour(255, 0, 0));
   EXPECT_EQ(LabelOf(*window.GetNameField()), "PowderPattern");
   WXQuilMenuBar& bar = *window.GetMenuBar();
   // Fatal, because the lines below index the menus 0 to 4.
   ASSERT_EQ(bar.GetNbMenu(), 5);
   const char* titles[5] = {"Data", "Parameters", "Components", "Radiation", "Pattern"};
   for (int i = 0; i < 5; ++i)
      EXPECT_EQ(std::string(bar.GetButton(i)->GetLabelText().utf8_str()), titles[i]);
   EXPECT_EQ(MenuTexts(*bar.GetMenu(0)),
             (std::vector<std::string>{
                 "Save spectrum (text)=79", "Simulation mode (no obs. spectrum)=80",
                 "Import Fullprof Pattern=81", "Import PSI(DMC) Pattern=82",
                 "Import ILL(D1A-D1B) Pattern (D1A5)=83", "Import Xdd Pattern=84",
                 "Import Sietronics CPI Pattern=85", "Import 2Theta-Obs-Sigma Pattern=86",
                 "Import 2Theta-Obs Pattern=87"}));
   EXPECT_EQ(MenuTexts(*bar.GetMenu(1)), (std::vector<std::string>{"Fix all=31"}));
   EXPECT_EQ(MenuTexts(*bar.GetMenu(2)), (std::vector<std::string>{"Add Interpolated Background=76",
                                                                   "Add Crystalline Phase=77"}));
   // The order shown is not the order of the ids: each Ka1 entry has the id of its Ka12 entry plus
   // 5, as in Cu with 96 and 101. Within each series the ids run Ag, Mo, Cu, Fe, Cr, which gives
   // the offsets 0 to 4 used in other tests.
   EXPECT_EQ(MenuTexts(*bar.GetMenu(3)),
             (std::vector<std::string>{
                 "Neutron=92", "X-Rays=91", "Monochromatic Wavelength=93", "X-Ray Tube Ag Ka12=94",
                 "X-Ray Tube Ag Ka1=99", "X-Ray Tube Mo Ka12=95", "X-Ray Tube Mo Ka1=100",
                 "X-Ray Tube Cu Ka12=96", "X-Ray Tube Cu Ka1=101", "X-Ray Tube Fe Ka12=97",
                 "X-Ray Tube Fe Ka1=102", "X-Ray Tube Cr Ka12=98", "X-Ray Tube Cr Ka1=103"}));
   EXPECT_EQ(MenuTexts(*bar.GetMenu(4)),
             (std::vector<std::string>{"Show Graph=78", "Fit Scale for R=88", "Fit Scale for Rw=89",
                                       "Add 2Theta excluded region=104"}));
   for (const MenuItemShown& item : ItemsBelowTitle(*bar.GetMenu(3)))
   {
      EXPECT_EQ(item.help, "");
      EXPECT_FALSE(item.checkable);
   }

   ASSERT_NE(window.GetRadiationWindow(), nullptr);
   WXRadiation& radiation = *window.GetRadiationWindow();
   // Ties the model to the window in both directions: the radiation that the window edits must
   // have this same window as its peer. The cast makes both sides pointers to the same base type.
   EXPECT_EQ(radiation.GetRadiation().WXGet(), static_cast<QuilPeer*>(&radiation));
   std::vector<std::string> radiationLabels;
   for (long i = 0; i < radiation.GetChildList().GetNb(); ++i)
      radiationLabels.push_back(LabelOf(*dynamic_cast<WXField*>(radiation.GetChildList().Get(i))));
   EXPECT_EQ(radiationLabels,
             (std::vector<std::string>{"Radiation", "Spectrum", "Wavelength:", "Linear Polar Rate:",
                                       "Tube-DeltaLambda:", "Tube-Alpha2/Alpha1:"}));
   std::vector<std::string> correctionLabels;
   for (WXFieldRefPar* field : window.GetTwoThetaCorrectionFields())
      correctionLabels.push_back(LabelOf(*field));
   EXPECT_EQ(
       correctionLabels,
       (std::vector<std::string>{"2theta zero:", "2theta displacement:", "2theta transparency:"}));
}

// Makes one valid grid of 1000 points, then checks that refused and cancelled input leaves that
// count standing. The later steps depend on the first one, since 1000 is the value they compare
// with.
TEST_F(DiffractionWindowTest, SimulationModeMakesTheGridAndRefusesWhatIsNoGrid)
{
   PowderPattern& pattern = NewPattern();
   WXPowderPattern& window = WindowOf(pattern);
   {
      ScriptedDialogs dialogs;
      // The answers are queued before the command is posted and are used up in order: minimum,
      // maximum, number of points. The dialogs have all been shown by the time PostMenu returns,
      // so the record can be checked at once.
      dialogs.AnswerText("0");
      dialogs.AnswerText("100");
      dialogs.AnswerText("1000");
      PostMenu(window, ID_POWDER_MENU_SIMULATE);
      ASSERT_EQ(dialogs.shown.size(), 3u);
      EXPECT_EQ(dialogs.shown[0].caption, "Enter minimum 2Theta (degrees)");
      EXPECT_EQ(dialogs.shown[0].message, "2Theta Min");
      // For a text dialog, choices holds the value offered at the start, not the answer. Here both
      // are 0; in the wavelength test 1.25 is typed and the recorded choice is still 1.
      EXPECT_EQ(dialogs.shown[0].choices, (std::vector<std::string>{"0"}));
      EXPECT_EQ(dialogs.shown[1].caption, "Enter maximum 2Theta (degrees)");
      EXPECT_EQ(dialogs.shown[1].choices, (std::vector<std::string>{"100"}));
      EXPECT_EQ(dialogs.shown[2].caption, "Enter the number of points");
      EXPECT_EQ(dialogs.shown[2].message, "Number of points");
      EXPECT_EQ(dialogs.shown[2].choices, (std::vector<std::string>{"1000"}));
   }
   ASSERT_EQ(pattern.GetNbPoint(), 1000u);
   EXPECT_FLOAT_EQ(pattern.Get2ThetaMin(), 0);
   // Both ends of the range are points, so 1000 points make 999 steps: 100 / 999 is about 0.1001
   // degrees, or 0.001747 radians.
   EXPECT_FLOAT_EQ(pattern.Get2ThetaStep(), static_cast<float>(100.0 / 999 * kDegree));
   ASSERT_EQ(pattern.GetPowderPatternObs().elementCount(), 1000);
   // A simulated pattern has no measured data, and its observed intensity is set to 1 at each
   // point. The assertion is fatal so that a wrong array stops at its first bad index instead of
   // reporting up to 1000 failures.
   for (long i = 0; i < 1000; ++i)
      ASSERT_EQ(pattern.GetPowderPatternObs()(i), 1) << i;

   // The first two rows have too few points: with 1 point the divisor for the step, the number of
   // points minus 1, would be 0. The last two have a range that is empty, 10 to 10, or reversed,
   // 20 to 10.
   struct Refused
   {
      const char* min;
      const char* max;
      const char* nbPoint;
   } const refused[] = {
       {"0", "100", "1"}, {"0", "100", "0"}, {"10", "10", "100"}, {"20", "10", "100"}};
   for (const Refused& r : refused)
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerText(r.min);
      dialogs.AnswerText(r.max);
      dialogs.AnswerText(r.nbPoint);
      dialogs.AcknowledgeMessage();
      PostMenu(window, ID_POWDER_MENU_SIMULATE);
      // Four dialogs: the values are judged only after all three have been asked for, and the
      // message comes last.
      ASSERT_EQ(dialogs.shown.size(), 4u);
      EXPECT_EQ(dialogs.shown[3].caption, "Whooops") << r.min << " " << r.max << " " << r.nbPoint;
      EXPECT_EQ(pattern.GetNbPoint(), 1000u);
   }
   // Cancel at the last dialog changes nothing.
   ScriptedDialogs dialogs;
   dialogs.AnswerText("0");
   dialogs.AnswerText("50");
   dialogs.CancelText();
   PostMenu(window, ID_POWDER_MENU_SIMULATE);
   EXPECT_EQ(pattern.GetNbPoint(), 1000u);
}

TEST_F(DiffractionWindowTest, TubesAndWavelengthsReachTheRadiationAndShowAtOnce)
{
   PowderPattern& pattern = NewPattern();
   WXPowderPattern& window = WindowOf(pattern);
   // Two places after the Ag entry in the Ka1 series, Ag, Mo, Cu, which is id 101 in the menu.
   PostMenu(window, ID_POWDER_MENU_WAVELENGTH_XRAYTUBE_AG_ALPHA1 + 2);
   EXPECT_EQ(pattern.GetRadiation().GetXRayTubeName(), "CuA1");
   EXPECT_FLOAT_EQ(pattern.GetRadiation().GetXRayTubeAlpha2Alpha1Ratio(), 0.5f);
   WXField& wavelengthField = RadiationField(*window.GetRadiationWindow(), "Wavelength:");
   // The expected text is formatted from the model's own value with six decimals, so the
   // comparison does not depend on the exact wavelength of the tube. No refresh is called in
   // between: the menu command itself has to update the field.
   EXPECT_EQ(FieldText(wavelengthField),
             wxString::Format("%f", double(pattern.GetWavelength())).ToStdString());
   EXPECT_NEAR(pattern.GetWavelength(), 1.5406, 1e-3);

   // Four places after the Ag entry in the Ka12 series: Ag, Mo, Cu, Fe, Cr.
   PostMenu(window, ID_POWDER_MENU_WAVELENGTH_XRAYTUBE_AG + 4);
   EXPECT_EQ(pattern.GetRadiation().GetXRayTubeName(), "Cr");
   PostMenu(window, ID_POWDER_MENU_RADIATION_NEUTRON);
   EXPECT_EQ(pattern.GetRadiation().GetRadiationType(), RADIATION_NEUTRON);
   PostMenu(window, ID_POWDER_MENU_RADIATION_XRAY);
   EXPECT_EQ(pattern.GetRadiation().GetRadiationType(), RADIATION_XRAY);

   {
      ScriptedDialogs dialogs;
      dialogs.AnswerText("1.25");
      PostMenu(window, ID_POWDER_MENU_WAVELENGTH_MONO);
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].caption, "Enter new Wavelength (Angstroems)");
      EXPECT_EQ(dialogs.shown[0].message, "new Wavelength:");
      EXPECT_EQ(dialogs.shown[0].choices, (std::vector<std::string>{"1"}));
   }
   EXPECT_FLOAT_EQ(pattern.GetWavelength(), 1.25f);
   // The reference taken before the tube and radiation changes is used again, so the field has to
   // be the same window throughout, updated in place and not rebuilt.
   EXPECT_EQ(FieldText(wavelengthField), "1.250000");
   // Zero, a negative number and text that is no number. Each takes two dialogs, the entry and
   // then a message, and leaves the 1.25 set above.
   for (const char* refused : {"0", "-1", "abc"})
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerText(refused);
      dialogs.AcknowledgeMessage();
      PostMenu(window, ID_POWDER_MENU_WAVELENGTH_MONO);
      EXPECT_FLOAT_EQ(pattern.GetWavelength(), 1.25f) << refused;
   }
}

TEST_F(DiffractionWindowTest, ExcludedRegionsNeedAMaximumNotBelowTheMinimum)
{
   PowderPattern& pattern = NewPattern();
   WXPowderPattern& window = WindowOf(pattern);
   // Types one pair of limits and checks the dialogs. It must return void for the fatal assertion
   // to compile, and a failure there leaves only the lambda, not the test.
   auto exclude = [&window](const char* min, const char* max)
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerText(min);
      dialogs.AnswerText(max);
      PostMenu(window, ID_POWDER_MENU_ADD2THETAEXCLUDE);
      // Exactly two dialogs also for a pair that is turned down: a maximum below the minimum is
      // dropped without a message, unlike the refusals of the simulation grid.
      ASSERT_EQ(dialogs.shown.size(), 2u);
      EXPECT_EQ(dialogs.shown[0].caption, "Enter Min 2Theta to exclude (degrees):");
      EXPECT_EQ(dialogs.shown[1].caption, "Enter Max 2Theta to exclude (degrees):");
      // The offered maximum is 5 whatever minimum was typed; the first call types 10 and still
      // finds 5.
      EXPECT_EQ(dialogs.shown[1].choices, (std::vector<std::string>{"5"}));
   };
   exclude("10", "5");
   EXPECT_EQ(pattern.GetExcludedRegionMin2Theta().elementCount(), 0);
   // Equal limits are accepted and stored as a region of zero width, 5 degrees or about 0.0873
   // radians at both ends. This is the boundary between the refused pair above and an ordinary
   // region.
   exclude("5", "5");
   ASSERT_EQ(pattern.GetExcludedRegionMin2Theta().elementCount(), 1);
   EXPECT_FLOAT_EQ(pattern.GetExcludedRegionMin2Theta()(0), float(5 * kDegree));
   EXPECT_FLOAT_EQ(pattern.GetExcludedRegionMax2Theta()(0), float(5 * kDegree));
}

TEST_F(DiffractionWindowTest, ShowGraphOpensOneFrameTitledWithThePattern)
{
   PowderPattern& pattern = NewPattern("Quartz");
   WXPowderPattern& window = WindowOf(pattern);
   Simulate(window, "0", "100", "1000");
   {
      // Without a graph the fits do nothing.
      const REAL before = pattern.GetScaleFactor(0);
      // The scale factor is compared exactly, not within a tolerance, since the command must not
      // touch it at all.
      PostMenu(window, ID_POWDER_MENU_FITSCALE_R);
      EXPECT_EQ(pattern.GetScaleFactor(0), before);
   }
   PostMenu(window, ID_POWDER_MENU_GRAPH);
   wxFrame* frame = window.GetGraphFrame();
   ASSERT_NE(frame, nullptr);
   // A second command while the graph is open has to keep the existing frame.
   PostMenu(window, ID_POWDER_MENU_GRAPH);
   EXPECT_EQ(window.GetGraphFrame(), frame);
   // The children are counted as well, because a second frame could exist without GetGraphFrame
   // returning it.
   long nbGraphFrame = 0;
   for (wxWindow* child : window.GetChildren())
      if (dynamic_cast<wxFrame*>(child) != nullptr) ++nbGraphFrame;
   EXPECT_EQ(nbGraphFrame, 1);
   EXPECT_EQ(frame->GetSize(), wxSize(500, 300));
   EXPECT_EQ(std::string(frame->GetTitle().utf8_str()), "Quartz");
   ASSERT_NE(frame->GetStatusBar(), nullptr);
   EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 2);
   // The graph has one axis value for each point of the grid simulated above.
   EXPECT_EQ(window.GetGraph()->Get2ThetaAxis().size(), 1000u);
   // A rename follows.
   TypeAndEnter(*FindChild<wxTextCtrl>(*window.GetNameField()), "Quartz 2");
   // The frame title is read after this refresh, which is the step the test relies on to carry the
   // new name from the model to the frame.
   window.QuilUpdate();
   EXPECT_EQ(std::string(frame->GetTitle().utf8_str()), "Quartz 2");

   frame->Close(true);
   // wxWidgets destroys a closed frame later, from the event loop, so the test has to pump events
   // until the window has let go of the graph. Posting the graph command before that could still
   // meet the old frame.
   ASSERT_TRUE(PumpUntil([&] { return window.GetGraph() == nullptr; }));
   PumpEvents();
   // Opening again after the close shows that the window kept no pointer to the destroyed graph.
   PostMenu(window, ID_POWDER_MENU_GRAPH);
   EXPECT_NE(window.GetGraph(), nullptr);
}

// Edits three fields of the radiation window one after the other and reads the calculated pattern
// after each. A calculation that kept its old result after an edit would return the same numbers
// and fail the comparison.
TEST_F(DiffractionWindowTest, ATubeEditChangesTheNextCalculatedPattern)
{
   Crystal& crystal = NewBumpingCrystal("Pair");
   PowderPattern& pattern = NewPattern();
   WXPowderPattern& window = WindowOf(pattern);
   // A doublet is needed, because the first two edits act on the distance and the relative weight
   // of the second line.
   PostMenu(window, ID_POWDER_MENU_WAVELENGTH_XRAYTUBE_AG + 2); // Cu doublet
   Simulate(window, "10", "60", "2000");
   AddPhase(window, crystal);
   window.QuilUpdate(); // prepares the phase's reflections
   // Copied into a vector, since a pointer into the pattern's array would not preserve the old
   // values for the comparison. The 2000 has to match the number of points given to Simulate.
   const std::vector<REAL> before(pattern.GetPowderPatternCalc().rawData(),
                                  pattern.GetPowderPatternCalc().rawData() + 2000);
   struct Edit
   {
      const char* label;
      const char* typed;
   } const edits[] = {{"Tube-DeltaLambda:", "0.05"},
                      {"Tube-Alpha2/Alpha1:", "0.9"},
                      {"Linear Polar Rate:", "0.5"}};
   // Each pattern is compared with the one just before it, not with the first. Otherwise an edit
   // without effect would pass because an earlier edit had already changed the pattern.
   std::vector<REAL> last = before;
   for (const Edit& edit : edits)
   {
      TypeAndEnter(*FindChild<wxTextCtrl>(RadiationField(*window.GetRadiationWindow(), edit.label)),
                   edit.typed);
      // Read directly after the edit, with no refresh in between, so the edit alone must make the
      // pattern calculate anew.
      const std::vector<REAL> after(pattern.GetPowderPatternCalc().rawData(),
                                    pattern.GetPowderPatternCalc().rawData() + 2000);
      EXPECT_NE(after, last) << edit.label;
      last = after;
   }
   // The three values are checked together at the end, so a later edit that reset an earlier one
   // would be noticed.
   EXPECT_FLOAT_EQ(pattern.GetRadiation().GetXRayTubeDeltaLambda(), 0.05f);
   EXPECT_FLOAT_EQ(pattern.GetRadiation().GetXRayTubeAlpha2Alpha1Ratio(), 0.9f);
   EXPECT_FLOAT_EQ(pattern.GetRadiation().GetLinearPolarRate(), 0.5f);

   // A polarisation rate of -1 is refused by the radiation: the old one
   // stays.
   const REAL rate = pattern.GetRadiation().GetLinearPolarRate();
   ScriptedDialogs dialogs;
   dialogs.AcknowledgeMessage();
   TypeAndEnter(
       *FindChild<wxTextCtrl>(RadiationField(*window.GetRadiationWindow(), "Linear Polar Rate:")),
       "-1");
   EXPECT_EQ(pattern.GetRadiation().GetLinearPolarRate(), rate);
}

TEST_F(DiffractionWindowTest, FilesThatFailGiveAMessageAndChangeNothing)
{
   PowderPattern& pattern = NewPattern();
   WXPowderPattern& window = WindowOf(pattern);
   // Gives the pattern a known size, so that the 1000 points can show below that a failed import
   // replaced nothing.
   Simulate(window, "0", "100", "1000");
   {
      const FileDialogThenMessage shown =
          AnswerUnusablePath(window, ID_POWDER_MENU_SAVETEXT, "/nonexistent-folder/pattern.txt");
      ExpectFileDialog(shown.fileDialog, "Choose a file", "*.txt",
                       wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
      // Only a part of the message is searched for, as the rest may vary. The last words are the
      // system's own error text, so the check expects English system messages.
      EXPECT_NE(shown.message.message.find("could not be written: No such file or directory"),
                std::string::npos);
   }
   // The imports, with the wildcards of their file dialogs.
   const std::pair<int, const char*> imports[] = {
       {ID_POWDER_MENU_IMPORT_FULLPROF, "*.*"}, {ID_POWDER_MENU_IMPORT_PSI, "*.*"},
       {ID_POWDER_MENU_IMPORT_ILL, "*.*"},      {ID_POWDER_MENU_IMPORT_XDD, "*.xdd"},
       {ID_POWDER_MENU_IMPORT_CPI, "*.cpi"},    {ID_POWDER_MENU_IMPORT_2THETAOBSSIGMA, "*.*"},
       {ID_POWDER_MENU_IMPORT_2THETAOBS, "*.*"}};
   // Each import fails on a file that does not exist and must leave the 1000 points. The dialog
   // flag asks for an existing file, but the scripted dialog returns the path all the same, so the
   // import's own handling of a failed open is what is tested.
   for (const auto& [id, wildcard] : imports)
   {
      const FileDialogThenMessage shown =
          AnswerUnusablePath(window, id, "/nonexistent-folder/pattern.dat");
      ExpectFileDialog(shown.fileDialog, "Choose a file", wildcard,
                       wxFD_OPEN | wxFD_FILE_MUST_EXIST);
      EXPECT_EQ(shown.message.caption, "Error") << id;
      EXPECT_EQ(pattern.GetNbPoint(), 1000u) << id;
   }
   // A file that opens is written.
   ScriptedDialogs dialogs;
   // A relative name: the file is written to the current directory and read back from there.
   dialogs.AnswerFile("pattern.txt");
   PostMenu(window, ID_POWDER_MENU_SAVETEXT);
   std::ifstream written("pattern.txt");
   long nbLine = 0;
   for (std::string line; std::getline(written, line);)
      ++nbLine;
   // One line per point is the least that is expected; the comparison leaves room for header
   // lines.
   EXPECT_GE(nbLine, 1000);
}

TEST_F(DiffractionWindowTest, ComponentWindowsAddTheirRowsAndFollowTheirModels)
{
   Crystal& first = NewBumpingCrystal("First");
   Crystal& second = NewBumpingCrystal("Second");
   PowderPattern& pattern = NewPattern();
   WXPowderPattern& window = WindowOf(pattern);
   PostMenu(window, ID_POWDER_MENU_COMP_ADDBACKGD);
   // Fatal, because component 0 is fetched next.
   ASSERT_EQ(pattern.GetNbPowderPatternComponent(), 1);
   auto* background =
       dynamic_cast<WXPowderPatternBackground*>(pattern.GetPowderPatternComponent(0).WXGet());
   ASSERT_NE(background, nullptr);
   EXPECT_EQ(background->GetNameField()->GetTitle()->GetForegroundColour(), wxColour(0, 255, 0));
   EXPECT_EQ(MenuTexts(*background->GetMenuBar()->GetMenu(0)),
             (std::vector<std::string>{"Import=106"}));

   PowderPatternDiffraction& phase = AddPhase(window, first);
   auto* phaseWindow = dynamic_cast<WXPowderPatternDiffraction*>(phase.WXGet());
   ASSERT_NE(phaseWindow, nullptr);
   EXPECT_EQ(phaseWindow->GetCrystalField()->GetValue(), "First");
   EXPECT_EQ(MenuTexts(*phaseWindow->GetMenuBar()->GetMenu(0)),
             (std::vector<std::string>{"Save HKL Fcalc=108"}));
   std::vector<std::string> profileLabels;
   for (WXFieldRefPar* field : phaseWindow->GetProfileFields())
      profileLabels.push_back(LabelOf(*field));
   EXPECT_EQ(profileLabels, (std::vector<std::string>{"U:", "V:", "W:", "Eta0:", "Eta1:"}));
   {
      // Another crystal, then a cancelled choice.
      ScriptedDialogs dialogs;
      // The dialog is answered with an index, so the position of the second crystal is looked up
      // instead of assuming 1. The first press below uses this answer and the second press uses
      // the cancel.
      dialogs.AnswerChoice(static_cast<int>(IndexInCrystals(second)));
      dialogs.CancelChoice();
      PressButton(*FindChild<wxButton>(*phaseWindow->GetCrystalField()));
      // Compared by address: the phase must refer to the very crystal that was chosen, not to one
      // with the same name or contents.
      EXPECT_EQ(&phase.GetCrystal(), &second);
      EXPECT_EQ(phaseWindow->GetCrystalField()->GetValue(), "Second");
      PressButton(*FindChild<wxButton>(*phaseWindow->GetCrystalField()));
      EXPECT_EQ(&phase.GetCrystal(), &second);
      EXPECT_EQ(dialogs.shown.at(0).message, "Choose a Crystal Structure:");
   }

   // The texture: its window is its peer, and a child of the phase's.
   WXRefinableObj* textureWindow = phaseWindow->GetTextureWindow();
   ASSERT_NE(textureWindow, nullptr);
   EXPECT_EQ(phase.GetTexture().WXGet(), static_cast<QuilPeer*>(textureWindow));
   EXPECT_EQ(MenuTexts(*textureWindow->GetMenuBar()->GetMenu(0)),
             (std::vector<std::string>{"Add Phase=110"}));
   PostMenu(*textureWindow, ID_TEXTURE_MENU_ADDPHASE);
   ASSERT_EQ(phase.GetTexture().GetNbPhase(), 1u);
   auto* row = dynamic_cast<WXTexturePhaseMarchDollase*>(
       phase.GetTexture().GetPhaseRegistry().GetObj(0).WXGet());
   ASSERT_NE(row, nullptr);
   std::vector<std::string> shown;
   for (long i = 0; i < row->GetChildList().GetNb(); ++i)
      shown.push_back(LabelOf(*dynamic_cast<WXField*>(row->GetChildList().Get(i))) + "=" +
                      FieldText(*row->GetChildList().Get(i)));
   // The values of a newly added texture phase: no fraction, direction 1 0 0, and a March
   // coefficient of 1, for which the March-Dollase function equals 1 at every angle.
   EXPECT_EQ(shown, (std::vector<std::string>{"fraction=0.000000", "March Coeff.=1.000000",
                                              "H=1.000000", "K=0.000000", "L=0.000000"}));
   // A refresh of the pattern reaches the rows through the windows above.
   phase.GetTexture().GetPhasePar(0, 0).SetHumanValue(0.25f);
   // The refresh is asked of the pattern, not of the texture, so it has to pass down through the
   // pattern and phase windows to the row. Events are pumped before reading, as part of the update
   // may still be waiting in the queue.
   pattern.UpdateDisplay();
   PumpEvents();
   EXPECT_EQ(FieldText(*row->GetChildList().Get(0)), "0.250000");
}

// Refines a whole pattern with background, phase and texture, and checks three things: the
// radiation window is disabled while the run lasts, parameters of nine types end up fixed, and the
// texture row shows the final value although it was stale at the start.
TEST_F(DiffractionWindowTest, ARunOnAPatternFixesTheNineTypesAndItsWindowsFollowIt)
{
   Crystal& crystal = NewBumpingCrystal("Pair");
   PowderPattern& pattern = NewPattern("Refined");
   WXPowderPattern& window = WindowOf(pattern);
   PostMenu(window, ID_POWDER_MENU_WAVELENGTH_XRAYTUBE_AG + 2); // Cu doublet
   Simulate(window, "10", "60", "500");
   PostMenu(window, ID_POWDER_MENU_COMP_ADDBACKGD);
   // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
   // file before the import reads it. The three points, at 10, 35 and 60 degrees, span the
   // simulated range of 10 to 60.
   std::ofstream("background.txt") << "10 5\n35 4\n60 3\n";
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerFile("background.txt");
      // Component 0 is the background because it was added before the phase; adding the phase
      // first would send the import to the wrong window.
      PostMenu(*dynamic_cast<WXRefinableObj*>(pattern.GetPowderPatternComponent(0).WXGet()),
               ID_POWDERBACKGD_MENU_IMPORT);
   }
   PowderPatternDiffraction& phase = AddPhase(window, crystal);
   auto* phaseWindow = dynamic_cast<WXPowderPatternDiffraction*>(phase.WXGet());
   ASSERT_NE(phaseWindow, nullptr);
   PostMenu(*phaseWindow->GetTextureWindow(), ID_TEXTURE_MENU_ADDPHASE);
   auto* textureRow = dynamic_cast<WXTexturePhaseMarchDollase*>(
       phase.GetTexture().GetPhaseRegistry().GetObj(0).WXGet());
   ASSERT_NE(textureRow, nullptr);
   // Every parameter free, so that the run has the nine types to fix; the
   // March coefficient changed without a refresh, so that its row is stale.
   pattern.UnFixAllPar();
   phase.GetTexture().GetPhasePar(0, 1).SetHumanValue(2);
   // Confirms the starting point: the model holds 2 while the row still shows 1. Without this the
   // last check of the test could pass on a row that had already been refreshed.
   ASSERT_EQ(FieldText(*textureRow->GetChildList().Get(1)), "1.000000");

   MonteCarloObj& optimizer = NewOptimizer();
   WXMonteCarloObj& panel = Panel(optimizer);
   optimizer.AddRefinableObj(pattern);
   optimizer.AddGetCostFunctionValue(pattern, 0, 1);
   WXRadiation& radiationWindow = *window.GetRadiationWindow();
   // Enabled before the start, so that the disabled state seen below can be put down to the run.
   ASSERT_TRUE(radiationWindow.IsEnabled());
   Run(panel);
   ASSERT_TRUE(WaitForTrials(panel, 300));
   // Enabling and disabling reach the window through the event loop, so the state is waited for
   // instead of being read once.
   EXPECT_TRUE(PumpUntil([&] { return !radiationWindow.IsEnabled(); }))
       << "the radiation is a sub-object of the refined pattern";
   // Checked after the window was seen disabled, to make sure that this happened during the run
   // and not once it had ended.
   EXPECT_TRUE(panel.IsRunning());
   Stop(panel);
   ASSERT_TRUE(WaitForEnd(panel));
   EXPECT_TRUE(PumpUntil([&] { return radiationWindow.IsEnabled(); }));

   // The nine types, in every object the run refined.
   const RefParType* const fixedTypes[] = {
       gpRefParTypeUnitCell,          gpRefParTypeScaleFactor,      gpRefParTypeProfile,
       gpRefParTypeCorrAbsorption,    gpRefParTypeCorrPolarization, gpRefParTypeCorrExtinction,
       gpRefParTypeCorrReflPositions, gpRefParTypeBackground,       gpRefParTypeRadiation};
   // Counts the fixed parameters by type. A type that never occurred reads as 0 through
   // operator[], which makes the check below fail instead of throwing.
   std::map<const RefParType*, int> nbFixed;
   long nbFree = 0;
   // The recursive list also holds the sub-objects, so the loop reaches parameters that the
   // pattern does not own directly, such as the unit cell of the crystal.
   const ObjRegistry<RefinableObj>& objects = optimizer.GetRecursiveRefinedObjList();
   for (long i = 0; i < objects.GetNb(); ++i)
      for (long p = 0; p < objects.GetObj(i).GetNbPar(); ++p)
      {
         const RefinablePar& par = objects.GetObj(i).GetPar(p);
         bool ofAFixedType = false;
         // The loop does not stop at the first match: a parameter whose type descends from several
         // of the nine counts for each of them.
         for (const RefParType* type : fixedTypes)
            if (par.GetType()->IsDescendantFromOrSameAs(type))
            {
               ofAFixedType = true;
               EXPECT_TRUE(par.IsFixed()) << objects.GetObj(i).GetName() << ":" << par.GetName();
               if (par.IsFixed()) ++nbFixed[type];
            }
         if (!ofAFixedType && !par.IsFixed()) ++nbFree;
      }
   // Only six of the nine types must have at least one fixed parameter here. Absorption,
   // polarization and extinction are still checked in the loop above wherever a parameter of
   // theirs occurs.
   for (const RefParType* type :
        {gpRefParTypeUnitCell, gpRefParTypeScaleFactor, gpRefParTypeProfile,
         gpRefParTypeCorrReflPositions, gpRefParTypeBackground, gpRefParTypeRadiation})
      EXPECT_GT(nbFixed[type], 0) << type->GetName();
   EXPECT_GT(nbFree, 0) << "the atoms and the texture stay free";

   // The texture row shows the texture as the run left it.
   PumpEvents();
   const std::string shownMarch = FieldText(*textureRow->GetChildList().Get(1));
   // The result of a run is not known beforehand, so the expected text comes from the model. The
   // check that it is not 1.000000 then rules out a row still showing its text from before the
   // run.
   EXPECT_EQ(shownMarch,
             wxString::Format("%f", double(phase.GetTexture().GetPhasePar(0, 1).GetHumanValue()))
                 .ToStdString());
   EXPECT_NE(shownMarch, "1.000000");
}

TEST_F(DiffractionWindowTest, TheOtherLabelsAndFileDialogsOfThePatternAndItsComponents)
{
   Crystal& crystal = NewBumpingCrystal("Pair");
   PowderPattern& pattern = NewPattern();
   WXPowderPattern& window = WindowOf(pattern);
   std::vector<std::string> labels;
   for (wxWindow* child : window.GetChildren())
      if (WXField* field = dynamic_cast<WXField*>(child)) labels.push_back(LabelOf(*field));
   EXPECT_NE(std::find(labels.begin(), labels.end(), "Max Sin(theta)/lambda:"), labels.end());

   // The graph's pop-up menu, opened with the right button.
   Simulate(window, "0", "100", "1000");
   PostMenu(window, ID_POWDER_MENU_GRAPH);
   ASSERT_NE(window.GetGraph(), nullptr);
   EXPECT_EQ(std::string(window.GetGraph()->GetPopupMenu()->GetTitle().utf8_str()), "Crystal");
   // Compared without ItemsBelowTitle, so any further entry in the pop-up menu would fail here.
   EXPECT_EQ(ItemsOf(*window.GetGraph()->GetPopupMenu()),
             (std::vector<MenuItemShown>{{"&Update", ID_POWDERGRAPH_MENU_UPDATE, "", false}}));
   {
      ScriptedDialogs dialogs;
      // The choice is queued first, because a pop-up menu holds the handler until something is
      // chosen.
      dialogs.ChooseMenuItem(ID_POWDERGRAPH_MENU_UPDATE);
      wxMouseEvent right(wxEVT_RIGHT_DOWN);
      right.SetPosition(wxPoint(100, 100));
      right.SetRightDown(true);
      // The event is handed to the graph directly instead of being queued, so the menu has been
      // shown and answered when the call returns.
      window.GetGraph()->HandleWindowEvent(right);
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].caption, "Crystal");
      // The record has the label without the ampersand that marks the shortcut letter; the menu
      // item itself is "&Update".
      EXPECT_EQ(dialogs.shown[0].choices, (std::vector<std::string>{"Update"}));
   }

   // The components: menu titles, labels, and their file dialogs answered
   // with a path that does not open, which is said and changes nothing.
   PostMenu(window, ID_POWDER_MENU_COMP_ADDBACKGD);
   auto& background =
       *dynamic_cast<WXPowderPatternBackground*>(pattern.GetPowderPatternComponent(0).WXGet());
   PowderPatternDiffraction& phase = AddPhase(window, crystal);
   auto& phaseWindow = *dynamic_cast<WXPowderPatternDiffraction*>(phase.WXGet());
   // Reads the title of a window's first menu. The parameter hides the pattern window of the same
   // name outside.
   auto menuTitle = [](WXRefinableObj& window)
   { return std::string(window.GetMenuBar()->GetButton(0)->GetLabelText().utf8_str()); };
   EXPECT_EQ(menuTitle(background), "Object");
   EXPECT_EQ(menuTitle(phaseWindow), "Object");
   EXPECT_EQ(menuTitle(*phaseWindow.GetTextureWindow()), "Phases");
   EXPECT_EQ(LabelOf(*phaseWindow.GetCrystalField()), "Crystal:");
   std::vector<std::string> phaseLabels;
   for (wxWindow* child : phaseWindow.GetChildren())
      if (WXField* field = dynamic_cast<WXField*>(child)) phaseLabels.push_back(LabelOf(*field));
   EXPECT_NE(std::find(phaseLabels.begin(), phaseLabels.end(), "Global Biso"), phaseLabels.end());

   // The number of parameters stands for the state of the background: it is taken before the
   // failed import and has to be the same afterwards.
   const long nbBackgroundPar = pattern.GetPowderPatternComponent(0).GetNbPar();
   const FileDialogThenMessage backgroundImport = AnswerUnusablePath(
       background, ID_POWDERBACKGD_MENU_IMPORT, "/nonexistent-folder/background.txt");
   ExpectFileDialog(backgroundImport.fileDialog, "Choose background file with 2Theta Ibackgd",
                    "*.*", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
   EXPECT_EQ(backgroundImport.message.caption, "Error");
   EXPECT_EQ(pattern.GetPowderPatternComponent(0).GetNbPar(), nbBackgroundPar);
   const FileDialogThenMessage fcalcSave = AnswerUnusablePath(
       phaseWindow, ID_POWDERDIFF_MENU_SAVEHKLFCALC, "/nonexistent-folder/fcalc.txt");
   ExpectFileDialog(fcalcSave.fileDialog, "Choose a file to save to", "*.txt",
                    wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
   EXPECT_NE(fcalcSave.message.message.find("could not be written: No such file or directory"),
             std::string::npos);
}

// Commands that calculate from the crystal must be refused with a message while the run lasts, and
// commands that do not must still work. The graph is opened before the start, since the same
// command is refused once the run is going.
TEST_F(DiffractionWindowTest, DataWhoseCrystalARunMovesComputeNothingOnTheGuiThreadMeanwhile)
{
   // A pattern and a data set that are not refined, on the crystal a run
   // moves: their calculations would read the crystal beside the worker.
   Crystal& crystal = NewBumpingCrystal("Pair");
   PowderPattern& pattern = NewPattern("Beside");
   WXPowderPattern& window = WindowOf(pattern);
   Simulate(window, "10", "60", "500");
   PowderPatternDiffraction& phase = AddPhase(window, crystal);
   PostMenu(window, ID_POWDER_MENU_GRAPH);
   WXPowderPatternGraph* graph = window.GetGraph();
   ASSERT_NE(graph, nullptr);
   DiffractionDataSingleCrystal& data = *new DiffractionDataSingleCrystal(crystal);
   PumpEvents();
   MonteCarloObj& optimizer = NewOptimizer("A");
   WXMonteCarloObj& panel = Panel(optimizer);
   RefineWithAntiBump(panel, crystal);
   optimizer.GetAlgorithmOption().SetChoice(GLOBAL_OPTIM_SIMULATED_ANNEALING);
   Run(panel);
   // Waits until the worker has made trials, so that the commands below arrive while the crystal
   // is being moved.
   ASSERT_TRUE(WaitForTrials(panel, 100));
   ASSERT_TRUE(window.IsEnabled()) << "the pattern itself is not refined";
   {
      ScriptedDialogs dialogs;
      // One message for each command that calculates: fit, save text, add background, save HKL
      // Fcalc, save of the single crystal data, and reopening the graph. Closing the graph takes
      // none.
      for (int i = 0; i < 6; ++i)
         dialogs.AcknowledgeMessage();
      PostMenu(window, ID_POWDER_MENU_FITSCALE_R);
      PostMenu(window, ID_POWDER_MENU_SAVETEXT);
      PostMenu(window, ID_POWDER_MENU_COMP_ADDBACKGD);
      PostMenu(*dynamic_cast<WXRefinableObj*>(phase.WXGet()), ID_POWDERDIFF_MENU_SAVEHKLFCALC);
      PostMenu(*dynamic_cast<WXRefinableObj*>(data.WXGet()), ID_SXDATA_MENU_FILE_SAVEHKLIOBSICALC);
      // The graph is closed first because the command merely keeps a graph that is already open;
      // only a new one has to be built from the calculated pattern.
      window.GetGraphFrame()->Close(true);
      ASSERT_TRUE(PumpUntil([&] { return window.GetGraph() == nullptr; }));
      PostMenu(window, ID_POWDER_MENU_GRAPH);
      // Six dialogs in all, each with the caption checked below, also means that the save commands
      // were refused before any file dialog came up.
      ASSERT_EQ(dialogs.shown.size(), 6u);
      for (const ScriptedDialogs::Shown& shown : dialogs.shown)
      {
         EXPECT_EQ(shown.caption, "Shared object");
         EXPECT_NE(shown.message.find("must wait: Crystal:Pair is being optimized by \"A\""),
                   std::string::npos)
             << shown.message;
      }
   }
   EXPECT_EQ(window.GetGraph(), nullptr);
   // Still only the phase: the refused command added no background.
   EXPECT_EQ(pattern.GetNbPowderPatternComponent(), 1);
   // What does not compute is taken; the window's refresh leaves the
   // calculation alone.
   PostMenu(window, ID_POWDER_MENU_WAVELENGTH_XRAYTUBE_AG_ALPHA1 + 2);
   EXPECT_EQ(pattern.GetRadiation().GetXRayTubeName(), "CuA1");
   // The target is counted from the trials already made, so 300 more have to run after the tube
   // was changed. A fixed number might have been reached before the change.
   ASSERT_TRUE(WaitForTrials(panel, optimizer.GetTrial() + 300));
   EXPECT_TRUE(panel.IsRunning());
   Stop(panel);
   ASSERT_TRUE(WaitForEnd(panel)); // an error of the run would be an unscripted dialog
   // Once the run is over, the commands work again.
   PostMenu(window, ID_POWDER_MENU_GRAPH);
   EXPECT_NE(window.GetGraph(), nullptr);
}
