// The error type on its own: its report, and the emergency save through
// whatever whole-file save is installed. This program links the foundations
// alone, so the save of the persistence layer is not there; each test
// installs a stand-in (the real save: tests/persistence/EmergencySaveTest).
#include "foundations/QuilmoreException.h"

#include "foundations/WholeFileSave.h"
#include "support/CaptureStdout.h"
#include "support/ErrorReportLines.h"
#include "support/RaiseErrors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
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
   const std::string fileName = QuilmoreTest::RaiseOneErrorAndCheckTheReport();
   ASSERT_FALSE(fileName.empty());
   EXPECT_EQ(save.savedNames(), std::vector<std::string>{fileName});
}

TEST(QuilmoreException, EachErrorStartsItsOwnSave)
{
   ScopedTempWorkingDir workingDir;
   ScopedStandInSave save(SaveOutcome::Written);
   for (int i = 0; i < 3; ++i)
      EXPECT_EQ(QuilmoreTest::LinesOfOneError("again").size(), 3u);
   EXPECT_EQ(save.savedNames().size(), 3u);
}

TEST(QuilmoreException, ASaveThatCannotWriteIsReportedAndTheErrorStillPropagates)
{
   ScopedTempWorkingDir workingDir;
   ScopedStandInSave save(SaveOutcome::CannotWrite);
   ExpectFailedSaveReport(QuilmoreTest::LinesOfOneError("x"), "x", "disk full");
   // Reported through a second error, which saves nothing: one save only.
   EXPECT_EQ(save.savedNames().size(), 1u);
}

TEST(QuilmoreException, AnErrorInsideTheSaveWritesOnlyItsTwoLines)
{
   ScopedTempWorkingDir workingDir;
   ScopedStandInSave save(SaveOutcome::ObjectRaises);
   ExpectFailedSaveReport(QuilmoreTest::LinesOfOneError("x"), "x", "inside the save");
   EXPECT_EQ(save.savedNames().size(), 1u);
   // The re-entry guard is released: the next error saves again.
   gSaveOutcome = SaveOutcome::Written;
   EXPECT_EQ(QuilmoreTest::LinesOfOneError("y").size(), 3u);
   EXPECT_EQ(save.savedNames().size(), 2u);
}

TEST(QuilmoreException, WithoutAnInstalledSaveNothingIsWritten)
{
   ScopedTempWorkingDir workingDir;
   const WholeFileSaveFunction previous = SetWholeFileSave(nullptr);
   const std::vector<std::string> lines = QuilmoreTest::LinesOfOneError("x");
   SetWholeFileSave(previous);
   ExpectFailedSaveReport(lines, "x", "no whole-file save is installed");
   EXPECT_TRUE(workingDir.entries().empty());
}

TEST(QuilmoreException, ErrorsOfTwoThreadsKeepTheirLinesWhole)
{
   ScopedTempWorkingDir workingDir;
   ScopedStandInSave save(SaveOutcome::Written);
   const int nbSaves = QuilmoreTest::RaiseErrorsOnTwoThreadsAndCheckTheLines();
   // An error raised while the other thread's save runs does not save.
   EXPECT_GE(nbSaves, 1);
   EXPECT_EQ(static_cast<int>(save.savedNames().size()), nbSaves);
}

TEST(QuilmoreException, CarriesItsMessageToTheCatcher)
{
   ScopedTempWorkingDir workingDir;
   CaptureStdout console;
   try
   {
      throw QuilmoreException("Crystal::Init(): no such space group \"Q 7\"");
   }
   catch (const QuilmoreException& error)
   {
      EXPECT_EQ(error.GetMessage(), "Crystal::Init(): no such space group \"Q 7\"");
   }
}
