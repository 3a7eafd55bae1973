// The crystal window: its fields and menus, the space group, the text
// output, the 3D view's frame and the display list it plays. The scatterer
// commands live in wxCrystalScatterers.cpp, the view in wxGLCrystalCanvas.cpp.
#include "gui/wxCrystal.h"

#include "foundations/Debug.h"
#include "foundations/SafeFileWrite.h"
#include "gui/WXControlWrites.h"
#include "gui/WXPeerDispatcher.h"
#include "gui/WXQuilDialogs.h"
#include "gui/WXStringConversion.h"
#include "gui/wxField.h"
#include "gui/wxQuilIds.h"
#include "gui/wxQuilMenuBar.h"
#include "model/Crystal.h"
#include "model/Scatterer.h"
#include "model/ScatteringPower.h"

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <fstream>
#include <vector>

namespace Quilmore
{
namespace
{
const wxColour kCrystalNameColour(255, 0, 0);
constexpr int kLatticeFieldWidth = 50;
constexpr int kSpaceGroupFieldWidth = 50;
const wxSize kCrystalGLFrameSize(400, 400);
const char* const kLatticeLabels[6] = {"a:", "b:", "c:", "alpha:", "beta:", "gamma:"};

struct MenuItem
{
   int menuId;
   int id;
   const char* text;
};

// The items of the crystal window's menus, in menu order.
const MenuItem kCrystalMenuItems[] = {
    {ID_REFOBJ_MENU_OBJ, ID_CRYSTAL_MENU_SAVETEXT, "Save as text"},
    {ID_REFOBJ_MENU_PAR, ID_CRYSTAL_MENU_PAR_ADDANTIBUMP, "Add Antibump distance"},
    {ID_REFOBJ_MENU_PAR, ID_REFOBJ_MENU_PAR_FIXALL, "Fix all"},
    {ID_REFOBJ_MENU_PAR, ID_REFOBJ_MENU_PAR_UNFIXALL, "Unfix all"},
    {ID_REFOBJ_MENU_PAR, ID_REFOBJ_MENU_PAR_RANDOMIZE, "Randomize Configuration"},
    {ID_CRYSTAL_MENU_SCATT, ID_CRYSTAL_MENU_SCATT_ADDSCATTPOWATOM, "Add Atomic Scattering Power"},
    {ID_CRYSTAL_MENU_SCATT, ID_CRYSTAL_MENU_SCATT_REMOVESCATTPOW, "Remove Scattering Power"},
    {ID_CRYSTAL_MENU_SCATT, ID_CRYSTAL_MENU_SCATT_ADDATOM, "Add Atom"},
    {ID_CRYSTAL_MENU_SCATT, ID_CRYSTAL_MENU_SCATT_ADDZSCATTERER, "Add Z-Matrix Scatterer"},
    {ID_CRYSTAL_MENU_SCATT, ID_CRYSTAL_MENU_SCATT_ADDTETRAHEDRON, "Add Tetrahedron"},
    {ID_CRYSTAL_MENU_SCATT, ID_CRYSTAL_MENU_SCATT_ADDOCTAHEDRON, "Add Octahedron"},
    {ID_CRYSTAL_MENU_SCATT, ID_CRYSTAL_MENU_SCATT_ADDTRIANGLEPLANE, "Add Triangle Plane"},
    {ID_CRYSTAL_MENU_SCATT, ID_CRYSTAL_MENU_SCATT_ADDSQUAREPLANE, "Add Square Plane"},
    {ID_CRYSTAL_MENU_SCATT, ID_CRYSTAL_MENU_SCATT_ADDCUBE, "Add Cube"},
    {ID_CRYSTAL_MENU_SCATT, ID_CRYSTAL_MENU_SCATT_ADDANTIPRISMTETRAGONAL,
     "Add Antiprism Tetragonal"},
    {ID_CRYSTAL_MENU_SCATT, ID_CRYSTAL_MENU_SCATT_ADDPRISMTRIGONAL, "Add Prism Trigonal"},
    {ID_CRYSTAL_MENU_SCATT, ID_CRYSTAL_MENU_SCATT_ADDICOSAHEDRON, "Add Icosahedron"},
    {ID_CRYSTAL_MENU_SCATT, ID_CRYSTAL_MENU_SCATT_REMOVESCATTERER, "Remove Scatterer"},
    {ID_CRYSTAL_MENU_SCATT, ID_CRYSTAL_MENU_SCATT_DUPLICATESCATTERER, "Duplicate Scatterer"},
    {ID_CRYSTAL_MENU_DISPLAY, ID_CRYSTAL_MENU_DISPLAY_3DVIEW, "3D Display"},
};

// Runs its action at the end of its scope, also when the scope is left by
// an exception: the release of the display list's busy flag, the end of a
// rebuild that a worker waits for.
template <class Action> class AtScopeEnd
{
public:
   // The action runs once, in the destructor, since copying is deleted. It must not throw there,
   // as that would end the program, and whatever it captures by reference has to outlive this
   // object.
   explicit AtScopeEnd(Action action) : mAction(action) {}
   ~AtScopeEnd() { mAction(); }
   AtScopeEnd(const AtScopeEnd&) = delete;
   AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
   Action mAction;
};
} // namespace

constexpr std::chrono::milliseconds WXCrystal::kWorkerRebuildTimeLimit;

// mLatticeFields receives *mpLatticeSizer, so the sizer has to be declared before it in the class:
// members are built in declaration order. The space group field is made before QuilUpdate because
// UpdateUI uses it without a null test.
WXCrystal::WXCrystal(wxWindow* parent, Crystal* crystal)
    : WXRefinableObj(parent, crystal), mpCrystal(crystal),
      mpLatticeSizer(new wxBoxSizer(wxHORIZONTAL)),
      mLatticeFields(*this, *mpLatticeSizer, mList, *crystal, kLatticeFieldWidth),
      mpFieldSpacegroup(nullptr), mpWXScatteringPowerRegistry(nullptr),
      mpWXScattererRegistry(nullptr), mCrystalGLDisplayList(0), mCrystalGLListIsLocked(false),
      mpCrystalGL(nullptr), mIsCrystalGLOpen(false), mHasPendingRebuild(false),
      mPendingOnlyIndependentAtoms(false), mPendingBox(DefaultDisplayBox()), mNbCompilations(0),
      mNbCompilationsOffGuiThread(0), mLastCompiledBox(DefaultDisplayBox())
{
   DebugMessage(6, "WXCrystal::WXCrystal()");
   mpWXTitle->SetForegroundColour(kCrystalNameColour);
   AddMenus();
   mpSizer->Add(mpLatticeSizer, 0, 0, 0);
   RebuildParameterFields();
   mpFieldSpacegroup = new WXFieldName(this, "SpaceGroup:", this, ID_CRYSTAL_SPACEGROUP,
                                       kSpaceGroupFieldWidth, true);
   mpSizer->Add(mpFieldSpacegroup, 0, 0, 0);
   mList.Add(mpFieldSpacegroup);
   mpWXScatteringPowerRegistry =
       AddRegistryWindow(crystal->GetScatteringPowerRegistry().WXCreate(this));
   mpWXScattererRegistry = AddRegistryWindow(crystal->GetScattererRegistry().WXCreate(this));
   QuilUpdate();
   Layout();
}

WXCrystal::~WXCrystal()
{
   DebugMessage(6, "WXCrystal::~WXCrystal()");
   mLatticeFields.ForgetParametersIfStale();
   CloseCrystalGL();
   // CloseCrystalGL returns at once when no view is open, so the requests are released here in
   // every case; a worker must not go on waiting for a window that is dying.
   mRebuildRequests.ReleaseAll();
}

void WXCrystal::AddMenus()
{
   mpMenuBar->AddMenu("File", ID_REFOBJ_MENU_OBJ);
   mpMenuBar->AddMenu("Parameters", ID_REFOBJ_MENU_PAR);
   mpMenuBar->AddMenu("Scatterers", ID_CRYSTAL_MENU_SCATT);
   mpMenuBar->AddMenu("Display", ID_CRYSTAL_MENU_DISPLAY);
   for (const MenuItem& item : kCrystalMenuItems)
      mpMenuBar->AddMenuItem(item.menuId, item.id, item.text, "", false);

   Bind(wxEVT_MENU, &WXCrystal::OnMenuSaveText, this, ID_CRYSTAL_MENU_SAVETEXT);
   Bind(wxEVT_MENU, &WXCrystal::OnMenuSaveCIF, this, ID_CRYSTAL_MENU_SAVECIF);
   Bind(wxEVT_MENU, &WXCrystal::OnMenuAddAntiBumpDist, this, ID_CRYSTAL_MENU_PAR_ADDANTIBUMP);
   Bind(wxEVT_MENU, &WXRefinableObj::OnMenuRandomizeConfiguration, this,
        ID_REFOBJ_MENU_PAR_RANDOMIZE);
   Bind(wxEVT_MENU, &WXCrystal::OnMenuAddScattPowAtom, this, ID_CRYSTAL_MENU_SCATT_ADDSCATTPOWATOM);
   Bind(wxEVT_MENU, &WXCrystal::OnButtonRemoveScattPow, this, ID_CRYSTAL_MENU_SCATT_REMOVESCATTPOW);
   // This form of Bind covers every id from the first to the last, both included. The ids of the
   // items that add a scatterer must therefore lie in that range, and no other command's id may
   // fall inside it.
   Bind(wxEVT_MENU, &WXCrystal::OnMenuAddScatterer, this, ID_CRYSTAL_MENU_SCATT_ADDATOM,
        ID_CRYSTAL_MENU_SCATT_ADDICOSAHEDRON);
   Bind(wxEVT_MENU, &WXCrystal::OnButtonRemoveScatterer, this,
        ID_CRYSTAL_MENU_SCATT_REMOVESCATTERER);
   Bind(wxEVT_MENU, &WXCrystal::OnMenuDuplicateScatterer, this,
        ID_CRYSTAL_MENU_SCATT_DUPLICATESCATTERER);
   Bind(wxEVT_MENU, &WXCrystal::OnMenuCrystalGL, this, ID_CRYSTAL_MENU_DISPLAY_3DVIEW);
}

bool WXCrystal::AreParameterFieldsCurrent() const
{
   return mLatticeFields.IsCurrent();
}

void WXCrystal::RebuildParameterFields()
{
   // The fields of the parameters of a, b, c, then alpha, beta, gamma.
   std::vector<WXRefParFieldRow::FieldSpec> specs;
   // i % 3 is the rank among the parameters of one type: b is i = 1, a length of rank 1, and beta
   // is i = 4, an angle of rank 4 % 3 = 1.
   for (int i = 0; i < 6; ++i)
      specs.push_back({kLatticeLabels[i],
                       i < 3 ? gpRefParTypeUnitCellLength : gpRefParTypeUnitCellAngle, i % 3});
   mLatticeFields.Rebuild(specs);
}

// Takes a registry's window into this one's layout and update list. A null window fails the cast
// and gives null as well, so the two registry members may be null.
WXQuilObj* WXCrystal::AddRegistryWindow(QuilRegistryPeer* window)
{
   WXQuilObj* panel = dynamic_cast<WXQuilObj*>(window);
   // A registry shows one window; one that another window made stays there.
   if (panel == nullptr || panel->GetParent() != this) return nullptr;
   mpSizer->Add(panel, 0, 0, 0);
   mList.Add(panel);
   return panel;
}

// The base part runs on the calling thread, whichever it is. Only the drawing is split: the GUI
// thread rebuilds the list itself, while a worker asks for it and waits, if a view is open.
void WXCrystal::QuilUpdate()
{
   DebugMessage(6, "WXCrystal::QuilUpdate()");
   WXRefinableObj::QuilUpdate();
   if (!IsGuiThread())
   {
      AskGuiThreadToRebuild();
      return;
   }
   // The box the user chose in the view stays.
   const DisplayBox box =
       mpCrystalGL != nullptr ? mpCrystalGL->GetDisplayLimits() : DefaultDisplayBox();
   RebuildOnGuiThread(false, box);
}

void WXCrystal::UpdateUI()
{
   DebugMessage(6, "WXCrystal::UpdateUI()");
   mpFieldSpacegroup->SetValue(mpCrystal->GetSpaceGroup().GetName());
   if (mpCrystalGL != nullptr)
   {
      wxWindow* frame = mpCrystalGL->GetParent();
      const wxString title = ToWXString(mpCrystal->GetName());
      if (frame->GetLabel() != title) frame->SetLabel(title);
   }
   WXRefinableObj::UpdateUI();
}

bool WXCrystal::OnChangeName(int id)
{
   DebugMessage(6, "WXCrystal::OnChangeName()");
   if (WXRefinableObj::OnChangeName(id)) return true;
   if (id != ID_CRYSTAL_SPACEGROUP) return false;
   ChangeSpaceGroup();
   return true;
}

// Runs the crystal's Init again with the typed symbol and the name and six cell values read
// beforehand, then puts the option choices back and refreshes the window.
void WXCrystal::ChangeSpaceGroup()
{
   DebugMessage(6, "WXCrystal::ChangeSpaceGroup()");
   const std::string name = mpCrystal->GetName();
   const std::string symbol = mpFieldSpacegroup->GetValue();
   REAL cell[6];
   for (int i = 0; i < 6; ++i)
      cell[i] = mpCrystal->LatticePar(i);
   // Init sets the options back to their defaults: the user's choices stay.
   std::vector<int> choices;
   for (long i = 0; i < mpCrystal->GetNbOption(); ++i)
      choices.push_back(mpCrystal->GetOption(i).GetChoice());
   // A symbol that names no group leaves the group as it was (the user is
   // told through the status bar); the field then shows it again.
   mpCrystal->Init(cell[0], cell[1], cell[2], cell[3], cell[4], cell[5], symbol, name);
   // The second bound keeps choices[i] valid should there be more options after Init than before.
   // Only differing choices are set: with {0, 2} saved and {0, 0} after Init, only option 1 gets a
   // SetChoice call.
   for (long i = 0; i < mpCrystal->GetNbOption() && i < long(choices.size()); ++i)
      if (mpCrystal->GetOption(i).GetChoice() != choices[i])
         mpCrystal->GetOption(i).SetChoice(choices[i]);
   mpCrystal->UpdateLatticePar();
   QuilUpdate();
   Layout();
}

// The common path of the save commands. Pending text is read into the model first, so the file
// includes what was just typed. A cancelled dialog writes nothing, and an empty string from
// SafeFileWrite means success.
template <class Write> void WXCrystal::SaveAsText(const char* wildcard, Write write)
{
   WXQuilValidateAllUserInput();
   std::string path;
   if (!GetQuilDialogs().ChooseFile(this, "Choose a file", wildcard,
                                    wxFD_SAVE | wxFD_OVERWRITE_PROMPT, path))
      return;
   const std::string failure = SafeFileWrite(path, write);
   if (!failure.empty())
      GetQuilDialogs().ShowMessage(this, "Could not write the file \"" + path + "\": " + failure,
                                   "Error", wxOK | wxICON_ERROR);
}

void WXCrystal::OnMenuSaveText(wxCommandEvent&)
{
   DebugMessage(6, "WXCrystal::OnMenuSaveText()");
   SaveAsText("*.txt",
              [this](std::ostream& file)
              {
                 mpCrystal->Print(file);
                 mpCrystal->PrintMinDistanceTable(0.05f, file);
              });
}

void WXCrystal::OnMenuSaveCIF(wxCommandEvent&)
{
   DebugMessage(6, "WXCrystal::OnMenuSaveCIF()");
   SaveAsText("*.cif", [this](std::ostream& file) { mpCrystal->OutputCIF(file); });
}

//------------------------------------------------------------------------------
// The 3D view and the display list

void WXCrystal::OnMenuCrystalGL(wxCommandEvent&)
{
   DebugMessage(6, "WXCrystal::OnMenuCrystalGL()");
   if (mpCrystalGL != nullptr) return;
   if (!wxGLCanvas::IsDisplaySupported(WXGLCrystalCanvas::GetGLAttributes()))
   {
      GetQuilDialogs().ShowMessage(this,
                                   "This display offers no OpenGL visual with a colour and a "
                                   "depth buffer: the 3D view cannot be shown.",
                                   "3D Display", wxOK | wxICON_ERROR);
      return;
   }
   wxFrame* frame = new wxFrame(this, wxID_ANY, ToWXString(mpCrystal->GetName()), wxDefaultPosition,
                                kCrystalGLFrameSize);
   mpCrystalGL = new WXGLCrystalCanvas(this, frame, wxID_ANY, wxDefaultPosition, wxDefaultSize);
   // Workers test this flag in AskGuiThreadToRebuild; until it is set, their updates return
   // without posting anything.
   mIsCrystalGLOpen = true;
   frame->Bind(wxEVT_CLOSE_WINDOW, &WXCrystal::OnCloseCrystalGL, this);
   // The frame is shown before the first compilation because a view that is not shown cannot draw.
   // If it still cannot, CompileDisplayList keeps the request for later.
   frame->Show(true);
   UpdateGL(false, mpCrystalGL->GetDisplayLimits().xMin, mpCrystalGL->GetDisplayLimits().xMax,
            mpCrystalGL->GetDisplayLimits().yMin, mpCrystalGL->GetDisplayLimits().yMax,
            mpCrystalGL->GetDisplayLimits().zMin, mpCrystalGL->GetDisplayLimits().zMax);
}

void WXCrystal::OnCloseCrystalGL(wxCloseEvent& event)
{
   DebugMessage(6, "WXCrystal::OnCloseCrystalGL()");
   if (mpCrystalGL != nullptr) mpCrystalGL->ForgetCrystalWindow();
   NotifyCrystalGLDelete();
   event.Skip(); // the frame is destroyed
}

void WXCrystal::CloseCrystalGL()
{
   if (mpCrystalGL == nullptr) return;
   wxWindow* frame = mpCrystalGL->GetParent();
   mpCrystalGL->ForgetCrystalWindow();
   NotifyCrystalGLDelete();
   // The frame is this window's child: it would be destroyed after this
   // window's own parts, so it goes first.
   delete frame;
}

// Returns to the state without a view, in which updates compile nothing. The open flag drops
// before the workers are released, so one that asks again at once returns without waiting.
void WXCrystal::NotifyCrystalGLDelete()
{
   DebugMessage(6, "WXCrystal::NotifyCrystalGLDelete()");
   mpCrystalGL = nullptr;
   mIsCrystalGLOpen = false;
   mHasPendingRebuild = false;
   // The workers waiting for a picture go on without one.
   mRebuildRequests.ReleaseAll();
}

// The exchange sets the flag and returns its former value in one atomic step, so of two callers at
// once only one gets true. That caller must release the list afterwards.
bool WXCrystal::TryGrabCrystalGLDisplayList()
{
   return !mCrystalGLListIsLocked.exchange(true);
}

// Clears the flag without checking who set it, so a caller whose grab failed must not call this.
void WXCrystal::ReleaseCrystalGLDisplayList()
{
   mCrystalGLListIsLocked = false;
}

bool WXCrystal::IsCrystalGLDisplayListLocked() const
{
   return mCrystalGLListIsLocked.load();
}

// Off the GUI thread the arguments are dropped: ServeRebuildRequest compiles with
// onlyIndependentAtoms false and the view's own limits.
void WXCrystal::UpdateGL(bool onlyIndependentAtoms, REAL xMin, REAL xMax, REAL yMin, REAL yMax,
                         REAL zMin, REAL zMax)
{
   DebugMessage(7, "WXCrystal::UpdateGL()");
   if (!IsGuiThread())
   {
      AskGuiThreadToRebuild();
      return;
   }
   RebuildOnGuiThread(onlyIndependentAtoms, DisplayBox{xMin, xMax, yMin, yMax, zMin, zMax});
}

// Typed text is read in even when no view is open. During a refinement the box and
// onlyIndependentAtoms are ignored, and the view is only asked to show the list it already has.
void WXCrystal::RebuildOnGuiThread(bool onlyIndependentAtoms, const DisplayBox& box)
{
   WXQuilValidateAllUserInput();
   if (mpCrystalGL == nullptr) return;
   if (mpCrystal->IsBeingRefined())
   {
      // The worker moves the crystal: only it asks for a new drawing.
      mpCrystalGL->QuilUpdate();
      return;
   }
   CompileDisplayList(onlyIndependentAtoms, box);
}

// Blocks the worker until its request is served or released, or the time limit passes. The request
// is also registered in mRebuildRequests, so that closing the view can free the worker. If the
// view closes just before that registration, the posted call finds no view and the dying ticket
// releases the request instead.
void WXCrystal::AskGuiThreadToRebuild()
{
   if (!mIsCrystalGLOpen) return;
   DebugMessage(7, "WXCrystal::AskGuiThreadToRebuild()");
   auto request = std::make_shared<GLRebuildRequest>();
   mRebuildRequests.Add(request);
   auto ticket = std::make_shared<GLRebuildTicket>(request);
   WXPeerDispatcher::PostCallToPeer(GetPeerSerial(),
                                    [ticket](WXQuilObjBasic& window)
                                    {
                                       if (WXCrystal* crystal = dynamic_cast<WXCrystal*>(&window))
                                          crystal->ServeRebuildRequest(ticket->Request());
                                    });
   // From here only the posted call holds the ticket: if it is dropped
   // without running, the request is released.
   ticket.reset();
   if (request->Wait(kWorkerRebuildTimeLimit) == GLRebuildRequest::Outcome::TimedOut)
      DebugMessage(7, "WXCrystal::AskGuiThreadToRebuild(): no rebuild in time, going on");
}

void WXCrystal::ServeRebuildRequest(GLRebuildRequest& request)
{
   // No view: the request is released when its ticket dies.
   if (mpCrystalGL == nullptr || !request.BeginRebuild()) return;
   // Tied to the scope so that the worker is let go also when CompileDisplayList throws, or
   // postpones the drawing because the view cannot draw yet.
   const AtScopeEnd finishRebuild([&request]() { request.Finish(); });
   // The worker waits meanwhile, so the crystal may be drawn even while it
   // is being refined.
   CompileDisplayList(false, mpCrystalGL->GetDisplayLimits());
}

// The flag is cleared before compiling because CompileDisplayList sets it again when the view
// still cannot draw; clearing it afterwards would lose that request. During a refinement the
// request is kept for a later call.
void WXCrystal::RunPendingRebuild()
{
   if (!mHasPendingRebuild || mpCrystal->IsBeingRefined()) return;
   mHasPendingRebuild = false;
   CompileDisplayList(mPendingOnlyIndependentAtoms, mPendingBox);
}

// Records the crystal's drawing in the OpenGL list. MakeCurrent comes first because gl calls act
// on the current context, and the list is grabbed only if that succeeds. If either fails, the
// arguments are kept for RunPendingRebuild, and a newer postponed request replaces an older one.
void WXCrystal::CompileDisplayList(bool onlyIndependentAtoms, const DisplayBox& box)
{
   DebugMessageEnter(8, "WXCrystal::CompileDisplayList()");
   if (!mpCrystalGL->MakeCurrent() || !TryGrabCrystalGLDisplayList())
   {
      // The view cannot draw yet (not shown): its first paint compiles.
      mHasPendingRebuild = true;
      mPendingOnlyIndependentAtoms = onlyIndependentAtoms;
      mPendingBox = box;
      DebugMessageLeave(8, "WXCrystal::CompileDisplayList(): at the first paint");
      return;
   }
   {
      // The inner block ends before the view is asked to redraw, so the list is free by then.
      const AtScopeEnd releaseList([this]() { ReleaseCrystalGLDisplayList(); });
      // The crystal draws the letters a, b and c with GLUT.
      PrepareGlutForBitmapLetters();
      // The list number is made once and kept; compiling into it again replaces the old content.
      if (mCrystalGLDisplayList == 0) mCrystalGLDisplayList = glGenLists(1);
      glNewList(mCrystalGLDisplayList, GL_COMPILE);
      glPushMatrix();
      // A list stays open until glEndList, and glNewList is an error while one is open. A failed
      // drawing must therefore close it too, after popping the matrix so that the push above has
      // its match, before the exception goes on.
      try
      {
         mpCrystal->GLInitDisplayList(onlyIndependentAtoms, box.xMin, box.xMax, box.yMin, box.yMax,
                                      box.zMin, box.zMax);
      }
      catch (...)
      {
         glPopMatrix();
         glEndList();
         throw;
      }
      glPopMatrix();
      glEndList();
      RecordCompilation(box);
   }
   mpCrystalGL->QuilUpdate();
   DebugMessageLeave(8, "WXCrystal::CompileDisplayList()");
}

// Reached only when the drawing ended without an exception, so failed and postponed compilations
// are not counted and leave mLastCompiledBox as it was.
void WXCrystal::RecordCompilation(const DisplayBox& box)
{
   if (!IsGuiThread()) ++mNbCompilationsOffGuiThread;
   mLastCompiledBox = box;
   ++mNbCompilations;
}
} // namespace Quilmore
