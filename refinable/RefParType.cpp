#include "refinable/RefParType.h"

#include "foundations/Debug.h"

namespace Quilmore
{
namespace
{
RefParType gRefParTypeQuilmoreRoot("Quilmore++");
}
// Constant-initialised: the address of a static object, usable by other
// modules' start-up code that hangs its types below the root.
extern RefParType* const gpRefParTypeQuilmore = &gRefParTypeQuilmoreRoot;

RefParType::RefParType(const std::string& name) : mpParent(nullptr), mName(name) {}

RefParType::RefParType(const RefParType* parent, const std::string& name)
    : mpParent(parent), mName(name)
{
}

RefParType::~RefParType() {}

bool RefParType::IsDescendantFromOrSameAs(const RefParType* type) const
{
   // Walk up iteratively: the tree is shallow, but a loop keeps the debug
   // message per node and needs no recursion.
   for (const RefParType* node = this; node != nullptr; node = node->mpParent)
   {
      DebugMessage(1, "RefParType::IsDescendantFromOrSameAs(RefParType*): "
                          << static_cast<const void*>(node) << " : "
                          << static_cast<const void*>(node->mpParent));
      if (node == type) return true;
   }
   return false;
}

} // namespace Quilmore
