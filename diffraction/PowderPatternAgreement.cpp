// The powder pattern's agreement factors, scale-factor fits, integration
// intervals and cost functions.
#include <algorithm>
#include <cmath>

#include "diffraction/PowderPattern.h"
#include "foundations/ConsoleLine.h"
#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"

namespace Quilmore
{
namespace
{
// sqrt(numerator / denominator). A zero denominator (no point, no
// interval, no observed intensity) gives 0 when nothing disagrees either,
// else 1, the factor of a calculation that predicts nothing: never an
// infinity or a NaN for the optimiser.
REAL RatioFactor(REAL numerator, REAL denominator)
{
   // Not capped at 1: sums of 8 and 2 give sqrt(4) = 2.
   if (denominator > 0) return std::sqrt(numerator / denominator);
   return numerator == 0 ? 0.f : 1.f;
}

// Adds, for the points i from first to end - 1, the K terms that
// addTerms(i, sums) adds into sums[0] to sums[K - 1]: four points at a time
// into four independent sets of accumulators, so that the additions of
// neighbouring points do not wait for each other.
template <int K, class AddTerms>
inline void AddTermsOfPoints(long first, long end, double (&total)[K], AddTerms addTerms)
{
   // K rows of four lanes, one row per sum. addTerms receives the point, the lane to use and the
   // whole array, and must add only into the column of its lane.
   double lanes[K][4] = {};
   long i = first;
   // Runs only while four whole points remain: for first = 0 and end = 10 it takes points 0 to 7
   // and leaves 8 and 9 to the next loop. An empty run (first equal to end) skips both loops.
   for (; i + 4 <= end; i += 4)
      for (int lane = 0; lane < 4; ++lane)
         addTerms(i + lane, lane, lanes);
   // The one to three leftover points all go into lane 0, which is harmless because the lanes are
   // added together below.
   for (; i < end; ++i)
      addTerms(i, 0, lanes);
   // Adds to total instead of assigning it, so that a caller can pass the same array for several
   // runs of points. The caller must therefore set it to zero before the first run.
   for (int k = 0; k < K; ++k)
      total[k] += (lanes[k][0] + lanes[k][1]) + (lanes[k][2] + lanes[k][3]);
}

// Sums of w (calc - obs)^2 and w obs^2.
template <bool Weighted>
void AddResidualTerms(long first, long end, const REAL* calc, const REAL* obs, const REAL* weight,
                      double (&sums)[2])
{
   AddTermsOfPoints(first, end, sums,
                    [&](long i, int lane, double(&sum)[2][4])
                    {
                       const double w = Weighted ? weight[i] : 1.0;
                       // Converted to double before the subtraction, so that a small difference
                       // between two large intensities is not rounded in REAL first.
                       const double difference = static_cast<double>(calc[i]) - obs[i];
                       sum[0][lane] += w * difference * difference;
                       sum[1][lane] += w * static_cast<double>(obs[i]) * obs[i];
                    });
}

// Sums of w c^2 and w (obs - bg) c: a diagonal element of the normal
// matrix and its right-hand side.
template <bool Weighted, bool HasBackground>
void AddDiagonalTerms(long first, long end, const REAL* c, const REAL* obs, const REAL* background,
                      const REAL* weight, double (&sums)[2])
{
   AddTermsOfPoints(first, end, sums,
                    [&](long i, int lane, double(&sum)[2][4])
                    {
                       const double w = Weighted ? weight[i] : 1.0;
                       // The background array is read only when HasBackground is true. Callers
                       // must pass false when there is no background of full length, since the
                       // pointer is then not usable for index i.
                       const double net = HasBackground
                                              ? static_cast<double>(obs[i]) - background[i]
                                              : static_cast<double>(obs[i]);
                       sum[0][lane] += w * c[i] * c[i];
                       sum[1][lane] += w * net * c[i];
                    });
}

// Sum of w c1 c2: an element off the diagonal.
template <bool Weighted>
void AddCrossTerms(long first, long end, const REAL* c1, const REAL* c2, const REAL* weight,
                   double (&sums)[1])
{
   // The weight or the constant 1.0 is a double and comes first in the product, so the whole
   // product is evaluated in double.
   AddTermsOfPoints(first, end, sums,
                    [&](long i, int lane, double(&sum)[1][4])
                    { sum[0][lane] += (Weighted ? weight[i] : 1.0) * c1[i] * c2[i]; });
}

// The position in both arrays is the cost function's id. The order must stay that of the switch in
// GetCostFunctionValue(), and the length that of GetNbCostFunction().
struct CostFunctionTexts
{
   std::string names[4]{"Best R", "Best Rw", "Best R, integrated", "Best Rw,integrated"};
   std::string descriptions[4]{"unweighted R-factor (best scale)", "weigthed R-factor (best scale)",
                               "unweighted R-factor (best scale), integrated",
                               "weigthed R-factor (best scale), integrated"};
};

const CostFunctionTexts& GetCostFunctionTexts()
{
   // Built at the first call and deliberately not deleted, so the references handed out by the
   // name and description getters stay valid even while other static objects are being destroyed
   // at exit.
   static const CostFunctionTexts* const texts = new CostFunctionTexts;
   return *texts;
}

[[noreturn]] void ThrowCostFunctionNotFound(const char* message)
{
   // The exception is a plain int and carries no text, so the message has to be written before the
   // throw.
   WriteConsoleLine(message);
   throw 0;
}
} // namespace

//------------------------------------------------------------------------------
// Points of the point-by-point sums

void PowderPattern::CheckObservedDataMatchGrid(const char* operation) const
{
   // The sums read these three vectors through raw pointers with no bounds check, so a length that
   // differs from the grid has to be caught here, before any loop starts. Both Factor() and
   // FitScaleFactors() call this first, so a mismatch throws before the pattern is calculated or a
   // scale factor is changed.
   const long nbPoint = static_cast<long>(mNbPoint);
   if (mPowderPatternObs.elementCount() == nbPoint &&
       mPowderPatternObsSigma.elementCount() == nbPoint &&
       mPowderPatternWeight.elementCount() == nbPoint)
      return;
   DebugMessageStream message;
   message << operation << ": " << mName << ": the observed data ("
           << mPowderPatternObs.elementCount() << " intensities, "
           << mPowderPatternObsSigma.elementCount() << " uncertainties, "
           << mPowderPatternWeight.elementCount() << " weights) do not match the grid of "
           << nbPoint << " points";
   throw QuilmoreException(message.str());
}

// Calls action(first, end) for each stretch of used points between the excluded regions, end not
// included. With 100 used points and regions covering points 20 to 29 and 50 to 59, the calls are
// (0, 20), (30, 50) and (60, 100). The regions must be sorted by their start, because points
// already handed out cannot be taken back. Empty stretches are not passed on.
template <class Action> void PowderPattern::ForEachIncludedRun(Action action) const
{
   const long nbUsed = static_cast<long>(mNbPointUsed);
   const long nbRegion = mExcludedRegionMin2Theta.elementCount();
   const REAL* regionMin = mExcludedRegionMin2Theta.rawData();
   const REAL* regionMax = mExcludedRegionMax2Theta.rawData();
   // Limits the index to 0..nbUsed while it is still a double: converting a double outside the
   // range of long is undefined behaviour.
   auto clip = [nbUsed](double index) -> long
   { return static_cast<long>(std::min<double>(std::max<double>(index, 0), nbUsed)); };
   long next = 0; // first point not yet handed out or excluded
   for (long r = 0; r < nbRegion; ++r)
   {
      // On the plain grid, without the 2theta corrections.
      const double firstSteps =
          std::floor((static_cast<double>(regionMin[r]) - m2ThetaMin) / m2ThetaStep);
      // With the regions in ascending order, the ones after this also start beyond the used points
      // and can be skipped.
      if (firstSteps > nbUsed) break;
      const long first = clip(firstSteps);
      // The start is rounded down and the end up. On a grid from 10 in steps of 0.5, a region from
      // 12.2 to 13.7 gives floor(4.4) = 4 and ceil(7.4) = 8, so points 4 to 7 are left out and
      // point 8 is the next one included.
      const long end =
          clip(std::ceil((static_cast<double>(regionMax[r]) - m2ThetaMin) / m2ThetaStep));
      if (first > next)
      {
         action(next, first);
         next = first;
      }
      // The maximum keeps next from moving back when a region lies inside an earlier one: after
      // points 10 to 39, a region ending at 30 leaves next at 40.
      next = std::max(next, end);
   }
   // The stretch behind the last region, or the whole used range when there are no regions.
   if (next < nbUsed) action(next, nbUsed);
}

//------------------------------------------------------------------------------
// Agreement factors

REAL PowderPattern::PointFactor(bool weighted) const
{
   const REAL* calc = mPowderPatternCalc.rawData();
   const REAL* obs = mPowderPatternObs.rawData();
   const REAL* weight = mPowderPatternWeight.rawData();
   // Numerator and denominator.
   double sums[2] = {0, 0};
   // The choice between weighted and unweighted is made once per run, outside the loop over
   // points. sums keeps growing from run to run. Unweighted, observed 3 and 4 against calculated 3
   // and 4.5 give sqrt(0.25 / 25) = 0.1.
   ForEachIncludedRun(
       [&](long first, long end)
       {
          if (weighted)
             AddResidualTerms<true>(first, end, calc, obs, weight, sums);
          else
             AddResidualTerms<false>(first, end, calc, obs, weight, sums);
       });
   return RatioFactor(static_cast<REAL>(sums[0]), static_cast<REAL>(sums[1]));
}

REAL PowderPattern::IntegratedFactor(bool weighted) const
{
   // Compares the sum of the calculated points of an interval with the observed sum already stored
   // for it, so differences inside one interval can cancel: observed 2, 4 and calculated 4, 2
   // agree exactly here, but not in PointFactor(). PrepareIntegratedRfactor() must have filled the
   // intervals, sums and weights beforehand.
   const REAL* calc = mPowderPatternCalc.rawData();
   const long* intervalMin = mIntegratedPatternMin.rawData();
   const long* intervalMax = mIntegratedPatternMax.rawData();
   const REAL* intervalObs = mIntegratedObs.rawData();
   const REAL* intervalWeight = mIntegratedWeight.rawData();
   double numerator = 0;
   double denominator = 0;
   for (long k = 0; k < mIntegratedPatternMin.elementCount(); ++k)
   {
      double intervalCalc = 0;
      // Both bounds belong to the interval, unlike the runs of ForEachIncludedRun(), whose end is
      // excluded.
      for (long i = intervalMin[k]; i <= intervalMax[k]; ++i)
         intervalCalc += calc[i];
      const double w = weighted ? intervalWeight[k] : 1.0;
      const double difference = intervalCalc - intervalObs[k];
      numerator += w * difference * difference;
      denominator += w * static_cast<double>(intervalObs[k]) * intervalObs[k];
   }
   return RatioFactor(static_cast<REAL>(numerator), static_cast<REAL>(denominator));
}

// Common path of the four public factors. It evaluates the agreement with the scale factors as
// they stand and fits nothing; call the matching FitScaleFactor method first to get the factor at
// the best scale.
REAL PowderPattern::Factor(const char* operation, bool integrated, bool weighted) const
{
   DebugMessage(3, operation);
   CheckObservedDataMatchGrid(operation);
   CalcPowderPattern();
   if (!integrated) return PointFactor(weighted);
   PrepareIntegratedRfactor();
   return IntegratedFactor(weighted);
}

REAL PowderPattern::GetR() const
{
   return Factor("PowderPattern::GetR()", false, false);
}

REAL PowderPattern::GetRw() const
{
   return Factor("PowderPattern::GetRw()", false, true);
}

REAL PowderPattern::GetIntegratedR() const
{
   return Factor("PowderPattern::GetIntegratedR()", true, false);
}

REAL PowderPattern::GetIntegratedRw() const
{
   return Factor("PowderPattern::GetIntegratedRw()", true, true);
}

//------------------------------------------------------------------------------
// Scale-factor fits

void PowderPattern::FitScaleFactorForR()
{
   FitScaleFactors("PowderPattern::FitScaleFactorForR()", false, false);
}

void PowderPattern::FitScaleFactorForRw()
{
   FitScaleFactors("PowderPattern::FitScaleFactorForRw()", false, true);
}

void PowderPattern::FitScaleFactorForIntegratedR()
{
   FitScaleFactors("PowderPattern::FitScaleFactorForIntegratedR()", true, false);
}

void PowderPattern::FitScaleFactorForIntegratedRw()
{
   FitScaleFactors("PowderPattern::FitScaleFactorForIntegratedRw()", true, true);
}

// Linear least squares: finds the scales s_j that minimise the sum of w (obs - bg - sum of s_j
// c_j)^2 by solving M X = B, with w = 1 when unweighted. The denominator of the agreement factor
// depends only on the observed data and weights, so lowering this sum lowers the factor as well.
void PowderPattern::FitScaleFactors(const char* operation, bool integrated, bool weighted)
{
   DebugMessage(3, operation);
   CheckObservedDataMatchGrid(operation);
   // Needed before the fit because ApplyFittedScaleFactors() does not rebuild the pattern; it
   // corrects the existing one by the change of each scale, which is right only if that pattern
   // matches the current scales.
   CalcPowderPattern();
   if (integrated) PrepareIntegratedRfactor();
   // Also fills mScalableComponentIndex, which the filling, solving and applying steps below all
   // use to size and address the system.
   const long nbScalable = CollectScalableComponents();
   // Nothing to fit: the pattern has no crystalline phase.
   if (nbScalable == 0) return;
   mFitScaleFactorM.resize(nbScalable, nbScalable);
   mFitScaleFactorB.resize(nbScalable, 1);
   mFitScaleFactorX.resize(nbScalable, 1);
   if (integrated)
      FillNormalEquationsIntegrated(weighted);
   else
      FillNormalEquationsPointByPoint(weighted);
   // On failure neither the scale factors nor the calculated pattern has been touched yet, so
   // returning leaves the object consistent.
   if (!SolveNormalEquations())
   {
      ReportScaleFitFailure(operation);
      return;
   }
   ApplyFittedScaleFactors();
}

long PowderPattern::CollectScalableComponents()
{
   const long nbComponent = mPowderPatternComponentRegistry.GetNb();
   long nbScalable = 0;
   for (long k = 0; k < nbComponent; ++k)
      if (mPowderPatternComponentRegistry.GetObj(k).IsScalable()) ++nbScalable;
   // Row j of the equations belongs to component mScalableComponentIndex(j) of the registry. If
   // component 0 of three is not scalable, the vector holds 1 and 2, and row 0 stands for
   // component 1.
   mScalableComponentIndex.resize(nbScalable);
   long j = 0;
   for (long k = 0; k < nbComponent; ++k)
      if (mPowderPatternComponentRegistry.GetObj(k).IsScalable())
         mScalableComponentIndex(j++) = static_cast<int>(k);
   return nbScalable;
}

void PowderPattern::FillNormalEquationsPointByPoint(bool weighted)
{
   const long nbScalable = mScalableComponentIndex.elementCount();
   const REAL* obs = mPowderPatternObs.rawData();
   const REAL* weight = mPowderPatternWeight.rawData();
   // A background vector of zero or one element counts as no background and is not read.
   const bool hasBackground = mPowderPatternBackgroundCalc.elementCount() > 1;
   const REAL* background = mPowderPatternBackgroundCalc.rawData();
   for (long j = 0; j < nbScalable; ++j)
   {
      // The component's own pattern, without its scale factor: the scale is the unknown that
      // multiplies it.
      const REAL* cj =
          GetPowderPatternComponent(mScalableComponentIndex(j)).GetPowderPatternCalc().rawData();
      // M_jj and B_j in one pass over the points.
      double diagonal[2] = {0, 0};
      ForEachIncludedRun(
          [&](long first, long end)
          {
             if (weighted && hasBackground)
                AddDiagonalTerms<true, true>(first, end, cj, obs, background, weight, diagonal);
             else if (weighted)
                AddDiagonalTerms<true, false>(first, end, cj, obs, background, weight, diagonal);
             else if (hasBackground)
                AddDiagonalTerms<false, true>(first, end, cj, obs, background, weight, diagonal);
             else
                AddDiagonalTerms<false, false>(first, end, cj, obs, background, weight, diagonal);
          });
      mFitScaleFactorM(j, j) = static_cast<REAL>(diagonal[0]);
      mFitScaleFactorB(j, 0) = static_cast<REAL>(diagonal[1]);
      // M is symmetric, so only the pairs with l > j are summed and each result is stored twice.
      // Three components need three diagonal and three cross passes.
      for (long l = j + 1; l < nbScalable; ++l)
      {
         const REAL* cl =
             GetPowderPatternComponent(mScalableComponentIndex(l)).GetPowderPatternCalc().rawData();
         // Starts again from zero for each pair, because the runs only add to it.
         double cross[1] = {0};
         ForEachIncludedRun(
             [&](long first, long end)
             {
                if (weighted)
                   AddCrossTerms<true>(first, end, cj, cl, weight, cross);
                else
                   AddCrossTerms<false>(first, end, cj, cl, weight, cross);
             });
         mFitScaleFactorM(j, l) = static_cast<REAL>(cross[0]);
         mFitScaleFactorM(l, j) = static_cast<REAL>(cross[0]);
      }
   }
}

void PowderPattern::FillNormalEquationsIntegrated(bool weighted)
{
   const long nbScalable = mScalableComponentIndex.elementCount();
   // The sums of each interval, then M (upper triangle) and B, in double.
   mFitIntegratedSums.assign(static_cast<std::size_t>(nbScalable * (nbScalable + 2)), 0.0);
   // One buffer cut in three: n interval sums, n x n elements of M, n elements of B. For n = 2
   // that is 8 doubles, with the sums at 0 and 1, M from 2 to 5 and B at 6 and 7. The pointers
   // stay valid because the vector is not resized again in this method.
   double* intervalSums = mFitIntegratedSums.data();
   double* m = intervalSums + nbScalable;
   double* b = m + nbScalable * nbScalable;
   const bool hasBackground = mPowderPatternBackgroundCalc.elementCount() > 1;
   const REAL* background = mPowderPatternBackgroundCalc.rawData();
   for (long k = 0; k < mIntegratedPatternMin.elementCount(); ++k)
   {
      const long first = mIntegratedPatternMin(k);
      const long last = mIntegratedPatternMax(k);
      // The model for an interval is the sum of its points and stays linear in the scales, so a
      // component enters the equations through its interval sum. These sums are overwritten for
      // the next interval, while M and B accumulate.
      for (long j = 0; j < nbScalable; ++j)
      {
         const REAL* cj =
             GetPowderPatternComponent(mScalableComponentIndex(j)).GetPowderPatternCalc().rawData();
         double sum = 0;
         for (long i = first; i <= last; ++i)
            sum += cj[i];
         intervalSums[j] = sum;
      }
      double backgroundSum = 0;
      if (hasBackground)
         for (long i = first; i <= last; ++i)
            backgroundSum += background[i];
      const double w = weighted ? mIntegratedWeight(k) : 1.0;
      // The stored observed sum still contains the background, so the background's sum over the
      // same points is taken off here.
      const double net = mIntegratedObs(k) - backgroundSum;
      for (long j = 0; j < nbScalable; ++j)
      {
         for (long l = j; l < nbScalable; ++l)
            m[j * nbScalable + l] += w * intervalSums[j] * intervalSums[l];
         b[j] += w * net * intervalSums[j];
      }
   }
   // Only the upper triangle was accumulated; it is narrowed to REAL and mirrored here, since the
   // solver reads the full matrix.
   for (long j = 0; j < nbScalable; ++j)
   {
      for (long l = j; l < nbScalable; ++l)
      {
         mFitScaleFactorM(j, l) = static_cast<REAL>(m[j * nbScalable + l]);
         mFitScaleFactorM(l, j) = static_cast<REAL>(m[j * nbScalable + l]);
      }
      mFitScaleFactorB(j, 0) = static_cast<REAL>(b[j]);
   }
}

bool PowderPattern::SolveNormalEquations()
{
   const long nbScalable = mScalableComponentIndex.elementCount();
   if (nbScalable == 1)
   {
      // With one phase the solution is B / M, for example 6 / 3 = 2. A phase without intensity on
      // the compared points has M = 0; the division then gives an infinity or a NaN, which the
      // next line rejects.
      const REAL scale = mFitScaleFactorB(0, 0) / mFitScaleFactorM(0, 0);
      if (!std::isfinite(scale)) return false;
      mFitScaleFactorX(0, 0) = scale;
      return true;
   }
   // Scaled to a unit diagonal first, so that the inversion's pivot
   // threshold tells a singular system from merely small intensities.
   QuilMatrix<REAL> scaled(nbScalable, nbScalable);
   // With d_j = sqrt(M_jj), the matrix inverted is M_jl / (d_j d_l), and the solution is recovered
   // by dividing B_l by d_l and the result by d_j. For M = diag(4, 100) and B = (8, 50), d is (2,
   // 10), the scaled matrix is the identity, and the scales are 8 / 2 / 2 = 2 and 50 / 10 / 10 =
   // 0.5.
   QuilVector<REAL> diagonalRoot(nbScalable);
   for (long j = 0; j < nbScalable; ++j)
   {
      const REAL diagonal = mFitScaleFactorM(j, j);
      // Written as !(diagonal > 0) so that a NaN is refused along with zero and negative values. A
      // zero here would otherwise become a divisor below.
      if (!(diagonal > 0) || !std::isfinite(diagonal)) return false;
      diagonalRoot(j) = std::sqrt(diagonal);
   }
   for (long j = 0; j < nbScalable; ++j)
      for (long l = 0; l < nbScalable; ++l)
         scaled(j, l) = mFitScaleFactorM(j, l) / diagonalRoot(j) / diagonalRoot(l);
   QuilMatrix<REAL> inverse;
   try
   {
      inverse = InvertMatrix(scaled);
   }
   catch (long)
   {
      return false; // a vanishing pivot
   }
   catch (int)
   {
      return false;
   }
   // Undoes the scaling. If this fails part of the way, mFitScaleFactorX holds a mixture of new
   // and old values, so it may be used only after the method has returned true.
   for (long j = 0; j < nbScalable; ++j)
   {
      double scale = 0;
      for (long l = 0; l < nbScalable; ++l)
         scale += static_cast<double>(inverse(j, l)) * mFitScaleFactorB(l, 0) / diagonalRoot(l);
      scale /= diagonalRoot(j);
      if (!std::isfinite(scale)) return false;
      mFitScaleFactorX(j, 0) = static_cast<REAL>(scale);
   }
   // The check above was made in double; a value that is finite there can still be out of range
   // once narrowed to REAL, so the stored results are tested too.
   for (long j = 0; j < nbScalable; ++j)
      if (!std::isfinite(mFitScaleFactorX(j, 0))) return false;
   return true;
}

void PowderPattern::ApplyFittedScaleFactors()
{
   const long nbUsed = static_cast<long>(mNbPointUsed);
   REAL* calc = mPowderPatternCalc.rawData();
   // Adds only the change of each scale to the total, which avoids recalculating the pattern: a
   // scale going from 2 to 2.5 adds 5 where the component's own value is 10.
   for (long j = 0; j < mScalableComponentIndex.elementCount(); ++j)
   {
      const long k = mScalableComponentIndex(j);
      const REAL* c = GetPowderPatternComponent(k).GetPowderPatternCalc().rawData();
      // Has to be taken before mScaleFactor(k) is overwritten below. The fitted values are indexed
      // by equation j, the scale factors by component k.
      const REAL change = mFitScaleFactorX(j, 0) - mScaleFactor(k);
      // Every used point, excluded ones and interval gaps included.
      for (long i = 0; i < nbUsed; ++i)
         calc[i] += c[i] * change;
      mScaleFactor(k) = mFitScaleFactorX(j, 0);
   }
   // The pattern's clock is clicked after that of the scale factors, so the pattern is not marked
   // older than the scales it already includes.
   mClockScaleFactor.Click();
   mClockPowderPatternCalc.Click();
}

void PowderPattern::ReportScaleFitFailure(const char* operation)
{
   // A fit can run at each cost evaluation of an optimisation, so a persistent failure would
   // otherwise print a line each time.
   if (mScaleFitFailureReported) return;
   mScaleFitFailureReported = true;
   ConsoleLine() << operation << ": " << mName
                 << ": the least-squares equations of the scale factors have no single solution "
                    "(a phase without intensity on the points compared, or two phases of the "
                    "same pattern); the scale factors are kept (reported once)";
}

//------------------------------------------------------------------------------
// Integration intervals

void PowderPattern::PrepareIntegratedRfactor() const
{
   // Rebuilds the intervals only when a component's reflection limits or the number of used points
   // are newer than the last preparation.
   bool outOfDate = false;
   for (long k = 0; k < mPowderPatternComponentRegistry.GetNb() && !outOfDate; ++k)
   {
      const PowderPatternComponent& component = mPowderPatternComponentRegistry.GetObj(k);
      const QuilVector<long>* first = nullptr;
      const QuilVector<long>* last = nullptr;
      // The two vectors are not used here. The limits are requested before their clock is read so
      // that, if the request refreshes them, the comparison sees the new time.
      component.GetBraggLimits(first, last);
      if (component.GetClockBraggLimits() > mClockIntegratedFactorsPrep) outOfDate = true;
   }
   // Called before its clock is compared, and the clipping below relies on the resulting
   // mNbPointUsed.
   CalcNbPointUsed();
   if (mClockIntegratedFactorsPrep < mClockNbPointUsed) outOfDate = true;
   if (!outOfDate) return;
   DebugMessage(3, "PowderPattern::PrepareIntegratedRfactor():" << mName);
   // One flag per interval. The steps below only clear flags and move bounds, so flags and
   // intervals keep the same indices until KeepIntervals() removes the dropped ones. The order
   // matters: splitting needs sorted intervals, and the observed sums must cover the final bounds.
   QuilVector<bool> kept;
   GatherIntegrationIntervals(kept);
   ClipIntegrationIntervals(kept);
   SplitOverlappingIntervals(kept);
   CutIntervalsByExcludedRegions(kept);
   KeepIntervals(kept);
   SumObservedOverIntervals();
   mClockIntegratedFactorsPrep.Click();
}

void PowderPattern::GatherIntegrationIntervals(QuilVector<bool>& kept) const
{
   long nbInterval = 0;
   mIntegratedPatternMin.resize(0);
   mIntegratedPatternMax.resize(0);
   for (long k = 0; k < mPowderPatternComponentRegistry.GetNb(); ++k)
   {
      const QuilVector<long>* first = nullptr;
      const QuilVector<long>* last = nullptr;
      mPowderPatternComponentRegistry.GetObj(k).GetBraggLimits(first, last);
      // A component that supplies no limits contributes no intervals.
      if (first == nullptr || last == nullptr) continue;
      const long nbRefl = std::min(first->elementCount(), last->elementCount());
      mIntegratedPatternMin.resizeKeep(nbInterval + nbRefl);
      mIntegratedPatternMax.resizeKeep(nbInterval + nbRefl);
      for (long i = 0; i < nbRefl; ++i)
      {
         mIntegratedPatternMin(nbInterval + i) = (*first)(i);
         mIntegratedPatternMax(nbInterval + i) = (*last)(i);
      }
      nbInterval += nbRefl;
   }
   kept.resize(nbInterval);
   kept = true;
   // Ordered by first point (SortedIndices reads element 0 even of an
   // empty vector).
   if (nbInterval == 0) return;
   // order(k) is the old position of the k-th interval: first points 30, 10, 20 give the order 1,
   // 2, 0. Both bounds are permuted alike, reading from the old vectors because writing in place
   // would overwrite entries still to be read.
   const QuilVector<long> order = SortedIndices(mIntegratedPatternMin);
   const QuilVector<long> oldMin(mIntegratedPatternMin);
   const QuilVector<long> oldMax(mIntegratedPatternMax);
   for (long k = 0; k < nbInterval; ++k)
   {
      mIntegratedPatternMin(k) = oldMin(order(k));
      mIntegratedPatternMax(k) = oldMax(order(k));
   }
}

void PowderPattern::ClipIntegrationIntervals(QuilVector<bool>& kept) const
{
   const long nbUsed = static_cast<long>(mNbPointUsed);
   for (long k = 0; k < kept.elementCount(); ++k)
   {
      // References, so the stored bounds change directly. With 100 used points, -3..5 becomes 0..5
      // and 95..110 becomes 95..99, while -8..-2 and 100..105 are dropped. This keeps the later
      // loops over kept intervals inside the data.
      long& first = mIntegratedPatternMin(k);
      long& last = mIntegratedPatternMax(k);
      if (first < 0) first = 0;
      if (first >= nbUsed) kept(k) = false;
      if (last < 0) kept(k) = false;
      if (last >= nbUsed) last = nbUsed - 1;
   }
}

void PowderPattern::SplitOverlappingIntervals(QuilVector<bool>& kept) const
{
   const long nbInterval = kept.elementCount();
   long* first = mIntegratedPatternMin.rawData();
   long* last = mIntegratedPatternMax.rawData();
   for (long k = 0; k + 1 < nbInterval; ++k)
   {
      if (!kept(k)) continue;
      // Both bounds are inclusive, so two intervals that share a single point already overlap.
      if (last[k] >= first[k + 1])
      {
         // The overlap is split in its middle; a following interval that
         // started before the new end starts just after it.
         last[k] = (last[k] + first[k + 1]) / 2;
         // One long interval can reach several of the following ones, so the loop goes on while
         // they start before the new end; the ascending order lets it stop at the first that does
         // not. For 10..20 and 16..30 the new end is (20 + 16) / 2 = 18, and the second interval
         // becomes 19..30.
         for (long d = 1; k + d < nbInterval && first[k + d] < last[k]; ++d)
         {
            first[k + d] = last[k] + 1;
            // An interval pushed past its own end has no points left: with 10..20 followed by
            // 12..13, the first ends at 16, the second would start at 17, and it is dropped.
            if (last[k + d] < first[k + d]) kept(k + d) = false;
         }
      }
      if (last[k] < first[k]) kept(k) = false;
   }
}

void PowderPattern::CutIntervalsByExcludedRegions(QuilVector<bool>& kept) const
{
   const long nbInterval = kept.elementCount();
   const long nbRegion = mExcludedRegionMin2Theta.elementCount();
   if (nbInterval == 0) return;
   long* first = mIntegratedPatternMin.rawData();
   long* last = mIntegratedPatternMax.rawData();
   long j = 0; // carried over from region to region
   for (long r = 0; r < nbRegion; ++r)
   {
      // These bounds include the 2theta corrections, unlike the plain grid used by
      // ForEachIncludedRun().
      const long start = Get2ThetaCorrPixel(mExcludedRegionMin2Theta(r));
      const long end = Get2ThetaCorrPixel(mExcludedRegionMax2Theta(r));
      // Back to the first interval that may reach this region.
      if (r > 0)
         while (j > 0 && last[j] >= start)
            --j;
      // Skips the intervals that end before the region. If none is left, the regions after it,
      // being in ascending order, have nothing to cut either.
      while (j < nbInterval && last[j] < start)
         ++j;
      if (j == nbInterval) break;
      // The comparisons are strict: an interval that starts exactly at the
      // region's start, or ends exactly at its end, keeps that bound.
      while (first[j] < end)
      {
         // At most one of these three cases applies to an interval. For a region from 50 to 60,
         // 52..58 is dropped, 45..55 becomes 45..50 and 55..70 becomes 60..70.
         if (first[j] > start && last[j] < end) kept(j) = false;
         if (first[j] < start && last[j] < end) last[j] = start;
         if (first[j] > start && last[j] > end) first[j] = end;
         // Stops on the last interval instead of stepping past it, so that j is still a valid
         // index when the next region walks back from it.
         if (j == nbInterval - 1) break;
         ++j;
      }
   }
}

void PowderPattern::KeepIntervals(const QuilVector<bool>& kept) const
{
   // Compacts in place: nbKept is at most k, so an entry is not overwritten before it has been
   // read. With flags true, false, true, interval 2 moves to position 1. Afterwards the flags no
   // longer correspond to the intervals.
   long nbKept = 0;
   for (long k = 0; k < kept.elementCount(); ++k)
   {
      if (!kept(k)) continue;
      mIntegratedPatternMin(nbKept) = mIntegratedPatternMin(k);
      mIntegratedPatternMax(nbKept) = mIntegratedPatternMax(k);
      ++nbKept;
   }
   mIntegratedPatternMin.resizeKeep(nbKept);
   mIntegratedPatternMax.resizeKeep(nbKept);
}

void PowderPattern::SumObservedOverIntervals() const
{
   const long nbInterval = mIntegratedPatternMin.elementCount();
   mIntegratedObs.resize(nbInterval);
   mIntegratedWeight.resize(nbInterval);
   // An interval whose uncertainties are all 0 gets the weight of its
   // points at the floor that the point weights use (0.001 x the largest
   // sigma), or 1 when every sigma is 0: never an infinite weight.
   const REAL sigmaFloor = mPowderPatternObsSigma.elementCount() > 0
                               ? 0.001f * MaxAbsValue(mPowderPatternObsSigma)
                               : 0.f;
   // The variances of independent points add up, so the weight of a sum is 1 over the sum of
   // sigma^2: sigmas 3 and 4 give 1 / 25 = 0.04. For the floor, a largest sigma of 2 gives 0.002,
   // and an interval of five points with zero sigma gets 1 / (5 x 0.000004) = 50000.
   for (long k = 0; k < nbInterval; ++k)
   {
      double obsSum = 0;
      double sigmaSquaredSum = 0;
      const long first = mIntegratedPatternMin(k);
      const long last = mIntegratedPatternMax(k);
      for (long i = first; i <= last; ++i)
      {
         obsSum += mPowderPatternObs(i);
         sigmaSquaredSum +=
             static_cast<double>(mPowderPatternObsSigma(i)) * mPowderPatternObsSigma(i);
      }
      mIntegratedObs(k) = static_cast<REAL>(obsSum);
      if (sigmaSquaredSum > 0)
         mIntegratedWeight(k) = static_cast<REAL>(1 / sigmaSquaredSum);
      else if (sigmaFloor > 0)
         mIntegratedWeight(k) = static_cast<REAL>(
             1.0 / (static_cast<double>(last - first + 1) * sigmaFloor * sigmaFloor));
      else
         mIntegratedWeight(k) = 1;
   }
}

//------------------------------------------------------------------------------
// Cost functions

unsigned int PowderPattern::GetNbCostFunction() const
{
   // Must agree with the id checks, the text arrays and the switch below when a cost function is
   // added.
   return 4;
}

const std::string& PowderPattern::GetCostFunctionName(unsigned int id) const
{
   // Checked before the lookup, because the text arrays have exactly four entries and are indexed
   // without a check.
   if (id >= 4) ThrowCostFunctionNotFound("RefinableObj::GetCostFunctionName(): Not Found !");
   return GetCostFunctionTexts().names[id];
}

const std::string& PowderPattern::GetCostFunctionDescription(unsigned int id) const
{
   if (id >= 4)
      ThrowCostFunctionNotFound("RefinableObj::GetCostFunctionDescription(): Not Found !");
   return GetCostFunctionTexts().descriptions[id];
}

REAL PowderPattern::GetCostFunctionValue(unsigned int id)
{
   // Each case pairs a fit with the factor that uses the same points and weights, so the value is
   // the one at the best scale. Asking for a cost therefore changes the scale factors and the
   // calculated pattern. If the fit has no solution, the factor is evaluated with the scales kept
   // from before.
   switch (id)
   {
   case 0:
      FitScaleFactorForR();
      return GetR();
   case 1:
      FitScaleFactorForRw();
      return GetRw();
   case 2:
      FitScaleFactorForIntegratedR();
      return GetIntegratedR();
   case 3:
      FitScaleFactorForIntegratedRw();
      return GetIntegratedRw();
   default:
      // Does not return, which is why no value is returned after the switch.
      ThrowCostFunctionNotFound("RefinableObj::GetCostFunctionValue(): Not Found !");
   }
}
} // namespace Quilmore
