/*
 * Checks the matrix class, its product, row exchange and inversion. Elements are stored row by
 * row, and Elements() copies that storage out so that a whole matrix can be compared at once. Size
 * and index errors go through ExpectArrayError, which is given the expected console lines, whereas
 * a singular matrix makes InvertMatrix throw the column as a long. Storage is followed through the
 * shared counter gArrayBytesInUse, so tests compare it with a value read beforehand.
 */
#include "foundations/QuilMatrix.h"

#include "support/ArrayErrorCheck.h"
#include "support/CaptureStdout.h"
#include "support/TestSeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::ExpectArrayError;

namespace
{
// Reads the raw storage instead of using indices, so it shows the real order of the elements.
template <class T> std::vector<T> Elements(const QuilMatrix<T>& matrix)
{
   return std::vector<T>(matrix.rawData(), matrix.rawData() + matrix.elementCount());
}

// The value thrown as a long by InvertMatrix, or -1 when none is.
long ThrownColumn(const QuilMatrix<REAL>& matrix)
{
   try
   {
      // Handlers match the thrown type without converting numbers, so an int thrown by an array
      // error is not taken for a column and escapes to fail the test.
      InvertMatrix(matrix);
   }
   catch (long column)
   {
      return column;
   }
   return -1;
}

// Only differences between two readings mean anything, since other arrays in the program may hold
// storage as well.
std::uint64_t BytesInUse()
{
   return gArrayBytesInUse.load();
}
} // namespace

TEST(QuilMatrix, CommaInitialisationFillsInStorageOrder)
{
   QuilMatrix<REAL> matrix(2, 3);
   // The first value goes in by assignment and each comma moves on to the next element, row by
   // row: the fourth value lands at (1, 0).
   matrix = 1, 2, 3, 4, 5, 6;
   EXPECT_EQ(matrix(0, 2), 3);
   EXPECT_EQ(matrix(1, 0), 4);
   EXPECT_EQ(Elements(matrix), (std::vector<REAL>{1, 2, 3, 4, 5, 6}));

   QuilMatrix<long> square(3, 3);
   // A single value without a comma fills the whole matrix.
   square = 0;
   EXPECT_EQ(Elements(square), std::vector<long>(9, 0));
   // Once a comma follows, the first value fills only its own element. The seven elements not
   // listed keep the 0 from before.
   square = 7, 8;
   EXPECT_EQ(Elements(square), (std::vector<long>{7, 8, 0, 0, 0, 0, 0, 0, 0}));

   QuilMatrix<int> integers(1, 2);
   integers = -1, 2;
   EXPECT_EQ(Elements(integers), (std::vector<int>{-1, 2}));
   QuilMatrix<bool> flags(2, 2);
   flags = true;
   EXPECT_EQ(Elements(flags), std::vector<bool>(4, true));
}

TEST(QuilMatrix, CommaInitialisationRefusesTooManyValues)
{
   struct Case
   {
      long rows, columns;
      int nbValues;
      long refusedIndex;
   };
   // The refused index equals the element count, the first position past the end. Seven values for
   // four elements still name index 4, because the error ends the expression there.
   const Case cases[] = {{2, 2, 5, 4}, {2, 2, 7, 4}, {1, 1, 2, 1}, {0, 0, 2, 0}};
   for (const Case& c : cases)
   {
      QuilMatrix<REAL> matrix(c.rows, c.columns);
      // Presets a value that the lists below do not contain, so an element they failed to write
      // would show.
      matrix = -1;
      const long count = matrix.elementCount();
      const std::string line = "QuilMatrix::operator,(): too many values: element " +
                               std::to_string(c.refusedIndex) +
                               " is out of bounds, the matrix holds " + std::to_string(count);
      ExpectArrayError(
          [&]
          {
             // The number of values in a comma list is fixed when compiling, hence one branch for
             // each length.
             switch (c.nbValues)
             {
             case 2:
                matrix = 1, 2;
                break;
             case 5:
                matrix = 1, 2, 3, 4, 5;
                break;
             default:
                matrix = 1, 2, 3, 4, 5, 6, 7;
             }
          },
          {line});
      // Values that fit were written; nothing beyond the storage was.
      for (long i = 0; i < count; ++i)
         EXPECT_EQ(matrix(i), c.refusedIndex > i ? static_cast<REAL>(i + 1) : -1.0f);
   }
}

TEST(QuilMatrix, ElementAccessTestsTheIndices)
{
   QuilMatrix<REAL> matrix(2, 3);
   matrix = 0;
   const QuilMatrix<REAL>& readOnly = matrix;
   // The read-only access also reports the dimensions, while the writable one gives only the
   // indices.
   ExpectArrayError([&] { static_cast<void>(readOnly(2, 0)); },
                    {"QuilMatrix::operator()(i,j): element out of bounds:2,0", "dimensions:2,3"});
   ExpectArrayError([&] { matrix(2, 0) = 1; },
                    {"QuilMatrix::operator()(i,j): element out of bounds:2,0"});
   ExpectArrayError([&] { matrix(0, -1) = 1; },
                    {"QuilMatrix::operator()(i,j): element out of bounds:0,-1"});
   // With one index the access runs over the storage: 0 to 5 are valid for 2 x 3 elements.
   ExpectArrayError([&] { matrix(6) = 1; },
                    {"QuilMatrix::operator()(i): element out of bounds !6"});
   // Storage index 5 is row 1, column 2, since 1 * 3 + 2 = 5.
   matrix(5) = 9;
   EXPECT_EQ(readOnly(1, 2), 9);
   EXPECT_EQ(Elements(matrix), (std::vector<REAL>{0, 0, 0, 0, 0, 9}));
}

TEST(QuilMatrix, ResizeAndResizeKeep)
{
   QuilMatrix<REAL> matrix(2, 3);
   matrix = 1, 2, 3, 4, 5, 6;
   const REAL* storage = matrix.rawData();
   // The element count stays 6, so the storage is kept and only its division into rows changes.
   // The value 3 moves from (0, 2) to (1, 0), as storage index 2 is now 1 * 2 + 0.
   matrix.resize(3, 2);
   EXPECT_EQ(matrix.rawData(), storage);
   EXPECT_EQ(matrix.rowCount(), 3);
   EXPECT_EQ(matrix.columnCount(), 2);
   EXPECT_EQ(matrix(1, 0), 3);
   EXPECT_EQ(matrix(2, 1), 6);
   const std::uint64_t before = BytesInUse();
   matrix.resize(3, 3);
   // Nine elements replace six, so the count in use grows by three.
   EXPECT_EQ(BytesInUse() - before, 3 * sizeof(REAL));
   EXPECT_EQ(matrix.elementCount(), 9);
   // One dimension of 0 is enough to leave no elements and no storage.
   matrix.resize(0, 4);
   EXPECT_EQ(matrix.rawData(), nullptr);

   QuilMatrix<REAL> kept(2, 2);
   kept = 1, 2, 3, 4;
   // Keeping applies to the storage order, not to row and column: the 3 that stood at (1, 0) is
   // found at (0, 2) in the wider matrix. Code that needs elements to keep their indices must move
   // them itself.
   kept.resizeKeep(3, 3);
   EXPECT_EQ(kept(0, 0), 1);
   EXPECT_EQ(kept(0, 1), 2);
   EXPECT_EQ(kept(0, 2), 3);
   EXPECT_EQ(kept(1, 0), 4);
   ExpectArrayError(
       [&] { kept.resize(-1, 2); },
       {"QuilMatrix<T>::resize(rows,columns): Negative number of rows or columns:-1,2"});
}

TEST(QuilMatrix, CopiesOwnTheirStorageAndAreCounted)
{
   // The arrays live in an inner block, so the last test can check that their destructors gave
   // back exactly what was counted.
   const std::uint64_t before = BytesInUse();
   {
      QuilMatrix<bool> flags(2, 5);
      EXPECT_EQ(BytesInUse() - before, 10u);
      QuilMatrix<REAL> values(2, 5);
      // Ten bool elements of 1 byte plus ten REAL elements of 4 bytes make 50.
      EXPECT_EQ(BytesInUse() - before, 50u);
      values = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10;
      QuilMatrix<REAL> copy(values);
      EXPECT_NE(copy.rawData(), values.rawData());
      EXPECT_EQ(Elements(copy), Elements(values));
      // Starts with another size, so the assignment has to take over the dimensions as well as the
      // values.
      QuilMatrix<REAL> assigned(1, 1);
      assigned = values; // copy assignment, not comma initialisation
      EXPECT_EQ(assigned.rowCount(), 2);
      EXPECT_EQ(Elements(assigned), Elements(values));
      QuilMatrix<long> longs(3, 1);
      longs = 1, 2, 3;
      QuilMatrix<long> longCopy(longs);
      EXPECT_EQ(Elements(longCopy), (std::vector<long>{1, 2, 3}));
      values += 0.5f;
      EXPECT_EQ(values(0, 0), 1.5f);
   }
   EXPECT_EQ(BytesInUse(), before);
}

TEST(QuilMatrix, Product)
{
   QuilMatrix<REAL> a(2, 3);
   a = 1, 2, 3, 4, 5, 6;
   QuilMatrix<REAL> b(3, 2);
   b = 7, 8, 9, 10, 11, 12;
   const QuilMatrix<REAL> product = a.product(b);
   ASSERT_EQ(product.rowCount(), 2);
   ASSERT_EQ(product.columnCount(), 2);
   // By hand: (1*7+2*9+3*11, 1*8+2*10+3*12; 4*7+5*9+6*11, 4*8+5*10+6*12).
   EXPECT_EQ(Elements(product), (std::vector<REAL>{58, 64, 139, 154}));
}

// The columns of the left matrix must equal the rows of the right one. Both directions are tried,
// 2 against 3 and 4 against 3.
TEST(QuilMatrix, ProductRefusesMismatchedSizes)
{
   QuilMatrix<REAL> a(2, 2);
   a = 1;
   QuilMatrix<REAL> b(3, 2);
   b = 1;
   ExpectArrayError(
       [&] { a.product(b); },
       {"QuilMatrix<T>::product(): Number of columns differs from the other's rows:2!=3"});
   QuilMatrix<REAL> wide(2, 4);
   wide = 1;
   ExpectArrayError(
       [&] { wide.product(b); },
       {"QuilMatrix<T>::product(): Number of columns differs from the other's rows:4!=3"});
}

// Each element takes a field of 10 with four decimals and a space after it, and each row ends its
// line.
TEST(QuilMatrix, StreamOutputRowByRow)
{
   QuilMatrix<REAL> matrix(1, 2);
   matrix = 1, -2.5f;
   std::ostringstream text;
   text << matrix;
   EXPECT_EQ(text.str(), "    1.0000    -2.5000 \n");
   std::ostringstream empty;
   empty << QuilMatrix<REAL>(0, 3);
   EXPECT_EQ(empty.str(), "");
}

TEST(QuilMatrix, SwapRows)
{
   QuilMatrix<long> matrix(3, 2);
   matrix = 1, 2, 3, 4, 5, 6;
   SwapRows(matrix, 0, 2);
   EXPECT_EQ(Elements(matrix), (std::vector<long>{5, 6, 3, 4, 1, 2}));
   // Exchanging a row with itself must leave it as it is.
   SwapRows(matrix, 1, 1);
   EXPECT_EQ(Elements(matrix), (std::vector<long>{5, 6, 3, 4, 1, 2}));
}

// The element at (0, 0) is 0, so elimination can only start after the rows are exchanged. Check of
// the result: row 0 of the matrix times column 0 of the inverse is 0 * 0 + 1 * 1 = 1.
TEST(InvertMatrix, PivotFromTheExchangedRow)
{
   QuilMatrix<REAL> matrix(2, 2);
   matrix = 0, 1, 2, 0;
   const QuilMatrix<REAL> inverse = InvertMatrix(matrix);
   EXPECT_EQ(Elements(inverse), (std::vector<REAL>{0, 0.5f, 1, 0}));
   // The argument must be unchanged after the inversion.
   EXPECT_EQ(Elements(matrix), (std::vector<REAL>{0, 1, 2, 0}));
}

TEST(InvertMatrix, SingularMatricesThrowTheColumn)
{
   // Columns 0 and 1 each give a pivot of 1. Column 2 holds only zeros, so the inversion stops
   // there and throws 2.
   QuilMatrix<REAL> lastColumnZero(3, 3);
   lastColumnZero = 1, 0, 0, 0, 1, 0, 1, 1, 0;
   EXPECT_EQ(ThrownColumn(lastColumnZero), 2);
   // The determinant is 1e-9 and not 0, yet a pivot this small counts as none and the matrix as
   // singular.
   QuilMatrix<REAL> tinyPivot(2, 2);
   tinyPivot = 1e-9f, 0, 0, 1;
   EXPECT_EQ(ThrownColumn(tinyPivot), 0);
   // Comparisons with NaN are false, so the pivot test must be put in such a way that a false
   // result rejects the pivot.
   QuilMatrix<REAL> notANumber(2, 2);
   notANumber = std::numeric_limits<REAL>::quiet_NaN(), 0, 0, 1;
   EXPECT_EQ(ThrownColumn(notANumber), 0);
   // The pivot test is silent.
   CaptureStdout console;
   ThrownColumn(lastColumnZero);
   EXPECT_EQ(console.linesWithoutTracker(), std::vector<std::string>{});
}

// A 1 x 1 matrix is refused even when its element is not 0, so callers have to handle that order
// themselves.
TEST(InvertMatrix, RefusesNonSquareAndOneByOne)
{
   QuilMatrix<REAL> single(1, 1);
   single = 2;
   QuilMatrix<REAL> wide(2, 3);
   wide = 1;
   for (const QuilMatrix<REAL>* matrix : {&single, &wide})
   {
      // A refused matrix must come back with its elements as they were.
      const std::vector<REAL> before = Elements(*matrix);
      ExpectArrayError([&] { InvertMatrix(*matrix); },
                       {"Matrix inversion: Cannot invert matrix !"});
      EXPECT_EQ(Elements(*matrix), before);
   }
}

TEST(InvertMatrix, ProductWithTheInverseIsTheIdentityOnRandomMatrices)
{
   std::mt19937 generator(
       QuilmoreTest::TestSeed("ProductWithTheInverseIsTheIdentityOnRandomMatrices"));
   std::uniform_real_distribution<float> entry(-1.0f, 1.0f);
   for (int trial = 0; trial < 400; ++trial)
   {
      // trial % 9 runs from 0 to 8, so each order comes up at least 44 times in 400 trials.
      const long n = 2 + trial % 9; // orders 2 to 10
      QuilMatrix<REAL> matrix(n, n);
      // Random entries plus a dominant diagonal of random sign, with rows
      // shuffled so that pivoting has work to do: well conditioned.
      for (long i = 0; i < n; ++i)
         for (long j = 0; j < n; ++j)
            matrix(i, j) = entry(generator);
      // Adds n in the direction of the random sign. The old entry is at most 1 in size, so the
      // diagonal element keeps a size of at least n - 1, which the other n - 1 entries of its row
      // together cannot exceed.
      for (long i = 0; i < n; ++i)
         matrix(i, i) += (entry(generator) < 0 ? -1.0f : 1.0f) * static_cast<REAL>(n);
      // Exchanges each row, from the last down, with a random row at or above it, which makes any
      // order of the rows possible.
      for (long i = n - 1; i > 0; --i)
         SwapRows(matrix, i, std::uniform_int_distribution<long>(0, i)(generator));
      const QuilMatrix<REAL> inverse = InvertMatrix(matrix);
      // A x A^-1 summed here in double precision, apart from the library's
      // own product.
      for (long i = 0; i < n; ++i)
         for (long j = 0; j < n; ++j)
         {
            double element = 0;
            for (long k = 0; k < n; ++k)
               element += static_cast<double>(matrix(i, k)) * static_cast<double>(inverse(k, j));
            // ASSERT stops at the first bad element; otherwise one bad inverse could report up to
            // 100 of them.
            ASSERT_NEAR(element, i == j ? 1.0 : 0.0, 1e-4)
                << "trial " << trial << ", order " << n << ", element " << i << "," << j;
         }
   }
}

TEST(InvertMatrix, DebugMessagesAtLevelOne)
{
   const int savedLevel = gDebugLevel;
   gDebugLevel = 1;
   QuilMatrix<REAL> matrix(2, 2);
   matrix = 0, 1, 2, 0;
   CaptureStdout console;
   InvertMatrix(matrix);
   // Restored by hand, since this test has no fixture, and before the first ASSERT, which could
   // leave the function early.
   gDebugLevel = savedLevel;
   const std::vector<std::string> lines = console.linesWithoutTracker();
   // Entry and exit, one line of progress, and two matrices of four lines each: a heading, two
   // rows and the position.
   ASSERT_EQ(lines.size(), 11u);
   EXPECT_EQ(lines[0].rfind("%DEBUG:2 <InvertMatrix() (at QuilMatrix.cpp,", 0), 0u);
   EXPECT_EQ(lines[1], "  %DEBUG:1  ->Matrix to invert :");
   EXPECT_EQ(lines[2], "    0.0000     1.0000 ");
   EXPECT_EQ(lines[3], "    2.0000     0.0000 ");
   // The matrix text ends with a line end, so the position of the message follows on a separate
   // line.
   EXPECT_EQ(lines[4].rfind(" (at QuilMatrix.cpp,", 0), 0u);
   EXPECT_EQ(
       lines[5].rfind("  %DEBUG:1  Finish solving from the upper triangular matrix... (at ", 0),
       0u);
   EXPECT_EQ(lines[6], "  %DEBUG:1  ->Inverted Matrix :");
   EXPECT_EQ(lines[7], "    0.0000     0.5000 ");
   EXPECT_EQ(lines[8], "    1.0000     0.0000 ");
   EXPECT_EQ(lines[9].rfind(" (at QuilMatrix.cpp,", 0), 0u);
   EXPECT_EQ(lines[10].rfind("%DEBUG:2 \\InvertMatrix()> (at QuilMatrix.cpp,", 0), 0u);
}
