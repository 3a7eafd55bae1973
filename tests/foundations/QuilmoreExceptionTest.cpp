// The error type on its own: its report, and the emergency save through
// whatever whole-file save is installed. This program links the foundations
// alone, so the save of the persistence layer is not there; each test
// installs a stand-in (the real save: tests/persistence/EmergencySaveTest).
#include "foundations/QuilmoreException.h"

#include "foundations/WholeFileSave.h"
#include "support/CaptureStdout.h"
#include "support/ErrorReportLines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::kEmergencySaveFailedLine;
using QuilmoreTest::kEmergencySavePrefix;
using QuilmoreTest::kExceptionThrownLine;
using QuilmoreTest::ScopedTempWorkingDir;

namespace
{
// What the stand-in save does when called.
enum class SaveOutcome
{
   Written,      // returns success
   CannotWrite,  // returns "disk full"
   ObjectRaises, // an object's output raises a QuilmoreException of its own
};

std::mutex gSavedNamesMutex;
std::vector<std::string> gSavedNames;
std::atomic<SaveOutcome> gSaveOutcome{SaveOutcome::Written};

std::string StandInSave(const std::string& fileName)
{
   {
      std::lock_guard<std::mutex> lock(gSavedNamesMutex);
      gSavedNames.push_back(fileName);
   }
   switch (gSaveOutcome.load())
   {
   case SaveOutcome::CannotWrite:
      return "disk full";
   case SaveOutcome::ObjectRaises:
      throw QuilmoreException("inside the save");
   case SaveOutcome::Written:
      break;
   }
   return std::string();
}

// Installs the stand-in for the scope and gives the previous save back.
class ScopedStandInSave
{
public:
   explicit ScopedStandInSave(SaveOutcome outcome) : previous(SetWholeFileSave(&StandInSave))
   {
      gSaveOutcome = outcome;
      gSavedNames.clear();
   }
   ScopedStandInSave(const ScopedStandInSave&) = delete;
   ScopedStandInSave& operator=(const ScopedStandInSave&) = delete;
   ~ScopedStandInSave() { SetWholeFileSave(previous); }

   std::vector<std::string> savedNames() const
   {
      std::lock_guard<std::mutex> lock(gSavedNamesMutex);
      return gSavedNames;
   }

private:
   WholeFileSaveFunction previous;
};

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

// The report of an error whose save could not write: the error's two lines,
// the save's line, the save failure's two lines, and the apology.
void ExpectFailedSaveReport(const std::vector<std::string>& lines, const std::string& message,
                            const std::string& failure)
{
   ASSERT_EQ(lines.size(), 6u);
   EXPECT_EQ(lines[0], kExceptionThrownLine);
   EXPECT_EQ(lines[1], "  Message: " + message);
   EXPECT_EQ(lines[2].rfind(kEmergencySavePrefix, 0), 0u);
   EXPECT_EQ(lines[3], kExceptionThrownLine);
   EXPECT_EQ(lines[4].rfind("  Message: " + failure, 0), 0u) << lines[4];
   EXPECT_EQ(lines[5], kEmergencySaveFailedLine);
}
} // namespace

TEST(QuilmoreException, FileNameIsTheUtcTime)
{
   EXPECT_EQ(EmergencySaveFileName(0), "Quilmore1970-01-01_00-00-00.xml");
   EXPECT_EQ(EmergencySaveFileName(1798761599), "Quilmore2026-12-31_23-59-59.xml");
   // The local time zone does not change the name.
   const char* savedZone = std::getenv("TZ");
   const std::string saved = savedZone != nullptr ? savedZone : "";
   setenv("TZ", "KEM-05:30", 1);
   tzset();
   const std::string inOtherZone = EmergencySaveFileName(1798761599);
   if (savedZone != nullptr)
      setenv("TZ", saved.c_str(), 1);
   else
      unsetenv("TZ");
   tzset();
   EXPECT_EQ(inOtherZone, "Quilmore2026-12-31_23-59-59.xml");
}

TEST(QuilmoreException, ReportsAndSavesThroughTheInstalledSave)
{
   ScopedTempWorkingDir workingDir;
   ScopedStandInSave save(SaveOutcome::Written);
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
   EXPECT_EQ(save.savedNames(), std::vector<std::string>{fileName});
}

TEST(QuilmoreException, EachErrorStartsItsOwnSave)
{
   ScopedTempWorkingDir workingDir;
   ScopedStandInSave save(SaveOutcome::Written);
   for (int i = 0; i < 3; ++i)
      EXPECT_EQ(LinesOfOneError("again").size(), 3u);
   EXPECT_EQ(save.savedNames().size(), 3u);
}

TEST(QuilmoreException, ASaveThatCannotWriteIsReportedAndTheErrorStillPropagates)
{
   ScopedTempWorkingDir workingDir;
   ScopedStandInSave save(SaveOutcome::CannotWrite);
   ExpectFailedSaveReport(LinesOfOneError("x"), "x", "disk full");
   // Reported through a second error, which saves nothing: one save only.
   EXPECT_EQ(save.savedNames().size(), 1u);
}

TEST(QuilmoreException, AnErrorInsideTheSaveWritesOnlyItsTwoLines)
{
   ScopedTempWorkingDir workingDir;
   ScopedStandInSave save(SaveOutcome::ObjectRaises);
   ExpectFailedSaveReport(LinesOfOneError("x"), "x", "inside the save");
   EXPECT_EQ(save.savedNames().size(), 1u);
   // The re-entry guard is released: the next error saves again.
   gSaveOutcome = SaveOutcome::Written;
   EXPECT_EQ(LinesOfOneError("y").size(), 3u);
   EXPECT_EQ(save.savedNames().size(), 2u);
}

TEST(QuilmoreException, WithoutAnInstalledSaveNothingIsWritten)
{
   ScopedTempWorkingDir workingDir;
   const WholeFileSaveFunction previous = SetWholeFileSave(nullptr);
   const std::vector<std::string> lines = LinesOfOneError("x");
   SetWholeFileSave(previous);
   ExpectFailedSaveReport(lines, "x", "no whole-file save is installed");
   EXPECT_TRUE(workingDir.entries().empty());
}

TEST(QuilmoreException, ErrorsOfTwoThreadsKeepTheirLinesWhole)
{
   ScopedTempWorkingDir workingDir;
   ScopedStandInSave save(SaveOutcome::Written);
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
   int nbSaveLines = 0;
   for (const std::string& line : console.linesWithoutTracker())
   {
      const bool known =
          line == kExceptionThrownLine || line == "  Message: " + std::string(300, 'a') ||
          line == "  Message: " + std::string(300, 'b') || line.rfind(kEmergencySavePrefix, 0) == 0;
      EXPECT_TRUE(known) << line;
      nbMessages += line.rfind("  Message: ", 0) == 0;
      nbSaveLines += line.rfind(kEmergencySavePrefix, 0) == 0;
   }
   EXPECT_EQ(nbMessages, 40);
   // An error raised while the other thread's save runs does not save.
   EXPECT_EQ(static_cast<int>(save.savedNames().size()), nbSaveLines);
   EXPECT_GE(nbSaveLines, 1);
}
