#ifndef QUILMORE_REFINABLE_REFINABLEOBJCLOCK_H
#define QUILMORE_REFINABLE_REFINABLEOBJCLOCK_H

#include <atomic>
#include <cstdint>

namespace Quilmore
{
// The process-wide event counter from which every clock takes its stamp.
// The GUI thread and the optimiser's worker both click clocks, so the
// counter is one atomic 64-bit number: two clicks never share a stamp.
// It is constant-initialised to 0, so it exists before any start-up code
// runs; the first stamp ever given is 1.
extern std::atomic<std::uint64_t> gRefinableObjClockCounter;

// A change stamp: setters click the clock of what they change, and a
// cached result is recomputed when one of its input clocks is newer than
// the clock of its last computation. Stamp 0 means "never clicked" and is
// older than every clicked clock. Copied by value.
class RefinableObjClock
{
public:
   RefinableObjClock();
   ~RefinableObjClock();
   // Takes a new stamp, larger than every stamp given before.
   void Click();
   // Back to stamp 0: a cached result whose clock is reset is recomputed
   // at its next use.
   void Reset();
   // This stamp is older (smaller) than the other's.
   bool operator<(const RefinableObjClock& other) const;
   // This stamp is newer (larger) than the other's.
   bool operator>(const RefinableObjClock& other) const;
   // The two halves of the stamp: high * 2^32 + low.
   std::uint32_t GetLowWord() const { return mLowWord; }
   std::uint32_t GetHighWord() const { return mHighWord; }

private:
   std::uint32_t mLowWord;
   std::uint32_t mHighWord;
};

} // namespace Quilmore

#endif
