// The molecule's OpenGL drawing and POV-Ray comment. The drawing library
// provides the display list; until it does, a molecule records nothing.
#include "foundations/Debug.h"
#include "model/ZScatterer.h"

namespace Quilmore
{
std::ostream& ZScatterer::POVRayDescription(std::ostream& os, bool) const
{
   DebugMessage(5, "ZScatterer::POVRayDescription()");
   UpdateScattCompList();
   os << "// Description of ZScatterer :" << GetName() << std::endl;
   return os;
}

void ZScatterer::GLInitDisplayList(bool, REAL, REAL, REAL, REAL, REAL, REAL, bool) const {}
} // namespace Quilmore
