// The real saved files of tests/data/persistence/ (the fuzzer's seeds) and
// the inputs on which fuzz/fuzz_loadfile.cpp once failed, replayed through
// its checks (fuzz/LoadFileFuzzCheck.h); and the seeds, written by an
// earlier build, still load and save back to the same bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ObjectFileFixtures.h"
#include "fuzz/LoadFileFuzzCheck.h"
#include "persistence/IO.h"
#include "support/CaptureStdout.h"
#include "support/EmergencySaveOff.h"
#include "support/TempDir.h"
#include "support/TimeLimit.h"

namespace
{
const std::filesystem::path kFolder = std::filesystem::path(QUILMORE_TEST_DATA_DIR) / "persistence";
} // namespace

TEST(LoadFileFuzzFoundInputs, EachKeepsTheLoadsProperties)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   QuilmoreTest::ScopedEmergencySaveOff noEmergencySave;
   ASSERT_TRUE(std::filesystem::is_directory(kFolder)) << kFolder;
   int nbFiles = 0;
   for (const auto& entry : std::filesystem::directory_iterator(kFolder))
   {
      ++nbFiles;
      QuilmoreTest::CaptureStdout console;
      QuilmoreTest::RunWithTimeLimit(
          [&]
          {
             EXPECT_TRUE(QuilmoreFuzz::CheckLoadOfBytes(
                 QuilmoreTest::FileText(entry.path().string()), workingDir.path()))
                 << entry.path();
          },
          "Loading a fuzzer's input");
   }
   EXPECT_GE(nbFiles, 2);
}

TEST(LoadFileFuzzFoundInputs, FilesOfAnEarlierBuildSaveBackToTheirOwnBytes)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   for (const char* name : {"every-kind.xml", "small.xml"})
   {
      QuilmoreTest::ScopedObjectsMadeHere scope;
      const std::string file = (kFolder / name).string();
      QuilmoreTest::CaptureStdout console;
      Quilmore::XMLQuilFileLoadAllObject(file);
      Quilmore::XMLQuilFileSaveGlobal("again.xml");
      EXPECT_EQ(QuilmoreTest::WithoutDate(QuilmoreTest::FileText("again.xml")),
                QuilmoreTest::WithoutDate(QuilmoreTest::FileText(file)))
          << name;
   }
}
