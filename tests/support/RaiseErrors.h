#ifndef QUILMORE_TESTS_SUPPORT_RAISEERRORS_H
#define QUILMORE_TESTS_SUPPORT_RAISEERRORS_H

// Raising QuilmoreException in tests and reading what it wrote.

#include <ctime>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/QuilmoreException.h"
#include "support/CaptureStdout.h"
#include "support/ErrorReportLines.h"

namespace QuilmoreTest
{
// Throws and catches one QuilmoreException; the console lines it wrote.
inline std::vector<std::string> LinesOfOneError(const std::string& message)
{
   CaptureStdout console;
   bool caught = false;
   try
   {
      throw Quilmore::QuilmoreException(message);
   }
   catch (const Quilmore::QuilmoreException&)
   {
      caught = true;
   }
   EXPECT_TRUE(caught);
   return console.linesWithoutTracker();
}

// Raises one error with the message "x" and checks its report: the two
// lines of the error, then the emergency-save line naming a file
// "Quilmore<UTC time>.xml" of the moment of the error. Returns that name
// (empty when the report is not as it should be).
inline std::string RaiseOneErrorAndCheckTheReport()
{
   const std::time_t before = std::time(nullptr);
   const std::vector<std::string> lines = LinesOfOneError("x");
   const std::time_t after = std::time(nullptr);
   EXPECT_EQ(lines.size(), 3u);
   if (lines.size() != 3u || lines[2].rfind(kEmergencySavePrefix, 0) != 0)
   {
      ADD_FAILURE() << "no emergency-save line";
      return std::string();
   }
   EXPECT_EQ(lines[0], kExceptionThrownLine);
   EXPECT_EQ(lines[1], kExceptionMessagePrefix + "x");
   const std::string fileName = lines[2].substr(kEmergencySavePrefix.size());
   EXPECT_TRUE(
       std::regex_match(fileName, std::regex(R"(Quilmore\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.xml)")))
       << fileName;
   EXPECT_GE(fileName, Quilmore::EmergencySaveFileName(before));
   EXPECT_LE(fileName, Quilmore::EmergencySaveFileName(after));
   return fileName;
}

// Two threads raise 20 errors each at the same time (messages of 300 "a"
// and of 300 "b"). Checks that every console line is a whole line of the
// error's report, and that all 40 messages are there; returns the number of
// emergency saves begun.
inline int RaiseErrorsOnTwoThreadsAndCheckTheLines()
{
   CaptureStdout console;
   auto raise = [](const std::string& message)
   {
      for (int i = 0; i < 20; ++i)
      {
         try
         {
            throw Quilmore::QuilmoreException(message);
         }
         catch (const Quilmore::QuilmoreException&)
         {
         }
      }
   };
   std::thread first(raise, std::string(300, 'a'));
   std::thread second(raise, std::string(300, 'b'));
   first.join();
   second.join();
   int nbMessages = 0;
   int nbSaves = 0;
   for (const std::string& line : console.linesWithoutTracker())
   {
      const bool isSave = line.rfind(kEmergencySavePrefix, 0) == 0;
      const bool known = line == kExceptionThrownLine ||
                         line == kExceptionMessagePrefix + std::string(300, 'a') ||
                         line == kExceptionMessagePrefix + std::string(300, 'b') || isSave;
      EXPECT_TRUE(known) << line;
      nbMessages += line.rfind(kExceptionMessagePrefix, 0) == 0;
      nbSaves += isSave;
   }
   EXPECT_EQ(nbMessages, 40);
   return nbSaves;
}
} // namespace QuilmoreTest

#endif
