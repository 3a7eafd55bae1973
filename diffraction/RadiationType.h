#ifndef QUILMORE_DIFFRACTION_RADIATIONTYPE_H
#define QUILMORE_DIFFRACTION_RADIATIONTYPE_H

namespace Quilmore
{
// The kind of radiation of a data set (the values files store).
enum RadiationType
{
   RADIATION_NEUTRON = 0,
   RADIATION_XRAY = 1,
   RADIATION_ELECTRON = 2
};
} // namespace Quilmore

#endif
