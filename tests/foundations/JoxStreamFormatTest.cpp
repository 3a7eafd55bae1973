/*
 * Checks the helpers that lay out numbers, strings and columns of vectors on an output stream.
 * Written() sends a formatter object to a new string stream, and the tests compare the result
 * character by character, trailing spaces included. Some tests write to a stream of their own
 * instead, to see which settings FormatFloat leaves behind or what was written before a failure.
 * The column formatters also send debug messages to the console, so the fixture restores
 * gDebugLevel after each test.
 */
#include "foundations/JoxStreamFormat.h"

#include "support/CaptureStdout.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;

namespace
{
template <class T> QuilVector<T> MakeVector(const std::vector<T>& values)
{
   QuilVector<T> vector(static_cast<long>(values.size()));
   for (long i = 0; i < vector.elementCount(); ++i)
      vector(i) = values[i];
   return vector;
}

// A new stream for each call keeps the flags and precision set by one formatter from reaching the
// next.
template <class Formatted> std::string Written(const Formatted& formatted)
{
   std::ostringstream text;
   text << formatted;
   return text.str();
}

class Formatters : public ::testing::Test
{
protected:
   void SetUp() override { savedLevel = gDebugLevel; }
   void TearDown() override { gDebugLevel = savedLevel; }
   int savedLevel = 0;
};
} // namespace

TEST_F(Formatters, FormatFloatLayout)
{
   struct Case
   {
      REAL value;
      int width, precision;
      const char* expected;
   };
   // A space follows the field and is not part of its width: 1.5 fills 10 characters and the
   // string has 11. 0.00004 rounds to zero at four decimals.
   const Case cases[] = {{1.5f, 10, 4, "    1.5000 "},
                         {1234567.0f, 10, 4, "1234567.0000 "}, // the width is a minimum
                         {12.0f, 10, 0, "       12. "},        // the point is always shown
                         {-2.5f, 10, 4, "   -2.5000 "},
                         {0.00004f, 12, 4, "      0.0000 "}};
   for (const Case& c : cases)
      EXPECT_EQ(Written(FormatFloat(c.value, c.width, c.precision)), c.expected) << c.value;
}

// A stream resets its width after each formatted output but keeps its flags and precision. The
// plain 2.25f therefore prints with four decimals and without padding.
TEST_F(Formatters, FormatFloatFlagsAndPrecisionStaySetButNotTheWidth)
{
   std::ostringstream text;
   text << FormatFloat(1.5f, 10, 4) << 2.25f << "|" << 3.0;
   EXPECT_EQ(text.str(), "    1.5000 2.2500|3.0000");
}

// With precision 0, "3." shows that the decimal point flag is still set, and "ab" in a field of 5
// shows that right adjustment is too.
TEST_F(Formatters, FormatFloatLeavesRightAdjustmentAndTheDecimalPointOnTheStream)
{
   std::ostringstream text;
   text << FormatFloat(1.0f, 4, 0) << 3.0f << "|";
   text.width(5);
   text << "ab";
   EXPECT_EQ(text.str(), "  1. 3.|   ab");
}

TEST_F(Formatters, FormatFloatIsFixedAndRightAdjustedWhateverTheStreamHeld)
{
   std::ostringstream scientific;
   // Setting the fixed and right flags without clearing their groups would leave scientific and
   // left set beside them.
   scientific << std::scientific << std::left << FormatFloat(1.5f, 10, 4);
   EXPECT_EQ(scientific.str(), "    1.5000 ");
   std::ostringstream hexadecimalBefore;
   // Fixed and scientific set together select hexadecimal floating-point output, so FormatFloat
   // must replace the whole group to print 0.25.
   hexadecimalBefore.setf(std::ios::fixed | std::ios::scientific);
   hexadecimalBefore << FormatFloat(0.25f, 8, 2);
   EXPECT_EQ(hexadecimalBefore.str(), "    0.25 ");
}

// Unlike FormatFloat, the width is exact here: longer text is cut, and no space is added after the
// field.
TEST_F(Formatters, FormatStringPadsOrCuts)
{
   EXPECT_EQ(Written(FormatString("abc", 6)), "abc   ");
   EXPECT_EQ(Written(FormatString("abcdefgh", 6)), "abcdef");
   EXPECT_EQ(Written(FormatString("", 3)), "   ");
   EXPECT_EQ(Written(FormatString("exact", 5)), "exact");
}

TEST_F(Formatters, FormatVertVectorColumns)
{
   // With 10 in force the formatter's own messages, at levels 3 and 2, stay off the console.
   gDebugLevel = 10;
   const QuilVector<REAL> a = MakeVector<REAL>({1, 2, 3});
   const QuilVector<REAL> b = MakeVector<REAL>({-0.5f, 10, 100.25f});
   EXPECT_EQ(Written(FormatVertVector<REAL>(a, b, 10, 4)), "    1.0000    -0.5000 \n"
                                                           "    2.0000    10.0000 \n"
                                                           "    3.0000   100.2500 \n");
   // This form takes an array and its length, 2 here, and writes the first vector followed by each
   // element of the array as a column.
   const QuilVector<REAL> others[2] = {b, a};
   EXPECT_EQ(Written(FormatVertVector<REAL>(a, others, 2, 6, 1)), "   1.0   -0.5    1.0 \n"
                                                                  "   2.0   10.0    2.0 \n"
                                                                  "   3.0  100.2    3.0 \n");
   // Both -0.5 with no decimals and 100.25 with one decimal above are exact ties in binary; the
   // expected texts round them to the even digit, "-0." and "100.2".
   EXPECT_EQ(Written(FormatVertVector<REAL>(a, b, a, b, a, 5, 0)),
             "   1.   -0.    1.   -0.    1. \n"
             "   2.   10.    2.   10.    2. \n"
             "   3.  100.    3.  100.    3. \n");
   const QuilVector<long> counts = MakeVector<long>({1, -20});
   const QuilVector<long> more = MakeVector<long>({300, 4});
   // The precision does not show for integers; only the width of 6 and the space after it do.
   EXPECT_EQ(Written(FormatVertVector<long>(counts, more, 6, 2)), "     1    300 \n"
                                                                  "   -20      4 \n");
}

// The first vector sets the number of rows, so an empty one gives no rows although the other has
// an element. The debug messages go to the console and not into the formatted text.
TEST_F(Formatters, FormatVertVectorOfAnEmptyFirstVectorWritesOnlyItsDebugMessages)
{
   const QuilVector<REAL> empty;
   const QuilVector<REAL> other = MakeVector<REAL>({1});
   gDebugLevel = 2;
   CaptureStdout console;
   EXPECT_EQ(Written(FormatVertVector<REAL>(empty, other, 10, 4)), "");
   const std::vector<std::string> lines = console.linesWithoutTracker();
   ASSERT_EQ(lines.size(), 2u);
   EXPECT_EQ(lines[0].rfind("%DEBUG:3  ostream& operator<<(os,FormatVertVector<T>) (at ", 0), 0u);
   EXPECT_EQ(lines[1].rfind("%DEBUG:2  ostream& operator<<(os,FormatVertVector<T>):End (at ", 0),
             0u);
}

// Lengths are not compared beforehand. Row 0 is complete, row 1 gets its first column, and reading
// element 1 of the shorter vector then throws, so a caller may be left with a partial row on its
// stream.
TEST_F(Formatters, FormatVertVectorFailsOnAShorterVectorAfterTheRowsItCouldWrite)
{
   const QuilVector<REAL> a = MakeVector<REAL>({1, 2});
   const QuilVector<REAL> shorter = MakeVector<REAL>({3});
   std::ostringstream text;
   CaptureStdout console;
   int thrown = -1;
   try
   {
      text << FormatVertVector<REAL>(a, shorter, 4, 1);
   }
   catch (int value)
   {
      thrown = value;
   }
   EXPECT_EQ(thrown, 0);
   EXPECT_EQ(text.str(), " 1.0  3.0 \n 2.0 ");
   EXPECT_EQ(console.linesWithoutTracker(),
             std::vector<std::string>{
                 "QuilVector::operator()(i): Tried to access an element out of bounds :1"});
}

// Indices are converted to integers by truncation toward zero, so 0.9 and -0.7 both print as 0.
// They take fields of 8, whatever width is passed for the values.
TEST_F(Formatters, ReflectionRows)
{
   const QuilVector<REAL> h = MakeVector<REAL>({-1.0f, 3.0f});
   const QuilVector<REAL> k = MakeVector<REAL>({2.0f, -0.7f});
   const QuilVector<REAL> l = MakeVector<REAL>({0.9f, 12.0f});
   const QuilVector<REAL> v = MakeVector<REAL>({1.5f, 20});
   const std::string row0Indices = "      -1        2        0 ";
   const std::string row1Indices = "       3        0       12 ";
   const std::string values0 = "      1.5000 ";
   const std::string values1 = "     20.0000 ";
   // Builds the expected two rows for a given number of value columns. The same vector v fills
   // each column, so the overloads are told apart by how many columns they write, not by their
   // order.
   auto rows = [&](int nbValues)
   {
      std::string first = row0Indices, second = row1Indices;
      for (int i = 0; i < nbValues; ++i)
      {
         first += values0;
         second += values1;
      }
      return first + "\n" + second + "\n";
   };
   EXPECT_EQ(Written(FormatVertVectorHKLFloats<REAL>(h, k, l, v, v, v, 12, 4)), rows(3));
   EXPECT_EQ(Written(FormatVertVectorHKLFloats<REAL>(h, k, l, v, v, v, v, v, 12, 4)), rows(5));
   EXPECT_EQ(Written(FormatVertVectorHKLFloats<REAL>(h, k, l, v, v, v, v, v, v, 12, 4)), rows(6));
   EXPECT_EQ(Written(FormatVertVectorHKLFloats<REAL>(h, k, l, v, v, v, v, v, v, v, v, v, 12, 4)),
             rows(9));
}
