#ifndef QUILMORE_DIFFRACTION_POWDERPATTERN_H
#define QUILMORE_DIFFRACTION_POWDERPATTERN_H

#include <iosfwd>
#include <string>
#include <vector>

#include "diffraction/PowderPatternComponent.h"
#include "diffraction/Radiation.h"
#include "foundations/General.h"
#include "foundations/QuilMatrix.h"
#include "foundations/QuilVector.h"
#include "refinable/ObjRegistry.h"
#include "refinable/RefinableObj.h"
#include "refinable/RefinableObjClock.h"

namespace Quilmore
{
class PowderDataReader;

// One powder diffraction data set: observed intensities on a regular 2theta
// grid with their uncertainties and weights, the radiation, three refinable
// corrections of the 2theta scale, excluded 2theta regions, and the
// components whose sum is the calculated pattern (backgrounds and
// crystalline phases, at most 20). The scale factor of each scalable
// component is never moved by the optimiser: every cost-function
// evaluation fits it by linear least squares first.
//
// Units: 2theta in radians inside (degrees in files and messages); the
// wavelength in Angstrom; sin(theta)/lambda in 1/Angstrom.
//
// Point i lies at 2theta = Get2ThetaMin() + i x Get2ThetaStep(). Only the
// first GetNbPointUsed() points (those below the sin(theta)/lambda limit)
// are computed and compared.
//
// The pattern owns its components, and its radiation (its first
// sub-object). The XML element and the window come with the persistence
// and GUI layers.
class PowderPattern : public RefinableObj
{
public:
   // No data, no component; X-ray, monochromatic, 1 Angstrom; the three
   // 2theta corrections; joins gPowderPatternRegistry and
   // gTopRefinableObjRegistry.
   PowderPattern();
   PowderPattern(const PowderPattern&) = delete;
   PowderPattern& operator=(const PowderPattern&) = delete;
   // Deletes the components, then leaves the registries.
   ~PowderPattern() override;
   const std::string& GetClassName() const override;

   //---------------------------------------------------------------- grid
   // 2theta of point 0 and step (radians), number of points. A step that
   // is not positive and finite, or a first 2theta that is not finite, is
   // refused with QuilmoreException and the grid stays. No vector is
   // resized: SetPowderPatternObs gives the observed intensities.
   void SetPowderPatternPar(REAL tthetaMin, REAL tthetaStep, unsigned long nbPoint);
   unsigned long GetNbPoint() const { return mNbPoint; }
   REAL Get2ThetaMin() const { return m2ThetaMin; }
   REAL Get2ThetaStep() const { return m2ThetaStep; }
   // One step beyond the last point.
   REAL Get2ThetaMax() const;
   const RefinableObjClock& GetClockPowderPatternPar() const { return mClockPowderPatternPar; }

   //---------------------------------------------------------------- data
   // CalcPowderPattern, then the calculated pattern.
   const QuilVector<REAL>& GetPowderPatternCalc() const;
   const QuilVector<REAL>& GetPowderPatternObs() const { return mPowderPatternObs; }
   const QuilVector<REAL>& GetPowderPatternObsSigma() const { return mPowderPatternObsSigma; }
   const QuilVector<REAL>& GetPowderPatternWeight() const { return mPowderPatternWeight; }
   // Sum of the non-scalable components (empty when there is none), as of
   // the last CalcPowderPattern.
   const QuilVector<REAL>& GetPowderPatternBackgroundCalc() const
   {
      return mPowderPatternBackgroundCalc;
   }
   const RefinableObjClock& GetClockPowderPatternCalc() const { return mClockPowderPatternCalc; }
   // sigma = sqrt(|Iobs|) for every point.
   void SetSigmaToSqrtIobs();
   // w = 1/sigma^2, with sigma floored at minRelatSigma x max |sigma|: no
   // weight exceeds 1/floor^2. Uncertainties that are all zero give every
   // point the weight 1 (and a message), not an infinite weight.
   void SetWeightToInvSigmaSq(REAL minRelatSigma);

   //----------------------------------------------------------- radiation
   Radiation& GetRadiation() { return mRadiation; }
   const Radiation& GetRadiation() const { return mRadiation; }
   void SetRadiationType(RadiationType type);
   void SetWavelength(REAL lambda); // Angstrom
   // A tube ("Cu") or a single line ("CuA1"), Radiation::SetWavelength.
   void SetWavelength(const std::string& tubeName, REAL alpha2Alpha1Ratio);
   REAL GetWavelength() const; // Angstrom

   //------------------------------------------------------ 2theta scale
   // Observed position of a reflection at 2theta (radians): zero shift,
   // sample displacement / cos(theta), transparency x sin(2theta).
   REAL Get2ThetaCorr(REAL ttheta) const;
   // Index of the point at the corrected position, truncated toward zero:
   // less than one step below the first point gives 0, further below
   // negative indices.
   long Get2ThetaCorrPixel(REAL ttheta) const;
   const RefinableObjClock& GetClock2ThetaCorr() const { return mClock2ThetaCorr; }

   //------------------------------------------- sin(theta)/lambda limit
   // Stored only; the components receive it at the next Prepare.
   virtual void SetMaxSinThetaOvLambda(REAL max);
   REAL GetMaxSinThetaOvLambda() const { return mMaxSinThetaOvLambda; }
   // Brings GetNbPointUsed up to date. A limit below the first point uses
   // no point.
   void CalcNbPointUsed() const;
   unsigned long GetNbPointUsed() const { return mNbPointUsed; }
   const RefinableObjClock& GetClockNbPointUsed() const { return mClockNbPointUsed; }

   //---------------------------------------------------------- components
   // Takes the component over: parent, sub-object, client, scale factor 1
   // and, for a scalable one, its parameter "Scale_" + name. A 21st
   // component, or one that belongs to a pattern already (this one
   // included), is refused with QuilmoreException before anything changes.
   void AddPowderPatternComponent(PowderPatternComponent* component);
   long GetNbPowderPatternComponent() const { return mPowderPatternComponentRegistry.GetNb(); }
   PowderPatternComponent& GetPowderPatternComponent(long i);
   const PowderPatternComponent& GetPowderPatternComponent(long i) const;
   // Scale factor of component i (its registry index).
   REAL GetScaleFactor(long i) const { return mScaleFactor(i); }
   const RefinableObjClock& GetClockScaleFactor() const { return mClockScaleFactor; }
   // Brings the calculated pattern (and the background sum) up to date.
   void CalcPowderPattern() const;
   // For each component: SetMaxSinThetaOvLambda, then Prepare.
   void Prepare() override;

   //---------------------------------------------------- excluded regions
   // 2theta from min to max (radians); kept sorted by their start.
   void Add2ThetaExcludedRegion(REAL min2Theta, REAL max2Theta);
   const QuilVector<REAL>& GetExcludedRegionMin2Theta() const { return mExcludedRegionMin2Theta; }
   const QuilVector<REAL>& GetExcludedRegionMax2Theta() const { return mExcludedRegionMax2Theta; }

   //------------------------------------------- agreement and scale fits
   // The factors compute the pattern first; the fits change the scale
   // factors and the calculated pattern. Observed data whose count does
   // not match the grid make them throw QuilmoreException naming the
   // counts. A factor whose denominator is zero is 0 when its numerator
   // is 0 too, else 1. The sums of the factors and fits run in double
   // precision, four points at a time.
   REAL GetR() const;
   REAL GetRw() const;
   REAL GetIntegratedR() const;
   REAL GetIntegratedRw() const;
   void FitScaleFactorForR();
   void FitScaleFactorForRw();
   void FitScaleFactorForIntegratedR();
   void FitScaleFactorForIntegratedRw();
   // Brings the integration intervals and their observed sums up to date.
   void PrepareIntegratedRfactor() const;
   // First and last point of each integration interval (both included).
   const QuilVector<long>& GetIntegratedPatternMin() const { return mIntegratedPatternMin; }
   const QuilVector<long>& GetIntegratedPatternMax() const { return mIntegratedPatternMax; }
   const QuilVector<REAL>& GetIntegratedObs() const { return mIntegratedObs; }
   const QuilVector<REAL>& GetIntegratedWeight() const { return mIntegratedWeight; }

   // Cost functions 0 "Best R", 1 "Best Rw", 2 "Best R, integrated",
   // 3 "Best Rw,integrated": the fit, then the factor.
   unsigned int GetNbCostFunction() const override;
   const std::string& GetCostFunctionName(unsigned int id) const override;
   const std::string& GetCostFunctionDescription(unsigned int id) const override;
   REAL GetCostFunctionValue(unsigned int id) override;
   // One least-squares function: calculated, observed and weights.
   unsigned int GetNbLSQFunction() const override;
   const QuilVector<REAL>& GetLSQCalc(unsigned int id) const override;
   const QuilVector<REAL>& GetLSQObs(unsigned int id) const override;
   const QuilVector<REAL>& GetLSQWeight(unsigned int id) const override;

   // The scale factors move as one gene group, the 2theta corrections as
   // another.
   void GetGeneGroup(const RefinableObj& list, QuilVector<unsigned int>& groups,
                     unsigned int& firstGroup) const override;
   // Creates the three 2theta-correction parameters.
   virtual void InitRefParList();
   // The pattern's window, through the peer factory.
   QuilPeer* WXCreate(wxWindow* parent) override;

   //---------------------------------------------------- object file
   // The "PowderPattern" element (persistence/PowderPatternXML.cpp): name,
   // 2theta corrections, radiation, sin(theta)/lambda limit, components
   // with their scale factors, grid and observed data, excluded regions.
   // The reader makes the components its element holds; each
   // "PowderPatternComponent" child attaches one of them by name. A grid
   // that is no grid (a step of 0 or less with points) or a row that
   // cannot be read raises QuilmoreException and keeps the data.
   void XMLOutput(std::ostream& os, int indent = 0) const override;
   void XMLInput(std::istream& is, const XMLQuilTag& tag) override;

   //------------------------------------------------------ data import
   // Each importer replaces the grid, Iobs, sigma and the weights (1/sigma^2
   // with the 0.001 floor) from a text file, informs the user and makes the
   // components see the new grid. A file that cannot be opened, or whose
   // content is short or malformed, throws QuilmoreException naming the
   // file and the value, and the pattern is unchanged. The stream forms
   // read the same layouts; sourceName names the input in messages.
   //
   // Fullprof: 2theta min, step, max (degrees), the rest of that line, then
   // the intensities; sigma = sqrt(|Iobs|).
   void ImportPowderPatternFullprof(const std::string& fileName);
   void ImportPowderPatternFullprof(std::istream& is, const std::string& sourceName);
   // PSI DMC: 2 header lines, 2theta min, step, max, the rest of that line,
   // the intensities, then the uncertainties.
   void ImportPowderPatternPSI_DMC(const std::string& fileName);
   void ImportPowderPatternPSI_DMC(std::istream& is, const std::string& sourceName);
   // ILL D1A/D2B: 3 header lines, the number of points and the rest of
   // that line, 2theta min and step, the intensities, the uncertainties.
   void ImportPowderPatternILL_D1AD2B(const std::string& fileName);
   void ImportPowderPatternILL_D1AD2B(std::istream& is, const std::string& sourceName);
   // Xdd: 1 header line, 2theta min, step, max, three ignored numbers, the
   // intensities; sigma = sqrt(|Iobs|).
   void ImportPowderPatternXdd(const std::string& fileName);
   void ImportPowderPatternXdd(std::istream& is, const std::string& sourceName);
   // Sietronics CPI: 1 header line, 2theta min, max, step, words up to
   // "SCANDATA", the intensities; sigma = sqrt(|Iobs|).
   void ImportPowderPatternSietronicsCPI(const std::string& fileName);
   void ImportPowderPatternSietronicsCPI(std::istream& is, const std::string& sourceName);
   // Columns 2theta (degrees, equally spaced, increasing), Iobs, sigma after
   // nbSkip header lines, until a line that does not start with a number or
   // the end of the file; at least 2 rows.
   void ImportPowderPattern2ThetaObsSigma(const std::string& fileName, int nbSkip = 0);
   void ImportPowderPattern2ThetaObsSigma(std::istream& is, const std::string& sourceName,
                                          int nbSkip = 0);
   // Columns 2theta, Iobs; sigma = sqrt(|Iobs|).
   void ImportPowderPattern2ThetaObs(const std::string& fileName, int nbSkip = 0);
   void ImportPowderPattern2ThetaObs(std::istream& is, const std::string& sourceName,
                                     int nbSkip = 0);
   // New observed intensities on the current grid (set by
   // SetPowderPatternPar); a vector of another length is refused with
   // QuilmoreException and nothing changes.
   void SetPowderPatternObs(const QuilVector<REAL>& obs);
   // The table 2theta (degrees), Iobs, sigma, calc, weight, one row per
   // point; the calculated pattern is not recomputed, and a column that
   // holds fewer values than points shows 0 in the rows it lacks.
   void PrintObsCalcData(std::ostream& os) const;

private:
   //------------------------------------------------------------ helpers
   // The grid and the observed data of the object file, all at once: one
   // value of each column per point.
   void SetObservedPattern(REAL tthetaMin, REAL tthetaStep, const QuilVector<REAL>& obs,
                           const QuilVector<REAL>& sigma, const QuilVector<REAL>& weight);
   // Attaches a component read from the object file with its scale factor.
   void AddReadComponent(PowderPatternComponent* component, REAL scale);
   // Observed, sigma and weight vectors hold one value per point; else
   // QuilmoreException naming the operation and the counts.
   void CheckObservedDataMatchGrid(const char* operation) const;
   // Calls action(first, end) for each run of points of the point-by-point
   // sums: below GetNbPointUsed and outside every excluded region.
   template <class Action> void ForEachIncludedRun(Action action) const;
   // Point-by-point factor: weighted (w) or not.
   REAL PointFactor(bool weighted) const;
   REAL IntegratedFactor(bool weighted) const;
   // The factor of one of the four, after the checks and computations.
   REAL Factor(const char* operation, bool integrated, bool weighted) const;
   // The scale fits: registry indices of the scalable components, the
   // normal equations, the solution and the incremental update.
   long CollectScalableComponents();
   void FillNormalEquationsPointByPoint(bool weighted);
   void FillNormalEquationsIntegrated(bool weighted);
   bool SolveNormalEquations();
   void ApplyFittedScaleFactors();
   void FitScaleFactors(const char* operation, bool integrated, bool weighted);
   void ReportScaleFitFailure(const char* operation);
   // The import's common ending: commits the grid and data read, sets
   // sigma and weights, informs the user.
   // sigma null: sqrt(|Iobs|).
   void CommitImportedPattern(double tthetaMinDegrees, double tthetaStepDegrees,
                              QuilVector<REAL>& obs, QuilVector<REAL>* sigma);
   // The intensities (and uncertainties) of an instrument file, then the
   // commit.
   void ReadIntensitiesAndCommit(PowderDataReader& reader, double tthetaMinDegrees,
                                 double tthetaStepDegrees, long nbPoint, bool readsSigma);
   // "<what> powder pattern: N points, 2theta=first -> last, step=step".
   void InformUserOfGrid(const char* what) const;
   // Interval sums of the integrated factors.
   void GatherIntegrationIntervals(QuilVector<bool>& kept) const;
   void ClipIntegrationIntervals(QuilVector<bool>& kept) const;
   void SplitOverlappingIntervals(QuilVector<bool>& kept) const;
   void CutIntervalsByExcludedRegions(QuilVector<bool>& kept) const;
   void KeepIntervals(const QuilVector<bool>& kept) const;
   void SumObservedOverIntervals() const;

   mutable QuilVector<REAL> mPowderPatternCalc;
   mutable QuilVector<REAL> mPowderPatternBackgroundCalc;
   QuilVector<REAL> mPowderPatternObs;
   QuilVector<REAL> mPowderPatternObsSigma;
   QuilVector<REAL> mPowderPatternWeight;
   REAL m2ThetaMin;  // radians
   REAL m2ThetaStep; // radians
   unsigned long mNbPoint;
   Radiation mRadiation;
   RefinableObjClock mClockPowderPatternPar;
   mutable RefinableObjClock mClockPowderPatternCalc;
   RefinableObjClock mClock2ThetaCorr;
   RefinableObjClock mClockScaleFactor;
   QuilVector<REAL> mExcludedRegionMin2Theta; // radians
   QuilVector<REAL> mExcludedRegionMax2Theta; // radians
   REAL m2ThetaZero;                          // radians
   REAL m2ThetaDisplacement;                  // radians
   REAL m2ThetaTransparency;                  // radians
   ObjRegistry<PowderPatternComponent> mPowderPatternComponentRegistry;
   // 20 slots, never reallocated: the scale parameters point into it.
   QuilVector<REAL> mScaleFactor;
   // Work storage of the scale fits.
   QuilVector<int> mScalableComponentIndex;
   QuilMatrix<REAL> mFitScaleFactorM;
   QuilMatrix<REAL> mFitScaleFactorB;
   QuilMatrix<REAL> mFitScaleFactorX;
   // The integrated fits' sums: per scalable component, then the normal
   // matrix and the right-hand side, in double.
   std::vector<double> mFitIntegratedSums;
   // Integration intervals: first and last point, observed sum, weight.
   mutable QuilVector<long> mIntegratedPatternMin;
   mutable QuilVector<long> mIntegratedPatternMax;
   mutable QuilVector<REAL> mIntegratedObs;
   mutable QuilVector<REAL> mIntegratedWeight;
   mutable RefinableObjClock mClockIntegratedFactorsPrep;
   REAL mMaxSinThetaOvLambda; // 1/Angstrom
   mutable unsigned long mNbPointUsed;
   mutable RefinableObjClock mClockNbPointUsed;
   // A failed scale fit is reported once per pattern.
   bool mScaleFitFailureReported;

   // The window binds a field to the sin(theta)/lambda limit and shows the
   // component registry's window.
   friend class WXPowderPattern;
};

// "List of all PowderPattern objects": made at first use and never
// destroyed. Code running during start-up uses the accessor.
ObjRegistry<PowderPattern>& GetPowderPatternRegistry();
extern ObjRegistry<PowderPattern>& gPowderPatternRegistry;
} // namespace Quilmore

#endif
