#ifndef QUILMORE_FOUNDATIONS_GENERAL_H
#define QUILMORE_FOUNDATIONS_GENERAL_H

namespace Quilmore
{
// The floating type of every model value: single precision keeps the
// structure-factor and profile arrays small on the hot path.
typedef float REAL;
} // namespace Quilmore

#endif
