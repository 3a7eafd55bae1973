/*
 * Turns a mouse drag into a quaternion, chains quaternions and writes the result as a matrix.
 * TrackballRotation lifts both points onto the ball, takes the axis from their cross product and
 * the angle from their distance; QuaternionCompose then joins that turn to an earlier one. The
 * signs in the cross products and in the matrix layout depend on one another, so none can be
 * changed alone.
 */
#include "gui/Trackball.h"

#include <algorithm>
#include <cmath>

namespace Quilmore
{
namespace
{
// r / sqrt(2): inside, points lie on the ball; outside, on the hyperbolic
// sheet that meets the ball there.
constexpr REAL kInvSqrt2 = 0.70710678118654752f;
// Every that many compositions, the result is normalised.
constexpr int kCompositionsBetweenNormalisations = 98;
// Shorter rotation axes have no usable direction (their normalisation
// would divide by about zero).
constexpr REAL kShortestAxis = 1e-12f;

// One count for all quaternions: the composition that reaches the limit normalises its own dest
// only. It is a plain int without a lock, so compositions must not overlap on several threads.
int gQuaternionCompositionCount = 0;

void SetIdentity(REAL* q)
{
   q[0] = q[1] = q[2] = 0;
   q[3] = 1;
}
} // namespace

void TrackballVecZero(REAL* v)
{
   v[0] = v[1] = v[2] = 0;
}

void TrackballVecSet(REAL* v, REAL x, REAL y, REAL z)
{
   v[0] = x;
   v[1] = y;
   v[2] = z;
}

void TrackballVecSub(const REAL* src1, const REAL* src2, REAL* dst)
{
   for (int i = 0; i < 3; ++i)
      dst[i] = src1[i] - src2[i];
}

void TrackballVecCopy(const REAL* src, REAL* dst)
{
   for (int i = 0; i < 3; ++i)
      dst[i] = src[i];
}

void TrackballVecCross(const REAL* a, const REAL* b, REAL* dst)
{
   // All three components are computed before dst is written, so dst may be a or b.
   const REAL x = a[1] * b[2] - a[2] * b[1];
   const REAL y = a[2] * b[0] - a[0] * b[2];
   const REAL z = a[0] * b[1] - a[1] * b[0];
   TrackballVecSet(dst, x, y, z);
}

REAL TrackballVecLength(const REAL* v)
{
   return std::sqrt(TrackballVecDot(v, v));
}

void TrackballVecScale(REAL* v, REAL factor)
{
   for (int i = 0; i < 3; ++i)
      v[i] *= factor;
}

void TrackballVecNormalise(REAL* v)
{
   // v must not have zero length: the factor would be infinite and the components NaN.
   TrackballVecScale(v, 1 / TrackballVecLength(v));
}

REAL TrackballVecDot(const REAL* a, const REAL* b)
{
   return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void TrackballVecAdd(const REAL* src1, const REAL* src2, REAL* dst)
{
   for (int i = 0; i < 3; ++i)
      dst[i] = src1[i] + src2[i];
}

REAL TrackballProjectToSphere(REAL r, REAL x, REAL y)
{
   const REAL d = std::sqrt(x * x + y * y);
   // With r = 0.8 the change comes at d = 0.566, where both formulas give z = 0.566, so there is
   // no jump. At d = 1 the sheet gives 0.32 / 1 = 0.32, where the ball has no point.
   if (d < r * kInvSqrt2) return std::sqrt(r * r - d * d);
   const REAL t = r * kInvSqrt2;
   return t * t / d;
}

void TrackballRotation(REAL* q, REAL p1x, REAL p1y, REAL p2x, REAL p2y)
{
   if (p1x == p2x && p1y == p2y)
   {
      SetIdentity(q);
      return;
   }
   REAL p1[3], p2[3], axis[3], difference[3];
   TrackballVecSet(p1, p1x, p1y, TrackballProjectToSphere(kTrackballRadius, p1x, p1y));
   TrackballVecSet(p2, p2x, p2y, TrackballProjectToSphere(kTrackballRadius, p2x, p2y));
   // The axis is p2 x p1, the reverse of the usual order, because the matrix as OpenGL reads it
   // turns the opposite way about the axis; the two reversals cancel and the ball follows the
   // mouse.
   TrackballVecCross(p2, p1, axis);
   TrackballVecSub(p1, p2, difference);
   // A chord of the ball is 2r sin(angle / 2), so t is the sine of half the angle. From (0, 0) to
   // (0.4, 0) the chord is 0.414, t is 0.259 and the angle 30 degrees. Points on the sheet can be
   // further apart than 2r: (-1, 0) to (1, 0) gives 2 / 1.6 = 1.25, which asin could not take
   // without the clamp.
   const REAL t =
       std::clamp(TrackballVecLength(difference) / (2 * kTrackballRadius), REAL(-1), REAL(1));
   QuaternionFromAxisAngle(axis, 2 * std::asin(t), q);
}

void QuaternionFromAxisAngle(REAL* a, REAL phi, REAL* q)
{
   const REAL length = TrackballVecLength(a);
   // The negated comparison also catches a NaN length.
   if (!(length > kShortestAxis) || !std::isfinite(length) || !std::isfinite(phi))
   {
      SetIdentity(q);
      return;
   }
   TrackballVecScale(a, 1 / length);
   TrackballVecCopy(a, q);
   TrackballVecScale(q, std::sin(phi / 2));
   q[3] = std::cos(phi / 2);
}

void QuaternionCompose(const REAL* q1, const REAL* q2, REAL* dest)
{
   REAL t1[3], t2[3], t3[3], sum[3];
   TrackballVecCopy(q1, t1);
   TrackballVecScale(t1, q2[3]);
   TrackballVecCopy(q2, t2);
   TrackballVecScale(t2, q1[3]);
   // The order q2, q1 makes q2 act first under the layout of QuaternionToMatrix; swapping it would
   // swap the order of the turns.
   TrackballVecCross(q2, q1, t3);
   TrackballVecAdd(t1, t2, sum);
   TrackballVecAdd(t3, sum, sum);
   const REAL w = q1[3] * q2[3] - TrackballVecDot(q1, q2);
   // The result is complete before dest, which may be q2, is written.
   TrackballVecCopy(sum, dest);
   dest[3] = w;
   if (++gQuaternionCompositionCount >= kCompositionsBetweenNormalisations)
   {
      gQuaternionCompositionCount = 0;
      QuaternionNormalise(dest);
   }
}

int GetQuaternionCompositionCount()
{
   return gQuaternionCompositionCount;
}

void ResetQuaternionCompositionCount()
{
   gQuaternionCompositionCount = 0;
}

void QuaternionNormalise(REAL* q)
{
   const REAL length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
   if (!(length > 0) || !std::isfinite(length))
   {
      SetIdentity(q);
      return;
   }
   for (int i = 0; i < 4; ++i)
      q[i] /= length;
}

void QuaternionToMatrix(const REAL* q, REAL* m)
{
   const REAL x = q[0], y = q[1], z = q[2], w = q[3];
   // The formulas hold for a unit quaternion only. For the 30 degree drag, q = (0, -0.259, 0,
   // 0.966) gives m[8] = 0.5 and m[10] = 0.866, which take (0, 0, 0.8) to (0.4, 0, 0.693), the
   // point under the mouse.
   m[0] = 1 - 2 * (y * y + z * z);
   m[1] = 2 * (x * y - z * w);
   m[2] = 2 * (z * x + y * w);
   m[3] = 0;
   m[4] = 2 * (x * y + z * w);
   m[5] = 1 - 2 * (z * z + x * x);
   m[6] = 2 * (y * z - x * w);
   m[7] = 0;
   m[8] = 2 * (z * x - y * w);
   m[9] = 2 * (y * z + x * w);
   m[10] = 1 - 2 * (y * y + x * x);
   m[11] = 0;
   m[12] = m[13] = m[14] = 0;
   m[15] = 1;
}
} // namespace Quilmore
