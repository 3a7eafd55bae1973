#ifndef QUILMORE_REFINABLE_GLOBALOPTIMOBJ_H
#define QUILMORE_REFINABLE_GLOBALOPTIMOBJ_H

// The global optimisation module: the optimisers (OptimizationObj and its
// one concrete subclass MonteCarloObj), the process-wide list of the
// optimisers made for the user, and the model's view of the optimiser
// windows with the hook through which the GUI makes them.

#include "refinable/MonteCarloObj.h"
#include "refinable/ObjRegistry.h"
#include "refinable/OptimizationObj.h"
#include "refinable/QuilPeer.h"

namespace Quilmore
{
class RefinableObj;

// The model's view of an optimiser's window (the GUI's WXOptimizationObj):
// besides the refresh and enable of every peer, it shows one row per
// refined object and per cost function. Called on the GUI thread (menu
// commands, file loading). QuilPeer is a virtual base, as for the registry
// window, so that the GUI's window class holds a single QuilPeer.
class QuilOptimizationObjPeer : public virtual QuilPeer
{
public:
   ~QuilOptimizationObjPeer() override;
   // A read-only row "Optimized object:" with the object's class and name.
   virtual void AddRefinedObject(RefinableObj& obj) = 0;
   // A row bound to the weight just stored (the optimiser's last used
   // entry of its weight array).
   virtual void AddCostFunction(RefinableObj& obj, int costFunctionId) = 0;
};

// The window of a MonteCarloObj (the GUI's WXMonteCarloObj). The optimiser
// part is a virtual base, so that the window of a MonteCarloObj is also the
// window of an OptimizationObj once.
class QuilMonteCarloObjPeer : public virtual QuilOptimizationObjPeer
{
public:
   ~QuilMonteCarloObjPeer() override;
   // Refreshes the trial-count field from the count that the run
   // decrements; called from the run's thread.
   virtual void UpdateDisplayNbTrial() = 0;
};

// The hook through which MonteCarloObj::WXCreate makes its window, in the
// way QuilPeerFactory serves the refinable objects: the GUI installs it at
// start-up; with none installed (the library alone, the tests) no window is
// made. Called on the GUI thread.
class QuilOptimizationObjPeerFactory
{
public:
   virtual ~QuilOptimizationObjPeerFactory();
   // The default makes no window.
   virtual QuilMonteCarloObjPeer* CreateMonteCarloObjPeer(wxWindow* parent,
                                                          MonteCarloObj& optimizer);
};

// The installed factory, or null (the default); not owned.
QuilOptimizationObjPeerFactory* GetQuilOptimizationObjPeerFactory();
void SetQuilOptimizationObjPeerFactory(QuilOptimizationObjPeerFactory* factory);

// "List of all Optimization objects": every optimiser made for the user;
// its window is the "Global Optimization" page of the main window. Made at
// its first use and never destroyed, so that an optimiser that dies late
// still leaves it; it never deletes the optimisers. Code that runs during
// start-up (static initialisation) uses the accessor.
ObjRegistry<OptimizationObj>& GetOptimizationObjRegistry();
extern ObjRegistry<OptimizationObj>& gOptimizationObjRegistry;

} // namespace Quilmore

#endif
