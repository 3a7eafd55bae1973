#ifndef QUILMORE_REFINABLE_OPTIMIZATIONPARLIST_H
#define QUILMORE_REFINABLE_OPTIMIZATIONPARLIST_H

#include "refinable/RefinableObj.h"

namespace Quilmore
{
class OptimizationObj;

// The parameter list of an optimiser: a RefinableObj that points at the
// parameters of the refined objects (it owns none) and keeps the run's
// saved sets. It also lets the optimiser hear of the death of the objects
// it points at without owning them (the refined objects and those of its
// cost functions), through the back-links every RefinableObj keeps: each
// such object is listed as a client of this list, so its destructor
// deregisters itself here, and this list tells the optimiser.
class OptimizationParList : public RefinableObj
{
public:
   explicit OptimizationParList(OptimizationObj& optimizer);
   ~OptimizationParList() override;

   // From now on, the destruction of obj is reported to the optimiser
   // (once, however often obj is watched).
   void WatchDestructionOf(RefinableObj& obj);
   // Forgets every watched object without telling the optimiser: the
   // optimiser is being destroyed.
   void StopWatching();

   // A watched object leaves: it is being destroyed (the optimiser never
   // deregisters one itself). The optimiser forgets it.
   void DeRegisterClient(RefinableObj& client) const override;

private:
   OptimizationObj* mOptimizer;
};
} // namespace Quilmore

#endif
