/*
 * Classifies symmetry operations and the groups they form. SgRotationType reads the type of a
 * matrix from its determinant and trace, and the axis, the sense, the order and the split of the
 * translation all build on that type. SgPointGroup counts the types in a record, and the counts
 * select a crystal family and then a rule that names the point group. The lattice letter is found
 * separately, by comparing translations with the centring table.
 */
#include "spacegroup/sgtype.h"

#include <cstring>

#include "spacegroup/sgerror.h"
#include "spacegroup/sghall.h"
#include "spacegroup/sgmath.h"

namespace Quilmore
{
namespace
{
// orientationClass joins settings that differ only in how the axes lie: 321 and 312 both map to
// 32, and -42m maps to -4m2.
struct PointGroupName
{
   SgPointGroupId id;
   SgPointGroupId orientationClass;
   const char* symbol;
};

// The undetermined row must stay first, because NameOf returns it for an id that is not in the
// table.
const PointGroupName pointGroupNames[] = {
    {SgPG_Undetermined, SgPG_Undetermined, ""},
    {SgPG_1, SgPG_1, "1"},
    {SgPG_1b, SgPG_1b, "-1"},
    {SgPG_2, SgPG_2, "2"},
    {SgPG_m, SgPG_m, "m"},
    {SgPG_2_m, SgPG_2_m, "2/m"},
    {SgPG_222, SgPG_222, "222"},
    {SgPG_mm2, SgPG_mm2, "mm2"},
    {SgPG_mmm, SgPG_mmm, "mmm"},
    {SgPG_4, SgPG_4, "4"},
    {SgPG_4b, SgPG_4b, "-4"},
    {SgPG_4_m, SgPG_4_m, "4/m"},
    {SgPG_422, SgPG_422, "422"},
    {SgPG_4mm, SgPG_4mm, "4mm"},
    {SgPG_4b2m, SgPG_4bm2, "-42m"},
    {SgPG_4bm2, SgPG_4bm2, "-4m2"},
    {SgPG_4_mmm, SgPG_4_mmm, "4/mmm"},
    {SgPG_3, SgPG_3, "3"},
    {SgPG_3b, SgPG_3b, "-3"},
    {SgPG_32, SgPG_32, "32"},
    {SgPG_321, SgPG_32, "321"},
    {SgPG_312, SgPG_32, "312"},
    {SgPG_3m, SgPG_3m, "3m"},
    {SgPG_3m1, SgPG_3m, "3m1"},
    {SgPG_31m, SgPG_3m, "31m"},
    {SgPG_3bm, SgPG_3bm, "-3m"},
    {SgPG_3bm1, SgPG_3bm, "-3m1"},
    {SgPG_3b1m, SgPG_3bm, "-31m"},
    {SgPG_6, SgPG_6, "6"},
    {SgPG_6b, SgPG_6b, "-6"},
    {SgPG_6_m, SgPG_6_m, "6/m"},
    {SgPG_622, SgPG_622, "622"},
    {SgPG_6mm, SgPG_6mm, "6mm"},
    {SgPG_6bm2, SgPG_6bm2, "-6m2"},
    {SgPG_6b2m, SgPG_6bm2, "-62m"},
    {SgPG_6_mmm, SgPG_6_mmm, "6/mmm"},
    {SgPG_23, SgPG_23, "23"},
    {SgPG_m3b, SgPG_m3b, "m-3"},
    {SgPG_432, SgPG_432, "432"},
    {SgPG_4b3m, SgPG_4b3m, "-43m"},
    {SgPG_m3bm, SgPG_m3bm, "m-3m"},
};

const PointGroupName& NameOf(SgPointGroupId id)
{
   for (const PointGroupName& name : pointGroupNames)
      if (name.id == id) return name;
   return pointGroupNames[0];
}

int Sign(int value)
{
   return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

// The sign of the type turns an improper matrix into its proper part, whose trace is 3 for a
// 1-fold and -1 for a 2-fold; these have no sense. Otherwise the sense is the sign of the triple
// product of the first basis vector, its image and the axis. For a 3-fold along (0,0,1) with R[3]
// = 1 this gives 1, and its inverse with R[3] = -1 gives -1.
int SenseOf(const int R[9], int type, const int axis[3])
{
   const int s = Sign(type);
   const int trace = SgTrace(R);
   if (s * trace == 3 || s * trace == -1) return 0;
   // R21, R31, R32 of the matrix (row, column counted from 1).
   if (axis[1] != 0 || axis[2] != 0) return s * (R[3] * axis[2] - R[6] * axis[1]) > 0 ? 1 : -1;
   // An axis along the first basis vector makes that product vanish, so the image of the second
   // basis vector decides instead.
   return s * axis[0] * R[7] > 0 ? 1 : -1;
}

// Counts of the operations of each type, indexed by type + 6.
struct TypeCounts
{
   // Types run from -6 to 6, so the offset of 6 maps them to the indices 0 to 12.
   int n[13] = {};
   int operator()(int type) const { return n[type + 6]; }
};

// Crystal families, told apart by the counts of 3-, 6-, 4- and 2-folds in
// this order (a cubic group also holds 2-folds, a hexagonal one 3-folds).
enum Family
{
   Cubic,
   Hexagonal,
   Trigonal,
   Tetragonal,
   Orthorhombic,
   Monoclinic,
   Triclinic,
   NoFamily
};

// Counts of both signs are added, so it does not matter whether an operation is listed as proper
// or improper. The order of the tests matters: point group 4 has two 4-folds and one 2-fold, and
// would pass as monoclinic if that test came first.
Family FamilyOf(const TypeCounts& n, int nSeitz)
{
   if (n(3) + n(-3) == 8) return Cubic;
   if (n(6) + n(-6) == 2) return Hexagonal;
   if (n(3) + n(-3) == 2) return Trigonal;
   if (n(4) + n(-4) == 2) return Tetragonal;
   if (n(2) + n(-2) == 3) return Orthorhombic;
   if (n(2) + n(-2) == 1) return Monoclinic;
   return nSeitz == 1 ? Triclinic : NoFamily;
}

// One classification rule: within a family, the number of operations
// (0: any), centrosymmetric or not, and up to two required type counts.
struct ClassRule
{
   Family family;
   int nSeitz;
   bool centric;
   int type1, count1; // type 0: no requirement
   int type2, count2;
   SgPointGroupId pointGroup;
};

// In centric rows nSeitz counts only the operations listed beside the inversion, so m-3m has 24
// here, not 48. These rows need no type counts, since family and number already settle the class.
// Without the inversion the counts separate groups of equal size: 422 has five 2-folds, 4mm has
// four mirrors.
const ClassRule classRules[] = {
    {Cubic, 12, true, 0, 0, 0, 0, SgPG_m3b},         {Cubic, 12, false, 0, 0, 0, 0, SgPG_23},
    {Cubic, 24, true, 0, 0, 0, 0, SgPG_m3bm},        {Cubic, 24, false, 4, 6, 0, 0, SgPG_432},
    {Cubic, 24, false, -4, 6, 0, 0, SgPG_4b3m},      {Hexagonal, 6, true, 0, 0, 0, 0, SgPG_6_m},
    {Hexagonal, 6, false, 6, 2, 0, 0, SgPG_6},       {Hexagonal, 6, false, -6, 2, 0, 0, SgPG_6b},
    {Hexagonal, 12, true, 0, 0, 0, 0, SgPG_6_mmm},   {Hexagonal, 12, false, 6, 2, 2, 7, SgPG_622},
    {Hexagonal, 12, false, 6, 2, -2, 6, SgPG_6mm},   {Hexagonal, 12, false, -6, 2, 0, 0, SgPG_6bm2},
    {Trigonal, 3, true, 0, 0, 0, 0, SgPG_3b},        {Trigonal, 3, false, 0, 0, 0, 0, SgPG_3},
    {Trigonal, 6, true, 0, 0, 0, 0, SgPG_3bm},       {Trigonal, 6, false, 2, 3, 0, 0, SgPG_32},
    {Trigonal, 6, false, -2, 3, 0, 0, SgPG_3m},      {Tetragonal, 4, true, 0, 0, 0, 0, SgPG_4_m},
    {Tetragonal, 4, false, 4, 2, 0, 0, SgPG_4},      {Tetragonal, 4, false, -4, 2, 0, 0, SgPG_4b},
    {Tetragonal, 8, true, 0, 0, 0, 0, SgPG_4_mmm},   {Tetragonal, 8, false, 4, 2, 2, 5, SgPG_422},
    {Tetragonal, 8, false, 4, 2, -2, 4, SgPG_4mm},   {Tetragonal, 8, false, -4, 2, 0, 0, SgPG_4bm2},
    {Orthorhombic, 0, true, 0, 0, 0, 0, SgPG_mmm},   {Orthorhombic, 0, false, 2, 3, 0, 0, SgPG_222},
    {Orthorhombic, 0, false, -2, 2, 0, 0, SgPG_mm2}, {Monoclinic, 0, true, 0, 0, 0, 0, SgPG_2_m},
    {Monoclinic, 0, false, 2, 1, 0, 0, SgPG_2},      {Monoclinic, 0, false, -2, 1, 0, 0, SgPG_m},
    {Triclinic, 1, true, 0, 0, 0, 0, SgPG_1b},       {Triclinic, 1, false, 0, 0, 0, 0, SgPG_1},
};

bool RuleHolds(const ClassRule& rule, Family family, int nSeitz, bool centric, const TypeCounts& n)
{
   return rule.family == family && (rule.nSeitz == 0 || rule.nSeitz == nSeitz) &&
          rule.centric == centric && (rule.type1 == 0 || n(rule.type1) == rule.count1) &&
          (rule.type2 == 0 || n(rule.type2) == rule.count2);
}

SgPointGroupId ClassOf(const TypeCounts& n, int nSeitz, bool centric)
{
   const Family family = FamilyOf(n, nSeitz);
   for (const ClassRule& rule : classRules)
      if (RuleHolds(rule, family, nSeitz, centric, n)) return rule.pointGroup;
   return SgPG_Undetermined;
}
} // namespace

SgPointGroupId SgPointGroupClass(SgPointGroupId pointGroup)
{
   return NameOf(pointGroup).orientationClass;
}

const char* SgPointGroupSymbol(SgPointGroupId pointGroup)
{
   return NameOf(pointGroup).symbol;
}

// A proper rotation has the trace 1 + 2 cos(angle) and an improper one the negated value. So trace
// 1 means a 4-fold when the determinant is 1 and a mirror when it is -1. For rotations of a
// lattice the traces 3, 2, -2 and -3 each occur with one determinant only, so those cases do not
// test it. A result of 0 means that the matrix is no such rotation.
int SgRotationType(const int R[9])
{
   const int determinant = SgDeterminant(R);
   if (determinant != 1 && determinant != -1) return 0;
   switch (SgTrace(R))
   {
   case 3:
      return 1;
   case 2:
      return 6;
   case 1:
      return determinant == 1 ? 4 : -2;
   case 0:
      return determinant == 1 ? 3 : -3;
   case -1:
      return determinant == 1 ? 2 : -4;
   case -2:
      return -6;
   case -3:
      return -1;
   default:
      return 0;
   }
}

// Types 1 and -1 keep a zero axis and sense, as no single direction is special to them. info may
// be null when only the type is wanted.
int SgRotationInfo(const int R[9], SgRotInfo* info)
{
   SgRotInfo result = {};
   result.type = SgRotationType(R);
   if (result.type > 1 || result.type < -1)
   {
      // The axis is the direction that the proper part leaves unchanged, so it solves (R - I)x =
      // 0. Elements 0, 4 and 8 are the diagonal.
      int properMinusIdentity[9];
      for (int i = 0; i < 9; i++)
         properMinusIdentity[i] = result.type < 0 ? -R[i] : R[i];
      for (int i = 0; i < 3; i++)
         properMinusIdentity[i * 4] -= 1;
      // Without an axis the whole result is reset, so the type is returned as 0 too.
      if (!SgNullVector1D(properMinusIdentity, result.axis))
         result = SgRotInfo();
      else
         result.sense = SenseOf(R, result.type, result.axis);
   }
   if (info) *info = result;
   return result.type;
}

// A -3 has order 6 because its third power is the inversion, not the identity. Type 0 gives 0,
// which SgIntrinsicAndLocation takes as failure.
int SgRotationOrder(int type)
{
   switch (type)
   {
   case -1:
   case -2:
      return 2;
   case -3:
      return 6;
   case -4:
      return 4;
   case -6:
      return 6;
   default:
      return type > 0 ? type : 0;
   }
}

// Sums the powers from the identity up to R to the (order - 1). The total is kept apart until the
// end, so sum may be the same array as R.
void SgRotationPowerSum(const int R[9], int order, int sum[9])
{
   int power[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
   int total[9] = {};
   for (int k = 0; k < order; k++)
   {
      for (int i = 0; i < 9; i++)
         total[i] += power[i];
      // This relies on SgMatrixProduct accepting its result array as an input.
      SgMatrixProduct(power, R, power);
   }
   std::memcpy(sum, total, sizeof(total));
}

// The power sum times T is the translation left after applying the operation order times, and its
// share per step is the screw or glide part. For R = diag(-1,1,-1) and T = (0,6,6) the sum is
// diag(0,2,0), which gives (0,12,0), so intrinsic is (0,6,0) and location (0,0,6).
bool SgIntrinsicAndLocation(const SgSeitzOp& op, int intrinsic[3], int location[3])
{
   const int order = SgRotationOrder(SgRotationType(op.R));
   if (order == 0) return false;
   int powerSum[9];
   SgRotationPowerSum(op.R, order, powerSum);
   int summed[3];
   SgMatrixVector(powerSum, op.T, summed);
   // All components are checked before any is stored, so a false return leaves both outputs
   // untouched.
   for (int i = 0; i < 3; i++)
      if (summed[i] % order != 0) return false;
   for (int i = 0; i < 3; i++)
   {
      intrinsic[i] = summed[i] / order;
      location[i] = op.T[i] - intrinsic[i];
   }
   return true;
}

// Applying the inversion after (R, T) gives (-R, inversionT - T). With inversionT 0 a component of
// 3 becomes 9. The local result lets product be the same object as op, as ProperOperations needs.
void SgMultiplyByInversion(const SgOps& ops, const SgSeitzOp& op, SgSeitzOp& product)
{
   SgSeitzOp result;
   for (int i = 0; i < 9; i++)
      result.R[i] = -op.R[i];
   for (int i = 0; i < 3; i++)
      result.T[i] = SgModPositive(ops.inversionT[i] - op.T[i], SgSTBF);
   product = result;
}

int SgDotProduct(const int a[3], const int b[3])
{
   return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void SgCrossProduct(const int a[3], const int b[3], int axb[3])
{
   const int result[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                          a[0] * b[1] - a[1] * b[0]};
   std::memcpy(axb, result, sizeof(result));
}

// The translations may come in any order, but their numbers must equal the table's exactly, so
// they have to be reduced in the same way. Returns 0 when no row fits.
char SgLatticeLetter(int nLTr, const int (*LTr)[3])
{
   const SgCentringRow* table = SgCentringTable();
   for (int row = 0; row < SgCentringTableSize; row++)
   {
      if (table[row].nTranslations != nLTr) continue;
      bool allPresent = true;
      for (int t = 0; t < nLTr && allPresent; t++)
      {
         bool found = false;
         for (int k = 0; k < nLTr && !found; k++)
            found = std::memcmp(LTr[k], table[row].translations[t], 3 * sizeof(int)) == 0;
         allPresent = found;
      }
      if (allPresent) return table[row].letter;
   }
   return 0;
}

// For 222 the loop counts three 2-folds, which makes the family orthorhombic, and the rule without
// inversion that asks for three 2-folds applies.
SgPointGroupId SgPointGroup(const SgOps& ops)
{
   TypeCounts n;
   for (int k = 1; k < ops.nSeitz; k++)
   {
      const int type = SgRotationType(ops.Seitz[k].R);
      // The identity belongs at index 0 only and the inversion is held by centricCode, so either
      // one here means a malformed record.
      if (type == 0 || type == 1 || type == -1)
         return static_cast<SgPointGroupId>(SgInternalError(SgPG_Undetermined, "sgtype", __LINE__));
      n.n[type + 6]++;
   }
   const SgPointGroupId pointGroup = ClassOf(n, ops.nSeitz, ops.centricCode == 2);
   if (pointGroup == SgPG_Undetermined)
      return static_cast<SgPointGroupId>(SgInternalError(SgPG_Undetermined, "sgtype", __LINE__));
   return pointGroup;
}
} // namespace Quilmore
