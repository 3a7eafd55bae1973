// The tag reader and writer: the exact text of written tags, what the
// reader makes of hand-written and odd tags, escaped attribute values, many
// attributes, and files cut at every byte.

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/QuilmoreException.h"
#include "refinable/IO.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"
#include "support/TimeLimit.h"
#include "support/XmlCheck.h"

using Quilmore::QuilmoreException;
using Quilmore::XMLQuilTag;

namespace
{
// Writes through a fresh stream with default format state, so comparisons see the exact characters
// of operator<< and nothing left over from another stream.
std::string WrittenText(const XMLQuilTag& tag)
{
   std::ostringstream os;
   os << tag;
   return os.str();
}

// A vector of pairs, not a map: comparing two lists also checks the order and would show a
// repeated name.
typedef std::vector<std::pair<std::string, std::string>> AttributeList;

// Goes through the indexed getters from 0 up to GetNbAttribute(), so a wrong count shows up as a
// list of the wrong length.
AttributeList AttributesOf(const XMLQuilTag& tag)
{
   AttributeList attributes;
   for (int i = 0; i < tag.GetNbAttribute(); ++i)
      attributes.emplace_back(tag.GetAttributeName(i), tag.GetAttributeValue(i));
   return attributes;
}

} // namespace

TEST(XMLQuilTagWriter, WritesStartEmptyAndEndTags)
{
   XMLQuilTag par("Par", false, false);
   EXPECT_EQ(WrittenText(par), "<Par>");
   XMLQuilTag emptyPar("Par", false, true);
   EXPECT_EQ(WrittenText(emptyPar), "<Par/>");
   par.AddAttribute("Name", "x");
   // Turns the tag that was just given an attribute into an end tag; the attribute stays in the
   // object and must not reach the text.
   par.SetIsEndTag(true);
   // The attributes of an end tag are not written.
   EXPECT_EQ(WrittenText(par), "</Par>");
}

TEST(XMLQuilTagWriter, WritesAttributesInOrder)
{
   XMLQuilTag option("Option", false, true);
   option.AddAttribute("Name", "Use Dynamical Occupancy Correction");
   option.AddAttribute("Choice", "1");
   option.AddAttribute("ChoiceName", "Yes");
   // The comparison fixes the layout too: one blank before an attribute, none around "=", none
   // before "/>".
   EXPECT_EQ(WrittenText(option), "<Option Name=\"Use Dynamical Occupancy Correction\" "
                                  "Choice=\"1\" ChoiceName=\"Yes\"/>");
   EXPECT_EQ(option.GetNbAttribute(), 3);
   EXPECT_FALSE(option.IsEndTag());
   EXPECT_TRUE(option.IsEmptyTag());
}

TEST(XMLQuilTagWriter, IgnoresFormatStateLeftOnTheStream)
{
   XMLQuilTag par("Par");
   par.AddAttribute("Min", "0.1");
   std::ostringstream os;
   os.setf(std::ios::fixed | std::ios::showpoint | std::ios::right);
   os.precision(3);
   // A width applies to the next formatted insertion. A writer that sent a lone "<" straight to
   // this stream would put 29 asterisks in front of it.
   os.width(30);
   os.fill('*');
   os << par;
   EXPECT_EQ(os.str(), "<Par Min=\"0.1\">");
}

TEST(XMLQuilTagReader, ReadsParElementAndStopsAtItsValue)
{
   std::istringstream is("<Par Refined=\"1\" Name=\"x\">0.5</Par>");
   XMLQuilTag start(is);
   EXPECT_EQ(start.GetName(), "Par");
   EXPECT_EQ(AttributesOf(start), (AttributeList{{"Refined", "1"}, {"Name", "x"}}));
   EXPECT_FALSE(start.IsEndTag());
   EXPECT_FALSE(start.IsEmptyTag());
   // The reader must consume the ">" and not a character more: the value is extracted from the
   // same stream right after the tag.
   EXPECT_EQ(is.peek(), '0');
   double value = 0;
   is >> value;
   // 0.5 has an exact binary form, so comparing doubles for equality is sound here.
   EXPECT_EQ(value, 0.5);
   // Extracting the number stopped at "<", which leaves the stream at the start of the end tag.
   XMLQuilTag end(is);
   EXPECT_EQ(end.GetName(), "Par");
   EXPECT_TRUE(end.IsEndTag());
   EXPECT_FALSE(end.IsEmptyTag());
   EXPECT_EQ(end.GetNbAttribute(), 0);
}

// Hand-written and odd tags: what the reader makes of each.
struct ReadCase
{
   // Becomes the last part of the test's name through the generator below, so it must be unique in
   // the list and hold only letters, digits and underscores.
   const char* label;
   const char* text;
   const char* name;
   bool isEndTag;
   bool isEmptyTag;
   AttributeList attributes;
};

// GoogleTest prints the parameter of a failed case with this. It has to stay in the namespace of
// ReadCase to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const ReadCase& c)
{
   return out << c.label << ": " << c.text;
}

class XMLQuilTagReadCases : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(XMLQuilTagReadCases, GivesNameFlagsAndAttributes)
{
   const ReadCase& c = GetParam();
   std::istringstream is(c.text);
   // Starts from a default-constructed tag and extracts into it, where most other tests construct
   // the tag from the stream.
   XMLQuilTag tag;
   is >> tag;
   EXPECT_EQ(tag.GetName(), c.name);
   EXPECT_EQ(tag.IsEndTag(), c.isEndTag);
   EXPECT_EQ(tag.IsEmptyTag(), c.isEmptyTag);
   EXPECT_EQ(AttributesOf(tag), c.attributes);
   // Several cases end right at the ">", and reading a tag that is the last thing in the input
   // must not count as a failed extraction.
   EXPECT_FALSE(is.fail());
}

// The entity cases fix decoding as a single pass over known, complete entities: "&foo;" and an
// "&amp" without its semicolon stay as they are, and "&amp;lt;" gives "&lt;", not "<".
INSTANTIATE_TEST_SUITE_P(
    HandWritten, XMLQuilTagReadCases,
    ::testing::Values(
        ReadCase{"EndTagWithBlanks", "< /Crystal >", "Crystal", true, false, {}},
        ReadCase{
            "BlankInsideValue", "<Option Name=\"a b\"/>", "Option", false, true, {{"Name", "a b"}}},
        ReadCase{"BlanksAroundEquals", "<Par Name = \"x\">", "Par", false, false, {{"Name", "x"}}},
        ReadCase{"TextAndLineEndsBefore",
                 "1.5\n  \n text <Crystal Name=\"c\">",
                 "Crystal",
                 false,
                 false,
                 {{"Name", "c"}}},
        // Only the blank separates inside a tag: a tab joins the name.
        ReadCase{"TabJoinsTheName", "<Par\tName=\"x\">", "Par\tName=\"x\"", false, false, {}},
        ReadCase{"LineEndInsideValue",
                 "<Par Name=\"a\nb>c\">",
                 "Par",
                 false,
                 false,
                 {{"Name", "a\nb>c"}}},
        ReadCase{"SeveralOpeningBrackets", "<< Par>", "Par", false, false, {}},
        ReadCase{"DoubledSlashOfEndTag", "<//Par>", "Par", true, false, {}},
        ReadCase{"EscapedValue",
                 "<Atom Name=\"&quot;&lt;Cu1&gt;&amp;&quot;\"/>",
                 "Atom",
                 false,
                 true,
                 {{"Name", "\"<Cu1>&\""}}},
        // Files written before values were escaped may hold a bare "&".
        ReadCase{"BareAmpersandStays",
                 "<Atom Name=\"A&B &foo; &amp\"/>",
                 "Atom",
                 false,
                 true,
                 {{"Name", "A&B &foo; &amp"}}},
        ReadCase{"EntityNotDecodedTwice",
                 "<Atom Name=\"&amp;lt;\"/>",
                 "Atom",
                 false,
                 true,
                 {{"Name", "&lt;"}}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.label); });

// Extracts three tags of different kinds into one object, so an attribute or flag that survives
// from the tag before shows up at once.
TEST(XMLQuilTagReader, ReadingAgainKeepsOnlyTheNewAttributes)
{
   std::istringstream is("<Par Refined=\"1\" Limited=\"0\" Name=\"x\"><Option Name=\"o\"/>");
   XMLQuilTag tag(is);
   ASSERT_EQ(tag.GetNbAttribute(), 3);
   is >> tag;
   EXPECT_EQ(tag.GetName(), "Option");
   EXPECT_TRUE(tag.IsEmptyTag());
   EXPECT_EQ(AttributesOf(tag), (AttributeList{{"Name", "o"}}));
   // The flags are those of the tag just read.
   std::istringstream endText("</Option>");
   endText >> tag;
   EXPECT_TRUE(tag.IsEndTag());
   EXPECT_FALSE(tag.IsEmptyTag());
   EXPECT_EQ(tag.GetNbAttribute(), 0);
}

// Running out of input between tags is not an exception. The old name stays while attributes and
// the empty flag are cleared, so a reading loop must test eof() and not the name.
TEST(XMLQuilTagReader, EndOfInputBeforeATagKeepsTheName)
{
   std::istringstream is("<Crystal Name=\"c\"/>\n  some text\n");
   XMLQuilTag tag(is);
   is >> tag;
   EXPECT_TRUE(is.eof());
   EXPECT_EQ(tag.GetName(), "Crystal");
   EXPECT_EQ(tag.GetNbAttribute(), 0);
   EXPECT_FALSE(tag.IsEmptyTag());
}

TEST(XMLQuilTagReader, RestoresTheStreamFlags)
{
   std::istringstream is("<Par Name=\"x\"> 2.5 </Par>");
   is.setf(std::ios::skipws | std::ios::hex);
   // Taken after hex is set: a reader that put back the default flags instead of the caller's
   // would fail the comparison.
   const std::ios::fmtflags before = is.flags();
   XMLQuilTag tag(is);
   EXPECT_EQ(is.flags(), before);
   is.unsetf(std::ios::hex);
   double value = 0;
   is >> value; // skips the blank: skip-whitespace is on again
   EXPECT_EQ(value, 2.5);
}

TEST(XMLQuilTagRoundTrip, NamesWithMarkupCharactersSurvive)
{
   // The text that already holds "&amp;" must be escaped again, to "&amp;amp;", or it would read
   // back as a bare "&".
   const std::vector<std::string> names = {"plain name",
                                           "a\"b",
                                           "<Par>",
                                           "x > y & z",
                                           "&amp; already escaped",
                                           "\"",
                                           "&",
                                           "",
                                           "</Crystal><Crystal Name=\"injected\">",
                                           "tab\tand\nline end"};
   for (const std::string& name : names)
   {
      XMLQuilTag written("Atom", false, true);
      written.AddAttribute("Name", name);
      // A second attribute shows that the value before it ended at the right quote, whatever that
      // value holds.
      written.AddAttribute("Next", "after");
      const std::string text = WrittenText(written);
      // No value can end early or open an element of its own.
      EXPECT_EQ(text.find('<', 1), std::string::npos) << text;
      // The extra element proves where the first read stops: if it ran past its own "/>", End
      // would not be the next name.
      std::istringstream is(text + "<End/>");
      const XMLQuilTag read(is);
      EXPECT_EQ(AttributesOf(read), AttributesOf(written)) << text;
      EXPECT_EQ(XMLQuilTag(is).GetName(), "End") << text;
   }
   XMLQuilTag escaped("Atom", false, true);
   escaped.AddAttribute("Name", "\"<&>\"");
   // Every character is expanded once. Replacing "&" after "<" would turn "&lt;" into "&amp;lt;".
   EXPECT_EQ(WrittenText(escaped), "<Atom Name=\"&quot;&lt;&amp;&gt;&quot;\"/>");
}

TEST(XMLQuilTagWriter, TabAndLineEndsAreCharacterReferences)
{
   // A parser turns a raw tab or line end in a value into a blank: only
   // references keep them.
   XMLQuilTag tag("Atom", false, true);
   tag.AddAttribute("Name", "a\tb\nc\rd");
   EXPECT_EQ(WrittenText(tag), "<Atom Name=\"a&#9;b&#10;c&#13;d\"/>");
   std::istringstream is(WrittenText(tag));
   // The reader has to decode the numeric references, not just the named entities, for the value
   // to come back.
   EXPECT_EQ(XMLQuilTag(is).GetAttributeValue(0), "a\tb\nc\rd");
}

// Bytes that an XML file cannot hold are written as U+FFFD, one console
// line per value; everything else, multi-byte characters included, stays.
TEST(XMLQuilTagWriter, BytesXMLCannotHoldBecomeReplacementCharacters)
{
   const std::string fffd = "\xEF\xBF\xBD";
   struct Case
   {
      const char* label;
      std::string raw;
      std::string written;
   };
   // Replacement goes byte by byte, not by sequence: the three bytes of a surrogate give three
   // U+FFFD. DEL stays, since XML 1.0 allows it. In new cases, mind that a \x escape swallows any
   // hex digits that follow it.
   const std::vector<Case> cases = {
       {"control byte", "a\x01z", "a" + fffd + "z"},
       {"escape and DEL", "\x1B[\x7F", fffd + "[\x7F"},
       {"cut two-byte character", "x\xC3", "x" + fffd},
       {"stray continuation byte", "\x80y", fffd + "y"},
       {"overlong slash", "\xC0\xAF", fffd + fffd},
       {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
       {"U+FFFE", "\xEF\xBF\xBE", fffd + fffd + fffd},
       {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
       {"accents and symbols", "\xC3\xA9\xC2\xB0\xC3\x85 \xE2\x82\xAC \xF0\x9F\x98\x80",
        "\xC3\xA9\xC2\xB0\xC3\x85 \xE2\x82\xAC \xF0\x9F\x98\x80"},
       {"a replacement character itself", fffd, fffd}};
   QuilmoreTest::TempDir directory;
   std::ofstream file(directory.file("tags.xml"), std::ios::binary);
   // An XML document needs a single root element, so the tags of all cases are wrapped in one.
   file << "<Tags>";
   for (const Case& c : cases)
   {
      XMLQuilTag tag("Atom", false, true);
      tag.AddAttribute("Name", c.raw);
      // A new capture for each case, opened before the tag is written, so the line count below
      // belongs to this value alone.
      QuilmoreTest::CaptureStdout console;
      const std::string text = WrittenText(tag);
      EXPECT_EQ(text, "<Atom Name=\"" + c.written + "\"/>") << c.label;
      // Derived from the case itself, so a U+FFFD already present in the raw value counts as
      // unchanged and must not be reported.
      const bool isReplaced = c.raw != c.written;
      EXPECT_EQ(console.lines().size(), isReplaced ? 1u : 0u) << c.label << ": " << console.text();
      if (isReplaced) EXPECT_NE(console.text().find("U+FFFD"), std::string::npos) << c.label;
      // What is written reads back as written, and writes the same again.
      std::istringstream is(text);
      const XMLQuilTag reread(is);
      EXPECT_EQ(reread.GetAttributeValue(0), c.written) << c.label;
      EXPECT_EQ(WrittenText(reread), text) << c.label;
      file << text;
   }
   file << "</Tags>";
   // Flushes the buffered text to disk; the check below opens the file by its path.
   file.close();
   EXPECT_TRUE(QuilmoreTest::IsWellFormedXml(directory.file("tags.xml")));
}

TEST(XMLQuilTagRoundTrip, TwentyFiveAttributes)
{
   XMLQuilTag written("Many", false, false);
   // Squares make the values distinct, so swapped or shifted attributes are noticed; the last is
   // A24 with 24 * 24 = 576.
   for (int i = 0; i < 25; ++i)
      written.AddAttribute("A" + std::to_string(i), "value " + std::to_string(i * i));
   ASSERT_EQ(written.GetNbAttribute(), 25);
   std::istringstream is(WrittenText(written));
   const XMLQuilTag read(is);
   EXPECT_EQ(read.GetNbAttribute(), 25);
   EXPECT_EQ(AttributesOf(read), AttributesOf(written));
   EXPECT_EQ(read.GetAttributeValue(24), "value 576");
}

TEST(XMLQuilTagErrors, AttributeIndexOutsideTheTagIsRefused)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   XMLQuilTag tag("Par");
   tag.AddAttribute("Name", "x");
   EXPECT_EQ(tag.GetAttributeName(0), "Name");
   // With one attribute only index 0 is valid: -1 lies below the range, 1 is the first index past
   // it, and 20 is well beyond.
   for (const int i : {-1, 1, 20})
   {
      EXPECT_THROW(tag.GetAttributeName(i), QuilmoreException) << i;
      EXPECT_THROW(tag.GetAttributeValue(i), QuilmoreException) << i;
   }
}

// A file cut at any byte: reading its tags in a loop ends, with the end of
// the input when the cut falls between tags, and with an error when it
// falls inside one; the tag read last is never half-filled.
TEST(XMLQuilTagErrors, FileCutAtEveryByteEndsWithEndOfInputOrError)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   // Values in this sample must not hold a raw "<" or ">", because the test below decides from the
   // last bracket alone whether a cut is inside a tag.
   const std::string sample = "<Crystal Name=\"Cu &amp; O\" SpaceGroup=\"P 1\">\n"
                              "  <Par Refined=\"1\" Limited=\"1\" Min=\"0.1\" Max=\"5\" "
                              "Name=\"Biso\">1.5</Par>\n"
                              "  <Option Name=\"o\" Choice=\"1\" ChoiceName=\"Yes\"/>\n"
                              "< /Crystal >\n";
   QuilmoreTest::RunWithTimeLimit(
       [&sample]()
       {
          // Runs from the empty prefix up to and including the whole text.
          for (std::string::size_type cut = 0; cut <= sample.size(); ++cut)
          {
             const std::string prefix = sample.substr(0, cut);
             const std::string::size_type lastOpen = prefix.rfind('<');
             const std::string::size_type lastClose = prefix.rfind('>');
             // A cut is inside a tag when the last "<" has no ">" after it. The first tag is 44
             // bytes long: a cut at 43 leaves it open and must throw, a cut at 44 closes it and
             // must end quietly.
             const bool cutInsideTag = lastOpen != std::string::npos &&
                                       (lastClose == std::string::npos || lastClose < lastOpen);
             std::istringstream is(prefix);
             XMLQuilTag tag;
             std::string lastCompleteName;
             bool threw = false;
             try
             {
                // The sample has five tags, so 100 reads are ample. The bound stops a reader that
                // returns without advancing, and the time limit covers one that never returns.
                for (int guard = 0; guard < 100; ++guard)
                {
                   is >> tag;
                   // Tested before the name is recorded, so a read that met the end does not
                   // count. This also requires that reading a tag does not look past its ">": at
                   // cut 44 the first read must leave eof() false.
                   if (is.eof()) break;
                   lastCompleteName = tag.GetName();
                }
             }
             catch (const QuilmoreException&)
             {
                threw = true;
             }
             EXPECT_EQ(threw, cutInsideTag) << "cut at byte " << cut;
             EXPECT_TRUE(is.eof()) << "cut at byte " << cut;
             // Holds after a throw as well: with the cut inside the Par start tag, the object
             // still says "Crystal" and has no attributes.
             EXPECT_EQ(tag.GetName(), lastCompleteName) << "cut at byte " << cut;
             EXPECT_EQ(tag.GetNbAttribute(), 0) << "cut at byte " << cut;
          }
       },
       "Reading a cut file");
}

TEST(XMLQuilTagErrors, CutInsideTagRestoresStreamFlags)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   std::istringstream is("<Par Name=\"x");
   const std::ios::fmtflags before = is.flags();
   XMLQuilTag tag;
   // The input ends within a quoted value, so the flags must be put back on the exception path
   // too, not just on a normal return.
   EXPECT_THROW(is >> tag, QuilmoreException);
   EXPECT_EQ(is.flags(), before);
}
