#ifndef QUILMORE_TESTS_SUPPORT_CAPTURESTDOUT_H
#define QUILMORE_TESTS_SUPPORT_CAPTURESTDOUT_H

// Captures what the library writes to the console (std::cout) for the
// scope:
//    QuilmoreTest::CaptureStdout console;
//    gInformUser("hello");
//    EXPECT_EQ(console.text(), "hello\n");

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace QuilmoreTest
{
class CaptureStdout
{
public:
   CaptureStdout() : previous(std::cout.rdbuf(captured.rdbuf())) {}
   CaptureStdout(const CaptureStdout&) = delete;
   CaptureStdout& operator=(const CaptureStdout&) = delete;
   ~CaptureStdout() { std::cout.rdbuf(previous); }

   std::string text() const { return captured.str(); }
   void clear() { captured.str(""); }

   // The captured text cut at its line ends (a last line without an end of
   // line is kept).
   std::vector<std::string> lines() const { return SplitLines(text()); }

   // The lines without the allocation tracker's "vect-Alloc." reports, which
   // appear whenever the memory held by arrays reaches a new maximum.
   std::vector<std::string> linesWithoutTracker() const
   {
      std::vector<std::string> kept;
      for (const std::string& line : lines())
         if (line.rfind("vect-Alloc.", 0) != 0) kept.push_back(line);
      return kept;
   }

   static std::vector<std::string> SplitLines(const std::string& text)
   {
      std::vector<std::string> result;
      std::string::size_type start = 0;
      while (start < text.size())
      {
         const std::string::size_type end = text.find('\n', start);
         if (end == std::string::npos)
         {
            result.push_back(text.substr(start));
            break;
         }
         result.push_back(text.substr(start, end - start));
         start = end + 1;
      }
      return result;
   }

private:
   std::ostringstream captured;
   std::streambuf* previous;
};
} // namespace QuilmoreTest

#endif
