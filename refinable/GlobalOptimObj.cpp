#include "refinable/GlobalOptimObj.h"

#include <atomic>

namespace Quilmore
{
namespace
{
// Installed once by the GUI start-up; read by WXCreate on the GUI thread.
std::atomic<QuilOptimizationObjPeerFactory*> gOptimizationObjPeerFactory{nullptr};
} // namespace

QuilOptimizationObjPeer::~QuilOptimizationObjPeer() = default;

QuilMonteCarloObjPeer::~QuilMonteCarloObjPeer() = default;

QuilOptimizationObjPeerFactory::~QuilOptimizationObjPeerFactory() = default;

QuilMonteCarloObjPeer* QuilOptimizationObjPeerFactory::CreateMonteCarloObjPeer(wxWindow*,
                                                                               MonteCarloObj&)
{
   return nullptr;
}

QuilOptimizationObjPeerFactory* GetQuilOptimizationObjPeerFactory()
{
   return gOptimizationObjPeerFactory.load();
}

void SetQuilOptimizationObjPeerFactory(QuilOptimizationObjPeerFactory* factory)
{
   gOptimizationObjPeerFactory.store(factory);
}

ObjRegistry<OptimizationObj>& GetOptimizationObjRegistry()
{
   // Never destroyed: optimisers that die late in the process still leave it.
   static ObjRegistry<OptimizationObj>* const registry =
       new ObjRegistry<OptimizationObj>("List of all Optimization objects");
   return *registry;
}

ObjRegistry<OptimizationObj>& gOptimizationObjRegistry = GetOptimizationObjRegistry();

} // namespace Quilmore
