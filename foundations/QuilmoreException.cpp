#include "foundations/QuilmoreException.h"

#include "foundations/Debug.h"
#include "foundations/UtcTime.h"
#include "persistence/IO.h" // XMLQuilFileSaveGlobal for the emergency save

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
      XMLQuilFileSaveGlobal(fileName);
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
