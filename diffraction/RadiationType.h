#ifndef QUILMORE_DIFFRACTION_RADIATIONTYPE_H
#define QUILMORE_DIFFRACTION_RADIATIONTYPE_H

// The kind of radiation of a data set, where the diffraction code names it;
// defined with the model (the scattering powers need it too).
#include "model/RadiationType.h"

#endif
