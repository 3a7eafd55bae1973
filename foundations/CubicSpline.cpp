/*
 * Interpolates tabulated points by a cubic spline with given end slopes. The constructor solves
 * once for the second derivative at every point, so evaluation needs only the two points around t.
 * Outside the table the end values are held constant. x must be strictly increasing and have at
 * least two points.
 */
#include "foundations/CubicSpline.h"

namespace Quilmore
{
CubicSpline::CubicSpline(const QuilVector<REAL>& x, const QuilVector<REAL>& y, REAL yp0, REAL ypn)
    : x(x), y(y), secondDerivatives(x.elementCount())
{
   DebugMessage(5, "CubicSpline::CubicSpline(x,y,yp0,ypn)");
   const long n = x.elementCount();
   // The forward sweep keeps elimination factors in y2; back substitution turns them into second
   // derivatives. For x = 0, 1, 2, y = 0, 1, 0 and zero end slopes they become 6, -6, 6.
   QuilVector<REAL>& y2 = secondDerivatives;
   QuilVector<REAL> u(n);
   // First point: the given slope yp0.
   y2(0) = -0.5f;
   u(0) = (3 / (x(1) - x(0))) * ((y(1) - y(0)) / (x(1) - x(0)) - yp0);
   // Tridiagonal decomposition.
   for (long i = 1; i <= n - 2; ++i)
   {
      const REAL s = (x(i) - x(i - 1)) / (x(i + 1) - x(i - 1));
      // With x increasing, s lies between 0 and 1 and y2(i - 1) between -0.5 and 0, so p is at
      // least 1.5 and never divides by zero.
      const REAL p = s * y2(i - 1) + 2;
      y2(i) = (s - 1) / p;
      u(i) = (y(i + 1) - y(i)) / (x(i + 1) - x(i)) - (y(i) - y(i - 1)) / (x(i) - x(i - 1));
      u(i) = (6 * u(i) / (x(i + 1) - x(i - 1)) - s * u(i - 1)) / p;
   }
   // Last point: the given slope ypn; this step is held in double precision.
   const double lastFactor = 3.0 / static_cast<double>(x(n - 1) - x(n - 2));
   const REAL e =
       static_cast<REAL>(lastFactor * (ypn - (y(n - 1) - y(n - 2)) / (x(n - 1) - x(n - 2))));
   const double lastNumerator = static_cast<double>(e) - 0.5 * static_cast<double>(u(n - 2));
   y2(n - 1) = static_cast<REAL>(lastNumerator / (0.5 * y2(n - 2) + 1));
   // Back substitution.
   for (long k = n - 2; k >= 0; --k)
      y2(k) = y2(k) * y2(k + 1) + u(k);
   DebugMessage(5, "CubicSpline::CubicSpline(x,y,yp0,ypn):End");
}

REAL CubicSpline::operator()(REAL t) const
{
   const long n = x.elementCount();
   if (x(0) > t) return y(0);
   for (long i = 0; i <= n - 2; ++i)
   {
      if (t < x(i + 1))
      {
         DebugMessage(0, "CubicSpline::operator()(x):" << t << ":" << x(i + 1) << ":" << i);
         const REAL h = x(i + 1) - x(i);
         const REAL a = (x(i + 1) - t) / h;
         const REAL b = 1 - a;
         return a * y(i) + b * y(i + 1) +
                ((a * a * a - a) * secondDerivatives(i) +
                 (b * b * b - b) * secondDerivatives(i + 1)) *
                    h * h / 6;
      }
   }
   return y(n - 1);
}
} // namespace Quilmore
