/*
 * Supplies the peer interface's empty destructor and a default of no parent window.
 */
#include "refinable/QuilPeer.h"

namespace Quilmore
{
QuilPeer::~QuilPeer() {}

wxWindow* QuilPeer::GetParentWindowForChildren()
{
   return nullptr;
}

} // namespace Quilmore
