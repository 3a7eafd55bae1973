#ifndef QUILMORE_FOUNDATIONS_QUILMATRIX_H
#define QUILMORE_FOUNDATIONS_QUILMATRIX_H

#include "foundations/ArrayTracker.h"
#include "foundations/Debug.h"
#include "foundations/General.h"

#include <algorithm>
#include <cstdint>
#include <ostream>

namespace Quilmore
{
// Matrix errors (messages on the console, then the int 0 thrown).
// "(i,j): element out of bounds:" line, and the "dimensions:" line when the
// shape is given (the read-only access).
[[noreturn]] void ThrowMatrixElementError(long i, long j);
[[noreturn]] void ThrowMatrixElementError(long i, long j, long rows, long columns);
// A comma-initialisation list longer than the matrix.
[[noreturn]] void ThrowMatrixListTooLong(long index, long count);
// Negative row or column count.
[[noreturn]] void ThrowMatrixShapeError(const char* where, long rows, long columns);

// Two-dimensional array stored row by row in one block: element (r, c) is
// rawData()[c + r * columnCount()]. Shapes are given as (rows, columns).
// Element access tests the indices; storage is counted by the allocation
// tracker. Small constant matrices are filled by comma initialisation:
//    m = 1, 2, 3,
//        4, 5, 6;   // fills row 0 first
//    m = 0;         // a single value fills every element
// A list longer than the matrix is refused (message, then the int 0).
template <class T> class QuilMatrix
{
public:
   // The list after the first comma.
   class ListInitializer
   {
   public:
      ListInitializer(T* cursor, T* begin, T* end) : cursor(cursor), begin(begin), end(end) {}
      ListInitializer operator,(const T& value)
      {
         T* next = cursor + 1;
         if (next >= end)
            ThrowMatrixListTooLong(static_cast<long>(next - begin), static_cast<long>(end - begin));
         *next = value;
         return ListInitializer(next, begin, end);
      }
      T* cursor; // the element written last
      T* begin;
      T* end;
   };

   // What assigning one value makes: a comma turns it into a list; with no
   // comma, its destructor fills every element with the value.
   class ListInitializerSwitch
   {
   public:
      ListInitializerSwitch(T* cursor, const T& value, long remaining)
          : cursor(cursor), value(value), remaining(remaining), active(true)
      {
      }
      ListInitializerSwitch(const ListInitializerSwitch&) = delete;
      ListInitializerSwitch& operator=(const ListInitializerSwitch&) = delete;
      ~ListInitializerSwitch()
      {
         if (active) std::fill(cursor, cursor + remaining, value);
      }
      ListInitializer operator,(const T& second)
      {
         active = false;
         if (remaining < 1) ThrowMatrixListTooLong(0, remaining);
         cursor[0] = value;
         if (remaining < 2) ThrowMatrixListTooLong(1, remaining);
         cursor[1] = second;
         return ListInitializer(cursor + 1, cursor, cursor + remaining);
      }
      T* cursor; // the next element to write
      T value;
      long remaining;
      bool active;
   };

   QuilMatrix() : elements(nullptr), count(0), columns(0), rows(0), isReference(false) {}
   // rows x columns uninitialised elements.
   QuilMatrix(long rows, long columns)
       : elements(nullptr), count(0), columns(0), rows(0), isReference(false)
   {
      RefuseNegativeShape("QuilMatrix<T>::QuilMatrix(rows,columns)", rows, columns);
      elements = AllocateCounted(rows * columns);
      count = rows * columns;
      this->columns = columns;
      this->rows = rows;
   }
   QuilMatrix(const QuilMatrix& other)
       : elements(nullptr), count(0), columns(other.columns), rows(other.rows), isReference(false)
   {
      elements = AllocateCounted(other.count);
      count = other.count;
      std::copy(other.elements, other.elements + count, elements);
   }
   ~QuilMatrix() { ReleaseOwnedStorage(); }

   QuilMatrix& operator=(const QuilMatrix& other)
   {
      if (this == &other) return *this;
      columns = other.columns;
      rows = other.rows;
      isReference = false;
      if (other.count != count)
      {
         ReleaseOwnedStorage();
         elements = AllocateCounted(other.count);
         count = other.count;
      }
      std::copy(other.elements, other.elements + count, elements);
      return *this;
   }
   // Starts comma initialisation (see the class comment).
   ListInitializerSwitch operator=(const T& value)
   {
      return ListInitializerSwitch(elements, value, count);
   }

   long elementCount() const { return count; }
   long rowCount() const { return rows; }
   long columnCount() const { return columns; }
   T* rawData() { return elements; }
   const T* rawData() const { return elements; }

   // New shape; the contents stay (read with the new shape) when the element
   // count does not change, otherwise they are discarded.
   void resize(long newRows, long newColumns)
   {
      const long newCount = SetShape("QuilMatrix<T>::resize(rows,columns)", newRows, newColumns);
      if (newCount == count) return;
      ReleaseOwnedStorage();
      count = newCount;
      if (newCount > 0) elements = AllocateCounted(newCount);
   }
   // New shape; the first min(old, new) elements in storage order are kept
   // (those that come first row by row, not a top-left block).
   void resizeKeep(long newRows, long newColumns)
   {
      const long newCount =
          SetShape("QuilMatrix<T>::resizeKeep(rows,columns)", newRows, newColumns);
      if (newCount == count) return;
      ReallocateCountedArrayKeeping(elements, count, newCount, isReference);
      count = newCount;
      isReference = false;
   }

   QuilMatrix& operator+=(const T& value)
   {
      for (long i = 0; i < count; ++i)
         elements[i] += value;
      return *this;
   }

   T operator()(long i, long j) const
   {
      if (i < 0 || i >= rows || j < 0 || j >= columns) ThrowMatrixElementError(i, j, rows, columns);
      return elements[j + i * columns];
   }
   T& operator()(long i, long j)
   {
      if (i < 0 || i >= rows || j < 0 || j >= columns) ThrowMatrixElementError(i, j);
      return elements[j + i * columns];
   }
   // Element i in storage order.
   T& operator()(long i)
   {
      if (i < 0 || i >= count)
         ThrowArrayIndexError("QuilMatrix::operator()(i): element out of bounds !", i);
      return elements[i];
   }
   T operator()(long i) const
   {
      if (i < 0 || i >= count)
         ThrowArrayIndexError("QuilMatrix::operator()(i): element out of bounds !", i);
      return elements[i];
   }

   // this x other, a rows x other.columnCount() matrix. The inner sizes must
   // agree (columns of this, rows of other): otherwise a message is written
   // and the int 0 thrown.
   QuilMatrix product(const QuilMatrix& other) const
   {
      if (columns != other.rows)
         ThrowArraySizeError(
             "QuilMatrix<T>::product(): Number of columns differs from the other's rows:", columns,
             other.rows);
      DebugMessageEnter(2, "QuilMatrix<T> product()");
      QuilMatrix result(rows, other.columns);
      for (long i = 0; i < rows; ++i)
         for (long j = 0; j < other.columns; ++j)
         {
            T total = 0;
            for (long k = 0; k < other.rows; ++k)
               total += elements[k + i * columns] * other.elements[j + k * other.columns];
            result.elements[j + i * other.columns] = total;
         }
      DebugMessageLeave(2, "QuilMatrix<T> product()");
      return result;
   }

private:
   static T* AllocateCounted(long n) { return AllocateCountedArray<T>(n); }
   void ReleaseOwnedStorage() { ReleaseOwnedCountedArray(elements, count, isReference); }
   static void RefuseNegativeShape(const char* where, long newRows, long newColumns)
   {
      if (newRows < 0 || newColumns < 0) ThrowMatrixShapeError(where, newRows, newColumns);
   }
   // Takes the new shape (storage untouched); returns its element count.
   long SetShape(const char* where, long newRows, long newColumns)
   {
      RefuseNegativeShape(where, newRows, newColumns);
      columns = newColumns;
      rows = newRows;
      return newRows * newColumns;
   }

   T* elements;
   long count; // rows x columns
   long columns;
   long rows;
   bool isReference; // storage viewed, not owned (never set by the library)
};

// Each row as FormatFloat(value, 10, 4) columns, then an end of line.
std::ostream& operator<<(std::ostream& os, const QuilMatrix<REAL>& matrix);

// Exchanges rows a and b (nothing happens when they are equal).
template <class T> void SwapRows(QuilMatrix<T>& matrix, long a, long b)
{
   if (a == b) return;
   for (long j = 0; j < matrix.columnCount(); ++j)
      std::swap(matrix(a, j), matrix(b, j));
}

// Inverse of a square matrix (order 2 or more) by Gauss-Jordan elimination
// with partial pivoting; the argument is unchanged. A matrix that is not
// square or smaller than 2 x 2 writes "Matrix inversion: Cannot invert
// matrix !" and throws the int 0; a pivot below 1e-8 (or not a number)
// throws, as a long, the index of the column being eliminated.
QuilMatrix<REAL> InvertMatrix(const QuilMatrix<REAL>& matrix);
} // namespace Quilmore

#endif
