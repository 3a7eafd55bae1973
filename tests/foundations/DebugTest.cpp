/*
 * Checks the levelled debug messages, their indentation and source positions, and the replaceable
 * hook that informs the user. These work on process-wide variables: a message is written when
 * gDebugLevel is at most its own level, and entry and exit messages move gDebugIndent. The
 * DebugMessages fixture saves and restores that state, so each test may set it freely. Output is
 * read back through CaptureStdout and compared as text, and the last test writes from two threads
 * at once.
 */
#include "foundations/Debug.h"

#include "support/CaptureStdout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;

namespace
{
// Restores the process-wide message state after each test.
class DebugMessages : public ::testing::Test
{
protected:
   void SetUp() override
   {
      savedLevel = gDebugLevel;
      savedGlobalLevel = gDebugLevelGlobal;
      savedIndent = gDebugIndent;
      savedHook = gInformUser;
      // Expected texts count their leading spaces from depth 0.
      gDebugIndent = 0;
   }
   // Runs after a failed assertion too, so one failing test does not pass its level, depth or hook
   // on to the next.
   void TearDown() override
   {
      gDebugLevel = savedLevel;
      gDebugLevelGlobal = savedGlobalLevel;
      gDebugIndent = savedIndent;
      gInformUser = savedHook;
   }

   // "(at DebugTest.cpp,<line>)"
   static std::string At(int line) { return " (at DebugTest.cpp," + std::to_string(line) + ")"; }
   // An exit message closes its text with '>' before the position, which is the only difference
   // from At().
   static std::string LeaveAt(int line)
   {
      return "> (at DebugTest.cpp," + std::to_string(line) + ")";
   }

   int savedLevel = 0;
   int savedGlobalLevel = 0;
   unsigned int savedIndent = 0;
   InformUserFunction savedHook = nullptr;
};

// Counts calls of CountedValue(), which shows whether a message evaluated its operands.
int gEvaluations = 0;
int CountedValue()
{
   ++gEvaluations;
   return 42;
}
} // namespace

// Reads the values SetUp() saved, not the live ones. They are the program's start values only as
// long as tests that ran earlier have restored theirs.
TEST_F(DebugMessages, StartValues)
{
   EXPECT_EQ(savedGlobalLevel, 10);
   EXPECT_EQ(savedLevel, 10);
   EXPECT_EQ(savedHook, &InformUserToConsole);
}

TEST_F(DebugMessages, LevelTestWritesWhenLevelInForceIsAtMostTheMessageLevel)
{
   struct Case
   {
      int levelInForce;
      int messageLevel;
      bool written;
   };
   // The rule is levelInForce <= messageLevel: with 10 in force a message of level 8 is dropped,
   // while -1 lets level 0 through.
   const Case cases[] = {{10, 10, true}, {10, 8, false}, {-1, 0, true}, {-1, 10, true},
                         {0, 0, true},   {3, 2, false},  {3, 3, true},  {6, 5, false}};
   for (const Case& c : cases)
   {
      gDebugLevel = c.levelInForce;
      // A new capture for each case keeps the text of an earlier case out of the test for
      // emptiness.
      CaptureStdout console;
      DebugMessage(c.messageLevel, "Routine()");
      EXPECT_EQ(!console.text().empty(), c.written)
          << "level in force " << c.levelInForce << ", message level " << c.messageLevel;
   }
}

// A message reports the line it stands on, so __LINE__ has to be taken on that same line.
// Splitting such a line in two would make the expected position wrong, which is why formatting is
// switched off around it.
TEST_F(DebugMessages, ThreeFormsCharacterForCharacter)
{
   gDebugLevel = -1;
   CaptureStdout console;
   // clang-format off
   const int enterLine = __LINE__; DebugMessageEnter(2, "InvertMatrix()");
   const int plainLine = __LINE__; DebugMessage(1, "Finish solving from the upper triangular matrix...");
   const int leaveLine = __LINE__; DebugMessageLeave(2, "InvertMatrix()");
   // clang-format on
   const std::vector<std::string> expected = {
       "%DEBUG:2 <InvertMatrix()" + At(enterLine),
       "  %DEBUG:1  Finish solving from the upper triangular matrix..." + At(plainLine),
       "%DEBUG:2 \\InvertMatrix()" + LeaveAt(leaveLine)};
   EXPECT_EQ(console.lines(), expected);
   EXPECT_EQ(gDebugIndent, 0u);
}

// The message argument is a chain of << operands, so text and numbers mix freely: 3 and 5 come out
// as "(3->5)".
TEST_F(DebugMessages, ValuesFollowTheText)
{
   gDebugLevel = 0;
   CaptureStdout console;
   const long oldCount = 3;
   // clang-format off
   const int line = __LINE__; DebugMessage(0, "QuilVector<T>::resize():(" << oldCount << "->" << 5 << ").");
   // clang-format on
   EXPECT_EQ(console.text(), "%DEBUG:0  QuilVector<T>::resize():(3->5)." + At(line) + "\n");
}

// The depth is unsigned, so lowering it below 0 would wrap to a huge indentation. An exit without
// an entry must leave it at 0.
TEST_F(DebugMessages, ExitAtDepthZeroStaysAtZero)
{
   gDebugLevel = 10;
   CaptureStdout console;
   // clang-format off
   const int line = __LINE__; DebugMessageLeave(10, "Routine()");
   // clang-format on
   EXPECT_EQ(console.text(), "%DEBUG:10 \\Routine()" + LeaveAt(line) + "\n");
   EXPECT_EQ(gDebugIndent, 0u);
}

// With 6 in force both level 5 messages are dropped, and a dropped entry or exit must not move the
// depth either.
TEST_F(DebugMessages, SkippedEntryChangesNothing)
{
   gDebugLevel = 6;
   gDebugIndent = 2;
   CaptureStdout console;
   DebugMessageEnter(5, "Routine()");
   DebugMessageLeave(5, "Routine()");
   EXPECT_EQ(console.text(), "");
   EXPECT_EQ(gDebugIndent, 2u);
}

// With 4 in force the entry at level 5 is written and raises the depth to 1, but the exit at level
// 3 is dropped and does not lower it. An entry and its exit therefore need the same level to
// balance.
TEST_F(DebugMessages, DepthStaysRaisedWhenOnlyTheEntryIsWritten)
{
   gDebugLevel = 4;
   CaptureStdout console;
   DebugMessageEnter(5, "Routine()");
   DebugMessageLeave(3, "Routine()");
   EXPECT_EQ(gDebugIndent, 1u);
   EXPECT_EQ(console.lines().size(), 1u);
}

// Each depth adds two spaces. An entry is written before the depth rises and an exit after it
// falls, so both stand in the same column: Inner() at two spaces, its contents at four.
TEST_F(DebugMessages, NestedPairsIndentTheirContents)
{
   gDebugLevel = -1;
   CaptureStdout console;
   DebugMessageEnter(3, "Outer()");
   DebugMessageEnter(3, "Inner()");
   DebugMessage(3, "inside");
   DebugMessageLeave(3, "Inner()");
   DebugMessageLeave(3, "Outer()");
   const std::vector<std::string> lines = console.lines();
   ASSERT_EQ(lines.size(), 5u);
   // rfind(text, 0) == 0 tests for a prefix, which leaves the position at the end of the line out
   // of the comparison.
   EXPECT_EQ(lines[0].rfind("%DEBUG:3 <Outer()", 0), 0u);
   EXPECT_EQ(lines[1].rfind("  %DEBUG:3 <Inner()", 0), 0u);
   EXPECT_EQ(lines[2].rfind("    %DEBUG:3  inside", 0), 0u);
   EXPECT_EQ(lines[3].rfind("  %DEBUG:3 \\Inner()> (at ", 0), 0u);
   EXPECT_EQ(lines[4].rfind("%DEBUG:3 \\Outer()> (at ", 0), 0u);
}

// The indentation is written once, ahead of the message. Line ends inside the values are passed
// through, so later rows start at column 0 and the position lands on a line of its own.
TEST_F(DebugMessages, MultiLineValuesIndentOnlyTheFirstLine)
{
   gDebugLevel = 1;
   gDebugIndent = 1;
   CaptureStdout console;
   // clang-format off
   const int line = __LINE__; DebugMessage(1, "->Matrix to invert :" << std::endl << "row 0" << std::endl << "row 1" << std::endl);
   // clang-format on
   EXPECT_EQ(console.text(), "  %DEBUG:1  ->Matrix to invert :\nrow 0\nrow 1\n" + At(line) + "\n");
}

// The level is tested before the operands are evaluated, so a costly value costs nothing when its
// message is dropped. It also means that an operand must not have side effects the program relies
// on.
TEST_F(DebugMessages, SkippedMessageDoesNotEvaluateItsValues)
{
   gDebugLevel = 10;
   gEvaluations = 0;
   CaptureStdout console;
   DebugMessage(3, "value " << CountedValue());
   DebugMessageEnter(3, "value " << CountedValue());
   DebugMessageLeave(3, "value " << CountedValue());
   EXPECT_EQ(gEvaluations, 0);
   EXPECT_EQ(console.text(), "");
   // The counterpart: a written message evaluates its value exactly once.
   DebugMessage(10, "value " << CountedValue());
   EXPECT_EQ(gEvaluations, 1);
   EXPECT_NE(console.text().find("value 42"), std::string::npos);
}

// The preprocessor splits macro arguments at the comma in pair<int, int>, which angle brackets do
// not protect, so the macro has to accept the pieces and join them again.
TEST_F(DebugMessages, TemplateArgumentsWithCommasPassThrough)
{
   gDebugLevel = 0;
   CaptureStdout console;
   DebugMessage(0, "pair " << std::pair<int, int>(1, 2).second);
   EXPECT_EQ(console.text().rfind("%DEBUG:0  pair 2 (at DebugTest.cpp,", 0), 0u);
}

TEST_F(DebugMessages, InformUserWritesTheTextAndALineEnd)
{
   CaptureStdout console;
   gInformUser("Initializing spacegroup: P 21/c");
   gInformUser("");
   EXPECT_EQ(console.text(), "Initializing spacegroup: P 21/c\n\n");
}

namespace
{
// Kept at namespace scope because RecordingHook is a plain function and cannot capture a local
// variable.
std::vector<std::string> gHookTexts;
void RecordingHook(const std::string& message)
{
   gHookTexts.push_back(message);
}
} // namespace

TEST_F(DebugMessages, InformUserHookCanBeReplaced)
{
   // Needed when the test runs more than once in a process, since the texts outlive the test.
   gHookTexts.clear();
   gInformUser = RecordingHook;
   CaptureStdout console;
   gInformUser("to the status bar");
   EXPECT_EQ(console.text(), "");
   EXPECT_EQ(gHookTexts, std::vector<std::string>{"to the status bar"});
}

// Each pass writes the same text in three ways from each thread. A line broken or merged by the
// other thread would change either the total or the count of one of the two expected texts.
TEST_F(DebugMessages, LinesOfTwoThreadsNeverInterleave)
{
   gDebugLevel = 0;
   constexpr int nbLinesPerThread = 2000;
   const std::string longText(200, 'x');
   CaptureStdout console;
   auto writer = [&](char mark)
   {
      // The text is 250 characters long, 50 of them naming the thread, so a mixture of both
      // threads is visible in the comparison.
      const std::string line = std::string(50, mark) + longText;
      for (int i = 0; i < nbLinesPerThread; ++i)
      {
         WriteConsoleLine(line);
         gInformUser(line);
         DebugMessage(0, line);
      }
   };
   std::thread first(writer, 'a');
   std::thread second(writer, 'b');
   // Both threads must end before the console is read and before the locals they use by reference
   // go away.
   first.join();
   second.join();
   std::multiset<std::string> seen;
   for (std::string line : console.lines())
   {
      const std::string::size_type atPosition = line.find(" (at DebugTest.cpp,");
      // Cuts the 10 characters of "%DEBUG:0  " and the trailing position, so that a debug line
      // equals the plain text and can be counted with it.
      if (line.rfind("%DEBUG:0  ", 0) == 0 && atPosition != std::string::npos)
         line = line.substr(10, atPosition - 10);
      seen.insert(line);
   }
   // Two threads times three lines times 2000 passes gives 12000 lines, 6000 for each mark.
   EXPECT_EQ(seen.size(), 6u * nbLinesPerThread);
   EXPECT_EQ(seen.count(std::string(50, 'a') + longText), 3u * nbLinesPerThread);
   EXPECT_EQ(seen.count(std::string(50, 'b') + longText), 3u * nbLinesPerThread);
}
