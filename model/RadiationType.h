#ifndef QUILMORE_MODEL_RADIATIONTYPE_H
#define QUILMORE_MODEL_RADIATIONTYPE_H

namespace Quilmore
{
// The kind of radiation of a data set (the values files store). It lives
// with the model, below the diffraction code, because the scattering powers
// answer for one kind: the model includes nothing of the diffraction folder,
// which builds on it.
enum RadiationType
{
   RADIATION_NEUTRON = 0,
   RADIATION_XRAY = 1,
   RADIATION_ELECTRON = 2
};
} // namespace Quilmore

#endif
