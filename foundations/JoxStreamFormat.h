#ifndef QUILMORE_FOUNDATIONS_JOXSTREAMFORMAT_H
#define QUILMORE_FOUNDATIONS_JOXSTREAMFORMAT_H

#include "foundations/General.h"
#include "foundations/QuilVector.h"

#include <ostream>
#include <string>
#include <vector>

namespace Quilmore
{
// Fixed-width column formatters for the text reports. Each is built on the
// spot in an output expression:
//    os << FormatFloat(x, 10, 4) << FormatString(name, 8);
// The formatters write to the caller's stream and leave its locale alone:
// the streams the library opens for files use the classic "C" locale.
//
// The float layout (FormatFloat and every value column): right-adjusted,
// fixed notation, `precision` decimals, decimal point always shown, at least
// `width` characters, then one blank. The flags and the precision stay set on
// the stream afterwards, so later plain insertions of floating values come
// out in the same fixed notation; the width applies to the value only.

class FormatFloat
{
public:
   FormatFloat(REAL value, int width, int precision)
       : value(value), width(width), precision(precision)
   {
   }
   REAL value;
   int width;
   int precision; // digits after the point
};
std::ostream& operator<<(std::ostream& os, const FormatFloat& formatted);

// A text brought to exactly `width` characters: padded with blanks on the
// right or cut after `width` characters (a left-adjusted column).
class FormatString
{
public:
   FormatString(const std::string& text, unsigned int width);
   std::string text;
   unsigned int width;
};
std::ostream& operator<<(std::ostream& os, const FormatString& formatted);

// Vectors written side by side, one line per element of the first vector.
// The vectors belong to the caller and must outlive the formatter. Used with
// REAL and long (a long column is a right-adjusted integer of `width`
// characters followed by a blank).
template <class T> class FormatVertVector
{
public:
   FormatVertVector(const QuilVector<T>& v1, const QuilVector<T>& v2, int width, int precision);
   FormatVertVector(const QuilVector<T>& v1, const QuilVector<T>& v2, const QuilVector<T>& v3,
                    const QuilVector<T>& v4, const QuilVector<T>& v5, int width, int precision);
   // v1 then the n vectors array[0] .. array[n-1]: n + 1 columns.
   FormatVertVector(const QuilVector<T>& v1, const QuilVector<T>* array, long n, int width,
                    int precision);
   std::vector<const QuilVector<T>*> vectors;
   int count;
   int width;
   int precision;
};
template <class T> std::ostream& operator<<(std::ostream& os, const FormatVertVector<T>& formatted);

// A reflection list: the first three vectors hold h, k, l (as REAL values),
// written as integers truncated toward zero in width - precision characters;
// the other vectors are value columns in the float layout.
template <class T> class FormatVertVectorHKLFloats
{
public:
   typedef QuilVector<T> Column;
   // h, k, l and 3 value columns.
   FormatVertVectorHKLFloats(const Column& h, const Column& k, const Column& l, const Column& v1,
                             const Column& v2, const Column& v3, int width, int precision);
   // h, k, l and 5 value columns.
   FormatVertVectorHKLFloats(const Column& h, const Column& k, const Column& l, const Column& v1,
                             const Column& v2, const Column& v3, const Column& v4, const Column& v5,
                             int width, int precision);
   // h, k, l and 6 value columns.
   FormatVertVectorHKLFloats(const Column& h, const Column& k, const Column& l, const Column& v1,
                             const Column& v2, const Column& v3, const Column& v4, const Column& v5,
                             const Column& v6, int width, int precision);
   // h, k, l and 9 value columns.
   FormatVertVectorHKLFloats(const Column& h, const Column& k, const Column& l, const Column& v1,
                             const Column& v2, const Column& v3, const Column& v4, const Column& v5,
                             const Column& v6, const Column& v7, const Column& v8, const Column& v9,
                             int width, int precision);
   std::vector<const Column*> vectors;
   int count;
   int width;
   int precision;
};
template <class T>
std::ostream& operator<<(std::ostream& os, const FormatVertVectorHKLFloats<T>& formatted);

extern template class FormatVertVector<REAL>;
extern template class FormatVertVector<long>;
extern template class FormatVertVectorHKLFloats<REAL>;
extern template std::ostream& operator<<(std::ostream&, const FormatVertVector<REAL>&);
extern template std::ostream& operator<<(std::ostream&, const FormatVertVector<long>&);
extern template std::ostream& operator<<(std::ostream&, const FormatVertVectorHKLFloats<REAL>&);
} // namespace Quilmore

#endif
