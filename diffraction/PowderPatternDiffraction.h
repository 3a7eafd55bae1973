#ifndef QUILMORE_DIFFRACTION_POWDERPATTERNDIFFRACTION_H
#define QUILMORE_DIFFRACTION_POWDERPATTERNDIFFRACTION_H

#include <string>

#include "diffraction/PowderPatternComponent.h"
#include "diffraction/ScatteringCorr.h"
#include "diffraction/ScatteringData.h"
#include "diffraction/TextureMarchDollase.h"
#include "foundations/General.h"
#include "foundations/QuilMatrix.h"
#include "foundations/QuilVector.h"
#include "refinable/RefObjOpt.h"
#include "refinable/RefinableObjClock.h"

namespace Quilmore
{
// The shapes of a phase's reflection profiles ("Profile Type"); only the
// first three are offered.
enum ReflectionProfileType
{
   PROFILE_GAUSSIAN = 0,
   PROFILE_LORENTZIAN = 1,
   PROFILE_PSEUDO_VOIGT = 2,
   PROFILE_PSEUDO_VOIGT_FINGER_COX_JEPHCOAT = 3,
   PEARSON_VII = 4
};

// The profiles at offsets x (radians of 2theta) from the peak, of full
// width at half maximum fwhm (radians); both have unit area over x.
QuilVector<REAL> GaussianProfile(QuilVector<REAL> x, REAL fwhm);
QuilVector<REAL> LorentzianProfile(QuilVector<REAL> x, REAL fwhm);

// The contribution of one crystal to a powder pattern: the reflections of
// the crystal up to the pattern's last 2theta, merged with their
// multiplicities, their intensities
//    I = |F|^2 x multiplicity x Lorentz x polarisation (X-ray only)
//        x slit aperture x texture (when it has a phase),
// spread over the grid with profiles whose width follows
//    FWHM^2 = U theta^2 + V theta + W   (theta the Bragg angle, radians)
// and whose shape is Gaussian, Lorentzian or pseudo-Voigt with
// eta = Eta0 + Eta1 x 2theta, held within [0, 1].
//
// Every profile extends +-5 FWHM of the last point of the pattern (+-2.5
// during an optimisation) and is placed on the point of the reflection's
// corrected 2theta; a tube doublet places each reflection twice.
// Reflections closer than 0.0001 rad in theta are drawn as one.
//
// The phase needs a crystal (SetCrystal) and a parent pattern
// (PowderPattern::AddPowderPatternComponent): without them every
// computation throws QuilmoreException. Its reflections are made by
// Prepare, and made anew when the crystal, the wavelength or the parent's
// grid changes.
class PowderPatternDiffraction : public ScatteringData, virtual public PowderPatternComponent
{
public:
   // No crystal, no reflection; scalable; pseudo-Voigt; f'' ignored.
   PowderPatternDiffraction();
   // The profile settings of old, reading the radiation and grid of old's
   // parent without joining its components; no crystal, no texture phase.
   PowderPatternDiffraction(const PowderPatternDiffraction& old);
   PowderPatternDiffraction& operator=(const PowderPatternDiffraction&) = delete;
   ~PowderPatternDiffraction() override;
   PowderPatternDiffraction* CreateCopy() const override;
   const std::string& GetClassName() const override;

   void SetParentPowderPattern(PowderPattern& parent) override;
   const QuilVector<REAL>& GetPowderPatternCalc() const override;
   // The parent pattern's radiation.
   const Radiation& GetRadiation() const override;
   // Every reflection up to the parent's 2theta max, one per set of
   // equivalents with its multiplicity.
   virtual void GenHKLFullSpace();
   using ScatteringData::GenHKLFullSpace;
   void CalcPowderPattern() const override;
   virtual void CalcIhkl() const;
   // Makes the reflections anew when the space group, the cell, the
   // wavelength or the parent's grid changed.
   void Prepare() override;
   virtual void InitOptions();
   void GetBraggLimits(const QuilVector<long>*& min, const QuilVector<long>*& max) const override;
   void SetMaxSinThetaOvLambda(REAL max) override;
   // allowApproximations halves the profiles' extent (and selects the fast
   // structure factors).
   void BeginOptimization(bool allowApproximations = false, bool enableRestraints = false) override;
   void EndOptimization() override;
   // The phase's window, through the peer factory.
   QuilPeer* WXCreate(wxWindow* parent) override;
   // The "PowderPatternCrystal" element of the object file
   // (persistence/PowderPatternDiffractionXML.cpp): name, crystal (by
   // name), f'' flag, profile option and parameters, Global Biso and the
   // texture's phases.
   void XMLOutput(std::ostream& os, int indent = 0) const override;
   void XMLInput(std::istream& is, const XMLQuilTag& tag) override;

   void CalcIntensityCorr() const;
   void CalcPowderReflProfile() const;
   // Read-only views of the results, computed first when out of date.
   const QuilVector<REAL>& GetIhkl() const;
   const QuilMatrix<REAL>& GetReflectionProfiles() const;
   long GetProfileHalfWidthPoints() const;
   const QuilVector<REAL>& GetIntensityCorr() const;
   // FWHM (radians of 2theta) at the Bragg angle theta (radians).
   REAL GetFWHM(REAL theta) const;
   // eta at 2theta (radians), within [0, 1].
   REAL GetEta(REAL twoTheta) const;
   TextureMarchDollase& GetTexture() { return mCorrTextureMarchDollase; }
   const TextureMarchDollase& GetTexture() const { return mCorrTextureMarchDollase; }
   RefObjOpt& GetProfileTypeOption() { return mReflectionProfileType; }

private:
   // The option "Profile Type" alone (a copy makes no parameter).
   void InitProfileTypeOption();
   // The profile of one reflection, row i of the profile matrix.
   void CalcReflectionProfile(long i, const QuilVector<REAL>& baseOffsets, REAL twoThetaMin,
                              REAL step) const;
   // The points of the reflections' corrected positions (and the tube's
   // lines).
   void CalcReflectionPoints(const PowderPattern& parent) const;
   // Adds weight x profile row at point (placement of the pattern).
   void PlaceProfile(const REAL* row, long point, REAL weight, REAL* calc, long nbPoint) const;

   RefinableObjClock mClockProfilePar;
   mutable RefinableObjClock mClockIntensityCorr;
   mutable RefinableObjClock mClockProfileCalc;
   mutable RefinableObjClock mClockIhklCalc;
   RefObjOpt mReflectionProfileType;
   REAL mProfileCutoffFWHM;
   REAL mU, mV, mW; // rad^2
   REAL mEta0, mEta1;
   mutable QuilVector<REAL> mIntensityCorr;
   LorentzCorr mCorrLorentz;
   PolarizationCorr mCorrPolar;
   PowderSlitApertureCorr mCorrSlitAperture;
   TextureMarchDollase mCorrTextureMarchDollase;
   mutable QuilVector<REAL> mIhklCalc;
   // One row per reflection, 2 mProfileHalfWidthPoints + 1 columns.
   mutable QuilMatrix<REAL> mReflectionProfile;
   mutable long mProfileHalfWidthPoints;
   mutable QuilVector<long> mBraggLimitMin;
   mutable QuilVector<long> mBraggLimitMax;
   // Work of the profiles: the offsets of the profile points, k x step.
   mutable QuilVector<REAL> mProfileOffsets;
   // The point of each reflection's corrected 2theta, and for a tube the
   // points of its two lines, kept with the profiles: a trial that moves
   // only atoms places the profiles without computing a position.
   mutable QuilVector<long> mReflectionPoint;
   // For each reflection, the first reflection after the group it starts
   // (reflections within 0.0001 rad in theta of it), kept with the profiles.
   mutable QuilVector<long> mReflectionGroupEnd;
   mutable QuilVector<long> mReflectionPointAlpha1;
   mutable QuilVector<long> mReflectionPointAlpha2;
   // The doublet the line points were computed for (the radiation's
   // difference and ratio carry no clock).
   mutable REAL mPointsDeltaLambda;
   mutable REAL mPointsRatio;
};
} // namespace Quilmore

#endif
