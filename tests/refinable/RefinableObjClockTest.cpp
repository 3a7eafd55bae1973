/*
 * Tests the stamps that order events and the type tree that selects parameters. A click takes the
 * next value of one global 64-bit counter, and a clock exposes it as two 32-bit words, so
 * comparisons must hold across the carry and between threads. The type test walks parent links
 * instead, and expects identity rather than name to decide.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "refinable/RefParType.h"
#include "refinable/RefinableObjClock.h"

using namespace Quilmore;

namespace
{
// Joins both words into one comparable number. The high word is widened before the shift, or its
// bits would be lost.
std::uint64_t StampOf(const RefinableObjClock& clock)
{
   return (static_cast<std::uint64_t>(clock.GetHighWord()) << 32) | clock.GetLowWord();
}
} // namespace

TEST(RefinableObjClock, FreshClocksAreNeitherOlderNorNewer)
{
   RefinableObjClock a, b;
   EXPECT_FALSE(a < b);
   EXPECT_FALSE(a > b);
   EXPECT_EQ(StampOf(a), 0u);
}

TEST(RefinableObjClock, LaterClickIsNewerAndResetIsOlderThanEveryClick)
{
   RefinableObjClock a, b, never;
   a.Click();
   b.Click();
   EXPECT_TRUE(a < b);
   EXPECT_TRUE(b > a);
   EXPECT_TRUE(never < a);
   b.Reset();
   EXPECT_TRUE(b < a);
   EXPECT_FALSE(b > a);
   EXPECT_EQ(StampOf(b), 0u);
   // Copies carry the stamp.
   RefinableObjClock copy;
   copy = a;
   EXPECT_FALSE(copy < a);
   EXPECT_FALSE(copy > a);
}

TEST(RefinableObjClock, LowWordCarriesIntoHighWord)
{
   const std::uint64_t saved = gRefinableObjClockCounter.load();
   // The click increments first and stores the result: the first stamp is 0xFFFFFFFF, the second
   // 0x100000000, which splits into low word 0 and high word 1. Comparing low words alone would
   // call the second one older.
   gRefinableObjClockCounter.store(0xFFFFFFFEull);
   RefinableObjClock before, after;
   before.Click();
   EXPECT_EQ(before.GetLowWord(), 0xFFFFFFFFu);
   EXPECT_EQ(before.GetHighWord(), 0u);
   after.Click();
   EXPECT_EQ(after.GetLowWord(), 0u);
   EXPECT_EQ(after.GetHighWord(), 1u);
   EXPECT_TRUE(after > before);
   EXPECT_TRUE(before < after);
   // Stamps only grow: put the counter back above every stamp given.
   gRefinableObjClockCounter.store(std::max(saved, StampOf(after)));
}

TEST(RefinableObjClock, TwoThreadsClickingGetDistinctStamps)
{
   constexpr int kClicksPerThread = 100000;
   std::vector<std::uint64_t> stamps[2];
   // Each thread clicks a clock of its own and fills its own vector, so the global counter is the
   // only thing they contend for.
   auto clickMany = [](std::vector<std::uint64_t>& out)
   {
      RefinableObjClock clock;
      out.reserve(kClicksPerThread);
      for (int i = 0; i < kClicksPerThread; ++i)
      {
         clock.Click();
         out.push_back(StampOf(clock));
      }
   };
   std::thread first(clickMany, std::ref(stamps[0]));
   std::thread second(clickMany, std::ref(stamps[1]));
   first.join();
   second.join();
   std::vector<std::uint64_t> all(stamps[0]);
   all.insert(all.end(), stamps[1].begin(), stamps[1].end());
   // Sorting puts equal stamps side by side, where adjacent_find sees them. With duplicates ruled
   // out, is_sorted below amounts to strict growth.
   std::sort(all.begin(), all.end());
   EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "two clicks shared a stamp";
   // Within one thread stamps strictly grow.
   for (const auto& perThread : stamps)
      EXPECT_TRUE(std::is_sorted(perThread.begin(), perThread.end()));
}

TEST(RefParType, TreeSelectsTheTypeAndItsAncestorsOnly)
{
   static RefParType scatterer(gpRefParTypeQuilmore, "Scatterer");
   static RefParType translation(&scatterer, "Translation");
   static RefParType translationX(&translation, "Translation along X");
   static RefParType orientation(&scatterer, "Orientation");
   // Same name and same parent as translation, so only its address tells the two apart.
   static RefParType otherTranslation(&scatterer, "Translation");

   struct Case
   {
      const RefParType* type;
      const RefParType* selector;
      bool selected;
   };
   // Selection runs upwards from the type: translationX reaches translation, scatterer and the
   // root, but the root does not reach scatterer.
   const Case cases[] = {
       {&translationX, &translationX, true},
       {&translationX, &translation, true},
       {&translationX, &scatterer, true},
       {&translationX, gpRefParTypeQuilmore, true},
       {&translationX, &orientation, false},
       {gpRefParTypeQuilmore, &scatterer, false},
       {gpRefParTypeQuilmore, gpRefParTypeQuilmore, true},
       // Same name, different type.
       {&translationX, &otherTranslation, false},
       {&otherTranslation, &translation, false},
   };
   for (const Case& c : cases)
      EXPECT_EQ(c.type->IsDescendantFromOrSameAs(c.selector), c.selected)
          << c.type->GetName() << " under " << c.selector->GetName();
   EXPECT_EQ(gpRefParTypeQuilmore->GetName(), "Quilmore++");
   EXPECT_EQ(gpRefParTypeQuilmore->GetParent(), nullptr);
}
