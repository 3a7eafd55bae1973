#ifndef QUILMORE_DIFFRACTION_SCATTERINGDATA_H
#define QUILMORE_DIFFRACTION_SCATTERINGDATA_H

#include "diffraction/RadiationType.h"
#include "foundations/General.h"
#include "foundations/QuilVector.h"
#include "refinable/RefParType.h"
#include "refinable/RefinableObj.h"

namespace Quilmore
{
// Parameter types of the diffraction data: "Scattering Data" (with
// "Profile", "Correction" and "Background" below it), "Scale Factor" and
// "Radiation" (with "Wavelength") below the root.
extern RefParType* const gpRefParTypeScatteringData;
extern RefParType* const gpRefParTypeScaleFactor;
extern RefParType* const gpRefParTypeProfile;
extern RefParType* const gpRefParTypeProfileType;
extern RefParType* const gpRefParTypeProfileWidth;
extern RefParType* const gpRefParTypeProfileAsymmetry;
extern RefParType* const gpRefParTypeCorrection;
extern RefParType* const gpRefParTypeCorrIntensities;
extern RefParType* const gpRefParTypeCorrAbsorption;
extern RefParType* const gpRefParTypeCorrPolarization;
extern RefParType* const gpRefParTypeCorrExtinction;
extern RefParType* const gpRefParTypeCorrReflPositions;
extern RefParType* const gpRefParTypeBackground;
extern RefParType* const gpRefParTypeRadiation;
extern RefParType* const gpRefParTypeWavelength;

// The abstract base of every data set whose structure factors are computed
// (single-crystal data, crystalline phases of powder patterns). Here: the
// reflection list as the scattering powers read it, indices h, k, l and
// sin(theta)/lambda per reflection, with the radiation kind and wavelength
// supplied by the concrete data set.
class ScatteringData : virtual public RefinableObj
{
public:
   ScatteringData();
   ScatteringData(const ScatteringData&) = delete;
   ScatteringData& operator=(const ScatteringData&) = delete;
   ~ScatteringData() override;

   long GetNbRefl() const { return mNbRefl; }
   // Miller indices, whole numbers held as REAL.
   const QuilVector<REAL>& GetH() const { return mH; }
   const QuilVector<REAL>& GetK() const { return mK; }
   const QuilVector<REAL>& GetL() const { return mL; }
   // sin(theta)/lambda of every reflection, 1/Angstrom.
   const QuilVector<REAL>& GetSinThetaOverLambda() const { return mSinThetaLambda; }
   virtual RadiationType GetRadiationType() const = 0;
   // Wavelengths in Angstrom; the first is the one in use.
   virtual QuilVector<REAL> GetWavelength() const = 0;

protected:
   long mNbRefl;
   QuilVector<REAL> mH;
   QuilVector<REAL> mK;
   QuilVector<REAL> mL;
   QuilVector<REAL> mSinThetaLambda; // 1/Angstrom
};
} // namespace Quilmore

#endif
