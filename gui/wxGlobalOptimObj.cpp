/*
 * Runs global optimizations from their panels and keeps the display, the stop command and file
 * saves in step with the workers. A run command claims the optimizer's objects, registers the
 * panel's controller as active and starts one worker thread. When the worker ends it posts a call
 * to the GUI thread, where EndRun() joins it, removes the registration and shows the results. The
 * list of active runs is shared by the controllers and has no lock, so it belongs to the GUI
 * thread. Workers reach the panels through atomics and posted calls, and a save during runs is
 * made while they wait between two trials.
 */
#include "gui/wxGlobalOptimObj.h"

#include "diffraction/ScatteringData.h" // the parameter types of the data
#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "foundations/UtcTime.h"
#include "gui/WXControlWrites.h"
#include "gui/WXPeerDispatcher.h"
#include "gui/WXQuilDialogs.h"
#include "gui/WXQuilErrorReport.h"
#include "gui/wxDialogChooseFromRegistry.h"
#include "gui/wxField.h"
#include "gui/wxQuilIds.h"
#include "gui/wxQuilMenuBar.h"
#include "gui/wxRefinableObj.h"
#include "model/Crystal.h" // the unit cell's parameter type
#include "persistence/IO.h"
#include "refinable/RefParType.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <system_error>

namespace Quilmore
{
namespace
{
const wxColour kOptimizerNameColour(255, 0, 0);
constexpr int kRefinedObjectFieldWidth = 300;
constexpr int kLimitFieldWidth = 50;
constexpr int kNbTrialFieldWidth = 70;
constexpr long kInitialNbTrial = 100000000;

const char* const kRunningRefusal =
    "The optimization is running: only \"Stop Optimization\" is possible until it ends.";

// The controllers of the panels that have an active run (GUI thread).
std::vector<WXGlobalOptimRunController*>& ActiveRuns()
{
   // No lock guards this list. Worker code must post a call to the GUI thread instead of reading
   // it.
   static std::vector<WXGlobalOptimRunController*> active;
   return active;
}

// Does nothing when the controller is not in the list.
void Forget(WXGlobalOptimRunController* controller)
{
   std::vector<WXGlobalOptimRunController*>& active = ActiveRuns();
   active.erase(std::remove(active.begin(), active.end(), controller), active.end());
}

std::string ClassAndName(const RefinableObj& obj)
{
   return obj.GetClassName() + ":" + obj.GetName();
}

// The parameter types that every run started from the GUI keeps fixed.
const RefParType* const* FixedDuringRunsTypes(int& nbType)
{
   // Filled at the first call and not at program start, when pointers defined in other source
   // files might not be set yet. Being static, the array stays valid for the caller.
   static const RefParType* const types[] = {
       gpRefParTypeUnitCell,          gpRefParTypeScaleFactor,      gpRefParTypeProfile,
       gpRefParTypeCorrAbsorption,    gpRefParTypeCorrPolarization, gpRefParTypeCorrExtinction,
       gpRefParTypeCorrReflPositions, gpRefParTypeBackground,       gpRefParTypeRadiation};
   nbType = static_cast<int>(sizeof(types) / sizeof(types[0]));
   return types;
}
} // namespace

//------------------------------------------------------------------------------
// WXGlobalOptimRunThread

WXGlobalOptimRunThread::WXGlobalOptimRunThread(OptimizationObj& optimizer, long nbTrial,
                                               REAL finalCost, std::function<void()> onEnd)
    : mpGlobalOptObj(&optimizer), mNbTrial(nbTrial), mFinalCost(finalCost),
      mOnEnd(std::move(onEnd)), mSkipRun(false), mHasEnded(false)
{
}

// Destroying a std::thread that is still joinable ends the program, so the worker is waited for
// here if nobody has joined it.
WXGlobalOptimRunThread::~WXGlobalOptimRunThread()
{
   Join();
}

// Separate from the constructor so that the run can be registered before the worker exists.
// std::thread throws std::system_error when no thread can be made, which the controller's Start()
// handles.
void WXGlobalOptimRunThread::Start()
{
   mThread = std::thread([this] { Entry(); });
}

// Does nothing for a thread that was never started or is already joined, so it can be called
// again. It must not be called from the worker itself.
void WXGlobalOptimRunThread::Join()
{
   if (mThread.joinable()) mThread.join();
}

// The body of the worker. An exception that left it would end the program, so whatever Optimize()
// throws is turned into text in mFailure. That string has no lock: the GUI thread reads it after
// Join(), when the worker can no longer write it.
void WXGlobalOptimRunThread::Entry()
{
   WriteConsoleText("\nEntering refinement thread \n\n");
   try
   {
      // Looked at once, before the run begins. A stop that comes after this test takes effect
      // through the optimizer, not through this flag.
      if (!mSkipRun.load()) mpGlobalOptObj->Optimize(mNbTrial, false, mFinalCost);
   }
   catch (...)
   {
      // The run has already put the objects back at its best
      // configuration and ended them; the GUI thread shows what happened.
      mFailure = DescribeCurrentException();
   }
   // Placed after the try block so that a failed or skipped run also reports its end. Without that
   // the controller would count as active for good.
   OnExit();
}

void WXGlobalOptimRunThread::OnExit()
{
   WriteConsoleText("\nExiting refinement thread \n\n");
   mHasEnded.store(true);
   // Still on the worker, so the callback may do no more than post work to the GUI thread.
   if (mOnEnd) mOnEnd();
}

//------------------------------------------------------------------------------
// WXGlobalOptimRunController

WXGlobalOptimRunController::WXGlobalOptimRunController(WXMonteCarloObj& panel)
    : mPanel(panel), mStopRequested(false)
{
}

// Ends an active run without waiting for the posted EndRun(). The stop has to come before the
// join, or the join would last for the rest of the run. The panel must still be alive here, since
// Stop() asks it for its optimizer.
WXGlobalOptimRunController::~WXGlobalOptimRunController()
{
   if (mpThread == nullptr) return;
   Stop();
   mpThread->Join();
   mpThread.reset();
   Forget(this);
}

// Without a worker there is no running count, and the panel's own number is given.
long WXGlobalOptimRunController::GetWorkerNbTrialLeft() const
{
   return mpThread != nullptr ? mpThread->GetNbTrialLeft() : mPanel.GetNbTrial();
}

// Compares objects by address and gives the first active run that holds one of them. shared is set
// only when a run is returned. Pass the caller's own controller as except, or null to search all
// the runs.
const WXGlobalOptimRunController*
WXGlobalOptimRunController::FindRunSharing(const std::vector<const RefinableObj*>& objects,
                                           const WXGlobalOptimRunController* except,
                                           const RefinableObj*& shared)
{
   for (const WXGlobalOptimRunController* other : ActiveRuns())
   {
      if (other == except) continue;
      for (const RefinableObj* obj : objects)
         if (std::find(other->mRunObjects.begin(), other->mRunObjects.end(), obj) !=
             other->mRunObjects.end())
         {
            shared = obj;
            return other;
         }
   }
   return nullptr;
}

std::string WXGlobalOptimRunController::OptimizedBy(const RefinableObj& shared) const
{
   return ClassAndName(shared) + " is being optimized by \"" +
          mPanel.GetOptimizationObj().GetName() + "\"";
}

// Rebuilds the optimizer's list with its sub-objects and notes their addresses in mRunObjects. If
// another run holds P and Q, a claim of Q and R is refused, the user is told, and mRunObjects is
// left empty. A successful claim reserves nothing yet: other runs see it once Start() has put this
// controller among the active ones.
bool WXGlobalOptimRunController::ClaimObjects()
{
   OptimizationObj& optimizer = mPanel.GetOptimizationObj();
   optimizer.BuildRecursiveRefObjList();
   mRunObjects.clear();
   const ObjRegistry<RefinableObj>& objects = optimizer.GetRecursiveRefinedObjList();
   for (long i = 0; i < objects.GetNb(); ++i)
      mRunObjects.push_back(&objects.GetObj(i));
   const RefinableObj* shared = nullptr;
   if (const WXGlobalOptimRunController* other = FindRunSharing(mRunObjects, this, shared))
   {
      GetQuilDialogs().ShowMessage(
          &mPanel,
          "The optimization cannot start: " + other->OptimizedBy(*shared) +
              ". Two optimizations may run at the same time only on different objects.",
          "Shared object", wxOK | wxICON_EXCLAMATION);
      mRunObjects.clear();
      return false;
   }
   return true;
}

// The sub-objects are searched as well, because a run may hold a part of the object and not the
// object itself. With no active run the recursive list is not built.
const WXGlobalOptimRunController*
WXGlobalOptimRunController::FindRunMoving(RefinableObj& obj, const RefinableObj*& moved)
{
   if (!IsAnyRunActive()) return nullptr;
   ObjRegistry<RefinableObj> objAndSubObjects;
   RefObjRegisterRecursive(obj, objAndSubObjects);
   std::vector<const RefinableObj*> objects;
   for (long i = 0; i < objAndSubObjects.GetNb(); ++i)
      objects.push_back(&objAndSubObjects.GetObj(i));
   return FindRunSharing(objects, nullptr, moved);
}

bool WXGlobalOptimRunController::IsMovedByARun(RefinableObj& obj)
{
   const RefinableObj* moved = nullptr;
   return FindRunMoving(obj, moved) != nullptr;
}

// True means that the user has been told and the caller must drop its command.
bool WXGlobalOptimRunController::RefuseWhileMovedByARun(wxWindow* parent, RefinableObj& obj,
                                                        const std::string& command)
{
   const RefinableObj* moved = nullptr;
   const WXGlobalOptimRunController* run = FindRunMoving(obj, moved);
   if (run == nullptr) return false;
   GetQuilDialogs().ShowMessage(parent,
                                "\"" + command + "\" must wait: " + run->OptimizedBy(*moved) +
                                    ". Try again once that optimization has ended.",
                                "Shared object", wxOK | wxICON_EXCLAMATION);
   return true;
}

bool WXGlobalOptimRunController::Start(long nbTrial, REAL finalCost)
{
   // Again: a modal dialog since the last claim let other commands run.
   if (!ClaimObjects()) return false;
   OptimizationObj& optimizer = mPanel.GetOptimizationObj();
   // The worker's callback carries this serial and not a pointer, because the panel may be gone by
   // the time the posted call is handled. The cast in the callback relies on the serial being that
   // of a WXMonteCarloObj.
   WXPeerDispatcher::PeerSerial panelSerial = mPanel.GetPeerSerial();
   auto thread = std::make_unique<WXGlobalOptimRunThread>(
       optimizer, nbTrial, finalCost,
       [panelSerial]
       {
          WXPeerDispatcher::PostCallToPeer(
              panelSerial, [](WXQuilObjBasic& peer)
              { static_cast<WXMonteCarloObj&>(peer).GetRunController().EndRun(); });
       });
   // Marked on the GUI thread before the worker exists: a second "Run
   // Optimization" in between finds the run.
   mpThread = std::move(thread);
   mStopRequested = false;
   // A stop asked for as the last run ended, which no claim took.
   optimizer.ClearStopAtNextClaim();
   ActiveRuns().push_back(this);
   try
   {
      mpThread->Start();
   }
   catch (const std::system_error&)
   {
      // No worker exists, so no EndRun() will come. The registration is undone here, or the panel
      // would seem to run for ever and its objects would stay claimed.
      mpThread.reset();
      mRunObjects.clear();
      Forget(this);
      wxLogError("Can't create optimization thread");
      return false;
   }
   return true;
}

// Asks for the end and returns at once; EndRun() closes the run later. The request goes to two
// places because the worker may not have reached Optimize() yet, or may be in the middle of a
// cycle. Further calls repeat the request to the optimizer.
void WXGlobalOptimRunController::Stop()
{
   if (mpThread == nullptr) return;
   DebugMessage(6, "WXGlobalOptimRunController::Stop()");
   OptimizationObj& optimizer = mPanel.GetOptimizationObj();
   if (!mStopRequested)
   {
      mStopRequested = true;
      // The worker may not have begun: then it runs nothing.
      mpThread->SkipRun();
   }
   // Kept for the worker's claim if it has not claimed its run yet.
   optimizer.StopAfterCycleOrAtNextClaim();
}

void WXGlobalOptimRunController::EndRun()
{
   if (mpThread == nullptr) return;
   DebugMessage(6, "WXGlobalOptimRunController::EndRun()");
   // Comes before the reads below: once the worker is joined, its trial count and failure text no
   // longer change.
   mpThread->Join();
   const long nbTrialLeft = mpThread->GetNbTrialLeft();
   const std::string failure = mpThread->GetFailure();
   mpThread.reset();
   mRunObjects.clear();
   // The run leaves the active list before the panel is refreshed and before a dialog opens, so
   // code reached from there already sees it as ended.
   Forget(this);
   mPanel.TakeNbTrialLeft(nbTrialLeft);
   // The objects stand at the run's best: their windows and the panel show
   // it (the GUI thread may compute again now).
   mPanel.GetOptimizationObj().UpdateDisplay();
   // Shown last because a modal dialog handles other events while it is open, and by then the run
   // is completely closed.
   if (!failure.empty())
   {
      WriteConsoleLine("Error shown to the user: " + failure);
      GetQuilDialogs().ShowMessage(&mPanel, "The optimization stopped on an error: " + failure,
                                   "Error", wxOK | wxICON_ERROR);
   }
}

bool WXGlobalOptimRunController::IsAnyRunActive()
{
   return !ActiveRuns().empty();
}

// Stricter than RefuseWhileMovedByARun(): a run on unrelated objects is enough to refuse. True
// means that the caller must drop its command.
bool WXGlobalOptimRunController::RefuseWhileRunning(wxWindow* parent, const std::string& command)
{
   if (!IsAnyRunActive()) return false;
   const std::string text = "\"" + command +
                            "\" must wait: an optimization is running. Stop it (\"Stop "
                            "Optimization\") or wait for its end.";
   gInformUser(text);
   GetQuilDialogs().ShowMessage(parent, text, "Not now", wxOK | wxICON_EXCLAMATION);
   return true;
}

namespace
{
// One save of all objects written by the workers of the active runs: each
// worker comes to it between two trials, with its objects at their best
// configuration, and waits; the last one to come writes the file, then all
// go on. A run that has ended, or ends meanwhile, comes at its end.
class SaveAtTrialBoundaries
{
public:
   // nbRun must equal the number of Arrive() calls that will be made. With 3, the first two
   // callers wait and the third writes the file. With fewer calls than promised nothing is written
   // and the waiting workers stay blocked.
   SaveAtTrialBoundaries(std::string fileName, int nbRun)
       : mFileName(std::move(fileName)), mNbToCome(nbRun)
   {
   }
   // On a worker (or the GUI thread for a run that took no task).
   void Arrive()
   {
      std::unique_lock<std::mutex> lock(mLock);
      if (--mNbToCome == 0)
      {
         // The other callers are all waiting at this point, so no run moves its objects while the
         // file is written. The mutex stays held, which keeps them there until the write is over.
         Write();
         mWritten.notify_all();
         return;
      }
      // The condition is tested again after each wake-up, as a condition variable may wake without
      // a notification.
      mWritten.wait(lock, [this] { return mNbToCome == 0; });
   }

private:
   // Must let no exception out: Arrive() would then skip its notify_all() and the waiting workers
   // would not be woken. The outcome becomes a text, empty on success.
   void Write()
   {
      std::string failure;
      try
      {
         XMLQuilFileSaveGlobal(mFileName);
      }
      catch (const QuilmoreException& error)
      {
         failure = error.GetMessage();
      }
      catch (...)
      {
         failure = "the file could not be written";
      }
      // The posted call may run after this object is destroyed, so it captures its own copies and
      // not the members. It is posted because messages and dialogs belong to the GUI thread.
      const std::string fileName = mFileName;
      WXPeerDispatcher::PostCall(
          [fileName, failure]
          {
             if (failure.empty())
                gInformUser("Saved all objects (at the best configurations so far) to " + fileName);
             else
                GetQuilDialogs().ShowMessage(nullptr, "The save failed: " + failure, "Error",
                                             wxOK | wxICON_ERROR);
          });
   }

   std::mutex mLock;
   std::condition_variable mWritten;
   std::string mFileName;
   int mNbToCome;
};
} // namespace

// With no active run the file is written before this returns. Otherwise the save is only arranged
// here, and its result is announced by a call posted once the last run has arrived.
void WXGlobalOptimRunController::SaveAllObjects(wxWindow* parent, const std::string& fileName)
{
   if (!IsAnyRunActive())
   {
      try
      {
         XMLQuilFileSaveGlobal(fileName);
      }
      catch (...)
      {
         ShowCurrentException(parent);
      }
      return;
   }
   const std::vector<WXGlobalOptimRunController*> runs = ActiveRuns();
   // Each task and thread holds a share of the object, which therefore lives until the last
   // Arrive() is over. The number to wait for is fixed now, one for each active run.
   auto save = std::make_shared<SaveAtTrialBoundaries>(fileName, static_cast<int>(runs.size()));
   // The runs that did not take the task (not claimed yet, or over) move
   // nothing: they come at once, from a thread of their own so that the
   // GUI thread never waits for the workers.
   int nbNotTaken = 0;
   // Each run must be counted in one way or the other. With three runs of which two take the task,
   // nbNotTaken is 1 and one thread below makes the third arrival.
   for (WXGlobalOptimRunController* run : runs)
      if (!run->mPanel.GetOptimizationObj().RunAtTrialBoundary([save] { save->Arrive(); }))
         ++nbNotTaken;
   for (int i = 0; i < nbNotTaken; ++i)
      std::thread([save] { save->Arrive(); }).detach();
}

// Returns an empty string when nothing was running. Otherwise it returns the file name, even if
// the save failed; the failure is written to the console.
std::string WXGlobalOptimRunController::StopAllRunsAndSave()
{
   if (!IsAnyRunActive()) return "";
   WriteConsoleLine("Stopping the optimizations before closing...");
   // The stops are asked for in one pass before the waiting starts, so the runs wind down together
   // and not one after the other.
   for (WXGlobalOptimRunController* run : ActiveRuns())
      run->Stop();
   // Events are handled meanwhile: a worker may wait for the GUI thread
   // (a 3D view's rebuild), and its end is posted to it.
   while (IsAnyRunActive())
   {
      // EndRun(), which takes a run off the active list, is a posted call, so the loop could not
      // end without handling events. The short sleep after it keeps the loop from using a whole
      // processor.
      wxTheApp->Yield(true);
      wxMilliSleep(2);
   }
   const std::string fileName = EmergencySaveFileName(static_cast<long long>(std::time(nullptr)));
   WriteConsoleLine("Saving all objects (best configurations) to: " + fileName);
   try
   {
      XMLQuilFileSaveGlobal(fileName);
   }
   catch (...)
   {
      WriteConsoleLine("Sorry, failed to save all objects to " + fileName + ": " +
                       DescribeCurrentException());
   }
   return fileName;
}

//------------------------------------------------------------------------------
// WXOptimizationObj

WXOptimizationObj::WXOptimizationObj(wxWindow* parent, OptimizationObj* optimizer)
    : WXQuilObj(parent, wxHORIZONTAL, true), mpMenuBar(nullptr), mpOptimizationObj(optimizer)
{
   DebugMessage(6, "WXOptimizationObj::WXOptimizationObj()");
   mpWXTitle->SetLabel("Global Optimization:");
   mpWXTitle->SetForegroundColour(kOptimizerNameColour);
   mpWXTitle->SetValue(optimizer->GetName());
   mpSizer->SetItemMinSize(mpWXTitle, mpWXTitle->GetSize());
   mpMenuBar = new WXQuilMenuBar(this, this);
   mpSizer->Add(mpMenuBar, 0, 0, 0);
   mList.Add(mpMenuBar);
   AddMenus();
   Bind(wxEVT_UPDATE_UI, &WXOptimizationObj::OnUpdateUI, this, ID_WXOBJ_UPDATEUI);
}

WXOptimizationObj::~WXOptimizationObj()
{
   DebugMessage(6, "WXOptimizationObj::~WXOptimizationObj()");
}

void WXOptimizationObj::AddMenus()
{
   mpMenuBar->AddMenu("Objects && Cost Functions", ID_GLOBALOPT_MENU_OBJECTS);
   mpMenuBar->AddMenuItem(ID_GLOBALOPT_MENU_OBJECTS, ID_GLOBALOPT_MENU_OBJECTS_ADDOBJ,
                          "Add object to optimize", "", false);
   mpMenuBar->AddMenuItem(ID_GLOBALOPT_MENU_OBJECTS, ID_GLOBALOPT_MENU_OBJECTS_ADDCOSTFUNC,
                          "Add Cost Function", "", false);
   mpMenuBar->AddMenu("Run/Stop", ID_GLOBALOPT_MENU_RUN);
   mpMenuBar->AddMenuItem(ID_GLOBALOPT_MENU_RUN, ID_GLOBALOPT_MENU_RUN_START, "Run Optimization",
                          "", false);
   mpMenuBar->AddMenuItem(ID_GLOBALOPT_MENU_RUN, ID_GLOBALOPT_MENU_RUN_STOP, "Stop Optimization",
                          "", false);
   // Each command calls the virtual handler, so that an override runs.
   Bind(
       wxEVT_MENU, [this](wxCommandEvent& event) { OnAddRefinedObject(event); },
       ID_GLOBALOPT_MENU_OBJECTS_ADDOBJ);
   Bind(
       wxEVT_MENU, [this](wxCommandEvent& event) { OnAddCostFunction(event); },
       ID_GLOBALOPT_MENU_OBJECTS_ADDCOSTFUNC);
   Bind(
       wxEVT_MENU, [this](wxCommandEvent& event) { OnRunOptimization(event); },
       ID_GLOBALOPT_MENU_RUN_START);
   Bind(
       wxEVT_MENU, [this](wxCommandEvent& event) { OnStopOptimization(event); },
       ID_GLOBALOPT_MENU_RUN_STOP);
}

// Builds rows for what the optimizer already holds. The cost rows are not made through
// AddCostFunction(), which ties its row to the last weight; here row i needs weight i.
void WXOptimizationObj::AddExistingRows()
{
   ObjRegistry<RefinableObj>& refined = mpOptimizationObj->mRefinedObjList;
   for (long i = 0; i < refined.GetNb(); ++i)
      AddRefinedObject(refined.GetObj(i));
   for (unsigned int i = 0; i < mpOptimizationObj->GetNbCostFunction(); ++i)
   {
      RefinableObj& obj = mpOptimizationObj->GetCostFunctionObj(i);
      WXCostFunction* row = new WXCostFunction(this, &obj, mpOptimizationObj->GetCostFunctionId(i),
                                               &mpOptimizationObj->GetCostFunctionWeight(i));
      mpSizer->Add(row, 0, 0, 0);
      mList.Add(row);
      mCostFunctionRows.push_back(row);
   }
}

void WXOptimizationObj::QuilUpdate()
{
   DebugMessage(6, "WXOptimizationObj::QuilUpdate()");
   WXQuilObj::QuilUpdate();
   UpdateUINowOrPost();
}

void WXOptimizationObj::UpdateUI()
{
   // The optimiser's name is read on the GUI thread only (renames are).
   mpWXTitle->SetValue(mpOptimizationObj->GetName());
   WXQuilObj::UpdateUI();
}

void WXOptimizationObj::OnUpdateUI(wxUpdateUIEvent&)
{
   DebugMessage(6, "WXOptimizationObj::OnUpdateUI()");
   UpdateUI();
}

// Called by the title field after it has put the typed text in its cache, which is where
// GetValue() reads it. Other ids, such as the -1 of the object rows, are not handled.
bool WXOptimizationObj::OnChangeName(int id)
{
   DebugMessage(6, "WXOptimizationObj::OnChangeName()");
   if (id != ID_WXOBJ_NAME) return false;
   mpOptimizationObj->SetName(mpWXTitle->GetValue());
   return true;
}

// whyRefused is written only when the answer is true.
bool WXOptimizationObj::RefusesUserInput(std::string& whyRefused) const
{
   if (!IsRunning()) return false;
   whyRefused = kRunningRefusal;
   return true;
}

bool WXOptimizationObj::RefuseDuringRun(const std::string& command)
{
   if (!IsRunning()) return false;
   GetQuilDialogs().ShowMessage(this, "\"" + command + "\": " + kRunningRefusal, "Not now",
                                wxOK | wxICON_EXCLAMATION);
   return true;
}

void WXOptimizationObj::OnAddRefinedObject(wxCommandEvent&)
{
   DebugMessage(6, "WXOptimizationObj::OnAddRefinedObject()");
   if (RefuseDuringRun("Add object to optimize")) return;
   // Text still being typed in a field is taken before the dialog opens, so that the command works
   // on current values.
   WXQuilValidateAllUserInput();
   int choice = 0;
   RefinableObj* obj = WXDialogChooseFromRegistry(GetTopRefinableObjRegistry(), this,
                                                  "Choose object to optimize:", choice);
   if (obj == nullptr) return;
   mpOptimizationObj->AddRefinableObj(*obj);
}

void WXOptimizationObj::AddRefinedObject(RefinableObj& obj)
{
   DebugMessage(6, "WXOptimizationObj::AddRefinedObject()");
   WXQuilValidateAllUserInput();
   // The optimiser lists an object once; so does the panel.
   if (std::find(mRefinedObjectRows.begin(), mRefinedObjectRows.end(), &obj) !=
       mRefinedObjectRows.end())
      return;
   WXFieldName* row =
       new WXFieldName(this, "Optimized object:", this, -1, kRefinedObjectFieldWidth, false);
   // SetValue() changes the cache alone; the UpdateUI() that follows puts the text in the control.
   row->SetValue(ClassAndName(obj));
   row->UpdateUI();
   mpSizer->Add(row, 0, 0, 0);
   mList.Add(row);
   mRefinedObjectRows.push_back(&obj);
   Layout();
}

void WXOptimizationObj::OnAddCostFunction(wxCommandEvent&)
{
   DebugMessage(6, "WXOptimizationObj::OnAddCostFunction()");
   if (RefuseDuringRun("Add Cost Function")) return;
   WXQuilValidateAllUserInput();
   ObjRegistry<RefinableObj>& refined = mpOptimizationObj->mRefinedObjList;
   std::vector<std::string> choices;
   // Runs parallel to choices. If object 0 has two cost functions and object 1 has one, entries 0,
   // 1 and 2 are (0, 0), (0, 1) and (1, 0), so the index chosen in the dialog leads back to the
   // object and its cost function.
   std::vector<std::pair<long, unsigned int>> chosenCost;
   for (long i = 0; i < refined.GetNb(); ++i)
      for (unsigned int id = 0; id < refined.GetObj(i).GetNbCostFunction(); ++id)
      {
         choices.push_back(refined.GetObj(i).GetName() + ":" +
                           refined.GetObj(i).GetCostFunctionName(id));
         chosenCost.emplace_back(i, id);
      }
   if (choices.empty())
   {
      WriteConsoleLine(std::to_string(refined.GetNb()) + ":0");
      return;
   }
   // Tested before the question, so that the user does not choose a function that cannot be added.
   if (mpOptimizationObj->GetNbCostFunction() >= mpOptimizationObj->GetMaxNbCostFunction())
   {
      ShowWhooops(this, "This optimization already has " +
                            std::to_string(mpOptimizationObj->GetMaxNbCostFunction()) +
                            " cost functions, the most it can hold.");
      return;
   }
   const int chosen = GetQuilDialogs().ChooseOne(this, "Choose a new cost function", "Choose",
                                                 choices, wxSize(300, 300));
   // An index outside the list, such as a negative one, means that nothing was chosen.
   if (chosen < 0 || chosen >= static_cast<int>(choices.size())) return;
   const auto& cost = chosenCost[static_cast<size_t>(chosen)];
   RefinableObj& obj = refined.GetObj(cost.first);
   // The optimiser prepares the object for its cost here, on the GUI
   // thread: not while another run's worker moves it.
   if (WXGlobalOptimRunController::RefuseWhileMovedByARun(this, obj, "Add Cost Function")) return;
   mpOptimizationObj->AddGetCostFunctionValue(obj, static_cast<int>(cost.second), 1.0);
}

// The optimizer must already hold the new cost function: its weight is looked up as the last one.
// With none in the optimizer, the unsigned subtraction would wrap round to a huge index.
void WXOptimizationObj::AddCostFunction(RefinableObj& obj, int costFunctionId)
{
   DebugMessage(6, "WXOptimizationObj::AddCostFunction()");
   WXQuilValidateAllUserInput();
   const unsigned int last = mpOptimizationObj->GetNbCostFunction() - 1;
   WXCostFunction* row = new WXCostFunction(this, &obj, costFunctionId,
                                            &mpOptimizationObj->GetCostFunctionWeight(last));
   mpSizer->Add(row, 0, 0, 0);
   mList.Add(row);
   mCostFunctionRows.push_back(row);
   Layout();
}

void WXOptimizationObj::OnStopOptimization(wxCommandEvent&)
{
   DebugMessage(6, "WXOptimizationObj::OnStopOptimization()");
   mpOptimizationObj->StopAfterCycle();
}

//------------------------------------------------------------------------------
// WXMonteCarloObj

WXMonteCarloObj::WXMonteCarloObj(wxWindow* parent, MonteCarloObj* optimizer)
    : WXOptimizationObj(parent, optimizer), mpMonteCarloObj(optimizer), mNbTrial(kInitialNbTrial),
      mpWXFieldNbTrial(nullptr), mWorkerNbTrial(kInitialNbTrial), mIsNbTrialRefreshPending(false),
      mRunController(*this)
{
   DebugMessage(6, "WXMonteCarloObj::WXMonteCarloObj()");
   AddMonteCarloFields();
   // Has to follow AddMonteCarloFields(): QuilUpdate() uses mpWXFieldNbTrial, which is null until
   // then.
   QuilUpdate();
   Layout();
}

WXMonteCarloObj::~WXMonteCarloObj()
{
   DebugMessage(6, "WXMonteCarloObj::~WXMonteCarloObj()");
   // The optimizer is told only if this panel is still its registered peer, so that closing an old
   // panel does not detach a newer one.
   if (mpMonteCarloObj->WXGet() == static_cast<QuilOptimizationObjPeer*>(this))
      mpMonteCarloObj->WXNotifyDelete();
}

namespace
{
// A horizontal row of two number fields bound to a maximum and a minimum.
wxBoxSizer* AddLimitsRow(wxWindow* panel, wxBoxSizer& column, WXQuilObjBasicList& list,
                         const char* maxLabel, REAL& maxValue, const char* minLabel, REAL& minValue)
{
   wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
   // The field keeps the address of the limit and writes it in place, so the optimizer must
   // outlive the panel.
   WXFieldPar<REAL>* maxField =
       new WXFieldPar<REAL>(panel, maxLabel, -1, &maxValue, kLimitFieldWidth);
   WXFieldPar<REAL>* minField =
       new WXFieldPar<REAL>(panel, minLabel, -1, &minValue, kLimitFieldWidth);
   row->Add(maxField, 0, wxALIGN_CENTER_VERTICAL);
   row->Add(minField, 0, wxALIGN_CENTER_VERTICAL);
   list.Add(maxField);
   list.Add(minField);
   column.Add(row, 0, 0, 0);
   return row;
}

void AddOptionField(wxWindow* panel, wxBoxSizer& column, WXQuilObjBasicList& list,
                    RefObjOpt& option)
{
   WXFieldOption* field = new WXFieldOption(panel, -1, &option);
   column.Add(field, 0, 0, 0);
   list.Add(field);
}
} // namespace

// The order of the calls is the order of the rows on screen.
void WXMonteCarloObj::AddMonteCarloFields()
{
   MonteCarloObj& optimizer = *mpMonteCarloObj;
   AddOptionField(this, *mpSizer, mList, optimizer.GetAlgorithmOption());
   AddOptionField(this, *mpSizer, mList, optimizer.GetTemperatureScheduleOption());
   AddLimitsRow(this, *mpSizer, mList, "Temperature Max:", optimizer.GetTemperatureMax(),
                "Temperature Min:", optimizer.GetTemperatureMin());
   AddOptionField(this, *mpSizer, mList, optimizer.GetMutationAmplitudeScheduleOption());
   AddOptionField(this, *mpSizer, mList, optimizer.GetHistorySaveOption());
   AddOptionField(this, *mpSizer, mList, optimizer.GetSaveBestConfigOption());
   AddLimitsRow(this, *mpSizer, mList, "Amplitude Max:", optimizer.GetMutationAmplitudeMax(),
                "Amplitude Min:", optimizer.GetMutationAmplitudeMin());
   // Outside the child list: the count is the GUI thread's, and a worker's
   // refresh of the panel must not read it.
   mpWXFieldNbTrial =
       new WXFieldPar<long>(this, "Number of trials to go:", -1, &mNbTrial, kNbTrialFieldWidth);
   mpSizer->Add(mpWXFieldNbTrial, 0, 0, 0);
   // A loaded optimiser comes with its objects and cost functions.
   AddExistingRows();
}

void WXMonteCarloObj::QuilUpdate()
{
   DebugMessage(6, "WXMonteCarloObj::QuilUpdate()");
   // mNbTrial is a plain variable of the GUI thread. A worker that refreshes the panel skips it
   // and sends its count through UpdateDisplayNbTrial().
   if (IsGuiThread()) mpWXFieldNbTrial->QuilUpdate();
   WXOptimizationObj::QuilUpdate();
}

void WXMonteCarloObj::UpdateUI()
{
   // The field is not in mList, so the base class's update does not reach it.
   mpWXFieldNbTrial->UpdateUI();
   WXOptimizationObj::UpdateUI();
}

OptimizationObj& WXMonteCarloObj::GetOptimizationObj()
{
   return *mpMonteCarloObj;
}

const OptimizationObj& WXMonteCarloObj::GetOptimizationObj() const
{
   return *mpMonteCarloObj;
}

void WXMonteCarloObj::UpdateDisplayNbTrial()
{
   // Stored before the pending flag is tested. If a refresh is already on its way, it will pick up
   // this newer count.
   mWorkerNbTrial.store(mRunController.GetWorkerNbTrialLeft());
   // One refresh pending at a time: a GUI thread that lags behind the
   // worker shows the latest count once, not every one it missed.
   if (mIsNbTrialRefreshPending.exchange(true)) return;
   if (IsGuiThread())
   {
      ShowWorkerNbTrial();
      return;
   }
   WXPeerDispatcher::PostCallToPeer(GetPeerSerial(), [](WXQuilObjBasic& peer)
                                    { static_cast<WXMonteCarloObj&>(peer).ShowWorkerNbTrial(); });
}

void WXMonteCarloObj::ShowWorkerNbTrial()
{
   // Cleared before the count is loaded. A worker that stores a count after the load then finds
   // the flag clear and posts another refresh; in the reverse order that count could stay unshown.
   mIsNbTrialRefreshPending.store(false);
   // Only while the run is active: its end has given the final count.
   if (!IsRunning()) return;
   mNbTrial = mWorkerNbTrial.load();
   mpWXFieldNbTrial->QuilUpdate();
   UpdateUI();
}

// A run asked for 1000 trials that stops after 1200 leaves -200, which is stored as 0. Positive
// remainders are kept, so the next run goes on with what is left.
void WXMonteCarloObj::TakeNbTrialLeft(long nbTrialLeft)
{
   // Tempering ends on whole cycles of 300 trials and may overshoot its
   // count: a negative count would make the next run ask for a goal.
   mNbTrial = std::max(0L, nbTrialLeft);
   mpWXFieldNbTrial->QuilUpdate();
}

void WXMonteCarloObj::FixTheTypesFixedInGuiRuns(OptimizationObj& optimizer)
{
   int nbType = 0;
   const RefParType* const* types = FixedDuringRunsTypes(nbType);
   for (int i = 0; i < nbType; ++i)
      optimizer.SetParIsFixed(types[i], true);
}

// Cancelling gives 0, like a text without a number: "0.3abc" is read as 0.3 and "abc" as 0.
REAL WXMonteCarloObj::AskGoalCost()
{
   std::string text = ".20";
   if (!GetQuilDialogs().AskText(this, "Enter desired cost for the optimization to stop",
                                 "Goal Cost", text))
      return 0;
   // The C library's reading: the longest leading number, 0 without one.
   return static_cast<REAL>(std::strtod(text.c_str(), nullptr));
}

void WXMonteCarloObj::OnRunOptimization(wxCommandEvent&)
{
   DebugMessage(6, "WXMonteCarloObj::OnRunOptimization()");
   // IsRunning() covers a run started from this panel, including one whose end has not been
   // handled yet; IsOptimizing() asks the optimizer itself.
   if (IsRunning() || mpMonteCarloObj->IsOptimizing())
   {
      GetQuilDialogs().ShowMessage(this, "The optimization is already running !", "Huh ?",
                                   wxOK | wxICON_EXCLAMATION);
      return;
   }
   // A trial count still being typed reaches mNbTrial here, before it is read below.
   WXQuilValidateAllUserInput();
   // Before anything touches the objects: another run may be moving them.
   if (!mRunController.ClaimObjects()) return;
   FixTheTypesFixedInGuiRuns(*mpMonteCarloObj);
   mpMonteCarloObj->UpdateDisplay();
   REAL goal = 0;
   // A negative count is a request to ask for a goal cost: -5000 becomes 5000 trials, and the run
   // may stop earlier at the cost entered. Without it the goal is 0.
   if (mNbTrial < 0)
   {
      mNbTrial = -mNbTrial;
      mpWXFieldNbTrial->QuilUpdate();
      goal = AskGoalCost();
   }
   // The claim is made a second time inside Start(). The result is not needed, because the
   // refusals have already been reported there.
   mRunController.Start(mNbTrial, goal);
}

// Goes through the controller and not straight to the optimizer as the base class does, so that a
// worker which has not begun yet is stopped as well.
void WXMonteCarloObj::OnStopOptimization(wxCommandEvent&)
{
   DebugMessage(6, "WXMonteCarloObj::OnStopOptimization()");
   mRunController.Stop();
}
} // namespace Quilmore
