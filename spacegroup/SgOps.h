#ifndef QUILMORE_SPACEGROUP_SGOPS_H
#define QUILMORE_SPACEGROUP_SGOPS_H

// The space-group record: a group held as exact integers. Translations are
// in twelfths of the cell edge (the smallest base in which every
// crystallographic translation is whole) and always reduced into 0..11.
// The record holds no pointers so that a trial group costs one copy.

namespace Quilmore
{
// Base of every translation of the record: twelfths of the cell edge.
constexpr int SgSTBF = 12;
// Capacity of the lattice-translation table.
constexpr int SgOps_mLTr = 108;
// Capacity of the operation table: a crystallographic point group holds at
// most 48 operations, 24 of them once the inversion is factored out.
constexpr int SgOps_mSeitz = 24;

// One Seitz operation x' = R.x + T: the rotation row by row, then the
// translation in twelfths. The twelve ints are contiguous (R then T).
struct SgSeitzOp
{
   int R[9];
   int T[3];
};

struct SgOps
{
   // 0: every addition is followed by closure; nonzero: additions only append.
   int expandOff;
   // Leading lattice translations already closed under addition and rotation.
   int closureLTrDone;
   // Leading operations whose rotations were applied to the closed translations.
   int closureSeitzDone;
   int nLTr;
   // 1 acentric, 2 centrosymmetric (inversion held in inversionT).
   int centricCode;
   int nSeitz;
   // Entry 0 is always (0,0,0).
   int LTr[SgOps_mLTr][3];
   // Translation of the inversion (-I, inversionT) when centricCode is 2.
   int inversionT[3];
   // Entry 0 is always the identity with zero translation. The inversion is
   // never stored here, nor an operation whose rotation is minus another's.
   SgSeitzOp Seitz[SgOps_mSeitz];
};
} // namespace Quilmore

#endif
