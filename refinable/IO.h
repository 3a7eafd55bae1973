#ifndef QUILMORE_REFINABLE_IO_H
#define QUILMORE_REFINABLE_IO_H

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace Quilmore
{
// One XML tag (start tag, end tag or empty-element tag) with its
// attributes. The files of the system are read and written one tag at a
// time through it; the text between tags (a parameter's value, the numbers
// of a list) is the caller's business, written and read before or after
// the tags.
//
// The writer escapes the characters " < > & of attribute values as
// &quot; &lt; &gt; &amp;, and the tab, line feed and carriage return as
// &#9; &#10; &#13;, and the reader turns those seven back, so that any name
// typed by the user survives a round trip; a file without such characters
// reads and writes exactly as before. Bytes that an XML file cannot hold
// (other control bytes, invalid UTF-8) are written as U+FFFD, with a
// console line: a name is never refused. The reader understands
// what the writer produces: attributes in double quotes, no comments, no
// declarations or processing instructions, and only the blank counts as
// white space inside a tag.
class XMLQuilTag
{
public:
   // No name, neither end nor empty, no attributes.
   XMLQuilTag();
   // Reads the next tag from the stream (see operator>>).
   explicit XMLQuilTag(std::istream& is);
   // A tag to be written, with no attributes.
   explicit XMLQuilTag(const std::string& name, const bool isEndTag = false,
                       const bool isEmptyTag = false);
   ~XMLQuilTag();

   const std::string& GetName() const;
   int GetNbAttribute() const;
   // Appends an attribute; a tag holds any number of them.
   void AddAttribute(const std::string& attName, const std::string& attValue);
   // Attribute i, 0 to GetNbAttribute()-1, in the order of the tag; the
   // value is the unescaped text. Another index throws QuilmoreException.
   const std::string& GetAttributeName(const int i) const;
   const std::string& GetAttributeValue(const int i) const;
   // The value of the first attribute of that name: true and value set, or
   // false and value unchanged when the tag has none.
   bool FindAttribute(const std::string& attName, std::string& value) const;
   // The same, with an empty text for a missing attribute.
   std::string GetAttributeValueOrEmpty(const std::string& attName) const;
   // Writers build a start tag, write it, set the end-tag flag and write the
   // same object again to close the element.
   void SetIsEndTag(const bool isEndTag);
   bool IsEndTag() const;
   bool IsEmptyTag() const;

private:
   // The tag as the writer puts it in a file: "</name>" for an end tag,
   // else "<name", then ' att="value"' for each attribute, then "/>" or ">".
   std::string ToXMLText() const;
   // Reads the next tag from the stream, in place of what the tag held.
   // Text before the "<" is skipped. At the end of the input before a "<"
   // the tag keeps its name, holds no attributes and the stream shows its
   // end-of-file state. An input that ends inside a tag (a cut file) throws
   // QuilmoreException naming the problem; the tag is then as at the end of
   // the input.
   void ReadFrom(std::istream& is);

   friend std::ostream& operator<<(std::ostream& os, const XMLQuilTag& tag);
   friend std::istream& operator>>(std::istream& is, XMLQuilTag& tag);

   void CheckAttributeIndex(const int i, const char* operation) const;

   std::string mName;
   bool mIsEndTag;
   bool mIsEmptyTag;
   std::vector<std::string> mAttributeNames;
   std::vector<std::string> mAttributeValues;
};

// Writes the tag (no indentation, no line end); whatever format flags or
// width an earlier formatter left on the stream, the tag text is the same.
std::ostream& operator<<(std::ostream& os, const XMLQuilTag& tag);
// Reads the next tag into the object (XMLQuilTag::ReadFrom).
std::istream& operator>>(std::istream& is, XMLQuilTag& tag);

//----------------------------------------------------------------------
// The text between the tags, as every element reader and writer handles
// it. Numbers are converted here, never through the file stream, so that
// neither the stream's locale nor its format flags change a file.

// A number read from an XML file: the classic "C" form with nothing but
// blanks and line ends around it (one leading "+" allowed); a floating-point
// number must be finite. False, with value unchanged, otherwise.
bool ParseXMLNumber(const std::string& text, float& value);
bool ParseXMLNumber(const std::string& text, double& value);
bool ParseXMLNumber(const std::string& text, int& value);
bool ParseXMLNumber(const std::string& text, long& value);
// The same for the characters first to last, without making a string: the
// lists of the object file hold many thousands of numbers.
bool ParseXMLNumber(const char* first, const char* last, float& value);
bool ParseXMLNumber(const char* first, const char* last, double& value);
bool ParseXMLNumber(const char* first, const char* last, long& value);

// The text of a number in a file: internal x humanScale in the stream's
// default format with the fewest significant digits, from the 6 of a
// default stream up, that read back to exactly the same internal value
// (the value divided by humanScale in double): 0.1 stays "0.1", and no
// value is changed by a save and a load. Whatever the stream's flags.
std::string FormatXMLNumber(float internal, float humanScale = 1);
// The same rule for any conversion: the text of value with the fewest
// significant digits, from 6 up, for which readsBack(text) holds, where
// readsBack is the reader's own conversion compared with the stored value
// (a distance read back and squared, say). When no text up to 17 digits
// passes (a value that is not a number), the 17-digit text is given.
std::string ShortestXMLNumberText(double value,
                                  const std::function<bool(const std::string&)>& readsBack);

// True when the text is XML characters only, in well-formed UTF-8: what the
// tag writer puts in a file unchanged. A symbol that is not (a NUL byte, a
// control byte) cannot be one the user typed, nor be written back.
bool IsXMLText(const std::string& text);

// The blanks of the text between tags: blank, tab and the line ends.
bool IsXMLBlank(char c);
// The words of a text, separated by blanks.
std::vector<std::string> SplitXMLWords(const std::string& text);

// An element's text: everything up to the next "<", which is left in the
// stream for the tag that follows. The blanks before the text are dropped
// (a hand-edited file may indent it deeply), and only the first 128
// characters are kept (more than any number needs). False when the input
// ends before a "<": the file is cut.
bool ReadTextBeforeNextTag(std::istream& is, std::string& text);

// One console line "where: what "text" is not a number; consequence", with
// the text's blanks and line ends around it dropped and those inside it
// shown as blanks.
void ReportXMLNotANumber(const std::string& where, const std::string& what, const std::string& text,
                         const std::string& consequence);

// Two blanks per level of depth, the indentation of an element's line.
void WriteXMLIndentation(std::ostream& os, int depth);

} // namespace Quilmore

#endif
