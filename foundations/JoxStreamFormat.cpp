/*
 * Writes numbers, texts and side-by-side vectors as fixed-width report columns. Floating values
 * pass through one helper, so single values, vector tables and reflection lists share the same
 * layout. The table constructors store only pointers to the caller's vectors, in column order,
 * with a column count; the insertion operators later walk them row by row and take the number of
 * rows from the first vector. The template bodies stay in this source, so the instantiations at
 * its end decide which element types can be linked.
 */
#include "foundations/JoxStreamFormat.h"

namespace Quilmore
{
namespace
{
// The float layout. Fixed notation is set in the float field (not added to
// it): fixed together with scientific would print hexadecimal floats.
template <class T> void WriteInFloatLayout(std::ostream& os, T value, int width, int precision)
{
   // The two-argument setf clears the whole adjustment field first, so a left or internal setting
   // from earlier output cannot survive beside right.
   os.setf(std::ios::right, std::ios::adjustfield);
   os.setf(std::ios::fixed, std::ios::floatfield);
   os.precision(precision);
   os.setf(std::ios::showpoint);
   // The stream resets its width to 0 after each formatted insertion, so this must be repeated for
   // every value. It is a minimum: 123456 with width 6 and precision 2 comes out as 123456.00 and
   // pushes the rest of the line to the right.
   os.width(width);
   // The width is used up by the value, so the blank stays a single character: 1.5 with width 8
   // and precision 3 gives three blanks, 1.500 and one blank.
   os << value << " ";
}
} // namespace

std::ostream& operator<<(std::ostream& os, const FormatFloat& formatted)
{
   WriteInFloatLayout(os, formatted.value, formatted.width, formatted.precision);
   return os;
}

// The initialiser copies at most width characters from position 0, which is valid for an empty
// text too.
FormatString::FormatString(const std::string& text, unsigned int width)
    : text(text, 0, width), width(width)
{
   // The qualifier selects the member, since the parameter of the same name is const. After the
   // cut above, this can only pad: with width 4, "abcdef" is already "abcd", while "ab" gains two
   // blanks.
   this->text.resize(width, ' ');
}

std::ostream& operator<<(std::ostream& os, const FormatString& formatted)
{
   return os << formatted.text;
}

template <class T>
FormatVertVector<T>::FormatVertVector(const QuilVector<T>& v1, const QuilVector<T>& v2, int width,
                                      int precision)
    : vectors{&v1, &v2}, count(2), width(width), precision(precision)
{
}

template <class T>
FormatVertVector<T>::FormatVertVector(const QuilVector<T>& v1, const QuilVector<T>& v2,
                                      const QuilVector<T>& v3, const QuilVector<T>& v4,
                                      const QuilVector<T>& v5, int width, int precision)
    : vectors{&v1, &v2, &v3, &v4, &v5}, count(5), width(width), precision(precision)
{
}

template <class T>
FormatVertVector<T>::FormatVertVector(const QuilVector<T>& v1, const QuilVector<T>* array, long n,
                                      int width, int precision)
    : vectors{&v1}, count(0), width(width), precision(precision)
{
   // Stores the addresses of the array elements, so the array must stay in place until the output
   // is done. With n of 0 the table has v1 as its single column.
   for (long i = 0; i < n; ++i)
      vectors.push_back(array + i);
   // Taken after the loop, when all columns are known: n = 3 gives a count of 4.
   count = static_cast<int>(vectors.size());
}

template <class T> std::ostream& operator<<(std::ostream& os, const FormatVertVector<T>& formatted)
{
   DebugMessage(3, "ostream& operator<<(os,FormatVertVector<T>)");
   // The first vector sets the number of lines. The others need at least as many elements, and any
   // surplus in them is not written.
   const long nbRows = formatted.vectors[0]->elementCount();
   for (long i = 0; i < nbRows; ++i)
   {
      for (int j = 0; j < formatted.count; ++j)
         WriteInFloatLayout(os, (*formatted.vectors[j])(i), formatted.width, formatted.precision);
      os << std::endl;
   }
   DebugMessage(2, "ostream& operator<<(os,FormatVertVector<T>):End");
   return os;
}

// In these constructors the literal count must equal the length of the pointer list, because the
// output loop relies on it to stop.
template <class T>
FormatVertVectorHKLFloats<T>::FormatVertVectorHKLFloats(const Column& h, const Column& k,
                                                        const Column& l, const Column& v1,
                                                        const Column& v2, const Column& v3,
                                                        int width, int precision)
    : vectors{&h, &k, &l, &v1, &v2, &v3}, count(6), width(width), precision(precision)
{
}

template <class T>
FormatVertVectorHKLFloats<T>::FormatVertVectorHKLFloats(const Column& h, const Column& k,
                                                        const Column& l, const Column& v1,
                                                        const Column& v2, const Column& v3,
                                                        const Column& v4, const Column& v5,
                                                        int width, int precision)
    : vectors{&h, &k, &l, &v1, &v2, &v3, &v4, &v5}, count(8), width(width), precision(precision)
{
}

template <class T>
FormatVertVectorHKLFloats<T>::FormatVertVectorHKLFloats(const Column& h, const Column& k,
                                                        const Column& l, const Column& v1,
                                                        const Column& v2, const Column& v3,
                                                        const Column& v4, const Column& v5,
                                                        const Column& v6, int width, int precision)
    : vectors{&h, &k, &l, &v1, &v2, &v3, &v4, &v5, &v6}, count(9), width(width),
      precision(precision)
{
}

template <class T>
FormatVertVectorHKLFloats<T>::FormatVertVectorHKLFloats(
    const Column& h, const Column& k, const Column& l, const Column& v1, const Column& v2,
    const Column& v3, const Column& v4, const Column& v5, const Column& v6, const Column& v7,
    const Column& v8, const Column& v9, int width, int precision)
    : vectors{&h, &k, &l, &v1, &v2, &v3, &v4, &v5, &v6, &v7, &v8, &v9}, count(12), width(width),
      precision(precision)
{
}

template <class T>
std::ostream& operator<<(std::ostream& os, const FormatVertVectorHKLFloats<T>& formatted)
{
   constexpr int nbIndexColumns = 3; // h, k, l
   const long nbRows = formatted.vectors[0]->elementCount();
   for (long i = 0; i < nbRows; ++i)
   {
      for (int j = 0; j < nbIndexColumns; ++j)
      {
         // Needed here because the indices of the first line are written before the float layout
         // has touched the stream.
         os.setf(std::ios::right, std::ios::adjustfield);
         // Indices need no decimals, so their columns are narrower: width 10 and precision 3 give
         // 7 characters and a blank. With 3 value columns of 11 characters each, a line is 3 x 8 +
         // 3 x 11 = 57 characters long if every value fits.
         os.width(formatted.width - formatted.precision);
         os << static_cast<int>((*formatted.vectors[j])(i)) << " ";
      }
      for (int j = nbIndexColumns; j < formatted.count; ++j)
         WriteInFloatLayout(os, (*formatted.vectors[j])(i), formatted.width, formatted.precision);
      os << std::endl;
   }
   return os;
}

// These match the extern template declarations in the header. A new element type needs a line in
// both places.
template class FormatVertVector<REAL>;
template class FormatVertVector<long>;
template class FormatVertVectorHKLFloats<REAL>;
// The output operators are free functions, so instantiating the classes does not cover them.
template std::ostream& operator<<(std::ostream&, const FormatVertVector<REAL>&);
template std::ostream& operator<<(std::ostream&, const FormatVertVector<long>&);
template std::ostream& operator<<(std::ostream&, const FormatVertVectorHKLFloats<REAL>&);
} // namespace Quilmore
