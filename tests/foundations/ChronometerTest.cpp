/*
 * Checks how a Chronometer picks its reading from two clocks, and that it measures from the latest
 * start. The first test passes fixed readings to the static ElapsedSecondsBetween and needs no
 * waiting; the second runs on the real clock, so it can only test bounds.
 */
#include "foundations/Chronometer.h"

#include <gtest/gtest.h>

using Quilmore::Chronometer;

TEST(Chronometer, ReadingRule)
{
   struct Case
   {
      std::int64_t elapsedMilliseconds;
      std::int64_t elapsedCalendarSeconds;
      double expectedSeconds;
   };
   // Beyond 100 s the reading is whole calendar seconds; up to 100 s the
   // millisecond clock's difference.
   const Case cases[] = {{150321, 150, 150.0},
                         {50123, 50, 50.123},
                         {100999, 100, 100.999},
                         {101000, 101, 101.0},
                         // Far beyond 32-bit milliseconds (about 49.7 days).
                         {5000000000000, 5000000000, 5000000000.0}};
   // Large, unrelated start values show that only differences count: 50123 ms after this start
   // must still read 50.123 s.
   const std::int64_t startMilliseconds = 7000000000000;
   const std::int64_t startSeconds = 1800000000;
   for (const Case& c : cases)
      EXPECT_DOUBLE_EQ(Chronometer::ElapsedSecondsBetween(
                           startMilliseconds, startMilliseconds + c.elapsedMilliseconds,
                           startSeconds, startSeconds + c.elapsedCalendarSeconds),
                       c.expectedSeconds)
          << c.elapsedMilliseconds << " ms";
}

TEST(Chronometer, MeasuresFromTheLastStart)
{
   Chronometer chronometer;
   const double first = chronometer.GetElapsedSeconds();
   EXPECT_GE(first, 0.0);
   // The bound is wide because a loaded machine may pause between the two calls.
   EXPECT_LT(first, 5.0);
   EXPECT_GE(chronometer.GetElapsedSeconds(), first);
   chronometer.Start();
   EXPECT_LT(chronometer.GetElapsedSeconds(), 5.0);
}
