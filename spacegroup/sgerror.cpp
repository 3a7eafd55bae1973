/*
 * Keeps one error text for the whole process behind a mutex: the first report is stored and later
 * ones are dropped until the state is cleared. The two report helpers format their message first
 * and then go through SgSetError, so the non-recursive lock is taken just once.
 */
#include "spacegroup/sgerror.h"

#include <cstdio>
#include <mutex>

namespace Quilmore
{
namespace
{
// The text and its guard are first-use statics so that they exist before
// any start-up code reports an error.
std::mutex& ErrorMutex()
{
   static std::mutex errorMutex;
   return errorMutex;
}

std::string& ErrorText()
{
   static std::string errorText;
   return errorText;
}

bool& ErrorIsSet()
{
   static bool errorIsSet = false;
   return errorIsSet;
}

int SetFormattedError(int code, const char* format, const char* sourceName, int line)
{
   // snprintf cuts the message to 159 characters, so a long source name can cost the line number
   // at the end.
   char message[160];
   std::snprintf(message, sizeof(message), format, sourceName ? sourceName : "", line);
   SgSetError(message);
   return code;
}
} // namespace

void SgSetError(const char* text)
{
   std::lock_guard<std::mutex> lock(ErrorMutex());
   // The flag and not the text marks an error as stored, so an empty message also blocks later
   // ones.
   if (ErrorIsSet()) return;
   ErrorText() = text ? text : "";
   ErrorIsSet() = true;
}

void SgClearError()
{
   std::lock_guard<std::mutex> lock(ErrorMutex());
   ErrorText().clear();
   ErrorIsSet() = false;
}

bool SgHasError()
{
   std::lock_guard<std::mutex> lock(ErrorMutex());
   return ErrorIsSet();
}

std::string SgErrorText()
{
   std::lock_guard<std::mutex> lock(ErrorMutex());
   return ErrorText();
}

int SgInternalError(int code, const char* sourceName, int line)
{
   return SetFormattedError(code, "Internal Error: file \"%s\", line %d", sourceName, line);
}

int SgNotEnoughCore(int code, const char* sourceName, int line)
{
   return SetFormattedError(code, "Error: Not enough core: file \"%s\", line %d", sourceName, line);
}
} // namespace Quilmore
