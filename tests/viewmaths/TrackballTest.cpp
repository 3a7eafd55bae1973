// The 3D view's trackball, checked against rotations computed here with
// Hamilton products (q v q*), independently of the code's formulas.
#include "gui/Trackball.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quilmore;

namespace
{
struct Quaternion
{
   double x, y, z, w;
};

Quaternion Multiply(const Quaternion& a, const Quaternion& b)
{
   return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
           a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
           a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
           a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// v turned by the unit quaternion q: q v q*.
void Rotate(const Quaternion& q, const double* v, double* turned)
{
   const Quaternion conjugate{-q.x, -q.y, -q.z, q.w};
   const Quaternion result = Multiply(Multiply(q, Quaternion{v[0], v[1], v[2], 0}), conjugate);
   turned[0] = result.x;
   turned[1] = result.y;
   turned[2] = result.z;
}

// What glMultMatrixf(m) does to a point: m holds the matrix column by column.
void ApplyGLMatrix(const REAL* m, const double* v, double* result)
{
   for (int row = 0; row < 3; ++row)
      result[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row];
}

Quaternion Unit(double x, double y, double z, double w)
{
   const double length = std::sqrt(x * x + y * y + z * z + w * w);
   return {x / length, y / length, z / length, w / length};
}

double Norm(const REAL* q)
{
   return std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] +
                    double(q[3]) * q[3]);
}

bool IsIdentity(const REAL* q)
{
   return q[0] == 0 && q[1] == 0 && q[2] == 0 && q[3] == 1;
}
} // namespace

TEST(Trackball, EqualPointsGiveTheIdentity)
{
   REAL q[4] = {9, 9, 9, 9};
   TrackballRotation(q, 0.3f, -0.2f, 0.3f, -0.2f);
   EXPECT_TRUE(IsIdentity(q));
}

TEST(Trackball, AnAxisWithoutDirectionGivesTheIdentityNotNaN)
{
   // The points differ, but so little that the axis p2 x p1 underflows.
   REAL q[4] = {9, 9, 9, 9};
   TrackballRotation(q, 0, 0, 1e-30f, 0);
   EXPECT_TRUE(IsIdentity(q));
   REAL zeroAxis[3] = {0, 0, 0};
   QuaternionFromAxisAngle(zeroAxis, 1.0f, q);
   EXPECT_TRUE(IsIdentity(q));
   // Composed into the view's rotation, it leaves it a rotation.
   REAL rotation[4] = {0, 0, 0.6f, 0.8f};
   QuaternionCompose(q, rotation, rotation);
   for (REAL component : rotation)
      EXPECT_TRUE(std::isfinite(component));
   EXPECT_NEAR(Norm(rotation), 1, 1e-6);
}

TEST(Trackball, TheMatrixTurnsPointsByTheInverseRotation)
{
   // glMultMatrixf reads the 16 values column by column; the Part's layout
   // writes R(q) row by row, so GL applies R(q) transposed: q's inverse.
   const Quaternion cases[] = {Unit(0, 0, 1, 1), Unit(0.1, 0.2, 0.3, 0.9),
                               Unit(-0.7, 0.1, 0.4, 0.2), Unit(0, -1, 0, 0.01)};
   const double points[3][3] = {{1, 0, 0}, {0, 1, 0}, {0.3, -2, 5}};
   for (const Quaternion& q : cases)
   {
      const REAL quaternion[4] = {REAL(q.x), REAL(q.y), REAL(q.z), REAL(q.w)};
      REAL m[16];
      QuaternionToMatrix(quaternion, m);
      EXPECT_EQ(m[3], 0);
      EXPECT_EQ(m[7], 0);
      EXPECT_EQ(m[11], 0);
      EXPECT_EQ(m[12], 0);
      EXPECT_EQ(m[13], 0);
      EXPECT_EQ(m[14], 0);
      EXPECT_EQ(m[15], 1);
      const Quaternion inverse{-q.x, -q.y, -q.z, q.w};
      for (const double* point : points)
      {
         double byGL[3], expected[3];
         ApplyGLMatrix(m, point, byGL);
         Rotate(inverse, point, expected);
         for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(byGL[i], expected[i], 1e-5);
      }
   }
   // 90 degrees about z: m0..m2 is the first row of R, (0, -1, 0).
   const REAL quarterTurn[4] = {0, 0, REAL(std::sqrt(0.5)), REAL(std::sqrt(0.5))};
   REAL m[16];
   QuaternionToMatrix(quarterTurn, m);
   EXPECT_NEAR(m[0], 0, 1e-6);
   EXPECT_NEAR(m[1], -1, 1e-6);
   EXPECT_NEAR(m[4], 1, 1e-6);
   EXPECT_NEAR(m[10], 1, 1e-6);
}

TEST(Trackball, ADragDragsThePointOfTheBallUnderThePointer)
{
   // Inside r / sqrt(2) the points lie on the ball of radius 0.8; the
   // rotation turns the first into the second.
   const REAL p1[2] = {0.1f, -0.2f}, p2[2] = {0.3f, 0.25f};
   REAL q[4];
   TrackballRotation(q, p1[0], p1[1], p2[0], p2[1]);
   auto onBall = [](const REAL* p, double* v)
   {
      v[0] = p[0];
      v[1] = p[1];
      v[2] = std::sqrt(0.64 - p[0] * p[0] - p[1] * p[1]);
   };
   double v1[3], v2[3], turned[3];
   onBall(p1, v1);
   onBall(p2, v2);
   // The view applies the inverse of q (see the matrix test): that one
   // carries p1 to p2.
   Rotate(Quaternion{-q[0], -q[1], -q[2], q[3]}, v1, turned);
   for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(turned[i], v2[i], 1e-5);
   // Beyond r / sqrt(2) the sheet z = r^2 / (2 d) joins the ball smoothly.
   EXPECT_NEAR(TrackballProjectToSphere(0.8f, 0.8f * 0.7071f, 0), 0.8f * 0.7071f, 1e-3);
   EXPECT_NEAR(TrackballProjectToSphere(0.8f, 2, 0), 0.32 / 2, 1e-6);
}

TEST(Trackball, TwentyFivePressesOfAKeyTurnAboutNinetyDegrees)
{
   REAL rotation[4] = {0, 0, 0, 1};
   for (int press = 0; press < 25; ++press)
   {
      REAL spin[4];
      TrackballRotation(spin, 0, 0, 0.05f, 0);
      QuaternionCompose(spin, rotation, rotation);
   }
   // A turn about the vertical axis.
   EXPECT_NEAR(rotation[0], 0, 1e-6);
   EXPECT_NEAR(rotation[2], 0, 1e-6);
   const double degrees = 2 * std::acos(double(rotation[3])) * 180 / M_PI;
   EXPECT_NEAR(degrees, 89.58, 0.05);
}

TEST(Trackball, EveryNinetyEighthCompositionNormalises)
{
   ResetQuaternionCompositionCount();
   const REAL identity[4] = {0, 0, 0, 1};
   // Off unit length: composing with the identity keeps it as it is...
   REAL q[4] = {0, 0, 0.6f, 1.6f};
   for (int i = 1; i <= 97; ++i)
   {
      QuaternionCompose(identity, q, q);
      EXPECT_EQ(GetQuaternionCompositionCount(), i);
   }
   EXPECT_NEAR(Norm(q), std::sqrt(0.36 + 2.56), 1e-5);
   // ... until the 98th, which makes it a unit quaternion of the same
   // direction.
   QuaternionCompose(identity, q, q);
   EXPECT_EQ(GetQuaternionCompositionCount(), 0);
   EXPECT_NEAR(Norm(q), 1, 1e-6);
   EXPECT_NEAR(q[2] / q[3], 0.6 / 1.6, 1e-6);
}

TEST(Trackball, NormalisingAZeroQuaternionGivesTheIdentity)
{
   REAL q[4] = {0, 0, 0, 0};
   QuaternionNormalise(q);
   EXPECT_TRUE(IsIdentity(q));
}
