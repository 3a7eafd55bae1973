/*
 * Checks a named option with a fixed set of choices: its starting state, which changes advance its
 * clock, how choices outside the range are refused, and how it forgets a field that is destroyed.
 * The tests share a two-choice option whose valid choices are 0 and 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundations/QuilmoreException.h"
#include "refinable/RefObjOpt.h"
#include "support/CaptureStdout.h"
#include "support/RecordingPeerFactory.h"
#include "support/TempDir.h"

using namespace Quilmore;

namespace
{
// Init receives the addresses of these strings; at namespace scope they outlive the options built
// in the tests.
const std::string kOptionName = "Radiation";
const std::string kChoiceNames[] = {"Neutron", "X-Ray"};

struct RadiationOption : RefObjOpt
{
   RadiationOption() { Init(2, &kOptionName, kChoiceNames); }
};
} // namespace

TEST(RefObjOpt, InitSelectsChoiceZeroWithoutClick)
{
   RadiationOption option;
   EXPECT_EQ(option.GetNbChoice(), 2);
   EXPECT_EQ(option.GetChoice(), 0);
   EXPECT_EQ(option.GetName(), "Radiation");
   // An unclicked clock carries stamp zero, so not being newer than one means Init did not click.
   EXPECT_FALSE(option.GetClock() > RefinableObjClock());
   EXPECT_EQ(option.GetChoiceName(option.GetChoice()), "Neutron");
   RefObjOpt empty;
   EXPECT_EQ(empty.GetName(), "");
   EXPECT_EQ(empty.GetNbChoice(), 0);
}

TEST(RefObjOpt, SetChoiceClicksOnlyOnAChange)
{
   RadiationOption option;
   RefinableObjClock stampedBefore;
   stampedBefore.Click();
   option.SetChoice(0);
   EXPECT_FALSE(option.GetClock() > stampedBefore);
   option.SetChoice(1);
   EXPECT_TRUE(option.GetClock() > stampedBefore);
   EXPECT_EQ(option.GetChoiceName(option.GetChoice()), "X-Ray");
}

TEST(RefObjOpt, OutOfRangeChoiceIsRefused)
{
   RadiationOption option;
   // Starting from 1 rather than 0 lets the loop tell a refused choice from a silent fallback to
   // the first one.
   option.SetChoice(1);
   const RefinableObjClock stamp = option.GetClock();
   for (int bad : {2, -1, 1000})
   {
      QuilmoreTest::CaptureStdout console;
      option.SetChoice(bad);
      EXPECT_EQ(option.GetChoice(), 1) << bad;
      EXPECT_FALSE(option.GetClock() > stamp) << bad;
      EXPECT_EQ(console.lines().size(), 1u) << console.text();
   }
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   QuilmoreTest::CaptureStdout console;
   // Unlike SetChoice, which prints one line and keeps the old choice, asking for a name out of
   // range throws.
   EXPECT_THROW(option.GetChoiceName(2), QuilmoreException);
   EXPECT_THROW(option.GetChoiceName(-1), QuilmoreException);
}

TEST(RefObjOpt, FieldMadeWithIdMinusOneAndForgottenWhenDestroyed)
{
   QuilmoreTest::ScopedRecordingPeerFactory peers;
   RadiationOption option;
   QuilPeer* field = option.WXCreate(nullptr);
   ASSERT_NE(field, nullptr);
   EXPECT_EQ(option.WXGet(), field);
   delete field; // the option never deletes its field: its window does
   EXPECT_EQ(option.WXGet(), nullptr);
   EXPECT_EQ(peers.log,
             (QuilmoreTest::PeerLog{"create opt:Radiation:-1", "delete opt:Radiation:-1"}));
}
