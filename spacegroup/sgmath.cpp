/*
 * Does the exact integer linear algebra on which the setting search rests: modular reduction, 3x3
 * and Seitz products, scaled inverses, echelon and diagonal forms. Nothing is rounded; where a
 * division would leave a remainder, the function either refuses with false or carries a common
 * denominator. SgRowEchelon is the core: SgBackSubstitute and SgFreeColumns read the form it
 * leaves, SgNullVector1D chains all three, and SgDiagonalise applies it in turn to a matrix and
 * its transpose. No state is kept between calls. Running out of memory in a transpose and failing
 * to reach diagonal form are reported through sgerror, other failures by the return value alone.
 */
#include "spacegroup/sgmath.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "spacegroup/sgerror.h"

namespace Quilmore
{
int SgModPositive(int a, int b)
{
   if (b <= 0) return a;
   // In C++ the remainder takes the sign of a, so a negative one needs one more b: -5 modulo 12
   // gives -5, then 7.
   a %= b;
   if (a < 0) a += b;
   return a;
}

int SgModShort(int a, int b)
{
   a = SgModPositive(a, b);
   // Exactly half the base stays positive: with b = 12, 6 remains 6 while 7 becomes -5.
   if (b > 0 && a > b / 2) a -= b;
   return a;
}

void SgVectorModPositive(int* v, int n, int b)
{
   for (int i = 0; i < n; i++)
      v[i] = SgModPositive(v[i], b);
}

void SgVectorModShort(int* v, int n, int b)
{
   for (int i = 0; i < n; i++)
      v[i] = SgModShort(v[i], b);
}

bool SgChangeBaseFactor(int* v, int n, int oldBase, int newBase)
{
   if (oldBase == 0) return false;
   // All components are tested before the first is written, which is what leaves v whole on
   // failure. From base 72 to 12, a 6 becomes 1, but a 3 is refused because 36 is not a multiple
   // of 72.
   for (int i = 0; i < n; i++)
      if ((static_cast<long long>(v[i]) * newBase) % oldBase != 0) return false;
   for (int i = 0; i < n; i++)
      v[i] = static_cast<int>(static_cast<long long>(v[i]) * newBase / oldBase);
   return true;
}

int SgGcd(int a, int b)
{
   a = std::abs(a);
   b = std::abs(b);
   while (b != 0)
   {
      const int remainder = a % b;
      a = b;
      b = remainder;
   }
   return a;
}

int SgVectorGcd(const int* v, int n)
{
   // Zero is the neutral start, since SgGcd(0, x) is the absolute value of x; zero components
   // therefore do not affect the result.
   int gcd = 0;
   for (int i = 0; i < n; i++)
      gcd = SgGcd(gcd, v[i]);
   return gcd;
}

int SgLcm(int a, int b)
{
   if (a == 0) a = 1;
   if (b == 0) b = 1;
   a = std::abs(a);
   b = std::abs(b);
   // Dividing before multiplying keeps the intermediate small: 4 and 6 give 4 / 2 * 6 = 12. The
   // zeros replaced above also keep the divisor from being 0.
   return a / SgGcd(a, b) * b;
}

bool SgRotationsEqual(const int a[9], const int b[9])
{
   return std::memcmp(a, b, 9 * sizeof(int)) == 0;
}

bool SgRotationIsNegative(const int a[9], const int b[9])
{
   for (int i = 0; i < 9; i++)
      if (a[i] != -b[i]) return false;
   return true;
}

void SgMatrixProduct(const int a[9], const int b[9], int ab[9])
{
   // The product is built apart from its operands, so ab may be the same array as a or b.
   int product[9];
   for (int row = 0; row < 3; row++)
      for (int col = 0; col < 3; col++)
         product[row * 3 + col] =
             a[row * 3] * b[col] + a[row * 3 + 1] * b[3 + col] + a[row * 3 + 2] * b[6 + col];
   std::memcpy(ab, product, sizeof(product));
}

void SgMatrixVector(const int a[9], const int v[3], int av[3], int modBase)
{
   int product[3];
   for (int row = 0; row < 3; row++)
      product[row] =
          SgModPositive(a[row * 3] * v[0] + a[row * 3 + 1] * v[1] + a[row * 3 + 2] * v[2], modBase);
   std::memcpy(av, product, sizeof(product));
}

int SgDeterminant(const int a[9])
{
   return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
          a[2] * (a[3] * a[7] - a[4] * a[6]);
}

int SgTrace(const int a[9])
{
   return a[0] + a[4] + a[8];
}

void SgAdjugate(const int a[9], int adj[9])
{
   // The cofactors are stored already transposed, so that a times adj is the determinant times the
   // identity.
   int result[9];
   result[0] = a[4] * a[8] - a[5] * a[7];
   result[1] = a[2] * a[7] - a[1] * a[8];
   result[2] = a[1] * a[5] - a[2] * a[4];
   result[3] = a[5] * a[6] - a[3] * a[8];
   result[4] = a[0] * a[8] - a[2] * a[6];
   result[5] = a[2] * a[3] - a[0] * a[5];
   result[6] = a[3] * a[7] - a[4] * a[6];
   result[7] = a[1] * a[6] - a[0] * a[7];
   result[8] = a[0] * a[4] - a[1] * a[3];
   std::memcpy(adj, result, sizeof(result));
}

namespace
{
// Change-of-basis matrices may hold large entries: their inverses are
// computed in 64 bits and must fit back into int.
typedef long long Wide;

bool FitsInt(Wide value)
{
   // The lowest int is left out to make the range symmetric: a value that passes can also be
   // negated, as SgInverseSeitzMx does.
   return value >= -2147483647LL && value <= 2147483647LL;
}

Wide WideDeterminant(const int a[9])
{
   const Wide a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4], a5 = a[5], a6 = a[6],
              a7 = a[7], a8 = a[8];
   return a0 * (a4 * a8 - a5 * a7) - a1 * (a3 * a8 - a5 * a6) + a2 * (a3 * a7 - a4 * a6);
}

void WideAdjugate(const int a[9], Wide adj[9])
{
   const Wide a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4], a5 = a[5], a6 = a[6],
              a7 = a[7], a8 = a[8];
   adj[0] = a4 * a8 - a5 * a7;
   adj[1] = a2 * a7 - a1 * a8;
   adj[2] = a1 * a5 - a2 * a4;
   adj[3] = a5 * a6 - a3 * a8;
   adj[4] = a0 * a8 - a2 * a6;
   adj[5] = a2 * a3 - a0 * a5;
   adj[6] = a3 * a7 - a4 * a6;
   adj[7] = a1 * a6 - a0 * a7;
   adj[8] = a0 * a4 - a1 * a3;
}

// Entries of at most this size keep the 64-bit determinant exact.
constexpr int largestInvertibleEntry = 1000000;
} // namespace

bool SgInverseMatrix(const int a[9], int inverse[9], int base)
{
   // With entries up to 1000000 each of the three determinant terms is at most 2e18, so their sum
   // of 6e18 stays below the 64-bit limit of about 9.2e18. The limit of 1000 on base likewise
   // keeps adjugate * base * base within 2e18.
   for (int i = 0; i < 9; i++)
      if (a[i] > largestInvertibleEntry || a[i] < -largestInvertibleEntry) return false;
   if (base <= 0 || base > 1000) return false;
   const Wide determinant = WideDeterminant(a);
   if (determinant == 0) return false;
   Wide adjugate[9];
   WideAdjugate(a, adjugate);
   int result[9];
   for (int i = 0; i < 9; i++)
   {
      // One factor of base undoes the scale of a, the other puts the result in that base. For the
      // diagonal 24, 12, 12 in base 12 the determinant is 3456 and the first cofactor 144, giving
      // 144 * 144 / 3456 = 6, which is one half in twelfths.
      const Wide scaled = adjugate[i] * base * base;
      if (scaled % determinant != 0 || !FitsInt(scaled / determinant)) return false;
      result[i] = static_cast<int>(scaled / determinant);
   }
   std::memcpy(inverse, result, sizeof(result));
   return true;
}

bool SgInverseSeitzMx(const int rt[12], int inverse[12], int rotBase)
{
   int result[12];
   // Only the first nine ints of rt are read here; the rotation must be inverted first because the
   // new translation is computed from it.
   if (!SgInverseMatrix(rt, result, rotBase)) return false;
   for (int row = 0; row < 3; row++)
   {
      Wide translation = 0;
      for (int col = 0; col < 3; col++)
         translation += static_cast<Wide>(result[row * 3 + col]) * rt[9 + col];
      // The inverted rotation carries a factor rotBase, so the sum must divide by it exactly to
      // come back to the base of the input translation.
      if (translation % rotBase != 0 || !FitsInt(translation / rotBase)) return false;
      result[9 + row] = static_cast<int>(-translation / rotBase);
   }
   std::memcpy(inverse, result, sizeof(result));
   return true;
}

void SgSeitzProduct(const SgSeitzOp& a, const SgSeitzOp& b, SgSeitzOp& ab)
{
   SgSeitzOp result;
   SgMatrixProduct(a.R, b.R, result.R);
   SgMatrixVector(a.R, b.T, result.T);
   for (int i = 0; i < 3; i++)
      result.T[i] = SgModPositive(result.T[i] + a.T[i], SgSTBF);
   ab = result;
}

void SgSeitzProductBF(const int a[12], const int b[12], int ab[12], int aTransFactor,
                      int transModBase)
{
   int result[12];
   SgMatrixProduct(a, b, result);
   SgMatrixVector(a, b + 9, result + 9);
   // a's rotation times b's translation carries the base of that rotation as an extra factor;
   // aTransFactor brings a's own translation to the same scale before the two are added.
   for (int i = 0; i < 3; i++)
      result[9 + i] = SgModPositive(result[9 + i] + a[9 + i] * aTransFactor, transModBase);
   std::memcpy(ab, result, sizeof(result));
}

namespace
{
void SwapRows(int* m, int cols, int rowA, int rowB)
{
   for (int col = 0; col < cols; col++)
      std::swap(m[rowA * cols + col], m[rowB * cols + col]);
}

void NegateRow(int* m, int cols, int row)
{
   for (int col = 0; col < cols; col++)
      m[row * cols + col] = -m[row * cols + col];
}

// row -= factor * pivotRow
void SubtractRow(int* m, int cols, int row, int pivotRow, int factor)
{
   for (int col = 0; col < cols; col++)
      m[row * cols + col] -= factor * m[pivotRow * cols + col];
}

void ApplyToBoth(int* m, int cols, int* companion, int companionCols,
                 void (*operation)(int*, int, int, int), int rowA, int rowB)
{
   // The operation must take exactly two row numbers after the width, as SwapRows does; the
   // companion is changed with its own width so that both matrices record the same step.
   operation(m, cols, rowA, rowB);
   if (companion) operation(companion, companionCols, rowA, rowB);
}
} // namespace

int SgRowEchelon(int* m, int rows, int cols, int* companion, int companionCols)
{
   int pivotRow = 0;
   for (int col = 0; col < cols && pivotRow < rows; col++)
   {
      // Repeated Euclidean steps: bring the smallest nonzero absolute value
      // of the column up, reduce the rows below by integer quotients, until
      // only the pivot row holds a nonzero entry in this column.
      for (;;)
      {
         int smallestRow = -1;
         for (int row = pivotRow; row < rows; row++)
         {
            const int value = std::abs(m[row * cols + col]);
            // The strict comparison keeps the topmost of equal candidates, which avoids a needless
            // swap when the pivot row already qualifies.
            if (value != 0 && (smallestRow < 0 || value < std::abs(m[smallestRow * cols + col])))
               smallestRow = row;
         }
         // The column is zero from pivotRow down: it becomes a free column, and the same row looks
         // for its pivot in the next one.
         if (smallestRow < 0) break;
         if (smallestRow != pivotRow)
            ApplyToBoth(m, cols, companion, companionCols, SwapRows, pivotRow, smallestRow);
         // Pivots end up positive; the companion is negated along with m or it would no longer
         // describe the row operations done.
         if (m[pivotRow * cols + col] < 0)
         {
            NegateRow(m, cols, pivotRow);
            if (companion) NegateRow(companion, companionCols, pivotRow);
         }
         bool columnClear = true;
         for (int row = pivotRow + 1; row < rows; row++)
         {
            // The truncated quotient leaves a remainder smaller in size than the pivot, so the
            // smallest entry shrinks each round and the loop ends. A column 4, 6 becomes 4, 2, is
            // swapped to 2, 4, then becomes 2, 0: the pivot is the gcd.
            const int quotient = m[row * cols + col] / m[pivotRow * cols + col];
            if (quotient != 0)
            {
               SubtractRow(m, cols, row, pivotRow, quotient);
               if (companion) SubtractRow(companion, companionCols, row, pivotRow, quotient);
            }
            if (m[row * cols + col] != 0) columnClear = false;
         }
         if (columnClear)
         {
            pivotRow++;
            break;
         }
      }
   }
   return pivotRow;
}

namespace
{
int PivotColumn(const int* m, int cols, int row)
{
   for (int col = 0; col < cols; col++)
      if (m[row * cols + col] != 0) return col;
   return -1;
}
} // namespace

int SgBackSubstitute(const int* m, int rank, int cols, const int* b, int* x)
{
   int denominator = 1;
   // Solving runs from the last pivot row upwards, as each row needs the variables to its right.
   // Rows from rank on are not read, so the caller must know that b is zero there.
   for (int row = rank - 1; row >= 0; row--)
   {
      const int pivotCol = PivotColumn(m, cols, row);
      if (pivotCol < 0) return 0;
      // The entries of x are already multiplied by denominator, so b has to be brought to the same
      // scale.
      long long numerator = b ? static_cast<long long>(b[row]) * denominator : 0;
      for (int col = pivotCol + 1; col < cols; col++)
         numerator -= static_cast<long long>(m[row * cols + col]) * x[col];
      const int pivot = m[row * cols + pivotCol];
      if (numerator % pivot != 0)
      {
         // The smallest factor that makes the division exact. For 2x = 3 the remainder is 1, so
         // the scale is 2, the numerator 6, x = 3 and the denominator 2. Everything in x is
         // scaled, the caller's free variables included, so a preset 1 may come back larger.
         const int scale = std::abs(pivot) / SgGcd(static_cast<int>(numerator % pivot), pivot);
         for (int col = 0; col < cols; col++)
            x[col] *= scale;
         denominator *= scale;
         numerator *= scale;
      }
      x[pivotCol] = static_cast<int>(numerator / pivot);
   }
   const int common = SgGcd(SgVectorGcd(x, cols), denominator);
   if (common > 1)
   {
      for (int col = 0; col < cols; col++)
         x[col] /= common;
      denominator /= common;
   }
   return denominator;
}

int SgFreeColumns(const int* m, int rank, int cols, int* freeCols)
{
   bool isPivot[64] = {};
   // The pivot marks have room for 64 columns; a wider matrix yields 0, the same value as one
   // without free columns.
   if (cols > 64) return 0;
   for (int row = 0; row < rank; row++)
   {
      const int pivotCol = PivotColumn(m, cols, row);
      if (pivotCol >= 0) isPivot[pivotCol] = true;
   }
   int nFree = 0;
   for (int col = 0; col < cols; col++)
      if (!isPivot[col]) freeCols[nFree++] = col;
   return nFree;
}

bool SgNullVector1D(const int m[9], int v[3])
{
   int reduced[9];
   std::memcpy(reduced, m, sizeof(reduced));
   // Rank 2 in three columns means exactly one free variable, hence a null space that is a line.
   if (SgRowEchelon(reduced, 3, 3, nullptr, 0) != 2) return false;
   int freeCol[3];
   if (SgFreeColumns(reduced, 2, 3, freeCol) != 1) return false;
   int solution[3] = {0, 0, 0};
   // Any nonzero value of the free variable spans the line. For rows (2,1,0), (0,0,1), (0,0,0) the
   // middle column is free, and back substitution scales its 1 to 2, giving (-1, 2, 0). The
   // denominator can be ignored because a multiple of a null vector is one too.
   solution[freeCol[0]] = 1;
   if (SgBackSubstitute(reduced, 2, 3, nullptr, solution) == 0) return false;
   const int gcd = SgVectorGcd(solution, 3);
   if (gcd == 0) return false;
   int sign = 1;
   for (int i = 2; i >= 0; i--)
      if (solution[i] != 0)
      {
         sign = solution[i] > 0 ? 1 : -1;
         break;
      }
   for (int i = 0; i < 3; i++)
      v[i] = sign * solution[i] / gcd;
   return true;
}
int SgTransposeMatrix(int* m, int rows, int cols)
{
   if (rows <= 0 || cols <= 0) return 0;
   try
   {
      // A copy is needed since entries change places across the array: in a 2 x 3 matrix the entry
      // at index 2 moves to index 4, which still holds another entry.
      const std::vector<int> original(m, m + rows * cols);
      for (int row = 0; row < rows; row++)
         for (int col = 0; col < cols; col++)
            m[col * rows + row] = original[row * cols + col];
   }
   catch (const std::bad_alloc&)
   {
      return SgNotEnoughCore(-1, "sgmath", __LINE__);
   }
   return 0;
}

bool SgIsDiagonal(const int* m, int rows, int cols)
{
   for (int row = 0; row < rows; row++)
      for (int col = 0; col < cols; col++)
         if (row != col && m[row * cols + col] != 0) return false;
   return true;
}

namespace
{
void SetIdentity(int* m, int n)
{
   for (int i = 0; i < n * n; i++)
      m[i] = i % (n + 1) == 0 ? 1 : 0;
}
} // namespace

int SgDiagonalise(int* m, int rows, int cols, int* rowOps, int* colOps)
{
   // Each echelon step shrinks the entries off the diagonal as Euclid's
   // algorithm does; a few dozen rounds suffice for any integer matrix of
   // crystallographic size.
   constexpr int maxRounds = 64;
   // Both trackers start as identities and travel as companions of the echelon steps; a matrix
   // that is diagonal on entry returns them unchanged.
   std::vector<int> rowTrack(rows * rows), colTrackTransposed(cols * cols);
   SetIdentity(rowTrack.data(), rows);
   SetIdentity(colTrackTransposed.data(), cols);
   int round = 0;
   for (; round < maxRounds && !SgIsDiagonal(m, rows, cols); round++)
   {
      SgRowEchelon(m, rows, cols, rowTrack.data(), rows);
      if (SgIsDiagonal(m, rows, cols)) break;
      // Column steps are row steps on the transpose.
      if (SgTransposeMatrix(m, rows, cols) < 0) return -1;
      // The dimensions are exchanged here because m is now cols x rows; transposing back turns
      // these row steps into column steps on m.
      SgRowEchelon(m, cols, rows, colTrackTransposed.data(), cols);
      if (SgTransposeMatrix(m, cols, rows) < 0) return -1;
   }
   if (round == maxRounds) return SgInternalError(-1, "sgmath", __LINE__);
   if (rowOps) std::memcpy(rowOps, rowTrack.data(), rowTrack.size() * sizeof(int));
   if (colOps)
   {
      std::memcpy(colOps, colTrackTransposed.data(), colTrackTransposed.size() * sizeof(int));
      // The tracker gathered row steps of the transpose, so it holds the transpose of the matrix
      // that multiplies m from the right.
      SgTransposeMatrix(colOps, cols, cols);
   }
   // Nonzero entries need not come first: the diagonal 0, 0, 12 is left as it stands and counts 1.
   // Callers must test each diagonal entry, as PlaneBasis does, rather than assume that the
   // leading ones are the nonzero ones.
   int rank = 0;
   for (int i = 0; i < rows && i < cols; i++)
      rank += m[i * cols + i] != 0;
   return rank;
}
} // namespace Quilmore
