/*
 * Inverts REAL matrices, prints them and builds the texts of matrix errors. The inversion applies
 * each row operation to both a work copy and a matrix that starts as the identity: a first pass
 * reduces the copy to an upper triangle, a second reduces that to the identity, and the other
 * matrix has then become the inverse. The passes must run in this order, because the second
 * divides by pivots that the first has tested.
 */
#include "foundations/QuilMatrix.h"

#include "foundations/JoxStreamFormat.h"

#include <cmath>
#include <string>

namespace Quilmore
{
namespace
{
// Ends with its own line end so that the dimensions line can be appended and both go out as one
// message.
std::string ElementOutOfBoundsLine(long i, long j)
{
   return "QuilMatrix::operator()(i,j): element out of bounds:" + std::to_string(i) + "," +
          std::to_string(j) + "\n";
}

[[noreturn]] void RefuseInversion()
{
   WriteConsoleLine("Matrix inversion: Cannot invert matrix !");
   throw 0;
}

// Pivot search of column p: the largest |work(i, p)| for i >= p, ties kept
// by the upper row.
long PivotRow(const QuilMatrix<REAL>& work, long p, REAL& best)
{
   // Starting from the diagonal keeps a NaN found there, since no comparison with it is true; the
   // caller then refuses it. For a column holding 1, -3, 3 the row of -3 is chosen.
   best = std::fabs(work(p, p));
   long row = p;
   for (long i = p + 1; i < work.rowCount(); ++i)
      if (std::fabs(work(i, p)) > best)
      {
         best = std::fabs(work(i, p));
         row = i;
      }
   return row;
}

// row target -= row source x factor, on both the inverse and the work copy.
void SubtractScaledRow(QuilMatrix<REAL>& inverse, QuilMatrix<REAL>& work, long target, long source,
                       REAL factor)
{
   const long n = work.columnCount();
   for (long j = 0; j < n; ++j)
      inverse(target, j) = inverse(target, j) - inverse(source, j) * factor;
   for (long j = 0; j < n; ++j)
      work(target, j) = work(target, j) - work(source, j) * factor;
}

void EliminateBelowDiagonal(QuilMatrix<REAL>& inverse, QuilMatrix<REAL>& work)
{
   // The single-precision value nearest to 1e-8.
   const REAL smallestPivot = 1e-8f;
   const long n = work.rowCount();
   for (long p = 0; p < n; ++p)
   {
      REAL best = 0;
      const long row = PivotRow(work, p, best);
      // Thrown as a long, so a handler for the int 0 of a bad shape does not catch it, even when p
      // is 0.
      if (!(best >= smallestPivot)) // a NaN pivot is refused too
         throw static_cast<long>(p);
      if (row != p)
      {
         // Both matrices must change rows together, or the inverse would no longer record the
         // operations made on the work copy.
         SwapRows(work, p, row);
         SwapRows(inverse, p, row);
      }
      // The pivot is the largest of its column from row p down, so no factor exceeds 1 in size.
      for (long i = p + 1; i < n; ++i)
         SubtractScaledRow(inverse, work, i, p, work(i, p) / work(p, p));
   }
}

// For the rows (0, 2) and (4, 8), the first pass swaps them. Here row 0 is divided by 4, then
// cleared above the second pivot with factor 2 / 2 = 1, and row 1 is divided by 2. The inverse is
// (-1, 0.25) and (0.5, 0).
void SolveFromUpperTriangle(QuilMatrix<REAL>& inverse, QuilMatrix<REAL>& work)
{
   const long n = work.rowCount();
   for (long i = 0; i < n; ++i)
   {
      for (long b = i - 1; b >= 0; --b)
         SubtractScaledRow(inverse, work, b, i, work(b, i) / work(i, i));
      // Copied first because the last loop overwrites work(i, i); dividing by the element itself
      // would use 1 for the columns after it.
      const REAL diagonal = work(i, i);
      for (long j = 0; j < n; ++j)
         inverse(i, j) = inverse(i, j) / diagonal;
      for (long j = 0; j < n; ++j)
         work(i, j) = work(i, j) / diagonal;
   }
}
} // namespace

void ThrowMatrixElementError(long i, long j)
{
   ThrowArrayError(ElementOutOfBoundsLine(i, j));
}

void ThrowMatrixElementError(long i, long j, long rows, long columns)
{
   ThrowArrayError(ElementOutOfBoundsLine(i, j) + "dimensions:" + std::to_string(rows) + "," +
                   std::to_string(columns) + "\n");
}

// The index counts from 0, so the fifth value given to a 2 x 2 matrix is reported as element 4.
void ThrowMatrixListTooLong(long index, long count)
{
   ThrowArrayError("QuilMatrix::operator,(): too many values: element " + std::to_string(index) +
                   " is out of bounds, the matrix holds " + std::to_string(count) + "\n");
}

void ThrowMatrixShapeError(const char* where, long rows, long columns)
{
   ThrowArrayError(std::string(where) + ": Negative number of rows or columns:" +
                   std::to_string(rows) + "," + std::to_string(columns) + "\n");
}

std::ostream& operator<<(std::ostream& os, const QuilMatrix<REAL>& matrix)
{
   const REAL* elements = matrix.rawData();
   const long nbColumns = matrix.columnCount();
   for (long i = 0; i < matrix.rowCount(); ++i)
   {
      for (long j = 0; j < nbColumns; ++j)
         os << FormatFloat(elements[j + i * nbColumns], 10, 4);
      os << std::endl;
   }
   return os;
}

QuilMatrix<REAL> InvertMatrix(const QuilMatrix<REAL>& matrix)
{
   DebugMessageEnter(2, "InvertMatrix()");
   DebugMessage(1, "->Matrix to invert :" << std::endl << matrix);
   if (matrix.rowCount() != matrix.columnCount() || matrix.rowCount() < 2) RefuseInversion();
   const long n = matrix.rowCount();
   QuilMatrix<REAL> inverse(n, n);
   // With no comma after it, this single value fills the whole matrix, whose elements start
   // uninitialised.
   inverse = 0;
   for (long i = 0; i < n; ++i)
      inverse(i, i) = 1;
   QuilMatrix<REAL> work(matrix);
   EliminateBelowDiagonal(inverse, work);
   DebugMessage(1, "Finish solving from the upper triangular matrix...");
   SolveFromUpperTriangle(inverse, work);
   DebugMessage(1, "->Inverted Matrix :" << std::endl << inverse);
   DebugMessageLeave(2, "InvertMatrix()");
   return inverse;
}
} // namespace Quilmore
