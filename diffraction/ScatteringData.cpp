#include "diffraction/ScatteringData.h"

#include "foundations/Debug.h"

namespace Quilmore
{
namespace
{
RefParType gRefParTypeScatteringData(gpRefParTypeQuilmore, "Scattering Data");
RefParType gRefParTypeScaleFactor(gpRefParTypeQuilmore, "Scale Factor");
RefParType gRefParTypeProfile(&gRefParTypeScatteringData, "Profile");
RefParType gRefParTypeProfileType(&gRefParTypeProfile, "Type");
RefParType gRefParTypeProfileWidth(&gRefParTypeProfile, "Width");
RefParType gRefParTypeProfileAsymmetry(&gRefParTypeProfile, "Asymmetry");
RefParType gRefParTypeCorrection(&gRefParTypeScatteringData, "Correction");
RefParType gRefParTypeCorrIntensities(&gRefParTypeCorrection, "Intensities");
RefParType gRefParTypeCorrAbsorption(&gRefParTypeCorrIntensities, "Absorption");
RefParType gRefParTypeCorrPolarization(&gRefParTypeCorrIntensities, "Polarization");
RefParType gRefParTypeCorrExtinction(&gRefParTypeCorrIntensities, "Extinction");
RefParType gRefParTypeCorrReflPositions(&gRefParTypeCorrection, "Reflections Positions");
RefParType gRefParTypeBackground(&gRefParTypeScatteringData, "Background");
RefParType gRefParTypeRadiation(gpRefParTypeQuilmore, "Radiation");
RefParType gRefParTypeWavelength(&gRefParTypeRadiation, "Wavelength");
} // namespace

// Constant-initialised addresses, usable by any module's start-up code.
extern RefParType* const gpRefParTypeScatteringData = &gRefParTypeScatteringData;
extern RefParType* const gpRefParTypeScaleFactor = &gRefParTypeScaleFactor;
extern RefParType* const gpRefParTypeProfile = &gRefParTypeProfile;
extern RefParType* const gpRefParTypeProfileType = &gRefParTypeProfileType;
extern RefParType* const gpRefParTypeProfileWidth = &gRefParTypeProfileWidth;
extern RefParType* const gpRefParTypeProfileAsymmetry = &gRefParTypeProfileAsymmetry;
extern RefParType* const gpRefParTypeCorrection = &gRefParTypeCorrection;
extern RefParType* const gpRefParTypeCorrIntensities = &gRefParTypeCorrIntensities;
extern RefParType* const gpRefParTypeCorrAbsorption = &gRefParTypeCorrAbsorption;
extern RefParType* const gpRefParTypeCorrPolarization = &gRefParTypeCorrPolarization;
extern RefParType* const gpRefParTypeCorrExtinction = &gRefParTypeCorrExtinction;
extern RefParType* const gpRefParTypeCorrReflPositions = &gRefParTypeCorrReflPositions;
extern RefParType* const gpRefParTypeBackground = &gRefParTypeBackground;
extern RefParType* const gpRefParTypeRadiation = &gRefParTypeRadiation;
extern RefParType* const gpRefParTypeWavelength = &gRefParTypeWavelength;

ScatteringData::ScatteringData() : mNbRefl(0)
{
   DebugMessage(5, "ScatteringData::ScatteringData()");
}

ScatteringData::~ScatteringData()
{
   DebugMessage(5, "ScatteringData::~ScatteringData()");
}
} // namespace Quilmore
