/*
 * Covers RefinableObj from parameter storage to the display: lists of owned or borrowed
 * parameters, the index of free ones, saved sets, random moves, numerical derivatives, and the
 * links between users and used objects. Most tests build TestObj instances, whose parameters point
 * at numbers the object owns, and join them with Attach so that operations on a parent reach its
 * sub-objects. PrepareForRefinement has to run before parameters can be reached by their not-fixed
 * index or moved at random, and ClearRandomMoveFlag has to run between two moves. Random results
 * are checked against an independent generator started from the same seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/QuilmoreException.h"
#include "foundations/Random.h"
#include "refinable/IO.h"
#include "refinable/RefinableObj.h"
#include "support/ArrayErrorCheck.h"
#include "support/CaptureStdout.h"
#include "support/RecordingPeerFactory.h"
#include "support/TempDir.h"
#include "support/TestSeed.h"

using namespace Quilmore;

namespace
{
constexpr REAL kTwoPi = 6.2831853f;

// Parameter types of a small tree, as a scatterer module would make them.
RefParType gScattererType(gpRefParTypeQuilmore, "Scatterer");
// Each node takes its parent's address, so selecting this type also reaches translation along X,
// but not orientation.
RefParType gTranslationType(&gScattererType, "Translation");
RefParType gTranslationXType(&gTranslationType, "Translation along X");
RefParType gOrientationType(&gScattererType, "Orientation");

// An object that owns its numbers and one clock, like a model class.
class TestObj : public RefinableObj
{
public:
   explicit TestObj(const std::string& name = "obj", int nbValues = 0) : mValues(nbValues)
   {
      SetName(name);
   }
   // Adds a parameter over the next number; returns its list position.
   long Add(const std::string& name, REAL value, REAL min, REAL max,
            const RefParType* type = gpRefParTypeQuilmore, bool limited = true, bool fixed = false,
            bool used = true, bool periodic = false, REAL period = 1)
   {
      // Each number has its own heap allocation, so its address stays valid for the parameter when
      // the vector grows.
      mValues.push_back(std::make_unique<REAL>(value));
      RefinablePar par(name, mValues.back().get(), min, max, type, REFPAR_DERIV_STEP_ABSOLUTE,
                       limited, fixed, used, periodic, 1, period);
      // The clock is attached before AddPar because the list stores a copy; attaching it to the
      // local par afterwards would not reach that copy.
      par.AssignClock(mClock);
      AddPar(par);
      return GetNbPar() - 1;
   }
   // Gives direct access to the number behind the parameter: writing here does not click the
   // clock, which lets tests tell a click made by the library from their own changes.
   REAL& Value(long i) { return *mValues[static_cast<size_t>(i)]; }
   const RefinableObjClock& Clock() const { return mClock; }

private:
   std::vector<std::unique_ptr<REAL>> mValues;
   RefinableObjClock mClock;
};

// y = 3 x at a few points, for the numerical derivative.
class LinearFit : public TestObj
{
public:
   LinearFit() : mCalc(4) { Add("x", 1, -100, 100); }
   unsigned int GetNbLSQFunction() const override { return 1; }
   // Recomputes the points from the current parameter value and returns the same buffer each time,
   // so a caller that needs two results must copy the first. At x = 1 the points are 3, 4, 5 and
   // 6; the offset i cancels in a difference, leaving a slope of 3 everywhere.
   const QuilVector<REAL>& GetLSQCalc(unsigned int) const override
   {
      const REAL x = GetPar(0).GetValue();
      for (long i = 0; i < 4; ++i)
         mCalc(i) = 3 * x + static_cast<REAL>(i);
      return mCalc;
   }

private:
   // Mutable because the const GetLSQCalc fills it.
   mutable QuilVector<REAL> mCalc;
};

// The example generator of the C standard (ISO C, 7.22.2), written out here
// as the independent truth of the library's 15-bit generator: values 0 to
// 32767, and the deviate u = value / 32767.
struct CStandardRand
{
   // Exactly 32 bits wide and unsigned: the recurrence depends on the product wrapping modulo 2 to
   // the power 32.
   std::uint32_t state;
   explicit CStandardRand(std::uint32_t seed) : state(seed) {}
   REAL NextUniform()
   {
      state = state * 1103515245u + 12345u;
      // Drops the low 16 bits and keeps the next 15. From seed 1 the state becomes 1103527590, the
      // value 16838 and the deviate about 0.514. Dividing by 32767 makes both 0 and 1 possible
      // results.
      return static_cast<REAL>((state / 65536u) % 32768u) / 32767.f;
   }
};

// The convention of the model classes: the user registers as the used
// object's client, and the used object becomes its sub-object, both at once.
void Attach(RefinableObj& user, RefinableObj& used)
{
   user.AddSubRefObj(used);
   used.RegisterClient(user);
}

} // namespace

TEST(RefinableObj, NewObjectIsEmptyAndRegistered)
{
   auto obj = std::make_unique<RefinableObj>();
   EXPECT_EQ(obj->GetNbPar(), 0);
   // Minus one marks a list that has not been prepared, as distinct from 0, a prepared list with
   // nothing free.
   EXPECT_EQ(obj->GetNbParNotFixed(), -1);
   EXPECT_FALSE(obj->GetRefParListClock() > RefinableObjClock());
   EXPECT_EQ(obj->GetClassName(), "RefinableObj");
   EXPECT_EQ(obj->GetSubObjRegistry().GetName(), "Registry for sub-objects");
   EXPECT_EQ(obj->GetClientRegistry().GetName(), "Registry for Clients");
   EXPECT_NE(gRefinableObjRegistry.Find(*obj), -1);
   // Listed in the top registry as well, so that destruction has to clear both global lists.
   gTopRefinableObjRegistry.Register(*obj);
   // Kept for comparison only. After the reset there is no object left to pass to Find, so the
   // loops compare addresses.
   RefinableObj* address = obj.get();
   obj.reset();
   for (long i = 0; i < gRefinableObjRegistry.GetNb(); ++i)
      EXPECT_NE(&gRefinableObjRegistry.GetObj(i), address) << "a dead object stays listed";
   for (long i = 0; i < gTopRefinableObjRegistry.GetNb(); ++i)
      EXPECT_NE(&gTopRefinableObjRegistry.GetObj(i), address) << "a dead object stays listed";
   RefinableObj internal(true);
   EXPECT_EQ(gRefinableObjRegistry.Find(internal), -1);
   EXPECT_EQ(gRefinableObjRegistry.GetName(), "Global RefinableObj registry");
   EXPECT_EQ(gTopRefinableObjRegistry.GetName(), "Global Top RefinableObj registry");
}

TEST(RefinableObj, SetNameRenamesTheSubObjectRegistry)
{
   RefinableObj obj;
   obj.SetName("Cu1");
   EXPECT_EQ(obj.GetName(), "Cu1");
   EXPECT_EQ(obj.GetSubObjRegistry().GetName(), "Registry for sub-objects of Cu1");
}

TEST(RefinableObj, AddParCopiesAndClicksTheListClock)
{
   TestObj obj;
   for (int i = 0; i < 101; ++i)
      obj.Add("p" + std::to_string(i), 0.5f, 0, 1);
   EXPECT_EQ(obj.GetNbPar(), 101);
   EXPECT_EQ(obj.GetPar(100).GetName(), "p100");
   // Setting through the list's copy changes the owner's number, because copying a parameter
   // copies the pointer and not the value behind it.
   obj.GetPar(3).SetValue(0.25f);
   EXPECT_FLOAT_EQ(obj.Value(3), 0.25f) << "the copy points at the owner's number";
   const RefinableObjClock listClock = obj.GetRefParListClock();
   // Builds the not-fixed index, and the next line a saved set, so that ResetParList has both to
   // discard. Left behind, they would describe parameters that are gone.
   obj.PrepareForRefinement();
   obj.CreateParamSet("before reset");
   obj.ResetParList();
   EXPECT_EQ(obj.GetNbPar(), 0);
   EXPECT_EQ(obj.GetNbParNotFixed(), -1);
   EXPECT_TRUE(obj.GetRefParListClock() > listClock);
   QuilmoreTest::ExpectArrayErrorLine(
       [&] { obj.GetParNotFixed(0); },
       "RefinableObj::GetParNotFixed(i): index 0 out of range (none) !");
   QuilmoreTest::ExpectArrayErrorLine([&] { obj.SaveRefParSet(0); },
                                      "RefinableObj::SaveRefParSet(long): Unknown saved set !");
}

TEST(RefinableObj, IndexLookupsAreTested)
{
   TestObj obj;
   obj.Add("a", 0, 0, 1);
   struct Case
   {
      std::function<void()> lookup;
      const char* line;
   };
   // The lambdas run in the loop below, before PrepareForRefinement, so the message for not-fixed
   // index 0 must say "none" although one parameter exists.
   const Case cases[] = {
       {[&] { obj.GetPar(1); }, "RefinableObj::GetPar(i): index 1 out of range (0 to 0) !"},
       {[&] { obj.GetPar(-1); }, "RefinableObj::GetPar(i): index -1 out of range (0 to 0) !"},
       {[&] { obj.GetOption(0); }, "RefinableObj::GetOption(i): index 0 out of range (none) !"},
       {[&] { obj.GetParNotFixed(0); },
        "RefinableObj::GetParNotFixed(i): index 0 out of range (none) !"},
   };
   for (const Case& c : cases)
      QuilmoreTest::ExpectArrayErrorLine(c.lookup, c.line);
   obj.PrepareForRefinement();
   EXPECT_EQ(&obj.GetParNotFixed(0), &obj.GetPar(0));
   QuilmoreTest::ExpectArrayErrorLine(
       [&] { obj.GetParNotFixed(1); },
       "RefinableObj::GetParNotFixed(i): index 1 out of range (0 to 0) !");
}

TEST(RefinableObj, BorrowedParametersAreNeverOwnedTwice)
{
   TestObj first("first"), second("second");
   for (int i = 0; i < 3; ++i)
   {
      first.Add("f" + std::to_string(i), 0, 0, 1);
      second.Add("s" + std::to_string(i), 0, 0, 1);
   }
   {
      RefinableObj flat;
      // Must come before the lists are added: an object that owns its parameters refuses to share
      // those of another, as the last part of the test shows.
      flat.SetParOwnership(false);
      flat.AddPar(first);
      flat.AddPar(second);
      ASSERT_EQ(flat.GetNbPar(), 6);
      for (long i = 0; i < 3; ++i)
      {
         // Comparing addresses proves that the flat list holds the same parameters and not copies:
         // positions 0 to 2 come from first, 3 to 5 from second.
         EXPECT_EQ(&flat.GetPar(i), &first.GetPar(i));
         EXPECT_EQ(&flat.GetPar(i + 3), &second.GetPar(i));
      }
   } // deleting the flat list deletes none of them (the sanitizer build checks)
   EXPECT_EQ(first.GetPar(2).GetName(), "f2");
   RefinableObj owner;
   owner.SetName("owner");
   QuilmoreTest::ExpectArrayErrorLine([&] { owner.AddPar(first); },
                                      "RefinableObj::AddPar(RefParList&): owner owns its "
                                      "parameters and cannot share those of first "
                                      "(call SetParOwnership(false) first) !");
   // The refusal comes before anything is appended, so no parameter ends up with two owners.
   EXPECT_EQ(owner.GetNbPar(), 0);
}

TEST(RefinableObj, FindParByAddress)
{
   TestObj obj;
   obj.Add("a", 0, 0, 1);
   obj.Add("b", 0, 0, 1);
   REAL elsewhere = 0;
   {
      QuilmoreTest::CaptureStdout console;
      // A miss in FindPar is an answer, not an error: it returns -1 and prints nothing, whereas
      // GetPar with the same address fails.
      EXPECT_EQ(obj.FindPar(&elsewhere), -1);
      EXPECT_EQ(console.text(), "");
   }
   EXPECT_EQ(obj.FindPar(&obj.Value(1)), 1);
   EXPECT_EQ(&obj.GetPar(&obj.Value(0)), &obj.GetPar(0));
   // Two parameters over one number: the higher position, and a warning.
   RefinablePar duplicate(obj.GetPar(0));
   // The copy points at the number of parameter 0, so that address now matches positions 0 and 2.
   obj.AddPar(duplicate);
   {
      QuilmoreTest::CaptureStdout console;
      EXPECT_EQ(obj.FindPar(&obj.Value(0)), 2);
      EXPECT_NE(
          console.text().find("found duplicate refinable variable name ! This *cannot* be !!"),
          std::string::npos);
   }
   // The address differs between runs, so the expected line is built with the same pointer
   // formatting rather than written out.
   std::ostringstream missLine;
   missLine << "RefinableObj::GetPar(*f):Cannot find parameter :"
            << static_cast<const void*>(&elsewhere);
   // The line, then the object's listing (the fixed debug level keeps the
   // addresses out of it).
   const int savedLevel = gDebugLevel;
   gDebugLevel = 10;
   QuilmoreTest::ExpectArrayError([&] { obj.GetPar(&elsewhere); },
                                  {missLine.str(), "Refinable Object:obj, with 3 parameters",
                                   "#0#a:     0.000000000000  Limited (0,1)",
                                   "#1#b:     0.000000000000  Limited (0,1)",
                                   "#2#a:     0.000000000000  Limited (0,1)"});
   gDebugLevel = savedLevel;
}

TEST(RefinableObj, PrepareForRefinementIndexesFreeUsedParameters)
{
   TestObj obj;
   obj.Add("fixed used", 0, 0, 1, gpRefParTypeQuilmore, true, true, true);
   obj.Add("free used", 0, 0, 1, gpRefParTypeQuilmore, true, false, true);
   obj.Add("free unused", 0, 0, 1, gpRefParTypeQuilmore, true, false, false);
   obj.Add("free used 2", 0, 0, 1, gpRefParTypeQuilmore, true, false, true);
   obj.PrepareForRefinement();
   ASSERT_EQ(obj.GetNbParNotFixed(), 2);
   // Position 0 is fixed and position 2 unused, so the index maps 0 to parameter 1 and 1 to
   // parameter 3, keeping list order.
   EXPECT_EQ(&obj.GetParNotFixed(0), &obj.GetPar(1));
   EXPECT_EQ(&obj.GetParNotFixed(1), &obj.GetPar(3));
}

TEST(RefinableObj, SavedSetsReuseIndicesAndGrowPast1000)
{
   TestObj obj;
   obj.Add("a", 0.5f, 0, 1);
   EXPECT_EQ(obj.CreateParamSet("s0"), 0);
   EXPECT_EQ(obj.CreateParamSet("s1"), 1);
   EXPECT_EQ(obj.CreateParamSet("s2"), 2);
   EXPECT_EQ(obj.GetParamSetName(1), "s1");
   obj.EraseAllParamSet();
   // Erasing the sets makes their indices available again, so numbering restarts at 0. The loop
   // then goes up to 1004, which makes 1005 sets in all.
   EXPECT_EQ(obj.CreateParamSet("again"), 0);
   for (long expected = 1; expected < 1005; ++expected)
      ASSERT_EQ(obj.CreateParamSet(), expected);
   obj.Value(0) = 0.75f;
   // Overwrites one set with the current values. Set 0 must keep the 0.5 it took when it was
   // created, which shows that the sets are separate copies.
   obj.SaveRefParSet(1004);
   EXPECT_FLOAT_EQ(obj.GetParamSet(1004)(0), 0.75f);
   EXPECT_FLOAT_EQ(obj.GetParamSet(0)(0), 0.5f);
}

TEST(RefinableObj, UnknownSavedSetsAreRefused)
{
   TestObj obj;
   obj.Add("a", 0.5f, 0, 1);
   obj.CreateParamSet();
   QuilmoreTest::ExpectArrayErrorLine([&] { obj.SaveRefParSet(5); },
                                      "RefinableObj::SaveRefParSet(long): Unknown saved set !");
   QuilmoreTest::ExpectArrayErrorLine([&] { obj.RestoreRefParSet(-1); },
                                      "RefinableObj::RestoreRefParSet(long): Unknown saved set !");
   QuilmoreTest::ExpectArrayErrorLine([&] { obj.GetParamSet(1000); },
                                      "RefinableObj::GetParamSet(long): Unknown saved set !");
   // A set saved from another parameter list is not read past its end.
   obj.Add("b", 0.5f, 0, 1);
   // Set 0 was taken with one parameter and the list now has two, so a restore would need a second
   // value the set does not hold.
   QuilmoreTest::ExpectArrayErrorLine(
       [&] { obj.RestoreRefParSet(0); },
       "RefinableObj::RestoreRefParSet(long): saved set 0 holds 1 values for 2 parameters !");
}

TEST(RefinableObj, RestoreSkipsFixedAndUnusedParameters)
{
   TestObj obj;
   obj.Add("free", 0.1f, 0, 1);
   obj.Add("fixed", 0.2f, 0, 1);
   obj.Add("unused", 0.3f, 0, 1, gpRefParTypeQuilmore, true, false, false);
   const long set = obj.CreateParamSet("start");
   obj.Value(0) = 0.6f;
   obj.Value(1) = 0.7f;
   obj.Value(2) = 0.8f;
   // Fixed only after the set was saved: the state at the time of the restore decides, not the one
   // at the time of saving.
   obj.GetPar(1).SetIsFixed(true);
   const RefinableObjClock before = obj.Clock();
   obj.RestoreRefParSet(set);
   EXPECT_FLOAT_EQ(obj.Value(0), 0.1f);
   EXPECT_FLOAT_EQ(obj.Value(1), 0.7f);
   EXPECT_FLOAT_EQ(obj.Value(2), 0.8f);
   // The values above were written directly, without a click, so a newer clock can only come from
   // the restore.
   EXPECT_TRUE(obj.Clock() > before);
}

TEST(RefinableObj, OptionsAreRegisteredOnce)
{
   static const std::string name = "Use Dynamical Occupancy Correction";
   static const std::string choices[] = {"No", "Yes"};
   RefObjOpt option;
   option.Init(2, &name, choices);
   RefinableObj obj;
   obj.AddOption(&option);
   obj.AddOption(&option);
   EXPECT_EQ(obj.GetNbOption(), 1);
   EXPECT_EQ(&obj.GetOption(0), &option);
   // The option can also be looked up by its own name in the option registry.
   EXPECT_EQ(&obj.GetOptionRegistry().GetObj(name), &option);
}

TEST(RefinableObj, TypeOperationsRecurseIntoSubObjects)
{
   TestObj crystal("crystal"), atom("atom"), power("power");
   // The atom's parameters have types below Scatterer, while those of crystal and power have the
   // root type. Selecting a subtree through the crystal therefore reaches the atom and passes over
   // the other two.
   crystal.Add("a", 5, 1, 10, gpRefParTypeQuilmore);
   atom.Add("x", 0.5f, 0, 1, &gTranslationXType);
   atom.Add("phi", 0.5f, 0, 1, &gOrientationType);
   power.Add("Biso", 1, 0.1f, 5, gpRefParTypeQuilmore);
   Attach(crystal, atom);
   Attach(crystal, power);

   crystal.FixAllPar();
   EXPECT_TRUE(atom.GetPar(0).IsFixed() && atom.GetPar(1).IsFixed());
   EXPECT_TRUE(power.GetPar(0).IsFixed() && crystal.GetPar(0).IsFixed());
   crystal.UnFixAllPar();
   EXPECT_FALSE(atom.GetPar(0).IsFixed() || power.GetPar(0).IsFixed());

   crystal.SetParIsFixed(&gTranslationType, true);
   EXPECT_TRUE(atom.GetPar(0).IsFixed());
   EXPECT_FALSE(atom.GetPar(1).IsFixed());
   EXPECT_FALSE(crystal.GetPar(0).IsFixed());

   // The limits are offsets from the current value: 0.5 - 0.1 gives 0.4 and 0.5 + 0.2 gives 0.7.
   crystal.SetLimitsRelative(&gOrientationType, -0.1f, 0.2f);
   EXPECT_FLOAT_EQ(atom.GetPar(1).GetMin(), 0.4f);
   EXPECT_FLOAT_EQ(atom.GetPar(1).GetMax(), 0.7f);
   EXPECT_FLOAT_EQ(atom.GetPar(0).GetMax(), 1);

   crystal.SetGlobalOptimStep(&gScattererType, 0.05f);
   EXPECT_FLOAT_EQ(atom.GetPar(0).GetGlobalOptimStep(), 0.05f);
   // The root type does not lie below Scatterer, so this step keeps its starting value, which
   // equals one hundredth of the range: (5 - 0.1) / 100 = 0.049.
   EXPECT_FLOAT_EQ(power.GetPar(0).GetGlobalOptimStep(), 0.049f);

   crystal.BeginOptimization(true, true);
   EXPECT_TRUE(crystal.IsBeingRefined() && atom.IsBeingRefined() && power.IsBeingRefined());
   crystal.EndOptimization();
   EXPECT_FALSE(crystal.IsBeingRefined() || atom.IsBeingRefined());
}

TEST(RefinableObj, RandomizeConfigurationStaysWithinLimitsAndPeriods)
{
   const unsigned int seed = QuilmoreTest::TestSeed("RandomizeConfiguration");
   QuilSeedRandom(seed);
   // Cleared so that the first randomisation does not reseed and throw away the seed chosen above,
   // which would make a failure impossible to repeat.
   gRandomSeedPending = false;
   TestObj obj, sub("sub");
   obj.Add("limited", 3, 2, 4);
   obj.Add("periodic", 0, 0, 0, gpRefParTypeQuilmore, false, false, true, true, kTwoPi);
   obj.Add("fixed", 3, 2, 4, gpRefParTypeQuilmore, true, true);
   obj.Add("free, no limits", 7, 0, 0, gpRefParTypeQuilmore, false);
   sub.Add("sub", 0.5f, 0, 1);
   // Only obj is randomised below; sub is reached through this link.
   Attach(obj, sub);
   for (int trial = 0; trial < 200; ++trial)
   {
      obj.RandomizeConfiguration();
      ASSERT_GE(obj.Value(0), 2);
      ASSERT_LE(obj.Value(0), 4);
      ASSERT_GE(obj.Value(1), 0);
      // The upper end is included, because a deviate of exactly 1 is possible.
      ASSERT_LE(obj.Value(1), kTwoPi);
      ASSERT_FLOAT_EQ(obj.Value(2), 3);
      ASSERT_FLOAT_EQ(obj.Value(3), 7);
      ASSERT_GE(sub.Value(0), 0);
      ASSERT_LE(sub.Value(0), 1);
   }
}

TEST(RefinableObj, FirstRandomizeSeedsOnceAndLaterCallsDoNot)
{
   TestObj obj;
   obj.Add("limited", 3, 2, 4);
   // Puts the generator back in its unseeded state, so the next randomisation seeds it and clears
   // the flag.
   gRandomSeedPending = true;
   obj.RandomizeConfiguration();
   EXPECT_FALSE(gRandomSeedPending);
   // No reseed: after a known seed, the randomisation takes exactly one draw
   // from the same sequence.
   QuilSeedRandom(1234);
   // Discards the first draw of the sequence, so secondDraw is what must follow once the
   // randomisation has used one draw. A reseed, or a second draw for the single parameter, would
   // very likely give another number.
   QuilRand();
   const int secondDraw = QuilRand();
   QuilSeedRandom(1234);
   obj.RandomizeConfiguration();
   EXPECT_EQ(QuilRand(), secondDraw);
}

TEST(RefinableObj, GlobalOptRandomMoveStaysWithinStepTimesAmplitude)
{
   const unsigned int seed = QuilmoreTest::TestSeed("GlobalOptRandomMove");
   QuilSeedRandom(seed);
   TestObj obj;
   obj.Add("x", 0, -100, 100);
   obj.GetPar(0).SetGlobalOptimStep(0.1f);
   obj.PrepareForRefinement();
   REAL largest = 0;
   for (int trial = 0; trial < 2000; ++trial)
   {
      const REAL before = obj.Value(0);
      // Without this the object counts as already moved, and trials after the first would leave it
      // in place.
      obj.ClearRandomMoveFlag();
      obj.GlobalOptRandomMove(1);
      const REAL move = obj.Value(0) - before;
      // The move is (u - 0.5) x 2 x 0.1, so at most 0.1 either way. The small margin absorbs the
      // rounding of adding a move to a larger value and subtracting again.
      ASSERT_LE(std::fabs(move), 0.1f + 1e-5f) << "trial " << trial;
      largest = std::max(largest, std::fabs(move));
   }
   // About one draw in ten lies beyond 0.09, so 2000 trials should come close to the limit; a step
   // applied at half its width would stop at 0.05.
   EXPECT_GT(largest, 0.09f) << "moves should fill the interval";
   // Amplitude 0: no move, but the clock is clicked.
   const REAL before = obj.Value(0);
   const RefinableObjClock stamp = obj.Clock();
   obj.ClearRandomMoveFlag();
   obj.GlobalOptRandomMove(0);
   // Exact equality is right here: a zero amplitude makes the added term zero.
   EXPECT_EQ(obj.Value(0), before);
   EXPECT_TRUE(obj.Clock() > stamp);
}

// Each free parameter moves by (u - 0.5) x (2 x step) x amplitude, one draw
// per parameter in index order, and each starting value is min + u x (max -
// min) or u x period.
TEST(RefinableObj, RandomDrawsFollowTheFifteenBitGenerator)
{
   const unsigned int seed = QuilmoreTest::TestSeed("RandomDrawsFollowTheFifteenBitGenerator");
   TestObj obj;
   // None of the three parameters has limits or a period, so no clamping or wrapping interferes
   // with the exact comparison.
   obj.Add("free a", 0, 0, 0, gpRefParTypeQuilmore, false);
   obj.Add("fixed", 0, 0, 0, gpRefParTypeQuilmore, false, true);
   obj.Add("free b", 10, 0, 0, gpRefParTypeQuilmore, false);
   obj.GetPar(0).SetGlobalOptimStep(0.3f);
   obj.GetPar(2).SetGlobalOptimStep(0.07f);
   obj.PrepareForRefinement();
   const REAL amplitude = 0.5f;
   QuilSeedRandom(seed);
   CStandardRand reference(seed);
   for (int trial = 0; trial < 50; ++trial)
   {
      REAL expectedA = obj.Value(0);
      REAL expectedB = obj.Value(2);
      const REAL twoStepsA = 2 * 0.3f, twoStepsB = 2 * 0.07f;
      // Follows the library's order of operations, since the results are compared for exact
      // equality in single precision. At u = 1 this parameter moves by 0.5 x 0.6 x 0.5 = 0.15. B
      // takes the very next deviate, so the fixed parameter between them must not use one.
      expectedA += (reference.NextUniform() - 0.5f) * twoStepsA * amplitude;
      expectedB += (reference.NextUniform() - 0.5f) * twoStepsB * amplitude;
      obj.ClearRandomMoveFlag();
      obj.GlobalOptRandomMove(amplitude);
      ASSERT_EQ(obj.Value(0), expectedA) << "trial " << trial;
      ASSERT_EQ(obj.Value(1), 0) << "trial " << trial;
      ASSERT_EQ(obj.Value(2), expectedB) << "trial " << trial;
   }

   gRandomSeedPending = false;
   TestObj start;
   start.Add("limited", 3, 2, 4);
   start.Add("periodic", 0, 0, 0, gpRefParTypeQuilmore, false, false, true, true, kTwoPi);
   start.Add("neither", 7, 0, 0, gpRefParTypeQuilmore, false);
   start.Add("limited again", 0.5f, -1, 1);
   QuilSeedRandom(seed);
   CStandardRand startReference(seed);
   start.RandomizeConfiguration();
   // Drawn in separate statements, so the order of the draws matches the order of the parameters.
   const REAL u0 = startReference.NextUniform();
   const REAL u1 = startReference.NextUniform();
   const REAL u2 = startReference.NextUniform(); // "neither" draws nothing
   // A deviate of 0.25 would give 2 + 0.25 x 2 = 2.5.
   EXPECT_EQ(start.Value(0), 2 + u0 * (4 - 2));
   EXPECT_EQ(start.Value(1), u1 * kTwoPi);
   EXPECT_EQ(start.Value(2), 7);
   EXPECT_EQ(start.Value(3), -1 + u2 * (1 - -1));
}

TEST(RefinableObj, GlobalOptRandomMoveOncePerTrialAndByType)
{
   QuilSeedRandom(7);
   TestObj crystal("crystal"), atom("atom");
   const long x = atom.Add("x", 0.5f, 0, 1, &gTranslationXType);
   const long phi = atom.Add("phi", 0.5f, 0, 1, &gOrientationType);
   Attach(crystal, atom);
   // Only the atom is prepared; the crystal has no parameters of its own and just passes calls on.
   atom.PrepareForRefinement();
   // Reached twice through the recursion, moved once.
   Attach(crystal, atom);
   atom.GlobalOptRandomMove(1, &gOrientationType);
   const REAL afterFirst = atom.Value(phi);
   EXPECT_NE(afterFirst, 0.5f);
   EXPECT_FLOAT_EQ(atom.Value(x), 0.5f) << "an orientation move leaves translations alone";
   // The atom recorded its move in the direct call, so reaching it again through the crystal
   // changes nothing, not even with the same type.
   crystal.GlobalOptRandomMove(1, &gOrientationType);
   EXPECT_EQ(atom.Value(phi), afterFirst) << "no second move before ClearRandomMoveFlag";
   crystal.ClearRandomMoveFlag();
   // The flag was cleared from the crystal down, and the root type now selects the translation as
   // well as the orientation.
   crystal.GlobalOptRandomMove(1, gpRefParTypeQuilmore);
   EXPECT_NE(atom.Value(x), 0.5f);
   // An object that was never prepared moves none of its own parameters.
   TestObj unprepared;
   unprepared.Add("u", 0.5f, 0, 1);
   unprepared.GlobalOptRandomMove(1);
   EXPECT_FLOAT_EQ(unprepared.Value(0), 0.5f);
}

TEST(RefinableObj, BaseHasNoCostOrLeastSquaresFunctions)
{
   RefinableObj obj;
   EXPECT_EQ(obj.GetNbCostFunction(), 0u);
   EXPECT_EQ(obj.GetNbLSQFunction(), 0u);
   EXPECT_EQ(obj.GetRestraintCost(), 0);
   QuilmoreTest::ExpectArrayErrorLine([&] { obj.GetCostFunctionName(0); },
                                      "RefinableObj::GetCostFunctionName(): Not Found !");
   QuilmoreTest::ExpectArrayErrorLine([&] { obj.GetCostFunctionDescription(0); },
                                      "RefinableObj::GetCostFunctionDescription(): Not Found !");
   QuilmoreTest::ExpectArrayErrorLine([&] { obj.GetCostFunctionValue(0); },
                                      "RefinableObj::GetCostFunctionValue(): no cost functions !");
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   QuilmoreTest::CaptureStdout console;
   // The least-squares accessors are checked for the exception alone, not for the text they print.
   EXPECT_THROW(obj.GetLSQCalc(0), QuilmoreException);
   EXPECT_THROW(obj.GetLSQObs(0), QuilmoreException);
   EXPECT_THROW(obj.GetLSQWeight(0), QuilmoreException);
}

TEST(RefinableObj, BaseXMLElementWritesAndReadsNothing)
{
   TestObj obj("unsaved class");
   obj.Add("x", 0.25f, 0, 1);
   std::ostringstream os;
   obj.XMLOutput(os, 2);
   EXPECT_EQ(os.str(), "");
   // The stream holds a parameter element that would set x to 0.75 if it were read, so an
   // unchanged value and position show that the base ignores it.
   std::istringstream is("<Par Name=\"x\">0.75</Par>");
   obj.XMLInput(is, XMLQuilTag("unsaved class"));
   EXPECT_EQ(is.tellg(), 0) << "nothing is read from the stream";
   EXPECT_EQ(obj.Value(0), 0.25f);
}

TEST(RefinableObj, LeastSquaresDerivativeByCentralDifferences)
{
   LinearFit fit;
   fit.GetPar(0).SetDerivStep(0.01f);
   // The slope comes from (calc(x + h) - calc(x - h)) / 2h. With h = 0.01 that is 0.06 / 0.02 = 3
   // at each point, up to rounding.
   const QuilVector<REAL>& derivative = fit.GetLSQDeriv(0, fit.GetPar(0));
   ASSERT_EQ(derivative.elementCount(), 4);
   for (long i = 0; i < 4; ++i)
      EXPECT_NEAR(derivative(i), 3, 1e-3f) << i;
   EXPECT_EQ(fit.Value(0), 1) << "the value is put back";
   // At a limit the moves are clamped: the value still ends where it was.
   fit.GetPar(0).SetValue(100);
   // At the upper limit the step up is held at 100. Merely undoing the moves would end at 99.99:
   // 100, then down two steps to 99.98, then up one. The starting value itself has to be put back.
   fit.GetLSQDeriv(0, fit.GetPar(0));
   EXPECT_EQ(fit.Value(0), 100);
   fit.GetPar(0).SetIsFixed(true);
   EXPECT_EQ(fit.GetLSQDeriv(0, fit.GetPar(0))(0), 0) << "a fixed parameter does not move";
   // An object without least-squares functions refuses, and the parameter
   // stays where it was.
   TestObj noFit;
   noFit.Add("x", 0.25f, 0, 1);
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   QuilmoreTest::CaptureStdout console;
   EXPECT_THROW(noFit.GetLSQDeriv(0, noFit.GetPar(0)), QuilmoreException);
   EXPECT_EQ(noFit.Value(0), 0.25f);
}

TEST(RefinableObj, GeneGroupNumbersEachOwnParameterInListOrder)
{
   TestObj owner("owner"), other("other");
   for (int i = 0; i < 6; ++i)
      other.Add("o" + std::to_string(i), 0, 0, 1);
   owner.Add("first", 0, 0, 1);
   owner.Add("second", 0, 0, 1);
   RefinableObj list;
   list.SetParOwnership(false);
   list.AddPar(&other.GetPar(0));
   list.AddPar(&other.GetPar(1));
   list.AddPar(&other.GetPar(2));
   list.AddPar(&other.GetPar(3));
   list.AddPar(&owner.GetPar(0)); // position 4
   list.AddPar(&other.GetPar(4));
   list.AddPar(&other.GetPar(5));
   list.AddPar(&owner.GetPar(1)); // position 7
   // One entry per parameter of the list, zeroed so that entries left alone can be recognised.
   QuilVector<unsigned int> groups(8);
   groups = 0u;
   // Passed by reference as the next free group number. Position 4 takes 10, position 7 takes 11,
   // and 12 is left for whoever numbers next; positions that belong to other are not touched.
   unsigned int counter = 10;
   owner.GetGeneGroup(list, groups, counter);
   EXPECT_EQ(groups(4), 10u);
   EXPECT_EQ(groups(7), 11u);
   EXPECT_EQ(groups(0), 0u);
   EXPECT_EQ(counter, 12u);
}

TEST(RefinableObj, PrintShowsUsedParametersOnly)
{
   TestObj obj("pow");
   obj.Add("a", 1, 0, 2);
   obj.Add("hidden", 1, 0, 2, gpRefParTypeQuilmore, true, false, false);
   obj.Add("f", 1, 0, 2, gpRefParTypeQuilmore, true, true);
   obj.Add("Biso", 1.5f, 0.1f, 5);
   obj.Add("free", 1, 0, 0, gpRefParTypeQuilmore, false, false, true, true, 2);
   const int savedLevel = gDebugLevel;
   gDebugLevel = 10;
   QuilmoreTest::CaptureStdout console;
   obj.Print();
   gDebugLevel = savedLevel;
   const std::vector<std::string> lines = console.linesWithoutTracker();
   // The header counts all five parameters, but the unused one gets no line: one header and four
   // parameters make five lines.
   ASSERT_EQ(lines.size(), 5u) << console.text();
   EXPECT_EQ(lines[0], "Refinable Object:pow, with 5 parameters");
   // A search limited to position 0 that returns 0 means the line starts with this text. The
   // numbers are list positions, so #2 follows #0 where the unused parameter is skipped.
   EXPECT_EQ(lines[1].rfind("#0#a: ", 0), 0u);
   EXPECT_EQ(lines[2].rfind("#2#f: ", 0), 0u);
   EXPECT_NE(lines[2].find(" Fixed"), std::string::npos);
   EXPECT_EQ(lines[3].rfind("#3#Biso: ", 0), 0u);
   EXPECT_NE(lines[3].find("Limited (0.1,5)"), std::string::npos) << lines[3];
   // The limits are 15 characters long and must end the line, with nothing after them.
   EXPECT_EQ(lines[3].substr(lines[3].size() - 15), "Limited (0.1,5)") << lines[3];
   EXPECT_EQ(lines[4].rfind("#4#free: ", 0), 0u);
   EXPECT_EQ(lines[4].find("Limited"), std::string::npos);
}

TEST(RefinableObj, DestroyedObjectLeavesEveryListThatHoldsIt)
{
   TestObj crystal("crystal");
   // Linked both ways, as the model classes do.
   auto atom = std::make_unique<TestObj>("atom");
   Attach(crystal, *atom);
   // The atom has the crystal as its client and is also listed as its sub-object, so its
   // destruction has to undo the link on both sides.
   atom.reset();
   EXPECT_EQ(crystal.GetSubObjRegistry().GetNb(), 0) << "no dangling sub-object";
   // A sub-object added alone, and a client registered alone.
   auto power = std::make_unique<TestObj>("power");
   auto data = std::make_unique<TestObj>("data");
   // Added without RegisterClient, so power has no client entry that leads back to the crystal,
   // yet its death must still clear the crystal's list. The next line sets up the same one-sided
   // case for a client.
   crystal.AddSubRefObj(*power);
   crystal.RegisterClient(*data);
   power.reset();
   data.reset();
   EXPECT_EQ(crystal.GetSubObjRegistry().GetNb(), 0) << "no dangling sub-object";
   EXPECT_EQ(crystal.GetClientRegistry().GetNb(), 0) << "no dangling client";
   // The used object dies first: its users' lists forget it, and the user
   // can still die cleanly.
   auto user = std::make_unique<TestObj>("user");
   {
      TestObj used("used");
      Attach(*user, used);
      EXPECT_EQ(used.GetClientRegistry().GetNb(), 1);
   }
   EXPECT_EQ(user->GetSubObjRegistry().GetNb(), 0);
   user.reset();
   // The user dies first: the used object's client list forgets it.
   TestObj used("used");
   {
      TestObj shortLived("short-lived");
      Attach(shortLived, used);
   }
   EXPECT_EQ(used.GetClientRegistry().GetNb(), 0);
}

TEST(RefinableObj, RecursiveRegistrationAndClocks)
{
   TestObj top("top"), middle("middle"), leaf("leaf");
   Attach(top, middle);
   Attach(middle, leaf);
   Attach(top, leaf);
   ObjRegistry<RefinableObj> all("all");
   // The leaf is reachable both from top and through middle, but a registry ignores a second
   // registration, so it is listed once. The starting object comes first.
   RefObjRegisterRecursive(top, all);
   ASSERT_EQ(all.GetNb(), 3);
   EXPECT_EQ(&all.GetObj(0), &top);
   EXPECT_EQ(&all.GetObj(1), &middle);
   EXPECT_EQ(&all.GetObj(2), &leaf);

   ObjRegistry<RefinableObj> refined("refined");
   refined.Register(top);
   // Starts at stamp zero and is raised to the newest stamp found, including that of the registry
   // passed in.
   RefinableObjClock newest;
   MaxRegistryClockRecursive(refined, newest);
   // Written as "not older" because the newest stamp may belong to another registry in the tree.
   EXPECT_FALSE(newest < middle.GetSubObjRegistry().GetRegistryClock());
   EXPECT_FALSE(newest < refined.GetRegistryClock());
   TestObj extra("extra");
   Attach(middle, extra);
   EXPECT_TRUE(middle.GetSubObjRegistry().GetRegistryClock() > newest);
   // Attaching extra two levels down must show up from the top, without the caller looking into
   // middle itself.
   MaxRegistryClockRecursive(refined, newest);
   EXPECT_FALSE(newest < middle.GetSubObjRegistry().GetRegistryClock());

   RefinableObjClock newestList;
   leaf.Add("late", 0, 0, 1);
   MaxParListClockRecursive(refined, newestList);
   EXPECT_FALSE(newestList < leaf.GetRefParListClock());
   // Together with the line above this demands equality: the leaf's list was changed last, so its
   // stamp is the maximum.
   EXPECT_FALSE(newestList > leaf.GetRefParListClock());
}

TEST(RefinableObj, PeerProtocol)
{
   QuilmoreTest::ScopedRecordingPeerFactory peers;
   {
      TestObj obj("A");
      obj.Add("x", 0.5f, 0, 1);
      ASSERT_NE(obj.WXCreate(nullptr), nullptr);
      ASSERT_NE(obj.GetPar(0).WXCreate(nullptr), nullptr);
      obj.UpdateDisplay();
      obj.BeginOptimization(true);
      // WXGet gives a plain peer, so the cast is needed to read the enabled state that the
      // recording peer keeps.
      auto* peer = dynamic_cast<QuilmoreTest::RecordingPeerBase*>(obj.WXGet());
      ASSERT_NE(peer, nullptr);
      EXPECT_FALSE(peer->enabled());
      obj.EndOptimization();
      EXPECT_TRUE(peer->enabled());
   }
   // Beginning the optimisation disables the window and ending it enables it again. The block
   // closes before this comparison so that the deletions made by the object's destructor are in
   // the log.
   EXPECT_EQ(peers.log, (QuilmoreTest::PeerLog{"create obj:A", "create par:x:50", "update obj:A",
                                               "disable obj:A", "update obj:A", "enable obj:A",
                                               "delete obj:A", "delete par:x:50"}))
       << "the window dies before the parameters it shows";

   RefinableObj obj;
   // Deleting the peer from outside must make the object drop its pointer; otherwise the next two
   // calls would use a destroyed window.
   delete obj.WXCreate(nullptr); // the GUI destroys the window
   EXPECT_EQ(obj.WXGet(), nullptr);
   obj.UpdateDisplay();
   obj.WXDelete();
   // Eight entries from the first part, plus the creation and the deletion of this peer.
   EXPECT_EQ(peers.log.size(), 10u) << "a forgotten peer gets no more calls";
}

TEST(RefinableObj, NoGuiNoPeer)
{
   // No peer factory is in scope here, so creation yields null and the display calls must cope
   // with having no peer.
   RefinableObj obj;
   EXPECT_EQ(obj.WXCreate(nullptr), nullptr);
   obj.UpdateDisplay();
   obj.BeginOptimization();
   obj.EndOptimization();
   EXPECT_EQ(obj.WXGet(), nullptr);
}
