#ifndef QUILMORE_REFINABLE_DISPLAYREFRESHPACER_H
#define QUILMORE_REFINABLE_DISPLAYREFRESHPACER_H

#include <algorithm>

namespace Quilmore
{
// Paces the refreshes of the windows that a run asks for at its new best
// configurations. A refresh may wait for the GUI thread (a 3D view's
// rebuild, a pattern's curves), so the next one is allowed only after
// max(kMinIntervalSeconds, kWaitFactor x the last refresh's duration): the
// worker then spends under 1/(kWaitFactor + 1) of its time waiting, and the
// windows change at most ten times a second. Times are seconds on a steady
// clock; no clock is read here, so that a test can pass any time.
class DisplayRefreshPacer
{
public:
   static constexpr double kMinIntervalSeconds = 0.1;
   static constexpr double kWaitFactor = 20;

   // True when a refresh may run at that time (always before the first).
   bool IsDue(double nowSeconds) const { return nowSeconds >= mNextAllowedSeconds; }
   // A refresh ran from start to end.
   void RecordRefresh(double startSeconds, double endSeconds)
   {
      const double duration = std::max(0.0, endSeconds - startSeconds);
      mNextAllowedSeconds = endSeconds + std::max(kMinIntervalSeconds, kWaitFactor * duration);
   }
   double GetNextAllowedSeconds() const { return mNextAllowedSeconds; }

private:
   double mNextAllowedSeconds = -1e300;
};
} // namespace Quilmore

#endif
