#ifndef QUILMORE_DIFFRACTION_SCATTERINGDATA_H
#define QUILMORE_DIFFRACTION_SCATTERINGDATA_H

#include <iostream>
#include <vector>

#include "diffraction/Radiation.h"
#include "foundations/General.h"
#include "foundations/QuilVector.h"
#include "model/ScatteringComponentList.h"
#include "refinable/RefParType.h"
#include "refinable/RefinableObj.h"
#include "refinable/RefinableObjClock.h"

namespace Quilmore
{
class Crystal;
class SpaceGroup;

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

// Size of the tables of the fast geometric structure factor: entry i holds
// cos and sin of 2 pi i / 10000. Built once per process, at the first fast
// computation (or by InitLibQuilTabulCosine), and never changed again.
constexpr long kNbTabulatedTrig = 10000;
extern REAL gTabulatedCosine[kNbTabulatedTrig];
extern REAL gTabulatedSine[kNbTabulatedTrig];
// Builds the two tables, once per process whatever the number of calls or
// threads.
void InitLibQuilTabulCosine();

// A run of reflections h k l, h k l+1, ... of the fast geometric factor: the
// indices of its first reflection, as offsets from the smallest index of the
// list along each axis, its length and the place of its first reflection in
// the run order.
struct FastReflectionRun
{
   int h, k, l;
   int length;
   long first;
};

// The abstract base of every data set whose structure factors are computed
// (single-crystal data, crystalline phases of powder patterns): the
// reflection list of one crystal with its sin(theta)/lambda, theta and
// multiplicities, the full list of a crystal up to an angle, and the
// structure factors
//    F(hkl) = G(s) sum_p GSF_p(hkl) T_p(hkl) (f0_p(s) + f'_p + i f''_p)
// over the scattering powers p in use, GSF_p being the geometric structure
// factor of the components of power p (occupancy and dynamical occupancy
// correction included), T_p the power's temperature factor and
// G = exp(-B_global s^2).
//
// Everything derived is a cache with a change clock, recomputed when an
// input clock is newer; so the const operations that read it may rebuild
// it. Only the leading reflections of the list up to the maximum
// sin(theta)/lambda are computed, which supposes a list sorted by s.
//
// Units: s = sin(theta)/lambda in 1/Angstrom, theta in radians, the
// orthonormal reciprocal coordinates in 1/Angstrom, Biso in Angstrom^2.
class ScatteringData : virtual public RefinableObj
{
public:
   ScatteringData();
   // The reflections (without their multiplicities, which start at 1), the
   // crystal pointer, the fast and ignore-f'' flags, the limit and the
   // Global Biso of old; every cache starts empty.
   ScatteringData(const ScatteringData& old);
   ScatteringData& operator=(const ScatteringData&) = delete;
   ~ScatteringData() override;

   virtual ScatteringData* CreateCopy() const = 0;
   // Three vectors of equal length (else QuilmoreException, nothing
   // changed); the multiplicities of reflections that did not exist before
   // are 1.
   virtual void SetHKL(const QuilVector<REAL>& h, const QuilVector<REAL>& k,
                       const QuilVector<REAL>& l);
   // Every reflection of the crystal up to maxTheta (radians), sorted by s,
   // without systematic absences; with useMultiplicity, one reflection per
   // set of equivalents (Friedel mates are merged when f'' is ignored)
   // with its multiplicity.
   virtual void GenHKLFullSpace(REAL maxTheta, bool useMultiplicity);
   virtual const Radiation& GetRadiation() const = 0;
   // Makes the crystal a sub-object of this data and this data a client of
   // the crystal (the links to a previous crystal are dropped); every cache
   // is recomputed at the next use.
   virtual void SetCrystal(Crystal& crystal);
   // The reflection table with |F|^2, F, theta (degrees) and s.
   virtual void PrintFhklCalc(std::ostream& os) const;
   // allowApproximations selects the fast tabulated geometric factor.
   void BeginOptimization(bool allowApproximations = false, bool enableRestraints = false) override;
   void EndOptimization() override;
   // 1/Angstrom; only stored, the count of reflections in use follows at
   // its next use.
   virtual void SetMaxSinThetaOvLambda(REAL max);
   // The derived index arrays after a change of h, k, l; keeps one
   // multiplicity per reflection.
   virtual void PrepareHKLarrays();
   // Sorts the list by increasing s, drops 0 0 0 and, for maxTheta > 0,
   // every reflection at or beyond maxTheta (radians). Returns, for each
   // reflection kept, its position in the list before the sort.
   virtual QuilVector<long> SortReflectionByTheta(REAL maxTheta);
   // Sets the recalculation flags from the clocks and the component list.
   virtual void PrepareCalcStructFactor() const;
   // s, theta and the orthonormal reciprocal coordinates, when the
   // reflections, the wavelength or the cell changed.
   virtual void CalcSinThetaLambda() const;
   // f' and f'' of every power in use.
   virtual void GetResonantScattFactor() const;

   // The radiation's kind and a copy of its wavelength vector (Angstrom).
   virtual RadiationType GetRadiationType() const;
   QuilVector<REAL> GetWavelength() const;

   // The crystal; QuilmoreException without one.
   Crystal& GetCrystal();
   const Crystal& GetCrystal() const;
   // Whether a crystal is set, without the error of GetCrystal.
   bool HasCrystal() const { return mpCrystal != nullptr; }

   long GetNbRefl() const { return mNbRefl; }
   // Miller indices, whole numbers held as REAL.
   const QuilVector<REAL>& GetH() const { return mH; }
   const QuilVector<REAL>& GetK() const { return mK; }
   const QuilVector<REAL>& GetL() const { return mL; }
   const QuilVector<int>& GetMultiplicity() const { return mMultiplicity; }
   // These five compute first when out of date. X, Y, Z are B.(h, k, l) in
   // the frame of the crystal's B matrix (a* along x), which is not the
   // frame of its orthonormal atomic coordinates (a along x).
   const QuilVector<REAL>& GetReflX() const;
   const QuilVector<REAL>& GetReflY() const;
   const QuilVector<REAL>& GetReflZ() const;
   const QuilVector<REAL>& GetSinThetaOverLambda() const;
   const QuilVector<REAL>& GetTheta() const;
   const RefinableObjClock& GetClockTheta() const { return mClockTheta; }

   REAL GetMaxSinThetaOvLambda() const { return mMaxSinThetaOvLambda; }
   // The number of leading reflections with s not above the limit.
   long GetNbReflBelowMaxSinThetaOvLambda() const;
   const RefinableObjClock& GetClockNbReflBelowMaxSinThetaOvLambda() const
   {
      return mClockNbReflUsed;
   }
   // Keeps the reflections that are not systematically absent (with their
   // multiplicities). Returns a vector of the former length whose leading
   // elements are the former positions of the kept reflections, the rest 0.
   QuilVector<long> EliminateExtinctReflections();

   // ---- Structure factors (ScatteringDataStructFactor.cpp) ----
   void CalcStructFactor() const;
   // Re F, Im F and |F|^2 per reflection, computed first when out of date.
   const QuilVector<REAL>& GetFhklCalcReal() const;
   const QuilVector<REAL>& GetFhklCalcImag() const;
   const QuilVector<REAL>& GetFhklCalcSq() const;
   const RefinableObjClock& GetClockStructFactor() const { return mClockStructFactor; }
   // Ignoring f'' also merges Friedel mates in a generated full list.
   void SetIgnoreImagScattFact(bool ignore);
   bool GetIgnoreImagScattFact() const { return mIgnoreImagScattFact; }
   REAL GetGlobalBiso() const { return mGlobalBiso; }
   void CalcScattFactor() const;
   void CalcTemperatureFactor() const;
   void CalcGlobalTemperatureFactor() const;

protected:
   // ---- Geometric structure factor (ScatteringDataGeomStructFactor.cpp) ----
   // For each power number p: real and imag hold the sum over the
   // components of power p and their symmetric positions of occupancy x
   // dynamical correction x exp(2 pi i h.x), for the reflections in use.
   void GeomStructFactor(const ScatteringComponentList& components, const SpaceGroup& spaceGroup,
                         const QuilVector<long>& powerNumber, std::vector<QuilVector<REAL>>& real,
                         std::vector<QuilVector<REAL>>& imag, bool useFastLessPreciseFunc) const;

   long mNbRefl;
   QuilVector<REAL> mH;
   QuilVector<REAL> mK;
   QuilVector<REAL> mL;
   // The indices as integers and times 2 pi.
   QuilVector<long> mIntH;
   QuilVector<long> mIntK;
   QuilVector<long> mIntL;
   QuilVector<REAL> mH2Pi;
   QuilVector<REAL> mK2Pi;
   QuilVector<REAL> mL2Pi;
   // Orthonormal reciprocal coordinates B.(h, k, l), 1/Angstrom.
   mutable QuilVector<REAL> mX;
   mutable QuilVector<REAL> mY;
   mutable QuilVector<REAL> mZ;
   // Number of equivalent reflections merged into each one (1 without).
   QuilVector<int> mMultiplicity;
   mutable QuilVector<REAL> mFhklCalcReal;
   mutable QuilVector<REAL> mFhklCalcImag;
   mutable QuilVector<REAL> mFhklCalcSq;
   Crystal* mpCrystal; // not owned
   REAL mGlobalBiso;   // Angstrom^2, parameter "Global Biso"
   mutable QuilVector<REAL> mGlobalTemperatureFactor;
   bool mUseFastLessPreciseFunc;
   mutable QuilVector<REAL> mSinThetaLambda; // 1/Angstrom
   mutable QuilVector<REAL> mTheta;          // radians
   // Per power in use: f', f'' and, per reflection, T, f0 + f' and the two
   // parts of the geometric structure factor.
   mutable QuilVector<REAL> mFpPrime;
   mutable QuilVector<REAL> mFpSecond;
   mutable std::vector<QuilVector<REAL>> mpTemperatureFactor;
   mutable std::vector<QuilVector<REAL>> mpScatteringFactor;
   mutable std::vector<QuilVector<REAL>> mpRealGeomSF;
   mutable std::vector<QuilVector<REAL>> mpImagGeomSF;

   RefinableObjClock mClockHKL;
   mutable RefinableObjClock mClockStructFactor;
   mutable RefinableObjClock mClockStructFactorSq;
   mutable RefinableObjClock mClockTheta;
   mutable RefinableObjClock mClockScattFactor;
   mutable RefinableObjClock mClockScattFactorResonant;
   mutable RefinableObjClock mClockGeomStructFact;
   mutable RefinableObjClock mClockThermicFact;
   RefinableObjClock mClockGlobalBiso;
   mutable RefinableObjClock mClockGlobalTemperatureFact;

   // The crystal's component list of the last preparation (not owned) and
   // a copy of the one before.
   mutable const ScatteringComponentList* mpScattCompList;
   mutable ScatteringComponentList mLastScattCompList;
   // For each global power index up to the largest in use, the number of
   // the power among the powers in use (0 for an index not in use); and
   // for each number, its global index.
   mutable QuilVector<long> mScatteringPowerIndex;
   mutable QuilVector<long> mScatteringPowerIndex2;
   mutable long mNbScatteringPower;

   mutable bool mAnomalousNeedRecalc;
   mutable bool mThermicNeedRecalc;
   mutable bool mScattFactNeedRecalc;
   mutable bool mGeomFhklCalcNeedRecalc;
   mutable bool mFhklCalcNeedRecalc;
   bool mIgnoreImagScattFact;
   REAL mMaxSinThetaOvLambda; // 1/Angstrom
   mutable long mNbReflUsed;
   mutable RefinableObjClock mClockNbReflUsed;

private:
   // The single-crystal window binds a field to the sin(theta)/lambda
   // limit.
   friend class WXDiffractionSingleCrystal;

   void InitGlobalBisoParameter();
   // Resets the clocks of every cache, so that all is recomputed.
   void ResetAllCacheClocks();
   // mMultiplicity with one entry per reflection, 1 for new ones.
   void KeepOneMultiplicityPerReflection();
   // The list becomes the count reflections at these former positions, in
   // that order, with their multiplicities (or the given ones).
   void SelectReflections(const long* former, long count, const int* multiplicity);
   // The structure-factor preparation, step by step.
   bool HasComponentListChanged(const ScatteringComponentList& list) const;
   void BuildScatteringPowerIndex(const ScatteringComponentList& list) const;
   void CompareScatteringPowerIndex() const;
   void SetFactorFlagsFromClocks() const;
   void SumStructFactor() const;
   // The geometric structure factor, step by step.
   void PrepareGeomStructFactorReflections(const SpaceGroup& spaceGroup) const;
   void BuildFastRuns() const;
   void CollectSymmetricPositions(const ScatteringComponentList& components,
                                  const SpaceGroup& spaceGroup, const QuilVector<long>& powerNumber,
                                  long nbPowerNumber, bool useFastLessPreciseFunc) const;

   // The previous power index, to tell a new assignment of powers.
   mutable QuilVector<long> mPreviousScatteringPowerIndex;
   mutable QuilVector<bool> mScatteringPowerInUse;
   // Number of the power of each component (-1 for a dummy component).
   mutable QuilVector<long> mComponentPowerNumber;

   // Work of the geometric structure factor. The reflections computed are
   // one of each set of repeated reflections and Friedel mates among those
   // in use ("distinct" reflections, padded to whole vector blocks); every
   // reflection in use reads its distinct one, conjugated for a mate.
   mutable RefinableObjClock mClockGeomReflections;
   mutable const SpaceGroup* mpGeomReflectionsSpaceGroup;
   mutable long mGeomNbReflUsed;
   mutable long mNbDistinctRefl;
   mutable std::vector<long> mDistinctOfRefl;
   mutable std::vector<REAL> mImagSignOfRefl; // +1, or -1 for a Friedel mate
   // No repeat and no mate: reflection j is distinct reflection j.
   mutable bool mDistinctIsEveryRefl;
   mutable std::vector<REAL> mDistinctH, mDistinctK, mDistinctL;
   // The indices reduced into 0..9999 for the fast phase index.
   mutable std::vector<int> mDistinctIntH, mDistinctIntK, mDistinctIntL;
   // The distinct reflections as runs of consecutive l (whole indices
   // only), and the distinct reflection at each place of the run order.
   mutable bool mDistinctAreWhole;
   mutable std::vector<FastReflectionRun> mFastRuns;
   mutable std::vector<long> mFastRunDistinct;
   // The smallest h, k, l of the list and the number of values from there
   // to the largest, for the fast mode's tables of exp(2 pi i h X' / 10000);
   // no runs when these would be too large.
   mutable long mFastIndexMin[3];
   mutable long mFastIndexRange[3];
   // The positions of one power in blocks of 8 for the fast mode (padded
   // with weight 0), with the tabulated exp(2 pi i Z' / 10000) of each and
   // exp(2 pi i v X' / 10000) of every index value v of each axis.
   mutable std::vector<int> mBlockX, mBlockY, mBlockZ;
   mutable std::vector<REAL> mBlockWeight, mBlockStepCos, mBlockStepSin;
   mutable std::vector<REAL> mBlockExpCos, mBlockExpSin;
   // Lattice-translation factor, centric doubling and the phase of an
   // inversion centre off the origin, as one complex factor.
   mutable std::vector<REAL> mDistinctFactorReal, mDistinctFactorImag;
   // Symmetric positions of the components, grouped by power number, with
   // their weights; cell fractions (exact mode) or 1/10000 of the cell
   // (fast mode).
   mutable std::vector<REAL> mSymmetricX, mSymmetricY, mSymmetricZ, mSymmetricWeight;
   mutable std::vector<long> mPowerPositionBegin;
   mutable std::vector<REAL> mDistinctReal, mDistinctImag;
};
} // namespace Quilmore

#endif
