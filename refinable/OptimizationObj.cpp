/*
 * Keeps what an optimisation run works on in step with objects it does not own. The refined
 * objects are expanded into a recursive list, and the parameter list is made from that one, so a
 * change travels in that order and clocks decide what must be made again. The overall cost is
 * computed from the weighted cost functions and the recursive list's restraints. When an object is
 * destroyed, it is dropped at once if no run is in progress; otherwise its address is noted and
 * the run is asked to stop. Stop requests and trial-boundary tasks reach the run from other
 * threads, each under its own mutex.
 */
#include "refinable/OptimizationObj.h"

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "foundations/Random.h"
#include "refinable/GlobalOptimObj.h" // the window interface and the registry of all optimisers

namespace Quilmore
{
namespace
{
// Restraint costs below this are left out of the report.
constexpr REAL kReportedRestraintCostMin = 0.00001f;

// The text naming an object in messages and reports: class ":" name.
std::string ClassAndName(const RefinableObj& obj)
{
   return obj.GetClassName() + ":" + obj.GetName();
}
} // namespace

// The parameter list is declared first, so it receives this optimiser before the other members
// exist and must not use them while being built. The value -1 marks a best cost and a best set
// that do not exist yet. The id and weight vectors have 20 places, like the object array and
// mMaxNbCostFunction; these sizes must change together.
OptimizationObj::OptimizationObj(const std::string& name)
    : mRefParList(*this), mName(name), mTrial(0), mBestCost(-1), mBestParSetIndex(-1),
      mIsOptimizing(false), mStopAfterCycle(false),
      mRefinedObjList("OptimizationObj: " + name + " RefinableObj registry"),
      mRecursiveRefinedObjList("OptimizationObj: " + name + " recursive RefinableObj registry"),
      mNbCostFunction(0), mMaxNbCostFunction(20), mpCostFunctionRefinableObj{}, mCostFunctionId(20),
      mCostFunctionWeight(20), mSaveBestConfigOption(), mHasObjectsDestroyedDuringRun(false),
      mTakesTrialBoundaryTasks(false), mHasTrialBoundaryTasks(false)
{
   DebugMessageEnter(5, "OptimizationObj::OptimizationObj()");
   // The list borrows the parameters of the refined objects.
   mRefParList.SetParOwnership(false);
   DebugMessageLeave(5, "OptimizationObj::OptimizationObj()");
}

OptimizationObj::~OptimizationObj()
{
   // No news of a destroyed object may reach an optimiser being destroyed.
   mRefParList.StopWatching();
   // A derived class with a window leaves the registry in its own
   // destructor, while its WXGet still answers; then this finds nothing.
   GetOptimizationObjRegistry().DeRegister(*this);
}

const std::string& OptimizationObj::GetClassName() const
{
   static const std::string className("OptimizationObj");
   return className;
}

//------------------------------------------------------------------------------
// Refined objects and cost functions

void OptimizationObj::AddRefinableObj(RefinableObj& obj)
{
   DebugMessage(5, "OptimizationObj::AddRefinableObj():" << obj.GetName());
   // Brings the recursive list up to date before adding to it. The registration below clicks that
   // list's clock, which would otherwise become newer than an earlier change in a sub-object
   // registry and hide it from the next clock test.
   BuildRecursiveRefObjList();
   mRefinedObjList.Register(obj);
   mRefParList.WatchDestructionOf(obj);
   RefObjRegisterRecursive(obj, mRecursiveRefinedObjList);
   if (QuilOptimizationObjPeer* window = WXGet()) window->AddRefinedObject(obj);
}

void OptimizationObj::AddGetCostFunctionValue(RefinableObj& obj, int id, REAL weight)
{
   DebugMessage(5, "OptimizationObj::AddGetCostFunctionValue()");
   // The count is also the next free index: with 19 functions, the new one goes to index 19 and
   // the count becomes 20; the next call is refused before anything is changed.
   if (mNbCostFunction >= mMaxNbCostFunction)
   {
      DebugMessageStream message;
      message << "OptimizationObj::AddGetCostFunctionValue(): cannot add cost function " << id
              << " of " << ClassAndName(obj) << " to optimizer " << mName << ": it already has "
              << mMaxNbCostFunction << " cost functions, the most it can hold";
      throw QuilmoreException(message.str());
   }
   // An unknown id would make every later evaluation fail inside the run.
   if (id < 0 || static_cast<unsigned int>(id) >= obj.GetNbCostFunction())
   {
      DebugMessageStream message;
      message << "OptimizationObj::AddGetCostFunctionValue(): " << ClassAndName(obj)
              << " has no cost function " << id << " (it has " << obj.GetNbCostFunction() << ")";
      throw QuilmoreException(message.str());
   }
   // The three arrays run in parallel: the same index gives the object, the id and the weight. The
   // same object may appear several times, and a weight of zero or less is stored but left out of
   // the overall cost.
   const unsigned int n = mNbCostFunction;
   mpCostFunctionRefinableObj[n] = &obj;
   mCostFunctionId(n) = id;
   mCostFunctionWeight(n) = weight;
   mNbCostFunction = n + 1;
   mRefParList.WatchDestructionOf(obj);
   // The object prepares itself once, so that the cost can be computed.
   obj.BeginOptimization(false, false);
   obj.EndOptimization();
   if (QuilOptimizationObjPeer* window = WXGet()) window->AddCostFunction(obj, id);
}

long OptimizationObj::CheckedCostIndex(unsigned int i) const
{
   if (i >= mNbCostFunction)
   {
      DebugMessageStream line;
      // The count is cast to a signed type before 1 is subtracted, so an optimiser without cost
      // functions reports "0 to -1" and not a wrapped unsigned number.
      line << "OptimizationObj: cost function index " << i << " out of range (0 to "
           << static_cast<long>(mNbCostFunction) - 1 << ") !";
      WriteConsoleLine(line.str());
      throw 0;
   }
   return static_cast<long>(i);
}

RefinableObj& OptimizationObj::GetCostFunctionObj(unsigned int i) const
{
   return *mpCostFunctionRefinableObj[CheckedCostIndex(i)];
}

// Adds up weight times value, then the restraint costs. Weights 2 and 0.5 with values 10 and 4,
// and restraints totalling 1, give 20 + 2 + 1 = 23. After a destruction during the run the result
// is 0 or a partial sum, so a caller must test HasObjectsDestroyedDuringRun before using it as a
// cost.
REAL OptimizationObj::GetOverallCost()
{
   // Called at every trial: raw arrays, no index tests.
   const REAL* weights = mCostFunctionWeight.rawData();
   const int* ids = mCostFunctionId.rawData();
   REAL cost = 0;
   // An object of the run destroyed by a move, or by a cost function (below):
   // the lists still reach it, so nothing more is computed; the run stops.
   if (HasObjectsDestroyedDuringRun()) return cost;
   for (unsigned int i = 0; i < mNbCostFunction; ++i)
   {
      // Written as a negated test so that a NaN weight is skipped along with zero and negative
      // ones; a skipped function is not evaluated at all.
      if (!(weights[i] > 0)) continue;
      cost += weights[i] * mpCostFunctionRefinableObj[i]->GetCostFunctionValue(
                               static_cast<unsigned int>(ids[i]));
      if (HasObjectsDestroyedDuringRun()) return cost;
   }
   const long nbObject = mRecursiveRefinedObjList.GetNb();
   for (long i = 0; i < nbObject; ++i)
      cost += mRecursiveRefinedObjList.GetObj(i).GetRestraintCost();
   return cost;
}

//------------------------------------------------------------------------------
// The recursive list and the parameter list

void OptimizationObj::BuildRecursiveRefObjList()
{
   RefinableObjClock newest;
   MaxRegistryClockRecursive(mRefinedObjList, newest);
   if (!(newest > mRecursiveRefinedObjList.GetRegistryClock())) return;
   DebugMessageEnter(5, "OptimizationObj::BuildRecursiveRefObjList()");
   mRecursiveRefinedObjList.DeRegisterAll();
   for (long i = 0; i < mRefinedObjList.GetNb(); ++i)
      RefObjRegisterRecursive(mRefinedObjList.GetObj(i), mRecursiveRefinedObjList);
   DebugMessageLeave(5, "OptimizationObj::BuildRecursiveRefObjList()");
}

void OptimizationObj::PrepareRefParList()
{
   DebugMessageEnter(6, "OptimizationObj::PrepareRefParList()");
   BuildRecursiveRefObjList();
   RefinableObjClock newestParList;
   MaxParListClockRecursive(mRecursiveRefinedObjList, newestParList);
   const RefinableObjClock& listClock = mRefParList.GetRefParListClock();
   // Two changes make the parameter list stale: an object gained or lost parameters, or the set of
   // objects itself changed. The rebuild erases the saved parameter sets, so it is done only when
   // one of these clocks is newer.
   if (newestParList > listClock || mRecursiveRefinedObjList.GetRegistryClock() > listClock)
   {
      DebugMessage(6, "OptimizationObj::PrepareRefParList():Rebuild list");
      RebuildRefParList();
   }
   mRefParList.PrepareForRefinement();
   for (long i = 0; i < mRecursiveRefinedObjList.GetNb(); ++i)
      mRecursiveRefinedObjList.GetObj(i).PrepareForRefinement();
   DebugMessageLeave(6, "OptimizationObj::PrepareRefParList()");
}

// Works on the objects themselves, so only the recursive list has to be current; the parameter
// list and its saved sets are not rebuilt here.
void OptimizationObj::SetParIsFixed(const RefParType* type, bool fix)
{
   BuildRecursiveRefObjList();
   for (long i = 0; i < mRecursiveRefinedObjList.GetNb(); ++i)
      mRecursiveRefinedObjList.GetObj(i).SetParIsFixed(type, fix);
}

void OptimizationObj::RandomizeStartingConfig()
{
   DebugMessageEnter(5, "OptimizationObj::RandomizeStartingConfig()");
   PrepareRefParList();
   for (long i = 0; i < mRefParList.GetNbParNotFixed(); ++i)
   {
      RefinablePar& parameter = mRefParList.GetParNotFixed(i);
      // Limits take precedence over a period. With limits 2 and 6, u = 0.25 gives 2 + 0.25 * 4 =
      // 3, whatever the value was before.
      if (parameter.IsLimited())
      {
         const REAL u = QuilRandUniform();
         parameter.MutateTo(parameter.GetMin() + u * (parameter.GetMax() - parameter.GetMin()));
      }
      else if (parameter.IsPeriodic())
      {
         // Without limits, the current value is shifted by a fraction of the period: a period of 8
         // and u = 0.25 add 2. A parameter with neither limits nor a period keeps its value.
         const REAL u = QuilRandUniform();
         parameter.Mutate(u * parameter.GetPeriod());
      }
   }
   DebugMessageLeave(5, "OptimizationObj::RandomizeStartingConfig()");
}

void OptimizationObj::NotifyNewBestConfig()
{
   for (long i = 0; i < mRecursiveRefinedObjList.GetNb(); ++i)
      mRecursiveRefinedObjList.GetObj(i).NotifyNewBestConfig();
}

//------------------------------------------------------------------------------
// Objects that are destroyed while the optimiser points at them

void OptimizationObj::ForgetDestroyedObject(const RefinableObj& obj)
{
   // During a run the lists must not be changed under the run's thread, so only the address is
   // noted here; ForgetObjectsDestroyedDuringRun does the removal later.
   if (mIsOptimizing.load())
   {
      {
         std::lock_guard<std::mutex> lock(mDestroyedDuringRunMutex);
         mDestroyedDuringRun.push_back(&obj);
         mHasObjectsDestroyedDuringRun.store(true);
      }
      // The run stops at its next test, as if asked to.
      mStopAfterCycle.store(true);
      // The base's name: the object is past its own class's destructor.
      WriteConsoleLine("OptimizationObj::ForgetDestroyedObject(): " + obj.RefinableObj::GetName() +
                       " was destroyed while optimizer " + mName +
                       " runs: the run stops after this trial and forgets it");
      return;
   }
   DropObject(&obj);
   // The list pointed at the object's parameters.
   RebuildRefParList();
}

void OptimizationObj::DropObject(const RefinableObj* obj)
{
   // Addresses only: the registry and the arrays compare pointers.
   mRefinedObjList.DeRegister(*const_cast<RefinableObj*>(obj));
   // Closes the gaps in the three parallel arrays while keeping the order. Dropping A from A, B, A
   // moves B to index 0 and leaves a count of 1. nbKept never passes i, so no entry is overwritten
   // before it has been read.
   unsigned int nbKept = 0;
   for (unsigned int i = 0; i < mNbCostFunction; ++i)
   {
      if (mpCostFunctionRefinableObj[i] == obj) continue;
      mpCostFunctionRefinableObj[nbKept] = mpCostFunctionRefinableObj[i];
      mCostFunctionId(nbKept) = mCostFunctionId(i);
      mCostFunctionWeight(nbKept) = mCostFunctionWeight(i);
      ++nbKept;
   }
   mNbCostFunction = nbKept;
   // A sub-object of a destroyed object may be gone with it: the list is
   // made again from the objects still refined, which are all alive.
   mRecursiveRefinedObjList.DeRegisterAll();
   for (long i = 0; i < mRefinedObjList.GetNb(); ++i)
      RefObjRegisterRecursive(mRefinedObjList.GetObj(i), mRecursiveRefinedObjList);
}

// Uses the positions noted at the last rebuild, so it must run before RebuildRefParList, and after
// DropObject so that destroyed objects are no longer in the recursive list.
void OptimizationObj::RestoreLiveParameters(long setIndex)
{
   const QuilVector<REAL>& values = mRefParList.GetParamSet(setIndex);
   for (const ParListOwner& owner : mParListOwners)
   {
      // The owner's address is only compared, never followed, as the object may be gone.
      // Parameters of an object not found are skipped, because the list's pointers to them may
      // dangle.
      bool isLive = false;
      for (long i = 0; i < mRecursiveRefinedObjList.GetNb() && !isLive; ++i)
         isLive = &mRecursiveRefinedObjList.GetObj(i) == owner.object;
      if (!isLive) continue;
      // An owner with firstPar 5 and nbPar 3 covers indices 5, 6 and 7, both in the parameter list
      // and in the saved set.
      for (long i = owner.firstPar; i < owner.firstPar + owner.nbPar; ++i)
      {
         RefinablePar& parameter = mRefParList.GetPar(i);
         if (!parameter.IsFixed() && parameter.IsUsed()) parameter.SetValue(values(i));
      }
   }
}

void OptimizationObj::RebuildRefParList()
{
   mRefParList.ResetParList();
   mParListOwners.clear();
   for (long i = 0; i < mRecursiveRefinedObjList.GetNb(); ++i)
   {
      RefinableObj& obj = mRecursiveRefinedObjList.GetObj(i);
      // The list's length before AddPar is the index where this object's parameters will start.
      // Objects with 3 and 4 parameters are noted as (0, 3) and (3, 4). The note must therefore
      // come before the addition.
      mParListOwners.push_back({&obj, mRefParList.GetNbPar(), obj.GetNbPar()});
      mRefParList.AddPar(obj);
   }
}

void OptimizationObj::ForgetObjectsDestroyedDuringRun(long restoreSetIndex)
{
   std::vector<const RefinableObj*> destroyed;
   {
      // Takes the noted addresses and clears the flag under one lock, so the two stay consistent;
      // the slower work follows without holding it.
      std::lock_guard<std::mutex> lock(mDestroyedDuringRunMutex);
      destroyed.swap(mDestroyedDuringRun);
      mHasObjectsDestroyedDuringRun.store(false);
   }
   if (destroyed.empty()) return;
   for (const RefinableObj* obj : destroyed)
      DropObject(obj);
   // A negative index means there is no saved set to restore. The restore stands between the drop
   // and the rebuild, because the rebuild erases the sets.
   if (restoreSetIndex >= 0)
   {
      try
      {
         RestoreLiveParameters(restoreSetIndex);
      }
      catch (...)
      {
         WriteConsoleLine("OptimizationObj::ForgetObjectsDestroyedDuringRun(): the other objects "
                          "could not be put back at the best configuration");
      }
   }
   RebuildRefParList();
}

//------------------------------------------------------------------------------
// Run control

void OptimizationObj::StopAfterCycle()
{
   DebugMessage(5, "OptimizationObj::StopAfterCycle()");
   // Under the claim's lock: a request made just after a run was claimed
   // is not wiped out by the clearing that goes with the claim.
   std::lock_guard<std::mutex> guard(mRunClaimMutex);
   if (mIsOptimizing.load()) mStopAfterCycle.store(true);
}

void OptimizationObj::StopAfterCycleOrAtNextClaim()
{
   DebugMessage(5, "OptimizationObj::StopAfterCycleOrAtNextClaim()");
   // The test and the setting share the claim's lock, so a claim cannot slip in between them: the
   // request goes either to the run in progress or to the next one.
   std::lock_guard<std::mutex> guard(mRunClaimMutex);
   if (mIsOptimizing.load())
      mStopAfterCycle.store(true);
   else
      mStopAtNextClaim = true;
}

void OptimizationObj::ClearStopAtNextClaim()
{
   std::lock_guard<std::mutex> guard(mRunClaimMutex);
   // Leaves mStopAfterCycle alone, so a request already given to a running optimisation stands.
   mStopAtNextClaim = false;
}

void OptimizationObj::InitRandomSeedFromTime()
{
   DebugMessage(3, "OptimizationObj::InitRandomSeedFromTime()");
   QuilSeedRandomFromClock();
}

//------------------------------------------------------------------------------
// Reports, options, display

void OptimizationObj::DisplayCostFunctionReport()
{
   for (unsigned int i = 0; i < mNbCostFunction; ++i)
   {
      RefinableObj& obj = *mpCostFunctionRefinableObj[i];
      const unsigned int id = static_cast<unsigned int>(mCostFunctionId(i));
      DebugMessageStream line;
      // Evaluates the function again and prints its value before weighting; functions left out of
      // the overall cost by their weight are listed too.
      line << ClassAndName(obj) << ":" << obj.GetCostFunctionName(id) << "="
           << obj.GetCostFunctionValue(id) << ", weight=" << mCostFunctionWeight(i);
      WriteConsoleLine(line.str());
   }
}

void OptimizationObj::DisplayReport()
{
   DisplayCostFunctionReport();
   for (long i = 0; i < mRecursiveRefinedObjList.GetNb(); ++i)
   {
      const RefinableObj& obj = mRecursiveRefinedObjList.GetObj(i);
      const REAL restraintCost = obj.GetRestraintCost();
      if (!(restraintCost > kReportedRestraintCostMin)) continue;
      DebugMessageStream line;
      line << ClassAndName(obj) << ": RestraintCost=" << restraintCost;
      WriteConsoleLine(line.str());
   }
}

void OptimizationObj::Print() const
{
   // XMLOutput is virtual, so this prints the element of the actual optimiser class.
   DebugMessageStream element;
   XMLOutput(element, 0);
   WriteConsoleText(element.str());
}

void OptimizationObj::InitOptions()
{
   DebugMessage(5, "OptimizationObj::InitOptions()");
   // Shared by all optimisers; the option keeps pointers to them.
   static const std::string optionName("Save Best Config Regularly");
   static const std::string choiceNames[5] = {"No", "Every day", "Every hour", "Every 10mn",
                                              "Every new best config (a lot ! Not Recommended !)"};
   // The number 5 must match the length of choiceNames.
   mSaveBestConfigOption.Init(5, &optionName, choiceNames);
   DebugMessage(5, "OptimizationObj::InitOptions():End");
}

bool OptimizationObj::RunAtTrialBoundary(std::function<void()> task)
{
   // The test and the append share one lock with the closing of the list, so an accepted task is
   // always among those returned to the run.
   std::lock_guard<std::mutex> guard(mTrialBoundaryTasksMutex);
   if (!mTakesTrialBoundaryTasks) return false;
   mTrialBoundaryTasks.push_back(std::move(task));
   // Relaxed order is enough: the flag only tells the run that a look is worthwhile, and the tasks
   // themselves are read under the mutex.
   mHasTrialBoundaryTasks.store(true, std::memory_order_relaxed);
   return true;
}

void OptimizationObj::OpenTrialBoundaryTasks()
{
   std::lock_guard<std::mutex> guard(mTrialBoundaryTasksMutex);
   mTakesTrialBoundaryTasks = true;
}

std::vector<std::function<void()>> OptimizationObj::TakeTrialBoundaryTasks()
{
   std::lock_guard<std::mutex> guard(mTrialBoundaryTasksMutex);
   std::vector<std::function<void()>> tasks;
   // Swapping empties the shared list in one step and keeps the order of arrival. The caller can
   // run the tasks without the lock, so a task may itself call RunAtTrialBoundary.
   tasks.swap(mTrialBoundaryTasks);
   mHasTrialBoundaryTasks.store(false, std::memory_order_relaxed);
   return tasks;
}

std::vector<std::function<void()>> OptimizationObj::CloseTrialBoundaryTasks()
{
   {
      std::lock_guard<std::mutex> guard(mTrialBoundaryTasksMutex);
      mTakesTrialBoundaryTasks = false;
   }
   // Nothing can be added from now on.
   return TakeTrialBoundaryTasks();
}

void OptimizationObj::UpdateDisplay() const
{
   // An optimiser without a window still refreshes its refined objects. Only the directly refined
   // ones are called here, not the recursive list.
   if (QuilOptimizationObjPeer* window = WXGet()) window->QuilUpdate();
   for (long i = 0; i < mRefinedObjList.GetNb(); ++i)
      mRefinedObjList.GetObj(i).UpdateDisplay();
}

} // namespace Quilmore
