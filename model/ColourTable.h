#ifndef QUILMORE_MODEL_COLOURTABLE_H
#define QUILMORE_MODEL_COLOURTABLE_H

#include <string>

#include "foundations/General.h"

namespace Quilmore
{
// A named display colour shared by scatterers and scattering powers.
struct ColourTableEntry
{
   const char* name; // the empty name ends the table
   float red;        // 0..1
   float green;
   float blue;
};

// The 130 named colours, then the end entry.
extern const ColourTableEntry gColourTable[];

// Copies the colour of the first entry named exactly colourName (case
// matters) into rgb[0..2]; false when the table has no such name.
bool FindColourRGB(const std::string& colourName, REAL* rgb);

// The colour of colourName into rgb[0..2]; a name missing from the table
// gives white and the console line "Could not find colour:" + colourName +
// " for " + ownerKind + " " + ownerName.
void InitRGBColourFromTable(const std::string& colourName, REAL* rgb, const std::string& ownerKind,
                            const std::string& ownerName);
} // namespace Quilmore

#endif
