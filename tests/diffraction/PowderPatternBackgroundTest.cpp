// The interpolated background: import of its points, the linear and the
// spline interpolation against numpy and scipy, its parameters and gene
// group, and the refusals.
#include "diffraction/PowderPatternBackground.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "diffraction/PowderPattern.h"
#include "diffraction/ScatteringData.h"
#include "foundations/QuilmoreException.h"
#include "tests/diffraction/PowderTestHelpers.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/ModelParameterChecks.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSeed.h"

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::kDegree;
using QuilmoreTest::PowderDataFile;
using QuilmoreTest::ScopedTempWorkingDir;
using QuilmoreTest::Values;

namespace
{
// A pattern of nbPoint points from firstDegrees by stepDegrees, holding the
// background (taken over) as its only component.
struct BackgroundOnGrid
{
   // The arguments are in degrees and become radians here, the unit the pattern is given. With (5,
   // 5, 6) the grid is 5, 10, 15, 20, 25 and 30 degrees.
   BackgroundOnGrid(double firstDegrees, double stepDegrees, long nbPoint)
       : background(new PowderPatternBackground)
   {
      pattern.SetPowderPatternPar(static_cast<REAL>(firstDegrees * kDegree),
                                  static_cast<REAL>(stepDegrees * kDegree),
                                  static_cast<unsigned long>(nbPoint));
      pattern.AddPowderPatternComponent(background);
   }
   // Imports the text; returns the informed line.
   std::string Import(const std::string& text)
   {
      std::istringstream is(text);
      // The capture has to be in place before the import, since the informed line goes to stdout
      // while the points are read.
      CaptureStdout console;
      background->ImportUserBackground(is, "points.txt");
      const std::vector<std::string> lines = console.linesWithoutTracker();
      // An import that prints nothing gives an empty string, so the caller's comparison fails
      // instead of back() being called on an empty vector.
      return lines.empty() ? std::string() : lines.back();
   }
   std::vector<REAL> Calc() const
   {
      // The getter returns a reference into the background. The points are copied out so that a
      // result a test holds on to keeps its values when a later change makes the background
      // compute again.
      const QuilVector<REAL>& calc = background->GetPowderPatternCalc();
      return std::vector<REAL>(calc.rawData(), calc.rawData() + calc.elementCount());
   }
   PowderPattern pattern;
   PowderPatternBackground* background;
};

std::string PointsText(const std::vector<std::pair<double, double>>& points)
{
   std::ostringstream text;
   // Nine significant digits are enough for a single precision number to come back unchanged; the
   // stream's default of six would shift the random intensities the tests write.
   text << std::setprecision(9);
   for (const auto& point : points)
      text << point.first << " " << point.second << "\n";
   return text.str();
}

// The background of points on a grid as reference/powder_background.py
// computes it ("linear" or "spline").
std::vector<double> Reference(const std::string& mode,
                              const std::vector<std::pair<double, double>>& points,
                              const PowderPattern& pattern)
{
   // The directory has to outlive the run of the script below, which opens the points file by its
   // path.
   QuilmoreTest::TempDir directory;
   const std::string file = directory.file("points.txt");
   {
      // The block closes the stream, and so writes out its buffer, before the script reads the
      // file.
      std::ofstream out(file);
      out << std::setprecision(9) << pattern.Get2ThetaMin() << " " << pattern.Get2ThetaStep() << " "
          << pattern.GetNbPoint() << "\n";
      // The degree value is rounded to REAL before the float factor is applied, so the script
      // interpolates between single precision angles rather than exact ones. For points 0.01
      // degree apart such a rounding can show in the result.
      for (const auto& point : points)
         out << static_cast<REAL>(point.first) * 0.017453292f << " " << point.second << "\n";
   }
   std::vector<double> values;
   for (const std::vector<double>& row : QuilmoreTest::TaggedNumbers(
            QuilmoreTest::RunReferenceScript("powder_background.py", {mode, file}), "value"))
      values.push_back(row.at(0));
   return values;
}

// Compares point by point and reports the worst one. The difference is divided by the reference
// but by no less than 1: 200.002 against 200 counts as 1e-5, while against a reference of 0.1 the
// plain difference counts, so a background near zero does not blow up the ratio.
void ExpectNearReference(const std::vector<REAL>& calc, const std::vector<double>& reference,
                         double tolerance, const std::string& context)
{
   // A size mismatch leaves this function before the loop indexes both vectors by the same i. It
   // ends the helper, not the test that called it.
   ASSERT_EQ(calc.size(), reference.size()) << context;
   double worst = 0;
   std::size_t worstIndex = 0;
   for (std::size_t i = 0; i < calc.size(); ++i)
   {
      const double relative =
          std::fabs(calc[i] - reference[i]) / std::max(1.0, std::fabs(reference[i]));
      if (relative > worst)
      {
         worst = relative;
         worstIndex = i;
      }
   }
   EXPECT_LE(worst, tolerance) << context << ": point " << worstIndex << " " << calc[worstIndex]
                               << " vs " << reference[worstIndex];
}
} // namespace

TEST(PowderPatternBackground, TwoPointsExtrapolateOnBothSides)
{
   // The line through both points rises by 10 per degree. The grid points at 5, 25 and 30 degrees
   // lie outside them and give 50, 250 and 300, so the end segment is continued and its end value
   // is not held.
   BackgroundOnGrid grid(5, 5, 6);
   EXPECT_EQ(grid.Import("10 100\n20 200\n"), "Imported 2 background points");
   const std::vector<REAL> calc = grid.Calc();
   const REAL expected[] = {50, 100, 150, 200, 250, 300};
   for (std::size_t i = 0; i < 6; ++i)
      EXPECT_NEAR(calc[i], expected[i], 1e-3) << i;
   EXPECT_EQ(grid.background->GetClassName(), "PowderPatternBackground");
   EXPECT_FALSE(grid.background->IsScalable());
   // The limits come back through the two pointers. They are still null afterwards, which is how a
   // component without reflections says that it has no ranges.
   const QuilVector<long>* first = nullptr;
   const QuilVector<long>* last = nullptr;
   grid.background->GetBraggLimits(first, last);
   EXPECT_EQ(first, nullptr);
   EXPECT_EQ(last, nullptr);
   // Asked again with nothing changed: not computed again.
   const RefinableObjClock computed = grid.background->GetClockPowderPatternCalc();
   grid.Calc();
   // A clock moves on when the values are computed, so a clock that is not later than the copy
   // taken before shows that the stored result was reused.
   EXPECT_FALSE(grid.background->GetClockPowderPatternCalc() > computed);
   // The points are the pattern's background: the pattern sums it unscaled.
   EXPECT_NEAR(grid.pattern.GetPowderPatternCalc()(5), 300, 1e-3);
}

TEST(PowderPatternBackground, ImportOf250PointsAndItsParameters)
{
   // The grid covers 10 to 19.9 degrees and the points 5 to 29.9, so the background is
   // interpolated everywhere and points lie unused on both sides.
   BackgroundOnGrid grid(10, 0.1, 100);
   std::vector<std::pair<double, double>> points;
   for (int i = 0; i < 250; ++i)
      points.emplace_back(5 + 0.1 * i, 100 + i);
   // A last line holding only a 2theta is not counted.
   EXPECT_EQ(grid.Import(PointsText(points) + "40.5\n"), "Imported 250 background points");
   ASSERT_EQ(grid.background->GetNbInterpPoint(), 250);
   ASSERT_EQ(grid.background->GetNbPar(), 250);
   for (long i : {0L, 1L, 249L})
   {
      const RefinablePar& par = grid.background->GetPar(i);
      EXPECT_EQ(par.GetName(), "Background_Point_" + std::to_string(i));
      EXPECT_EQ(par.GetValue(), 100.f + static_cast<REAL>(i));
      EXPECT_EQ(par.GetType(), gpRefParTypeBackground);
      EXPECT_TRUE(par.IsFixed());
      EXPECT_FALSE(par.IsLimited());
      EXPECT_EQ(par.GetMin(), 0.f);
      // The bounds 0 and 1000 are stored but not in force, as IsLimited is false.
      EXPECT_EQ(par.GetMax(), 1000.f);
      EXPECT_EQ(par.GetDerivStepModel(), REFPAR_DERIV_STEP_RELATIVE);
      // The parameters share the clock of the points. This ties a change made through a parameter
      // to the background, which sees from that clock that its result is out of date.
      EXPECT_EQ(par.GetClock(), &grid.background->GetClockBackgroundPoint());
   }
   EXPECT_NEAR(grid.background->GetInterpPoint2Theta()(1), 5.1f * 0.017453292f, 1e-7);
   // A change of a point recomputes the background.
   const REAL before = grid.Calc()[0];
   // Point 50 lies at 5 + 50 x 0.1 = 10 degrees, exactly on the first grid point, so its change
   // from 150 to 1000 has to show in element 0.
   grid.background->GetPar(50L).SetValue(1000);
   EXPECT_NE(grid.Calc()[0], before);

   // A second file replaces the points and the parameters.
   EXPECT_EQ(grid.Import("1 5\n2 6\n3 7\n"), "Imported 3 background points");
   // The 250 old parameters must go before the new ones are added; otherwise the count would be
   // 253 and the names would no longer match the indices.
   EXPECT_EQ(grid.background->GetNbPar(), 3);
   EXPECT_EQ(grid.background->GetPar(2L).GetName(), "Background_Point_2");
}

TEST(PowderPatternBackground, PointsAreSortedAndA2ThetaGivenTwiceIsRefused)
{
   ScopedTempWorkingDir workingDir;
   BackgroundOnGrid grid(5, 5, 6);
   grid.Import("20 200\n10 100\n");
   // The intensity has moved along with its 2theta: sorting the angles alone would leave 200 here.
   EXPECT_EQ(grid.background->GetInterpPointIntensity()(0), 100.f);
   EXPECT_NEAR(grid.Calc()[0], 50, 1e-3);
   const RefinableObjClock before = grid.background->GetClockBackgroundPoint();
   // The two lines at 10 degrees are not neighbours, so a comparison in file order would miss
   // them; they meet once the points are sorted.
   std::istringstream repeated("10 100\n30 300\n10 150\n");
   CaptureStdout console;
   EXPECT_THROW(grid.background->ImportUserBackground(repeated, "points.txt"), QuilmoreException);
   EXPECT_NE(console.text().find("PowderPatternBackground::ImportUserBackground() : points.txt: "
                                 "2theta 10 (degrees) is given twice"),
             std::string::npos)
       << console.text();
   // A refused import is all or nothing: the two earlier points, their parameters and the clock
   // stay as they were.
   EXPECT_EQ(grid.background->GetNbInterpPoint(), 2);
   EXPECT_EQ(grid.background->GetNbPar(), 2);
   EXPECT_FALSE(grid.background->GetClockBackgroundPoint() > before);
   // The same for points set directly, and for counts that differ.
   QuilVector<REAL> twoTheta(2), intensity(2), three(3);
   // The assignment fills both elements, which makes two points at the same 2theta. The vector of
   // three below is refused for its length instead.
   twoTheta = 0.3f;
   intensity = 1;
   EXPECT_THROW(grid.background->SetInterpPoints(twoTheta, intensity), QuilmoreException);
   EXPECT_THROW(grid.background->SetInterpPoints(twoTheta, three), QuilmoreException);
   EXPECT_EQ(grid.background->GetNbInterpPoint(), 2);

   const std::string missing = "no/such/points.txt";
   CaptureStdout openConsole;
   EXPECT_THROW(grid.background->ImportUserBackground(missing), QuilmoreException);
   EXPECT_NE(openConsole.text().find("  Message: PowderPatternBackground::ImportUserBackground() "
                                     ": Error opening file for input:" +
                                     missing + "\n"),
             std::string::npos);
}

TEST(PowderPatternBackground, NoPointGivesZeroAndOnePointAConstant)
{
   BackgroundOnGrid grid(5, 1, 4);
   EXPECT_EQ(grid.Import(""), "Imported 0 background points");
   // The comparison is exact on purpose: with fewer than two points there is no segment, and
   // nothing should be computed that could round.
   EXPECT_EQ(grid.Calc(), std::vector<REAL>(4, 0.f));
   grid.Import("12 42\n");
   EXPECT_EQ(grid.Calc(), std::vector<REAL>(4, 42.f));
   // A spline needs intervals between points, so a single point has to be handled before any
   // coefficients are worked out.
   grid.background->SetInterpolationType(BACKGROUND_SPLINE);
   EXPECT_EQ(grid.Calc(), std::vector<REAL>(4, 42.f));
}

TEST(PowderPatternBackground, LinearEqualsNumpyInterpForSparseAndDensePoints)
{
   if (!QuilmoreTest::PythonHasModules({"numpy"})) GTEST_SKIP() << "python3-numpy is not installed";
   std::mt19937 generator(QuilmoreTest::TestSeed("LinearEqualsNumpyInterpForSparseAndDensePoints"));
   std::uniform_real_distribution<double> unit(0, 1);
   // The grid runs from 10 to 39.98 degrees. The sparse points go from 12 to 52.7, so the first
   // two degrees are extrapolated. The dense ones go from 9.5 to 41.49 and enclose the grid, and
   // the interpolation has to move on by two segments at each step.
   struct Case
   {
      const char* name;
      double firstPoint, spacing; // degrees
      int nbPoint;
   } cases[] = {
       {"sparse, beyond both ends", 12, 3.7, 12},
       // Points every 0.01 degree on a grid of 0.02: several segments per
       // pattern step.
       {"dense", 9.5, 0.01, 3200},
   };
   for (const Case& c : cases)
   {
      BackgroundOnGrid grid(10, 0.02, 1500);
      std::vector<std::pair<double, double>> points;
      for (int i = 0; i < c.nbPoint; ++i)
         points.emplace_back(c.firstPoint + c.spacing * i, 100 + 300 * unit(generator));
      grid.Import(PointsText(points));
      ExpectNearReference(grid.Calc(), Reference("linear", points, grid.pattern), 1e-5, c.name);
   }
}

TEST(PowderPatternBackground, SplinePassesThroughThePointsAndEqualsScipy)
{
   if (!QuilmoreTest::PythonHasModules({"numpy", "scipy"}))
      GTEST_SKIP() << "python3-numpy or python3-scipy is not installed";
   // Points on grid points (10 + 0.1 k degrees) with a step of 0.1.
   BackgroundOnGrid grid(10, 0.1, 300);
   std::vector<std::pair<double, double>> points;
   const double intensity[] = {300, 220, 180, 260, 150, 140, 145, 190};
   for (int i = 0; i < 8; ++i)
      points.emplace_back(11 + 3.5 * i, intensity[i]);
   grid.Import(PointsText(points));
   grid.background->SetInterpolationType(BACKGROUND_SPLINE);
   const std::vector<REAL> calc = grid.Calc();
   for (int i = 0; i < 8; ++i)
   {
      // Rounded, not truncated: (14.5 - 10) / 0.1 may come out just under 45, and a cast would
      // then pick point 44.
      const long point = std::lround((points[static_cast<std::size_t>(i)].first - 10) / 0.1);
      EXPECT_NEAR(calc[static_cast<std::size_t>(point)], intensity[i], 2e-2) << i;
   }
   ExpectNearReference(calc, Reference("spline", points, grid.pattern), 1e-4, "spline");
   // Not the straight segments in between.
   BackgroundOnGrid linear(10, 0.1, 300);
   linear.Import(PointsText(points));
   const std::vector<REAL> straight = linear.Calc();
   double largestDifference = 0;
   for (std::size_t i = 0; i < calc.size(); ++i)
      largestDifference = std::max(largestDifference, std::fabs(double(straight[i]) - calc[i]));
   // Without this check a background that ignored the spline setting would still pass at the given
   // points, where both methods agree.
   EXPECT_GT(largestDifference, 10);
}

TEST(PowderPatternBackground, FollowsTheGridAndSharesOneGeneGroup)
{
   BackgroundOnGrid grid(5, 5, 6);
   grid.Import("10 100\n20 200\n30 250\n");
   const std::vector<REAL> before = grid.Calc();
   // Only the number of points changes, from 6 to 8. The background has no grid of its own and
   // must notice the change through the pattern.
   grid.pattern.SetPowderPatternPar(grid.pattern.Get2ThetaMin(), grid.pattern.Get2ThetaStep(), 8);
   EXPECT_EQ(grid.Calc().size(), 8u);
   // One group for all points, from the counter at the first one found.
   auto list = QuilmoreTest::BorrowedParameterList({&grid.pattern, grid.background});
   QuilVector<unsigned int> groups(list->GetNbPar());
   // The value 99 marks entries that GetGeneGroup has not written. The list holds the pattern's
   // three parameters first and the three points after them.
   groups = 99;
   unsigned int counter = 4;
   grid.background->GetGeneGroup(*list, groups, counter);
   EXPECT_EQ(counter, 5u);
   for (long i = 0; i < 3; ++i)
      EXPECT_EQ(groups(i), 99u) << "a parameter of the pattern";
   for (long i = 3; i < list->GetNbPar(); ++i)
      EXPECT_EQ(groups(i), 4u);
   // With the counter at 0, the first point takes 0 and the next ones 1.
   counter = 0;
   grid.background->GetGeneGroup(*list, groups, counter);
   // A caller that wants the points in one group therefore has to start the counter above 0.
   EXPECT_EQ(groups(3), 0u);
   EXPECT_EQ(groups(4), 1u);
   EXPECT_EQ(groups(5), 1u);
}
