#ifndef QUILMORE_TESTS_SUPPORT_PARAMNAME_H
#define QUILMORE_TESTS_SUPPORT_PARAMNAME_H

// Names of the cases of parameterised tests, made from what the case is
// about (a symbol, indices), so that a listing or a failure says which
// case it is:
//    INSTANTIATE_TEST_SUITE_P(Table, SystematicAbsence, ::testing::ValuesIn(kAbsences),
//                             [](const auto& info) { return ParamCaseName(info.index, ...); });

#include <cctype>
#include <cstddef>
#include <string>

namespace QuilmoreTest
{
// "<index>_<text>" with the letters and digits of the text kept, a minus
// written "m", and every run of other characters (blanks, "/", ":") as one
// "_": " P 21/c" of case 3 gives "3_P_21_c", "-1" gives "m1". The index
// keeps the names unique, as GoogleTest requires.
inline std::string ParamCaseName(std::size_t index, const std::string& text)
{
   std::string name = std::to_string(index);
   bool separatorPending = true;
   for (const char c : text)
   {
      const unsigned char code = static_cast<unsigned char>(c);
      if (std::isalnum(code) == 0 && c != '-')
      {
         separatorPending = true;
         continue;
      }
      if (separatorPending) name += '_';
      separatorPending = false;
      name += c == '-' ? 'm' : c;
   }
   return name;
}
} // namespace QuilmoreTest

#endif
