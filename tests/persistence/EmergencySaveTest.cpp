// The emergency save of QuilmoreException with the persistence layer's
// whole-file save, which is installed before main.
#include "foundations/QuilmoreException.h"

#include "foundations/WholeFileSave.h"
#include "persistence/IO.h"

#include "support/CaptureStdout.h"
#include "support/ErrorReportLines.h"
#include "support/RaiseErrors.h"
#include "support/TempDir.h"
#include "support/XmlCheck.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <vector>

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::ScopedTempWorkingDir;

namespace
{
using QuilmoreTest::kEmergencySaveFailedLine;
using QuilmoreTest::kEmergencySavePrefix;
using QuilmoreTest::kExceptionThrownLine;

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
   const std::string fileName = QuilmoreTest::RaiseOneErrorAndCheckTheReport();
   ASSERT_FALSE(fileName.empty());
   // Only the saved file is left in the working directory.
   EXPECT_EQ(workingDir.entries(), std::vector<std::string>{fileName});
   EXPECT_TRUE(QuilmoreTest::IsWellFormedXml(fileName));
   EXPECT_EQ(QuilmoreTest::FileContents(fileName).rfind("<Quilmore Date=\"", 0), 0u);
}

TEST(EmergencySave, FailedSaveIsReportedAndTheErrorStillPropagates)
{
   ScopedTempWorkingDir workingDir;
   BlockEmergencySaveNames(std::time(nullptr), 5);
   const std::vector<std::string> lines = QuilmoreTest::LinesOfOneError("x");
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
   const std::vector<std::string> next = QuilmoreTest::LinesOfOneError("y");
   ASSERT_EQ(next.size(), 3u);
   EXPECT_EQ(next[2].rfind(kEmergencySavePrefix, 0), 0u);
}

TEST(EmergencySave, ErrorsOfTwoThreadsKeepTheirLinesWhole)
{
   ScopedTempWorkingDir workingDir;
   EXPECT_GE(QuilmoreTest::RaiseErrorsOnTwoThreadsAndCheckTheLines(), 1);
   for (const std::string& entry : workingDir.entries())
      EXPECT_TRUE(QuilmoreTest::IsWellFormedXml(entry)) << entry;
}
