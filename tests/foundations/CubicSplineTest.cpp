/*
 * Checks spline interpolation through given points with given slopes at both ends. The tests build
 * abscissas and ordinates with MakeVector, construct a CubicSpline and compare its values with the
 * nodes, a straight line or a cubic polynomial whose exact values are known. The last test covers
 * construction from too few points.
 */
#include "foundations/CubicSpline.h"

#include "support/CaptureStdout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Quilmore;

namespace
{
// Copies through the checked element access, so a wrong count would fail here instead of writing
// past the storage.
QuilVector<REAL> MakeVector(const std::vector<REAL>& values)
{
   QuilVector<REAL> vector(static_cast<long>(values.size()));
   for (long i = 0; i < vector.elementCount(); ++i)
      vector(i) = values[i];
   return vector;
}

// p(x) = 0.5 x^3 - x^2 + 2 x + 1 and its derivative.
double Cubic(double x)
{
   return 0.5 * x * x * x - x * x + 2 * x + 1;
}
double CubicSlope(double x)
{
   return 1.5 * x * x - 2 * x + 2;
}
} // namespace

TEST(CubicSpline, NodeValuesAndConstantEnds)
{
   const CubicSpline spline(MakeVector({0, 1, 2}), MakeVector({0, 1, 0}), 0, 0);
   EXPECT_FLOAT_EQ(spline(1), 1);
   // Both end ordinates are 0, so arguments left or right of the nodes give 0 here.
   EXPECT_EQ(spline(-5), 0);
   EXPECT_EQ(spline(7), 0);
   EXPECT_EQ(spline(2), 0); // the last abscissa gives the last ordinate
   EXPECT_FLOAT_EQ(spline(0), 0);
}

TEST(CubicSpline, ExactAtEveryNode)
{
   // The spacing is uneven on purpose, from 0.5 to 2.5, so that a formula assuming equal intervals
   // would miss nodes.
   const std::vector<REAL> x = {-2, -0.5f, 0.25f, 1, 3, 3.5f, 6};
   const std::vector<REAL> y = {4, -1, 2.5f, 0, 7, -3, 1};
   const CubicSpline spline(MakeVector(x), MakeVector(y), 1.5f, -2);
   for (std::size_t i = 0; i < x.size(); ++i)
      EXPECT_NEAR(spline(x[i]), y[i], 1e-5f) << "node " << i;
}

TEST(CubicSpline, StraightLineHasNoCurvature)
{
   const std::vector<REAL> x = {0, 0.5f, 2, 3, 4.5f};
   std::vector<REAL> y;
   for (REAL value : x)
      y.push_back(2 * value);
   // The end slopes equal the slope of the line. Other end slopes would bend the curve and give
   // nonzero second derivatives.
   const CubicSpline spline(MakeVector(x), MakeVector(y), 2, 2);
   const QuilVector<REAL>& secondDerivatives = spline.GetSecondDerivatives();
   for (long i = 0; i < secondDerivatives.elementCount(); ++i)
      EXPECT_NEAR(secondDerivatives(i), 0, 1e-5f);
   for (REAL t = 0; t < 4.5f; t += 0.1f)
      EXPECT_NEAR(spline(t), 2 * t, 1e-5f) << "t = " << t;
}

TEST(CubicSpline, ReproducesACubicPolynomialWithItsEndSlopes)
{
   // A spline with the true end slopes is exact for a cubic polynomial.
   const std::vector<REAL> x = {0, 0.7f, 1.5f, 2, 3.2f, 4, 5};
   std::vector<REAL> y;
   for (REAL value : x)
      y.push_back(static_cast<REAL>(Cubic(value)));
   // The true slopes are 2 at x = 0 and 37.5 - 10 + 2 = 29.5 at x = 5.
   const CubicSpline spline(MakeVector(x), MakeVector(y), static_cast<REAL>(CubicSlope(0)),
                            static_cast<REAL>(CubicSlope(5)));
   for (double t = 0; t < 5; t += 0.05)
   {
      const double expected = Cubic(t);
      // The tolerance grows with the value because REAL has limited precision: at t = 4 the
      // polynomial is 25, which allows 2e-4 * 26 = 0.0052.
      EXPECT_NEAR(spline(static_cast<REAL>(t)), expected, 2e-4 * (1 + std::fabs(expected)))
          << "t = " << t;
   }
}

TEST(CubicSpline, FewerThanTwoPointsFailsOnTheSecondAbscissa)
{
   QuilmoreTest::CaptureStdout console;
   // The expected thrown value is 0, so -1 marks the case where nothing was thrown.
   int thrown = -1;
   try
   {
      CubicSpline spline(MakeVector({1}), MakeVector({2}), 0, 0);
   }
   catch (int value)
   {
      thrown = value;
   }
   EXPECT_EQ(thrown, 0);
   EXPECT_EQ(console.linesWithoutTracker(),
             std::vector<std::string>{
                 "QuilVector::operator()(i): Tried to access an element out of bounds :1"});
}
