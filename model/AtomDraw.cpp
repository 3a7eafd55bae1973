// The atom's OpenGL and POV-Ray drawing. The drawing library provides these
// bodies; until it does, an atom draws and writes nothing.
#include "model/Atom.h"

namespace Quilmore
{
std::ostream& Atom::POVRayDescription(std::ostream& os, bool) const
{
   return os;
}

void Atom::GLInitDisplayList(bool, REAL, REAL, REAL, REAL, REAL, REAL, bool) const {}
} // namespace Quilmore
