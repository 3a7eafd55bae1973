#ifndef QUILMORE_PERSISTENCE_XMLDEGREES_H
#define QUILMORE_PERSISTENCE_XMLDEGREES_H

#include <string>

#include "foundations/General.h"

namespace Quilmore
{
// The 2theta values that the powder elements write outside "Par" elements
// (the grid, the excluded regions, the background points) are held in
// radians and written in degrees. Each text is the shortest, from 6
// significant digits up, that the reader's conversion turns back into the
// radians held, so that a save and a load change no value; the readers
// convert exactly as the importers of the same values do, so that an
// imported value is written as its file gave it.

// The pattern's grid and excluded regions: degrees x pi/180 in double, then
// rounded to REAL (as the pattern importers convert).
std::string XMLDegreesText(REAL radians);
// False when the text is not one finite number or the angle lies beyond
// the range of a REAL.
bool RadiansFromXMLDegrees(const char* first, const char* last, REAL& radians);
bool RadiansFromXMLDegrees(const std::string& text, REAL& radians);

// The background points: the degrees read as a REAL times 0.017453292 in
// REAL (as the background importer converts). A few REAL values in radians
// are the product of no REAL in degrees; they are written as the nearest
// one that is.
std::string XMLBackgroundDegreesText(REAL radians);
bool RadiansFromXMLBackgroundDegrees(const char* first, const char* last, REAL& radians);
} // namespace Quilmore

#endif
