/*
 * Builds the group of a space-group record by closure. Of two rotations R and -R one is stored; a
 * further operation with an equal or opposite rotation becomes a lattice translation or an
 * inversion instead. SgOpsAddSeitz multiplies operations until no new one appears, and
 * CloseTranslations then adds rotated translations and sums until none is new. closureSeitzDone
 * and closureLTrDone remember how far the last closure got, and expandOff switches the closure
 * off.
 */
#include "spacegroup/sgltr.h"

#include <cstring>

#include "spacegroup/sgerror.h"
#include "spacegroup/sgmath.h"

namespace Quilmore
{
namespace
{
const int identityRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

bool TranslationsEqual(const int a[3], const int b[3])
{
   return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

void Difference(const int a[3], const int b[3], int difference[3])
{
   for (int i = 0; i < 3; i++)
      difference[i] = a[i] - b[i];
}

// The translation by which (R, T) differs from its conjugate by the
// inversion (-I, inversionT): R.inversionT + 2T - inversionT.
void ConjugateDifference(const SgOps& ops, const SgSeitzOp& op, int difference[3])
{
   // With v = inversionT the conjugate is (R, v - R.v - T). Both operations belong to the group
   // and share R, so their translations differ by a lattice translation. For v = 0 and T = {0, 0,
   // 3} it is {0, 0, 6}.
   SgMatrixVector(op.R, ops.inversionT, difference);
   for (int i = 0; i < 3; i++)
      difference[i] += 2 * op.T[i] - ops.inversionT[i];
}

// Raw-adds R_a.t_b for every operation a in [firstOp, endOp) and translation
// b in [firstTr, endTr).
int RotateTranslations(SgOps& ops, int firstOp, int endOp, int firstTr, int endTr)
{
   // endTr is passed by value, so images appended during the loops are not visited in the same
   // call.
   for (int a = firstOp; a < endOp; a++)
      for (int b = firstTr; b < endTr; b++)
      {
         int rotated[3];
         SgMatrixVector(ops.Seitz[a].R, ops.LTr[b], rotated);
         if (SgOpsAddLTr(ops, rotated) < 0) return -1;
      }
   return 0;
}

int CloseTranslations(SgOps& ops, const int* t)
{
   // Operations added since the last closure have not yet acted on the old translations. Index 0
   // is the zero vector and is left out.
   if (RotateTranslations(ops, ops.closureSeitzDone, ops.nSeitz, 1, ops.closureLTrDone) < 0)
      return -1;
   ops.closureSeitzDone = ops.nSeitz;

   int i = ops.closureLTrDone;
   int j = 1;
   int pending[3];
   const int* toAdd = t;
   for (;;)
   {
      if (toAdd && SgOpsAddLTr(ops, toAdd) < 0) return -1;
      if (RotateTranslations(ops, 1, ops.nSeitz, ops.closureLTrDone, ops.nLTr) < 0) return -1;
      ops.closureLTrDone = ops.nLTr;
      // Sums run over pairs j <= i. Starting from {8, 4, 4} at index 1, its double gives {4, 8, 8}
      // at index 2; the pairs (1,2) and (2,2) give zero and {8, 4, 4}, both known, so i reaches
      // nLTr = 3 and the loop ends.
      if (j > i)
      {
         i++;
         j = 1;
      }
      if (i >= ops.nLTr) return 0;
      for (int k = 0; k < 3; k++)
         pending[k] = ops.LTr[j][k] + ops.LTr[i][k];
      toAdd = pending;
      j++;
   }
}
} // namespace

void SgOpsClear(SgOps& ops)
{
   // Zeroing the unused table rows too is what lets SgOpsCompare compare bytes.
   std::memset(&ops, 0, sizeof(ops));
   ops.expandOff = 0;
   ops.closureLTrDone = 1;
   ops.closureSeitzDone = 1;
   ops.nLTr = 1;
   ops.centricCode = 1;
   ops.nSeitz = 1;
   std::memcpy(ops.Seitz[0].R, identityRotation, sizeof(identityRotation));
}

void SgOpsCopy(SgOps& destination, const SgOps& source)
{
   std::memcpy(&destination, &source, sizeof(SgOps));
}

// The order of the entries counts: one group built from its generators in another order may
// compare as different.
int SgOpsCompare(const SgOps& a, const SgOps& b)
{
   // The record is ints only, without padding, so the field-order comparison
   // of counters then tables is a comparison of the bytes.
   return std::memcmp(&a, &b, sizeof(SgOps)) != 0 ? 1 : 0;
}

int SgOpsAddLTr(SgOps& ops, const int t[3])
{
   int reduced[3] = {t[0], t[1], t[2]};
   SgVectorModPositive(reduced, 3, SgSTBF);
   for (int i = 0; i < ops.nLTr; i++)
      if (TranslationsEqual(ops.LTr[i], reduced)) return 0;
   if (ops.nLTr >= SgOps_mLTr)
   {
      SgSetError("Internal Error: SgOps_mLTr too small");
      return -1;
   }
   std::memcpy(ops.LTr[ops.nLTr], reduced, sizeof(reduced));
   ops.nLTr++;
   return 1;
}

int SgOpsExpandLTr(SgOps& ops, const int* t)
{
   if (ops.expandOff) return t ? SgOpsAddLTr(ops, t) : 0;
   return CloseTranslations(ops, t);
}

int SgOpsAddInversion(SgOps& ops, const int* t)
{
   const int origin[3] = {0, 0, 0};
   if (!t) t = origin;
   if (ops.centricCode == 2)
   {
      // Two inversions in succession are a pure translation by the difference of their translation
      // parts.
      int difference[3];
      Difference(ops.inversionT, t, difference);
      return SgOpsAddLTr(ops, difference);
   }
   for (int i = 0; i < 3; i++)
      ops.inversionT[i] = SgModPositive(t[i], SgSTBF);
   ops.centricCode = 2;
   // Checks the operations already stored, for which inversionT must be set by now; those added
   // later are checked in SgOpsAddSeitzRaw.
   if (!ops.expandOff)
      for (int k = 1; k < ops.nSeitz; k++)
      {
         int difference[3];
         ConjugateDifference(ops, ops.Seitz[k], difference);
         if (SgOpsAddLTr(ops, difference) < 0) return -1;
      }
   return 1;
}

int SgOpsSetInversion(SgOps& ops, const int* t)
{
   if (SgOpsAddInversion(ops, t) < 0) return -1;
   return SgOpsExpandLTr(ops, nullptr);
}

int SgOpsAddSeitzRaw(SgOps& ops, const SgSeitzOp& op)
{
   for (int i = 0; i < 9; i++)
      if (op.R[i] > SgMaxRotationEntry || op.R[i] < -SgMaxRotationEntry)
      {
         SgSetError("Error: Non-crystallographic rotation matrix encountered");
         return -1;
      }
   for (int k = 0; k < ops.nSeitz; k++)
   {
      const SgSeitzOp& stored = ops.Seitz[k];
      if (SgRotationsEqual(stored.R, op.R))
      {
         int difference[3];
         Difference(stored.T, op.T, difference);
         return SgOpsAddLTr(ops, difference);
      }
      // op combined with the inverse of stored is an inversion with translation op.T + stored.T.
      // The pure inversion itself takes this path too, against the identity at index 0.
      if (SgRotationIsNegative(stored.R, op.R))
      {
         int sum[3];
         for (int i = 0; i < 3; i++)
            sum[i] = op.T[i] + stored.T[i];
         return SgOpsAddInversion(ops, sum);
      }
   }
   if (ops.nSeitz >= SgOps_mSeitz)
   {
      SgSetError("Error: Non-crystallographic rotation matrix encountered");
      return -1;
   }
   SgSeitzOp& added = ops.Seitz[ops.nSeitz];
   added = op;
   SgVectorModPositive(added.T, 3, SgSTBF);
   ops.nSeitz++;
   if (!ops.expandOff && ops.centricCode == 2)
   {
      int difference[3];
      ConjugateDifference(ops, added, difference);
      if (SgOpsAddLTr(ops, difference) < 0) return -1;
   }
   return 1;
}

int SgOpsAddSeitz(SgOps& ops, const SgSeitzOp* op)
{
   if (ops.expandOff) return op ? SgOpsAddSeitzRaw(ops, *op) : 0;
   const int firstNew = ops.nSeitz;
   if (op && SgOpsAddSeitzRaw(ops, *op) < 0) return -1;
   // nSeitz grows while the loop runs. A 4-fold at index 1 gives the 2-fold as its square, then
   // its own inverse as the third power; further products are known and the loop ends with four
   // operations.
   for (int i = firstNew; i < ops.nSeitz; i++)
      for (int j = 1; j <= i; j++)
      {
         SgSeitzOp product;
         SgSeitzProduct(ops.Seitz[j], ops.Seitz[i], product);
         if (SgOpsAddSeitzRaw(ops, product) < 0) return -1;
      }
   return SgOpsExpandLTr(ops, nullptr);
}

int SgOpsAddRotation(SgOps& ops, const int R[9])
{
   SgSeitzOp op;
   std::memcpy(op.R, R, sizeof(op.R));
   op.T[0] = op.T[1] = op.T[2] = 0;
   return SgOpsAddSeitz(ops, &op);
}

// Closes the list under addition in place and returns the new length, or -1 when capacity is
// reached. Entries must already be reduced to 0..SgSTBF-1, or known sums are not recognised. {8,
// 4, 4} alone grows by {4, 8, 8} and {0, 0, 0} to length 3.
int SgExpandAdditive(int (*list)[3], int nList, int capacity)
{
   for (int i = 0; i < nList; i++)
      for (int j = 0; j <= i; j++)
      {
         int sum[3];
         for (int k = 0; k < 3; k++)
            sum[k] = SgModPositive(list[i][k] + list[j][k], SgSTBF);
         bool known = false;
         for (int k = 0; k < nList && !known; k++)
            known = TranslationsEqual(list[k], sum);
         if (known) continue;
         if (nList >= capacity) return -1;
         std::memcpy(list[nList], sum, sizeof(sum));
         nList++;
      }
   return nList;
}
} // namespace Quilmore
