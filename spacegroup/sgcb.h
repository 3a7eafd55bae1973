#ifndef QUILMORE_SPACEGROUP_SGCB_H
#define QUILMORE_SPACEGROUP_SGCB_H

#include "spacegroup/SgOps.h"

// Change of basis (P, p): x' = P.x + p maps the coordinates of the old cell
// to the new. P is held in base SgCRBF and p in base SgCTBF, as 12 ints
// (rotation row by row, then translation), together with the inverse.

namespace Quilmore
{
constexpr int SgCRBF = 12; // rotation base of change-of-basis matrices
constexpr int SgCTBF = 72; // translation base of change-of-basis matrices

struct SgChangeOfBasis
{
   int CBMx[12];
   int InvCBMx[12];
};

// The identity and its inverse.
void SgChangeOfBasisIdentity(SgChangeOfBasis& cb);
// Fills cb.InvCBMx from cb.CBMx; false when not invertible in these bases
// (error text "Error: Change-of-basis operator is not invertible").
bool SgChangeOfBasisInvert(SgChangeOfBasis& cb);
// ab = a followed by b (x'' = b(a(x))); false when the product leaves the
// bases ("Error: Change-of-basis -> out of rotation-base-factor range").
bool SgChangeOfBasisCompose(const SgChangeOfBasis& a, const SgChangeOfBasis& b,
                            SgChangeOfBasis& ab);

// A primitive cell of the record's lattice: the columns of basis are three
// lattice vectors (twelfths of the old cell edges) whose cell holds no
// other lattice point (determinant 1728 / nLTr). 0 on success, -1 when the
// search fails (internal error).
int SgPrimitiveCell(const SgOps& ops, int basis[9]);

// Transforms the group of ops into the new basis. The result replaces ops
// only on success (0); on failure (-1, error text set) ops is unchanged.
int SgOpsChangeBasis(SgOps& ops, const SgChangeOfBasis& cb);
} // namespace Quilmore

#endif
