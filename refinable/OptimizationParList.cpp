#include "refinable/OptimizationParList.h"

#include <vector>

#include "refinable/OptimizationObj.h"

namespace Quilmore
{
OptimizationParList::OptimizationParList(OptimizationObj& optimizer) : mOptimizer(&optimizer)
{
   // The list borrows the parameters of the refined objects.
   SetParOwnership(false);
}

OptimizationParList::~OptimizationParList()
{
   StopWatching();
}

void OptimizationParList::WatchDestructionOf(RefinableObj& obj)
{
   // The client registry lists an object once.
   RegisterClient(obj);
}

void OptimizationParList::StopWatching()
{
   mOptimizer = nullptr;
   std::vector<RefinableObj*> watched;
   for (long i = 0; i < GetClientRegistry().GetNb(); ++i)
      watched.push_back(const_cast<RefinableObj*>(&GetClientRegistry().GetObj(i)));
   for (RefinableObj* obj : watched)
      RefinableObj::DeRegisterClient(*obj);
}

void OptimizationParList::DeRegisterClient(RefinableObj& client) const
{
   RefinableObj::DeRegisterClient(client);
   // Only the address is used: the object is past its own destructor.
   if (mOptimizer != nullptr) mOptimizer->ForgetDestroyedObject(client);
}
} // namespace Quilmore
