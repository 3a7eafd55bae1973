/*
 * Computes squared distances between the atoms of a crystal and their symmetric copies, in a fast
 * or a full form that share the same buffers. The fast build wraps the components into the cell,
 * turns the margin into a window on each axis, keeps the copies inside it as rows and measures
 * them against one reference position per component. These steps must run in that order, since
 * each reads members set before it. Fast coordinates are integers with one cell edge as the unit,
 * while the full build compares all symmetric positions pairwise in floating point.
 */
#include "model/DistanceTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"

namespace Quilmore
{
namespace
{
// One cell edge in fixed point. It is a power of two, so masking with kOne - 1 removes whole
// cells.
constexpr std::int32_t kOne = DistanceTable::FixedPointOne;

// Floor of a value as a 64-bit integer.
inline std::int64_t FloorToInteger(REAL value)
{
   const std::int64_t truncated = static_cast<std::int64_t>(value);
   // The cast truncates towards zero, so a negative value with a fraction needs one less: -1.25
   // truncates to -1 and becomes -2, while -2.0 stays -2.
   return truncated - (value < static_cast<REAL>(truncated) ? 1 : 0);
}

// Fixed-point coordinate in [0, one edge) of a symmetric copy of a position
// in the cell. Such a copy lies within a few cells of the origin, and the
// scaling by 2^24 is exact, so the fractional part is taken exactly, in
// fixed point.
inline std::int32_t ToFixedPointInCell(REAL fraction)
{
   // The mask brings negative values into the cell as well: -0.25 scales to -4194304, and the AND
   // gives 12582912, which is 0.75.
   return static_cast<std::int32_t>(FloorToInteger(fraction * kOne) & (kOne - 1));
}

// Fixed-point coordinate of a fraction in [0, 1): truncated.
inline std::int32_t ToFixedPoint(REAL fraction)
{
   return static_cast<std::int32_t>(fraction * kOne);
}

// Floor and ceiling of n / d for d > 0.
inline std::int64_t FloorDivide(std::int64_t n, std::int64_t d)
{
   // Integer division truncates towards zero, so a negative n is rounded by hand: -7 over 3 gives
   // -((7 + 2) / 3) = -3, and -6 over 3 stays -2.
   return n >= 0 ? n / d : -((-n + d - 1) / d);
}
inline std::int64_t CeilDivide(std::int64_t n, std::int64_t d)
{
   return -FloorDivide(-n, d);
}

// Fractional part of a float-form difference, brought to -0.5 .. 0.5.
inline REAL NearestImageFraction(REAL difference)
{
   const REAL shifted = difference + 1000.0f;
   REAL reduced = shifted - std::floor(shifted);
   // A difference of 0.8 becomes -0.2 here; -0.5 and 0.5 both come out as 0.5.
   if (reduced > 0.5f) reduced -= 1.0f;
   return reduced;
}

// Squared length (A^2) of a fractional difference through the upper
// triangular orthonormalisation matrix.
inline REAL SquaredLength(const REAL* m, REAL dx, REAL dy, REAL dz)
{
   // Entries 3, 6 and 7 are taken to be zero and never read, so a matrix of another shape would
   // give wrong lengths.
   const REAL u = m[0] * dx + m[1] * dy + m[2] * dz;
   const REAL v = m[4] * dy + m[5] * dz;
   const REAL w = m[8] * dz;
   return u * u + v * v + w * w;
}
} // namespace

DistanceTable::DistanceTable() : mNbRow(0), mNbComponent(0), mMargin(0), mIsFast(true) {}

long DistanceTable::NbSymmetricPositions(const SgOps& ops, bool applyInversion)
{
   return static_cast<long>(ops.nSeitz) * ops.nLTr * (applyInversion ? 2 : 1);
}

// Writes x, y, z triples with lattice translations outer and operations inner, then the inverted
// ones in the same order. The caller provides room for 3 * NbSymmetricPositions() values. Nothing
// is wrapped into the cell, and copies that coincide on a special position are all written.
void DistanceTable::SymmetricPositions(const SgOps& ops, bool applyInversion, REAL x, REAL y,
                                       REAL z, REAL* xyzOut)
{
   // The operations store their translations as integers in units of 1 / SgSTBF of an edge.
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
   // Reads back the first half of the same buffer while writing the second: with inversionT 0, a
   // direct x of 0.2 gives -0.2.
   for (long p = 0; p < nbDirect; ++p)
      for (int row = 0; row < 3; ++row)
         *out++ = static_cast<REAL>(ops.inversionT[row]) * twelfth - *direct++;
}

// Resetting the counts is enough to empty the table; the buffers keep their memory for the next
// build.
void DistanceTable::Clear()
{
   mNbRow = 0;
   mNbComponent = 0;
}

// Where the asymmetric unit is small, the references are moved into it, so that copies far from it
// need no row. Otherwise they stay where the components lie in the cell. An exception from one of
// the steps leaves a table with no rows.
void DistanceTable::BuildFast(const DistanceTableInput& input, REAL margin)
{
   DebugMessage(3, "Crystal::CalcDistTable(fast=true)");
   mIsFast = true;
   mMargin = margin;
   mNbComponent = input.nbComponent;
   ReduceComponentsIntoCell(input);
   const long nbSymmetric = NbSymmetricPositions(*input.ops, input.applyInversion);
   DebugMessage(2, "-->Size of DistTable:" << mNbComponent << " x " << mNbComponent * nbSymmetric);
   const REAL* unitMax = input.asymUnitMax;
   // The product is the unit's share of the cell: corners 0.5, 0.5 and 1 give 0.25.
   const bool reduceToUnit = unitMax[0] * unitMax[1] * unitMax[2] < SmallAsymUnitVolume;
   SetAxes(input, margin, reduceToUnit);
   // The references lie in the unit from 0 to its corner, or anywhere in
   // the cell without the reduction.
   std::int64_t referenceHigh[3];
   for (int axis = 0; axis < 3; ++axis)
      referenceHigh[axis] = reduceToUnit ? mUnitCorner[axis] : kOne;
   SetAxisWindows(referenceHigh);
   CollectRows(input, reduceToUnit);
   // A reference outside the unit may need copies that the first window dropped, hence the second
   // pass. That pass keeps the references just set, because CollectRows() overwrites a reference
   // only when a copy lies in the unit, and the unit's corner has not moved.
   if (reduceToUnit && UseOwnPositionsWhereNoCopyIsInTheUnit(referenceHigh))
   {
      SetAxisWindows(referenceHigh);
      CollectRows(input, reduceToUnit);
   }
   if (reduceToUnit)
      DebugMessage(2, "-> Keeping " << GetNbRow() << " out of " << mNbComponent * nbSymmetric
                                    << " atoms for distance calculations");
   FillSquaredDistances(input);
}

// Also gives each component its own position as reference, which stands unless CollectRows() finds
// a copy in the unit.
void DistanceTable::ReduceComponentsIntoCell(const DistanceTableInput& input)
{
   const long nbComponent = input.nbComponent;
   mReducedXYZ.resize(3 * nbComponent);
   mReferenceX.resize(nbComponent);
   mReferenceY.resize(nbComponent);
   mReferenceZ.resize(nbComponent);
   for (long k = 0; k < 3 * nbComponent; ++k)
   {
      const REAL value = input.componentXYZ[k];
      if (!std::isfinite(value))
      {
         // The component count is already the new one while the rows are still the old ones, so
         // the table is emptied before the throw.
         Clear();
         throw QuilmoreException("DistanceTable: component " + std::to_string(k / 3) +
                                 " has a coordinate that is not a finite number");
      }
      // In double precision the fractional part of any float is exact.
      REAL reduced = static_cast<REAL>(double(value) - std::floor(double(value)));
      // A tiny negative value such as -1e-9 leaves 0.999999999, which rounds to 1 as a float. It
      // is the same place as 0, and ToFixedPoint() needs a value below 1.
      if (reduced >= 1) reduced = 0;
      mReducedXYZ[k] = reduced;
   }
   for (long i = 0; i < nbComponent; ++i)
   {
      mReferenceX[i] = ToFixedPoint(mReducedXYZ[3 * i]);
      mReferenceY[i] = ToFixedPoint(mReducedXYZ[3 * i + 1]);
      mReferenceZ[i] = ToFixedPoint(mReducedXYZ[3 * i + 2]);
   }
}

void DistanceTable::SetAxes(const DistanceTableInput& input, REAL margin, bool reduceToUnit)
{
   static const char* const axisNames[3] = {"x", "y", "z"};
   for (int axis = 0; axis < 3; ++axis)
   {
      // The margin as a fraction of this axis: a pair closer than the
      // margin differs by less than margin |a*| in x (and likewise in y, z).
      const double marginInCells = std::max(0.0, double(margin)) * input.reciprocalLength[axis];
      // The negated test also refuses a NaN coming from the cell. The limit bounds both the number
      // of images and the size of the shifted coordinates in AppendImages().
      if (!(marginInCells <= MaxMarginInCells))
      {
         Clear();
         std::ostringstream message;
         message.imbue(std::locale::classic());
         message << "DistanceTable: a margin of " << margin << " A reaches over " << marginInCells
                 << " cells along " << axisNames[axis] << ", more than " << MaxMarginInCells;
         throw QuilmoreException(message.str());
      }
      AxisDifference& difference = mAxis[axis];
      // From half an edge on, two images of one copy can both lie within the margin, and wrapping
      // to the nearest would lose one, so they become separate rows. At a margin of 4 A, an
      // orthogonal 10 A edge gives 0.4 and wraps; a 7 A edge gives 0.57 and holds images.
      difference.holdsImages = !(marginInCells < 0.5);
      difference.mask = difference.holdsImages ? ~std::int32_t(0) : kOne - 1;
      difference.offset = difference.holdsImages ? 0 : kOne / 2 - 1;
      // Rounded outwards: the window never drops a position inside it.
      difference.low = -static_cast<std::int64_t>(std::ceil(marginInCells * kOne));
      // Truncated in the same way as the positions compared with it: a corner at 0.5 becomes
      // 8388608.
      mUnitCorner[axis] = reduceToUnit ? ToFixedPoint(input.asymUnitMax[axis]) : kOne;
   }
}

void DistanceTable::SetAxisWindows(const std::int64_t referenceHigh[3])
{
   for (int axis = 0; axis < 3; ++axis)
   {
      AxisDifference& difference = mAxis[axis];
      difference.high = referenceHigh[axis] - difference.low;
      DebugMessage(0, "-> " << difference.high << " " << mUnitCorner[axis] << " "
                            << kOne + difference.low);
   }
}

// Chooses the references in the same pass that collects the rows. The axis windows must be set
// first, because both the test and the space reserved depend on them. Rows of one component stay
// together, in component order.
void DistanceTable::CollectRows(const DistanceTableInput& input, bool reduceToUnit)
{
   const long nbComponent = input.nbComponent;
   const long nbSymmetric = NbSymmetricPositions(*input.ops, input.applyInversion);
   mSymmetricXYZ.resize(3 * nbSymmetric);
   mHasReferenceInUnit.assign(nbComponent, 0);
   // Reserves for the worst case, as the loop below writes without checking. The raw pointers must
   // be taken after this call, since growing may move the storage.
   ReserveRows(nbComponent * nbSymmetric * MaxImagesPerCopy());
   const bool holdsImages = mAxis[0].holdsImages || mAxis[1].holdsImages || mAxis[2].holdsImages;
   // The periodic window of each axis: a copy is kept below high or above
   // one edge plus low (0 and -1 keep every copy).
   std::int32_t below[3], above[3];
   for (int axis = 0; axis < 3; ++axis)
   {
      const AxisDifference& difference = mAxis[axis];
      // Coordinates run from 0 to one edge, so a window from -0.1 to 0.6 reads as x < 0.6 or x >
      // 0.9.
      const bool wholePeriod = difference.high - difference.low >= kOne;
      below[axis] = wholePeriod ? kOne : static_cast<std::int32_t>(difference.high);
      above[axis] = wholePeriod ? -1 : static_cast<std::int32_t>(kOne + difference.low);
   }
   std::int32_t* rowX = mPositionX.data();
   std::int32_t* rowY = mPositionY.data();
   std::int32_t* rowZ = mPositionZ.data();
   long* rowComponent = mRowComponent.data();
   long nbRow = 0;
   for (long i = 0; i < nbComponent; ++i)
   {
      const REAL* xyz = mReducedXYZ.data() + 3 * i;
      SymmetricPositions(*input.ops, input.applyInversion, xyz[0], xyz[1], xyz[2],
                         mSymmetricXYZ.data());
      const REAL* copy = mSymmetricXYZ.data();
      for (long s = 0; s < nbSymmetric; ++s, copy += 3)
      {
         const std::int32_t x = ToFixedPointInCell(copy[0]);
         const std::int32_t y = ToFixedPointInCell(copy[1]);
         const std::int32_t z = ToFixedPointInCell(copy[2]);
         // The last copy inside the unit is the component's reference.
         if (reduceToUnit && x <= mUnitCorner[0] && y <= mUnitCorner[1] && z <= mUnitCorner[2])
         {
            mReferenceX[i] = x;
            mReferenceY[i] = y;
            mReferenceZ[i] = z;
            mHasReferenceInUnit[i] = 1;
         }
         // One axis with images is enough to send the copy through AppendImages(), which handles
         // the periodic axes too.
         if (holdsImages)
         {
            nbRow = AppendImages(x, y, z, i, nbRow);
            continue;
         }
         const bool inWindow = (x < below[0] || x > above[0]) && (y < below[1] || y > above[1]) &&
                               (z < below[2] || z > above[2]);
         if (!inWindow) continue;
         rowX[nbRow] = x;
         rowY[nbRow] = y;
         rowZ[nbRow] = z;
         rowComponent[nbRow] = i;
         ++nbRow;
      }
   }
   mNbRow = nbRow;
}

// An open window w edges wide holds at most floor(w) + 1 images: a width of 2.2 gives 3, and three
// such axes give 27.
long DistanceTable::MaxImagesPerCopy() const
{
   long nbImage = 1;
   for (const AxisDifference& difference : mAxis)
      if (difference.holdsImages)
         nbImage *= static_cast<long>((difference.high - difference.low) / kOne) + 1;
   return nbImage;
}

// The vectors may be longer than the table, so loops must stop at the row count and not at their
// size.
void DistanceTable::ReserveRows(long nbRow)
{
   // Grown, never shrunk: the number of rows kept changes from trial to
   // trial, and a shrink would mean filling the tail again on the next.
   if (static_cast<long>(mPositionX.size()) >= nbRow) return;
   mPositionX.resize(nbRow);
   mPositionY.resize(nbRow);
   mPositionZ.resize(nbRow);
   mRowComponent.resize(nbRow);
}

// Writes from index nbRow on and returns the new count; the room must already be reserved.
long DistanceTable::AppendImages(std::int32_t x, std::int32_t y, std::int32_t z, long component,
                                 long nbRow)
{
   const std::int32_t position[3] = {x, y, z};
   std::int64_t first[3], last[3];
   for (int axis = 0; axis < 3; ++axis)
   {
      const AxisDifference& difference = mAxis[axis];
      const std::int64_t p = position[axis];
      if (difference.holdsImages)
      {
         // Every whole-cell translation t with low < p + t one < high.
         first[axis] = FloorDivide(difference.low - p, kOne) + 1;
         // Both bounds are strict. For a window from -0.6 to 1.6, p = 0.5 gives t from floor(-1.1)
         // + 1 = -1 to ceil(1.1) - 1 = 1, so rows at -0.5, 0.5 and 1.5.
         last[axis] = CeilDivide(difference.high - p, kOne) - 1;
         continue;
      }
      // The copy itself, when it lies in the window periodically.
      const bool wholePeriod = difference.high - difference.low >= kOne;
      const bool inWindow = wholePeriod || p < difference.high || p > kOne + difference.low;
      first[axis] = 0;
      // Ending at -1 makes the range empty, so one axis outside its window drops the whole copy.
      last[axis] = inWindow ? 0 : -1;
   }
   for (std::int64_t tx = first[0]; tx <= last[0]; ++tx)
      for (std::int64_t ty = first[1]; ty <= last[1]; ++ty)
         for (std::int64_t tz = first[2]; tz <= last[2]; ++tz, ++nbRow)
         {
            mPositionX[nbRow] = static_cast<std::int32_t>(x + tx * kOne);
            mPositionY[nbRow] = static_cast<std::int32_t>(y + ty * kOne);
            mPositionZ[nbRow] = static_cast<std::int32_t>(z + tz * kOne);
            mRowComponent[nbRow] = component;
         }
   return nbRow;
}

// Raises referenceHigh to the largest fallback position and tells whether it did: a reference at
// 0.7 against a bound of 0.5 moves the bound to 0.7. The lower bound needs no change, as reduced
// coordinates are never negative.
bool DistanceTable::UseOwnPositionsWhereNoCopyIsInTheUnit(std::int64_t referenceHigh[3])
{
   bool widened = false;
   for (long i = 0; i < mNbComponent; ++i)
   {
      if (mHasReferenceInUnit[i]) continue;
      mReferenceX[i] = ToFixedPoint(mReducedXYZ[3 * i]);
      mReferenceY[i] = ToFixedPoint(mReducedXYZ[3 * i + 1]);
      mReferenceZ[i] = ToFixedPoint(mReducedXYZ[3 * i + 2]);
      const std::int32_t reference[3] = {mReferenceX[i], mReferenceY[i], mReferenceZ[i]};
      for (int axis = 0; axis < 3; ++axis)
         if (reference[axis] > referenceHigh[axis])
         {
            referenceHigh[axis] = reference[axis];
            widened = true;
         }
   }
   return widened;
}

// Stores the distance of row j to component i at j * nbComponent + i. Values beyond nbRow *
// nbComponent may be left from an earlier build.
void DistanceTable::FillSquaredDistances(const DistanceTableInput& input)
{
   const long nbRow = GetNbRow();
   const long nbComponent = mNbComponent;
   // Grown, never shrunk, like the rows.
   if (static_cast<long>(mSquaredDistances.size()) < nbRow * nbComponent)
      mSquaredDistances.resize(nbRow * nbComponent);
   const REAL* m = input.orthMatrix;
   // Lengths stay in fixed-point units until one division at the end. Half of a 10 A edge is
   // 8388608, and (10 * 8388608)^2 / 2^48 gives 25 A^2.
   const REAL unitsSquared = static_cast<REAL>(kOne) * static_cast<REAL>(kOne);
   const AxisDifference ax = mAxis[0], ay = mAxis[1], az = mAxis[2];
   const std::int32_t* referenceX = mReferenceX.data();
   const std::int32_t* referenceY = mReferenceY.data();
   const std::int32_t* referenceZ = mReferenceZ.data();
   REAL* out = mSquaredDistances.data();
   for (long j = 0; j < nbRow; ++j)
   {
      const std::int32_t x = mPositionX[j], y = mPositionY[j], z = mPositionZ[j];
      for (long i = 0; i < nbComponent; ++i)
      {
         const REAL dx = static_cast<REAL>(Difference(x - referenceX[i], ax));
         const REAL dy = static_cast<REAL>(Difference(y - referenceY[i], ay));
         const REAL dz = static_cast<REAL>(Difference(z - referenceZ[i], az));
         *out++ = SquaredLength(m, dx, dy, dz) / unitsSquared;
      }
   }
}

// Position s of component i has the index i * nbSymmetric + s, for rows and columns alike. This
// build sets mRowComponent but does not write mPositionX, mPositionY or mPositionZ.
void DistanceTable::BuildFull(const DistanceTableInput& input)
{
   DebugMessage(3, "Crystal::CalcDistTable(fast=false)");
   mIsFast = false;
   // No pair is left out, so the table satisfies a request for any margin.
   mMargin = std::numeric_limits<REAL>::max();
   mNbComponent = input.nbComponent;
   const long nbSymmetric = NbSymmetricPositions(*input.ops, input.applyInversion);
   const long nbPosition = mNbComponent * nbSymmetric;
   DebugMessage(2, "-->Size of DistTable:" << nbPosition * nbPosition);
   mSymmetricXYZ.resize(3 * nbPosition);
   ReserveRows(nbPosition);
   mNbRow = nbPosition;
   for (long i = 0; i < mNbComponent; ++i)
   {
      // The coordinates are used as given, unwrapped; NearestImageFraction() removes whole cells
      // from the differences later.
      const REAL* xyz = input.componentXYZ + 3 * i;
      SymmetricPositions(*input.ops, input.applyInversion, xyz[0], xyz[1], xyz[2],
                         mSymmetricXYZ.data() + 3 * i * nbSymmetric);
      for (long s = 0; s < nbSymmetric; ++s)
         mRowComponent[i * nbSymmetric + s] = i;
   }
   if (static_cast<long>(mSquaredDistances.size()) < nbPosition * nbPosition)
      mSquaredDistances.resize(nbPosition * nbPosition);
   REAL* table = mSquaredDistances.data();
   const REAL* positions = mSymmetricXYZ.data();
   for (long p = 0; p < nbPosition; ++p)
   {
      table[p * nbPosition + p] = 0;
      // Distances are symmetric, so half the table is computed and mirrored: 80 positions need
      // 3160 pairs for 6400 entries.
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
