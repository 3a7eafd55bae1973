/*
 * Stamps clocks from one shared counter and orders them by stamp, so comparing two clocks tells
 * which was clicked later.
 */
#include "refinable/RefinableObjClock.h"

#include "foundations/Debug.h"

namespace Quilmore
{
std::atomic<std::uint64_t> gRefinableObjClockCounter{0};

RefinableObjClock::RefinableObjClock() : mLowWord(0), mHighWord(0) {}

RefinableObjClock::~RefinableObjClock() {}

void RefinableObjClock::Click()
{
   // One atomic increment gives this click its own stamp, whatever the
   // other thread does at the same time.
   const std::uint64_t stamp =
       gRefinableObjClockCounter.fetch_add(1, std::memory_order_relaxed) + 1;
   // Stamp 4294967298 (2^32 + 2) splits into low word 2 and high word 1.
   mLowWord = static_cast<std::uint32_t>(stamp & 0xFFFFFFFFu);
   mHighWord = static_cast<std::uint32_t>(stamp >> 32);
   DebugMessage(0, "RefinableObjClock::Click():" << mHighWord << ":" << mLowWord << "(at "
                                                 << static_cast<const void*>(this) << ")");
}

void RefinableObjClock::Reset()
{
   mLowWord = 0;
   mHighWord = 0;
}

bool RefinableObjClock::operator<(const RefinableObjClock& other) const
{
   // The low word restarts at 0 after 4294967295, so it decides only between equal high words:
   // 0:4294967295 is older than 1:0.
   if (mHighWord != other.mHighWord) return mHighWord < other.mHighWord;
   return mLowWord < other.mLowWord;
}

bool RefinableObjClock::operator>(const RefinableObjClock& other) const
{
   // Equal stamps, such as two reset clocks, give false in both directions.
   return other < *this;
}

} // namespace Quilmore
