#ifndef QUILMORE_DIFFRACTION_SCATTERINGCORR_H
#define QUILMORE_DIFFRACTION_SCATTERINGCORR_H

#include <string>

#include "foundations/General.h"
#include "foundations/QuilVector.h"
#include "refinable/RefinableObjClock.h"

namespace Quilmore
{
class ScatteringData;

// A vector of multiplicative intensity corrections, one per reflection of
// one data set, recomputed only when its inputs changed (the data's theta,
// and for the polarisation the beam's polarisation rate). A crystalline
// phase of a powder pattern holds one of each and multiplies them into its
// intensities.
class ScatteringCorr
{
public:
   // Bound to the data for its whole life; the data is not owned.
   explicit ScatteringCorr(const ScatteringData& scattData);
   ScatteringCorr(const ScatteringCorr&) = delete;
   ScatteringCorr& operator=(const ScatteringCorr&) = delete;
   virtual ~ScatteringCorr();
   virtual const std::string& GetName() const = 0;
   virtual const std::string& GetClassName() const = 0;
   // Brings the factors up to date, then returns them.
   const QuilVector<REAL>& GetCorr() const;
   // Clicked at each recomputation of the factors.
   const RefinableObjClock& GetClockCorr() const { return mClockCorrCalc; }

protected:
   virtual void CalcCorr() const = 0;
   // The data's theta has changed since the factors were computed.
   bool IsThetaNewer() const;
   // The factors as a function of theta (radians) alone, recomputed when
   // theta changed.
   void CalcCorrFromTheta(double (*factor)(double theta)) const;

   const ScatteringData* mpData;
   mutable QuilVector<REAL> mCorr;
   mutable RefinableObjClock mClockCorrCalc;
};

// The Lorentz factor 1 / sin(2 theta).
class LorentzCorr : public ScatteringCorr
{
public:
   explicit LorentzCorr(const ScatteringData& scattData);
   ~LorentzCorr() override;
   const std::string& GetName() const override;
   const std::string& GetClassName() const override;

protected:
   void CalcCorr() const override;
};

// The polarisation factor (1 + A cos^2 2theta) / (1 + A) of the scattering
// angle 2 theta, with A = (1 - f) / (1 + f) from the linear polarisation rate
// f of the data's radiation: an unpolarised beam gives Thomson's
// (1 + cos^2 2theta) / 2, a fully polarised one 1.
class PolarizationCorr : public ScatteringCorr
{
public:
   explicit PolarizationCorr(const ScatteringData& scattData);
   ~PolarizationCorr() override;
   const std::string& GetName() const override;
   const std::string& GetClassName() const override;

protected:
   // A rate of -1 has no factor: QuilmoreException.
   void CalcCorr() const override;

private:
   mutable REAL mPolarAfactor; // A of the last computation
};

// The slit-aperture factor 1 / sin(theta).
class PowderSlitApertureCorr : public ScatteringCorr
{
public:
   explicit PowderSlitApertureCorr(const ScatteringData& scattData);
   ~PowderSlitApertureCorr() override;
   const std::string& GetName() const override;
   const std::string& GetClassName() const override;

protected:
   void CalcCorr() const override;
};
} // namespace Quilmore

#endif
