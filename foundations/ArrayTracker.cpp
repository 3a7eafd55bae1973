#include "foundations/ArrayTracker.h"

#include "foundations/Debug.h"

#include <mutex>
#include <sstream>

namespace Quilmore
{
std::atomic<std::uint64_t> gArrayBytesInUse{0};
std::atomic<std::uint64_t> gArrayBytesPeak{0};

Chronometer& gArrayAllocChronometer()
{
   static Chronometer chronometer;
   return chronometer;
}

namespace
{
// The array module's start: the chronometer runs before any model object
// exists, whatever the link order.
[[maybe_unused]] const bool gArrayChronometerStarted = (gArrayAllocChronometer(), true);

// Guards the chronometer reading and the peak update of the report rule.
std::mutex& TrackerMutex()
{
   // Never destroyed: arrays and messages may outlive every other static.
   static std::mutex* trackerMutex = new std::mutex;
   return *trackerMutex;
}

std::string TrackerLine(const char* label, std::uint64_t bytes)
{
   return std::string(label) + std::to_string(bytes);
}

void ApplyReportRule(std::uint64_t bytesInUse)
{
   std::lock_guard<std::mutex> lock(TrackerMutex());
   Chronometer& chronometer = gArrayAllocChronometer();
   if (chronometer.GetElapsedSeconds() > 2.0 && gDebugLevel < 3)
   {
      WriteConsoleLine(TrackerLine("vect-Alloc.Mem:", bytesInUse));
      chronometer.Start();
   }
   if (bytesInUse > gArrayBytesPeak.load())
   {
      gArrayBytesPeak.store(bytesInUse);
      WriteConsoleLine(TrackerLine("vect-Alloc.MAX:", bytesInUse));
   }
}
} // namespace

void ArrayTrackerCountAllocation(std::uint64_t bytes)
{
   ApplyReportRule(gArrayBytesInUse.fetch_add(bytes) + bytes);
}

void ArrayTrackerCountRelease(std::uint64_t bytes)
{
   ApplyReportRule(gArrayBytesInUse.fetch_sub(bytes) - bytes);
}

void ThrowArrayError(const std::string& messageLines)
{
   WriteConsoleText(messageLines);
   throw 0;
}

void ThrowArrayIndexError(const char* message, long index)
{
   ThrowArrayError(std::string(message) + std::to_string(index) + "\n");
}

void ThrowArraySizeError(const char* message, long thisCount, long otherCount)
{
   ThrowArrayError(std::string(message) + std::to_string(thisCount) +
                   "!=" + std::to_string(otherCount) + "\n");
}
} // namespace Quilmore
