#include "gui/WXTypedNumber.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Quilmore
{
namespace
{
// The leading number as a double, which also holds every value of REAL and
// long; false (with the reason) for nan and infinities.
bool ReadLeadingDouble(const std::string& text, double& number, std::string& whyRefused)
{
   number = std::strtod(text.c_str(), nullptr);
   if (std::isfinite(number)) return true;
   whyRefused = "not a finite number";
   return false;
}
} // namespace

bool ReadTypedNumber(const std::string& text, REAL& value, std::string& whyRefused)
{
   double number = 0;
   if (!ReadLeadingDouble(text, number, whyRefused)) return false;
   if (std::fabs(number) > std::numeric_limits<REAL>::max())
   {
      whyRefused = "beyond the range of a real value";
      return false;
   }
   value = static_cast<REAL>(number);
   return true;
}

bool ReadTypedNumber(const std::string& text, long& value, std::string& whyRefused)
{
   double number = 0;
   if (!ReadLeadingDouble(text, number, whyRefused)) return false;
   errno = 0;
   const long integer = std::strtol(text.c_str(), nullptr, 10);
   if (errno == ERANGE)
   {
      whyRefused = "beyond the range of an integer value";
      return false;
   }
   value = integer;
   return true;
}

const char* TypedNumberCharacters()
{
   return "0123456789.eE+-";
}
} // namespace Quilmore
