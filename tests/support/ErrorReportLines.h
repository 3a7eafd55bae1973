#ifndef QUILMORE_TESTS_SUPPORT_ERRORREPORTLINES_H
#define QUILMORE_TESTS_SUPPORT_ERRORREPORTLINES_H

// The console lines that a QuilmoreException writes when it is raised.

#include <string>

namespace QuilmoreTest
{
const std::string kExceptionThrownLine = "LibQuil ++ exception thrown!!";
// Followed by the message text.
const std::string kExceptionMessagePrefix = "  Message: ";
// Followed, with no blank, by the name of the emergency-save file.
const std::string kEmergencySavePrefix = "Attempting to save Quilmore++ environment to file:";
const std::string kEmergencySaveFailedLine = "Sorry, failed to save Quilmore++ environment";
} // namespace QuilmoreTest

#endif
