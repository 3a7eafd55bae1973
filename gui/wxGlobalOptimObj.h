#ifndef QUILMORE_GUI_WXGLOBALOPTIMOBJ_H
#define QUILMORE_GUI_WXGLOBALOPTIMOBJ_H

// The window of an optimiser (WXOptimizationObj, WXMonteCarloObj), the
// worker thread of a run (WXGlobalOptimRunThread) and the controller that
// starts, stops and ends the runs of one panel (WXGlobalOptimRunController).
//
// A run belongs to its panel's controller from "Run Optimization" until
// the GUI thread has joined its worker. While any run is active the rest of
// the program keeps away from the objects the workers move: the panel takes
// only "Stop Optimization", a save is written by the workers between two
// trials, and loading and new objects wait for the end of the runs. Closing
// the program stops and joins every run, then saves all objects at their
// best configurations.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundations/General.h"
#include "gui/wxQuil.h"
#include "refinable/GlobalOptimObj.h"

class wxCommandEvent;
class wxUpdateUIEvent;

namespace Quilmore
{
class MonteCarloObj;
class OptimizationObj;
class RefinableObj;
class WXCostFunction;
class WXQuilMenuBar;
template <class T> class WXFieldPar;

// The worker of one run: Optimize on a thread of its own, joinable, and
// the console lines at its start and end. Whatever the run throws is
// caught and kept for the GUI thread to show.
class WXGlobalOptimRunThread
{
public:
   // The run of nbTrial trials, stopping below the goal cost finalCost;
   // onEnd is called on the worker when the run is over (it posts to the
   // GUI thread). Nothing starts before Start.
   WXGlobalOptimRunThread(OptimizationObj& optimizer, long nbTrial, REAL finalCost,
                          std::function<void()> onEnd);
   // Joins a thread still running.
   ~WXGlobalOptimRunThread();
   WXGlobalOptimRunThread(const WXGlobalOptimRunThread&) = delete;
   WXGlobalOptimRunThread& operator=(const WXGlobalOptimRunThread&) = delete;

   // Throws std::system_error when no thread can be made.
   void Start();
   void Join();
   // True once the run is over (any thread).
   bool HasEnded() const { return mHasEnded.load(); }
   // The count of trials left: on the worker during the run, anywhere
   // after Join.
   long GetNbTrialLeft() const { return mNbTrial; }
   // What stopped the run with an error, or "" (after Join).
   const std::string& GetFailure() const { return mFailure; }
   // The worker asks for no run at all (a stop came before it began).
   void SkipRun() { mSkipRun.store(true); }

private:
   void Entry();
   void OnExit();

   OptimizationObj* mpGlobalOptObj;
   // Counted down by the run, on the worker: the panel's count takes it
   // back on the GUI thread.
   long mNbTrial;
   REAL mFinalCost;
   std::function<void()> mOnEnd;
   std::string mFailure;
   std::atomic<bool> mSkipRun;
   std::atomic<bool> mHasEnded;
   std::thread mThread;
};

class WXMonteCarloObj;

// The runs of one panel. GUI thread only, apart from the worker's end.
class WXGlobalOptimRunController
{
public:
   explicit WXGlobalOptimRunController(WXMonteCarloObj& panel);
   // Stops and joins a run still active.
   ~WXGlobalOptimRunController();

   // From "Run Optimization" until the GUI thread has ended the run.
   bool IsRunning() const { return mpThread != nullptr; }
   // Notes the optimiser's objects (its recursive list) for the next run.
   // False, with a message, when another active run shares one of them:
   // then nothing may touch them.
   bool ClaimObjects();
   // The run of the panel's count of trials toward the goal, on the
   // objects, claimed again. False, with a message, when
   // another active run shares an object with this one, or when no thread
   // can be made.
   bool Start(long nbTrial, REAL finalCost);
   // Asks the run to stop, also before its worker has begun the run.
   void Stop();
   // The worker's count of trials left (on the worker, during a run).
   long GetWorkerNbTrialLeft() const;

   // Every run active in the program.
   static bool IsAnyRunActive();
   // Refuses a command that must not run beside the workers: true (and
   // the user is told) while a run is active.
   static bool RefuseWhileRunning(wxWindow* parent, const std::string& command);
   // True while an active run moves obj or one of its sub-objects (a
   // pattern's crystal, say): the GUI thread must not compute with them.
   static bool IsMovedByARun(RefinableObj& obj);
   // Refuses a command that would work on obj or its sub-objects on the
   // GUI thread: true (and the user is told) while an active run moves one.
   static bool RefuseWhileMovedByARun(wxWindow* parent, RefinableObj& obj,
                                      const std::string& command);
   // Saves all objects into fileName: now when no run is active; else the
   // workers write it between two of their trials, at the best
   // configurations, and the GUI thread is told the outcome.
   static void SaveAllObjects(wxWindow* parent, const std::string& fileName);
   // Stops every run and waits for the workers, handling events meanwhile;
   // then, if a run was active, saves all objects under the emergency
   // save's time-stamped name and prints it. Returns that name, or "".
   static std::string StopAllRunsAndSave();

   // The GUI thread's end of a run: join, the count of trials left, the
   // windows of the refined objects, the error if any.
   void EndRun();

private:
   // An active run, other than except, that moves one of the objects, and
   // the object.
   static const WXGlobalOptimRunController*
   FindRunSharing(const std::vector<const RefinableObj*>& objects,
                  const WXGlobalOptimRunController* except, const RefinableObj*& shared);
   // The active run that moves obj or one of its sub-objects, and that one.
   static const WXGlobalOptimRunController* FindRunMoving(RefinableObj& obj,
                                                          const RefinableObj*& moved);
   // "<class>:<name> is being optimized by "<optimiser>"".
   std::string OptimizedBy(const RefinableObj& shared) const;

   WXMonteCarloObj& mPanel;
   std::unique_ptr<WXGlobalOptimRunThread> mpThread;
   // The objects of the run (the optimiser's recursive list at its start).
   std::vector<const RefinableObj*> mRunObjects;
   bool mStopRequested;
};

// The panel of any optimiser: its refined objects and weighted cost
// functions, and the menus that add them and run the optimisation.
class WXOptimizationObj : public WXQuilObj, public virtual QuilOptimizationObjPeer
{
public:
   WXOptimizationObj(wxWindow* parent, OptimizationObj* optimizer);
   ~WXOptimizationObj() override;

   void QuilUpdate() override;
   // The optimiser's name, then the rows.
   void UpdateUI() override;
   bool OnChangeName(int id) override;
   virtual void OnAddRefinedObject(wxCommandEvent& event);
   void AddRefinedObject(RefinableObj& obj) override;
   virtual void OnAddCostFunction(wxCommandEvent& event);
   void AddCostFunction(RefinableObj& obj, int costFunctionId) override;
   virtual void OnRunOptimization(wxCommandEvent& event) = 0;
   virtual void OnStopOptimization(wxCommandEvent& event);
   virtual OptimizationObj& GetOptimizationObj() = 0;
   virtual const OptimizationObj& GetOptimizationObj() const = 0;
   virtual void OnUpdateUI(wxUpdateUIEvent& event);
   void QuilEnable(bool enable) override { WXQuilObjBasic::QuilEnable(enable); }
   wxWindow* GetParentWindowForChildren() override { return this; }

   // During a run, typed values and choices of the panel are refused.
   bool RefusesUserInput(std::string& whyRefused) const override;
   // True while this panel's optimiser runs (GUI thread).
   virtual bool IsRunning() const = 0;

   WXQuilMenuBar* GetMenuBar() const { return mpMenuBar; }
   // Rows "Optimized object:" and cost functions, in order.
   long GetNbRefinedObjectRow() const { return static_cast<long>(mRefinedObjectRows.size()); }
   long GetNbCostFunctionRow() const { return static_cast<long>(mCostFunctionRows.size()); }
   WXCostFunction* GetCostFunctionRow(long i) const { return mCostFunctionRows.at(i); }

protected:
   // Refuses a panel command during a run, with a message; true if refused.
   bool RefuseDuringRun(const std::string& command);

   // The rows of the objects and cost functions the optimiser holds.
   void AddExistingRows();

   WXQuilMenuBar* mpMenuBar;

private:
   void AddMenus();

   OptimizationObj* mpOptimizationObj;
   std::vector<const RefinableObj*> mRefinedObjectRows;
   std::vector<WXCostFunction*> mCostFunctionRows;
};

// The panel of a MonteCarloObj: the options, the temperature and amplitude
// limits and the count of trials to go; it starts the runs.
class WXMonteCarloObj : public WXOptimizationObj, public QuilMonteCarloObjPeer
{
public:
   WXMonteCarloObj(wxWindow* parent, MonteCarloObj* optimizer);
   ~WXMonteCarloObj() override;

   // Any thread: the fields take the optimiser's values. The count of
   // trials is the GUI thread's: a worker's call leaves it alone.
   void QuilUpdate() override;
   void UpdateUI() override;
   void QuilEnable(bool enable) override { WXQuilObjBasic::QuilEnable(enable); }
   wxWindow* GetParentWindowForChildren() override { return this; }
   void OnRunOptimization(wxCommandEvent& event) override;
   void OnStopOptimization(wxCommandEvent& event) override;
   OptimizationObj& GetOptimizationObj() override;
   const OptimizationObj& GetOptimizationObj() const override;
   bool IsRunning() const override { return mRunController.IsRunning(); }
   // Called by the run every 3000 trials, on its worker: the count left is
   // shown by the GUI thread, one refresh pending at a time.
   void UpdateDisplayNbTrial() override;

   MonteCarloObj& GetMonteCarloObj() const { return *mpMonteCarloObj; }
   long GetNbTrial() const { return mNbTrial; }
   WXFieldPar<long>* GetNbTrialField() const { return mpWXFieldNbTrial; }
   WXGlobalOptimRunController& GetRunController() { return mRunController; }
   // The GUI thread's end of a run: the count of trials left.
   void TakeNbTrialLeft(long nbTrialLeft);
   // Fixes, in all the optimiser's objects, the parameter types that a run
   // started from the panel never moves: unit cell, scale factor, profile,
   // absorption, polarisation, extinction, reflection positions, background
   // and radiation.
   static void FixTheTypesFixedInGuiRuns(OptimizationObj& optimizer);

private:
   void AddMonteCarloFields();
   // The count of trials left as the last worker refresh gave it.
   void ShowWorkerNbTrial();
   REAL AskGoalCost();

   MonteCarloObj* mpMonteCarloObj;
   long mNbTrial;
   WXFieldPar<long>* mpWXFieldNbTrial;
   std::atomic<long> mWorkerNbTrial;
   std::atomic<bool> mIsNbTrialRefreshPending;
   WXGlobalOptimRunController mRunController;
};
} // namespace Quilmore

#endif
