#ifndef QUILMORE_MODEL_DISTANCETABLE_H
#define QUILMORE_MODEL_DISTANCETABLE_H

#include <cstdint>
#include <vector>

#include "foundations/General.h"
#include "spacegroup/SgOps.h"

namespace Quilmore
{
// What the distance table needs to know of the crystal, gathered by the
// crystal before each build so that the table itself depends on no model
// class. Positions are in cell fractions, lengths in Angstrom.
struct DistanceTableInput
{
   // x, y, z of every component, 3 x nbComponent values in component order.
   const REAL* componentXYZ;
   long nbComponent;
   // The space group's operations, and whether its inversion is applied
   // (a centrosymmetric group).
   const SgOps* ops;
   bool applyInversion;
   // Upper corner of the asymmetric unit (the box from 0 to it).
   REAL asymUnitMax[3];
   // The fractional-to-orthonormal matrix M, row-major; its lower-left
   // elements are 0 and are not read.
   REAL orthMatrix[9];
   // Lengths of the reciprocal axes a*, b*, c* (1/Angstrom): a distance d
   // changes the fractional coordinate x by at most d |a*|, whatever the
   // cell angles.
   REAL reciprocalLength[3];
};

// The interatomic distance table of a crystal: squared distances (A^2)
// between lattice images of the symmetric copies of every component (the
// rows) and one reference position of every component (the columns).
//
// The fast form works in 24-bit fixed point: a cell edge is 2^24 units, so
// that the periodic difference along an axis is its low 24 bits and at most
// one subtraction, and a distance is exact to a few 1e-6 A in any cell. When
// the asymmetric unit is small it keeps only the copies within a margin of
// it, and measures from a reference copy of each component that lies inside
// it. Every image of every copy that lies within the margin of a reference
// is in the table once, with its own distance:
// - along an axis whose lattice planes lie more than twice the margin apart
//   (margin |a*| below 1/2), at most one image of a copy is that close, and
//   its coordinate difference is the periodic one: a row holds the copy and
//   its difference is reduced periodically;
// - along a shorter axis several images may be that close, and the
//   periodic difference need not be the nearest: a row holds one image,
//   translated by whole cells, and its difference is taken as it stands.
// Entries beyond the margin are distances of some image, not necessarily
// the shortest one.
//
// The work arrays grow to the largest size asked and are then reused, so a
// rebuild on every optimisation trial allocates nothing once warm.
class DistanceTable
{
public:
   // One cell edge in fixed-point units: 2^24.
   static constexpr std::int32_t FixedPointOne = 1 << 24;
   // The margin may reach this many cells along an axis at most, so that
   // every fixed-point coordinate and difference of an image fits 32 bits.
   static constexpr double MaxMarginInCells = 32;
   // Below this fraction of the cell the asymmetric unit is small enough
   // for the reduction to pay.
   static constexpr REAL SmallAsymUnitVolume = 0.6f;

   DistanceTable();

   // The fast form; margin in Angstrom. Positions are brought into the
   // cell first, so a finite coordinate however far out is measured from its
   // place in the cell; a coordinate
   // that is not finite, or a margin beyond MaxMarginInCells cells along an
   // axis, throws QuilmoreException and leaves the table empty.
   void BuildFast(const DistanceTableInput& input, REAL margin);
   // The float form: a square table over all symmetric positions of all
   // components, without reduction.
   void BuildFull(const DistanceTableInput& input);

   // Row-major, GetNbRow() x GetNbComponent() in the fast form (rows:
   // retained images of symmetric positions, columns: components), square over all
   // positions in the float form. Held in plain arrays whose capacity is
   // kept, because the number of retained rows changes from trial to trial.
   const REAL* GetSquaredDistances() const { return mSquaredDistances.data(); }
   REAL GetSquaredDistance(long row, long column) const
   {
      return mSquaredDistances[row * GetNbColumn() + column];
   }
   // Component index of each row.
   const long* GetRowComponent() const { return mRowComponent.data(); }
   long GetNbRow() const { return mNbRow; }
   long GetNbColumn() const { return mIsFast ? mNbComponent : GetNbRow(); }
   long GetNbComponent() const { return mNbComponent; }
   // Margin (Angstrom) of the last fast build; the float form keeps every
   // position, so its margin counts as unbounded.
   REAL GetMargin() const { return mMargin; }
   bool IsFast() const { return mIsFast; }
   // Number of symmetric positions of one point in the given group: every
   // operation, lattice translation and the inversion.
   static long NbSymmetricPositions(const SgOps& ops, bool applyInversion);
   // The symmetric positions of (x, y, z), not brought into the cell, in the
   // order of the space group's own listing: lattice translations outer,
   // operations inner, then the inverted copies in the same order.
   // Writes 3 x NbSymmetricPositions values.
   static void SymmetricPositions(const SgOps& ops, bool applyInversion, REAL x, REAL y, REAL z,
                                  REAL* xyzOut);

private:
   // How the difference d along one axis is taken: ((d + offset) & mask) -
   // offset. Periodically, with the low 24 bits as mask and half an edge
   // less one unit as offset, that is d brought into (-1/2, 1/2] of an
   // edge; as it stands, with every bit as mask and no offset. Branch-free,
   // for the innermost loop of a trial.
   struct AxisDifference
   {
      std::int32_t mask;
      std::int32_t offset;
      bool holdsImages; // rows hold lattice images along this axis
      // Fixed-point window (exclusive) of the rows along this axis, before
      // the periodic reduction: low is 0 or below.
      std::int64_t low;
      std::int64_t high;
   };

   static std::int32_t Difference(std::int32_t difference, const AxisDifference& axis)
   {
      return ((difference + axis.offset) & axis.mask) - axis.offset;
   }

   void ReduceComponentsIntoCell(const DistanceTableInput& input);
   void SetAxes(const DistanceTableInput& input, REAL margin, bool reduceToUnit);
   void SetAxisWindows(const std::int64_t referenceHigh[3]);
   // Rows of every copy and image within the windows; in the reduced form
   // also the references of the copies that lie inside the unit.
   void CollectRows(const DistanceTableInput& input, bool reduceToUnit);
   // Appends the images of a copy that lie within the windows at row nbRow
   // on; returns the new number of rows.
   long AppendImages(std::int32_t x, std::int32_t y, std::int32_t z, long component, long nbRow);
   // Upper bound of the rows one copy gives.
   long MaxImagesPerCopy() const;
   void ReserveRows(long nbRow);
   // A component without a copy inside the unit keeps its own position as
   // reference; true when that widens the windows.
   bool UseOwnPositionsWhereNoCopyIsInTheUnit(std::int64_t referenceHigh[3]);
   void FillSquaredDistances(const DistanceTableInput& input);
   void Clear();

   std::vector<REAL> mSquaredDistances;
   // Row arrays hold at least mNbRow entries; only the first mNbRow count.
   std::vector<long> mRowComponent;
   long mNbRow;
   long mNbComponent;
   REAL mMargin;
   bool mIsFast;

   AxisDifference mAxis[3];
   // Fixed-point corner of the asymmetric unit.
   std::int32_t mUnitCorner[3];

   // Work arrays, reused from build to build.
   std::vector<REAL> mReducedXYZ;
   std::vector<REAL> mSymmetricXYZ;
   std::vector<std::int32_t> mPositionX, mPositionY, mPositionZ;
   std::vector<std::int32_t> mReferenceX, mReferenceY, mReferenceZ;
   std::vector<char> mHasReferenceInUnit;
};

} // namespace Quilmore

#endif
