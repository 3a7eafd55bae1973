/*
 * Checks how a parameter applies bounds, scaling, clock clicks and its GUI field to a number that
 * lives outside it. A test acts through the parameter, then reads the result from the number
 * itself, so the pointer link is tested along with the arithmetic. Clock effects are seen by
 * copying the clock first and comparing with > afterwards. The tests that expect a field install a
 * recording peer factory before WXCreate, and its log shows how often fields were made and
 * deleted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "foundations/QuilmoreException.h"
#include "refinable/RefinableObjClock.h"
#include "refinable/RefinablePar.h"
#include "support/CaptureStdout.h"
#include "support/RecordingPeerFactory.h"
#include "support/TempDir.h"

using namespace Quilmore;

namespace
{
constexpr REAL kDegreesPerRadian = 57.29578f;
constexpr REAL kTwoPi = 6.2831853f;

// A parameter and the number and clock it handles, as an owner holds them.
struct OwnedPar
{
   // The parameter keeps the address of this number, so copying an OwnedPar would leave the copy's
   // par pointing at the source's number. Declaring value and clock before par means they are
   // built first and destroyed last.
   REAL value = 0;
   RefinableObjClock clock;
   RefinablePar par;
   // Period comes before humanScale here but after it in the RefinablePar constructor, so keep the
   // swap in mind when passing both.
   OwnedPar(REAL min, REAL max, bool limited, bool periodic, REAL period = 1, REAL humanScale = 1,
            RefParDerivStepModel mode = REFPAR_DERIV_STEP_ABSOLUTE)
       : par("p", &value, min, max, gpRefParTypeQuilmore, mode, limited, false, true, periodic,
             humanScale, period)
   {
      par.AssignClock(clock);
   }
};
} // namespace

// Clamping has priority over wrapping: with both flags set, 1.25 ends at 1.0, not 0.25. Wrapping
// moves by a single period, so 2.5 becomes 1.5 and stays out of range, and it needs a value
// strictly above max, which is why 1.0 is kept.
TEST(RefinablePar, BoundsRuleClampsOrWrapsOnce)
{
   struct Case
   {
      const char* what;
      bool limited;
      bool periodic;
      REAL start;
      REAL setTo;
      REAL expected;
   };
   const Case cases[] = {
       {"above max", true, false, 0.5f, 1.5f, 1.0f},
       {"below min", true, false, 0.5f, -2.0f, 0.0f},
       {"inside", true, false, 0.5f, 0.25f, 0.25f},
       {"one period over", false, true, 0, 1.25f, 0.25f},
       {"below zero", false, true, 0, -0.25f, 0.75f},
       {"exactly the period stays", false, true, 0, 1.0f, 1.0f},
       {"one subtraction only", false, true, 0, 2.5f, 1.5f},
       {"one addition only", false, true, 0, -1.5f, -0.5f},
       {"limited and periodic is only clamped", true, true, 0.5f, 1.25f, 1.0f},
       {"free", false, false, 0, 7.5f, 7.5f},
   };
   for (const Case& c : cases)
   {
      OwnedPar p(0, 1, c.limited, c.periodic);
      // Written straight to the number so that no bounds rule touches the start value, only the
      // one under test in SetValue.
      p.value = c.start;
      p.par.SetValue(c.setTo);
      EXPECT_FLOAT_EQ(p.value, c.expected) << c.what;
   }
}

// Mutate adds its argument and then applies the bounds: 0.9 + 0.3 = 1.2, clamped to 1.0. With min
// 2 and max 1, the value 1.5 breaks both bounds, and the result shows that min wins.
TEST(RefinablePar, MutateIsClampedAndMinAboveMaxEndsAtMin)
{
   OwnedPar p(0, 1, true, false);
   p.value = 0.9f;
   p.par.Mutate(0.3f);
   EXPECT_FLOAT_EQ(p.value, 1.0f);
   OwnedPar inverted(2, 1, true, false);
   inverted.par.SetValue(1.5f);
   EXPECT_FLOAT_EQ(inverted.value, 2.0f);
}

// Being fixed blocks Mutate and MutateTo silently, with no exception and no clock click, while
// SetValue and SetHumanValue still write through.
TEST(RefinablePar, FixedParameterIgnoresMovesButNotSetters)
{
   OwnedPar p(0, 10, true, false);
   p.value = 5;
   p.par.SetIsFixed(true);
   RefinableObjClock before = p.clock;
   p.par.Mutate(1);
   p.par.MutateTo(3);
   EXPECT_FLOAT_EQ(p.value, 5);
   EXPECT_FALSE(p.clock > before);
   p.par.SetValue(4);
   EXPECT_FLOAT_EQ(p.value, 4);
   EXPECT_TRUE(p.clock > before);
   p.par.SetHumanValue(6);
   EXPECT_FLOAT_EQ(p.value, 6);
}

TEST(RefinablePar, ClockClickedOnlyByChanges)
{
   OwnedPar p(0, 10, true, false);
   p.value = 5;
   RefinableObjClock stamp = p.clock;
   p.par.MutateTo(5); // no change
   EXPECT_FALSE(p.clock > stamp);
   p.par.SetIsFixed(true); // the fixed flag clicks nothing
   p.par.SetGlobalOptimStep(0.2f);
   EXPECT_FALSE(p.clock > stamp);
   // Needed before the table below: on a fixed parameter MutateTo and Mutate would do nothing and
   // leave the clock alone.
   p.par.SetIsFixed(false);
   // Each of these clicks the owner's clock.
   const std::function<void()> clickers[] = {
       [&] { p.par.MutateTo(6); },
       [&] { p.par.Mutate(0.5f); },
       [&] { p.par.SetIsLimited(true); },
       [&] { p.par.SetIsUsed(true); },
       [&] { p.par.SetIsPeriodic(false, 1); },
       [&] { p.par.SetHumanMin(0); },
       [&] { p.par.SetHumanMax(10); },
       [&] { p.par.SetDerivStep(1e-4f); },
       [&] { p.par.SetLimitsRelative(-1, 1); },
   };
   for (size_t i = 0; i < sizeof(clickers) / sizeof(clickers[0]); ++i)
   {
      // The stamp is retaken for each entry, so a click from an earlier setter can't hide a
      // missing one. Several setters repeat the current setting, such as SetIsLimited(true), and
      // must click even so, unlike MutateTo with an equal value.
      stamp = p.clock;
      clickers[i]();
      EXPECT_TRUE(p.clock > stamp) << "setter #" << i;
   }
}

// The human value is the stored value times the scale, so setting 90 stores 90 / 57.29578 =
// 1.5708. Bounds are converted the same way.
TEST(RefinablePar, HumanScaleAndRelativeSettings)
{
   OwnedPar angle(0, kTwoPi, true, false, kTwoPi, kDegreesPerRadian);
   angle.par.SetHumanValue(90);
   EXPECT_NEAR(angle.value, 1.5708f, 1e-4f);
   EXPECT_NEAR(angle.par.GetHumanValue(), 90, 1e-3f);
   EXPECT_NEAR(angle.par.GetHumanMax(), 360, 1e-3f);
   angle.par.SetHumanMin(10);
   EXPECT_NEAR(angle.par.GetMin(), 10 / kDegreesPerRadian, 1e-6f);
   EXPECT_NEAR(angle.value, 1.5708f, 1e-4f) << "a new bound does not clamp by itself";

   // A relative step is the value times 1e-5, giving 2e-5 at 2. At 0 that product would vanish, so
   // 1e-8 is returned instead.
   OwnedPar relative(0, 10, false, false, 1, 1, REFPAR_DERIV_STEP_RELATIVE);
   relative.value = 0;
   EXPECT_FLOAT_EQ(relative.par.GetDerivStep(), 1e-8f);
   relative.value = 2;
   EXPECT_FLOAT_EQ(relative.par.GetDerivStep(), 2e-5f);
   OwnedPar absolute(0, 10, false, false);
   absolute.value = 2;
   EXPECT_FLOAT_EQ(absolute.par.GetDerivStep(), 1e-5f);
   EXPECT_FLOAT_EQ(absolute.par.GetGlobalOptimStep(), 0.1f) << "(max - min) x 0.01";

   OwnedPar limits(0, 1, false, false);
   limits.value = 0.5f;
   // The arguments are offsets from the current value, 0.5 - 0.1 and 0.5 + 0.1, and the call also
   // turns limiting on.
   limits.par.SetLimitsRelative(-0.1f, 0.1f);
   EXPECT_FLOAT_EQ(limits.par.GetMin(), 0.4f);
   EXPECT_FLOAT_EQ(limits.par.GetMax(), 0.6f);
   EXPECT_TRUE(limits.par.IsLimited());
}

TEST(RefinablePar, WorksWithoutClockAndRestraintCostIsZero)
{
   REAL value = 0.5f;
   RefinablePar par("Biso", &value, 0.1f, 5, gpRefParTypeQuilmore, REFPAR_DERIV_STEP_ABSOLUTE, true,
                    true, true, false, 1, 1);
   EXPECT_FALSE(par.HasClock());
   // Clamped to the max of 5, from which Mutate(-1) later reaches 4.
   par.SetValue(10);
   par.SetIsFixed(false);
   par.Mutate(-1);
   par.SetIsLimited(true);
   EXPECT_FLOAT_EQ(value, 4);
   EXPECT_EQ(par.GetRestraintCost(), 0);
   value = -3; // an owner's direct write bypasses the bounds rule
   EXPECT_EQ(par.GetRestraintCost(), 0) << "restraints are built inactive";
}

// A copy is a second handle on the same number and clock, whereas CopyAttributes takes over
// settings such as the name and bounds but leaves the target's own number and clock link alone.
TEST(RefinablePar, CopyPointsAtTheSameNumberAndClock)
{
   OwnedPar p(0, 1, true, false);
   RefinablePar copy(p.par);
   copy.SetValue(0.75f);
   EXPECT_FLOAT_EQ(p.value, 0.75f);
   RefinableObjClock stamp = p.clock;
   copy.Mutate(-0.25f);
   EXPECT_TRUE(p.clock > stamp);

   REAL other = 3;
   RefinablePar target("t", &other, -10, 10, gpRefParTypeQuilmore);
   target.CopyAttributes(p.par);
   EXPECT_EQ(target.GetName(), "p");
   EXPECT_FLOAT_EQ(target.GetMax(), 1);
   EXPECT_EQ(target.GetValuePointer(), &other) << "CopyAttributes keeps its own number";
   EXPECT_FALSE(target.HasClock());
}

TEST(RefinablePar, PrintWritesOneLine)
{
   OwnedPar p(0, 1, true, false);
   p.value = 0.5f;
   QuilmoreTest::CaptureStdout console;
   p.par.Print();
   const std::string text = console.text();
   // An rfind from position 0 that returns 0 is a prefix test, so the text after "at " is left
   // unchecked.
   EXPECT_EQ(
       text.rfind("p : 0.5 Fixed:0 Periodic:0 Limited:1 Min:0 Max:1 Step:0.01,HasClock=1 at ", 0),
       0u)
       << text;
   EXPECT_EQ(console.lines().size(), 1u);
}

TEST(RefinablePar, FieldIsMadeOnceAndNeverSharedByACopy)
{
   // Declared outside the inner block so that it outlives the parameter and can still log the
   // deletion.
   QuilmoreTest::ScopedRecordingPeerFactory peers;
   {
      OwnedPar p(0, 1, true, false);
      EXPECT_NE(p.par.WXCreate(nullptr), nullptr);
      {
         QuilmoreTest::ScopedTempWorkingDir workingDir;
         QuilmoreTest::CaptureStdout console;
         EXPECT_THROW(p.par.WXCreate(nullptr), QuilmoreException);
         EXPECT_NE(console.text().find("RefinablePar::WXCreate():p WXFieldRefPar already exists !"),
                   std::string::npos);
      }
      {
         RefinablePar copy(p.par);
         EXPECT_EQ(copy.WXGet(), nullptr);
         // This is copy construction, and the next line is assignment from a parameter that has a
         // field. Both paths must leave the field behind, or the copy's destructor would delete a
         // field it doesn't own.
         RefinablePar assigned = copy;
         assigned = p.par;
         EXPECT_EQ(assigned.WXGet(), nullptr);
      } // the copies die: the original's field survives
      EXPECT_NE(p.par.WXGet(), nullptr);
   } // the parameter dies and deletes its field
   EXPECT_EQ(peers.log, (QuilmoreTest::PeerLog{"create par:p:50", "delete par:p:50"}));
}

TEST(RefinablePar, FieldDestroyedByItsWindowIsForgotten)
{
   QuilmoreTest::ScopedRecordingPeerFactory peers;
   OwnedPar p(0, 1, true, false);
   QuilPeer* field = p.par.WXCreate(nullptr);
   delete field; // the GUI destroys the window holding the field
   EXPECT_EQ(p.par.WXGet(), nullptr);
   // Must do nothing, since the field is already gone. The log then holds one creation and one
   // deletion.
   p.par.WXDelete();
   EXPECT_EQ(peers.log.size(), 2u);
}

// With no peer factory installed, WXCreate returns null instead of throwing.
TEST(RefinablePar, NoFieldWithoutAGui)
{
   OwnedPar p(0, 1, true, false);
   EXPECT_EQ(p.par.WXCreate(nullptr), nullptr);
   EXPECT_EQ(p.par.WXGet(), nullptr);
}
