#include "refinable/QuilPeerFactory.h"

#include <atomic>

namespace Quilmore
{
namespace
{
// Atomic so that a worker thread that asks for the factory never sees a
// half-written pointer; installation itself happens once, at GUI start-up.
std::atomic<QuilPeerFactory*> gpQuilPeerFactory{nullptr};
} // namespace

QuilPeerFactory::~QuilPeerFactory() {}

QuilPeer* QuilPeerFactory::CreateRefinableObjPeer(wxWindow*, RefinableObj&)
{
   return nullptr;
}

QuilPeer* QuilPeerFactory::CreateRefParField(wxWindow*, RefinablePar&, const std::string&, int)
{
   return nullptr;
}

QuilPeer* QuilPeerFactory::CreateOptionField(wxWindow*, int, RefObjOpt&)
{
   return nullptr;
}

QuilRegistryPeer* QuilPeerFactory::CreateRegistryWindow(wxWindow*, ObjRegistryBase&)
{
   return nullptr;
}

QuilPeer* QuilPeerFactory::CreateZAtomPeer(wxWindow*, ZAtom&)
{
   return nullptr;
}

QuilPeer* QuilPeerFactory::CreateTexturePhasePeer(wxWindow*, TexturePhaseMarchDollase&)
{
   return nullptr;
}

QuilPeerFactory* GetQuilPeerFactory()
{
   return gpQuilPeerFactory.load();
}

void SetQuilPeerFactory(QuilPeerFactory* factory)
{
   gpQuilPeerFactory.store(factory);
}

} // namespace Quilmore
