// The powder pattern's agreement factors, scale-factor fits and
// integration intervals, against numpy on the same arrays and the worked
// cases of the integration intervals.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "diffraction/PowderPattern.h"
#include "foundations/QuilmoreException.h"
#include "tests/diffraction/PowderTestHelpers.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPowderComponent.h"
#include "tests/support/TestSeed.h"

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::kDegree;
using QuilmoreTest::PowderDataFile;
using QuilmoreTest::TestPowderComponent;
using QuilmoreTest::Values;

namespace
{
// Observed intensities obs and uncertainties sigma on a grid from
// firstDegrees by stepDegrees, through the column importer.
void SetData(PowderPattern& pattern, double firstDegrees, double stepDegrees,
             const std::vector<REAL>& obs, const std::vector<REAL>& sigma)
{
   // The data go through text and the real importer instead of setters, so each test also starts
   // from the state an import leaves. Positions are written in degrees; the pattern gives them
   // back in radians.
   std::ostringstream file;
   file.imbue(std::locale::classic());
   file << std::setprecision(9);
   // Each position is computed from its index, so rounding errors do not add up along the grid.
   for (std::size_t i = 0; i < obs.size(); ++i)
      file << firstDegrees + stepDegrees * static_cast<double>(i) << " " << obs[i] << " "
           << sigma[i] << "\n";
   std::istringstream is(file.str());
   CaptureStdout quiet;
   pattern.ImportPowderPattern2ThetaObsSigma(is, "test data");
}

// A grid of nbPoint points from 10 degrees by 1 degree, every Iobs 1.
void SetFlatData(PowderPattern& pattern, long nbPoint)
{
   // With intensities and uncertainties of 1, a sum over an interval is simply its number of
   // points, which makes the expected values easy to work out.
   const std::vector<REAL> ones(static_cast<std::size_t>(nbPoint), 1.f);
   SetData(pattern, 10, 1, ones, ones);
}

// The integration intervals of one component's reflections on a pattern of
// nbPoint points, with excluded regions given by their corrected pixels.
struct Intervals
{
   // Parallel lists: interval k runs from first[k] to last[k], both points included.
   std::vector<long> first, last;
};

// Builds a throw-away pattern with one phase, applies the excluded regions and the limit, and
// returns copies of the intervals that PrepareIntegratedRfactor computes. The default of -1 for
// nbPointUsed sets no limit, which leaves 0 free as a real value.
Intervals IntervalsOf(const std::vector<long>& first, const std::vector<long>& last, long nbPoint,
                      const std::vector<std::pair<long, long>>& regionPixels = {},
                      long nbPointUsed = -1)
{
   PowderPattern pattern;
   SetFlatData(pattern, nbPoint);
   auto* phase = new TestPowderComponent("phase", true, std::vector<REAL>(nbPoint, 1.f));
   phase->SetBraggLimits(first, last);
   pattern.AddPowderPatternComponent(phase);
   // Read back from the pattern, in radians, so the region bounds are computed on the very grid
   // the pattern uses.
   const REAL start = pattern.Get2ThetaMin();
   const REAL step = pattern.Get2ThetaStep();
   // Half a step into the pixel: it truncates to the pixel itself.
   for (const auto& region : regionPixels)
      pattern.Add2ThetaExcludedRegion(start + (static_cast<REAL>(region.first) + 0.5f) * step,
                                      start + (static_cast<REAL>(region.second) + 0.5f) * step);
   if (nbPointUsed >= 0)
   {
      // The limit at the corrected position of point nbPointUsed.
      const double twoTheta = start + (static_cast<double>(nbPointUsed) + 0.5) * step;
      // The value is sin(theta) / lambda, and lambda is 1 Angstrom here, so sin(theta) alone will
      // do. For 100 points used on the grid from 10 degrees, 2theta is 110.5 degrees and the limit
      // about 0.822. The half step keeps rounding from tipping the result to the neighbouring
      // point.
      pattern.SetMaxSinThetaOvLambda(static_cast<REAL>(std::sin(twoTheta / 2)));
   }
   pattern.PrepareIntegratedRfactor();
   return {Values(pattern.GetIntegratedPatternMin()), Values(pattern.GetIntegratedPatternMax())};
}

// Whole lists are compared, so an interval too many or too few fails as well as a wrong bound.
void ExpectIntervals(const Intervals& intervals, const std::vector<long>& first,
                     const std::vector<long>& last, const std::string& context)
{
   EXPECT_EQ(intervals.first, first) << context;
   EXPECT_EQ(intervals.last, last) << context;
}
} // namespace

TEST(PowderPatternAgreement, CalcEqualToObsGivesZeroFactors)
{
   PowderPattern pattern;
   SetData(pattern, 10, 1, {1, 4, 9, 16}, {1, 2, 3, 4});
   pattern.AddPowderPatternComponent(new TestPowderComponent("phase", true, {1, 4, 9, 16}));
   // Read before any fit, with the scale still 1, so the differences are exactly zero. The cost
   // functions below refit the scale first and may leave a rounding error, hence their tolerance.
   EXPECT_EQ(pattern.GetR(), 0.f);
   EXPECT_EQ(pattern.GetRw(), 0.f);
   for (unsigned int id = 0; id < 4; ++id)
      EXPECT_NEAR(pattern.GetCostFunctionValue(id), 0, 1e-6) << id;
}

TEST(PowderPatternAgreement, OnePhaseScaleWithAndWithoutBackground)
{
   const std::vector<REAL> obs{3, 8, 20, 9, 4};
   const std::vector<REAL> c{1, 3, 8, 3, 1};
   const std::vector<REAL> b{1, 1, 2, 2, 2};
   {
      PowderPattern pattern;
      SetData(pattern, 10, 1, obs, {1, 1, 1, 1, 1});
      pattern.AddPowderPatternComponent(new TestPowderComponent("phase", true, c));
      // Least squares for one phase gives sum(obs * c) / sum(c * c): here 218 / 84, about 2.595.
      pattern.FitScaleFactorForR();
      double numerator = 0, denominator = 0;
      for (std::size_t i = 0; i < obs.size(); ++i)
      {
         numerator += obs[i] * c[i];
         denominator += c[i] * c[i];
      }
      EXPECT_FLOAT_EQ(pattern.GetScaleFactor(0), numerator / denominator);
      const REAL scale = pattern.GetScaleFactor(0);
      // A second fit must not move the scale: it starts from a calculated pattern that already
      // contains the first one, and must not apply it twice.
      pattern.FitScaleFactorForR();
      EXPECT_FLOAT_EQ(pattern.GetScaleFactor(0), scale);
   }
   {
      PowderPattern pattern;
      SetData(pattern, 10, 1, obs, {1, 1, 1, 1, 1});
      // Components are indexed in the order they are added, so the background is 0 and the phase
      // is 1 below.
      pattern.AddPowderPatternComponent(new TestPowderComponent("background", false, b));
      pattern.AddPowderPatternComponent(new TestPowderComponent("phase", true, c));
      pattern.FitScaleFactorForR();
      double numerator = 0, denominator = 0;
      for (std::size_t i = 0; i < obs.size(); ++i)
      {
         // The fixed background is taken off the data before the fit: the differences 2, 7, 18, 7,
         // 2 give 190 / 84, about 2.262.
         numerator += (obs[i] - b[i]) * c[i];
         denominator += c[i] * c[i];
      }
      EXPECT_FLOAT_EQ(pattern.GetScaleFactor(1), numerator / denominator);
      // The background is not scaled.
      EXPECT_EQ(pattern.GetScaleFactor(0), 1.f);
      // The fit must also have updated the calculated pattern: point 2 becomes 2 + 2.262 * 8,
      // about 20.1.
      const QuilVector<REAL>& calc = pattern.GetPowderPatternCalc();
      for (long i = 0; i < 5; ++i)
         EXPECT_FLOAT_EQ(calc(i), b[static_cast<std::size_t>(i)] +
                                      pattern.GetScaleFactor(1) * c[static_cast<std::size_t>(i)]);
   }
}

TEST(PowderPatternAgreement, ExcludedRegionsAndTheLimitTakePointsOutOfTheSums)
{
   // Grid from 5 degrees by 0.5: the region 10.2 to 11.8 degrees removes
   // the points 10 to 13 (floor of 10.4, ceil of 13.6).
   std::vector<REAL> obs(30, 1.f);
   std::vector<REAL> c(30, 1.f);
   // These four points ask for a scale of 2 and the others for 1. With their large values they
   // would pull the fit to almost 2, so a scale of 1 shows that they were left out.
   for (long i = 10; i <= 13; ++i)
   {
      obs[static_cast<std::size_t>(i)] = 1000;
      c[static_cast<std::size_t>(i)] = 500;
   }
   PowderPattern pattern;
   SetData(pattern, 5, 0.5, obs, std::vector<REAL>(30, 1.f));
   pattern.AddPowderPatternComponent(new TestPowderComponent("phase", true, c));
   // Regions are given in radians.
   pattern.Add2ThetaExcludedRegion(static_cast<REAL>(10.2 * kDegree),
                                   static_cast<REAL>(11.8 * kDegree));
   pattern.FitScaleFactorForR();
   EXPECT_FLOAT_EQ(pattern.GetScaleFactor(0), 1);
   EXPECT_NEAR(pattern.GetR(), 0, 1e-6);
   // The fit still changed the calculated value of the excluded points.
   EXPECT_FLOAT_EQ(pattern.GetPowderPatternCalc()(12), 500);

   // A region starting below the first point removes the points up to its
   // end; one wholly below removes nothing.
   struct Case
   {
      double fromDegrees, toDegrees;
      // For the region 0 to 7.1 degrees, the end falls at point 4.2, so points 0 to 4 go, among
      // them the four outliers, and the scale is 1. The region 0 to 4 degrees ends before the grid
      // starts, so the outliers stay in and the scale is 2000026 / 1000026, almost 2.
      double expectedScale; // fitted over the points left
   } cases[] = {{0, 7.1, 1}, {0, 4, (26 + 1000. * 500 * 4 / 1) / (26 + 500. * 500 * 4)}};
   for (const Case& testCase : cases)
   {
      PowderPattern other;
      std::vector<REAL> otherObs(30, 1.f), otherC(30, 1.f);
      for (long i = 0; i < 4; ++i)
      {
         otherObs[static_cast<std::size_t>(i)] = 1000;
         otherC[static_cast<std::size_t>(i)] = 500;
      }
      SetData(other, 5, 0.5, otherObs, std::vector<REAL>(30, 1.f));
      other.AddPowderPatternComponent(new TestPowderComponent("phase", true, otherC));
      other.Add2ThetaExcludedRegion(static_cast<REAL>(testCase.fromDegrees * kDegree),
                                    static_cast<REAL>(testCase.toDegrees * kDegree));
      other.FitScaleFactorForR();
      EXPECT_FLOAT_EQ(other.GetScaleFactor(0), static_cast<REAL>(testCase.expectedScale))
          << testCase.toDegrees;
   }

   // Regions (10, 30) and (15, 20) remove exactly the points of the first.
   {
      // If the end of the inner region also ended the outer one, points 20 to 29 would come back
      // with intensity 50 and the scale would be (40 + 500) / 50 = 10.8 instead of 1.
      PowderPattern nested;
      std::vector<REAL> nestedObs(60, 1.f), nestedC(60, 1.f);
      for (long i = 0; i < 60; ++i)
         if (i >= 10 && i < 30) nestedObs[static_cast<std::size_t>(i)] = 50;
      SetData(nested, 0, 1, nestedObs, std::vector<REAL>(60, 1.f));
      nested.AddPowderPatternComponent(new TestPowderComponent("phase", true, nestedC));
      nested.Add2ThetaExcludedRegion(static_cast<REAL>(10 * kDegree),
                                     static_cast<REAL>(30 * kDegree));
      nested.Add2ThetaExcludedRegion(static_cast<REAL>(15 * kDegree),
                                     static_cast<REAL>(20 * kDegree));
      nested.FitScaleFactorForR();
      EXPECT_FLOAT_EQ(nested.GetScaleFactor(0), 1);
      EXPECT_NEAR(nested.GetR(), 0, 1e-6);
   }

   // Points beyond the limit take part in no sum and keep their values.
   {
      PowderPattern limited;
      std::vector<REAL> limitedObs(90, 2.f);
      for (long i = 60; i < 90; ++i)
         limitedObs[static_cast<std::size_t>(i)] = 1000;
      SetData(limited, 0.5, 1, limitedObs, std::vector<REAL>(90, 1.f));
      limited.AddPowderPatternComponent(
          new TestPowderComponent("phase", true, std::vector<REAL>(90, 1.f)));
      // Computes the whole pattern at scale 1 before the limit is set, so that the check after the
      // fit can tell a kept value from a rescaled one.
      EXPECT_EQ(limited.GetPowderPatternCalc()(70), 1.f);
      limited.BeginOptimization();
      limited.SetMaxSinThetaOvLambda(0.5f); // 2theta 60 degrees at 1 Angstrom
      limited.FitScaleFactorForR();
      // The limit of 60 degrees lies at position 59.5 on the grid from 0.5 degrees, and its
      // integer part is the number of points used: 0 to 58.
      EXPECT_EQ(limited.GetNbPointUsed(), 59u);
      EXPECT_FLOAT_EQ(limited.GetScaleFactor(0), 2);
      EXPECT_NEAR(limited.GetR(), 0, 1e-6);
      // A rescaled point would now be 2.
      EXPECT_EQ(limited.GetPowderPatternCalc()(70), 1.f);
      limited.EndOptimization();
   }
}

TEST(PowderPatternAgreement, FactorsAndFitsEqualNumpyForTwoPhasesAndABackground)
{
   if (!QuilmoreTest::PythonHasModules({"numpy"})) GTEST_SKIP() << "python3-numpy is not installed";
   // The seed comes from the test's name, so this test draws its own sequence.
   std::mt19937 generator(
       QuilmoreTest::TestSeed("FactorsAndFitsEqualNumpyForTwoPhasesAndABackground"));
   std::uniform_real_distribution<double> unit(0, 1);
   const long nbPoint = 400;
   const double firstDegrees = 10, stepDegrees = 0.05;
   // Two phases of Gaussian peaks, a sloping background, noisy data.
   std::vector<REAL> c0(nbPoint), c1(nbPoint), background(nbPoint), obs(nbPoint), sigma(nbPoint);
   std::vector<long> first0, last0, first1, last1;
   // Adds 14 Gaussian peaks to c and records an interval of 6 points on either side of each
   // centre.
   auto addPeaks = [&](std::vector<REAL>& c, std::vector<long>& first, std::vector<long>& last)
   {
      for (int peak = 0; peak < 14; ++peak)
      {
         // Centres lie from 10 to 390, so an interval reaches from point 4 at the lowest to 396 at
         // the highest and stays within the 400 points.
         const double centre = 10 + unit(generator) * (nbPoint - 20);
         const double height = 50 + 950 * unit(generator);
         for (long i = 0; i < nbPoint; ++i)
            c[static_cast<std::size_t>(i)] += static_cast<REAL>(
                height * std::exp(-0.5 * std::pow((static_cast<double>(i) - centre) / 2.5, 2)));
         first.push_back(static_cast<long>(centre) - 6);
         last.push_back(static_cast<long>(centre) + 6);
      }
   };
   addPeaks(c0, first0, last0);
   addPeaks(c1, first1, last1);
   for (long i = 0; i < nbPoint; ++i)
   {
      const std::size_t p = static_cast<std::size_t>(i);
      // Falls from 200 to about 120, so the expected intensity stays positive: its square root
      // exists and no uncertainty is zero.
      background[p] = static_cast<REAL>(200 - 0.2 * static_cast<double>(i));
      const double expected = background[p] + 1.7 * c0[p] + 0.6 * c1[p];
      // The noise is uniform, within 1.5 times the square root of the expected intensity.
      obs[p] = static_cast<REAL>(expected + std::sqrt(expected) * (unit(generator) - 0.5) * 3);
      sigma[p] = static_cast<REAL>(std::sqrt(expected) * (0.5 + unit(generator)));
   }
   PowderPattern pattern;
   SetData(pattern, firstDegrees, stepDegrees, obs, sigma);
   pattern.AddPowderPatternComponent(new TestPowderComponent("background", false, background));
   auto* phase0 = new TestPowderComponent("phase0", true, c0);
   auto* phase1 = new TestPowderComponent("phase1", true, c1);
   phase0->SetBraggLimits(first0, last0);
   phase1->SetBraggLimits(first1, last1);
   pattern.AddPowderPatternComponent(phase0);
   pattern.AddPowderPatternComponent(phase1);
   // The bounds lie at 100.6 and 114.8 steps, away from grid points, so rounding cannot change
   // which points are removed: 100 to 114.
   pattern.Add2ThetaExcludedRegion(static_cast<REAL>(15.03 * kDegree),
                                   static_cast<REAL>(15.74 * kDegree));
   // lambda 1 Angstrom: the limit below the last points.
   pattern.SetMaxSinThetaOvLambda(static_cast<REAL>(std::sin(0.5 * 28.9 * kDegree)));

   QuilmoreTest::TempDir directory;
   const std::string arrays = directory.file("arrays.txt");
   {
      // The enclosing block closes the file, and so flushes it, before the script reads it.
      std::ofstream file(arrays);
      file << std::setprecision(9);
      file << pattern.Get2ThetaMin() << " " << pattern.Get2ThetaStep() << " "
           << pattern.GetNbPointUsed() << "\n";
      // The count is written once as it stands and again after this call has recomputed it.
      pattern.CalcNbPointUsed();
      file << pattern.GetNbPointUsed() << " " << pattern.GetExcludedRegionMin2Theta()(0) << " "
           << pattern.GetExcludedRegionMax2Theta()(0) << "\n";
      // Builds the intervals written at the end of the file; they must exist before they are read.
      pattern.PrepareIntegratedRfactor();
      for (long i = 0; i < nbPoint; ++i)
      {
         const std::size_t p = static_cast<std::size_t>(i);
         file << pattern.GetPowderPatternObs()(i) << " " << pattern.GetPowderPatternObsSigma()(i)
              << " " << pattern.GetPowderPatternWeight()(i) << " " << c0[p] << " " << c1[p] << " "
              << background[p] << "\n";
      }
      // One line per interval after the 400 point lines; the number of intervals is not fixed,
      // because overlaps, the region and the limit shape them.
      for (long k = 0; k < pattern.GetIntegratedPatternMin().elementCount(); ++k)
         file << pattern.GetIntegratedPatternMin()(k) << " " << pattern.GetIntegratedPatternMax()(k)
              << "\n";
   }
   const std::vector<std::vector<double>> reference = QuilmoreTest::TaggedNumbers(
       QuilmoreTest::RunReferenceScript("powder_agreement.py", {arrays}), "fit");
   // One line per cost function, in the order of their ids: the scales of the two phases and the
   // factor.
   ASSERT_EQ(reference.size(), 4u);
   for (unsigned int id = 0; id < 4; ++id)
   {
      ASSERT_EQ(reference[id].size(), 3u);
      const double scale0 = reference[id][0], scale1 = reference[id][1], factor = reference[id][2];
      // The call fits the scales for this cost function before it returns the factor, so it must
      // come before the scales are read: each id leaves its own.
      const REAL cost = pattern.GetCostFunctionValue(id);
      // Tolerances are relative, since the library sums in REAL and numpy in double. Indices 1 and
      // 2 are the phases, after the background at 0.
      EXPECT_NEAR(pattern.GetScaleFactor(1), scale0, 1e-4 * std::fabs(scale0)) << id;
      EXPECT_NEAR(pattern.GetScaleFactor(2), scale1, 1e-4 * std::fabs(scale1)) << id;
      EXPECT_NEAR(cost, factor, 1e-4 * factor) << id;
      EXPECT_EQ(pattern.GetScaleFactor(0), 1.f) << "the background is not scaled";
   }
   // Without intervals the integrated factors would compare nothing, and their agreement would
   // mean little.
   EXPECT_GT(pattern.GetIntegratedPatternMin().elementCount(), 10);
}

TEST(PowderPatternAgreement, IntegrationIntervalsOfOverlappingAndClippedReflections)
{
   // The overlap from 15 to 20 has its middle at 17.5; the first interval is cut back to end at 18
   // and the second to start at 17.
   ExpectIntervals(IntervalsOf({10, 15}, {20, 30}, 100), {10, 18}, {17, 30}, "overlap");
   // A single common point is no reason to cut: both intervals keep point 20.
   ExpectIntervals(IntervalsOf({10, 20}, {20, 30}, 100), {10, 20}, {20, 30}, "shared point");
   // The reflections come sorted by first point whatever their order.
   ExpectIntervals(IntervalsOf({15, 10}, {30, 20}, 100), {10, 18}, {17, 30}, "unsorted");
   // The last of the 100 points is 99, so the part up to 110 is dropped.
   ExpectIntervals(IntervalsOf({95}, {110}, 100), {95}, {99}, "clipped at the end");
   // The grid has 200 points but the limit leaves 100, so a reflection from 120 is dropped
   // although its points exist.
   ExpectIntervals(IntervalsOf({120}, {130}, 200, {}, 100), {}, {}, "beyond the points used");
   // A negative first point is moved to 0; a reflection whose last point is negative too, as in
   // the next case, gives no interval.
   ExpectIntervals(IntervalsOf({-5}, {3}, 100), {0}, {3}, "clipped at the start");
   ExpectIntervals(IntervalsOf({-9}, {-2}, 100), {}, {}, "wholly below");
}

TEST(PowderPatternAgreement, IntegrationIntervalsCutByExcludedRegions)
{
   // A region strictly inside does not split or shorten the interval.
   ExpectIntervals(IntervalsOf({10}, {40}, 100, {{20, 25}}), {10}, {40}, "region inside");
   // The bound moves to the edge of the region, 15, which itself stays in the interval.
   ExpectIntervals(IntervalsOf({10}, {40}, 100, {{5, 15}}), {15}, {40}, "region at the start");
   ExpectIntervals(IntervalsOf({10}, {40}, 100, {{35, 50}}), {10}, {35}, "region at the end");
   ExpectIntervals(IntervalsOf({10}, {40}, 100, {{5, 50}}), {}, {}, "region around");
   // Two regions that both cut intervals are both applied, each once.
   ExpectIntervals(IntervalsOf({10, 50}, {40, 80}, 100, {{45, 55}, {35, 45}}), {10, 55}, {35, 80},
                   "two regions");
}

TEST(PowderPatternAgreement, IntervalsFollowANewImportAndRegion)
{
   PowderPattern pattern;
   SetFlatData(pattern, 100);
   auto* phase = new TestPowderComponent("phase", true, std::vector<REAL>(100, 1.f));
   phase->SetBraggLimits({10}, {40});
   pattern.AddPowderPatternComponent(phase);
   pattern.PrepareIntegratedRfactor();
   // Points 10 to 40, both included, are 31 points of intensity 1.
   EXPECT_EQ(pattern.GetIntegratedObs()(0), 31.f);
   // New observed data: the interval sums are rebuilt at the next factor.
   std::vector<REAL> twos(100, 2.f);
   // The import replaces the data of the same pattern; the phase and its reflection limits stay,
   // so the interval is the same and its sums are not.
   SetData(pattern, 10, 1, twos, twos);
   pattern.PrepareIntegratedRfactor();
   EXPECT_EQ(pattern.GetIntegratedObs()(0), 62.f);
   // The weight is the inverse of the summed squared uncertainties: 31 points with sigma 2 give 1
   // / 124.
   EXPECT_FLOAT_EQ(pattern.GetIntegratedWeight()(0), 1.f / (31 * 4));
   const REAL start = pattern.Get2ThetaMin();
   const REAL step = pattern.Get2ThetaStep();
   // From pixel 5 to pixel 15, so the interval that started at 10 now starts at 15. This shows
   // that a new region, and not just new data, rebuilds the intervals.
   pattern.Add2ThetaExcludedRegion(start + 5.5f * step, start + 15.5f * step);
   pattern.PrepareIntegratedRfactor();
   EXPECT_EQ(Values(pattern.GetIntegratedPatternMin()), std::vector<long>{15});
}

TEST(PowderPatternAgreement, NoScalableComponentMeansNoFit)
{
   PowderPattern pattern;
   SetData(pattern, 10, 1, {1, 2, 3}, {1, 1, 1});
   pattern.AddPowderPatternComponent(new TestPowderComponent("background", false, {1, 1, 1}));
   // A copy, so it keeps the time before the cost functions are called.
   const RefinableObjClock before = pattern.GetClockScaleFactor();
   for (unsigned int id = 0; id < 4; ++id)
      EXPECT_TRUE(std::isfinite(pattern.GetCostFunctionValue(id))) << id;
   // The clock must stand still when nothing is fitted; a tick would announce a change of scale
   // that did not happen.
   EXPECT_FALSE(pattern.GetClockScaleFactor() > before);
   EXPECT_EQ(pattern.GetScaleFactor(0), 1.f);
}

TEST(PowderPatternAgreement, SingularFitsKeepTheScalesAndAreReportedOnce)
{
   struct Case
   {
      const char* name;
      // In the second case c1 is twice c0, so any mix of the two scales with the same sum s0 + 2 *
      // s1 fits equally well. The determinant of the normal equations is 30 * 120 - 60 * 60 = 0.
      // The patterns without intensity make it zero as well.
      std::vector<REAL> c0, c1; // c1 empty: one phase
   } cases[] = {
       {"one phase without intensity", {0, 0, 0, 0}, {}},
       {"two phases of the same pattern", {1, 2, 3, 4}, {2, 4, 6, 8}},
       {"two phases without intensity", {0, 0, 0, 0}, {0, 0, 0, 0}},
   };
   for (const Case& testCase : cases)
   {
      PowderPattern pattern;
      SetData(pattern, 10, 1, {1, 2, 3, 4}, {1, 1, 1, 1});
      pattern.AddPowderPatternComponent(new TestPowderComponent("a", true, testCase.c0));
      if (!testCase.c1.empty())
         pattern.AddPowderPatternComponent(new TestPowderComponent("b", true, testCase.c1));
      // Starts after the import and set-up, so the text holds what the fits print.
      CaptureStdout console;
      for (unsigned int id = 0; id < 4; ++id)
      {
         const REAL cost = pattern.GetCostFunctionValue(id);
         EXPECT_TRUE(std::isfinite(cost)) << testCase.name << " " << id;
      }
      // A fit without a solution must leave the scales at their initial 1.
      for (long k = 0; k < pattern.GetNbPowderPatternComponent(); ++k)
         EXPECT_EQ(pattern.GetScaleFactor(k), 1.f) << testCase.name;
      for (long i = 0; i < 4; ++i)
         EXPECT_TRUE(std::isfinite(pattern.GetPowderPatternCalc()(i))) << testCase.name;
      // Four cost functions each try the same singular fit, but the message is expected once,
      // since an optimisation would otherwise repeat it at each trial.
      long nbReport = 0;
      for (const std::string& line : console.lines())
         if (line.find("have no single solution") != std::string::npos) ++nbReport;
      EXPECT_EQ(nbReport, 1) << testCase.name << "\n" << console.text();
   }
}

TEST(PowderPatternAgreement, ZeroDenominatorsGiveFiniteFactors)
{
   // No observed intensity: a calculation that disagrees gives 1.
   {
      PowderPattern pattern;
      SetData(pattern, 10, 1, {0, 0, 0}, {1, 1, 1});
      // The background is not scaled and the phase is zero at points 0 and 2, so the calculation
      // stays at 1 there whatever the fit does, and cannot agree with the zero data.
      pattern.AddPowderPatternComponent(new TestPowderComponent("background", false, {1, 1, 1}));
      auto* phase = new TestPowderComponent("phase", true, {0, 1, 0});
      // Two intervals of one point each; the first covers point 0, where the disagreement cannot
      // be fitted away, so the integrated factors are 1 too.
      phase->SetBraggLimits({0, 1}, {0, 1});
      pattern.AddPowderPatternComponent(phase);
      for (unsigned int id = 0; id < 4; ++id)
         EXPECT_EQ(pattern.GetCostFunctionValue(id), 1.f) << id;
   }
   // No point compared (the whole pattern excluded) and no interval: 0.
   {
      PowderPattern pattern;
      SetData(pattern, 10, 1, {5, 6, 7}, {1, 1, 1});
      pattern.AddPowderPatternComponent(new TestPowderComponent("phase", true, {1, 1, 1}));
      // The region from 0 to 20 degrees covers the three points at 10, 11 and 12 degrees, so both
      // the numerator and the denominator are empty sums.
      pattern.Add2ThetaExcludedRegion(static_cast<REAL>(0 * kDegree),
                                      static_cast<REAL>(20 * kDegree));
      CaptureStdout quiet;
      for (unsigned int id = 0; id < 4; ++id)
         EXPECT_EQ(pattern.GetCostFunctionValue(id), 0.f) << id;
      // With no point left to fit, the scale keeps its initial value.
      EXPECT_EQ(pattern.GetScaleFactor(0), 1.f);
   }
}

TEST(PowderPatternAgreement, IntervalWithoutUncertaintyGetsTheWeightCeiling)
{
   PowderPattern pattern;
   // sigma 10 on most points, 0 on points 20 to 29: the floor is 0.01.
   std::vector<REAL> obs(60, 100.f), sigma(60, 10.f);
   for (long i = 20; i < 30; ++i)
      sigma[static_cast<std::size_t>(i)] = 0;
   SetData(pattern, 10, 1, obs, sigma);
   auto* phase = new TestPowderComponent("phase", true, std::vector<REAL>(60, 1.f));
   // Two intervals of ten points: 5 to 14 with sigma 10, and 20 to 29 with sigma 0.
   phase->SetBraggLimits({5, 20}, {14, 29});
   pattern.AddPowderPatternComponent(phase);
   pattern.PrepareIntegratedRfactor();
   ASSERT_EQ(pattern.GetIntegratedWeight().elementCount(), 2);
   // Ten points with sigma squared 100 sum to 1000, so the weight is 0.001.
   EXPECT_FLOAT_EQ(pattern.GetIntegratedWeight()(0), 1.f / (10 * 100));
   // The floor of 0.01 stands in for the zero uncertainties: ten times 0.0001 is 0.001, so the
   // weight is 1000 where a plain inverse would be infinite.
   EXPECT_FLOAT_EQ(pattern.GetIntegratedWeight()(1), 1.f / (10 * 0.01f * 0.01f));
   // This call also fits the scale that the next line reads, so the order matters.
   EXPECT_TRUE(std::isfinite(pattern.GetCostFunctionValue(3)));
   // The data are 100 times the calculation at every point, so the scale is 100 however unequal
   // the weights are.
   EXPECT_FLOAT_EQ(pattern.GetScaleFactor(0), 100);
}
