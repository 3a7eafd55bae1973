#ifndef QUILMORE_GUI_WXSTRINGCONVERSION_H
#define QUILMORE_GUI_WXSTRINGCONVERSION_H

#include <wx/string.h>

#include <string>

namespace Quilmore
{
// The model holds its texts (names, messages, file paths) as UTF-8 bytes in
// std::string; the GUI library holds wxString. Every crossing goes through
// these two: wxString's implicit conversion follows the C library's locale,
// which the program keeps at "C", and would turn any non-ASCII text into "".

// A model text for a control. Bytes that are not valid UTF-8 (a name read
// from an old Latin-1 file) are taken as Latin-1, so nothing is lost.
wxString ToWXString(const std::string& modelText);
// A control's text for the model, as UTF-8.
std::string FromWXString(const wxString& controlText);
} // namespace Quilmore

#endif
