#ifndef QUILMORE_FOUNDATIONS_QUILMOREEXCEPTION_H
#define QUILMORE_FOUNDATIONS_QUILMOREEXCEPTION_H

#include <string>

namespace Quilmore
{
// The error type of the model. It carries its message to the catcher (the
// GUI shows it to the user); its constructor also reports the message on the console and saves
// every object in memory to "Quilmore<UTC time>.xml" in the working directory (unless such an
// emergency save is already running), so that the user's work survives
// whatever follows. The save is the whole-file save that the persistence
// layer installs (foundations/WholeFileSave.h). Throw it by value:
// throw QuilmoreException("...");
class QuilmoreException
{
public:
   explicit QuilmoreException(const std::string& message);
   ~QuilmoreException();
   const std::string& GetMessage() const { return mMessage; }

private:
   std::string mMessage;
};

// Name of the emergency-save file for the given UTC calendar time (seconds):
// "Quilmore" + "%Y-%m-%d_%H-%M-%S" + ".xml".
std::string EmergencySaveFileName(long long utcSeconds);
} // namespace Quilmore

#endif
