#include "foundations/Debug.h"

#include <cstring>
#include <iostream>
#include <mutex>

namespace Quilmore
{
int gDebugLevelGlobal = 10;
// Starts from the user's level, which is 10 when the process starts.
std::atomic<int> gDebugLevel{10};
unsigned int gDebugIndent = 0;
InformUserFunction gInformUser = InformUserToConsole;

namespace
{
// One lock for every console writer of the library: a line is built first
// and written in one call under it, so two threads never mix inside a line.
std::mutex& ConsoleMutex()
{
   // Never destroyed: arrays and messages may outlive every other static.
   static std::mutex* consoleMutex = new std::mutex;
   return *consoleMutex;
}

void WriteLocked(const std::string& text)
{
   std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
   std::cout.flush();
}

const char* FileNameWithoutDirectory(const char* sourceFile)
{
   const char* lastSlash = std::strrchr(sourceFile, '/');
   return lastSlash != nullptr ? lastSlash + 1 : sourceFile;
}

const char* MarkerOf(DebugMessageForm form)
{
   switch (form)
   {
   case DebugMessageForm::Enter:
      return " <";
   case DebugMessageForm::Leave:
      return " \\";
   case DebugMessageForm::Plain:
      break;
   }
   return "  ";
}
} // namespace

void WriteConsoleLine(const std::string& line)
{
   std::string text;
   text.reserve(line.size() + 1);
   text += line;
   text += '\n';
   WriteConsoleText(text);
}

void WriteConsoleText(const std::string& text)
{
   std::lock_guard<std::mutex> lock(ConsoleMutex());
   WriteLocked(text);
}

void InformUserToConsole(const std::string& message)
{
   WriteConsoleLine(message);
}

void WriteDebugMessage(int level, DebugMessageForm form, const std::string& text,
                       const char* sourceFile, int sourceLine)
{
   const char* tail = form == DebugMessageForm::Leave ? "> (at " : " (at ";
   const std::string position =
       std::string(FileNameWithoutDirectory(sourceFile)) + "," + std::to_string(sourceLine) + ")\n";
   // The depth is read and changed under the console lock, so the
   // indentation of a line matches the depth its own thread saw.
   std::lock_guard<std::mutex> lock(ConsoleMutex());
   if (form == DebugMessageForm::Leave && gDebugIndent > 0) --gDebugIndent;
   std::string line(2 * static_cast<std::size_t>(gDebugIndent), ' ');
   line += "%DEBUG:";
   line += std::to_string(level);
   line += MarkerOf(form);
   line += text;
   line += tail;
   line += position;
   WriteLocked(line);
   if (form == DebugMessageForm::Enter) ++gDebugIndent;
}
} // namespace Quilmore
