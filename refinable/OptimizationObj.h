#ifndef QUILMORE_REFINABLE_OPTIMIZATIONOBJ_H
#define QUILMORE_REFINABLE_OPTIMIZATIONOBJ_H

#include <atomic>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

#include "foundations/General.h"
#include "foundations/QuilVector.h"
#include "refinable/ObjRegistry.h"
#include "refinable/OptimizationParList.h"
#include "refinable/RefObjOpt.h"
#include "refinable/RefinableObj.h"

namespace Quilmore
{
class XMLQuilTag;
class QuilOptimizationObjPeer;

// The abstract base of the global optimisers. It gathers what a run works
// on and leaves the algorithm to its subclass (MonteCarloObj):
// - the refined objects, and the recursive list of them with all their
//   sub-objects;
// - one internal RefinableObj, the parameter list, that points at every
//   parameter of the recursive list (it owns none) and keeps the run's saved
//   parameter sets;
// - up to 20 weighted cost functions (an object and one of its cost
//   function ids each); the overall cost is their weighted sum plus the
//   restraint costs;
// - the best cost, the running flag and the stop request.
//
// The optimiser points at the refined and cost-function objects and never
// owns or deletes them. It hears of their destruction through their
// back-links (OptimizationParList) and forgets such an object, its
// parameters and its cost functions. An object destroyed while a run is in
// progress (which the windows prevent: they are disabled during a run) is
// forgotten when the run has stopped, after the trial in progress, with a
// console line; the other objects are put back at the best configuration.
//
// Threads: Optimize runs on one thread (the GUI's worker, or the caller's);
// StopAfterCycle and IsOptimizing may be called from another one while it
// runs, so the two flags are atomic.
class OptimizationObj
{
public:
   // The registry names are built from this name and do not follow SetName.
   explicit OptimizationObj(const std::string& name);
   OptimizationObj(const OptimizationObj&) = delete;
   OptimizationObj& operator=(const OptimizationObj&) = delete;
   // Leaves gOptimizationObjRegistry; the refined objects, the cost-function
   // objects and the window are left alone.
   virtual ~OptimizationObj();

   // Random values for the free limited and periodic parameters.
   virtual void RandomizeStartingConfig();
   // Runs the optimisation. nbTrial is the caller's count of trials: its
   // value at entry is the length of the run, and one is subtracted from it
   // after every trial. silent suppresses the progress lines; the run stops
   // as soon as the best cost is below finalCost. A run is claimed before
   // anything else: a second Optimize while one runs, from any thread,
   // raises QuilmoreException and changes nothing.
   virtual void Optimize(long& nbTrial, bool silent = false, REAL finalCost = 0) = 0;
   // The cost report on the console: one line per cost function, one per
   // object of the recursive list with a restraint cost.
   virtual void DisplayReport();
   // The optimiser's XML element.
   virtual void XMLOutput(std::ostream& os, int indent = 0) const = 0;
   virtual void XMLInput(std::istream& is, const XMLQuilTag& tag) = 0;
   virtual const std::string& GetClassName() const;
   // The XML element on the console.
   virtual void Print() const;
   // Builds the option "Save Best Config Regularly" (choice 0).
   virtual void InitOptions();
   // Refreshes the optimiser's window and those of the refined objects (any
   // thread).
   virtual void UpdateDisplay() const;
   // The optimiser's window, made through the optimiser peer factory (null
   // without a GUI).
   virtual QuilPeer* WXCreate(wxWindow* parent) = 0;
   virtual QuilOptimizationObjPeer* WXGet() const = 0;
   virtual void WXDelete() = 0;
   virtual void WXNotifyDelete() = 0;

   const std::string& GetName() const { return mName; }
   void SetName(const std::string& name) { mName = name; }

   // Adds an object to optimise (once) and, recursively, its sub-objects.
   void AddRefinableObj(RefinableObj& obj);
   // Adds a weighted cost function. Refused with QuilmoreException when the
   // optimiser already holds 20, or when the object has no cost function
   // of that id.
   void AddGetCostFunctionValue(RefinableObj& obj, int id, REAL weight);
   // The weighted sum of the cost functions of positive weight, plus the
   // restraint costs of the recursive list.
   REAL GetOverallCost();
   // Fixes or frees, in every object of the recursive list, each parameter
   // of that type or below.
   void SetParIsFixed(const RefParType* type, bool fix);
   // Asks the running optimisation to stop (any thread); dropped when no
   // run is in progress. A run is in progress from the moment Optimize
   // claims it, start-up included, until every object has ended its
   // optimisation.
   void StopAfterCycle();
   // As StopAfterCycle; when no run is claimed yet, the next claim keeps
   // the request: for a caller that has just started a run on another
   // thread, whose claim may come after the request. A request that no
   // run took is dropped by ClearStopAtNextClaim.
   void StopAfterCycleOrAtNextClaim();
   void ClearStopAtNextClaim();
   bool IsOptimizing() const { return mIsOptimizing.load(); }
   // Hands a task to the run in progress (any thread): the run's thread
   // carries it out between two trials, with the refined objects put at the
   // best configuration found so far (as a periodic save does), or at the
   // end of the run, once they stand at the run's best. A task must not
   // throw. False, and the task is dropped, when no run takes tasks: the
   // objects are then not being moved, and the caller does it itself.
   bool RunAtTrialBoundary(std::function<void()> task);
   // Brings the recursive list and the parameter list up to date and
   // prepares them for refinement.
   void PrepareRefParList();
   // Brings the recursive list up to date.
   void BuildRecursiveRefObjList();
   // NotifyNewBestConfig of every object of the recursive list.
   void NotifyNewBestConfig();
   // Seeds the process-wide random generator from the local time.
   void InitRandomSeedFromTime();

   // Read access for the windows, the file code and the tests.
   RefinableObj& GetRefParList() { return mRefParList; }
   const RefinableObj& GetRefParList() const { return mRefParList; }
   const ObjRegistry<RefinableObj>& GetRefinedObjList() const { return mRefinedObjList; }
   const ObjRegistry<RefinableObj>& GetRecursiveRefinedObjList() const
   {
      return mRecursiveRefinedObjList;
   }
   unsigned int GetNbCostFunction() const { return mNbCostFunction; }
   unsigned int GetMaxNbCostFunction() const { return mMaxNbCostFunction; }
   // Object, id and weight of cost function i, 0 to GetNbCostFunction()-1
   // (another index writes a line and throws the integer 0, like the
   // vectors).
   RefinableObj& GetCostFunctionObj(unsigned int i) const;
   int GetCostFunctionId(unsigned int i) const { return mCostFunctionId(CheckedCostIndex(i)); }
   // Writable: the window binds a weight field to it.
   REAL& GetCostFunctionWeight(unsigned int i) { return mCostFunctionWeight(CheckedCostIndex(i)); }
   REAL GetCostFunctionWeight(unsigned int i) const
   {
      return mCostFunctionWeight(CheckedCostIndex(i));
   }
   RefObjOpt& GetSaveBestConfigOption() { return mSaveBestConfigOption; }
   const RefObjOpt& GetSaveBestConfigOption() const { return mSaveBestConfigOption; }
   // Trial counter of the run in progress or of the last run (any thread).
   long GetTrial() const { return mTrial.load(std::memory_order_relaxed); }
   // Best overall cost of the last run; -1 before the first run.
   REAL GetBestCost() const { return mBestCost; }

protected:
   // The cost-function lines of the report, for the end of a run too.
   void DisplayCostFunctionReport();
   // An object the optimiser points at was destroyed during the run in
   // progress; the run must stop touching the objects as soon as it can.
   bool HasObjectsDestroyedDuringRun() const
   {
      return mHasObjectsDestroyedDuringRun.load(std::memory_order_relaxed);
   }
   // Forgets the objects destroyed during the run: first the objects and
   // their cost functions, then, if restoreSetIndex is a saved set, the
   // other objects' parameters take their values from it; last the
   // parameter list is made again from the objects left (its saved sets
   // are gone).
   void ForgetObjectsDestroyedDuringRun(long restoreSetIndex);
   // i itself when it names a cost function in use; else a line and the
   // integer 0 thrown.
   long CheckedCostIndex(unsigned int i) const;
   // The run's side of RunAtTrialBoundary: tasks are taken from the claim
   // of a run until CloseTrialBoundaryTasks, which returns those left.
   void OpenTrialBoundaryTasks();
   bool HasTrialBoundaryTasks() const
   {
      return mHasTrialBoundaryTasks.load(std::memory_order_relaxed);
   }
   std::vector<std::function<void()>> TakeTrialBoundaryTasks();
   std::vector<std::function<void()>> CloseTrialBoundaryTasks();

   // The parameter list: pointers to all parameters of the recursive list,
   // and the saved sets of the run.
   OptimizationParList mRefParList;
   std::string mName;
   // Trial counter of the run in progress (0 before the first run). Atomic:
   // a window may read it while the run's thread counts.
   std::atomic<long> mTrial;
   // Best overall cost of the run; -1 before the first run.
   REAL mBestCost;
   // Index in mRefParList of the set "MonteCarloObj:Best parameters".
   long mBestParSetIndex;
   // True while Optimize runs; polled from other threads.
   std::atomic<bool> mIsOptimizing;
   // The stop request, set from another thread, polled by the run.
   std::atomic<bool> mStopAfterCycle;
   // Held while a run is claimed (with its stop request cleared) and while
   // a stop is asked for, so that no request falls between the two.
   std::mutex mRunClaimMutex;
   // A stop asked for before the claim, kept for it; under mRunClaimMutex.
   bool mStopAtNextClaim = false;
   ObjRegistry<RefinableObj> mRefinedObjList;
   ObjRegistry<RefinableObj> mRecursiveRefinedObjList;
   unsigned int mNbCostFunction;
   // Capacity of the cost-function arrays: 20.
   unsigned int mMaxNbCostFunction;
   RefinableObj* mpCostFunctionRefinableObj[20];
   QuilVector<int> mCostFunctionId;
   QuilVector<REAL> mCostFunctionWeight;
   // "Save Best Config Regularly"
   RefObjOpt mSaveBestConfigOption;

private:
   friend class OptimizationParList;
   // Where the parameters of each object of the recursive list stand in
   // the parameter list, as of its last rebuild.
   struct ParListOwner
   {
      const RefinableObj* object;
      long firstPar;
      long nbPar;
   };

   // Called by the parameter list when an object it watches is destroyed
   // (only its address may be used): forgotten at once, or, during a run,
   // noted for the run to forget when it has stopped.
   void ForgetDestroyedObject(const RefinableObj& obj);
   // Removes the object from the refined list and its cost functions, and
   // rebuilds the recursive list from the objects left.
   void DropObject(const RefinableObj* obj);
   // Gives the parameters of the objects still in the recursive list their
   // values from the saved set.
   void RestoreLiveParameters(long setIndex);
   // Makes the parameter list again from the recursive list (its saved
   // sets are erased), and notes where each object's parameters stand.
   void RebuildRefParList();

   std::vector<ParListOwner> mParListOwners;
   // Objects destroyed during the run in progress, forgotten when it stops.
   // The destruction may happen on another thread (a window's command).
   std::mutex mDestroyedDuringRunMutex;
   std::vector<const RefinableObj*> mDestroyedDuringRun;
   std::atomic<bool> mHasObjectsDestroyedDuringRun;
   // Tasks handed to the run in progress (RunAtTrialBoundary).
   std::mutex mTrialBoundaryTasksMutex;
   bool mTakesTrialBoundaryTasks;
   std::vector<std::function<void()>> mTrialBoundaryTasks;
   std::atomic<bool> mHasTrialBoundaryTasks;

   // The optimiser windows bind their fields to the members above.
   friend class WXOptimizationObj;
};

} // namespace Quilmore

#endif
