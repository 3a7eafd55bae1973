#ifndef QUILMORE_REFINABLE_MONTECARLOOBJRUN_H
#define QUILMORE_REFINABLE_MONTECARLOOBJRUN_H

// What the parts of a MonteCarloObj run share (the frame, the two
// algorithms, the history file and the periodic saves): the state of one
// run of Optimize, the accept codes and the schedule rules common to both
// algorithms. Used only by the MonteCarloObj*.cpp files.

#include <cmath>
#include <fstream>

#include "foundations/Chronometer.h"
#include "foundations/General.h"
#include "foundations/Random.h"
#include "refinable/DisplayRefreshPacer.h"
#include "refinable/MonteCarloObj.h"

namespace Quilmore
{
namespace MonteCarloRun
{
// (r + 1) / 32767 of the acceptance tests is computed as (r + 1) times this.
constexpr double kInverseRandMax = 1.0 / 32767;

// A status line (annealing) or world display (tempering) every 3000 trials.
constexpr long kStatusInterval = 3000;

// Accept codes of a trial, for the history file and the periodic saves.
constexpr int kRejected = 0;
constexpr int kAccepted = 1;
constexpr int kNewBest = 2;

inline REAL SquareRootOfProduct(REAL a, REAL b)
{
   return static_cast<REAL>(std::sqrt(static_cast<double>(a) * static_cast<double>(b)));
}

inline REAL ClampToLimits(double value, REAL minValue, REAL maxValue)
{
   REAL clamped = static_cast<REAL>(value);
   if (clamped > maxValue) clamped = maxValue;
   if (clamped < minValue) clamped = minValue;
   return clamped;
}

// The "Smart" rule: the value times highFactor when more than 30 % of the
// trials were accepted, times lowFactor below 10 %.
inline double SmartStep(double value, double acceptanceRatio, double highFactor, double lowFactor)
{
   if (acceptanceRatio > 0.3) value *= highFactor;
   if (acceptanceRatio < 0.1) value *= lowFactor;
   return value;
}

// "Smart" amplitude: doubled above 30 % acceptance, halved below 10 %,
// kept within the limits.
inline REAL SmartAmplitude(REAL amplitude, double acceptanceRatio, REAL minValue, REAL maxValue)
{
   return ClampToLimits(SmartStep(amplitude, acceptanceRatio, 2, 0.5), minValue, maxValue);
}
} // namespace MonteCarloRun

// The state of one run of Optimize.
struct MonteCarloObj::RunState
{
   RunState(long& callerNbTrial, bool silentRun, REAL goalCost)
       : nbTrial(callerNbTrial), nbTrialAtEntry(callerNbTrial), silent(silentRun),
         finalCost(goalCost)
   {
   }
   // The caller's count, decremented after every trial.
   long& nbTrial;
   // N: the length of the run; the loops use it, not the live count.
   const long nbTrialAtEntry;
   const bool silent;
   const REAL finalCost;
   std::ofstream history;
   // Started at the start of the run (and by an annealing retry).
   Chronometer stopwatch;
   // Stopwatch reading at the last periodic save, whole seconds.
   long lastSaveSeconds = 0;
   // Annealing: acceptances since the last status line and since the last
   // schedule update; trials since the last new best (or return to it).
   long statusCount = 0;
   long scheduleCount = 0;
   long trialsSinceBest = 0;
   // The set "MonteCarloObj:Best parameters" of this run exists.
   bool hasBestSet = false;
   // The best configuration found before an annealing retry or a tempering
   // restart from a random configuration: a flag, not the sign of the
   // cost, tells whether there is one (costs may be 0 or negative).
   bool hasKeptBest = false;
   REAL keptBestCost = 0;
   long keptBestSetIndex = -1;
   // The windows' refreshes at new best configurations, and a new best
   // that is not shown yet because the last refresh was too recent.
   DisplayRefreshPacer displayPacer;
   bool hasNewBestNotShown = false;
};

// Called at every trial: defined here, so that the algorithms inline them.
inline bool MonteCarloObj::IsAccepted(REAL cost, REAL referenceCost, REAL temperature)
{
   if (cost < referenceCost) return true;
   const int draw = QuilRand();
   // A cost that is not a number fails both comparisons: rejected.
   return std::log((draw + 1) * MonteCarloRun::kInverseRandMax) <
          -(static_cast<double>(cost) - static_cast<double>(referenceCost)) / temperature;
}

inline bool MonteCarloObj::StopIsDue(const RunState& run) const
{
   // An object destroyed during the run asks for the stop too.
   return mBestCost < run.finalCost || mStopAfterCycle.load(std::memory_order_relaxed);
}

} // namespace Quilmore

#endif
