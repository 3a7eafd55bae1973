#ifndef QUILMORE_SPACEGROUP_SGTYPE_H
#define QUILMORE_SPACEGROUP_SGTYPE_H

#include "spacegroup/SgOps.h"

// Rotation analysis, centring identification and point-group
// classification of SgOps records.

namespace Quilmore
{
// The 32 crystallographic point groups and their orientation variants.
// SgPointGroup answers the orientation-free class; SgPointGroupClass maps a
// variant onto it so that classes can be compared.
enum SgPointGroupId
{
   SgPG_Undetermined = 0,
   SgPG_1,
   SgPG_1b,
   SgPG_2,
   SgPG_m,
   SgPG_2_m,
   SgPG_222,
   SgPG_mm2,
   SgPG_mmm,
   SgPG_4,
   SgPG_4b,
   SgPG_4_m,
   SgPG_422,
   SgPG_4mm,
   SgPG_4b2m,
   SgPG_4bm2,
   SgPG_4_mmm,
   SgPG_3,
   SgPG_3b,
   SgPG_32,
   SgPG_321,
   SgPG_312,
   SgPG_3m,
   SgPG_3m1,
   SgPG_31m,
   SgPG_3bm,
   SgPG_3bm1,
   SgPG_3b1m,
   SgPG_6,
   SgPG_6b,
   SgPG_6_m,
   SgPG_622,
   SgPG_6mm,
   SgPG_6bm2,
   SgPG_6b2m,
   SgPG_6_mmm,
   SgPG_23,
   SgPG_m3b,
   SgPG_432,
   SgPG_4b3m,
   SgPG_m3bm
};
// -4m2 for -42m, 32 for 321 and 312, 3m for 3m1 and 31m, -3m for -3m1 and
// -31m, -6m2 for -62m; every other value unchanged.
SgPointGroupId SgPointGroupClass(SgPointGroupId pointGroup);
// "4/mmm", "-42m", "m-3m"...; "" for the undetermined value.
const char* SgPointGroupSymbol(SgPointGroupId pointGroup);

// Rotation type: 1, 2, 3, 4, 6 proper; -1, -2, -3, -4, -6 improper
// (inversion, mirror, rotoinversions); 0 not a crystallographic rotation.
int SgRotationType(const int R[9]);

struct SgRotInfo
{
   int type;
   // Primitive direction fixed by the proper part, last nonzero component
   // positive (z first, then y, then x).
   int axis[3];
   // +1 or -1 for orders 3, 4, 6; 0 for the identity, inversion and 2-folds.
   int sense;
};
// The type of R; fills info (all zero first) when given.
int SgRotationInfo(const int R[9], SgRotInfo* info);
// Order of the rotation of a type: |type| when proper; 2 for -1 and -2,
// 6 for -3, 4 for -4, 6 for -6; 0 for type 0.
int SgRotationOrder(int type);

// Sum of the powers R^0 + R^1 + ... + R^(order-1).
void SgRotationPowerSum(const int R[9], int order, int sum[9]);
// Splits the translation of op (twelfths) into its intrinsic (screw or
// glide) part, (1/n) sum of R^k T with n the rotation order, and its
// location part T - intrinsic. False (outputs unchanged) for a type 0
// rotation or an intrinsic part that is not whole twelfths.
bool SgIntrinsicAndLocation(const SgSeitzOp& op, int intrinsic[3], int location[3]);
// The operation times the record's inversion: (-R, inversionT - T).
void SgMultiplyByInversion(const SgOps& ops, const SgSeitzOp& op, SgSeitzOp& product);
int SgDotProduct(const int a[3], const int b[3]);
void SgCrossProduct(const int a[3], const int b[3], int axb[3]);

// The letter (P, A, B, C, I, R, Q, H, F) whose centring translations are
// exactly the given ones, or 0.
char SgLatticeLetter(int nLTr, const int (*LTr)[3]);

// Point group (orientation-free class) of the record's operations;
// SgPG_Undetermined after an internal error.
SgPointGroupId SgPointGroup(const SgOps& ops);
} // namespace Quilmore

#endif
