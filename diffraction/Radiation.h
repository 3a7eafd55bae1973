#ifndef QUILMORE_DIFFRACTION_RADIATION_H
#define QUILMORE_DIFFRACTION_RADIATION_H

#include <string>

#include "diffraction/RadiationType.h"
#include "foundations/General.h"
#include "foundations/QuilVector.h"
#include "refinable/RefObjOpt.h"
#include "refinable/RefinableObj.h"
#include "refinable/RefinableObjClock.h"

namespace Quilmore
{
// The spectrum of a data set's radiation.
enum WavelengthType
{
   WAVELENGTH_MONOCHROMATIC = 0,
   WAVELENGTH_XRAY_TUBE = 1,
   WAVELENGTH_MAD = 2,
   WAVELENGTH_DAFS = 3,
   WAVELENGTH_LAUE = 4
};

// The radiation of one data set: its kind (neutron or X-ray), its spectrum
// (one wavelength, or the K-alpha1/K-alpha2 doublet of a tube), the
// wavelength as the refinable parameter "Wavelength" (Angstrom; for a tube
// the intensity-weighted mean of the two lines), the doublet's wavelength
// difference and intensity ratio, and the linear polarisation rate of the
// beam.
//
// Clocks: the wavelength clock moves at every change of the wavelength
// (also through the parameter); the "Radiation" option's clock serves as
// the clock of the kind. The polarisation rate, the difference and the
// ratio carry none.
class Radiation : public RefinableObj
{
public:
   // X-ray, monochromatic, 1 Angstrom.
   Radiation();
   // The values of old, with options and a "Wavelength" parameter of its
   // own (the parameter's settings copied from old's); fresh clocks.
   Radiation(const Radiation& old);
   Radiation& operator=(const Radiation&) = delete;
   ~Radiation() override;
   const std::string& GetClassName() const override;
   // One console line: kind, spectrum and wavelength or tube.
   void Print() const override;
   // The "Radiation" element of the object file (persistence/RadiationXML.cpp):
   // kind, spectrum, polarisation rate, wavelength and, for a tube, its
   // name and K-alpha2/K-alpha1 ratio. The element's last line is left
   // open, for the owner's writer to end. A tube name the line table lacks
   // (or a ratio below 0) raises QuilmoreException naming it.
   void XMLOutput(std::ostream& os, int indent = 0) const override;
   void XMLInput(std::istream& is, const XMLQuilTag& tag) override;

   RadiationType GetRadiationType() const;
   // A neutron radiation has no polarisation: the rate becomes 0.
   void SetRadiationType(RadiationType type);
   WavelengthType GetSpectrumType() const;
   // One element, Angstrom.
   const QuilVector<REAL>& GetWavelength() const { return mWavelength; }
   // Angstrom; the spectrum, tube name, difference and ratio stay.
   void SetWavelength(REAL lambda);
   // A tube ("Cr", "Fe", "Cu", "Mo", "Ag": the K-alpha doublet with the
   // K-alpha2/K-alpha1 intensity ratio) or a single line ("CuA1"; the
   // ratio is then not used). Case is ignored. A name the line table lacks
   // throws QuilmoreException naming it, and the radiation is unchanged.
   void SetWavelength(const std::string& tubeName, REAL alpha2Alpha1Ratio);
   const std::string& GetXRayTubeName() const { return mXRayTubeName; }
   REAL GetXRayTubeDeltaLambda() const { return mXRayTubeDeltaLambda; } // Angstrom
   REAL GetXRayTubeAlpha2Alpha1Ratio() const { return mXRayTubeAlpha2Alpha1Ratio; }
   const RefinableObjClock& GetClockWavelength() const { return mClockWavelength; }
   const RefinableObjClock& GetClockRadiation() const { return mRadiationType.GetClock(); }
   // 0 unpolarised, 1 fully polarised.
   REAL GetLinearPolarRate() const { return mLinearPolarRate; }
   // A rate of -1 (whose polarisation factor A = (1 - f)/(1 + f) is
   // infinite) or a value that is not finite throws QuilmoreException and
   // keeps the old rate.
   void SetLinearPolarRate(REAL rate);

protected:
   void InitOptions();

   RefObjOpt mRadiationType;
   RefObjOpt mWavelengthType;
   QuilVector<REAL> mWavelength; // Angstrom, one element
   std::string mXRayTubeName;
   REAL mXRayTubeDeltaLambda; // lambda(K-alpha2) - lambda(K-alpha1), Angstrom
   REAL mXRayTubeAlpha2Alpha1Ratio;
   RefinableObjClock mClockWavelength;
   REAL mLinearPolarRate;

   // The window edits the polarisation rate and the tube's difference and
   // ratio in place, and clicks the wavelength clock after each edit.
   friend class WXRadiation;
};
} // namespace Quilmore

#endif
