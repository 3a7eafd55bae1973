#include "foundations/QuilmoreException.h"

#include "foundations/Debug.h"
#include "foundations/UtcTime.h"
#include "foundations/WholeFileSave.h" // the save that the persistence layer installs

#include <atomic>
#include <ctime>

namespace Quilmore
{
namespace
{
// True while an emergency save runs. It guards against re-entry (an error
// raised by an object's XML output during the save) and keeps a second
// thread's error from starting a second emergency save at the same time.
std::atomic<bool> gEmergencySaveRunning{false};

void SaveEverythingForEmergency()
{
   const std::string fileName = EmergencySaveFileName(static_cast<long long>(std::time(nullptr)));
   WriteConsoleLine("Attempting to save Quilmore++ environment to file:" + fileName);
   try
   {
      // A file that cannot be written is reported like an error the save
      // raises itself: its own two lines (the save is running, so it saves
      // nothing), then the line below.
      const std::string failure = SaveWholeFile(fileName);
      if (!failure.empty()) throw QuilmoreException(failure);
   }
   catch (...)
   {
      WriteConsoleLine("Sorry, failed to save Quilmore++ environment");
   }
}
} // namespace

std::string EmergencySaveFileName(long long utcSeconds)
{
   return "Quilmore" + FormatUtcTime(static_cast<std::time_t>(utcSeconds), "%Y-%m-%d_%H-%M-%S") +
          ".xml";
}

QuilmoreException::QuilmoreException(const std::string& message) : mMessage(message)
{
   // Nothing escapes from here: the report and the save must not turn into a
   // second error at the throw site.
   try
   {
      WriteConsoleText("LibQuil ++ exception thrown!!\n  Message: " + message + "\n");
   }
   catch (...)
   {
   }
   if (gEmergencySaveRunning.exchange(true)) return;
   try
   {
      SaveEverythingForEmergency();
   }
   catch (...)
   {
   }
   gEmergencySaveRunning.store(false);
}

QuilmoreException::~QuilmoreException() = default;
} // namespace Quilmore
