/*
 * Builds the window of a powder pattern and turns its menu commands into calls on the pattern. A
 * refresh takes typed input into the model, updates the fields, prepares the pattern and, while a
 * graph is open, copies both curves into a store. The graph reads that store on the GUI thread; a
 * refresh on another thread posts this last step. The graph, save, add-component and scale-fit
 * commands are refused while a run moves the pattern. This window and its graph point to each
 * other, so whichever ends first has to clear the link.
 */
#include "gui/wxPowderPattern.h"

#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "foundations/Debug.h"
#include "foundations/SafeFileWrite.h"
#include "gui/RadiationMenu.h"
#include "gui/WXControlWrites.h"
#include "gui/WXPeerDispatcher.h"
#include "gui/WXQuilDialogs.h"
#include "gui/WXQuilErrorReport.h"
#include "gui/WXStringConversion.h"
#include "gui/wxDialogChooseFromRegistry.h"
#include "gui/wxGlobalOptimObj.h"
#include "gui/wxQuilIds.h"
#include "gui/wxQuilMenuBar.h"
#include "gui/wxRadiation.h"
#include "model/Crystal.h"
#include "refinable/RefinablePar.h"

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <cstdlib>
#include <fstream>

namespace Quilmore
{
namespace
{
const wxColour kPatternNameColour(255, 0, 0);
const wxSize kGraphFrameSize(500, 300);
constexpr int kCorrectionFieldWidth = 90;
constexpr int kMaxSinThetaFieldWidth = 50;
// Angles are typed in degrees and handed to the pattern in radians: 90 degrees becomes about
// 1.5708.
constexpr double kRadiansPerDegree = 3.141592653589793 / 180;

// One menu entry: menuId names the menu that receives it, and id is the command that the Bind
// calls in AddMenus listen for.
struct MenuItem
{
   int menuId;
   int id;
   const char* text;
};

// The items of the pattern window's menus, in menu order.
const MenuItem kPatternMenuItems[] = {
    {ID_REFOBJ_MENU_OBJ, ID_POWDER_MENU_SAVETEXT, "Save spectrum (text)"},
    {ID_REFOBJ_MENU_OBJ, ID_POWDER_MENU_SIMULATE, "Simulation mode (no obs. spectrum)"},
    {ID_REFOBJ_MENU_OBJ, ID_POWDER_MENU_IMPORT_FULLPROF, "Import Fullprof Pattern"},
    {ID_REFOBJ_MENU_OBJ, ID_POWDER_MENU_IMPORT_PSI, "Import PSI(DMC) Pattern"},
    {ID_REFOBJ_MENU_OBJ, ID_POWDER_MENU_IMPORT_ILL, "Import ILL(D1A-D1B) Pattern (D1A5)"},
    {ID_REFOBJ_MENU_OBJ, ID_POWDER_MENU_IMPORT_XDD, "Import Xdd Pattern"},
    {ID_REFOBJ_MENU_OBJ, ID_POWDER_MENU_IMPORT_CPI, "Import Sietronics CPI Pattern"},
    {ID_REFOBJ_MENU_OBJ, ID_POWDER_MENU_IMPORT_2THETAOBSSIGMA, "Import 2Theta-Obs-Sigma Pattern"},
    {ID_REFOBJ_MENU_OBJ, ID_POWDER_MENU_IMPORT_2THETAOBS, "Import 2Theta-Obs Pattern"},
    {ID_REFOBJ_MENU_PAR, ID_REFOBJ_MENU_PAR_FIXALL, "Fix all"},
    {ID_CRYSTAL_MENU_SCATT, ID_POWDER_MENU_COMP_ADDBACKGD, "Add Interpolated Background"},
    {ID_CRYSTAL_MENU_SCATT, ID_POWDER_MENU_COMP_ADDCRYSTAL, "Add Crystalline Phase"},
    {ID_CRYSTAL_MENU_DISPLAY, ID_POWDER_MENU_GRAPH, "Show Graph"},
    {ID_CRYSTAL_MENU_DISPLAY, ID_POWDER_MENU_FITSCALE_R, "Fit Scale for R"},
    {ID_CRYSTAL_MENU_DISPLAY, ID_POWDER_MENU_FITSCALE_RW, "Fit Scale for Rw"},
    {ID_CRYSTAL_MENU_DISPLAY, ID_POWDER_MENU_ADD2THETAEXCLUDE, "Add 2Theta excluded region"},
};

// AddMenus adds these items and OnMenuSetWavelength hands the chosen id back to the same object,
// so the ids are listed in one place.
const RadiationMenu kRadiationMenu({ID_POWDER_MENU_RADIATION, ID_POWDER_MENU_RADIATION_XRAY,
                                    ID_POWDER_MENU_RADIATION_NEUTRON,
                                    ID_POWDER_MENU_WAVELENGTH_MONO,
                                    ID_POWDER_MENU_WAVELENGTH_XRAYTUBE_AG,
                                    ID_POWDER_MENU_WAVELENGTH_XRAYTUBE_AG_ALPHA1},
                                   "1");

// The import of each menu item, and the wildcard of its file dialog.
struct ImportItem
{
   int id;
   const char* wildcard;
   // A plain function pointer is enough because the lambdas below capture nothing. They also give
   // the 2Theta imports, which take an extra argument, the same signature as the others.
   void (*import)(PowderPattern& pattern, const std::string& path);
};
// OnMenuImport finds a row by its id, so the order here is free. Each id must also lie in the
// range bound in AddMenus, or its event does not reach that handler.
const ImportItem kImportItems[] = {
    {ID_POWDER_MENU_IMPORT_FULLPROF, "*.*",
     [](PowderPattern& p, const std::string& f) { p.ImportPowderPatternFullprof(f); }},
    {ID_POWDER_MENU_IMPORT_PSI, "*.*",
     [](PowderPattern& p, const std::string& f) { p.ImportPowderPatternPSI_DMC(f); }},
    {ID_POWDER_MENU_IMPORT_ILL, "*.*",
     [](PowderPattern& p, const std::string& f) { p.ImportPowderPatternILL_D1AD2B(f); }},
    {ID_POWDER_MENU_IMPORT_XDD, "*.xdd",
     [](PowderPattern& p, const std::string& f) { p.ImportPowderPatternXdd(f); }},
    {ID_POWDER_MENU_IMPORT_CPI, "*.cpi",
     [](PowderPattern& p, const std::string& f) { p.ImportPowderPatternSietronicsCPI(f); }},
    {ID_POWDER_MENU_IMPORT_2THETAOBSSIGMA, "*.*",
     [](PowderPattern& p, const std::string& f) { p.ImportPowderPattern2ThetaObsSigma(f, 0); }},
    {ID_POWDER_MENU_IMPORT_2THETAOBS, "*.*",
     [](PowderPattern& p, const std::string& f) { p.ImportPowderPattern2ThetaObs(f, 0); }},
};

// A text typed in a dialog read as a whole number with the C library's
// rules (the leading number counts; none gives 0).
bool AskWholeNumber(wxWindow* parent, const std::string& message, const std::string& caption,
                    const std::string& defaultText, long& value)
{
   std::string text = defaultText;
   // A cancelled dialog leaves value as the caller set it.
   if (!GetQuilDialogs().AskText(parent, message, caption, text)) return false;
   // Reading stops at the first character that cannot continue the number: "500 pts" gives 500,
   // and "1e3" gives 1, which OnMenuSimulate then refuses as too few points.
   value = std::strtol(text.c_str(), nullptr, 10);
   return true;
}
} // namespace

// The graph pointers and both flags are cleared first because the QuilUpdate below already tests
// mIsGraphOpen. The fields must exist before that refresh, and the layout comes after both.
WXPowderPattern::WXPowderPattern(wxWindow* parent, PowderPattern* pattern)
    : WXRefinableObj(parent, pattern), mpPowderPattern(pattern), mpRadiationWindow(nullptr),
      mpComponentRegistryWindow(nullptr), mpGraphFrame(nullptr), mpGraph(nullptr),
      mIsGraphOpen(false), mIsCurveHandOverPending(false)
{
   DebugMessage(6, "WXPowderPattern::WXPowderPattern()");
   mpWXTitle->SetForegroundColour(kPatternNameColour);
   AddMenus();
   AddFields();
   QuilUpdate();
   Layout();
}

// The graph holds a pointer to this window, so it is closed here, while the members it could call
// back into are still alive.
WXPowderPattern::~WXPowderPattern()
{
   DebugMessage(6, "WXPowderPattern::~WXPowderPattern()");
   CloseGraph();
}

// The menus are created before their items, since every item refers to its menu by id.
void WXPowderPattern::AddMenus()
{
   mpMenuBar->AddMenu("Data", ID_REFOBJ_MENU_OBJ);
   mpMenuBar->AddMenu("Parameters", ID_REFOBJ_MENU_PAR);
   mpMenuBar->AddMenu("Components", ID_CRYSTAL_MENU_SCATT);
   mpMenuBar->AddMenu("Radiation", ID_POWDER_MENU_RADIATION);
   mpMenuBar->AddMenu("Pattern", ID_CRYSTAL_MENU_DISPLAY);
   for (const MenuItem& item : kPatternMenuItems)
      mpMenuBar->AddMenuItem(item.menuId, item.id, item.text, "", false);
   kRadiationMenu.AddItems(*mpMenuBar);
   Bind(wxEVT_MENU, &WXPowderPattern::OnMenuAddCompBackgd, this, ID_POWDER_MENU_COMP_ADDBACKGD);
   Bind(wxEVT_MENU, &WXPowderPattern::OnMenuAddCompCrystal, this, ID_POWDER_MENU_COMP_ADDCRYSTAL);
   Bind(wxEVT_MENU, &WXPowderPattern::OnMenuShowGraph, this, ID_POWDER_MENU_GRAPH);
   Bind(wxEVT_MENU, &WXPowderPattern::OnMenuSaveText, this, ID_POWDER_MENU_SAVETEXT);
   Bind(wxEVT_MENU, &WXPowderPattern::OnMenuSimulate, this, ID_POWDER_MENU_SIMULATE);
   // One handler serves all ids from the first to the last, both included, so the import ids have
   // to lie between these two. The handler tells them apart by the event's id.
   Bind(wxEVT_MENU, &WXPowderPattern::OnMenuImport, this, ID_POWDER_MENU_IMPORT_FULLPROF,
        ID_POWDER_MENU_IMPORT_2THETAOBS);
   Bind(wxEVT_MENU, &WXPowderPattern::OnMenuFitScaleForR, this, ID_POWDER_MENU_FITSCALE_R);
   Bind(wxEVT_MENU, &WXPowderPattern::OnMenuFitScaleForRw, this, ID_POWDER_MENU_FITSCALE_RW);
   // The range runs four ids past the last constant, so ids formed by adding 1 to 4 to it arrive
   // here as well. RadiationMenu::Apply sorts them out.
   Bind(wxEVT_MENU, &WXPowderPattern::OnMenuSetWavelength, this, ID_POWDER_MENU_RADIATION_XRAY,
        ID_POWDER_MENU_WAVELENGTH_XRAYTUBE_AG_ALPHA1 + 4);
   Bind(wxEVT_MENU, &WXPowderPattern::OnMenuAdd2ThetaExclude, this,
        ID_POWDER_MENU_ADD2THETAEXCLUDE);
}

// Fills the column from top to bottom. Each window goes into a sizer, which places it, and into
// mList, the list of children. A window left out of either would be misplaced or missed by what
// walks that list.
void WXPowderPattern::AddFields()
{
   PowderPattern& pattern = *mpPowderPattern;
   mpRadiationWindow = dynamic_cast<WXRadiation*>(pattern.GetRadiation().WXCreate(this));
   // The cast gives null when there is no window or one of another type; the pattern window then
   // does without its radiation part.
   if (mpRadiationWindow != nullptr)
   {
      mpSizer->Add(mpRadiationWindow, 0, 0, 0);
      mList.Add(mpRadiationWindow);
   }
   wxBoxSizer* corrections = new wxBoxSizer(wxHORIZONTAL);
   const std::pair<const char*, const char*> correctionFields[] = {
       {"2theta zero:", "2Theta0"},
       {"2theta displacement:", "2ThetaDispl"},
       {"2theta transparency:", "2ThetaTransp"}};
   for (const auto& field : correctionFields)
   {
      RefinablePar* par = FindParNamed(pattern, field.second);
      // A correction the pattern does not have is skipped, so mTwoThetaCorrectionFields can hold
      // fewer than three fields and a position in it does not identify a parameter.
      if (par == nullptr) continue;
      WXFieldRefPar* parField = new WXFieldRefPar(this, field.first, par, kCorrectionFieldWidth);
      corrections->Add(parField, 0, wxALIGN_CENTER_VERTICAL);
      mList.Add(parField);
      mTwoThetaCorrectionFields.push_back(parField);
   }
   mpSizer->Add(corrections, 0, 0, 0);
   // This field works on a plain member of the pattern by address, not on a RefinablePar, so the
   // pattern has to outlive it.
   WXFieldPar<REAL>* maxSinTheta = new WXFieldPar<REAL>(
       this, "Max Sin(theta)/lambda:", -1, &pattern.mMaxSinThetaOvLambda, kMaxSinThetaFieldWidth);
   mpSizer->Add(maxSinTheta, 0, 0, 0);
   mList.Add(maxSinTheta);
   mpComponentRegistryWindow =
       dynamic_cast<WXQuilObj*>(pattern.mPowderPatternComponentRegistry.WXCreate(this));
   if (mpComponentRegistryWindow != nullptr)
   {
      mpSizer->Add(mpComponentRegistryWindow, 0, 0, 0);
      mList.Add(mpComponentRegistryWindow);
   }
}

// Input goes into the model first, so that the fields and the calculation see what was typed.
// While a run moves the pattern, a refresh on the GUI thread stops after the fields; the curves
// then come from the worker's own refreshes.
void WXPowderPattern::QuilUpdate()
{
   DebugMessage(6, "WXPowderPattern::QuilUpdate()");
   // Pending input is the GUI thread's.
   if (IsGuiThread()) WXQuilValidateAllUserInput();
   WXRefinableObj::QuilUpdate();
   // The calculation reads the pattern's crystals: on the GUI thread, not
   // while a run moves one (the worker refreshes a pattern it refines).
   if (IsGuiThread() && WXGlobalOptimRunController::IsMovedByARun(*mpPowderPattern)) return;
   mpPowderPattern->Prepare();
   if (mIsGraphOpen.load()) HandCurvesToGraph();
}

// Copies the curves instead of sharing the pattern's arrays, so the graph can draw while the
// worker calculates the next pattern.
void WXPowderPattern::HandCurvesToGraph()
{
   PowderPatternCurves curves;
   const QuilVector<REAL>& calculated = mpPowderPattern->GetPowderPatternCalc();
   const QuilVector<REAL>& observed = mpPowderPattern->GetPowderPatternObs();
   curves.calculated.assign(calculated.rawData(), calculated.rawData() + calculated.elementCount());
   curves.observed.assign(observed.rawData(), observed.rawData() + observed.elementCount());
   // Start and step stand for the whole axis: with a start of 0.2 and a step of 0.01, point 3 lies
   // at 0.23.
   curves.first2Theta = mpPowderPattern->Get2ThetaMin();
   curves.step2Theta = mpPowderPattern->Get2ThetaStep();
   // The store is filled before anything is posted, so a hand-over already waiting picks up these
   // newer curves.
   mCurves.Put(std::move(curves));
   if (IsGuiThread())
   {
      ShowCurvesInGraph();
      return;
   }
   // exchange returns the former value, and true means a call is already on its way. If a run
   // refreshes three times before the GUI thread gets its turn, the first refresh posts and the
   // other two only replace the stored curves.
   if (mIsCurveHandOverPending.exchange(true)) return;
   // The window is named by its serial and is not captured. The lambda uses the peer it is handed
   // when it runs, and the cast holds because the serial is this window's own.
   WXPeerDispatcher::PostCallToPeer(GetPeerSerial(), [](WXQuilObjBasic& peer)
                                    { static_cast<WXPowderPattern&>(peer).ShowCurvesInGraph(); });
}

void WXPowderPattern::ShowCurvesInGraph()
{
   // The flag is lowered before the store is read. In the other order, curves stored between the
   // two steps would find the flag still up, nobody would post them, and the graph would miss them
   // until the next refresh.
   mIsCurveHandOverPending.store(false);
   // The graph can have been closed between the posting and this call.
   if (mpGraph != nullptr) mpGraph->SetPattern(mCurves.Get());
}

void WXPowderPattern::UpdateUI()
{
   // Set at each update so that a renamed pattern also shows in the title of an open graph.
   if (mpGraphFrame != nullptr) mpGraphFrame->SetTitle(ToWXString(mpPowderPattern->GetName()));
   WXRefinableObj::UpdateUI();
}

bool WXPowderPattern::RefuseWhileItsObjectsMove(const std::string& command)
{
   return WXGlobalOptimRunController::RefuseWhileMovedByARun(this, *mpPowderPattern, command);
}

// Forgets the graph but deletes nothing, because a graph that calls this is already being
// destroyed. Lowering the flag makes later refreshes stop handing over curves.
void WXPowderPattern::NotifyDeleteGraph()
{
   DebugMessage(6, "WXPowderPattern::NotifyDeleteGraph()");
   mpGraph = nullptr;
   mpGraphFrame = nullptr;
   mIsGraphOpen = false;
}

// Cuts the link from both sides before the frame is deleted, since a dying graph reports to this
// window. The frame is kept in a local because NotifyDeleteGraph clears the member.
void WXPowderPattern::CloseGraph()
{
   if (mpGraph == nullptr) return;
   wxFrame* frame = mpGraphFrame;
   mpGraph->ForgetPatternWindow();
   NotifyDeleteGraph();
   // The frame is this window's child: it goes before this window's parts.
   delete frame;
}

void WXPowderPattern::OnMenuShowGraph(wxCommandEvent&)
{
   DebugMessage(6, "WXPowderPattern::OnMenuShowGraph()");
   if (RefuseWhileItsObjectsMove("Show Graph")) return;
   // A window has at most one graph; asking again leaves the open one as it is.
   if (mpGraph != nullptr) return;
   WXQuilValidateAllUserInput();
   mpPowderPattern->Prepare();
   mpGraphFrame = new wxFrame(this, wxID_ANY, ToWXString(mpPowderPattern->GetName()),
                              wxDefaultPosition, kGraphFrameSize);
   mpGraph = new WXPowderPatternGraph(mpGraphFrame, this);
   mpGraphFrame->Show(true);
   mpGraphFrame->CreateStatusBar(2);
   // The flag goes up before QuilUpdate, which hands over curves only when it is set. The other
   // way round, the new graph would get none until a later refresh.
   mIsGraphOpen = true;
   QuilUpdate();
}

void WXPowderPattern::OnMenuAddCompBackgd(wxCommandEvent&)
{
   DebugMessage(6, "WXPowderPattern::OnMenuAddCompBackgd()");
   if (RefuseWhileItsObjectsMove("Add Interpolated Background")) return;
   WXQuilValidateAllUserInput();
   // The pattern takes the new component over; this window keeps no pointer to it and does not
   // delete it.
   mpPowderPattern->AddPowderPatternComponent(new PowderPatternBackground);
   // Only an open graph calls for the calculation now; otherwise it waits for the next refresh.
   if (mpGraph != nullptr) mpPowderPattern->Prepare();
   Layout();
}

void WXPowderPattern::OnMenuAddCompCrystal(wxCommandEvent&)
{
   DebugMessage(6, "WXPowderPattern::OnMenuAddCompCrystal()");
   if (RefuseWhileItsObjectsMove("Add Crystalline Phase")) return;
   WXQuilValidateAllUserInput();
   int choice = 0;
   Crystal* crystal = WXDialogChooseFromRegistry(GetCrystalRegistry(), this,
                                                 "Choose a Crystal Structure:", choice);
   if (crystal == nullptr) return;
   // The check above covers the crystals the pattern already uses. The chosen one may not be among
   // them yet and could be moved by a run of its own, so it is checked separately.
   if (WXGlobalOptimRunController::RefuseWhileMovedByARun(this, *crystal, "Add Crystalline Phase"))
      return;
   PowderPatternDiffraction* phase = new PowderPatternDiffraction;
   // The crystal is set before the phase joins the pattern, so the pattern is not given a phase
   // without one.
   phase->SetCrystal(*crystal);
   mpPowderPattern->AddPowderPatternComponent(phase);
   if (mpGraph != nullptr) mpPowderPattern->Prepare();
   Layout();
}

void WXPowderPattern::OnMenuSaveText(wxCommandEvent&)
{
   DebugMessage(6, "WXPowderPattern::OnMenuSaveText()");
   if (RefuseWhileItsObjectsMove("Save spectrum (text)")) return;
   WXQuilValidateAllUserInput();
   std::string path;
   if (!GetQuilDialogs().ChooseFile(this, "Choose a file", "*.txt",
                                    wxFD_SAVE | wxFD_OVERWRITE_PROMPT, path))
      return;
   // The result is empty on success, otherwise the reason for the failure, which goes into the
   // message.
   const std::string failure =
       SafeFileWrite(path, [this](std::ostream& file) { mpPowderPattern->PrintObsCalcData(file); });
   if (!failure.empty())
      ShowWhooops(this, "The file \"" + path + "\" could not be written: " + failure);
}

void WXPowderPattern::OnMenuSimulate(wxCommandEvent&)
{
   DebugMessage(6, "WXPowderPattern::OnMenuSimulate()");
   WXQuilValidateAllUserInput();
   REAL min = 0;
   REAL max = 0;
   long nbPoint = 0;
   // Nothing is changed until all three answers are in, so cancelling any of the dialogs leaves
   // the pattern as it was.
   if (!AskNumber(this, "2Theta Min", "Enter minimum 2Theta (degrees)", "0", min)) return;
   if (!AskNumber(this, "2Theta Max", "Enter maximum 2Theta (degrees)", "100", max)) return;
   if (!AskWholeNumber(this, "Number of points", "Enter the number of points", "1000", nbPoint))
      return;
   // The step divides by the number of points less one.
   if (nbPoint < 2)
   {
      ShowWhooops(this, "A simulated pattern needs at least 2 points.");
      return;
   }
   // Equal bounds are refused too, as they would give a step of 0. In this negated form the test
   // also catches a NaN, which max <= min would let through.
   if (!(max > min))
   {
      ShowWhooops(this, "The maximum 2Theta must be above the minimum.");
      return;
   }
   const double first = static_cast<double>(min) * kRadiansPerDegree;
   // With 0, 100 and 1000 points there are 999 intervals: 100 / 999 is about 0.1001 degrees, or
   // 0.001747 radians, and the last point falls on the maximum.
   const double step = (static_cast<double>(max) - static_cast<double>(min)) /
                       static_cast<double>(nbPoint - 1) * kRadiansPerDegree;
   try
   {
      mpPowderPattern->SetPowderPatternPar(static_cast<REAL>(first), static_cast<REAL>(step),
                                           static_cast<unsigned long>(nbPoint));
      // The observed curve has as many points as the grid just set, each with the intensity 1.
      QuilVector<REAL> observed(nbPoint);
      observed = 1;
      mpPowderPattern->SetPowderPatternObs(observed);
   }
   catch (...)
   {
      ShowCurrentException(this);
   }
}

void WXPowderPattern::OnMenuImport(wxCommandEvent& event)
{
   DebugMessage(6, "WXPowderPattern::OnMenuImport()");
   for (const ImportItem& item : kImportItems)
   {
      if (item.id != event.GetId()) continue;
      std::string path;
      if (!GetQuilDialogs().ChooseFile(this, "Choose a file", item.wildcard,
                                       wxFD_OPEN | wxFD_FILE_MUST_EXIST, path))
         return;
      // The import changes nothing when it fails.
      try
      {
         item.import(*mpPowderPattern, path);
      }
      catch (...)
      {
         ShowCurrentException(this);
         return;
      }
      // Reached only after a successful import; the refresh brings the new data to the fields and
      // to an open graph.
      QuilUpdate();
      return;
   }
}

// Shared by the two fit commands, which pass the pattern's method to call and the command name for
// the refusal message. Without an open graph it does nothing.
void WXPowderPattern::FitScale(void (PowderPattern::*fit)(), const std::string& command)
{
   if (mpGraph == nullptr) return;
   if (RefuseWhileItsObjectsMove(command)) return;
   WXQuilValidateAllUserInput();
   try
   {
      (mpPowderPattern->*fit)();
   }
   catch (...)
   {
      ShowCurrentException(this);
   }
   // Also runs after an exception, so that the window shows whatever scale factors the pattern now
   // holds.
   QuilUpdate();
}

void WXPowderPattern::OnMenuFitScaleForR(wxCommandEvent&)
{
   DebugMessage(6, "WXPowderPattern::OnMenuFitScaleForR()");
   FitScale(&PowderPattern::FitScaleFactorForR, "Fit Scale for R");
}

void WXPowderPattern::OnMenuFitScaleForRw(wxCommandEvent&)
{
   DebugMessage(6, "WXPowderPattern::OnMenuFitScaleForRw()");
   FitScale(&PowderPattern::FitScaleFactorForRw, "Fit Scale for Rw");
}

void WXPowderPattern::OnMenuSetWavelength(wxCommandEvent& event)
{
   DebugMessage(6, "WXPowderPattern::OnMenuSetWavelength()");
   WXQuilValidateAllUserInput();
   // The refresh, with its calculation, is spent only when Apply returns true.
   if (kRadiationMenu.Apply(this, event.GetId(), *mpPowderPattern)) QuilUpdate();
}

void WXPowderPattern::OnMenuAdd2ThetaExclude(wxCommandEvent&)
{
   DebugMessage(6, "WXPowderPattern::OnMenuAdd2ThetaExclude()");
   WXQuilValidateAllUserInput();
   REAL min = 0;
   REAL max = 0;
   if (!AskNumber(this, "Min 2Theta", "Enter Min 2Theta to exclude (degrees):", "0", min)) return;
   if (!AskNumber(this, "Max 2Theta", "Enter Max 2Theta to exclude (degrees):", "5", max)) return;
   // Bounds typed the wrong way round, such as 5 and 0, are dropped without a message; equal
   // bounds are passed on.
   if (max < min) return;
   // The default maximum of 5 degrees reaches the pattern as about 0.0873 radians.
   mpPowderPattern->Add2ThetaExcludedRegion(static_cast<REAL>(min * kRadiansPerDegree),
                                            static_cast<REAL>(max * kRadiansPerDegree));
}
} // namespace Quilmore
