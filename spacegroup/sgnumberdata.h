#ifndef QUILMORE_SPACEGROUP_SGNUMBERDATA_H
#define QUILMORE_SPACEGROUP_SGNUMBERDATA_H

#include "spacegroup/sgtype.h" // SgPointGroupId

// Facts held per space-group number 1..230 (generated tables).

namespace Quilmore
{
// "C1^1", "C2h^5", "Oh^10"...; null outside 1..230.
const char* SgSchoenfliesSymbol(int number);
// Point group of the number with its orientation variant (312, 321, -4m2...);
// SgPG_Undetermined outside 1..230.
SgPointGroupId SgNumberPointGroup(int number);
// Hall symbol of the number's reference setting (first setting of the
// International Tables Volume B table); null outside 1..230.
const char* SgReferenceHallSymbol(int number);
} // namespace Quilmore

#endif
