#ifndef QUILMORE_FOUNDATIONS_DEBUG_H
#define QUILMORE_FOUNDATIONS_DEBUG_H

#include <atomic>
#include <locale>
#include <sstream>
#include <string>

namespace Quilmore
{
// The level in force: a message of level n is written when gDebugLevel <= n.
// -1 lets every message through. Constant-initialised, so it holds 10 before
// any start-up code of another module runs. Atomic: a routine on the
// optimiser's worker may change it for its own span while other threads
// read it.
extern std::atomic<int> gDebugLevel;
// The level chosen by the user (Debug menu, GUI thread); a routine that
// changes gDebugLevel for its own span restores it from here.
extern int gDebugLevelGlobal;
// Nesting depth of entry and exit messages; never falls below 0.
extern unsigned int gDebugIndent;

// The inform-user hook: receives one whole message text and adds the line end
// itself. Points at InformUserToConsole until the GUI replaces it.
typedef void (*InformUserFunction)(const std::string& message);
extern InformUserFunction gInformUser;

// Writes the text and an end of line to standard output.
void InformUserToConsole(const std::string& message);

// Writes one console line (the text plus an end of line, then a flush) to
// standard output as one unit: lines written by two threads never interleave
// inside a line. Every console writer of the library goes through here.
void WriteConsoleLine(const std::string& line);
// Same guarantee for a block that already holds its own line ends (several
// lines kept together, or a partial line).
void WriteConsoleText(const std::string& text);

// The three forms of a debug message line.
enum class DebugMessageForm
{
   Plain, // "  " marker, " (at " tail
   Enter, // " <" marker, deepens the nesting after the line
   Leave  // " \" marker, "> (at " tail, makes the nesting shallower first
};

// Writes a debug message line whose text has already been built. The
// level test is the caller's (the macros below make it before building any
// text). sourceFile may hold a directory: only its last component is written.
void WriteDebugMessage(int level, DebugMessageForm form, const std::string& text,
                       const char* sourceFile, int sourceLine);

// A stream for building a message text: numbers always use the classic "C"
// format, whatever the global locale.
class DebugMessageStream : public std::ostringstream
{
public:
   DebugMessageStream() { imbue(std::locale::classic()); }
};
} // namespace Quilmore

// Debug messages. The second argument is a stream expression:
//    DebugMessage(2, "QuilVector<T>::resize():(" << oldCount << "->" << newCount << ").");
// The level test comes first: when the message is skipped, the expression is
// not evaluated and no text is built (one integer comparison).
#define QUILMORE_DEBUG_MESSAGE_FORM(form, level, ...)                                              \
   do                                                                                              \
   {                                                                                               \
      if (::Quilmore::gDebugLevel.load(std::memory_order_relaxed) <= (level))                      \
      {                                                                                            \
         ::Quilmore::DebugMessageStream quilmoreDebugText_;                                        \
         quilmoreDebugText_ << __VA_ARGS__;                                                        \
         ::Quilmore::WriteDebugMessage((level), form, quilmoreDebugText_.str(), __FILE__,          \
                                       __LINE__);                                                  \
      }                                                                                            \
   } while (0)

#define DebugMessage(level, ...)                                                                   \
   QUILMORE_DEBUG_MESSAGE_FORM(::Quilmore::DebugMessageForm::Plain, level, __VA_ARGS__)
#define DebugMessageEnter(level, ...)                                                              \
   QUILMORE_DEBUG_MESSAGE_FORM(::Quilmore::DebugMessageForm::Enter, level, __VA_ARGS__)
#define DebugMessageLeave(level, ...)                                                              \
   QUILMORE_DEBUG_MESSAGE_FORM(::Quilmore::DebugMessageForm::Leave, level, __VA_ARGS__)

#endif
