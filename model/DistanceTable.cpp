#include "model/DistanceTable.h"

#include <cmath>
#include <limits>

#include "foundations/Debug.h"

namespace Quilmore
{
namespace
{
// Fixed-point coordinate of a fraction: truncated towards zero.
inline std::int32_t ToFixedPoint(REAL fraction)
{
   return static_cast<std::int32_t>(fraction * DistanceTable::FixedPointOne);
}

// Fixed-point coordinate of a symmetric copy, brought into [0, 1) first.
// The copies lie within a few cells of the origin, so adding 8 makes them
// positive before the fractional part is taken.
inline std::int32_t ToFixedPointInCell(REAL fraction)
{
   const REAL shifted = fraction + 8.0f;
   return ToFixedPoint(shifted - std::floor(shifted));
}

// Nearest periodic image of a fixed-point difference: -8191 to 8192.
inline std::int32_t NearestImage(std::int32_t difference)
{
   std::int32_t reduced = difference & (DistanceTable::FixedPointOne - 1);
   if (reduced > DistanceTable::FixedPointOne / 2) reduced -= DistanceTable::FixedPointOne;
   return reduced;
}

// Fractional part of a float-form difference, brought to -0.5 .. 0.5.
inline REAL NearestImageFraction(REAL difference)
{
   const REAL shifted = difference + 1000.0f;
   REAL reduced = shifted - std::floor(shifted);
   if (reduced > 0.5f) reduced -= 1.0f;
   return reduced;
}

// Squared length (A^2) of a fractional difference through the upper
// triangular orthonormalisation matrix.
inline REAL SquaredLength(const REAL* m, REAL dx, REAL dy, REAL dz)
{
   const REAL u = m[0] * dx + m[1] * dy + m[2] * dz;
   const REAL v = m[4] * dy + m[5] * dz;
   const REAL w = m[8] * dz;
   return u * u + v * v + w * w;
}
} // namespace

DistanceTable::DistanceTable() : mNbComponent(0), mMargin(0), mIsFast(true) {}

long DistanceTable::NbSymmetricPositions(const SgOps& ops, bool applyInversion)
{
   return static_cast<long>(ops.nSeitz) * ops.nLTr * (applyInversion ? 2 : 1);
}

void DistanceTable::SymmetricPositions(const SgOps& ops, bool applyInversion, REAL x, REAL y,
                                       REAL z, REAL* xyzOut)
{
   const REAL twelfth = 1.0f / SgSTBF;
   REAL* out = xyzOut;
   for (int t = 0; t < ops.nLTr; ++t)
   {
      const int* translation = ops.LTr[t];
      for (int s = 0; s < ops.nSeitz; ++s)
      {
         const SgSeitzOp& op = ops.Seitz[s];
         for (int row = 0; row < 3; ++row)
         {
            const int* r = op.R + 3 * row;
            *out++ = r[0] * x + r[1] * y + r[2] * z +
                     static_cast<REAL>(op.T[row] + translation[row]) * twelfth;
         }
      }
   }
   if (!applyInversion) return;
   const long nbDirect = static_cast<long>(ops.nLTr) * ops.nSeitz;
   const REAL* direct = xyzOut;
   for (long p = 0; p < nbDirect; ++p)
      for (int row = 0; row < 3; ++row)
         *out++ = static_cast<REAL>(ops.inversionT[row]) * twelfth - *direct++;
}

void DistanceTable::BuildFast(const DistanceTableInput& input, REAL margin)
{
   DebugMessage(3, "Crystal::CalcDistTable(fast=true)");
   mIsFast = true;
   mMargin = margin;
   mNbComponent = input.nbComponent;
   MakeFixedPointPositions(input);
   const long nbSymmetric = NbSymmetricPositions(*input.ops, input.applyInversion);
   DebugMessage(2, "-->Size of DistTable:" << mNbComponent << " x " << mNbComponent * nbSymmetric);
   const REAL* auMax = input.asymUnitMax;
   if (auMax[0] * auMax[1] * auMax[2] < SmallAsymUnitVolume) ReduceToAsymmetricUnit(input, margin);
   mRowComponent.assign(mPositionComponent.begin(), mPositionComponent.end());
   FillSquaredDistances(input);
}

void DistanceTable::MakeFixedPointPositions(const DistanceTableInput& input)
{
   const long nbComponent = input.nbComponent;
   const long nbSymmetric = NbSymmetricPositions(*input.ops, input.applyInversion);
   const long nbPosition = nbComponent * nbSymmetric;
   mSymmetricXYZ.resize(3 * nbSymmetric);
   mPositionX.resize(nbPosition);
   mPositionY.resize(nbPosition);
   mPositionZ.resize(nbPosition);
   mPositionComponent.resize(nbPosition);
   mReferenceX.resize(nbComponent);
   mReferenceY.resize(nbComponent);
   mReferenceZ.resize(nbComponent);
   long position = 0;
   for (long i = 0; i < nbComponent; ++i)
   {
      const REAL* xyz = input.componentXYZ + 3 * i;
      SymmetricPositions(*input.ops, input.applyInversion, xyz[0], xyz[1], xyz[2],
                         mSymmetricXYZ.data());
      for (long s = 0; s < nbSymmetric; ++s, ++position)
      {
         const REAL* copy = mSymmetricXYZ.data() + 3 * s;
         mPositionX[position] = ToFixedPointInCell(copy[0]);
         mPositionY[position] = ToFixedPointInCell(copy[1]);
         mPositionZ[position] = ToFixedPointInCell(copy[2]);
         mPositionComponent[position] = i;
      }
      mReferenceX[i] = ToFixedPoint(xyz[0]);
      mReferenceY[i] = ToFixedPoint(xyz[1]);
      mReferenceZ[i] = ToFixedPoint(xyz[2]);
   }
}

void DistanceTable::ReduceToAsymmetricUnit(const DistanceTableInput& input, REAL margin)
{
   std::int32_t corner[3], upper[3], lower[3];
   for (int axis = 0; axis < 3; ++axis)
   {
      // The margin as a fraction of this axis: a pair closer than the
      // margin differs by at most margin |a*| in x (and likewise in y, z).
      const REAL marginFraction = margin * input.reciprocalLength[axis];
      corner[axis] = ToFixedPoint(input.asymUnitMax[axis]);
      upper[axis] = ToFixedPoint(marginFraction + input.asymUnitMax[axis]);
      lower[axis] = ToFixedPoint(1.0f - marginFraction);
      DebugMessage(0, "-> " << upper[axis] << " " << corner[axis] << " " << lower[axis]);
   }
   const long nbPosition = static_cast<long>(mPositionComponent.size());
   long nbKept = 0;
   for (long p = 0; p < nbPosition; ++p)
   {
      const std::int32_t x = mPositionX[p], y = mPositionY[p], z = mPositionZ[p];
      const bool nearUnit = (x < upper[0] || x > lower[0]) && (y < upper[1] || y > lower[1]) &&
                            (z < upper[2] || z > lower[2]);
      if (!nearUnit) continue;
      const long component = mPositionComponent[p];
      mPositionX[nbKept] = x;
      mPositionY[nbKept] = y;
      mPositionZ[nbKept] = z;
      mPositionComponent[nbKept] = component;
      ++nbKept;
      if (x <= corner[0] && y <= corner[1] && z <= corner[2])
      {
         mReferenceX[component] = x;
         mReferenceY[component] = y;
         mReferenceZ[component] = z;
      }
   }
   DebugMessage(2, "-> Keeping " << nbKept << " out of " << nbPosition
                                 << " atoms for distance calculations");
   mPositionX.resize(nbKept);
   mPositionY.resize(nbKept);
   mPositionZ.resize(nbKept);
   mPositionComponent.resize(nbKept);
}

void DistanceTable::FillSquaredDistances(const DistanceTableInput& input)
{
   const long nbRow = static_cast<long>(mPositionComponent.size());
   const long nbComponent = mNbComponent;
   mSquaredDistances.resize(nbRow * nbComponent);
   const REAL* m = input.orthMatrix;
   const REAL unitsSquared = static_cast<REAL>(FixedPointOne) * FixedPointOne;
   REAL* out = mSquaredDistances.data();
   for (long j = 0; j < nbRow; ++j)
   {
      const std::int32_t x = mPositionX[j], y = mPositionY[j], z = mPositionZ[j];
      for (long i = 0; i < nbComponent; ++i)
      {
         const REAL dx = static_cast<REAL>(NearestImage(x - mReferenceX[i]));
         const REAL dy = static_cast<REAL>(NearestImage(y - mReferenceY[i]));
         const REAL dz = static_cast<REAL>(NearestImage(z - mReferenceZ[i]));
         *out++ = SquaredLength(m, dx, dy, dz) / unitsSquared;
      }
   }
}

void DistanceTable::BuildFull(const DistanceTableInput& input)
{
   DebugMessage(3, "Crystal::CalcDistTable(fast=false)");
   mIsFast = false;
   mMargin = std::numeric_limits<REAL>::max();
   mNbComponent = input.nbComponent;
   const long nbSymmetric = NbSymmetricPositions(*input.ops, input.applyInversion);
   const long nbPosition = mNbComponent * nbSymmetric;
   DebugMessage(2, "-->Size of DistTable:" << nbPosition * nbPosition);
   mSymmetricXYZ.resize(3 * nbPosition);
   mRowComponent.resize(nbPosition);
   for (long i = 0; i < mNbComponent; ++i)
   {
      const REAL* xyz = input.componentXYZ + 3 * i;
      SymmetricPositions(*input.ops, input.applyInversion, xyz[0], xyz[1], xyz[2],
                         mSymmetricXYZ.data() + 3 * i * nbSymmetric);
      for (long s = 0; s < nbSymmetric; ++s)
         mRowComponent[i * nbSymmetric + s] = i;
   }
   mSquaredDistances.resize(nbPosition * nbPosition);
   REAL* table = mSquaredDistances.data();
   const REAL* positions = mSymmetricXYZ.data();
   for (long p = 0; p < nbPosition; ++p)
   {
      table[p * nbPosition + p] = 0;
      for (long q = 0; q < p; ++q)
      {
         const REAL dx = NearestImageFraction(positions[3 * p] - positions[3 * q]);
         const REAL dy = NearestImageFraction(positions[3 * p + 1] - positions[3 * q + 1]);
         const REAL dz = NearestImageFraction(positions[3 * p + 2] - positions[3 * q + 2]);
         const REAL d2 = SquaredLength(input.orthMatrix, dx, dy, dz);
         table[p * nbPosition + q] = d2;
         table[q * nbPosition + p] = d2;
      }
   }
}

} // namespace Quilmore
