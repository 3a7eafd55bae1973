#ifndef QUILMORE_TESTS_SUPPORT_ARRAYERRORCHECK_H
#define QUILMORE_TESTS_SUPPORT_ARRAYERRORCHECK_H

// Checks an array error: the operation throws the int 0 after writing the
// given console lines (the allocation tracker's reports aside).
//    QuilmoreTest::ExpectArrayError([&] { vector(7); }, {"QuilVector::operator()(i): ..."});

#include "support/CaptureStdout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace QuilmoreTest
{
template <class Operation>
void ExpectArrayError(Operation operation, const std::vector<std::string>& expectedLines)
{
   CaptureStdout console;
   bool thrown = false;
   try
   {
      operation();
   }
   catch (int value)
   {
      thrown = true;
      EXPECT_EQ(value, 0);
   }
   EXPECT_TRUE(thrown) << "expected the int 0 after: "
                       << (expectedLines.empty() ? "" : expectedLines[0]);
   EXPECT_EQ(console.linesWithoutTracker(), expectedLines);
}

// The same for a one-line message.
template <class Operation> void ExpectArrayErrorLine(Operation operation, const std::string& line)
{
   ExpectArrayError(operation, std::vector<std::string>{line});
}
} // namespace QuilmoreTest

#endif
