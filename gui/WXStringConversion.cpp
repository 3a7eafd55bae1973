/*
 * Carries text between the model's bytes and wxString.
 */
#include "gui/WXStringConversion.h"

namespace Quilmore
{
wxString ToWXString(const std::string& modelText)
{
   const wxString asUtf8 = wxString::FromUTF8(modelText.data(), modelText.size());
   // FromUTF8 gives an empty string for invalid bytes, so only an empty result from non-empty text
   // needs Latin-1.
   if (!asUtf8.empty() || modelText.empty()) return asUtf8;
   return wxString(modelText.data(), wxConvISO8859_1, modelText.size());
}

std::string FromWXString(const wxString& controlText)
{
   const wxScopedCharBuffer utf8 = controlText.utf8_str();
   return std::string(utf8.data(), utf8.length());
}
} // namespace Quilmore
