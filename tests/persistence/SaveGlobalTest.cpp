/*
 * Checks what the whole-file save leaves on disk and on the console when no object exists, in
 * normal use and when writing fails. Each test first enters its own temporary directory, so
 * relative names such as "all.xml" land there and a listing of the directory reveals stray files.
 * The saved text is then matched against one pattern for the whole document. The failure tests
 * read the captured console as well, because a thrown error also attempts an emergency save in the
 * working directory. File size limit, debug level and locale are process-wide, so each test that
 * changes one puts it back.
 */
#include "persistence/IO.h"

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "support/CaptureStdout.h"
#include "support/DecimalCommaLocale.h"
#include "support/ErrorReportLines.h"
#include "support/TempDir.h"
#include "support/XmlCheck.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::FileContents;
using QuilmoreTest::ScopedTempWorkingDir;

namespace
{
// "<Quilmore Date="...">", a line end, and the end tag with no line end: an
// environment without objects.
const std::regex
    kEmptyEnvironment(R"(<Quilmore Date="(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)GMT">\n</Quilmore>)");

// Every field has a fixed width and the largest unit comes first, so comparing two of these
// strings as text compares the times. The "GMT" suffix is left out, as it is outside the pattern's
// capture group.
std::string UtcDate(std::time_t time)
{
   std::tm utc{};
   gmtime_r(&time, &utc);
   char text[32];
   std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &utc);
   return text;
}

void WriteFile(const std::string& fileName, const std::string& contents)
{
   std::ofstream file(fileName, std::ios::binary);
   file << contents;
}

// Limits the size of files this process may write, for the scope; writes
// beyond it fail instead of raising SIGXFSZ.
class ScopedFileSizeLimit
{
public:
   explicit ScopedFileSizeLimit(rlim_t bytes)
   {
      // Ignored before the limit drops, since the signal's default action would end the process at
      // the first oversized write.
      previousHandler = std::signal(SIGXFSZ, SIG_IGN);
      getrlimit(RLIMIT_FSIZE, &previous);
      rlimit limited = previous;
      // Only the soft limit changes: an unprivileged process may raise it again up to the hard
      // limit, which the destructor relies on.
      limited.rlim_cur = bytes;
      setrlimit(RLIMIT_FSIZE, &limited);
   }
   ~ScopedFileSizeLimit()
   {
      // Reverse order of the constructor: the limit is lifted while the signal is still ignored.
      setrlimit(RLIMIT_FSIZE, &previous);
      std::signal(SIGXFSZ, previousHandler);
   }

private:
   rlimit previous{};
   void (*previousHandler)(int) = nullptr;
};
} // namespace

TEST(XMLQuilFileSaveGlobal, EmptyEnvironmentIsTheRootElementAlone)
{
   ScopedTempWorkingDir workingDir;
   const std::string fileName = workingDir.file("all.xml");
   const std::time_t before = std::time(nullptr);
   XMLQuilFileSaveGlobal(fileName);
   const std::time_t after = std::time(nullptr);
   const std::string contents = FileContents(fileName);
   std::smatch match;
   ASSERT_TRUE(std::regex_match(contents, match, kEmptyEnvironment)) << contents;
   // The save's second lies between the two clock readings; the bounds are inclusive because all
   // three often fall in the same second.
   EXPECT_GE(match[1].str(), UtcDate(before));
   EXPECT_LE(match[1].str(), UtcDate(after));
   EXPECT_TRUE(QuilmoreTest::IsWellFormedXml(fileName));
   EXPECT_EQ(workingDir.entries(), std::vector<std::string>{"all.xml"});
}

TEST(XMLQuilFileSaveGlobal, ReplacesAnExistingFile)
{
   ScopedTempWorkingDir workingDir;
   // Far longer than the new document, so any old bytes left after it would break the full match.
   WriteFile("all.xml", std::string(10000, 'z'));
   XMLQuilFileSaveGlobal("all.xml");
   EXPECT_TRUE(std::regex_match(FileContents("all.xml"), kEmptyEnvironment));
   EXPECT_EQ(workingDir.entries(), std::vector<std::string>{"all.xml"});
}

TEST(XMLQuilFileSaveGlobal, FailedWriteKeepsTheGoodFileAndIsReported)
{
   ScopedTempWorkingDir workingDir;
   const std::string good = "<Quilmore Date=\"earlier\">\n</Quilmore>";
   // Written before the limit applies, as this text is itself longer than 8 bytes.
   WriteFile("all.xml", good);
   CaptureStdout console;
   bool refused = false;
   {
      // Too small for any document: every write of the save fails.
      ScopedFileSizeLimit limit(8);
      try
      {
         XMLQuilFileSaveGlobal("all.xml");
      }
      catch (const QuilmoreException&)
      {
         refused = true;
      }
   }
   EXPECT_TRUE(refused);
   EXPECT_EQ(FileContents("all.xml"), good);
   // The error's own emergency save hit the same limit; nothing half-written
   // is left behind.
   EXPECT_EQ(workingDir.entries(), std::vector<std::string>{"all.xml"});
   const std::vector<std::string> lines = console.linesWithoutTracker();
   ASSERT_GE(lines.size(), 2u);
   EXPECT_EQ(lines[0], QuilmoreTest::kExceptionThrownLine);
   // A prefix test: the rest of the temporary file's name is left open.
   EXPECT_EQ(lines[1].rfind("  Message: XMLQuilFileSaveGlobal(filename): could not save "
                            "\"all.xml\": write error in all.xml.saving-",
                            0),
             0u)
       << lines[1];
   EXPECT_EQ(lines.back(), QuilmoreTest::kEmergencySaveFailedLine);
}

// Unlike under the size limit, the emergency save can succeed here, because the working directory
// itself exists.
TEST(XMLQuilFileSaveGlobal, MissingDirectoryIsReported)
{
   ScopedTempWorkingDir workingDir;
   CaptureStdout console;
   EXPECT_THROW(XMLQuilFileSaveGlobal(workingDir.file("no-such-directory/all.xml")),
                QuilmoreException);
   const std::vector<std::string> lines = console.linesWithoutTracker();
   ASSERT_GE(lines.size(), 2u);
   EXPECT_NE(lines[1].find("No such file or directory"), std::string::npos) << lines[1];
   // Only the error's emergency save, in the working directory.
   const std::vector<std::string> entries = workingDir.entries();
   ASSERT_EQ(entries.size(), 1u);
   EXPECT_EQ(entries[0].rfind("Quilmore", 0), 0u);
}

TEST(XMLQuilFileSaveGlobal, DebugMessagesAtLevelFive)
{
   ScopedTempWorkingDir workingDir;
   const int savedLevel = gDebugLevel;
   const unsigned int savedIndent = gDebugIndent;
   gDebugLevel = 5;
   gDebugIndent = 0;
   CaptureStdout console;
   XMLQuilFileSaveGlobal("all.xml");
   // Restored before the assertions, since a failing ASSERT returns from the test at once.
   gDebugLevel = savedLevel;
   gDebugIndent = savedIndent;
   const std::vector<std::string> lines = console.linesWithoutTracker();
   ASSERT_EQ(lines.size(), 2u);
   EXPECT_TRUE(std::regex_match(
       lines[0], std::regex(R"(%DEBUG:5 <XMLQuilFileSaveGlobal\(filename\) \(at IO\.cpp,\d+\))")))
       << lines[0];
   EXPECT_TRUE(std::regex_match(
       lines[1],
       std::regex(R"(%DEBUG:5 \\XMLQuilFileSaveGlobal\(filename\):End> \(at IO\.cpp,\d+\))")))
       << lines[1];
}

TEST(XMLQuilFileSaveGlobal, DecimalCommaLocaleChangesNothingTheLibraryWrites)
{
   ScopedTempWorkingDir workingDir;
   const QuilmoreTest::ScopedDecimalCommaLocale commaLocale;
   {
      // The facet is in force for streams made now.
      std::ostringstream check;
      check << 1234.5;
      ASSERT_EQ(check.str(), "1.234,5");
   }
   XMLQuilFileSaveGlobal("all.xml");
   EXPECT_TRUE(std::regex_match(FileContents("all.xml"), kEmptyEnvironment));
   EXPECT_TRUE(QuilmoreTest::IsWellFormedXml("all.xml"));

   const int savedLevel = gDebugLevel;
   gDebugLevel = 0;
   CaptureStdout console;
   DebugMessage(0, "value " << 1234.5 << " count " << 123456);
   gDebugLevel = savedLevel;
   // With the locale's format the numbers would read 1.234,5 and 123.456.
   EXPECT_EQ(console.text().rfind("%DEBUG:0  value 1234.5 count 123456 (at ", 0), 0u)
       << console.text();
}

TEST(XMLQuilFileSaveGlobal, ConcurrentSavesToOneFileLeaveOneWholeDocument)
{
   ScopedTempWorkingDir workingDir;
   // An exception leaving this function would end the whole program, so all 40 saves must succeed.
   auto save = []
   {
      for (int i = 0; i < 20; ++i)
         XMLQuilFileSaveGlobal("all.xml");
   };
   std::thread first(save);
   std::thread second(save);
   first.join();
   second.join();
   // Read after both joins, so this judges the final state only, not what a reader might see
   // between saves.
   EXPECT_TRUE(std::regex_match(FileContents("all.xml"), kEmptyEnvironment));
   EXPECT_EQ(workingDir.entries(), std::vector<std::string>{"all.xml"});
}
