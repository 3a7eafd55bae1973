#ifndef QUILMORE_GUI_WXTYPEDNUMBER_H
#define QUILMORE_GUI_WXTYPEDNUMBER_H

#include <string>

#include "foundations/General.h"

namespace Quilmore
{
// Reads a number typed into a field with the C library's rules (the numeric
// locale is "C"): the longest leading part that forms a number counts,
// trailing characters are ignored, and a text without a number gives 0
// ("3.2e1xyz" is 32, "12.9" is 12 for an integer, "" is 0).
//
// What no model value may hold is refused: "nan", "inf" and numbers beyond
// the range of the type. The result is then false, value is left alone and
// whyRefused says why, for the user.
bool ReadTypedNumber(const std::string& text, REAL& value, std::string& whyRefused);
bool ReadTypedNumber(const std::string& text, long& value, std::string& whyRefused);

// The characters a number field accepts from the keyboard: no ',' (which
// the C rules would read as the end of the number: "1,5" would be 1).
const char* TypedNumberCharacters();
} // namespace Quilmore

#endif
