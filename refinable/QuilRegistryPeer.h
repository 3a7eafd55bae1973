#ifndef QUILMORE_REFINABLE_QUILREGISTRYPEER_H
#define QUILMORE_REFINABLE_QUILREGISTRYPEER_H

#include "refinable/QuilPeer.h"

namespace Quilmore
{
// The model's view of a registry window (the GUI's WXRegistry): it lists the
// peers of the registry's objects, one under the other, and follows the
// registry as objects come and go. The registry calls these on the GUI
// thread; its destructor calls the registry's WXNotifyDelete. QuilPeer is a
// virtual base, so that a window that is also a peer of another kind holds
// one QuilPeer and is found from it by dynamic_cast.
class QuilRegistryPeer : public virtual QuilPeer
{
public:
   ~QuilRegistryPeer() override;
   // Shows an object's peer, made by the object's WXCreate with this
   // window (GetParentWindowForChildren) as parent.
   virtual void AddWXQuilObj(QuilPeer* objectPeer) = 0;
   // Takes an object's peer out of the window and destroys it (the peer's
   // destruction tells its object).
   virtual void RemoveWXQuilObj(QuilPeer* objectPeer) = 0;
};

} // namespace Quilmore

#endif
