/*
 * Formats calendar times as UTC text, using local buffers so that concurrent calls share nothing.
 */
#include "foundations/UtcTime.h"

namespace Quilmore
{
std::string FormatUtcTime(std::time_t time, const char* strftimeFormat)
{
   std::tm utc{};
   gmtime_r(&time, &utc);
   char text[40];
   // Text that does not fit gives length 0, hence an empty string.
   const std::size_t length = std::strftime(text, sizeof(text), strftimeFormat, &utc);
   return std::string(text, length);
}

std::string FormatUtcTimeNow(const char* strftimeFormat)
{
   return FormatUtcTime(std::time(nullptr), strftimeFormat);
}
} // namespace Quilmore
