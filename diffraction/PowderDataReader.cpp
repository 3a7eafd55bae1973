/*
 * Cuts a powder data text into words straight from the stream's buffer and turns them into
 * numbers, counting line ends on the way. NextWord finds each word; the number readers build on
 * it, and those that must have a number end in Refuse, which throws. Word reading and line
 * skipping share one position and one line count, so calls to them can be mixed. The buffer is
 * borrowed: the stream must outlive the reader.
 */
#include "diffraction/PowderDataReader.h"

#include <istream>
#include <streambuf>

#include "foundations/QuilmoreException.h"
#include "refinable/IO.h" // ParseXMLNumber: classic-format numbers, finite only

namespace Quilmore
{
namespace
{
constexpr std::size_t kMaxWordLength = 64;

bool IsSeparator(int c)
{
   return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A word as messages quote it.
std::string Quoted(const std::string& word)
{
   return "\"" + word + "\"";
}
} // namespace

PowderDataReader::PowderDataReader(std::istream& is, const std::string& operation,
                                   const std::string& sourceName)
    : mBuffer(*is.rdbuf()), mOperation(operation), mSourceName(sourceName), mLine(1),
      mLineOfLastWord(1)
{
}

bool PowderDataReader::NextWord(std::string& word)
{
   word.clear();
   typedef std::streambuf::traits_type Traits;
   int c = mBuffer.sgetc();
   while (c != Traits::eof() && IsSeparator(c))
   {
      // Only the line feed counts, so a CR LF pair is one line.
      if (c == '\n') ++mLine;
      c = mBuffer.snextc();
   }
   // At the end word stays empty, which RefuseWord relies on to tell a missing word from a bad
   // one; the line of the last word is kept.
   if (c == Traits::eof()) return false;
   mLineOfLastWord = mLine;
   // The separator after the word stays in the input: the rest of its line
   // may be dropped next.
   bool isCut = false;
   while (c != Traits::eof() && !IsSeparator(c))
   {
      if (word.size() < kMaxWordLength)
         word += static_cast<char>(c);
      else
         isCut = true;
      c = mBuffer.snextc();
   }
   // A cut word never reads as a number.
   if (isCut) word += "...";
   return true;
}

bool PowderDataReader::TryReadNumber(REAL& value, std::string& word)
{
   if (!NextWord(word)) return false;
   return ParseXMLNumber(word, value);
}

REAL PowderDataReader::ReadNumber(const std::string& what)
{
   std::string word;
   REAL value = 0;
   if (TryReadNumber(value, word)) return value;
   RefuseWord(word, what);
}

void PowderDataReader::RefuseWord(const std::string& word, const std::string& what) const
{
   if (word.empty()) Refuse("the input ends before " + what);
   Refuse(Quoted(word) + " on line " + std::to_string(mLineOfLastWord) + " is not a number (" +
          what + ")");
}

long PowderDataReader::ReadWholeNumber(const std::string& what)
{
   std::string word;
   if (!NextWord(word)) Refuse("the input ends before " + what);
   long value = 0;
   if (!ParseXMLNumber(word, value))
      Refuse(Quoted(word) + " on line " + std::to_string(mLineOfLastWord) +
             " is not a whole number (" + what + ")");
   return value;
}

void PowderDataReader::SkipRestOfLine()
{
   typedef std::streambuf::traits_type Traits;
   // Starts at the separator NextWord left behind, so after the last number of a line it takes
   // just what follows that number. Called at the start of a line, it drops that whole line. An
   // input without a final line feed also ends the loop, and the count then stays.
   for (int c = mBuffer.sbumpc(); c != Traits::eof(); c = mBuffer.sbumpc())
      if (c == '\n')
      {
         ++mLine;
         return;
      }
}

void PowderDataReader::SkipLines(long nbLine)
{
   for (long i = 0; i < nbLine; ++i)
      SkipRestOfLine();
}

void PowderDataReader::Refuse(const std::string& problem) const
{
   throw QuilmoreException(mOperation + " : " + mSourceName + ": " + problem);
}
} // namespace Quilmore
