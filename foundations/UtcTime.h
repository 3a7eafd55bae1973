#ifndef QUILMORE_FOUNDATIONS_UTCTIME_H
#define QUILMORE_FOUNDATIONS_UTCTIME_H

#include <ctime>
#include <string>

namespace Quilmore
{
// A calendar time (seconds) as UTC, formatted by strftime with the given
// format into at most 39 characters (as "%Y-%m-%d_%H-%M-%S"). Thread-safe.
std::string FormatUtcTime(std::time_t time, const char* strftimeFormat);
// The current time, the same way.
std::string FormatUtcTimeNow(const char* strftimeFormat);
} // namespace Quilmore

#endif
