// Inputs on which the XML fuzz target once failed, replayed through the same
// reading code (fuzz/XMLQuilTagFuzzRead.h): each must read without a fault.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "fuzz/XMLQuilTagFuzzRead.h"
#include "support/TempDir.h"

TEST(XMLFuzzFoundInputs, EachReadsWithoutFault)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   const std::filesystem::path folder = std::filesystem::path(QUILMORE_TEST_DATA_DIR) / "xmltag";
   ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
   for (const auto& entry : std::filesystem::directory_iterator(folder))
   {
      std::ifstream file(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
      EXPECT_TRUE(QuilmoreFuzz::ReadXMLFuzzInput(bytes)) << entry.path();
   }
}
