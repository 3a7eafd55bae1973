/*
 * Gives the registry window interface its empty, out-of-line destructor.
 */
#include "refinable/QuilRegistryPeer.h"

namespace Quilmore
{
QuilRegistryPeer::~QuilRegistryPeer() {}

} // namespace Quilmore
