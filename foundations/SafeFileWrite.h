#ifndef QUILMORE_FOUNDATIONS_SAFEFILEWRITE_H
#define QUILMORE_FOUNDATIONS_SAFEFILEWRITE_H

#include <functional>
#include <ostream>
#include <string>

namespace Quilmore
{
// Writes a file so that a failure never leaves a truncated file where a
// good one stood: `write` fills a stream on a fresh temporary file beside
// the target (numbers in the classic "C" format), which is flushed to disk
// and then renamed over the target. Returns an empty string when the file
// was written, otherwise why it could not be (the target is then as it
// was, and the temporary file is removed). An exception thrown by `write`
// removes the temporary file and passes to the caller.
std::string SafeFileWrite(const std::string& fileName,
                          const std::function<void(std::ostream&)>& write);
} // namespace Quilmore

#endif
