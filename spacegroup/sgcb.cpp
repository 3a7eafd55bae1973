#include "spacegroup/sgcb.h"

#include <cstring>

#include "spacegroup/sgerror.h"
#include "spacegroup/sgltr.h"
#include "spacegroup/sgmath.h"

namespace Quilmore
{
namespace
{
// Translations of the record (twelfths) against change-of-basis
// translations (72nds) meet in 864ths = 12 * 72.
constexpr int transToCb = SgCTBF / SgSTBF; // twelfths -> 72nds

typedef long long Wide;

bool FitsInt(Wide value)
{
   return value >= -2147483647LL && value <= 2147483647LL;
}

// P.(v72) + 12 p, in 864ths, divided down to twelfths; false when not whole.
// In 64 bits: change-of-basis matrices and their inverses may be large.
bool MapToTwelfths(const int cbMx[12], const Wide v72[3], int twelfths[3])
{
   for (int row = 0; row < 3; row++)
   {
      Wide in864ths = static_cast<Wide>(SgCRBF) * cbMx[9 + row];
      for (int col = 0; col < 3; col++)
         in864ths += static_cast<Wide>(cbMx[row * 3 + col]) * v72[col];
      const Wide divisor = SgCRBF * transToCb;
      if (in864ths % divisor != 0 || !FitsInt(in864ths / divisor)) return false;
      twelfths[row] =
          static_cast<int>(SgModPositive(static_cast<int>((in864ths / divisor) % SgSTBF), SgSTBF));
   }
   return true;
}

void WideProduct(const int a[9], const int b[9], Wide ab[9])
{
   for (int row = 0; row < 3; row++)
      for (int col = 0; col < 3; col++)
      {
         ab[row * 3 + col] = 0;
         for (int k = 0; k < 3; k++)
            ab[row * 3 + col] += static_cast<Wide>(a[row * 3 + k]) * b[k * 3 + col];
      }
}

int AddCellVectorImages(SgOps& target, const SgChangeOfBasis& cb)
{
   for (int axis = 0; axis < 3; axis++)
   {
      // P.(12 e) / 12 in twelfths is the column of P in base 12.
      const int image[3] = {cb.CBMx[axis], cb.CBMx[3 + axis], cb.CBMx[6 + axis]};
      if (SgOpsExpandLTr(target, image) < 0) return -1;
   }
   return 0;
}

int AddTranslationImages(SgOps& target, const SgOps& source, const SgChangeOfBasis& cb)
{
   for (int i = 0; i < source.nLTr; i++)
   {
      Wide shifted[3];
      for (int k = 0; k < 3; k++)
         shifted[k] = static_cast<Wide>(transToCb) * source.LTr[i][k] + cb.InvCBMx[9 + k];
      int image[3];
      if (!MapToTwelfths(cb.CBMx, shifted, image)) return SgInternalError(-1, "sgcb", __LINE__);
      if (SgOpsExpandLTr(target, image) < 0) return -1;
   }
   return 0;
}

int AddInversionImage(SgOps& target, const SgOps& source, const SgChangeOfBasis& cb)
{
   if (source.centricCode != 2) return 0;
   Wide shifted[3];
   for (int k = 0; k < 3; k++)
      shifted[k] = static_cast<Wide>(transToCb) * source.inversionT[k] - cb.InvCBMx[9 + k];
   int image[3];
   if (!MapToTwelfths(cb.CBMx, shifted, image)) return SgInternalError(-1, "sgcb", __LINE__);
   return SgOpsSetInversion(target, image);
}

// (P R P^-1, P.(R p' + T) + p)
bool TransformOperation(const SgSeitzOp& op, const SgChangeOfBasis& cb, SgSeitzOp& image)
{
   Wide left[9];
   WideProduct(cb.CBMx, op.R, left);
   for (int row = 0; row < 3; row++)
      for (int col = 0; col < 3; col++)
      {
         Wide conjugated = 0;
         for (int k = 0; k < 3; k++)
            conjugated += left[row * 3 + k] * cb.InvCBMx[k * 3 + col];
         const Wide entry = conjugated / (SgCRBF * SgCRBF);
         // An entry beyond the record's range cannot belong to a rotation of
         // finite order in any sensible basis.
         if (conjugated % (SgCRBF * SgCRBF) != 0 || entry > SgMaxRotationEntry ||
             entry < -SgMaxRotationEntry)
         {
            SgSetError("Error: Change-of-basis -> out of rotation-base-factor range");
            return false;
         }
         image.R[row * 3 + col] = static_cast<int>(entry);
      }
   Wide rotatedShift[3];
   for (int row = 0; row < 3; row++)
   {
      rotatedShift[row] = static_cast<Wide>(transToCb) * op.T[row];
      for (int col = 0; col < 3; col++)
         rotatedShift[row] += static_cast<Wide>(op.R[row * 3 + col]) * cb.InvCBMx[9 + col];
   }
   if (!MapToTwelfths(cb.CBMx, rotatedShift, image.T))
   {
      SgSetError("Error: Change-of-basis -> out of translation-base-factor range");
      return false;
   }
   return true;
}

int AddOperationImages(SgOps& target, const SgOps& source, const SgChangeOfBasis& cb)
{
   for (int k = 1; k < source.nSeitz; k++)
   {
      SgSeitzOp image;
      if (!TransformOperation(source.Seitz[k], cb, image)) return -1;
      if (SgOpsAddSeitz(target, &image) < 0) return -1;
   }
   return 0;
}
} // namespace

void SgChangeOfBasisIdentity(SgChangeOfBasis& cb)
{
   std::memset(&cb, 0, sizeof(cb));
   for (int i = 0; i < 3; i++)
   {
      cb.CBMx[i * 4] = SgCRBF;
      cb.InvCBMx[i * 4] = SgCRBF;
   }
}

bool SgChangeOfBasisInvert(SgChangeOfBasis& cb)
{
   if (!SgInverseSeitzMx(cb.CBMx, cb.InvCBMx, SgCRBF))
   {
      SgSetError("Error: Change-of-basis operator is not invertible");
      return false;
   }
   return true;
}

namespace
{
// a.b of 12-int matrices in base (SgCRBF, SgCTBF), divided back to the
// same bases; false when a result is not whole or does not fit.
bool ComposeMatrices(const int a[12], const int b[12], int ab[12])
{
   Wide product[12];
   WideProduct(a, b, product);
   for (int row = 0; row < 3; row++)
   {
      product[9 + row] = static_cast<Wide>(SgCRBF) * a[9 + row];
      for (int col = 0; col < 3; col++)
         product[9 + row] += static_cast<Wide>(a[row * 3 + col]) * b[9 + col];
   }
   for (int i = 0; i < 12; i++)
      if (product[i] % SgCRBF != 0 || !FitsInt(product[i] / SgCRBF)) return false;
   for (int i = 0; i < 12; i++)
      ab[i] = static_cast<int>(product[i] / SgCRBF);
   return true;
}
} // namespace

bool SgChangeOfBasisCompose(const SgChangeOfBasis& a, const SgChangeOfBasis& b, SgChangeOfBasis& ab)
{
   // b after a: (B A, B t_a + t_b); its inverse is A^-1 B^-1.
   SgChangeOfBasis result;
   if (!ComposeMatrices(b.CBMx, a.CBMx, result.CBMx) ||
       !ComposeMatrices(a.InvCBMx, b.InvCBMx, result.InvCBMx))
   {
      SgSetError("Error: Change-of-basis -> out of rotation-base-factor range");
      return false;
   }
   ab = result;
   return true;
}

namespace
{
constexpr int maxPrimitiveCandidates = 320;

// Lattice vectors short enough to span a primitive cell: the cell vectors,
// every translation and every translation less one cell vector.
int PrimitiveCandidates(const SgOps& ops, int candidates[][3])
{
   int n = 0;
   auto add = [&](int x, int y, int z)
   {
      if (n < maxPrimitiveCandidates)
      {
         candidates[n][0] = x;
         candidates[n][1] = y;
         candidates[n][2] = z;
         n++;
      }
   };
   add(SgSTBF, 0, 0);
   add(0, SgSTBF, 0);
   add(0, 0, SgSTBF);
   for (int i = 1; i < ops.nLTr; i++)
   {
      const int* t = ops.LTr[i];
      add(t[0], t[1], t[2]);
      add(t[0] - SgSTBF, t[1], t[2]);
      add(t[0], t[1] - SgSTBF, t[2]);
      add(t[0], t[1], t[2] - SgSTBF);
   }
   return n;
}

// Every lattice translation is a whole combination of the basis columns.
bool SpansTheLattice(const SgOps& ops, const int basis[9])
{
   int inverse[9];
   if (!SgInverseMatrix(basis, inverse, SgSTBF)) return false;
   for (int i = 0; i < ops.nLTr; i++)
   {
      int coordinates[3];
      SgMatrixVector(inverse, ops.LTr[i], coordinates);
      // inverse is 12 times the inverse of the real basis and t is in
      // twelfths: whole coordinates come out as multiples of 144.
      for (int k = 0; k < 3; k++)
         if (coordinates[k] % (SgSTBF * SgSTBF) != 0) return false;
   }
   return true;
}
} // namespace

int SgPrimitiveCell(const SgOps& ops, int basis[9])
{
   if (ops.nLTr < 1 || (SgSTBF * SgSTBF * SgSTBF) % ops.nLTr != 0)
      return SgInternalError(-1, "sgcb", __LINE__);
   const int primitiveVolume = SgSTBF * SgSTBF * SgSTBF / ops.nLTr;
   int candidates[maxPrimitiveCandidates][3];
   const int nCandidates = PrimitiveCandidates(ops, candidates);
   for (int i = 0; i < nCandidates; i++)
      for (int j = i + 1; j < nCandidates; j++)
         for (int k = j + 1; k < nCandidates; k++)
         {
            int trial[9];
            for (int row = 0; row < 3; row++)
            {
               trial[row * 3] = candidates[i][row];
               trial[row * 3 + 1] = candidates[j][row];
               trial[row * 3 + 2] = candidates[k][row];
            }
            const int determinant = SgDeterminant(trial);
            if (determinant != primitiveVolume && determinant != -primitiveVolume) continue;
            if (determinant < 0)
               for (int row = 0; row < 3; row++)
                  trial[row * 3 + 2] = -trial[row * 3 + 2];
            if (SpansTheLattice(ops, trial))
            {
               std::memcpy(basis, trial, sizeof(trial));
               return 0;
            }
         }
   return SgInternalError(-1, "sgcb", __LINE__);
}

int SgOpsChangeBasis(SgOps& ops, const SgChangeOfBasis& cb)
{
   // Built apart and committed only when complete, so that a failure leaves
   // the caller's group as it was.
   SgOps transformed;
   SgOpsClear(transformed);
   transformed.expandOff = ops.expandOff;
   if (AddCellVectorImages(transformed, cb) < 0 || AddTranslationImages(transformed, ops, cb) < 0 ||
       AddInversionImage(transformed, ops, cb) < 0 || AddOperationImages(transformed, ops, cb) < 0)
      return -1;
   ops = transformed;
   return 0;
}
} // namespace Quilmore
