// The powder pattern: grid, components and scale factors, the calculated
// sum, the 2theta corrections, the points used, excluded regions,
// uncertainties and weights, parameters and gene groups.
#include "diffraction/PowderPattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "diffraction/PowderPatternBackground.h"
#include "diffraction/ScatteringData.h"
#include "foundations/QuilmoreException.h"
#include "tests/diffraction/PowderTestHelpers.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/ModelParameterChecks.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPowderComponent.h"

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::kDegree;
using QuilmoreTest::ParNamed;
using QuilmoreTest::PowderDataFile;
using QuilmoreTest::ScopedTempWorkingDir;
using QuilmoreTest::TestPowderComponent;
using QuilmoreTest::Values;

namespace
{
// A grid from firstDegrees by stepDegrees, nbPoint points, with observed
// intensities obs (or ones).
void SetGrid(PowderPattern& pattern, double firstDegrees, double stepDegrees, long nbPoint,
             std::vector<REAL> obs = {})
{
   // Angles are given in degrees and stored in radians. The grid is set before the observed data
   // so that the nbPoint intensities below match the grid they belong to.
   pattern.SetPowderPatternPar(static_cast<REAL>(firstDegrees * kDegree),
                               static_cast<REAL>(stepDegrees * kDegree),
                               static_cast<unsigned long>(nbPoint));
   // A non-empty obs must hold at least nbPoint values, because the loop below reads it by index
   // without a check.
   if (obs.empty()) obs.assign(static_cast<std::size_t>(nbPoint), 1.f);
   QuilVector<REAL> values(nbPoint);
   for (long i = 0; i < nbPoint; ++i)
      values(i) = obs[static_cast<std::size_t>(i)];
   CaptureStdout quiet;
   pattern.SetPowderPatternObs(values);
}

// A background of the given points (2theta in degrees).
PowderPatternBackground* MakeBackground(const std::vector<double>& twoThetaDegrees,
                                        const std::vector<REAL>& intensity)
{
   // The caller must hand this raw pointer to a pattern, which then deletes it along with its
   // other components.
   auto* background = new PowderPatternBackground;
   QuilVector<REAL> twoTheta(static_cast<long>(twoThetaDegrees.size()));
   QuilVector<REAL> values(static_cast<long>(intensity.size()));
   for (std::size_t i = 0; i < twoThetaDegrees.size(); ++i)
      twoTheta(static_cast<long>(i)) = static_cast<REAL>(twoThetaDegrees[i] * kDegree);
   for (std::size_t i = 0; i < intensity.size(); ++i)
      values(static_cast<long>(i)) = intensity[i];
   // Each vector was sized from its own input, so both lists must have the same length for angles
   // and intensities to pair up.
   background->SetInterpPoints(twoTheta, values);
   return background;
}
} // namespace

TEST(PowderPattern, NewPatternHasNoDataAndTheThreeCorrections)
{
   PowderPattern pattern;
   EXPECT_EQ(pattern.GetClassName(), "PowderPattern");
   EXPECT_EQ(pattern.GetNbPoint(), 0u);
   EXPECT_EQ(pattern.GetRadiation().GetRadiationType(), RADIATION_XRAY);
   EXPECT_EQ(pattern.GetWavelength(), 1.f);
   EXPECT_EQ(pattern.GetMaxSinThetaOvLambda(), 10.f);
   EXPECT_NE(GetPowderPatternRegistry().Find(pattern), -1);
   EXPECT_NE(GetTopRefinableObjRegistry().Find(pattern), -1);
   EXPECT_EQ(GetPowderPatternRegistry().GetName(), "List of all PowderPattern objects");
   ASSERT_EQ(pattern.GetSubObjRegistry().GetNb(), 1);
   // Compared by address: the registered sub-object is the pattern's own radiation, not a copy.
   EXPECT_EQ(&pattern.GetSubObjRegistry().GetObj(0), &pattern.GetRadiation());
   ASSERT_EQ(pattern.GetNbPar(), 3);
   // The order matters as well as the names, since the loop reads the parameters by index. Scale
   // factors come after these three.
   const char* names[] = {"2Theta0", "2ThetaDispl", "2ThetaTransp"};
   for (long i = 0; i < 3; ++i)
   {
      const RefinablePar& par = pattern.GetPar(i);
      EXPECT_EQ(par.GetName(), names[i]);
      EXPECT_EQ(par.GetType(), gpRefParTypeCorrReflPositions);
      EXPECT_TRUE(par.IsFixed());
      EXPECT_TRUE(par.IsLimited());
      // The limits are in radians: 0.05 x 57.29578 is about 2.86 degrees either way.
      EXPECT_FLOAT_EQ(par.GetMin(), -0.05f);
      EXPECT_FLOAT_EQ(par.GetMax(), 0.05f);
      EXPECT_FLOAT_EQ(par.GetHumanScale(), 57.29578f);
      EXPECT_FLOAT_EQ(par.GetDerivStep(), 1e-6f);
   }
   // No component: zeros, and the sum's clock is not clicked.
   SetGrid(pattern, 10, 0.5, 4);
   EXPECT_EQ(Values(pattern.GetPowderPatternCalc()), std::vector<REAL>(4, 0.f));
   // A default-constructed clock serves as the reference for "never clicked". The check comes
   // after the calculated pattern was asked for, so it covers that call too.
   EXPECT_FALSE(pattern.GetClockPowderPatternCalc() > RefinableObjClock());
}

TEST(PowderPattern, GridTwoThetaMaxAndCorrectedPixels)
{
   PowderPattern pattern;
   // Three points at 10, 10.1 and 10.2 degrees; the maximum is first + number x step = 10 + 3 x
   // 0.1 = 10.3.
   pattern.SetPowderPatternPar(static_cast<REAL>(10 * kDegree), static_cast<REAL>(0.1 * kDegree),
                               3);
   // One step beyond the last point.
   EXPECT_NEAR(pattern.Get2ThetaMax() / kDegree, 10.3, 1e-5);
   SetGrid(pattern, 5, 0.5, 40);
   const REAL step = pattern.Get2ThetaStep();
   // The extra 1e-7 puts the angle just above point 5 (7.5 degrees), so that float rounding cannot
   // leave it just below and give pixel 4.
   EXPECT_EQ(pattern.Get2ThetaCorrPixel(pattern.Get2ThetaMin() + 5 * step + 1e-7f), 5);
   // These two results are those of truncation towards zero: -0.5 gives 0 and -1.5 gives -1, where
   // rounding down would give -1 and -2. An angle less than one step before the grid therefore
   // still maps to pixel 0.
   EXPECT_EQ(pattern.Get2ThetaCorrPixel(pattern.Get2ThetaMin() - step / 2), 0);
   EXPECT_EQ(pattern.Get2ThetaCorrPixel(pattern.Get2ThetaMin() - 1.5f * step), -1);

   // 2theta + zero + displacement / cos(theta) + transparency x sin(2theta).
   ParNamed(pattern, "2Theta0").SetValue(0.001f);
   ParNamed(pattern, "2ThetaDispl").SetValue(0.002f);
   ParNamed(pattern, "2ThetaTransp").SetValue(-0.003f);
   for (double twoThetaDegrees : {20.0, 90.0, 150.0})
   {
      const double t = twoThetaDegrees * kDegree;
      // At 90 degrees: 1.570796 + 0.001 + 0.002 / 0.707107 - 0.003 x 1 = 1.571625. At 150 degrees
      // the displacement term grows to about 0.0077, because cos(75 degrees) is only 0.2588, while
      // the transparency term halves.
      const double expected = t + 0.001 + 0.002 / std::cos(t / 2) - 0.003 * std::sin(t);
      EXPECT_NEAR(pattern.Get2ThetaCorr(static_cast<REAL>(t)), expected, 1e-6) << twoThetaDegrees;
   }
}

TEST(PowderPattern, RefusesAGridWithoutAPositiveFiniteStep)
{
   ScopedTempWorkingDir workingDir;
   PowderPattern pattern;
   SetGrid(pattern, 10, 0.5, 4);
   // This is a copy of the clock, so a click made by one of the refused calls below would show as
   // a later time.
   const RefinableObjClock before = pattern.GetClockPowderPatternPar();
   CaptureStdout quiet;
   // NaN and infinity need their own cases: every ordered comparison with NaN is false, and
   // infinity is greater than 0, so a test for step <= 0 alone would accept both.
   for (REAL step : {0.f, -0.01f, std::numeric_limits<REAL>::quiet_NaN(),
                     std::numeric_limits<REAL>::infinity()})
      EXPECT_THROW(pattern.SetPowderPatternPar(0.1f, step, 10), QuilmoreException) << step;
   EXPECT_THROW(pattern.SetPowderPatternPar(std::numeric_limits<REAL>::quiet_NaN(), 0.01f, 10),
                QuilmoreException);
   // The grid set first must survive every refusal: arguments are checked before anything is
   // stored, and the parameter clock stays where it was.
   EXPECT_EQ(pattern.GetNbPoint(), 4u);
   EXPECT_NEAR(pattern.Get2ThetaStep() / kDegree, 0.5, 1e-6);
   EXPECT_FALSE(pattern.GetClockPowderPatternPar() > before);
}

TEST(PowderPattern, SumOfScaledPhasesAndBackgrounds)
{
   PowderPattern pattern;
   SetGrid(pattern, 5, 5, 6);
   // A background alone: the pattern and the background sum are it.
   pattern.AddPowderPatternComponent(MakeBackground({10, 20}, {100, 200}));
   // The grid runs from 5 to 30 degrees by 5. The two background points give a slope of 10 per
   // degree, and the line continues past both ends: 50 at 5 degrees, 300 at 30.
   const std::vector<REAL> background{50, 100, 150, 200, 250, 300};
   EXPECT_EQ(Values(pattern.GetPowderPatternCalc()), background);
   EXPECT_EQ(Values(pattern.GetPowderPatternBackgroundCalc()), background);

   // The raw pointers stay usable while the pattern lives; phase1 is changed through its pointer
   // further down.
   auto* phase0 = new TestPowderComponent("phase0", true, {1, 2, 3, 4, 5, 6});
   auto* phase1 = new TestPowderComponent("phase1", true, {6, 5, 4, 3, 2, 1});
   pattern.AddPowderPatternComponent(phase0);
   pattern.AddPowderPatternComponent(phase1);
   ParNamed(pattern, "Scale_phase0").SetValue(2);
   ParNamed(pattern, "Scale_phase1").SetValue(3);
   // The background enters the sum unscaled. First point: 2 x 1 + 3 x 6 + 50 = 70; last point: 2 x
   // 6 + 3 x 1 + 300 = 315.
   const std::vector<REAL> calc = Values(pattern.GetPowderPatternCalc());
   for (long i = 0; i < 6; ++i)
      EXPECT_FLOAT_EQ(calc[static_cast<std::size_t>(i)],
                      2 * (i + 1) + 3 * (6 - i) + background[static_cast<std::size_t>(i)]);
   // The background sum must leave out the scaled phases, even though they now contribute to the
   // full pattern.
   EXPECT_EQ(Values(pattern.GetPowderPatternBackgroundCalc()), background);

   // Nothing changed: no new sum.
   const RefinableObjClock summed = pattern.GetClockPowderPatternCalc();
   // The clock saved above is a copy, so a needless new sum in this call would make the pattern's
   // clock later than it.
   pattern.GetPowderPatternCalc();
   EXPECT_FALSE(pattern.GetClockPowderPatternCalc() > summed);
   // One component changed: a new sum.
   phase1->SetCalc({0, 0, 0, 0, 0, 0});
   // The getter notices the component's change by itself; no explicit update is called. With
   // phase1 at 0 the first point falls from 70 to 52.
   EXPECT_FLOAT_EQ(pattern.GetPowderPatternCalc()(0), 2 + 50);
}

TEST(PowderPattern, ScaleParametersAndComponentRegistration)
{
   PowderPattern pattern;
   SetGrid(pattern, 10, 1, 3);
   auto* background = MakeBackground({10, 12}, {1, 1});
   auto* phase = new TestPowderComponent("phase", true, {1, 1, 1});
   pattern.AddPowderPatternComponent(background);
   pattern.AddPowderPatternComponent(phase);
   EXPECT_EQ(pattern.GetNbPowderPatternComponent(), 2);
   // Adding a component links both sides: the component knows its parent and lists the pattern as
   // a client, and the pattern lists the component as a sub-object.
   EXPECT_EQ(background->GetParentPowderPattern(), &pattern);
   EXPECT_NE(pattern.GetSubObjRegistry().Find(*phase), -1);
   EXPECT_NE(phase->GetClientRegistry().Find(pattern), -1);
   EXPECT_NE(gPowderPatternComponentRegistry.Find(*phase), -1);
   EXPECT_EQ(gPowderPatternComponentRegistry.GetName(), "List of all PowderPattern Components");
   // Only the scalable component has a scale parameter.
   ASSERT_EQ(pattern.GetNbPar(), 4);
   // Index 3 is the first place after the three 2theta corrections.
   const RefinablePar& scale = pattern.GetPar(3L);
   EXPECT_EQ(scale.GetName(), "Scale_phase");
   EXPECT_EQ(scale.GetType(), gpRefParTypeScaleFactor);
   EXPECT_TRUE(scale.IsFixed());
   EXPECT_FALSE(scale.IsLimited());
   EXPECT_FLOAT_EQ(scale.GetMin(), 1e-10f);
   EXPECT_FLOAT_EQ(scale.GetMax(), 1e10f);
   // A scale may lie anywhere from 1e-10 to 1e10, so the derivative step is relative to the value;
   // one fixed step would be far too large at one end and lost in rounding at the other.
   EXPECT_EQ(scale.GetDerivStepModel(), REFPAR_DERIV_STEP_RELATIVE);
   EXPECT_EQ(scale.GetValue(), 1.f);
   // The parameter is the slot of the component (registry index 1).
   ParNamed(pattern, "Scale_phase").SetValue(4);
   // Slots are counted per component, not per scale parameter: the background takes slot 0
   // although it has no parameter of its own.
   EXPECT_EQ(pattern.GetScaleFactor(1), 4.f);

   // The pattern deletes its components.
   const long nbListed = gPowderPatternComponentRegistry.GetNb();
   {
      // The inner scope destroys this pattern before the last count. Its component must come from
      // new, because the pattern deletes it, and that deletion also takes it off the global list.
      PowderPattern other;
      other.AddPowderPatternComponent(new TestPowderComponent("x", true, {}));
      EXPECT_EQ(gPowderPatternComponentRegistry.GetNb(), nbListed + 1);
   }
   EXPECT_EQ(gPowderPatternComponentRegistry.GetNb(), nbListed);
}

TEST(PowderPattern, RefusesATwentyFirstComponentOrOneAddedTwiceBeforeAnyStep)
{
   ScopedTempWorkingDir workingDir;
   PowderPattern pattern;
   SetGrid(pattern, 10, 1, 3);
   auto* first = new TestPowderComponent("c0", true, {1, 1, 1});
   pattern.AddPowderPatternComponent(first);
   // Starting at 1 counts the component already added, so the loop ends with exactly 20, the most
   // a pattern accepts.
   for (int i = 1; i < 20; ++i)
      pattern.AddPowderPatternComponent(
          new TestPowderComponent("c" + std::to_string(i), true, {1, 1, 1}));
   const long nbPar = pattern.GetNbPar();
   const long nbSubObject = pattern.GetSubObjRegistry().GetNb();
   const RefinableObjClock scaleClock = pattern.GetClockScaleFactor();
   // A refused component is not taken over by the pattern, so the test keeps ownership and frees
   // it through the unique_ptr.
   auto extra = std::make_unique<TestPowderComponent>("c20", true, std::vector<REAL>{1, 1, 1});
   CaptureStdout quiet;
   EXPECT_THROW(pattern.AddPowderPatternComponent(extra.get()), QuilmoreException);
   EXPECT_THROW(pattern.AddPowderPatternComponent(first), QuilmoreException);
   PowderPattern other;
   // This pattern is empty, so the limit of 20 plays no part: the refusal comes from the component
   // already having a parent. Accepting it would leave two patterns deleting the same object.
   EXPECT_THROW(other.AddPowderPatternComponent(first), QuilmoreException);
   EXPECT_EQ(pattern.GetNbPowderPatternComponent(), 20);
   // Parameters, sub-objects, scale clock and parent links are compared with the state before the
   // calls, since a refusal must not leave a half-registered component behind.
   EXPECT_EQ(pattern.GetNbPar(), nbPar);
   EXPECT_EQ(pattern.GetSubObjRegistry().GetNb(), nbSubObject);
   EXPECT_FALSE(pattern.GetClockScaleFactor() > scaleClock);
   EXPECT_EQ(extra->GetParentPowderPattern(), nullptr);
   EXPECT_EQ(first->GetParentPowderPattern(), &pattern);
   EXPECT_EQ(other.GetNbPowderPatternComponent(), 0);
}

TEST(PowderPattern, PointsUsedFollowTheSinThetaOverLambdaLimit)
{
   PowderPattern pattern;
   SetGrid(pattern, 10, 1, 100); // 10 to 109 degrees
   auto* phase = new TestPowderComponent("phase", true, std::vector<REAL>(100, 1.f));
   pattern.AddPowderPatternComponent(phase);
   // With the default limit of 10 and a wavelength of 1, the product is 10, above any possible
   // sine, so no point is cut.
   EXPECT_EQ(Values(pattern.GetPowderPatternCalc()), std::vector<REAL>(100, 1.f));
   EXPECT_EQ(pattern.GetNbPointUsed(), 100u);
   // lambda = 1 Angstrom, 0.5 1/Angstrom: the limit at 2theta = 60 degrees
   // (point 50); the points below it are used.
   pattern.SetMaxSinThetaOvLambda(0.5f);
   pattern.CalcNbPointUsed();
   // sin(theta) = 1 x 0.5 gives theta = 30 degrees, hence 2theta = 60 and pixel (60 - 10) / 1 =
   // 50. Float truncation may give 49, which is why the next check allows a difference of 1.
   EXPECT_EQ(pattern.GetNbPointUsed(),
             static_cast<unsigned long>(pattern.Get2ThetaCorrPixel(2 * std::asin(0.5f))));
   EXPECT_NEAR(static_cast<double>(pattern.GetNbPointUsed()), 50, 1);
   // lambda x limit >= 1 uses every point.
   pattern.SetWavelength(2.f);
   pattern.CalcNbPointUsed();
   EXPECT_EQ(pattern.GetNbPointUsed(), 100u);
   // A limit below the first point uses no point (not a negative count).
   pattern.SetWavelength(1.f);
   // 2 x asin(0.01) is about 1.15 degrees, nearly 9 steps before the grid starts. The negative
   // pixel must become 0, as an unsigned count would otherwise turn huge.
   pattern.SetMaxSinThetaOvLambda(0.01f);
   pattern.CalcNbPointUsed();
   EXPECT_EQ(pattern.GetNbPointUsed(), 0u);
   EXPECT_EQ(Values(pattern.GetPowderPatternCalc()), std::vector<REAL>(100, 0.f));
   // With no point used, the sums behind the scale and the R factors are empty; the results must
   // be 0 and not the NaN of 0 / 0.
   pattern.FitScaleFactorForRw();
   EXPECT_EQ(pattern.GetRw(), 0.f);
   EXPECT_EQ(pattern.GetR(), 0.f);
}

TEST(PowderPattern, PointsDroppedByTheLimitKeepTheirValuesOnlyDuringAnOptimisation)
{
   {
      // A sum made for the first time during an optimisation has no old
      // values to keep: the dropped points are 0, not uninitialised.
      PowderPattern first;
      SetGrid(first, 10, 1, 100);
      first.AddPowderPatternComponent(
          new TestPowderComponent("phase", true, std::vector<REAL>(100, 1.f)));
      // The optimisation starts before any sum was asked for, which is what leaves no earlier
      // values to keep.
      first.BeginOptimization();
      first.SetMaxSinThetaOvLambda(0.5f);
      EXPECT_EQ(first.GetPowderPatternCalc()(80), 0.f);
      first.EndOptimization();
   }
   PowderPattern pattern;
   SetGrid(pattern, 10, 1, 100);
   auto* phase = new TestPowderComponent("phase", true, std::vector<REAL>(100, 1.f));
   pattern.AddPowderPatternComponent(phase);
   // This sum must come before BeginOptimization: it stores the 1 that point 80 keeps below.
   EXPECT_EQ(pattern.GetPowderPatternCalc()(80), 1.f);
   pattern.BeginOptimization();
   pattern.SetMaxSinThetaOvLambda(0.5f);
   // The new value 2 tells the two cases apart: point 0 is summed again and gives 2, while point
   // 80, at 90 degrees and beyond the 60 degree limit, still shows the old 1.
   phase->SetCalc(std::vector<REAL>(100, 2.f));
   const std::vector<REAL> during = Values(pattern.GetPowderPatternCalc());
   const long nbUsed = static_cast<long>(pattern.GetNbPointUsed());
   // Guards the checks below: they mean something only if point 80 really lies past the points
   // used.
   ASSERT_LT(nbUsed, 80);
   EXPECT_EQ(during[0], 2.f);
   EXPECT_EQ(during[80], 1.f);
   pattern.EndOptimization();
   // Changing the component makes the pattern sum again, now outside the optimisation, so point 80
   // is set to 0 instead of keeping its value.
   phase->SetCalc(std::vector<REAL>(100, 3.f));
   EXPECT_EQ(pattern.GetPowderPatternCalc()(0), 3.f);
   EXPECT_EQ(pattern.GetPowderPatternCalc()(80), 0.f);
}

TEST(PowderPattern, PreparePassesTheLimitToEveryComponent)
{
   PowderPattern pattern;
   auto* phase = new TestPowderComponent("phase", true, {});
   pattern.AddPowderPatternComponent(phase);
   pattern.SetMaxSinThetaOvLambda(0.4f);
   // Neither adding the component nor setting the limit prepares it, so the count of 1 below comes
   // from the single Prepare call.
   EXPECT_EQ(phase->NbPrepare(), 0);
   pattern.Prepare();
   EXPECT_EQ(phase->LastMaxSinThetaOvLambda(), 0.4f);
   EXPECT_EQ(phase->NbPrepare(), 1);
}

TEST(PowderPattern, ExcludedRegionsAreKeptInOrderOfTheirStart)
{
   PowderPattern pattern;
   // The later region is added first, so the second call has to insert before it. Each maximum
   // must move with its own minimum, or 10 would be paired with 40.
   pattern.Add2ThetaExcludedRegion(static_cast<REAL>(30 * kDegree),
                                   static_cast<REAL>(40 * kDegree));
   pattern.Add2ThetaExcludedRegion(static_cast<REAL>(10 * kDegree),
                                   static_cast<REAL>(20 * kDegree));
   ASSERT_EQ(pattern.GetExcludedRegionMin2Theta().elementCount(), 2);
   EXPECT_NEAR(pattern.GetExcludedRegionMin2Theta()(0) / kDegree, 10, 1e-5);
   EXPECT_NEAR(pattern.GetExcludedRegionMax2Theta()(0) / kDegree, 20, 1e-5);
   EXPECT_NEAR(pattern.GetExcludedRegionMin2Theta()(1) / kDegree, 30, 1e-5);
   EXPECT_NEAR(pattern.GetExcludedRegionMax2Theta()(1) / kDegree, 40, 1e-5);
}

TEST(PowderPattern, WeightsAreInverseSquaredSigmaWithAFloor)
{
   PowderPattern pattern;
   SetGrid(pattern, 10, 1, 3, {10000, 0.0001f, 0});
   // sigma = sqrt(|Iobs|) = {100, 0.01, 0}: the floor is 0.1.
   EXPECT_EQ(Values(pattern.GetPowderPatternObsSigma()), (std::vector<REAL>{100, 0.01f, 0}));
   // The floor acts on the weights only; the stored uncertainties above keep 0.01 and 0. The
   // weights are 1 / 100^2 = 1e-4 and twice 1 / 0.1^2 = 100, so a zero uncertainty never gives an
   // infinite weight.
   const std::vector<REAL> weights = Values(pattern.GetPowderPatternWeight());
   EXPECT_FLOAT_EQ(weights[0], 1e-4f);
   EXPECT_FLOAT_EQ(weights[1], 100);
   EXPECT_FLOAT_EQ(weights[2], 100);
}

TEST(PowderPattern, UncertaintiesAllZeroGiveWeightOneAndAMessage)
{
   PowderPattern pattern;
   SetGrid(pattern, 10, 1, 3);
   QuilVector<REAL> zeros(3);
   zeros = 0;
   // The capture covers both setting the data and reading the weights, so the message is caught
   // whichever of the two prints it.
   CaptureStdout console;
   pattern.SetPowderPatternObs(zeros);
   EXPECT_EQ(Values(pattern.GetPowderPatternWeight()), (std::vector<REAL>{1, 1, 1}));
   EXPECT_NE(console.text().find("every uncertainty is 0"), std::string::npos) << console.text();
   auto* phase = new TestPowderComponent("phase", true, {1, 2, 3});
   pattern.AddPowderPatternComponent(phase);
   // With all observed intensities at 0, the weighted sum of their squares, by which an R factor
   // is normally divided, is 0 too. The cost and the fitted scale must still be finite.
   const REAL rw = pattern.GetCostFunctionValue(1);
   EXPECT_TRUE(std::isfinite(rw));
   EXPECT_TRUE(std::isfinite(pattern.GetScaleFactor(0)));
}

TEST(PowderPattern, GeneGroupsOfScaleFactorsAndCorrections)
{
   PowderPattern pattern;
   pattern.AddPowderPatternComponent(new TestPowderComponent("a", true, {}));
   pattern.AddPowderPatternComponent(new TestPowderComponent("b", true, {}));
   // A list holding a scale factor, then "2Theta0", then another scale.
   auto list = std::make_unique<RefinableObj>(true);
   // The parameters belong to the pattern; the list only refers to them and must not delete them
   // when it goes.
   list->SetParOwnership(false);
   list->AddPar(&ParNamed(pattern, "Scale_a"));
   list->AddPar(&ParNamed(pattern, "2Theta0"));
   list->AddPar(&ParNamed(pattern, "Scale_b"));
   QuilVector<unsigned int> groups(3);
   groups = 0;
   unsigned int counter = 5;
   // The counter is read and advanced: the first scale takes group 5, the correction opens group
   // 6, the second scale rejoins group 5, and 7 is left as the next free number.
   pattern.GetGeneGroup(*list, groups, counter);
   EXPECT_EQ(groups(0), 5u);
   EXPECT_EQ(groups(1), 6u);
   EXPECT_EQ(groups(2), 5u);
   EXPECT_EQ(counter, 7u);
}

TEST(PowderPattern, CostFunctionsAndLeastSquaresInterface)
{
   PowderPattern pattern;
   ASSERT_EQ(pattern.GetNbCostFunction(), 4u);
   const char* names[] = {"Best R", "Best Rw", "Best R, integrated", "Best Rw,integrated"};
   const char* descriptions[] = {"unweighted R-factor (best scale)",
                                 "weigthed R-factor (best scale)",
                                 "unweighted R-factor (best scale), integrated",
                                 "weigthed R-factor (best scale), integrated"};
   for (unsigned int id = 0; id < 4; ++id)
   {
      EXPECT_EQ(pattern.GetCostFunctionName(id), names[id]);
      EXPECT_EQ(pattern.GetCostFunctionDescription(id), descriptions[id]);
   }
   struct Case
   {
      std::function<void()> call;
      const char* line;
   } cases[] = {
       {[&] { pattern.GetCostFunctionName(4); },
        "RefinableObj::GetCostFunctionName(): Not Found !"},
       {[&] { pattern.GetCostFunctionDescription(4); },
        "RefinableObj::GetCostFunctionDescription(): Not Found !"},
       {[&] { pattern.GetCostFunctionValue(4); },
        "RefinableObj::GetCostFunctionValue(): Not Found !"},
   };
   // The valid ids are 0 to 3, so 4 is the first one refused. These calls throw a plain int, not a
   // QuilmoreException, and a fresh capture per case shows that the message is the only line
   // printed.
   for (const Case& c : cases)
   {
      CaptureStdout console;
      EXPECT_THROW(c.call(), int) << c.line;
      EXPECT_EQ(console.lines(), std::vector<std::string>{c.line});
   }

   SetGrid(pattern, 10, 1, 4, {1, 2, 3, 4});
   pattern.AddPowderPatternComponent(new TestPowderComponent("p", true, {2, 2, 7, 8}));
   EXPECT_EQ(pattern.GetNbLSQFunction(), 1u);
   // The addresses are compared: the least-squares interface hands out the pattern's own vectors,
   // not copies.
   EXPECT_EQ(&pattern.GetLSQObs(0), &pattern.GetPowderPatternObs());
   EXPECT_EQ(&pattern.GetLSQWeight(0), &pattern.GetPowderPatternWeight());
   EXPECT_EQ(&pattern.GetLSQCalc(0), &pattern.GetPowderPatternCalc());
   // The second evaluation refits to the same scale and gives the same value.
   const REAL first = pattern.GetCostFunctionValue(1);
   // The first call moves the scale from 1 to its best value. With weights 1, 1/2, 1/3 and 1/4,
   // the weighted least-squares scale is 19 / 38.33, about 0.496. Starting from there, the second
   // call must not drift, hence the exact comparison.
   EXPECT_EQ(pattern.GetCostFunctionValue(1), first);
}

TEST(PowderPattern, CostWithObservedDataOffTheGridRaisesNamingTheCounts)
{
   ScopedTempWorkingDir workingDir;
   PowderPattern pattern;
   SetGrid(pattern, 10, 1, 4);
   // The component already has 6 values to suit the grid set next, so only the observed side is
   // out of step.
   pattern.AddPowderPatternComponent(new TestPowderComponent("p", true, {1, 1, 1, 1, 1, 1}));
   // A new grid of 6 points, the observed data of 4.
   pattern.SetPowderPatternPar(pattern.Get2ThetaMin(), pattern.Get2ThetaStep(), 6);
   for (unsigned int id = 0; id < 4; ++id)
   {
      CaptureStdout console;
      EXPECT_THROW(pattern.GetCostFunctionValue(id), QuilmoreException) << id;
      EXPECT_NE(console.text().find("(4 intensities, 4 uncertainties, 4 weights) do not match "
                                    "the grid of 6 points"),
                std::string::npos)
          << console.text();
   }
   // The counts are checked before the scale is fitted, so the refused calls leave it at its
   // initial 1.
   EXPECT_EQ(pattern.GetScaleFactor(0), 1.f);
}

TEST(PowderPattern, ComponentWithoutPatternRaisesInsteadOfReadingNull)
{
   ScopedTempWorkingDir workingDir;
   // A local object is fine here because no pattern takes it over and deletes it.
   PowderPatternBackground background;
   CaptureStdout quiet;
   EXPECT_THROW(background.GetPowderPatternCalc(), QuilmoreException);
   // The capture outlives the throw, so the message printed while raising can still be read here.
   EXPECT_NE(quiet.text().find("belongs to no powder pattern yet"), std::string::npos);
}
