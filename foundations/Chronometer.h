#ifndef QUILMORE_FOUNDATIONS_CHRONOMETER_H
#define QUILMORE_FOUNDATIONS_CHRONOMETER_H

#include <chrono>
#include <cstdint>
#include <ctime>

namespace Quilmore
{
// Elapsed-time meter for reports and timed saves. Short spans (up to 100 s)
// are measured on a millisecond wall clock, longer ones in whole seconds of
// the calendar clock. All counts are 64-bit, so nothing wraps.
class Chronometer
{
public:
   Chronometer() { Start(); }

   void Start()
   {
      stopped = false;
      startClock = MillisecondClock();
      startTime = CalendarSeconds();
      lastClock = startClock;
      lastTime = startTime;
   }

   // Elapsed time since the last Start, in seconds.
   double GetElapsedSeconds()
   {
      if (!stopped)
      {
         lastClock = MillisecondClock();
         lastTime = CalendarSeconds();
      }
      return ElapsedSecondsBetween(startClock, lastClock, startTime, lastTime);
   }

   // The reading rule on its own: whole calendar seconds beyond 100 s,
   // otherwise the millisecond clock's difference.
   static double ElapsedSecondsBetween(std::int64_t startMilliseconds,
                                       std::int64_t lastMilliseconds, std::int64_t startSeconds,
                                       std::int64_t lastSeconds)
   {
      const std::int64_t calendarSeconds = lastSeconds - startSeconds;
      if (calendarSeconds > 100) return static_cast<double>(calendarSeconds);
      return static_cast<double>(lastMilliseconds - startMilliseconds) * 0.001;
   }

   // Wall-clock milliseconds on a monotonic clock (the origin is arbitrary:
   // only differences are used).
   static std::int64_t MillisecondClock()
   {
      using namespace std::chrono;
      return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
   }

   // Calendar time in whole seconds.
   static std::int64_t CalendarSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

private:
   std::int64_t startClock; // milliseconds
   std::int64_t lastClock;  // milliseconds
   std::int64_t startTime;  // calendar seconds
   std::int64_t lastTime;   // calendar seconds
   bool stopped;            // a reading reuses the last values while true
};
} // namespace Quilmore

#endif
