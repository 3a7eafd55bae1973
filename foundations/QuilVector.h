#ifndef QUILMORE_FOUNDATIONS_QUILVECTOR_H
#define QUILMORE_FOUNDATIONS_QUILVECTOR_H

#include "foundations/ArrayTracker.h"
#include "foundations/Debug.h"
#include "foundations/General.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>

namespace Quilmore
{
// The vector overloads of cos, sin and sqrt below would hide the scalar ones
// from unqualified calls inside the namespace; bring those in alongside.
using std::cos;
using std::sin;
using std::sqrt;

// One-dimensional array. Element access through operator() tests the index
// on every call (an invalid index writes a message and throws the int 0);
// loops that must run fast walk rawData() instead. Every allocation and
// release of its storage is counted by the allocation tracker.
template <class T> class QuilVector
{
public:
   QuilVector() : elements(nullptr), count(0), isReference(false) {}
   // n uninitialised elements.
   explicit QuilVector(long n) : elements(nullptr), count(0), isReference(false)
   {
      RefuseNegativeCount("QuilVector<T>::QuilVector(n): Negative number of elements:", n);
      elements = AllocateCounted(n);
      count = n;
   }
   QuilVector(const QuilVector& other) : elements(nullptr), count(0), isReference(false)
   {
      elements = AllocateCounted(other.count);
      count = other.count;
      std::copy(other.elements, other.elements + count, elements);
   }
   ~QuilVector() { ReleaseOwnedStorage(); }

   QuilVector& operator=(const QuilVector& other)
   {
      DebugMessage(0, "QuilVector<T>::operator=()");
      resize(other.count);
      isReference = false;
      if (this != &other) std::copy(other.elements, other.elements + count, elements);
      return *this;
   }
   // Converting assignment (long and int to REAL, REAL to long by truncation
   // toward zero).
   template <class U> QuilVector& operator=(const QuilVector<U>& other)
   {
      const long otherCount = other.elementCount();
      if (otherCount != count)
      {
         ReleaseOwnedStorage();
         elements = AllocateCounted(otherCount);
         count = otherCount;
      }
      isReference = false;
      const U* source = other.rawData();
      for (long i = 0; i < count; ++i)
         elements[i] = static_cast<T>(source[i]);
      return *this;
   }
   // Sets every element to value.
   QuilVector& operator=(const T& value)
   {
      std::fill(elements, elements + count, value);
      return *this;
   }

   long elementCount() const { return count; }
   T* rawData() { return elements; }
   const T* rawData() const { return elements; }

   // New count, contents discarded (kept when the count does not change).
   void resize(long n)
   {
      if (n == count) return;
      RefuseNegativeCount("QuilVector<T>::resize(): Negative number of elements:", n);
      DebugMessage(0, "QuilVector<T>::resize():(" << count << "->" << n << ").");
      ReleaseOwnedStorage();
      count = n;
      if (n > 0) elements = AllocateCounted(n);
      isReference = false;
   }
   // New count, the first min(old, new) elements kept. The new storage is
   // counted before the old is released.
   void resizeKeep(long n)
   {
      if (n == count) return;
      RefuseNegativeCount("QuilVector<T>::resizeKeep(): Negative number of elements:", n);
      ReallocateCountedArrayKeeping(elements, count, n, isReference);
      count = n;
      isReference = false;
   }

   T operator()(long i) const
   {
      if (i < 0 || i >= count)
         ThrowArrayIndexError(
             "QuilVector::operator()(i): Tried to access an element out of bounds :", i);
      return elements[i];
   }
   T& operator()(long i)
   {
      if (i < 0 || i >= count)
         ThrowArrayIndexError(
             "QuilVector::operator()(i): Tried to access an element out of bounds !", i);
      return elements[i];
   }

   QuilVector& operator*=(const T& value)
   {
      for (long i = 0; i < count; ++i)
         elements[i] *= value;
      return *this;
   }
   QuilVector& operator/=(const T& value)
   {
      for (long i = 0; i < count; ++i)
         elements[i] /= value;
      return *this;
   }
   QuilVector& operator+=(const T& value)
   {
      for (long i = 0; i < count; ++i)
         elements[i] += value;
      return *this;
   }
   QuilVector& operator*=(const QuilVector& other)
   {
      RefuseOtherCount("QuilVector::operator*=(&vect)(i): Number of elements differ:", other);
      for (long i = 0; i < count; ++i)
         elements[i] *= other.elements[i];
      return *this;
   }
   QuilVector& operator+=(const QuilVector& other)
   {
      RefuseOtherCount("QuilVector::operator+=(&vect)(i): Number of elements differ:", other);
      for (long i = 0; i < count; ++i)
         elements[i] += other.elements[i];
      return *this;
   }
   QuilVector& operator-=(const QuilVector& other)
   {
      RefuseOtherCount("QuilVector::operator-=(&vect)(i): Number of elements differ:", other);
      for (long i = 0; i < count; ++i)
         elements[i] -= other.elements[i];
      return *this;
   }

   // Sum from 0 in index order; 0 for an empty vector.
   T sum() const
   {
      T total = 0;
      for (long i = 0; i < count; ++i)
         total += elements[i];
      return total;
   }
   // Smallest and largest element. An empty vector has neither: the read of
   // element 0 fails like any out-of-bounds read.
   T min() const
   {
      T smallest = (*this)(0);
      for (long i = 1; i < count; ++i)
         if (elements[i] < smallest) smallest = elements[i];
      return smallest;
   }
   T max() const
   {
      T largest = (*this)(0);
      for (long i = 1; i < count; ++i)
         if (elements[i] > largest) largest = elements[i];
      return largest;
   }

private:
   static T* AllocateCounted(long n) { return AllocateCountedArray<T>(n); }
   void ReleaseOwnedStorage() { ReleaseOwnedCountedArray(elements, count, isReference); }
   static void RefuseNegativeCount(const char* message, long n)
   {
      if (n < 0) ThrowArrayIndexError(message, n);
   }
   void RefuseOtherCount(const char* message, const QuilVector& other) const
   {
      if (other.count != count) ThrowArraySizeError(message, count, other.count);
   }

   T* elements;      // null for a default-constructed vector
   long count;       // number of elements
   bool isReference; // storage viewed, not owned (never set by the library)
};

// Element-wise functions, computed in double precision and stored as REAL.
QuilVector<REAL> cos(const QuilVector<REAL>& angles);
QuilVector<REAL> sin(const QuilVector<REAL>& angles);
QuilVector<REAL> sqrt(const QuilVector<REAL>& values);

// Largest |v[i]|; an empty vector fails like an out-of-bounds read.
REAL MaxAbsValue(const QuilVector<REAL>& values);
// Largest |a[i] - b[i]| (truncated to an integer) over the indices of a; a b
// shorter than a fails like an out-of-bounds read.
long MaxAbsDifference(const QuilVector<long>& a, const QuilVector<long>& b);

// New REAL vectors holding the converted elements.
QuilVector<REAL> FloatCopy(const QuilVector<long>& values);
QuilVector<REAL> FloatCopy(const QuilVector<int>& values);

// Sorts values[first..last] ascending in place (quicksort with a middle
// pivot, not stable) and applies every exchange to index too. Note the
// argument order: last before first.
template <class T>
void QuickSortIndexed(QuilVector<T>& values, QuilVector<long>& index, long last, long first)
{
   const T pivot = values((first + last) / 2);
   long i = first;
   long j = last;
   do
   {
      while (values(i) < pivot)
         ++i;
      while (values(j) > pivot)
         --j;
      if (i <= j)
      {
         std::swap(values(i), values(j));
         std::swap(index(i), index(j));
         ++i;
         --j;
      }
   } while (i <= j);
   if (first < j) QuickSortIndexed(values, index, j, first);
   if (i < last) QuickSortIndexed(values, index, last, i);
}

// Indices that put the vector in ascending order; the vector is not changed.
QuilVector<long> SortedIndices(const QuilVector<REAL>& values);
QuilVector<long> SortedIndices(const QuilVector<long>& values);

// One element per line.
template <class T> std::ostream& operator<<(std::ostream& os, const QuilVector<T>& vector)
{
   const T* elements = vector.rawData();
   for (long i = 0; i < vector.elementCount(); ++i)
      os << elements[i] << std::endl;
   return os;
}
} // namespace Quilmore

#endif
