/*
 * Computes element-wise functions, largest magnitudes, REAL copies and sort orders of vectors.
 * Apart from the two maximum searches, the public overloads are thin wrappers over file-local
 * templates, which build a new vector and leave the argument unchanged. Sorting goes through the
 * header's QuickSortIndexed, which reorders values and indices together.
 */
#include "foundations/QuilVector.h"

#include <cstdlib>

namespace Quilmore
{
namespace
{
template <class Function>
QuilVector<REAL> ElementWise(const QuilVector<REAL>& values, Function function)
{
   QuilVector<REAL> result(values.elementCount());
   for (long i = 0; i < values.elementCount(); ++i)
      result(i) = static_cast<REAL>(function(static_cast<double>(values(i))));
   return result;
}

template <class T> QuilVector<long> SortedIndicesOf(const QuilVector<T>& values)
{
   const long n = values.elementCount();
   QuilVector<long> index(n);
   long* indexElements = index.rawData();
   for (long k = 0; k < n; ++k)
      indexElements[k] = k;
   // The sort exchanges elements in place, so it works on a copy; index must already hold 0 to n -
   // 1 to record where each value came from. Values 30, 10, 20 give 1, 2, 0.
   QuilVector<T> work(values);
   QuickSortIndexed(work, index, n - 1, 0L);
   return index;
}

template <class T> QuilVector<REAL> FloatCopyOf(const QuilVector<T>& values)
{
   QuilVector<REAL> result;
   // The conversion exists only as an assignment, not as a constructor, hence the empty vector
   // first.
   result = values;
   return result;
}
} // namespace

QuilVector<REAL> cos(const QuilVector<REAL>& angles)
{
   return ElementWise(angles, [](double angle) { return std::cos(angle); });
}

QuilVector<REAL> sin(const QuilVector<REAL>& angles)
{
   return ElementWise(angles, [](double angle) { return std::sin(angle); });
}

QuilVector<REAL> sqrt(const QuilVector<REAL>& values)
{
   // A negative element gives NaN, not an exception.
   return ElementWise(values, [](double value) { return std::sqrt(value); });
}

REAL MaxAbsValue(const QuilVector<REAL>& values)
{
   REAL largest = std::abs(values(0));
   // The checked read above has already refused an empty vector.
   const REAL* elements = values.rawData();
   for (long i = 1; i < values.elementCount(); ++i)
      if (std::abs(elements[i]) > largest) largest = std::abs(elements[i]);
   return largest;
}

long MaxAbsDifference(const QuilVector<long>& a, const QuilVector<long>& b)
{
   REAL largest = 0;
   for (long i = 0; i < a.elementCount(); ++i)
   {
      const REAL difference = static_cast<REAL>(std::labs(a(i) - b(i)));
      if (difference > largest) largest = difference;
   }
   return static_cast<long>(largest);
}

QuilVector<REAL> FloatCopy(const QuilVector<long>& values)
{
   return FloatCopyOf(values);
}
QuilVector<REAL> FloatCopy(const QuilVector<int>& values)
{
   return FloatCopyOf(values);
}

QuilVector<long> SortedIndices(const QuilVector<REAL>& values)
{
   return SortedIndicesOf(values);
}
QuilVector<long> SortedIndices(const QuilVector<long>& values)
{
   return SortedIndicesOf(values);
}
} // namespace Quilmore
