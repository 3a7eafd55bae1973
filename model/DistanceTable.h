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
// between the symmetric copies of every component and one reference
// position of every component, at most one per component and row.
//
// The fast form works in 14-bit fixed point: a cell edge is 16384 units, so
// the nearest periodic image of a coordinate difference is its low 14 bits
// and at most one subtraction. When the asymmetric unit is small it keeps
// only the copies within a margin of it, and measures from a reference
// copy of each component that lies inside it: every pair closer than the
// margin is then found once per copy. The nearest image is taken per
// coordinate, which is the shortest one for every distance below half the
// spacing of the cell's lattice planes; in a thinner cell an oblique pair may
// have a shorter image one cell over.
//
// The work arrays grow to the largest size asked and are then reused, so a
// rebuild on every optimisation trial allocates nothing once warm.
class DistanceTable
{
public:
   // One cell edge in fixed-point units: 2^14.
   static constexpr std::int32_t FixedPointOne = 16384;
   // Below this fraction of the cell the asymmetric unit is small enough
   // for the reduction to pay.
   static constexpr REAL SmallAsymUnitVolume = 0.6f;

   DistanceTable();

   // The fast form; margin in Angstrom.
   void BuildFast(const DistanceTableInput& input, REAL margin);
   // The float form: a square table over all symmetric positions of all
   // components, without reduction.
   void BuildFull(const DistanceTableInput& input);

   // Row-major, GetNbRow() x GetNbComponent() in the fast form (rows:
   // retained symmetric positions, columns: components), square over all
   // positions in the float form. Held in plain arrays whose capacity is
   // kept, because the number of retained rows changes from trial to trial.
   const REAL* GetSquaredDistances() const { return mSquaredDistances.data(); }
   REAL GetSquaredDistance(long row, long column) const
   {
      return mSquaredDistances[row * GetNbColumn() + column];
   }
   // Component index of each row.
   const long* GetRowComponent() const { return mRowComponent.data(); }
   long GetNbRow() const { return static_cast<long>(mRowComponent.size()); }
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
   void MakeFixedPointPositions(const DistanceTableInput& input);
   void ReduceToAsymmetricUnit(const DistanceTableInput& input, REAL margin);
   void FillSquaredDistances(const DistanceTableInput& input);

   std::vector<REAL> mSquaredDistances;
   std::vector<long> mRowComponent;
   long mNbComponent;
   REAL mMargin;
   bool mIsFast;

   // Work arrays, reused from build to build.
   std::vector<REAL> mSymmetricXYZ;
   std::vector<std::int32_t> mPositionX, mPositionY, mPositionZ;
   std::vector<long> mPositionComponent;
   std::vector<std::int32_t> mReferenceX, mReferenceY, mReferenceZ;
};

} // namespace Quilmore

#endif
