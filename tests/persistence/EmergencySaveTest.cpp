// The emergency save of QuilmoreException with the persistence layer's
// whole-file save, which is installed before main.
#include "foundations/QuilmoreException.h"

#include "foundations/WholeFileSave.h"
#include "persistence/IO.h"

#include "support/CaptureStdout.h"
#include "support/ErrorReportLines.h"
#include "support/TempDir.h"
#include "support/XmlCheck.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::ScopedTempWorkingDir;

namespace
{
using QuilmoreTest::kEmergencySaveFailedLine;
using QuilmoreTest::kEmergencySavePrefix;
using QuilmoreTest::kExceptionThrownLine;

// Throws and catches one QuilmoreException; the console lines it wrote.
std::vector<std::string> LinesOfOneError(const std::string& message)
{
   CaptureStdout console;
   bool caught = false;
   try
   {
      throw QuilmoreException(message);
   }
   catch (const QuilmoreException&)
   {
      caught = true;
   }
   EXPECT_TRUE(caught);
   return console.linesWithoutTracker();
}

// Blocks the emergency save: a directory stands under each name the save
// could take in the next seconds, so the rename into place fails.
void BlockEmergencySaveNames(std::time_t from, int nbSeconds)
{
   for (std::time_t t = from - 1; t <= from + nbSeconds; ++t)
      std::filesystem::create_directory(EmergencySaveFileName(static_cast<long long>(t)));
}
} // namespace

TEST(EmergencySave, ThePersistenceSaveIsInstalledBeforeMain)
{
   EXPECT_EQ(GetWholeFileSave(), &XMLQuilFileTrySaveGlobal);
}

TEST(EmergencySave, ReportsAndSavesTheEnvironment)
{
   ScopedTempWorkingDir workingDir;
   const std::time_t before = std::time(nullptr);
   const std::vector<std::string> lines = LinesOfOneError("x");
   const std::time_t after = std::time(nullptr);
   ASSERT_EQ(lines.size(), 3u);
   EXPECT_EQ(lines[0], kExceptionThrownLine);
   EXPECT_EQ(lines[1], "  Message: x");
   ASSERT_EQ(lines[2].rfind(kEmergencySavePrefix, 0), 0u);
   const std::string fileName = lines[2].substr(kEmergencySavePrefix.size());
   EXPECT_TRUE(
       std::regex_match(fileName, std::regex(R"(Quilmore\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.xml)")))
       << fileName;
   EXPECT_GE(fileName, EmergencySaveFileName(before));
   EXPECT_LE(fileName, EmergencySaveFileName(after));
   // Only the saved file is left in the working directory.
   EXPECT_EQ(workingDir.entries(), std::vector<std::string>{fileName});
   EXPECT_TRUE(QuilmoreTest::IsWellFormedXml(fileName));
   EXPECT_EQ(QuilmoreTest::FileContents(fileName).rfind("<Quilmore Date=\"", 0), 0u);
}

TEST(EmergencySave, FailedSaveIsReportedAndTheErrorStillPropagates)
{
   ScopedTempWorkingDir workingDir;
   BlockEmergencySaveNames(std::time(nullptr), 5);
   const std::vector<std::string> lines = LinesOfOneError("x");
   // The save's own error is re-entrant: only its two lines, no second save.
   ASSERT_EQ(lines.size(), 6u);
   EXPECT_EQ(lines[0], kExceptionThrownLine);
   EXPECT_EQ(lines[1], "  Message: x");
   EXPECT_EQ(lines[2].rfind(kEmergencySavePrefix, 0), 0u);
   EXPECT_EQ(lines[3], kExceptionThrownLine);
   EXPECT_EQ(lines[4].rfind("  Message: XMLQuilFileSaveGlobal(filename): could not save \"", 0),
             0u);
   EXPECT_EQ(lines[5], kEmergencySaveFailedLine);
   // No temporary file is left beside the blocked names.
   for (const std::string& entry : workingDir.entries())
      EXPECT_TRUE(std::filesystem::is_directory(entry)) << entry;

   // The re-entry guard is released: the next error saves again.
   for (const std::string& entry : workingDir.entries())
      std::filesystem::remove(entry);
   const std::vector<std::string> next = LinesOfOneError("y");
   ASSERT_EQ(next.size(), 3u);
   EXPECT_EQ(next[2].rfind(kEmergencySavePrefix, 0), 0u);
}

TEST(EmergencySave, ErrorsOfTwoThreadsKeepTheirLinesWhole)
{
   ScopedTempWorkingDir workingDir;
   CaptureStdout console;
   auto raise = [](const std::string& message)
   {
      for (int i = 0; i < 20; ++i)
      {
         try
         {
            throw QuilmoreException(message);
         }
         catch (const QuilmoreException&)
         {
         }
      }
   };
   std::thread first(raise, std::string(300, 'a'));
   std::thread second(raise, std::string(300, 'b'));
   first.join();
   second.join();
   int nbMessages = 0;
   for (const std::string& line : console.linesWithoutTracker())
   {
      const bool known =
          line == kExceptionThrownLine || line == "  Message: " + std::string(300, 'a') ||
          line == "  Message: " + std::string(300, 'b') || line.rfind(kEmergencySavePrefix, 0) == 0;
      EXPECT_TRUE(known) << line;
      nbMessages += line.rfind("  Message: ", 0) == 0;
   }
   EXPECT_EQ(nbMessages, 40);
   for (const std::string& entry : workingDir.entries())
      EXPECT_TRUE(QuilmoreTest::IsWellFormedXml(entry)) << entry;
}
