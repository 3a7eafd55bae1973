/*
 * Pins down the random generator the library shares: its exact sequence for a known seed, its
 * range, the seed it takes from the clock, and drawing from two threads at once. The generator
 * keeps one state across tests and threads, so each test seeds it first instead of relying on what
 * an earlier one left. Tests that compare two runs seed again before the second run, because every
 * draw moves the state on.
 */
#include "foundations/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <thread>
#include <vector>

using namespace Quilmore;

TEST(Random, SequenceOfTheCStandardsPortableGenerator)
{
   // The example rand() of the C standard, seeded with 1, gives these values.
   const std::vector<int> expected = {16838, 5758,  10113, 17515, 31051,
                                      5627,  23010, 7419,  16212, 4086};
   // The first value by hand: 1 * 1103515245 + 12345 = 1103527590, which divided by 65536 gives
   // 16838.
   QuilSeedRandom(1);
   std::vector<int> drawn;
   for (std::size_t i = 0; i < expected.size(); ++i)
      drawn.push_back(QuilRand());
   EXPECT_EQ(drawn, expected);
}

TEST(Random, ValuesStayWithinFifteenBitsAndDeviatesWithinTheUnitInterval)
{
   QuilSeedRandom(12345);
   int smallest = QUIL_RAND_MAX, largest = 0;
   // 200000 draws over 32768 possible values is about six per value, enough to meet both ends. The
   // seed is fixed, so the exact checks below cannot fail by chance.
   for (int i = 0; i < 200000; ++i)
   {
      const int value = QuilRand();
      smallest = std::min(smallest, value);
      largest = std::max(largest, value);
   }
   EXPECT_EQ(smallest, 0);
   EXPECT_EQ(largest, 32767);
   EXPECT_EQ(QUIL_RAND_MAX, 32767);
   for (int i = 0; i < 1000; ++i)
   {
      const REAL deviate = QuilRandUniform();
      EXPECT_GE(deviate, 0.0f);
      EXPECT_LE(deviate, 1.0f);
   }
}

TEST(Random, SameSeedSameSequence)
{
   QuilSeedRandom(777);
   std::vector<int> first(50);
   std::generate(first.begin(), first.end(), QuilRand);
   QuilSeedRandom(777);
   std::vector<int> second(50);
   std::generate(second.begin(), second.end(), QuilRand);
   EXPECT_EQ(first, second);
}

TEST(Random, SeedFromTheLocalTimeIsMinutesTimesSixtyPlusSeconds)
{
   const std::time_t before = std::time(nullptr);
   const unsigned int seed = QuilSeedRandomFromClock();
   const std::time_t after = std::time(nullptr);
   std::vector<unsigned int> possible;
   // The clock may tick during the call, so each second from before to after is a candidate. A
   // list is needed rather than a range because the seed wraps at the hour: 59 min 59 s gives
   // 3599, one second later gives 0.
   for (std::time_t t = before; t <= after; ++t)
   {
      std::tm local{};
      localtime_r(&t, &local);
      possible.push_back(static_cast<unsigned int>(local.tm_min * 60 + local.tm_sec));
   }
   EXPECT_NE(std::find(possible.begin(), possible.end(), seed), possible.end()) << seed;
   // The returned seed must be the one in force: seeding with it again has to repeat this draw.
   const int next = QuilRand();
   QuilSeedRandom(seed);
   EXPECT_EQ(QuilRand(), next);
}

TEST(Random, TwoThreadsDrawEachValueOfTheSequenceOnce)
{
   constexpr int nbPerThread = 20000;
   QuilSeedRandom(99);
   std::vector<int> single(2 * nbPerThread);
   std::generate(single.begin(), single.end(), QuilRand);

   QuilSeedRandom(99);
   std::vector<int> first(nbPerThread), second(nbPerThread);
   std::thread a([&] { std::generate(first.begin(), first.end(), QuilRand); });
   std::thread b([&] { std::generate(second.begin(), second.end(), QuilRand); });
   a.join();
   b.join();
   std::vector<int> both = first;
   both.insert(both.end(), second.begin(), second.end());
   // How the threads interleave is not fixed, so only the sorted values can be compared. A state
   // update lost between threads would repeat one value and drop another.
   std::sort(both.begin(), both.end());
   std::sort(single.begin(), single.end());
   EXPECT_EQ(both, single);
}
