// The helpers every element reader and writer shares: attribute lookup,
// the text between tags, words, numbers and indentation.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "refinable/IO.h"
#include "support/CaptureStdout.h"
#include "support/TestSeed.h"

using namespace Quilmore;

TEST(XMLTextHelpers, AttributeLookupTakesTheFirstOfThatName)
{
   std::istringstream is("<Obj Name=\"first\" Type=\"a&amp;b\" Name=\"second\"/>");
   XMLQuilTag tag(is);
   std::string value = "unchanged";
   EXPECT_TRUE(tag.FindAttribute("Name", value));
   EXPECT_EQ(value, "first");
   EXPECT_EQ(tag.GetAttributeValueOrEmpty("Type"), "a&b");
   EXPECT_FALSE(tag.FindAttribute("Weight", value));
   EXPECT_EQ(value, "first");
   EXPECT_EQ(tag.GetAttributeValueOrEmpty("Weight"), "");
}

TEST(XMLTextHelpers, TextBeforeTheNextTag)
{
   std::istringstream is("\n    \t 1.5 2.5\n<next/>");
   std::string text;
   ASSERT_TRUE(ReadTextBeforeNextTag(is, text));
   EXPECT_EQ(text, "1.5 2.5\n");
   EXPECT_EQ(is.peek(), '<');
   ASSERT_TRUE(ReadTextBeforeNextTag(is, text));
   EXPECT_EQ(text, "");

   // Only the first 128 characters are kept; the rest is read over.
   std::istringstream longText(std::string(300, '7') + "<end>");
   ASSERT_TRUE(ReadTextBeforeNextTag(longText, text));
   EXPECT_EQ(text, std::string(128, '7'));
   EXPECT_EQ(longText.peek(), '<');

   std::istringstream cut("  3.25 ");
   EXPECT_FALSE(ReadTextBeforeNextTag(cut, text));
   EXPECT_EQ(text, "3.25 ");
}

TEST(XMLTextHelpers, WordsAndBlanks)
{
   EXPECT_EQ(SplitXMLWords(" 1 0.5\t\r\n  x "), (std::vector<std::string>{"1", "0.5", "x"}));
   EXPECT_TRUE(SplitXMLWords(" \n\t").empty());
   EXPECT_EQ(SplitXMLWords("one"), std::vector<std::string>{"one"});
   for (const char c : {' ', '\t', '\n', '\r'})
      EXPECT_TRUE(IsXMLBlank(c));
   for (const char c : {'\v', '\f', 'a', '0', '<'})
      EXPECT_FALSE(IsXMLBlank(c)) << static_cast<int>(c);
}

TEST(XMLTextHelpers, NotANumberReportIsOneLine)
{
   QuilmoreTest::CaptureStdout console;
   ReportXMLNotANumber("Reader():obj", "the value", "  12 \n oops\n", "it is left unchanged");
   EXPECT_EQ(console.text(),
             "Reader():obj: the value \"12   oops\" is not a number; it is left unchanged\n");
}

TEST(XMLTextHelpers, IndentationIsTwoBlanksPerLevel)
{
   std::ostringstream os;
   WriteXMLIndentation(os, 3);
   WriteXMLIndentation(os, -1);
   EXPECT_EQ(os.str(), "      ");
}

// A number is written as a default stream writes it whenever those 6
// significant digits give the value back, and with just enough digits
// otherwise; it always reads back to the same float.
TEST(XMLTextHelpers, NumbersAreTheDefaultStreamFormatWithEnoughDigits)
{
   EXPECT_EQ(FormatXMLNumber(0.1f), "0.1");
   EXPECT_EQ(FormatXMLNumber(0.0001f), "0.0001");
   EXPECT_EQ(FormatXMLNumber(0.000001f), "1e-06");
   EXPECT_EQ(FormatXMLNumber(8), "8");
   EXPECT_EQ(FormatXMLNumber(1234567), "1234567");
   EXPECT_EQ(FormatXMLNumber(-2.5e30f), "-2.5e+30");
   // 2 pi in degrees: "360" reads back one float step below 2 pi.
   EXPECT_EQ(FormatXMLNumber(6.28318530718f, 57.29578f), "360.00001");

   const unsigned int seed = QuilmoreTest::TestSeed("NumbersAreTheDefaultStreamFormat");
   std::mt19937 random(seed);
   std::uniform_int_distribution<std::uint32_t> bits;
   for (int i = 0; i < 20000; ++i)
   {
      const std::uint32_t pattern = bits(random);
      float value = 0;
      std::memcpy(&value, &pattern, sizeof(value));
      if (!std::isfinite(value)) continue;
      const std::string text = FormatXMLNumber(value);
      float readBack = 0;
      ASSERT_TRUE(ParseXMLNumber(text, readBack)) << text;
      ASSERT_EQ(readBack, value) << text;
      std::ostringstream stream;
      stream << static_cast<double>(value);
      float fromStream = 0;
      if (ParseXMLNumber(stream.str(), fromStream) && fromStream == value)
         ASSERT_EQ(text, stream.str());
   }
}
