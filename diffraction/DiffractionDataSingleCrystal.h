#ifndef QUILMORE_DIFFRACTION_DIFFRACTIONDATASINGLECRYSTAL_H
#define QUILMORE_DIFFRACTION_DIFFRACTIONDATASINGLECRYSTAL_H

#include <istream>
#include <string>

#include "diffraction/Radiation.h"
#include "diffraction/ScatteringData.h"
#include "foundations/General.h"
#include "foundations/QuilVector.h"
#include "refinable/ObjRegistry.h"
#include "refinable/RefObjOpt.h"
#include "refinable/RefinableObjClock.h"

namespace Quilmore
{
class Crystal;

// One single-crystal data set: reflections h, k, l with observed intensities
// Iobs, their sigmas and weights, compared with Icalc = scale x |F|^2 of a
// crystal. It offers the optimiser the scale-fitted R and Rw factors as cost
// functions and one least-squares function, and owns the radiation of its
// structure factors.
//
// The observed columns (Iobs, sigma, weight) always hold one entry per
// reflection of the list and follow its order; a list that grows gets 0 in
// the new entries.
//
// With the option "Twinning correction" set to "Sum metrically equivalent
// reflections", the agreement factors compare sums over groups of
// reflections of (nearly) equal sin(theta)/lambda instead of single
// reflections.
//
// Agreement factors never come out NaN or infinite: where the denominator is
// 0, R and Rw are 0 if their numerator is 0 too and 1 otherwise, and a scale
// fit keeps the scale.
class DiffractionDataSingleCrystal : public ScatteringData
{
public:
   // No reflection, no observed data, scale 1.
   DiffractionDataSingleCrystal();
   explicit DiffractionDataSingleCrystal(Crystal& crystal);
   DiffractionDataSingleCrystal(const DiffractionDataSingleCrystal& old);
   ~DiffractionDataSingleCrystal() override;
   DiffractionDataSingleCrystal* CreateCopy() const override;
   const Radiation& GetRadiation() const override { return mRadiation; }
   Radiation& GetRadiation() { return mRadiation; }
   // The observed columns move with their reflections.
   QuilVector<long> SortReflectionByTheta(REAL maxTheta) override;
   // A new list has no observed values yet: the columns hold 0 for every
   // reflection.
   void SetHKL(const QuilVector<REAL>& h, const QuilVector<REAL>& k,
               const QuilVector<REAL>& l) override;
   // Also brings the observed columns to one entry per reflection.
   void PrepareHKLarrays() override;

   const std::string& GetClassName() const override;
   // Agreement factors of the current Icalc (over the reflections in use,
   // or over the twinning groups); QuilmoreException without observed data.
   virtual REAL Rw() const;
   virtual REAL R() const;
   virtual REAL Chi2() const;
   // Multiply the scale and Icalc by the scale that minimises Rw or R.
   virtual void FitScaleFactorForRw();
   virtual void FitScaleFactorForR();
   // FitScaleFactorForR, then R.
   virtual REAL GetBestRFactor();
   // sigma = sqrt(|Iobs|).
   virtual void SetSigmaToSqrtIobs();
   // weight = 1/sigma^2 where |sigma| is at least minRelatSigma times the
   // largest |sigma| (and not 0), else 0.
   virtual void SetWeightToInvSigmaSq(REAL minRelatSigma);
   virtual void PrintObsData() const;
   virtual void PrintObsCalcData() const;
   // Not available: always throws QuilmoreException.
   virtual void SetUseOnlyLowAngleData(bool useOnlyLowAngle, REAL angle);
   unsigned int GetNbCostFunction() const override;
   const std::string& GetCostFunctionName(unsigned int id) const override;
   const std::string& GetCostFunctionDescription(unsigned int id) const override;
   REAL GetCostFunctionValue(unsigned int id) override;
   unsigned int GetNbLSQFunction() const override;
   const QuilVector<REAL>& GetLSQCalc(unsigned int id) const override;
   const QuilVector<REAL>& GetLSQObs(unsigned int id) const override;
   const QuilVector<REAL>& GetLSQWeight(unsigned int id) const override;
   virtual void SetRadiationType(RadiationType type);
   // The data set has no parameter of its own ("Global Biso" is the base's).
   virtual void InitRefParList();

   // ---- The "DiffractionDataSingleCrystal" element of the object file
   // (persistence/DiffractionDataSingleCrystalXML.cpp): name, crystal (by
   // name), radiation, Global Biso, twinning option, sin(theta)/lambda limit
   // and the rows h, k, l, Iobs, sigma, weight. Read rows come out sorted
   // by sin(theta)/lambda when the data set has a crystal; a row that
   // cannot be read raises QuilmoreException and keeps the reflections.
   void XMLOutput(std::ostream& os, int indent = 0) const override;
   void XMLInput(std::istream& is, const XMLQuilTag& tag) override;

   // ---- Data ----
   // Replaces the reflections and their observed values (weights 0,
   // multiplicities 1); the list is not sorted. Vectors of unequal length
   // or values that are not finite throw QuilmoreException, nothing changed.
   void SetHklIobs(const QuilVector<long>& h, const QuilVector<long>& k, const QuilVector<long>& l,
                   const QuilVector<REAL>& iobs, const QuilVector<REAL>& sigma);
   // One finite value per reflection, else QuilmoreException.
   void SetIobs(const QuilVector<REAL>& iobs);
   void SetWeight(const QuilVector<REAL>& weight);
   const QuilVector<REAL>& GetIobs() const { return mIobs; }
   const QuilVector<REAL>& GetSigma() const { return mSigma; }
   const QuilVector<REAL>& GetWeight() const { return mWeight; }
   // CalcIcalc, then Icalc.
   const QuilVector<REAL>& GetIcalc() const;
   bool HasObservedData() const { return mHasObservedData; }
   REAL GetScaleFactor() const { return mScaleFactor; }
   void CalcIcalc() const;

   // ---- Text import (DiffractionDataSingleCrystalImport.cpp) ----
   // nbRefl rows of blank-separated numbers h k l Iobs (sigma = sqrt|Iobs|,
   // weight 1/|Iobs| with a floor of 1e-6 of the largest |Iobs|), or
   // h k l Iobs sigma after nbHeaderLines lines (weight 1/sigma^2 with a
   // floor of 1e-3 of the largest |sigma|); the list is then sorted by s.
   // Everything is read and checked before anything changes: a file that
   // cannot be opened, a count <= 0, a short file, a number that cannot be
   // read or is not finite, or an index that is not a whole number within
   // +-1000 throws QuilmoreException naming the file and the row. The
   // data set needs its crystal and a positive wavelength.
   void ImportHklIobs(const std::string& fileName, long nbRefl);
   void ImportHklIobsSigma(const std::string& fileName, long nbRefl, long nbHeaderLines);
   // The same from a stream; sourceName names it in the messages.
   void ImportHklIobs(std::istream& is, const std::string& sourceName, long nbRefl);
   void ImportHklIobsSigma(std::istream& is, const std::string& sourceName, long nbRefl,
                           long nbHeaderLines);
   // h k l (Iobs) Icalc theta sin(theta)/lambda Re(F) Im(F); a file that
   // cannot be written throws QuilmoreException.
   void SaveHKLIobsIcalc(const std::string& fileName);

   // ---- Radiation ----
   void SetWavelength(REAL lambda); // Angstrom
   void SetWavelength(const std::string& tubeName, REAL alpha2Alpha1Ratio);

private:
   void InitOptions();
   void RegisterInRegistries();
   // The checks of the imports before anything changes.
   void CheckReadyForImport(const char* operation, const std::string& sourceName) const;
   // The reflections and their observed columns (checked already), with
   // multiplicities 1.
   void StoreObservedReflections(const QuilVector<long>& h, const QuilVector<long>& k,
                                 const QuilVector<long>& l, const QuilVector<REAL>& iobs,
                                 const QuilVector<REAL>& sigma, const QuilVector<REAL>& weight);
   bool IsTwinningOn() const;
   void PrepareTwinningCalc() const;
   // The number of terms of the agreement factors (reflections in use or
   // groups) and their observed, calculated and weight values.
   long GetNbAgreementTerms() const;
   const REAL* AgreementIobs() const;
   const REAL* AgreementIcalc() const;
   const REAL* AgreementWeight() const;
   void CheckObservedData(const char* message) const;
   // Over the agreement terms, with the weights or with weights 1: sum of
   // (Icalc - Iobs)^2, Iobs^2, Iobs Icalc and Icalc^2.
   struct AgreementSums
   {
      REAL residualSquared, observedSquared, cross, calculatedSquared;
   };
   AgreementSums SumAgreementTerms(bool weighted) const;
   // R (or Rw) of the current Icalc.
   REAL AgreementFactor(bool weighted) const;
   // Multiplies the scale and Icalc by the best scale of R (or Rw).
   void FitScaleFactor(bool weighted);

   bool mHasObservedData;
   QuilVector<REAL> mIobs;
   QuilVector<REAL> mSigma;
   QuilVector<REAL> mWeight;
   mutable QuilVector<REAL> mIcalc;
   REAL mScaleFactor;
   mutable RefinableObjClock mClockIcalc;
   RefinableObjClock mClockScaleFactor;
   RefObjOpt mTwinningOption;
   mutable QuilVector<REAL> mTwinnedIobsSum;
   mutable QuilVector<REAL> mTwinnedIcalcSum;
   mutable QuilVector<REAL> mTwinnedWeight;
   mutable QuilVector<long> mTwinnedGroupEnd;
   mutable RefinableObjClock mClockTwinning;
   Radiation mRadiation;
};

// The process-wide list "Global DiffractionDataSingleCrystal Registry":
// every data set is in it from construction to destruction.
ObjRegistry<DiffractionDataSingleCrystal>& GetDiffractionDataSingleCrystalRegistry();
extern ObjRegistry<DiffractionDataSingleCrystal>& gDiffractionDataSingleCrystalRegistry;
} // namespace Quilmore

#endif
