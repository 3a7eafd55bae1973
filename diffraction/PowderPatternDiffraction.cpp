/*
 * Calculates a crystalline phase's powder pattern by adding one peak profile per group of nearly
 * coincident reflections onto the parent's grid. CalcIhkl supplies intensities from structure
 * factors, multiplicities and corrections, while CalcPowderReflProfile supplies sampled profiles
 * and the grid point of each peak. CalcPowderPattern brings both up to date, then places the
 * weighted profiles. Each stage caches its result and compares clocks to decide whether to
 * recalculate. A parent must be set first, and Prepare must run after a change of lattice, space
 * group, wavelength or grid, because the calculation methods here do not regenerate the reflection
 * list.
 */
#include "diffraction/PowderPatternDiffraction.h"

#include <algorithm>
#include <cmath>

#include "diffraction/PowderPattern.h"
#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"
#include "refinable/RefinablePar.h"
#include "spacegroup/SpaceGroup.h"

namespace Quilmore
{
namespace
{
constexpr double kPi = 3.141592653589793;
constexpr double kRadianToDegree = 57.29577951308232;
// (pi/180)^2: U, V and W are held in rad^2 and shown in deg^2.
constexpr REAL kSquareDegree = static_cast<REAL>((kPi / 180) * (kPi / 180));
// Reflections closer than this in theta (radians) are drawn as one.
constexpr double kSameThetaReflections = 0.0001;

// The option and choice names every phase's "Profile Type" points at.
struct ProfileTypeTexts
{
   std::string name{"Profile Type"};
   std::string choices[3]{"Gaussian", "Lorentzian", "Pseudo-Voigt"};
};

// Never destroyed, because the options of the phases keep pointers to these strings and a phase
// may be destroyed late in the program's exit.
const ProfileTypeTexts& GetProfileTypeTexts()
{
   static const ProfileTypeTexts* const texts = new ProfileTypeTexts;
   return *texts;
}

// The unit-area profiles at offset x from the peak (radians), for a full
// width at half maximum fwhm.
inline double GaussianValue(double x, double fwhm)
{
   const double ln2 = 0.6931471805599453;
   // At x = fwhm / 2 the exponent is -ln 2, which gives half the peak value. For fwhm = 0.002 the
   // peak is about 469.7 and the value at 0.001 about 234.9. fwhm must not be 0.
   return 2 / fwhm * std::sqrt(ln2 / kPi) * std::exp(-4 * ln2 * x * x / (fwhm * fwhm));
}

inline double LorentzianValue(double x, double fwhm)
{
   // At x = fwhm / 2 the denominator is 2, again half the peak. For fwhm = 0.002 the peak is about
   // 318.3, lower than the Gaussian's because more of the area lies in the tails.
   return 2 / (kPi * fwhm) / (1 + 4 * x * x / (fwhm * fwhm));
}
} // namespace

// x is taken by value and overwritten with the profile, so the caller's offsets stay as they are.
QuilVector<REAL> GaussianProfile(QuilVector<REAL> x, REAL fwhm)
{
   for (long i = 0; i < x.elementCount(); ++i)
      x(i) = static_cast<REAL>(GaussianValue(x(i), fwhm));
   return x;
}

QuilVector<REAL> LorentzianProfile(QuilVector<REAL> x, REAL fwhm)
{
   for (long i = 0; i < x.elementCount(); ++i)
      x(i) = static_cast<REAL>(LorentzianValue(x(i), fwhm));
   return x;
}

//------------------------------------------------------------------------------
// Construction and identity

PowderPatternDiffraction::PowderPatternDiffraction()
    : mProfileCutoffFWHM(5), mU(0), mV(0), mW(3e-5f), mEta0(0.5f), mEta1(0), mCorrLorentz(*this),
      mCorrPolar(*this), mCorrSlitAperture(*this), mCorrTextureMarchDollase(*this),
      mProfileHalfWidthPoints(0)
{
   DebugMessage(10, "PowderPatternDiffraction::PowderPatternDiffraction()");
   mIsScalable = true;
   // Comes before SetChoice, so that the option has its names and its choices when one of them is
   // selected.
   InitOptions();
   mReflectionProfileType.SetChoice(PROFILE_PSEUDO_VOIGT);
   SetIgnoreImagScattFact(true);
   AddSubRefObj(mCorrTextureMarchDollase);
}

// The corrections are built on the new object instead of copied, since they refer to the phase
// they correct. The PowderPatternComponent constructor enters the copy in the registry as a
// component in its own right.
PowderPatternDiffraction::PowderPatternDiffraction(const PowderPatternDiffraction& old)
    : RefinableObj(), PowderPatternComponent(), ScatteringData(old),
      mProfileCutoffFWHM(old.mProfileCutoffFWHM), mU(old.mU), mV(old.mV), mW(old.mW),
      mEta0(old.mEta0), mEta1(old.mEta1), mCorrLorentz(*this), mCorrPolar(*this),
      mCorrSlitAperture(*this), mCorrTextureMarchDollase(*this), mProfileHalfWidthPoints(0),
      mPointsDeltaLambda(0), mPointsRatio(0)
{
   DebugMessage(10, "PowderPatternDiffraction::PowderPatternDiffraction(&old)");
   // The copy computes on the original's grid and radiation, but the
   // pattern does not list it among its components.
   mpParentPowderPattern = old.mpParentPowderPattern;
   // The copy registers its own option object, and only then takes over the choice of the
   // original.
   InitProfileTypeOption();
   mReflectionProfileType.SetChoice(old.mReflectionProfileType.GetChoice());
   AddSubRefObj(mCorrTextureMarchDollase);
}

PowderPatternDiffraction::~PowderPatternDiffraction()
{
   DebugMessage(10, "PowderPatternDiffraction::~PowderPatternDiffraction()");
   // The window shows the option, which dies before the bases.
   WXDelete();
}

PowderPatternDiffraction* PowderPatternDiffraction::CreateCopy() const
{
   return new PowderPatternDiffraction(*this);
}

const std::string& PowderPatternDiffraction::GetClassName() const
{
   static const std::string* const className = new std::string("PowderPatternDiffraction");
   return *className;
}

QuilPeer* PowderPatternDiffraction::WXCreate(wxWindow* parent)
{
   return RefinableObj::WXCreate(parent);
}

// Called by both constructors. Init is given the addresses of the shared strings, and 3 is the
// number of entries in choices.
void PowderPatternDiffraction::InitProfileTypeOption()
{
   const ProfileTypeTexts& texts = GetProfileTypeTexts();
   mReflectionProfileType.Init(3, &texts.name, texts.choices);
   AddOption(&mReflectionProfileType);
}

void PowderPatternDiffraction::InitOptions()
{
   DebugMessage(5, "PowderPatternDiffraction::InitOptions()");
   InitProfileTypeOption();
   const struct
   {
      const char* name;
      // Points to a member of this object, so a refinement writes straight into the value that
      // GetFWHM or GetEta reads.
      REAL* value;
      REAL min, max;
      const RefParType* type;
      // Factor from the held value to the displayed one. The initial W of 3e-5 rad^2 is shown as
      // about 0.098 deg^2.
      REAL humanScale;
      // An absolute step, since U, V and Eta1 start at 0, where a step relative to the value would
      // vanish.
      REAL derivStep;
   } parameters[] = {
       {"U", &mU, -kSquareDegree, kSquareDegree, gpRefParTypeProfileWidth, 1 / kSquareDegree,
        1e-7f},
       {"V", &mV, -kSquareDegree, kSquareDegree, gpRefParTypeProfileWidth, 1 / kSquareDegree,
        1e-7f},
       {"W", &mW, 0, kSquareDegree, gpRefParTypeProfileWidth, 1 / kSquareDegree, 1e-7f},
       {"Eta0", &mEta0, 0, 1, gpRefParTypeProfileType, 1, 1e-4f},
       {"Eta1", &mEta1, -1, 1, gpRefParTypeProfileType, 1, 1e-4f},
   };
   for (const auto& p : parameters)
   {
      RefinablePar par(p.name, p.value, p.min, p.max, p.type, REFPAR_DERIV_STEP_ABSOLUTE, true,
                       true, true, false, p.humanScale);
      par.SetDerivStep(p.derivStep);
      // CalcPowderReflProfile tests this clock, so a change of a width or mixing parameter leads
      // to new profiles.
      par.AssignClock(mClockProfilePar);
      AddPar(par);
   }
}

//------------------------------------------------------------------------------
// Parent, radiation, reflections

void PowderPatternDiffraction::SetParentPowderPattern(PowderPattern& parent)
{
   mpParentPowderPattern = &parent;
}

const Radiation& PowderPatternDiffraction::GetRadiation() const
{
   // The phase has no radiation of its own. Whatever asks for it, the intensity corrections
   // included, therefore needs a parent and throws without one.
   return GetParent("PowderPatternDiffraction::GetRadiation()").GetRadiation();
}

void PowderPatternDiffraction::SetMaxSinThetaOvLambda(REAL max)
{
   ScatteringData::SetMaxSinThetaOvLambda(max);
}

void PowderPatternDiffraction::GenHKLFullSpace()
{
   DebugMessage(3, "PowderPatternDiffraction::GenHKLFullSpace():");
   const PowderPattern& parent = GetParent("PowderPatternDiffraction::GenHKLFullSpace()");
   // The reflection list is limited by theta, hence half of the grid's 2theta maximum.
   ScatteringData::GenHKLFullSpace(parent.Get2ThetaMax() * 0.5f, true);
}

void PowderPatternDiffraction::Prepare()
{
   // The list is generated again when the space group, the lattice, the wavelength or the grid is
   // newer than mClockHKL. CalcPowderReflProfile tests mClockHKL in turn, so a new list also
   // brings new profiles.
   const PowderPattern& parent = GetParent("PowderPatternDiffraction::Prepare()");
   const Crystal& crystal = GetCrystal();
   // The grid too: a new 2theta max needs a new list.
   if (crystal.GetSpaceGroup().GetClockSpaceGroup() > mClockHKL ||
       crystal.GetClockLatticePar() > mClockHKL ||
       GetRadiation().GetClockWavelength() > mClockHKL ||
       parent.GetClockPowderPatternPar() > mClockHKL)
      GenHKLFullSpace();
}

void PowderPatternDiffraction::BeginOptimization(bool allowApproximations, bool enableRestraints)
{
   // The fast mode halves the profile width but has no clock, so the profiles are marked as out of
   // date by hand. The comparison comes before the base class call, while the flag still holds the
   // previous mode.
   if (allowApproximations != mUseFastLessPreciseFunc) mClockProfileCalc.Reset();
   ScatteringData::BeginOptimization(allowApproximations, enableRestraints);
}

void PowderPatternDiffraction::EndOptimization()
{
   // Profiles made in fast mode are too short for precise use. The flag is read before the base
   // class ends the optimization.
   if (mUseFastLessPreciseFunc) mClockProfileCalc.Reset();
   ScatteringData::EndOptimization();
}

//------------------------------------------------------------------------------
// Profiles

REAL PowderPatternDiffraction::GetFWHM(REAL theta) const
{
   // Takes theta in radians. With U = V = 0 and W = 3e-5 the width is about 0.00548 rad, or 0.31
   // degrees, at every angle.
   double fwhmSquared = double(mU) * theta * theta + double(mV) * theta + mW;
   // A negative V or U can push the sum below zero. The floor corresponds to a width of 1e-5 rad
   // and keeps both the square root and the divisions by the width in the profile functions valid.
   if (fwhmSquared < 1e-10) fwhmSquared = 1e-10;
   return static_cast<REAL>(std::sqrt(fwhmSquared));
}

// Takes 2theta in radians, while GetFWHM takes theta. With Eta0 = 0.5 and Eta1 = -1, a 2theta of
// 0.8 gives -0.3, which becomes 0: a pure Gaussian.
REAL PowderPatternDiffraction::GetEta(REAL twoTheta) const
{
   // A mixing outside [0, 1] is no pseudo-Voigt.
   return std::min(1.f, std::max(0.f, mEta0 + mEta1 * twoTheta));
}

void PowderPatternDiffraction::CalcPowderReflProfile() const
{
   const PowderPattern& parent = GetParent("PowderPatternDiffraction::CalcPowderReflProfile()");
   // Brings mTheta and its clock up to date first. Tested before this call, mClockTheta could hide
   // a change of the angles.
   CalcSinThetaLambda();
   if (mClockProfileCalc > mClockProfilePar &&
       mClockProfileCalc > mReflectionProfileType.GetClock() && mClockProfileCalc > mClockTheta &&
       mClockProfileCalc > GetRadiation().GetClockWavelength() &&
       mClockProfileCalc > parent.GetClock2ThetaCorr() && mClockProfileCalc > mClockHKL &&
       mClockProfileCalc > parent.GetClockPowderPatternPar())
      return;
   DebugMessage(5, "PowderPatternDiffraction::CalcPowderReflProfile()");
   const REAL twoThetaMin = parent.Get2ThetaMin();
   const REAL step = parent.Get2ThetaStep();
   const long nbPoint = static_cast<long>(parent.GetNbPoint());
   const int profileType = mReflectionProfileType.GetChoice();
   // Both unsupported types throw before anything is resized and without a click, so a later call
   // meets the same test again.
   if (profileType == PROFILE_PSEUDO_VOIGT_FINGER_COX_JEPHCOAT)
      throw QuilmoreException("PROFILE_PSEUDO_VOIGT_FINGER_COX_JEPHCOAT Not implemented");
   if (profileType == PEARSON_VII) throw QuilmoreException("PEARSON_VII Not implemented yet");

   DebugMessage(5, "PowderPatternDiffraction::CalcPowderReflProfile():Computing Widths");
   // One half width for all, at the theta one step beyond the last point.
   const REAL thetaEnd = (twoThetaMin + static_cast<REAL>(nbPoint) * step) / 2;
   // For a cutoff of 5, a width of 0.005477 rad and a step of 0.01 degrees (0.00017453 rad) this
   // is 156.9, cut to 156 points on each side, or 313 columns. In fast mode it is 78.
   double halfWidth = mProfileCutoffFWHM * GetFWHM(thetaEnd) / step;
   if (mUseFastLessPreciseFunc) halfWidth *= 0.5;
   mProfileHalfWidthPoints = static_cast<long>(halfWidth);
   DebugMessage(5, "PowderPatternDiffraction::CalcPowderReflProfile():"
                       << "Profiles half-width="
                       << mProfileCutoffFWHM * GetFWHM(thetaEnd) * kRadianToDegree << " ("
                       << mProfileHalfWidthPoints << " points)");
   const long h = mProfileHalfWidthPoints;
   // Offsets run from -h to h steps, so column h of every profile belongs to the grid point at
   // which the reflection is placed.
   mProfileOffsets.resize(2 * h + 1);
   for (long k = -h; k <= h; ++k)
      mProfileOffsets(k + h) = static_cast<REAL>(k) * step;
   DebugMessage(5, "PowderPatternDiffraction::CalcPowderReflProfile():Computing all Profiles");
   // Every row has the same length, which lets PlaceProfile work with a single half width for all
   // reflections.
   mReflectionProfile.resize(mNbRefl, 2 * h + 1);
   for (long i = 0; i < mNbRefl; ++i)
      CalcReflectionProfile(i, mProfileOffsets, twoThetaMin, step);
   // The grid points are recalculated together with the profiles, so the early return above covers
   // both.
   CalcReflectionPoints(parent);
   mClockProfileCalc.Click();
   DebugMessage(5, "PowderPatternDiffraction::CalcPowderReflProfile():finished");
}

void PowderPatternDiffraction::CalcReflectionPoints(const PowderPattern& parent) const
{
   const Radiation& radiation = GetRadiation();
   mReflectionPoint.resize(mNbRefl);
   mReflectionGroupEnd.resize(mNbRefl);
   const REAL* theta = mTheta.rawData();
   for (long i = 0; i < mNbRefl; ++i)
   {
      // The parent converts the nominal 2theta into a grid position with its 2theta corrections
      // applied.
      mReflectionPoint(i) = parent.Get2ThetaCorrPixel(2 * theta[i]);
      // Relies on theta increasing along the list. The distance is measured from reflection i, not
      // from its neighbour: with 0.20000, 0.20006 and 0.20012 the group of the first ends before
      // the third, although each step is only 0.00006. An end is stored for every i because
      // CalcPowderPattern may start a group at any of them.
      long end = i + 1;
      while (end < mNbRefl && theta[end] <= theta[i] + kSameThetaReflections)
         ++end;
      mReflectionGroupEnd(i) = end;
   }
   // The doublet's lines at theta -+ their share of d theta = d lambda
   // tan(theta) / lambda, the first (stronger) line nearer.
   const double ratio = radiation.GetXRayTubeAlpha2Alpha1Ratio();
   // Bragg's law turns a relative change of wavelength into d theta = (d lambda / lambda)
   // tan(theta), so the two lines move further apart towards high angles.
   const double deltaLambdaOverLambda =
       radiation.GetXRayTubeDeltaLambda() / static_cast<double>(radiation.GetWavelength()(0));
   mReflectionPointAlpha1.resize(mNbRefl);
   mReflectionPointAlpha2.resize(mNbRefl);
   for (long i = 0; i < mNbRefl; ++i)
   {
      const double theta = mTheta(i);
      const double dTheta = deltaLambdaOverLambda * std::tan(theta);
      // With a ratio of 0.5 the first line lies 1/3 of dTheta below theta and the second 2/3
      // above. Weighted with their intensity shares of 2/3 and 1/3 the shifts cancel, so theta
      // remains the mean position of the doublet.
      const double theta1 = theta - ratio / (1 + ratio) * dTheta;
      const double theta2 = theta + 1 / (1 + ratio) * dTheta;
      mReflectionPointAlpha1(i) = parent.Get2ThetaCorrPixel(static_cast<REAL>(2 * theta1));
      mReflectionPointAlpha2(i) = parent.Get2ThetaCorrPixel(static_cast<REAL>(2 * theta2));
   }
   // Records the tube values behind these positions. CalcPowderPattern compares them with the
   // current ones, since the profile clock test does not look at them.
   mPointsDeltaLambda = radiation.GetXRayTubeDeltaLambda();
   mPointsRatio = radiation.GetXRayTubeAlpha2Alpha1Ratio();
}

void PowderPatternDiffraction::CalcReflectionProfile(long i, const QuilVector<REAL>& baseOffsets,
                                                     REAL twoThetaMin, REAL step) const
{
   DebugMessage(2, "PowderPatternDiffraction::CalcPowderReflProfile():Computing all Profiles: "
                   "Reflection #"
                       << i);
   const REAL theta = mTheta(i);
   const REAL twoTheta = 2 * theta;
   const double fwhm = GetFWHM(theta);
   // The profile is sampled for the reflection's own 2theta, delta above
   // the point below it.
   const long below = static_cast<long>((twoTheta - twoThetaMin) / step);
   // With a grid from 0.1 in steps of 0.01, a 2theta of 0.1234 has point 2 below it and delta =
   // 0.0034. Column h is then sampled at -0.0034 from the peak and column h + 1 at +0.0066.
   // Without delta the peak would be drawn exactly on a grid point and jump by whole steps as the
   // lattice is refined.
   const REAL delta = twoTheta - (twoThetaMin + static_cast<REAL>(below) * step);
   const long nbColumn = baseOffsets.elementCount();
   const REAL* offset = baseOffsets.rawData();
   // The matrix is addressed row by row, one row per reflection. CalcPowderPattern finds its rows
   // with the same arithmetic.
   REAL* row = mReflectionProfile.rawData() + i * nbColumn;
   switch (mReflectionProfileType.GetChoice())
   {
   case PROFILE_GAUSSIAN:
      for (long k = 0; k < nbColumn; ++k)
         row[k] = static_cast<REAL>(GaussianValue(offset[k] - delta, fwhm));
      break;
   case PROFILE_LORENTZIAN:
      for (long k = 0; k < nbColumn; ++k)
         row[k] = static_cast<REAL>(LorentzianValue(offset[k] - delta, fwhm));
      break;
   // Stands for the pseudo-Voigt, as CalcPowderReflProfile has already turned away the two
   // unsupported types.
   default:
   {
      // One mixing value and one width serve the whole row. Both parts have unit area, so their
      // mixture has it too, whatever eta is.
      const double eta = GetEta(twoTheta);
      for (long k = 0; k < nbColumn; ++k)
      {
         const double x = offset[k] - delta;
         row[k] =
             static_cast<REAL>((1 - eta) * GaussianValue(x, fwhm) + eta * LorentzianValue(x, fwhm));
      }
      break;
   }
   }
}

//------------------------------------------------------------------------------
// Intensities

void PowderPatternDiffraction::CalcIntensityCorr() const
{
   CalcSinThetaLambda();
   const bool isXRay = GetRadiation().GetRadiationType() == RADIATION_XRAY;
   const bool hasTexture = mCorrTextureMarchDollase.GetNbPhase() > 0;
   // The corrections are fetched before any clock is compared: GetCorr gives each one the chance
   // to update itself, and the tests below then see its current clock.
   const QuilVector<REAL>& lorentz = mCorrLorentz.GetCorr();
   const QuilVector<REAL>* polar = isXRay ? &mCorrPolar.GetCorr() : nullptr;
   const QuilVector<REAL>& slit = mCorrSlitAperture.GetCorr();
   const QuilVector<REAL>* texture = hasTexture ? &mCorrTextureMarchDollase.GetCorr() : nullptr;
   // The radiation's kind decides whether the polarisation enters.
   bool needRebuild = mClockIntensityCorr < mClockTheta ||
                      mClockIntensityCorr < mCorrLorentz.GetClockCorr() ||
                      mClockIntensityCorr < mCorrSlitAperture.GetClockCorr() ||
                      mClockIntensityCorr < GetRadiation().GetClockRadiation();
   if (isXRay) needRebuild = needRebuild || mClockIntensityCorr < mCorrPolar.GetClockCorr();
   if (hasTexture)
      needRebuild = needRebuild || mClockIntensityCorr < mCorrTextureMarchDollase.GetClockCorr();
   if (!needRebuild) return;
   DebugMessage(2, "PowderPatternDiffraction::CalcIntensityCorr()");
   // The product is built up in this object's own vector, starting from a copy, so the corrections
   // keep their values.
   mIntensityCorr = lorentz;
   if (polar != nullptr) mIntensityCorr *= *polar;
   mIntensityCorr *= slit;
   if (texture != nullptr) mIntensityCorr *= *texture;
   mClockIntensityCorr.Click();
   DebugMessage(2, "PowderPatternDiffraction::CalcIntensityCorr():finished");
}

void PowderPatternDiffraction::CalcIhkl() const
{
   // Structure factors and corrections are updated before their clocks are compared with that of
   // the intensities.
   CalcStructFactor();
   CalcIntensityCorr();
   if (mClockIhklCalc > mClockIntensityCorr && mClockIhklCalc > mClockStructFactor &&
       mClockIhklCalc > mClockNbReflUsed)
      return;
   DebugMessage(3, "PowderPatternDiffraction::CalcIhkl()");
   mIhklCalc.resize(mNbRefl);
   const REAL* re = mFhklCalcReal.rawData();
   const REAL* im = mFhklCalcImag.rawData();
   const int* multiplicity = mMultiplicity.rawData();
   const REAL* corr = mIntensityCorr.rawData();
   REAL* intensity = mIhklCalc.rawData();
   // |F|^2 times multiplicity times correction: F = 3 + 4i with multiplicity 8 and correction 0.5
   // gives 25 x 8 x 0.5 = 100. Entries from mNbReflUsed on are not calculated, so readers of
   // mIhklCalc have to stop there.
   for (long i = 0; i < mNbReflUsed; ++i)
      intensity[i] = (re[i] * re[i] + im[i] * im[i]) * static_cast<REAL>(multiplicity[i]) * corr[i];
   mClockIhklCalc.Click();
   DebugMessage(3, "PowderPatternDiffraction::CalcIhkl():End");
}

const QuilVector<REAL>& PowderPatternDiffraction::GetIhkl() const
{
   CalcIhkl();
   return mIhklCalc;
}

const QuilVector<REAL>& PowderPatternDiffraction::GetIntensityCorr() const
{
   CalcIntensityCorr();
   return mIntensityCorr;
}

const QuilMatrix<REAL>& PowderPatternDiffraction::GetReflectionProfiles() const
{
   CalcPowderReflProfile();
   return mReflectionProfile;
}

long PowderPatternDiffraction::GetProfileHalfWidthPoints() const
{
   CalcPowderReflProfile();
   return mProfileHalfWidthPoints;
}

//------------------------------------------------------------------------------
// The calculated pattern

const QuilVector<REAL>& PowderPatternDiffraction::GetPowderPatternCalc() const
{
   CalcPowderPattern();
   return mPowderPatternCalc;
}

namespace
{
// target[k] += weight x source[k]: the inner loop of every placement, in
// AVX2 where the processor has it. Not under ThreadSanitizer: the clones'
// resolver runs while the program is relocated, before the sanitizer's
// runtime exists, and its instrumented code crashes there.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void AddWeightedRow(REAL* __restrict target, const REAL* __restrict source, long count,
                    REAL weight)
{
   // __restrict promises that the two rows do not overlap. A caller that broke this could get
   // wrong sums.
   for (long k = 0; k < count; ++k)
      target[k] += weight * source[k];
}
} // namespace

void PowderPatternDiffraction::PlaceProfile(const REAL* row, long point, REAL weight, REAL* calc,
                                            long nbPoint) const
{
   const long h = mProfileHalfWidthPoints;
   // Cuts the profile to the grid. With h = 3, point = 1 and 10 grid points, first is -2, so two
   // columns are skipped and columns 2 to 6 are added to points 0 to 4.
   long first = point - h;
   if (first >= nbPoint) return;
   const long skip = std::max(0L, -first);
   first = std::max(first, 0L);
   const long last = std::min(point + h + 1, nbPoint);
   DebugMessage(1, "first:" << first << "  last:" << last);
   // Also covers a profile lying wholly below the grid: for h = 3 and point = -5, last is -1 while
   // first is 0, and nothing is read or added.
   if (last > first) AddWeightedRow(calc + first, row + skip, last - first, weight);
}

void PowderPatternDiffraction::CalcPowderPattern() const
{
   DebugMessage(3, "PowderPatternDiffraction::CalcPowderPattern():");
   const PowderPattern& parent = GetParent("PowderPatternDiffraction::CalcPowderPattern()");
   // Both stages run before the test, so that their clocks tell whether this pattern is still
   // current.
   CalcIhkl();
   CalcPowderReflProfile();
   if (mClockPowderPatternCalc > mClockIhklCalc && mClockPowderPatternCalc > mClockProfileCalc)
      return;
   DebugMessage(3, "PowderPatternDiffraction::CalcPowderPatternApplying profiles for "
                       << mNbRefl << " reflections");
   const long nbPoint = static_cast<long>(parent.GetNbPoint());
   mPowderPatternCalc.resize(nbPoint);
   // Profiles are added to the vector, so it has to start from zero at each recalculation.
   mPowderPatternCalc = 0;
   REAL* calc = mPowderPatternCalc.rawData();
   const Radiation& radiation = GetRadiation();
   const WavelengthType spectrum = radiation.GetSpectrumType();
   // Thrown before the clock is clicked, so the cleared pattern still counts as out of date.
   if (spectrum != WAVELENGTH_MONOCHROMATIC && spectrum != WAVELENGTH_XRAY_TUBE)
      throw QuilmoreException("PowderPatternDiffraction::CalcPowderPattern():Beam must either be "
                              "monochromatic or from an XRay Tube !!");
   const long nbColumn = mReflectionProfile.columnCount();
   const REAL* profiles = mReflectionProfile.rawData();
   const REAL* theta = mTheta.rawData();
   const REAL* intensity = mIhklCalc.rawData();
   const REAL ratio = radiation.GetXRayTubeAlpha2Alpha1Ratio();
   // A new tube ratio or line separation need not have made CalcPowderReflProfile run, so the
   // positions are refreshed here when they were made with other values.
   if (spectrum == WAVELENGTH_XRAY_TUBE &&
       (mPointsDeltaLambda != radiation.GetXRayTubeDeltaLambda() || mPointsRatio != ratio))
      CalcReflectionPoints(parent);
   const long* point = mReflectionPoint.rawData();
   const long* groupEnd = mReflectionGroupEnd.rawData();
   // c advances by whole groups, so an intensity enters the pattern through one group only.
   for (long c = 0; c < mNbReflUsed;)
   {
      // The group stops at the last reflection in use.
      const long next = std::min(groupEnd[c], static_cast<long>(mNbReflUsed));
      double groupIntensity = 0;
      for (long g = c; g < next; ++g)
         groupIntensity += intensity[g];
      // The first reflection's profile stands for the whole group. Its members differ by at most
      // 0.0001 rad in theta, so their widths and positions are nearly the same.
      const REAL* row = profiles + c * nbColumn;
      if (spectrum == WAVELENGTH_MONOCHROMATIC)
      {
         DebugMessage(2, "Apply profile(Monochromatic)Refl("
                             << c << ")" << mH(c) << " " << mK(c) << " " << mL(c) << "  I="
                             << groupIntensity << "  2Theta=" << 2 * theta[c] * kRadianToDegree
                             << ",pixel #" << point[c]);
         PlaceProfile(row, point[c], static_cast<REAL>(groupIntensity), calc, nbPoint);
      }
      else
      {
         DebugMessage(2,
                      "Apply profile(X-Ray Tube)Refl=" << c << "  I=" << groupIntensity
                                                       << "  Theta=" << theta[c] * kRadianToDegree);
         // The same row is used for both lines, with weights that add up to the group's intensity:
         // for a ratio of 0.5, an intensity of 90 is split into 60 and 30.
         PlaceProfile(row, mReflectionPointAlpha1(c),
                      static_cast<REAL>(groupIntensity / (1 + ratio)), calc, nbPoint);
         PlaceProfile(row, mReflectionPointAlpha2(c),
                      static_cast<REAL>(groupIntensity * ratio / (1 + ratio)), calc, nbPoint);
      }
      c = next;
   }
   mClockPowderPatternCalc.Click();
   DebugMessage(3, "PowderPatternDiffraction::CalcPowderPattern: End.");
}

//------------------------------------------------------------------------------
// Bragg limits

void PowderPatternDiffraction::GetBraggLimits(const QuilVector<long>*& min,
                                              const QuilVector<long>*& max) const
{
   DebugMessageEnter(3, "PowderPatternDiffraction::GetBraggLimits(*min,*max)");
   const PowderPattern& parent = GetParent("PowderPatternDiffraction::GetBraggLimits()");
   CalcPowderReflProfile();
   // The limits depend on widths, angles and the grid, all of which CalcPowderReflProfile follows,
   // so its clock is the only one to test.
   if (mClockProfileCalc > mClockBraggLimits)
   {
      DebugMessage(3, "PowderPatternDiffraction::GetBraggLimits(*min,*max):Recalc");
      mBraggLimitMin.resize(mNbRefl);
      mBraggLimitMax.resize(mNbRefl);
      for (long i = 0; i < mNbRefl; ++i)
      {
         const REAL twoTheta = 2 * mTheta(i);
         const REAL fwhm = GetFWHM(mTheta(i));
         // Two full widths on either side: at 2theta = 0.5 and a width of 0.005477 rad the range
         // is 0.489 to 0.511, converted to grid points with the parent's corrections. This range
         // does not depend on mProfileCutoffFWHM.
         mBraggLimitMin(i) = parent.Get2ThetaCorrPixel(twoTheta - 2 * fwhm);
         mBraggLimitMax(i) = parent.Get2ThetaCorrPixel(twoTheta + 2 * fwhm);
      }
      mClockBraggLimits.Click();
   }
   // The caller receives pointers to this object's own vectors. They are not to be deleted, and
   // their contents change at the next recalculation.
   min = &mBraggLimitMin;
   max = &mBraggLimitMax;
   DebugMessageLeave(3, "PowderPatternDiffraction::GetBraggLimits(*min,*max)");
}
} // namespace Quilmore
