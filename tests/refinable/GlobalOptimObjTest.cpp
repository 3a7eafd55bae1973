// The optimisation object: construction, defaults, refined objects, cost
// functions, the overall cost, the parameter list and the window protocol.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "GlobalOptimTestObjects.h"
#include "foundations/QuilmoreException.h"
#include "foundations/Random.h"
#include "refinable/GlobalOptimObj.h"
#include "support/CaptureStdout.h"
#include "support/RecordingPeerFactory.h"
#include "support/TempDir.h"
#include "support/TestSeed.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Find gives a position in the registry or -1 when the object is absent, so an optimiser at
// position 0 still counts as listed.
bool IsListedInOptimizerRegistry(const OptimizationObj& optimizer)
{
   return gOptimizationObjRegistry.Find(optimizer) != -1;
}
} // namespace

// A run with endless retries counts the caller's trials down without bound:
// the counts are 64-bit.
static_assert(sizeof(long) >= 8, "trial counts need 64 bits");
// The comparison covers the whole member type, so an int& count, another parameter or a changed
// return type stops the build here. The reference matters as much as the width: Optimize hands the
// remaining trials back through it.
static_assert(std::is_same<decltype(&MonteCarloObj::Optimize),
                           void (MonteCarloObj::*)(long&, bool, REAL)>::value,
              "Optimize counts the caller's trials in a long");
// The call is only typed, never run, so no optimiser has to be built for the check.
static_assert(std::is_same<decltype(std::declval<MonteCarloObj>().GetTrial()), long>::value,
              "the trial counter is a long");

// These are the settings of a user's optimiser before anything is configured. The internal
// constructor gives other temperatures and amplitudes, checked further down, so a change to one
// set must not leak into the other.
TEST(GlobalOptimObj, NewOptimizerHasTheDefaultsOfAUserOptimizer)
{
   MonteCarloObj optimizer(std::string("Opt"));
   EXPECT_EQ(optimizer.GetName(), "Opt");
   EXPECT_EQ(optimizer.GetClassName(), "MonteCarloObj");
   EXPECT_TRUE(IsListedInOptimizerRegistry(optimizer));
   EXPECT_EQ(optimizer.GetAlgorithmOption().GetName(), "Algorithm");
   // Looking the name up through the current choice checks two things at once: which algorithm is
   // the default and how that choice is labelled.
   EXPECT_EQ(
       optimizer.GetAlgorithmOption().GetChoiceName(optimizer.GetAlgorithmOption().GetChoice()),
       "Parallel Tempering");
   EXPECT_EQ(optimizer.GetTemperatureScheduleOption().GetName(), "Temperature Schedule");
   EXPECT_EQ(optimizer.GetTemperatureScheduleOption().GetChoice(), ANNEALING_SMART);
   EXPECT_EQ(optimizer.GetTemperatureScheduleOption().GetChoiceName(ANNEALING_SMART), "Smart");
   EXPECT_EQ(optimizer.GetMutationAmplitudeScheduleOption().GetName(),
             "Displacement Amplitude Schedule");
   EXPECT_EQ(optimizer.GetMutationAmplitudeScheduleOption().GetChoice(), ANNEALING_EXPONENTIAL);
   EXPECT_EQ(optimizer.GetHistorySaveOption().GetName(),
             "Save evolution of all parameters (for tests ONLY!!!)");
   EXPECT_EQ(
       optimizer.GetHistorySaveOption().GetChoiceName(optimizer.GetHistorySaveOption().GetChoice()),
       "No (highly recommended)");
   EXPECT_EQ(optimizer.GetSaveBestConfigOption().GetName(), "Save Best Config Regularly");
   EXPECT_EQ(optimizer.GetSaveBestConfigOption().GetChoiceName(
                 optimizer.GetSaveBestConfigOption().GetChoice()),
             "No");
   // Choice 4 is not the default; its label is read by number, so reordering the choices fails
   // here even if the default stays "No".
   EXPECT_EQ(optimizer.GetSaveBestConfigOption().GetChoiceName(4),
             "Every new best config (a lot ! Not Recommended !)");
   EXPECT_EQ(optimizer.GetTemperatureMax(), 1.0f);
   EXPECT_EQ(optimizer.GetTemperatureMin(), 0.000001f);
   EXPECT_EQ(optimizer.GetMutationAmplitudeMax(), 8.0f);
   EXPECT_EQ(optimizer.GetMutationAmplitudeMin(), 0.125f);
   EXPECT_EQ(optimizer.GetNbTrialRetry(), 0);
   EXPECT_EQ(optimizer.GetMaxNbTrialSinceBest(), 0);
   // Both costs stand at -1 until a run has set them. This differs from GetOverallCost, which
   // gives 0 for an optimiser with nothing to optimise.
   EXPECT_EQ(optimizer.GetBestCost(), -1.0f);
   EXPECT_EQ(optimizer.GetCurrentCost(), -1.0f);
   EXPECT_EQ(optimizer.GetTrial(), 0);
   EXPECT_FALSE(optimizer.IsOptimizing());
   EXPECT_EQ(optimizer.GetHistoryFileName(), "GlobalOptim_history.out");
   EXPECT_EQ(optimizer.GetMaxNbCostFunction(), 20u);
   // Its parameter list is an unnamed object among all refinable objects.
   EXPECT_NE(gRefinableObjRegistry.Find(optimizer.GetRefParList()), -1);
   EXPECT_EQ(optimizer.GetRefParList().GetName(), "");
}

// A string literal converts to bool before it converts to std::string: the
// natural call must still build the named optimiser for the user.
TEST(GlobalOptimObj, StringLiteralBuildsANamedRegisteredOptimizer)
{
   MonteCarloObj named("Change Me!");
   EXPECT_EQ(named.GetName(), "Change Me!");
   EXPECT_TRUE(IsListedInOptimizerRegistry(named));
   // The maximum temperature tells the two constructors apart. Had the literal become a bool, its
   // non-null pointer would be true, and the result would be an internal optimiser with 0.03 here
   // and no place in the registry.
   EXPECT_EQ(named.GetTemperatureMax(), 1.0f);
   // The file loader's call.
   MonteCarloObj loaded("");
   EXPECT_EQ(loaded.GetName(), "");
   EXPECT_TRUE(IsListedInOptimizerRegistry(loaded));
}

// The bool argument means internal use: true keeps the optimiser out of the registry and gives it
// a cooler, narrower temperature range (0.03 to 0.003) and a larger maximum amplitude (16 instead
// of 8).
TEST(GlobalOptimObj, InternalUseOptimizerIsListedOnlyWhenAsked)
{
   MonteCarloObj internal(true);
   EXPECT_FALSE(IsListedInOptimizerRegistry(internal));
   EXPECT_EQ(internal.GetName(), "");
   EXPECT_EQ(internal.GetTemperatureMax(), 0.03f);
   EXPECT_EQ(internal.GetTemperatureMin(), 0.003f);
   EXPECT_EQ(internal.GetMutationAmplitudeMax(), 16.0f);
   EXPECT_EQ(internal.GetMutationAmplitudeMin(), 0.125f);
   // The same constructor with false does register, so it is the value of the flag that decides,
   // not the choice of constructor.
   MonteCarloObj listed(false);
   EXPECT_TRUE(IsListedInOptimizerRegistry(listed));
}

TEST(GlobalOptimObj, DestroyedOptimizerLeavesTheRegistry)
{
   // The registry is global and may already hold other optimisers, so the counts are compared with
   // this starting value and not with 0 and 1.
   const long nbBefore = gOptimizationObjRegistry.GetNb();
   {
      MonteCarloObj optimizer("Short-lived");
      EXPECT_EQ(gOptimizationObjRegistry.GetNb(), nbBefore + 1);
   }
   EXPECT_EQ(gOptimizationObjRegistry.GetNb(), nbBefore);
}

// Each numeric setting gets a value of its own and the two schedules differ, so two swapped
// arguments cannot go unnoticed. The fractions 0.5, 0.25 and 0.75 are exact in binary, which
// allows exact comparison.
TEST(GlobalOptimObj, SetAlgorithmSimulAnnealingStoresTheNineSettings)
{
   MonteCarloObj optimizer("SA");
   // The order is schedule, maximum, minimum for the temperature, the same three for the
   // amplitude, then the trials before a retry, the cost that bounds retries and the largest
   // number of trials since the best.
   optimizer.SetAlgorithmSimulAnnealing(ANNEALING_CAUCHY, 0.5f, 0.25f, ANNEALING_BOLTZMANN, 4, 2,
                                        1000, 0.75f, 500);
   EXPECT_EQ(optimizer.GetAlgorithmOption().GetChoice(), GLOBAL_OPTIM_SIMULATED_ANNEALING);
   EXPECT_EQ(optimizer.GetTemperatureScheduleOption().GetChoice(), ANNEALING_CAUCHY);
   EXPECT_EQ(optimizer.GetMutationAmplitudeScheduleOption().GetChoice(), ANNEALING_BOLTZMANN);
   EXPECT_EQ(optimizer.GetTemperatureMax(), 0.5f);
   EXPECT_EQ(optimizer.GetTemperatureMin(), 0.25f);
   EXPECT_EQ(optimizer.GetMutationAmplitudeMax(), 4.0f);
   EXPECT_EQ(optimizer.GetMutationAmplitudeMin(), 2.0f);
   EXPECT_EQ(optimizer.GetNbTrialRetry(), 1000);
   EXPECT_EQ(optimizer.GetMinCostRetry(), 0.75f);
   EXPECT_EQ(optimizer.GetMaxNbTrialSinceBest(), 500);
}

// The names of the two object lists are composed once, from the name given to the constructor.
// SetName changes only the optimiser's own name, so code that looks for these lists by name must
// use the first one.
TEST(GlobalOptimObj, RegistryNamesKeepTheConstructorName)
{
   MonteCarloObj optimizer("First");
   optimizer.SetName("Second");
   EXPECT_EQ(optimizer.GetName(), "Second");
   EXPECT_EQ(optimizer.GetRefinedObjList().GetName(),
             "OptimizationObj: First RefinableObj registry");
   EXPECT_EQ(optimizer.GetRecursiveRefinedObjList().GetName(),
             "OptimizationObj: First recursive RefinableObj registry");
}

TEST(GlobalOptimObj, RefinedObjectsAreListedOnceWithTheirSubObjects)
{
   QuadraticTestObj parent("parent");
   QuadraticTestObj child("child");
   QuadraticTestObj grandChild("grandChild");
   parent.AddSubRefObj(child);
   child.AddSubRefObj(grandChild);
   MonteCarloObj optimizer("Opt");
   optimizer.AddRefinableObj(parent);
   // The second call for the same object must change nothing: one entry in the direct list, and
   // three in the recursive one (parent, child, grandChild).
   optimizer.AddRefinableObj(parent);
   EXPECT_EQ(optimizer.GetRefinedObjList().GetNb(), 1);
   EXPECT_EQ(optimizer.GetRecursiveRefinedObjList().GetNb(), 3);

   // A sub-object added later reaches the recursive list at the next build.
   QuadraticTestObj lateChild("lateChild");
   parent.AddSubRefObj(lateChild);
   // The recursive list is a snapshot of the object tree. Rebuilding it walks the tree again and
   // finds lateChild, giving 3 + 1 = 4 entries.
   optimizer.BuildRecursiveRefObjList();
   EXPECT_EQ(optimizer.GetRecursiveRefinedObjList().GetNb(), 4);
   EXPECT_NE(optimizer.GetRecursiveRefinedObjList().Find(lateChild), -1);
}

// Unlike refined objects, cost functions are not merged when they repeat: each call adds a term to
// the sum, so the same function added twice at weight 1 doubles its contribution.
TEST(GlobalOptimObj, SameCostFunctionTwiceCountsTwice)
{
   QuadraticTestObj obj("obj");
   MonteCarloObj optimizer("Opt");
   RefineWithCostFunction(optimizer, obj);
   optimizer.AddGetCostFunctionValue(obj, 0, 1);
   EXPECT_EQ(optimizer.GetNbCostFunction(), 2u);
   EXPECT_FLOAT_EQ(optimizer.GetOverallCost(), 2 * obj.QuadraticCost());
   // Adding a cost function prepares its object once: begun and ended.
   EXPECT_EQ(obj.nbBegin, 2);
   // Begin and end must stay paired, one pair for each of the two additions; an unpaired begin
   // would leave the object marked as being refined.
   EXPECT_EQ(obj.nbEnd, 2);
   EXPECT_FALSE(obj.IsBeingRefined());
}

TEST(GlobalOptimObj, TwentyFirstCostFunctionIsRefused)
{
   // Raising a QuilmoreException writes an emergency save into the working directory, so tests
   // that expect one run in a temporary directory.
   ScopedTempWorkingDir workingDir;
   QuadraticTestObj obj("obj");
   MonteCarloObj optimizer("Opt");
   // The ids alternate between 0 and 1, which gives ten quadratic and ten periodic terms, the 10 +
   // 10 of the final sum.
   for (int i = 0; i < 20; ++i)
      optimizer.AddGetCostFunctionValue(obj, i % 2, 1);
   CaptureStdout console;
   EXPECT_THROW(optimizer.AddGetCostFunctionValue(obj, 0, 1), QuilmoreException);
   // The refusal comes before anything is stored, so the count stays at the limit.
   EXPECT_EQ(optimizer.GetNbCostFunction(), 20u);
   EXPECT_NE(console.text().find("already has 20 cost functions"), std::string::npos);
   // The twenty that were accepted still work.
   EXPECT_FLOAT_EQ(optimizer.GetOverallCost(), 10 * obj.QuadraticCost() + 10 * obj.PeriodicCost());
}

// An id the object does not have would throw the integer 0 at every later
// evaluation, on the worker: it is refused when the cost function is added.
TEST(GlobalOptimObj, UnknownCostFunctionIdIsRefusedWhenAdded)
{
   ScopedTempWorkingDir workingDir;
   QuadraticTestObj obj("obj");
   RefinableObj plain;
   MonteCarloObj optimizer("Opt");
   struct Case
   {
      RefinableObj* object;
      int id;
   };
   // The test object has the ids 0 and 1. The cases are the first id past the end, one below the
   // start, one far away, and id 0 on an object that has no cost function at all.
   const Case cases[] = {{&obj, 2}, {&obj, -1}, {&obj, 1000}, {&plain, 0}};
   for (const Case& refused : cases)
   {
      // A new capture for each case means that a message is looked for only in the output of its
      // own refusal.
      CaptureStdout console;
      EXPECT_THROW(optimizer.AddGetCostFunctionValue(*refused.object, refused.id, 1),
                   QuilmoreException)
          << "id " << refused.id;
      EXPECT_NE(console.text().find("has no cost function " + std::to_string(refused.id)),
                std::string::npos);
   }
   EXPECT_EQ(optimizer.GetNbCostFunction(), 0u);
   // The highest valid id is still accepted after the refusals, so the check is neither one too
   // strict nor upset by earlier failures.
   optimizer.AddGetCostFunctionValue(obj, 1, 1);
   EXPECT_EQ(optimizer.GetNbCostFunction(), 1u);
}

TEST(GlobalOptimObj, OverallCostSkipsNonPositiveWeightsAndAddsRestraints)
{
   QuadraticTestObj obj("obj");
   QuadraticTestObj restrained("restrained");
   // The restraint sits on a sub-object that is never added to the optimiser itself, so its cost
   // is counted only if the sum goes through the recursive list.
   restrained.restraintCost = 0.5f;
   obj.AddSubRefObj(restrained);
   MonteCarloObj optimizer("Opt");
   EXPECT_EQ(optimizer.GetOverallCost(), 0.0f); // nothing to optimise: 0
   optimizer.AddRefinableObj(obj);
   optimizer.AddGetCostFunctionValue(obj, 0, 2);
   optimizer.AddGetCostFunctionValue(obj, 1, 0);
   optimizer.AddGetCostFunctionValue(obj, 1, -1);
   // Clearing the counter here leaves out any evaluation made while the cost functions were being
   // added.
   obj.nbEvaluation = 0;
   // x = (8, 8, 8) against (-3, -0.5, 2): 121 + 72.25 + 36.
   EXPECT_FLOAT_EQ(optimizer.GetOverallCost(), 2 * 229.25f + 0.5f);
   EXPECT_EQ(obj.nbEvaluation, 1); // weights 0 and -1 are not computed

   CaptureStdout console;
   optimizer.DisplayReport();
   const std::vector<std::string> lines = console.linesWithoutTracker();
   // The lines are indexed below, so a wrong count has to end the test here. The four are three
   // cost functions, whatever their weight, and one restraint.
   ASSERT_EQ(lines.size(), 4u);
   EXPECT_EQ(lines[0], "QuadraticTestObj:obj:Quadratic=229.25, weight=2");
   // The expected value goes through a stream with default formatting, so its digits are rounded
   // as they are in the report.
   std::ostringstream periodicValue;
   periodicValue << obj.PeriodicCost();
   EXPECT_EQ(lines[1], "QuadraticTestObj:obj:Periodic=" + periodicValue.str() + ", weight=0");
   EXPECT_EQ(lines[2], "QuadraticTestObj:obj:Periodic=" + periodicValue.str() + ", weight=-1");
   EXPECT_EQ(lines[3], "QuadraticTestObj:restrained: RestraintCost=0.5");
   // One evaluation from the overall cost plus three from the report; the direct calls to
   // PeriodicCost in between are not counted.
   EXPECT_EQ(obj.nbEvaluation, 4); // the report computes every cost function
}

// The list's clock is the witness: it moves forward only when PrepareRefParList really rebuilds
// the list, so an unchanged clock after a second call shows that the work was skipped.
TEST(GlobalOptimObj, ParameterListIsRebuiltOnlyWhenSomethingChanged)
{
   QuadraticTestObj obj("obj", 2);
   MonteCarloObj optimizer("Opt");
   optimizer.AddRefinableObj(obj);
   optimizer.PrepareRefParList();
   EXPECT_EQ(optimizer.GetRefParList().GetNbPar(), 3);
   EXPECT_EQ(optimizer.GetRefParList().GetNbParNotFixed(), 3);
   // The clock is copied, not referenced; a reference would follow the list's own clock and the
   // later comparisons would always find them equal.
   const RefinableObjClock afterFirst = optimizer.GetRefParList().GetRefParListClock();
   optimizer.PrepareRefParList();
   EXPECT_FALSE(optimizer.GetRefParList().GetRefParListClock() > afterFirst);

   // A new parameter in a refined object.
   REAL extra = 1;
   obj.AddPar(RefinablePar("extra", &extra, 0, 2, TestTypePosition()));
   optimizer.PrepareRefParList();
   EXPECT_EQ(optimizer.GetRefParList().GetNbPar(), 4);
   const RefinableObjClock afterParameter = optimizer.GetRefParList().GetRefParListClock();
   EXPECT_TRUE(afterParameter > afterFirst);

   // A new sub-object.
   QuadraticTestObj child("child", 1);
   obj.AddSubRefObj(child);
   optimizer.PrepareRefParList();
   // The child brings two parameters, so the list grows from 4 to 6.
   EXPECT_EQ(optimizer.GetRefParList().GetNbPar(), 6);
   EXPECT_TRUE(optimizer.GetRefParList().GetRefParListClock() > afterParameter);

   // A fixed parameter leaves the free list at the next preparation.
   obj.GetPar(0L).SetIsFixed(true);
   optimizer.PrepareRefParList();
   // Fixing one parameter leaves 5 of the 6 free. The count is read only after PrepareRefParList,
   // because that call refreshes the free list.
   EXPECT_EQ(optimizer.GetRefParList().GetNbParNotFixed(), 5);
}

TEST(GlobalOptimObj, RandomStartingConfigurationMovesOnlyFreeLimitedOrPeriodicParameters)
{
   const unsigned int seed = TestSeed("RandomStartingConfiguration");
   QuilSeedRandom(seed);
   // The limited value starts at 0, outside its range of 2 to 4, so the first draw must move it
   // for the checks to pass. The last three start at values they must still have at the end.
   REAL limited = 0, periodic = 0, unbounded = 42, fixedValue = 3, unusedValue = 4;
   RefinableObj obj;
   obj.AddPar(RefinablePar("limited", &limited, 2, 4, TestTypePosition()));
   // This parameter is not limited but periodic, so its bounds of 0 and 1 do not apply and the
   // values are checked against one full period, from 0 to 2 pi.
   obj.AddPar(RefinablePar("periodic", &periodic, 0, 1, TestTypeAngle(), REFPAR_DERIV_STEP_ABSOLUTE,
                           false, false, true, true, 1, static_cast<REAL>(kTwoPi)));
   // With neither limits in force nor a period there is no range to draw from, so the value stays
   // at 42 although the bounds given are 0 and 1.
   obj.AddPar(RefinablePar("unbounded", &unbounded, 0, 1, TestTypePosition(),
                           REFPAR_DERIV_STEP_ABSOLUTE, false));
   // Fixed and unused parameters have valid limits, so only their flags can keep them out of the
   // draw.
   obj.AddPar(RefinablePar("fixed", &fixedValue, 0, 10, TestTypePosition(),
                           REFPAR_DERIV_STEP_ABSOLUTE, true, true));
   obj.AddPar(RefinablePar("unused", &unusedValue, 0, 10, TestTypePosition(),
                           REFPAR_DERIV_STEP_ABSOLUTE, true, false, false));
   MonteCarloObj optimizer("Opt");
   optimizer.AddRefinableObj(obj);
   for (int draw = 0; draw < 200; ++draw)
   {
      optimizer.RandomizeStartingConfig();
      ASSERT_GE(limited, 2.0f);
      ASSERT_LE(limited, 4.0f);
      ASSERT_GE(periodic, 0.0f);
      ASSERT_LE(periodic, static_cast<REAL>(kTwoPi));
   }
   // Exact equality is right here: these values must not be written at all, not merely come back
   // close to where they were.
   EXPECT_EQ(unbounded, 42.0f);
   EXPECT_EQ(fixedValue, 3.0f);
   EXPECT_EQ(unusedValue, 4.0f);
}

// The child is never added to the optimiser directly, so its parameters change only if the call
// covers sub-objects. In each object parameters 0 and 1 are positions and parameter 2 is an angle.
TEST(GlobalOptimObj, SetParIsFixedActsByTypeOnTheRecursiveList)
{
   QuadraticTestObj obj("obj", 2);
   QuadraticTestObj child("child", 2);
   obj.AddSubRefObj(child);
   MonteCarloObj optimizer("Opt");
   optimizer.AddRefinableObj(obj);
   optimizer.SetParIsFixed(TestTypeAngle(), true);
   for (RefinableObj* object :
        {static_cast<RefinableObj*>(&obj), static_cast<RefinableObj*>(&child)})
   {
      EXPECT_FALSE(object->GetPar(0L).IsFixed());
      EXPECT_FALSE(object->GetPar(1L).IsFixed());
      EXPECT_TRUE(object->GetPar(2L).IsFixed());
   }
   // The root type takes in the types derived from it, so the positions, left free by the call for
   // angles, are now fixed as well.
   optimizer.SetParIsFixed(gpRefParTypeQuilmore, true);
   EXPECT_TRUE(child.GetPar(0L).IsFixed());
}

TEST(GlobalOptimObj, StopRequestWhileIdleIsDropped)
{
   QuadraticTestObj obj("obj");
   MonteCarloObj optimizer("Opt");
   UseAnnealing(optimizer, ANNEALING_EXPONENTIAL, 1, 0.01f, 4, 0.25f);
   RefineWithCostFunction(optimizer, obj);
   // No run is in progress, so the request must leave no trace. Had it been kept, the run below
   // would end after its first trial with 499 trials left instead of 0.
   optimizer.StopAfterCycle();
   long nbTrial = 500;
   optimizer.Optimize(nbTrial, true, 0);
   EXPECT_EQ(nbTrial, 0);
   // Annealing leaves its counter one past the last trial made: 501 after 500 trials.
   EXPECT_EQ(optimizer.GetTrial(), 501);
}

TEST(GlobalOptimObj, WindowIsToldOfObjectsCostFunctionsRefreshesAndTrialCounts)
{
   RecordingOptimizerPeerFactory factory;
   ScopedOptimizerPeerFactory installed(factory);
   QuadraticTestObj obj("obj");
   MonteCarloObj optimizer("Opt");
   EXPECT_EQ(optimizer.WXGet(), nullptr); // the registry has no window
   EXPECT_EQ(optimizer.WXCreate(nullptr), factory.lastPeer);
   // This reference is valid only until WXDelete destroys the window below; after that the test
   // goes through the factory's pointer again.
   RecordingMonteCarloObjPeer& window = *factory.lastPeer;
   EXPECT_EQ(&window.optimizer, &optimizer);
   optimizer.AddRefinableObj(obj);
   optimizer.AddGetCostFunctionValue(obj, 1, 1);
   EXPECT_EQ(window.refinedObjects, std::vector<std::string>{"obj"});
   // The recorded text joins the object's name and the id of the cost function, so both must have
   // reached the window.
   EXPECT_EQ(window.costFunctions, std::vector<std::string>{"obj#1"});
   optimizer.UpdateDisplay();
   EXPECT_EQ(window.nbUpdate, 1);

   UseAnnealing(optimizer, ANNEALING_EXPONENTIAL, 1, 0.01f, 4, 0.25f);
   // 6500 trials contain two whole blocks of 3000; the remaining 500 must not bring a third
   // refresh of the count.
   long nbTrial = 6500;
   QuilSeedRandom(7);
   optimizer.Optimize(nbTrial, true, 0);
   // Trials 3000 and 6000 refresh the count; every new best the window.
   EXPECT_EQ(window.nbTrialCountUpdate, 2);
   EXPECT_GT(window.nbUpdate, 1);

   // The number of destroyed windows is shared by all tests, so only the difference is meaningful.
   const int nbDestroyedBefore = RecordingMonteCarloObjPeer::nbDestroyed();
   optimizer.WXDelete();
   EXPECT_EQ(RecordingMonteCarloObjPeer::nbDestroyed(), nbDestroyedBefore + 1);
   EXPECT_EQ(optimizer.WXGet(), nullptr);
   // A window destroyed by the GUI tells its optimiser, which forgets it.
   optimizer.WXCreate(nullptr);
   // Deleting the window directly plays the part of the GUI. The optimiser must drop its pointer
   // in response, or WXGet would return a destroyed object.
   delete factory.lastPeer;
   EXPECT_EQ(optimizer.WXGet(), nullptr);
}

TEST(GlobalOptimObj, RegistryWindowShowsEachNewOptimizerUntilItDies)
{
   ScopedRecordingPeerFactory peers; // makes the registry's window
   RecordingOptimizerPeerFactory factory;
   ScopedOptimizerPeerFactory installed(factory);
   // The registry needs its window before the optimiser is made, because an optimiser receives its
   // own window while it is being registered.
   ASSERT_NE(gOptimizationObjRegistry.WXCreate(nullptr), nullptr);
   const int nbDestroyedBefore = RecordingMonteCarloObjPeer::nbDestroyed();
   {
      MonteCarloObj optimizer("Shown");
      ASSERT_NE(factory.lastPeer, nullptr);
      EXPECT_EQ(optimizer.WXGet(), factory.lastPeer);
      EXPECT_EQ(&factory.lastPeer->optimizer, &optimizer);
      EXPECT_NE(std::find(peers.log.begin(), peers.log.end(),
                          "add ? to registry:List of all Optimization objects"),
                peers.log.end());
      // Clearing the pointer makes the later null check meaningful: it would be set again if the
      // internal optimiser asked the factory for a window.
      factory.lastPeer = nullptr;
      MonteCarloObj internal(true); // listed nowhere: no window
      EXPECT_EQ(internal.WXGet(), nullptr);
      EXPECT_EQ(factory.lastPeer, nullptr);
   }
   // Leaving the registry took the window out and destroyed it.
   EXPECT_EQ(RecordingMonteCarloObjPeer::nbDestroyed(), nbDestroyedBefore + 1);
   // The registry outlives the test, so its window is removed here; otherwise optimisers in later
   // tests would get windows of their own, and those that expect none would fail.
   gOptimizationObjRegistry.WXDelete();
   EXPECT_EQ(gOptimizationObjRegistry.WXGet(), nullptr);
}

TEST(GlobalOptimObj, PrintWritesTheXmlElementOnTheConsole)
{
   MonteCarloObj optimizer("Printed");
   // The capture must be in place before Print writes. The comparison text goes to a string
   // stream, so it does not mix with the captured output.
   CaptureStdout console;
   optimizer.Print();
   std::ostringstream element;
   optimizer.XMLOutput(element, 0);
   EXPECT_EQ(console.text(), element.str());
   // The element is named GlobalOptimObj, although GetClassName gives "MonteCarloObj"; code that
   // reads the XML depends on this name.
   EXPECT_EQ(console.lines().front(), "<GlobalOptimObj Name=\"Printed\">");
}

// A cost that rises at every evaluation never gives a new best: the window
// is then refreshed only where a run's end says so (tempering: once;
// annealing: never, its objects refresh theirs), and its trial count at
// every 3000 trials.
TEST(GlobalOptimObj, WindowRefreshesOfRunsWithoutANewBest)
{
   RecordingOptimizerPeerFactory factory;
   ScopedOptimizerPeerFactory installed(factory);
   for (const int algorithm : {GLOBAL_OPTIM_SIMULATED_ANNEALING, GLOBAL_OPTIM_PARALLEL_TEMPERING})
   {
      SCOPED_TRACE("algorithm " + std::to_string(algorithm));
      MonteCarloObj optimizer("Opt");
      optimizer.WXCreate(nullptr);
      RecordingMonteCarloObjPeer& window = *factory.lastPeer;
      // The cost equals the number of the evaluation, so each later configuration is worse than
      // the first and none can replace the best.
      ScriptedCostObj obj("rising", [](long evaluation) { return static_cast<REAL>(evaluation); });
      RefineWithCostFunction(optimizer, obj);
      optimizer.GetAlgorithmOption().SetChoice(algorithm);
      long nbTrial = 6000;
      CaptureStdout console;
      optimizer.Optimize(nbTrial, true, 0);
      EXPECT_EQ(window.nbUpdate, algorithm == GLOBAL_OPTIM_PARALLEL_TEMPERING ? 1 : 0);
      // The run has exactly 6000 trials, so the second refresh falls on its last trial and must
      // still happen.
      EXPECT_EQ(window.nbTrialCountUpdate, 2);
      optimizer.WXDelete();
   }
}

// Only the optimisers that a user makes seed the generator: an internal one
// is made in the middle of a run (a molecule's minimiser, at its first
// conformation jump) and must leave the sequence of a seeded run alone.
TEST(GlobalOptimObj, OnlyAUsersOptimizerSeedsTheRandomGenerator)
{
   // A seed that the clock (minutes x 60 + seconds) gives for no one.
   const unsigned int seed = QuilSeedRandomFromClock() + 3600;
   // The clock's seed is at most 59 x 60 + 59 = 3599, so adding 3600 always leaves that range. A
   // reseeding from the clock therefore cannot pick this seed by chance.
   QuilSeedRandom(seed);
   // Elements of a braced list are evaluated from left to right, so the three draws are stored in
   // the order of the sequence.
   const std::vector<int> expected = {QuilRand(), QuilRand(), QuilRand()};
   QuilSeedRandom(seed);
   {
      MonteCarloObj internal(true);
      EXPECT_EQ((std::vector<int>{QuilRand(), QuilRand(), QuilRand()}), expected);
   }
   // The seed is set again so that both cases start from the same point, and the constructor is
   // the only thing that can change the draws.
   QuilSeedRandom(seed);
   {
      MonteCarloObj user("user");
      EXPECT_NE((std::vector<int>{QuilRand(), QuilRand(), QuilRand()}), expected);
   }
}
