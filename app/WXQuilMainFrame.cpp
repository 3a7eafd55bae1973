/*
 * Builds the main window and carries out its menu commands. The constructor makes the menus, the
 * status bar and one notebook page per registry of the page table, then binds the menu ids to the
 * handlers. Commands that add, load or move objects are refused while an optimisation runs; saving
 * and quitting are handed to the run controller, which deals with running workers. Messages reach
 * the status bar through the global frame pointer, which the application sets only after the
 * constructor returns and the destructor clears. The debug tests keep their state in one
 * file-level struct.
 */
#include "app/WXQuilMainFrame.h"

#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "foundations/Debug.h"
#include "gui/WXControlWrites.h"
#include "gui/WXPeerDispatcher.h"
#include "gui/WXQuilDialogs.h"
#include "gui/WXQuilErrorReport.h"
#include "gui/WXStringConversion.h"
#include "gui/wxDialogChooseFromRegistry.h"
#include "gui/wxGlobalOptimObj.h"
#include "gui/wxQuil.h"
#include "gui/wxQuilIds.h"
#include "model/Crystal.h"
#include "model/Scatterer.h"
#include "persistence/IO.h"
#include "refinable/GlobalOptimObj.h"
#include "refinable/QuilPeerFactory.h"

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>
#include <wx/wupdlock.h>

namespace Quilmore
{
// Still null while the constructor runs, so also while the first About box is open: status texts
// sent through the hook function in that time are dropped.
WXQuilMainFrame* gpMainFrame = nullptr;
bool gTooltipsEnabled = true;

namespace
{
// The registry window of a page, built by the registry (which then adds the
// windows of its objects).
template <class T, ObjRegistry<T>& (*Registry)()> QuilRegistryPeer* RegistryWindowOf(wxWindow* page)
{
   // The registry's getter is a template argument, so each instance is a plain function that fits
   // the page table, and the registry is fetched only when the page is built, not when the table
   // is initialised.
   return Registry().WXCreate(page);
}

// The notebook's pages, in tab order.
struct RegistryPage
{
   const char* tabText;
   // In scroll steps of 10 pixels (see BuildPages): 500 units make a scroll area 5000 pixels high.
   int verticalScrollUnits;
   QuilRegistryPeer* (*createRegistryWindow)(wxWindow* page);
};

const RegistryPage kRegistryPages[] = {
    {"Crystals", 1000, &RegistryWindowOf<Crystal, &GetCrystalRegistry>},
    {"Powder Diffraction", 500, &RegistryWindowOf<PowderPattern, &GetPowderPatternRegistry>},
    {"Single Crystal Diffraction", 500,
     &RegistryWindowOf<DiffractionDataSingleCrystal, &GetDiffractionDataSingleCrystalRegistry>},
    {"Global Optimization", 500, &RegistryWindowOf<OptimizationObj, &GetOptimizationObjRegistry>},
};

// The saved sets of the debug tests: the first scatterer's values before
// and after the last move of "Test #1", and the scatterer they belong to.
struct DebugTestSets
{
   // Only compared with the current first scatterer, never dereferenced, so it may outlive the
   // object it points to.
   const Scatterer* scatterer = nullptr;
   // -1 means that no set was made yet; otherwise the index that CreateParamSet returned for this
   // scatterer.
   long before = -1;
   long after = -1;
};
DebugTestSets gDebugTestSets;

void ShowStatusText(const std::string& message)
{
   // Tested when the text is shown, not when it is sent: a call posted by a worker can run after
   // the window has gone.
   if (gpMainFrame != nullptr) gpMainFrame->SetStatusText(ToWXString(message), 0);
}
} // namespace

void InformUserToStatusBar(const std::string& message)
{
   // Windows may be touched from the GUI thread only. The posted call captures the string by
   // value, because the caller's own may be destroyed before the GUI thread gets to it.
   if (IsGuiThread())
      ShowStatusText(message);
   else
      WXPeerDispatcher::PostCall([message]() { ShowStatusText(message); });
}

std::string WXQuilMainFrame::AboutText()
{
   return "K.E.M. - Moravane\n"
          "Version 1.2\n"
          "\n"
          "(c) 2000-2002 The Kem developers\n"
          "(c) 2000-2001 Moravane Crystallography Laboratory\n"
          "\n"
          "http://kem.example/\n"
          "http://mirror.kem.example/ (Mirror)\n"
          "\n"
          "\n"
          " \n";
}

WXQuilMainFrame::WXQuilMainFrame(const wxString& title, const wxPoint& position, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, position, size, wxDEFAULT_FRAME_STYLE), mpNotebook(nullptr)
{
   DebugMessage(6, "WXQuilMainFrame::WXQuilMainFrame()");
   BuildMenus();
   // One field, number 0, which ShowStatusText also writes to. The bar must exist before the first
   // SetStatusText.
   CreateStatusBar(1);
   SetStatusText("Welcome to Quilmore++!", 0);
   BuildPages();
   BindCommands();
   Show(true);
   Layout();
   // A made-up menu event sends the start-up box through the same handler as the Help menu. The
   // box is modal, so the constructor returns only once the user has closed it.
   wxCommandEvent about(wxEVT_MENU, ID_MENU_HELP_ABOUT);
   OnAbout(about);
   wxToolTip::SetDelay(500);
}

WXQuilMainFrame::~WXQuilMainFrame()
{
   DebugMessage(6, "WXQuilMainFrame::~WXQuilMainFrame()");
   // The test leaves the pointer alone if it designates another frame, or was not yet set.
   if (gpMainFrame == this) gpMainFrame = nullptr;
   // This body runs before the base class destroys the child windows, so no message is sent to a
   // status bar that is going away, and no new window is asked for while the old ones die.
   gInformUser = &InformUserToConsole;
   // The windows of the objects die with the frame; the objects live on
   // without windows.
   SetQuilPeerFactory(nullptr);
   SetQuilOptimizationObjPeerFactory(nullptr);
}

void WXQuilMainFrame::BuildMenus()
{
   wxMenu* fileMenu = new wxMenu;
   fileMenu->Append(ID_MENU_FILE_LOAD, "Load", "Load some objects");
   fileMenu->Append(ID_MENU_FILE_SAVE, "Save", "Save Evrything...");
   fileMenu->Append(ID_MENU_FILE_QUIT, "E&xit\tAlt-Q", "Quit ");

   wxMenu* objectMenu = new wxMenu(wxMENU_TEAROFF);
   objectMenu->Append(ID_MENU_OBJECT_NEW_CRYSTAL, "New Crystal", "Add a new Crystal structure");
   objectMenu->Append(ID_MENU_OBJECT_NEW_POWDERPATTERN, "New PowderPattern",
                      "Add a new PowderPattern Object");
   objectMenu->Append(ID_MENU_OBJECT_NEW_SINGLECRYSTALDATA, "New Single Crystal Diffraction",
                      "Add a new Single Crystal Diffraction Object");
   objectMenu->Append(ID_MENU_OBJECT_NEW_MONTECARLO, "New Monte-Carlo Object",
                      "Add a new Monte-Carlo Object");

   wxMenu* debugMenu = new wxMenu;
   debugMenu->Append(ID_MENU_DEBUG_TEST1, "Test #1", "");
   debugMenu->Append(ID_MENU_DEBUG_TEST2, "Test #2", "");
   debugMenu->Append(ID_MENU_DEBUG_TEST3, "Test #2", "");
   debugMenu->Append(ID_MENU_DEBUG_LEVEL0, "Debug level 0 (lots of messages)", "");
   // Ids follow the level: levels 1 to 9 take 12 to 20, and level 10 below takes 21, just before
   // the first test's 22. A further level would collide with the tests.
   for (int level = 1; level <= 9; ++level)
      debugMenu->Append(ID_MENU_DEBUG_LEVEL0 + level, wxString::Format("Debug level %d", level),
                        "");
   debugMenu->Append(ID_MENU_DEBUG_LEVEL0 + 10, "Debug level 10 (few messages)", "");

   wxMenu* helpMenu = new wxMenu;
   helpMenu->Append(ID_MENU_HELP_ABOUT, "&About...", "About Quilmore...");
   helpMenu->Append(ID_MENU_HELP_TOGGLETOOLTIP, "Toggle Tooltip", "Set Tooltips on/off");

   wxMenuBar* menuBar = new wxMenuBar;
   menuBar->Append(fileMenu, "&File");
   menuBar->Append(objectMenu, "&Objects");
   menuBar->Append(debugMenu, "&Debug");
   menuBar->Append(helpMenu, "&Help");
   // The frame now owns the bar, and the bar its menus: none of them is deleted here.
   SetMenuBar(menuBar);
}

void WXQuilMainFrame::BuildPages()
{
   mpNotebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
   wxBoxSizer* frameSizer = new wxBoxSizer(wxVERTICAL);
   frameSizer->Add(mpNotebook, 1, wxEXPAND | wxALL, 2);
   SetSizer(frameSizer);
   for (const RegistryPage& pageOfTable : kRegistryPages)
   {
      wxScrolledWindow* page = new wxScrolledWindow(mpNotebook, wxID_ANY, wxDefaultPosition,
                                                    wxDefaultSize, wxHSCROLL | wxVSCROLL);
      // Steps of 10 pixels both ways, with no horizontal extent at first; the height comes from
      // the table.
      page->SetScrollbars(10, 10, 0, pageOfTable.verticalScrollUnits);
      // The registry window sits in the page's sizer, so that the scroll
      // area follows it as it grows.
      wxBoxSizer* pageSizer = new wxBoxSizer(wxVERTICAL);
      page->SetSizer(pageSizer);
      // A table row without a function gives an empty page.
      if (pageOfTable.createRegistryWindow != nullptr)
      {
         QuilRegistryPeer* registryWindow = pageOfTable.createRegistryWindow(page);
         // The registry returns the model's peer interface, which is not a window type, while the
         // sizer needs a window. A null or foreign peer gives null here, and the page stays
         // without a panel.
         if (WXQuilObj* panel = dynamic_cast<WXQuilObj*>(registryWindow))
         {
            pageSizer->Add(panel, 0, 0, 0);
            panel->Layout();
         }
      }
      // The last argument selects each page as it is added, so the last one, "Global
      // Optimization", is in front at the start.
      mpNotebook->AddPage(page, pageOfTable.tabText, true);
   }
}

void WXQuilMainFrame::BindCommands()
{
   Bind(wxEVT_MENU, &WXQuilMainFrame::OnQuit, this, ID_MENU_FILE_QUIT);
   Bind(wxEVT_MENU, &WXQuilMainFrame::OnAbout, this, ID_MENU_HELP_ABOUT);
   Bind(wxEVT_MENU, &WXQuilMainFrame::OnToggleTooltips, this, ID_MENU_HELP_TOGGLETOOLTIP);
   Bind(wxEVT_MENU, &WXQuilMainFrame::OnLoad, this, ID_MENU_FILE_LOAD);
   Bind(wxEVT_MENU, &WXQuilMainFrame::OnSave, this, ID_MENU_FILE_SAVE);
   Bind(wxEVT_MENU, &WXQuilMainFrame::OnAddCrystal, this, ID_MENU_OBJECT_NEW_CRYSTAL);
   Bind(wxEVT_MENU, &WXQuilMainFrame::OnAddPowderPattern, this, ID_MENU_OBJECT_NEW_POWDERPATTERN);
   Bind(wxEVT_MENU, &WXQuilMainFrame::OnAddDiffractionDataSingleCrystal, this,
        ID_MENU_OBJECT_NEW_SINGLECRYSTALDATA);
   Bind(wxEVT_MENU, &WXQuilMainFrame::OnAddMonteCarloObj, this, ID_MENU_OBJECT_NEW_MONTECARLO);
   // One handler for the whole range, both ends included: ids 11 to 21. The handler gets the level
   // back from the id, as OnDebugTest tells ids 22 to 24 apart.
   Bind(wxEVT_MENU, &WXQuilMainFrame::OnDebugLevel, this, ID_MENU_DEBUG_LEVEL0,
        ID_MENU_DEBUG_LEVEL0 + 10);
   Bind(wxEVT_MENU, &WXQuilMainFrame::OnDebugTest, this, ID_MENU_DEBUG_TEST1, ID_MENU_DEBUG_TEST3);
   Bind(wxEVT_UPDATE_UI, &WXQuilMainFrame::OnUpdateUI, this, ID_WXOBJ_UPDATEUI);
   // Catches every way of closing the frame, the Quit command included, so the runs are stopped in
   // one place.
   Bind(wxEVT_CLOSE_WINDOW, &WXQuilMainFrame::OnClose, this);
}

void WXQuilMainFrame::OnQuit(wxCommandEvent&)
{
   DebugMessage(6, "WXQuilMainFrame::OnQuit()");
   // Sends the close event, and so goes through OnClose; true means that the close cannot be
   // vetoed.
   Close(true);
}

void WXQuilMainFrame::OnClose(wxCloseEvent& event)
{
   DebugMessage(6, "WXQuilMainFrame::OnClose()");
   // The workers stop before the windows they refresh die, and the best
   // configurations of their runs are saved.
   WXGlobalOptimRunController::StopAllRunsAndSave();
   // Lets the default handler destroy the frame. Without it the event would count as handled and
   // the window would stay open.
   event.Skip();
}

void WXQuilMainFrame::OnAbout(wxCommandEvent&)
{
   DebugMessage(6, "WXQuilMainFrame::OnAbout()");
   GetQuilDialogs().ShowMessage(this, AboutText(), "About Kem", wxOK | wxICON_INFORMATION);
}

void WXQuilMainFrame::OnToggleTooltips(wxCommandEvent&)
{
   gTooltipsEnabled = !gTooltipsEnabled;
   // Acts on the tool tips of the whole program; the flag remembers the state for the next toggle.
   wxToolTip::Enable(gTooltipsEnabled);
   DebugMessage(10,
                "WXQuilMainFrame::OnToggleTooltips(): Tooltips= " << (gTooltipsEnabled ? 1 : 0));
}

void WXQuilMainFrame::OnLoad(wxCommandEvent&)
{
   DebugMessage(6, "WXQuilMainFrame::OnLoad()");
   // Refused before the file is asked for, so the user does not choose one in vain.
   if (WXGlobalOptimRunController::RefuseWhileRunning(this, "Load")) return;
   std::string path;
   if (!GetQuilDialogs().ChooseFile(this, "Choose File :", "*.xml",
                                    wxFD_OPEN | wxFD_FILE_MUST_EXIST, path))
      return;
   // The windows of the objects read are built one after the other: one
   // layout at the end.
   WXQuilLayoutBatch oneLayoutAtTheEnd;
   // Declared after the batch, so destroyed before it: the notebook thaws, then the batch ends.
   // Both last through the catch block and are undone on every way out.
   wxWindowUpdateLocker frozen(mpNotebook);
   try
   {
      XMLQuilFileLoadAllObject(path);
   }
   catch (...)
   {
      // The whole objects read before the error stay, with their windows.
      ShowCurrentException(this);
   }
}

void WXQuilMainFrame::OnSave(wxCommandEvent&)
{
   DebugMessage(6, "WXQuilMainFrame::OnSave()");
   // Comes before the file choice, so it is done even if the user then cancels. Saving has no
   // refusal during a run, unlike loading.
   WXQuilValidateAllUserInput();
   std::string path;
   if (!GetQuilDialogs().ChooseFile(this, "Choose File to save all objects:", "*.xml",
                                    wxFD_SAVE | wxFD_OVERWRITE_PROMPT, path))
      return;
   // During a run, the workers write it between two trials.
   WXGlobalOptimRunController::SaveAllObjects(this, path);
}

void WXQuilMainFrame::OnAddCrystal(wxCommandEvent&)
{
   DebugMessage(6, "WXQuilMainFrame::OnAddCrystal()");
   if (WXGlobalOptimRunController::RefuseWhileRunning(this, "New Crystal")) return;
   // The frame keeps no pointer to the new crystal and never deletes it. The refusal above comes
   // first, so a refused command creates nothing.
   Crystal* crystal = new Crystal;
   crystal->SetName("Change Me!");
   crystal->UpdateDisplay();
}

void WXQuilMainFrame::OnAddPowderPattern(wxCommandEvent&)
{
   DebugMessage(6, "WXQuilMainFrame::OnAddPowderPattern()");
   if (WXGlobalOptimRunController::RefuseWhileRunning(this, "New PowderPattern")) return;
   PowderPattern* pattern = new PowderPattern;
   pattern->SetName("Change Me!");
   pattern->UpdateDisplay();
}

void WXQuilMainFrame::OnAddDiffractionDataSingleCrystal(wxCommandEvent&)
{
   DebugMessage(6, "WXQuilMainFrame::OnAddDiffractionDataSingleCrystal()");
   if (WXGlobalOptimRunController::RefuseWhileRunning(this, "New Single Crystal Diffraction"))
      return;
   WXQuilValidateAllUserInput();
   int choice = 0;
   Crystal* crystal = WXDialogChooseFromRegistry(GetCrystalRegistry(), this,
                                                 "Choose a Crystal Structure:", choice);
   // Null when no crystal was chosen: no data set is made, since its constructor needs a crystal.
   if (crystal == nullptr) return;
   CreateSingleCrystalData(*crystal);
}

void WXQuilMainFrame::CreateSingleCrystalData(Crystal& crystal)
{
   DiffractionDataSingleCrystal* data = new DiffractionDataSingleCrystal(crystal);
   data->SetName("Change Me!");
   data->UpdateDisplay();
}

void WXQuilMainFrame::OnAddMonteCarloObj(wxCommandEvent&)
{
   DebugMessage(6, "WXQuilMainFrame::OnAddMonteCarloObj()");
   if (WXGlobalOptimRunController::RefuseWhileRunning(this, "New Monte-Carlo Object")) return;
   // The name goes to the constructor and the pointer is dropped at once: nothing here deletes the
   // object.
   new MonteCarloObj("Change Me!");
}

void WXQuilMainFrame::OnDebugLevel(wxCommandEvent& event)
{
   // The inverse of the numbering in BuildMenus: "Debug level 5" has id 16, and 16 - 11 = 5.
   gDebugLevelGlobal = event.GetId() - ID_MENU_DEBUG_LEVEL0;
   gDebugLevel = gDebugLevelGlobal;
}

void WXQuilMainFrame::OnDebugTest(wxCommandEvent& event)
{
   DebugMessage(6, "WXQuilMainFrame::OnDebugTest()");
   if (WXGlobalOptimRunController::RefuseWhileRunning(this, "Debug test")) return;
   WXQuilValidateAllUserInput();
   // Both registries must have an object, as the first of each is taken just below.
   if (GetScattererRegistry().GetNb() == 0 || GetCrystalRegistry().GetNb() == 0)
   {
      gInformUser("The debug tests need a scatterer and a crystal: nothing was done");
      return;
   }
   Scatterer& scatterer = GetScattererRegistry().GetObj(0);
   Crystal& crystal = GetCrystalRegistry().GetObj(0);
   // Set indices mean something only for the scatterer that made them. When the first scatterer
   // has changed, both go back to -1, so Test #1 must be run again before a restore.
   if (gDebugTestSets.scatterer != &scatterer) gDebugTestSets = DebugTestSets{&scatterer};
   switch (event.GetId())
   {
   case ID_MENU_DEBUG_TEST1:
      RunDebugTestMove(scatterer, crystal);
      break;
   case ID_MENU_DEBUG_TEST2:
      RunDebugTestRestore(scatterer, crystal, gDebugTestSets.before);
      break;
   // Only ID_MENU_DEBUG_TEST3 gets here, given the bound range: it restores the values after the
   // move, where the case above restores those before it.
   default:
      RunDebugTestRestore(scatterer, crystal, gDebugTestSets.after);
      break;
   }
}

void WXQuilMainFrame::SaveDebugSet(Scatterer& scatterer, long& setIndex)
{
   // The index is a reference into gDebugTestSets: the first call stores the new set's index
   // there, and later calls overwrite that same set, so repeating Test #1 does not pile up sets.
   if (setIndex == -1)
      setIndex = scatterer.CreateParamSet("");
   else
      scatterer.SaveRefParSet(setIndex);
}

void WXQuilMainFrame::RunDebugTestMove(Scatterer& scatterer, Crystal& crystal)
{
   // Must precede the move. Each new Test #1 replaces both sets, so only the latest move can be
   // undone or redone.
   SaveDebugSet(scatterer, gDebugTestSets.before);
   // A move outside a run: the once-per-trial guard is cleared and the free
   // parameters listed, as an optimisation does before each trial.
   scatterer.ClearRandomMoveFlag();
   scatterer.PrepareForRefinement();
   scatterer.GlobalOptRandomMove(1, gpRefParTypeQuilmore);
   crystal.UpdateDisplay();
   SaveDebugSet(scatterer, gDebugTestSets.after);
}

void WXQuilMainFrame::RunDebugTestRestore(Scatterer& scatterer, Crystal& crystal, long setIndex)
{
   // Nothing was saved for this scatterer yet: its values stay as they are and the user is told
   // why.
   if (setIndex == -1)
   {
      gInformUser("Test #2 restores the values saved by Test #1: run Test #1 first");
      return;
   }
   scatterer.RestoreRefParSet(setIndex);
   crystal.UpdateDisplay();
}

void WXQuilMainFrame::OnUpdateUI(wxUpdateUIEvent&)
{
   // Only logs: the frame has no values of its own to refresh, and an update event arrives here
   // when no window below it has handled it.
   DebugMessage(10, "WXQuilMainFrame::OnUpdateUI(): Uncaught event !!");
}
} // namespace Quilmore
