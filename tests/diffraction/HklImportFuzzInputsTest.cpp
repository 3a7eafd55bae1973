// The single-crystal import fuzz targets' checks on their seeds and on every
// input the fuzzer found (tests/data/hkl-import/), with both importers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/HklImportFuzzRead.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/TempDir.h"

namespace
{
// A missing directory gives an empty list instead of an exception. Subdirectories are not entered,
// and .md files are left out as notes, not inputs.
std::vector<std::filesystem::path> InputsIn(const std::filesystem::path& directory)
{
   std::vector<std::filesystem::path> inputs;
   if (!std::filesystem::is_directory(directory)) return inputs;
   for (const auto& entry : std::filesystem::directory_iterator(directory))
      if (entry.is_regular_file() && entry.path().extension() != ".md")
         inputs.push_back(entry.path());
   return inputs;
}
} // namespace

TEST(HklImportFuzzInputs, SeedsAndFoundInputsKeepTheImportersSound)
{
   const QuilmoreTest::ScopedTempWorkingDir workingDir;
   const std::filesystem::path data(QUILMORE_TEST_DATA_DIR);
   std::vector<std::filesystem::path> inputs =
       InputsIn(data / ".." / ".." / "fuzz" / "seeds" / "hkl");
   const std::vector<std::filesystem::path> found = InputsIn(data / "hkl-import");
   inputs.insert(inputs.end(), found.begin(), found.end());
   // Guards against a wrong seed path: InputsIn would return nothing for it and the loop would
   // pass without testing anything.
   ASSERT_GE(inputs.size(), 8u);
   for (const std::filesystem::path& path : inputs)
   {
      // Binary mode hands over the bytes as stored, without newline translation, so that an input
      // found by the fuzzer is replayed exactly.
      std::ifstream is(path, std::ios::binary);
      std::stringstream bytes;
      bytes << is.rdbuf();
      QuilmoreTest::CaptureStdout quiet;
      // The flag selects the importer, so each input goes through both, and a failure in the first
      // does not skip the second.
      EXPECT_TRUE(QuilmoreFuzz::ImportHklFuzzInput(bytes.str(), false)) << path;
      EXPECT_TRUE(QuilmoreFuzz::ImportHklFuzzInput(bytes.str(), true)) << path;
   }
}
