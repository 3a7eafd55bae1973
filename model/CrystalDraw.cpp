// The crystal's OpenGL drawing. The drawing library provides this body;
// until it does, a crystal records nothing into its display list.
#include "model/Crystal.h"

namespace Quilmore
{
void Crystal::GLInitDisplayList(bool, REAL, REAL, REAL, REAL, REAL, REAL) const {}
} // namespace Quilmore
