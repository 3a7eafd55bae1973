/*
 * Brings an operation record into one canonical form. SgOpsTidy first turns improper operations
 * into proper ones where the group has an inversion, then reduces the operation translations, then
 * sorts both lists. Entry 0 of each list stays in place throughout. SgVectorOrder ranks the
 * candidate translations and also serves as a sort key for the operations.
 */
#include "spacegroup/sgtidy.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "spacegroup/sgerror.h"
#include "spacegroup/sgmath.h"
#include "spacegroup/sgtype.h"

namespace Quilmore
{
namespace
{
int CountZeros(const int* v, int n)
{
   int zeros = 0;
   for (int i = 0; i < n; i++)
      zeros += v[i] == 0;
   return zeros;
}

// Returns <0 when a is larger (and so precedes), >0 when b is, 0 when equal.
int LargerFirst(int a, int b)
{
   return a > b ? -1 : (a < b ? 1 : 0);
}

// Moves every improper operation onto its proper partner by the inversion.
int ProperOperations(SgOps& ops)
{
   // Without the inversion an improper operation has no proper partner in the group, so it stays
   // as it is.
   if (ops.centricCode != 2) return 0;
   int best[3];
   SgBestTranslation(ops, ops.inversionT, best);
   // inversionT must be final before the loop, since SgMultiplyByInversion reads it for each new
   // translation.
   std::memcpy(ops.inversionT, best, sizeof(best));
   for (int k = 1; k < ops.nSeitz; k++)
   {
      SgSeitzOp& op = ops.Seitz[k];
      const int type = SgRotationType(op.R);
      if (type == 0) return SgInternalError(-1, "sgtidy", __LINE__);
      if (type < 0) SgMultiplyByInversion(ops, op, op);
   }
   return 0;
}

void BestOperationTranslations(SgOps& ops)
{
   for (int k = 1; k < ops.nSeitz; k++)
   {
      int best[3];
      SgBestTranslation(ops, ops.Seitz[k].T, best);
      std::memcpy(ops.Seitz[k].T, best, sizeof(best));
   }
}

void SortTranslations(SgOps& ops)
{
   if (ops.nLTr > 2)
   {
      std::array<int, 3> translations[SgOps_mLTr];
      for (int i = 1; i < ops.nLTr; i++)
         std::copy(ops.LTr[i], ops.LTr[i] + 3, translations[i].begin());
      std::sort(translations + 1, translations + ops.nLTr);
      for (int i = 1; i < ops.nLTr; i++)
         std::copy(translations[i].begin(), translations[i].end(), ops.LTr[i]);
   }
   for (int i = ops.nLTr; i < SgOps_mLTr; i++)
      ops.LTr[i][0] = ops.LTr[i][1] = ops.LTr[i][2] = 0;
}

struct RankedOperation
{
   SgSeitzOp op;
   SgRotInfo info;
};

// Ranks by fold first, so a -4 comes before a 3, and a 2 before a -2; the later keys only break
// ties.
bool OperationPrecedes(const RankedOperation& a, const RankedOperation& b)
{
   if (std::abs(a.info.type) != std::abs(b.info.type))
      return std::abs(a.info.type) > std::abs(b.info.type);
   if (a.info.type != b.info.type) return a.info.type > b.info.type;
   if (const int axisOrder = SgVectorOrder(a.info.axis, b.info.axis, 3)) return axisOrder < 0;
   if (a.info.sense != b.info.sense) return a.info.sense > b.info.sense;
   if (const int translationOrder = SgVectorOrder(a.op.T, b.op.T, 3)) return translationOrder < 0;
   return std::lexicographical_compare(a.op.R, a.op.R + 9, b.op.R, b.op.R + 9) ||
          (std::equal(a.op.R, a.op.R + 9, b.op.R) &&
           std::lexicographical_compare(a.op.T, a.op.T + 3, b.op.T, b.op.T + 3));
}

void SortOperations(SgOps& ops)
{
   if (ops.nSeitz > 2)
   {
      RankedOperation ranked[SgOps_mSeitz];
      for (int k = 1; k < ops.nSeitz; k++)
      {
         ranked[k].op = ops.Seitz[k];
         SgRotationInfo(ops.Seitz[k].R, &ranked[k].info);
      }
      std::sort(ranked + 1, ranked + ops.nSeitz, OperationPrecedes);
      for (int k = 1; k < ops.nSeitz; k++)
         ops.Seitz[k] = ranked[k].op;
   }
   // Unused slots get one fixed content, so nothing left from earlier operations remains in them.
   const SgSeitzOp minusIdentity = {{-1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0}};
   for (int k = ops.nSeitz; k < SgOps_mSeitz; k++)
      ops.Seitz[k] = minusIdentity;
}
} // namespace

// For example, (0,6,0) precedes (0,0,6): both have two zeros, and at index 1 only the first is
// nonzero. The sign decides last, so (1,0,0) precedes (-1,0,0).
int SgVectorOrder(const int* u, const int* v, int n)
{
   const int zerosU = CountZeros(u, n);
   const int zerosV = CountZeros(v, n);
   if (zerosU != zerosV) return zerosU > zerosV ? -1 : 1;
   for (int i = 0; i < n; i++)
      if ((u[i] == 0) != (v[i] == 0)) return u[i] != 0 ? -1 : 1;
   for (int i = 0; i < n; i++)
      if (std::abs(u[i]) != std::abs(v[i])) return std::abs(u[i]) < std::abs(v[i]) ? -1 : 1;
   for (int i = 0; i < n; i++)
      if (u[i] != v[i]) return LargerFirst(u[i], v[i]);
   return 0;
}

// With the lattice translation (6,6,0), t = (6,6,3) also gives the candidate (12,12,3), which
// reduces to (0,0,3) and wins by its two zeros. best is written last, so it may be the same array
// as t.
void SgBestTranslation(const SgOps& ops, const int t[3], int best[3])
{
   int current[3] = {t[0], t[1], t[2]};
   SgVectorModShort(current, 3, SgSTBF);
   for (int i = 1; i < ops.nLTr; i++)
   {
      int candidate[3];
      for (int k = 0; k < 3; k++)
         candidate[k] = ops.LTr[i][k] + t[k];
      SgVectorModShort(candidate, 3, SgSTBF);
      if (SgVectorOrder(candidate, current, 3) < 0)
         std::memcpy(current, candidate, sizeof(current));
   }
   SgVectorModPositive(current, 3, SgSTBF);
   std::memcpy(best, current, sizeof(current));
}

// Multiplying by the inversion changes translations and sorting compares them, so the reduction
// has to come between the two. After -1 the record may be partly rewritten.
int SgOpsTidy(SgOps& ops)
{
   if (ProperOperations(ops) < 0) return -1;
   BestOperationTranslations(ops);
   SortTranslations(ops);
   SortOperations(ops);
   return 0;
}
} // namespace Quilmore
