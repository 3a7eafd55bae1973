#ifndef QUILMORE_FOUNDATIONS_CUBICSPLINE_H
#define QUILMORE_FOUNDATIONS_CUBICSPLINE_H

#include "foundations/General.h"
#include "foundations/QuilVector.h"

namespace Quilmore
{
// Cubic spline through tabulated points (x strictly increasing) with given
// first derivatives at both ends. Outside the table the value is held at the
// end ordinate (no extrapolation).
class CubicSpline
{
public:
   // yp0 and ypn: first derivatives at the first and at the last point.
   // Needs at least two points: with fewer, the read of x(1) fails like an
   // out-of-bounds read (message, then the int 0).
   CubicSpline(const QuilVector<REAL>& x, const QuilVector<REAL>& y, REAL yp0, REAL ypn);

   // Interpolated value at abscissa t.
   REAL operator()(REAL t) const;

   const QuilVector<REAL>& GetSecondDerivatives() const { return secondDerivatives; }

private:
   QuilVector<REAL> x;
   QuilVector<REAL> y;
   QuilVector<REAL> secondDerivatives;
};
} // namespace Quilmore

#endif
