#ifndef QUILMORE_TESTS_SUPPORT_DECIMALCOMMALOCALE_H
#define QUILMORE_TESTS_SUPPORT_DECIMALCOMMALOCALE_H

// A global C++ locale with a decimal comma, as a GUI toolkit or a user's
// environment might install, for checking that the library's files and
// messages keep the classic "C" number format:
//    QuilmoreTest::ScopedDecimalCommaLocale commaLocale;  // 1234.5 -> "1.234,5"

#include <locale>
#include <string>

namespace QuilmoreTest
{
// Decimal comma, and a point between groups of three digits.
class DecimalCommaFacet : public std::numpunct<char>
{
protected:
   char do_decimal_point() const override { return ','; }
   char do_thousands_sep() const override { return '.'; }
   std::string do_grouping() const override { return "\3"; }
};

// Makes the decimal-comma locale the global one for the scope (streams made
// in the scope take it); the previous global locale is restored at the end.
class ScopedDecimalCommaLocale
{
public:
   ScopedDecimalCommaLocale()
       : previous(std::locale::global(std::locale(std::locale::classic(), new DecimalCommaFacet)))
   {
   }
   ScopedDecimalCommaLocale(const ScopedDecimalCommaLocale&) = delete;
   ScopedDecimalCommaLocale& operator=(const ScopedDecimalCommaLocale&) = delete;
   ~ScopedDecimalCommaLocale() { std::locale::global(previous); }

private:
   std::locale previous;
};
} // namespace QuilmoreTest

#endif
