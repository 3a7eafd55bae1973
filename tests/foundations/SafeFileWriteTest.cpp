// Writing a file so that a failed write never leaves a truncated file where
// a good one stood.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "foundations/SafeFileWrite.h"
#include "support/DecimalCommaLocale.h"
#include "support/TempDir.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// A file that cannot be opened reads as an empty string, so a match with non-empty text also
// proves that the file is there.
std::string ReadWhole(const std::string& fileName)
{
   std::ifstream file(fileName);
   std::ostringstream text;
   text << file.rdbuf();
   return text.str();
}

// The names in the working directory other than the target.
long NbOtherFiles(const std::string& target)
{
   // Called with an empty target it counts every entry, since no entry has an empty name.
   long count = 0;
   for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().filename() != target) ++count;
   return count;
}
} // namespace

TEST(SafeFileWrite, ReplacesTheFileWithWhatWasWrittenInTheClassicFormat)
{
   ScopedTempWorkingDir workingDir;
   // The old text is the longer one, so a tail left over from it would show in the comparison. The
   // unnamed stream closes at the end of the statement, before the save starts.
   std::ofstream("out.txt") << "old contents, longer than the new ones\n";
   // Under this locale a stream that followed the global one would write 1234,5 instead of 1234.5.
   ScopedDecimalCommaLocale commaLocale;
   const std::string failure =
       SafeFileWrite("out.txt", [](std::ostream& os) { os << 1234.5 << ' ' << 0.25 << '\n'; });
   // An empty string means success; a failure comes back as its reason.
   EXPECT_EQ(failure, "");
   EXPECT_EQ(ReadWhole("out.txt"), "1234.5 0.25\n");
   EXPECT_EQ(NbOtherFiles("out.txt"), 0);
}

TEST(SafeFileWrite, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
   ScopedTempWorkingDir workingDir;
   const std::string good = "the good file\n";
   std::ofstream("out.txt") << good;

   // A stream that fails half-way (a full disk, as the stream sees it).
   const std::string streamFailure = SafeFileWrite("out.txt",
                                                   [](std::ostream& os)
                                                   {
                                                      os << "half of it";
                                                      // The writer returns normally here, so the failure
                                                      // can only be noticed from the state of the stream.
                                                      os.setstate(std::ios::badbit);
                                                   });
   // The name in the message shows that the text goes to a temporary file named after the target.
   // What follows the dash is left unchecked.
   EXPECT_NE(streamFailure.find("write error in out.txt.saving-"), std::string::npos)
       << streamFailure;

   // A writer that throws: the exception passes on.
   EXPECT_THROW(SafeFileWrite("out.txt",
                              [](std::ostream& os)
                              {
                                 os << "half of it";
                                 // Unlike a stream failure, this is not turned into a returned
                                 // reason, yet the temporary file must still be removed on the way
                                 // out.
                                 throw std::runtime_error("the data cannot be computed");
                              }),
                std::runtime_error);

   // Checked once after both failures: neither may have touched the target or left its
   // half-written text behind.
   EXPECT_EQ(ReadWhole("out.txt"), good);
   EXPECT_EQ(NbOtherFiles("out.txt"), 0);
}

TEST(SafeFileWrite, AFolderThatDoesNotExistIsReportedAndNothingIsWritten)
{
   ScopedTempWorkingDir workingDir;
   const std::string failure =
       SafeFileWrite("no-such-folder/out.txt", [](std::ostream& os) { os << "text"; });
   // The reason is the system's own text for a missing folder, with nothing added to it.
   EXPECT_EQ(failure, "No such file or directory");
   EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
   EXPECT_EQ(NbOtherFiles(""), 0);
}
