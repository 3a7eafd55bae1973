/*
 * Reads a list element row by row, keeping the words of the current row as text until a caller
 * asks for a column as a number. NextRow must have returned true before a column is read, and the
 * next call overwrites the words. It peeks at the stream's buffer and leaves the "<" there, so
 * that the element reader can then read the end tag whole. Failures end in RefuseRow or ThrowCut.
 */
#include "persistence/XMLRowListReader.h"

#include <istream>

#include "persistence/XMLDegrees.h"
#include "persistence/XMLElementReader.h"
#include "refinable/IO.h"

namespace Quilmore
{
namespace
{
// No number of the files needs more; a longer word is not a number.
constexpr std::string::size_type kMaxWordLength = 64;
constexpr int kEndOfInput = -1;
} // namespace

// An empty element leaves the buffer null, so the first NextRow returns false and reads nothing.
XMLRowListReader::XMLRowListReader(std::istream& is, const XMLQuilTag& listTag,
                                   const XMLElementReader& element, const int nbColumns)
    : mStream(is), mBuffer(listTag.IsEmptyTag() || !is.good() ? nullptr : is.rdbuf()),
      mElement(element), mListName(listTag.GetName()), mNbColumns(nbColumns), mNbRow(0),
      mWords(static_cast<std::size_t>(nbColumns))
{
}

int XMLRowListReader::SkipBlanks()
{
   for (;;)
   {
      const std::istream::int_type next = mBuffer->sgetc();
      if (std::istream::traits_type::eq_int_type(next, std::istream::traits_type::eof()))
         return kEndOfInput;
      const char c = std::istream::traits_type::to_char_type(next);
      // The cast keeps a byte 0xFF at 255, apart from the -1 that means end of input.
      if (!IsXMLBlank(c)) return static_cast<unsigned char>(c);
      mBuffer->sbumpc();
   }
}

void XMLRowListReader::ReadWord(const int c)
{
   std::string& word = mWords[static_cast<std::size_t>(c)];
   word.clear();
   bool isTooLong = false;
   for (;;)
   {
      const std::istream::int_type next = mBuffer->sgetc();
      if (std::istream::traits_type::eq_int_type(next, std::istream::traits_type::eof())) break;
      const char character = std::istream::traits_type::to_char_type(next);
      if (IsXMLBlank(character) || character == '<') break;
      mBuffer->sbumpc();
      // The excess is still taken from the buffer, or it would be read as the next column.
      if (word.size() < kMaxWordLength)
         word += character;
      else
         isTooLong = true;
   }
   // The dots make ParseXMLNumber fail: 70 digits become 64 and "...", not a wrong shorter number.
   if (isTooLong) word += "...";
}

bool XMLRowListReader::NextRow()
{
   if (mBuffer == nullptr) return false;
   for (int c = 0; c < mNbColumns; ++c)
   {
      const int next = SkipBlanks();
      if (next == kEndOfInput)
      {
         // Peeking at the buffer does not touch the stream's state, so it is set here.
         mStream.setstate(std::ios::eofbit);
         mElement.ThrowCut("the " + mListName + " list");
      }
      if (next != '<')
      {
         ReadWord(c);
         continue;
      }
      // The list is over: before a row, or cutting one short.
      if (c > 0)
      {
         ++mNbRow;
         // With 2 of 3 numbers read, the third word is still the previous row's; dropping it keeps
         // it out of the quoted row.
         mWords.resize(static_cast<std::size_t>(c));
         RefuseRow("it holds " + std::to_string(c) + " of its " + std::to_string(mNbColumns) +
                   " numbers before the end of the list");
      }
      // Later calls now return false at once.
      mBuffer = nullptr;
      XMLQuilTag listTag(mListName);
      mElement.ReadEndTag(listTag);
      return false;
   }
   ++mNbRow;
   return true;
}

void XMLRowListReader::RefuseRow(const std::string& reason) const
{
   std::string row;
   for (const std::string& word : mWords)
      row += (row.empty() ? "" : " ") + word;
   mElement.Refuse("row " + std::to_string(mNbRow) + " of the " + mListName + " list (\"" + row +
                   "\") is refused: " + reason + "; the list is not read");
}

void XMLRowListReader::RefuseColumn(const int c) const
{
   RefuseRow("\"" + mWords[static_cast<std::size_t>(c)] + "\" is not a number");
}

REAL XMLRowListReader::RealAt(const int c) const
{
   REAL value = 0;
   if (!ParseXMLNumber(Begin(c), End(c), value)) RefuseColumn(c);
   return value;
}

long XMLRowListReader::LongAt(const int c) const
{
   long value = 0;
   // The whole word must be an integer: "12.0" is refused, as parsing stops at the dot.
   if (!ParseXMLNumber(Begin(c), End(c), value)) RefuseColumn(c);
   return value;
}

REAL XMLRowListReader::BackgroundRadiansAt(const int c) const
{
   REAL value = 0;
   if (!RadiansFromXMLBackgroundDegrees(Begin(c), End(c), value)) RefuseColumn(c);
   return value;
}
} // namespace Quilmore
