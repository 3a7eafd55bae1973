#ifndef QUILMORE_DIFFRACTION_POWDERDATAREADER_H
#define QUILMORE_DIFFRACTION_POWDERDATAREADER_H

#include <iosfwd>
#include <string>

#include "foundations/General.h"

namespace Quilmore
{
// Reads the words and numbers of a powder data text (a pattern or a list of
// background points): words are separated by blanks, tabs and line ends
// (CR LF included), and a number is the classic "C" form of a finite value,
// whatever the locale. Every refusal throws QuilmoreException with a text
// that starts with the reading operation and the source's name and says
// what was expected, what was found and on which line.
class PowderDataReader
{
public:
   // operation: the reader's name in messages ("PowderPattern::Import...()");
   // sourceName: the file name, or what the stream holds.
   PowderDataReader(std::istream& is, const std::string& operation, const std::string& sourceName);
   PowderDataReader(const PowderDataReader&) = delete;
   PowderDataReader& operator=(const PowderDataReader&) = delete;

   // The next word; false at the end of the input. A word is cut after 64
   // characters and ends with "..." (the rest is read and dropped), so that
   // it never reads as a number.
   bool NextWord(std::string& word);
   // The next word as a number, or a refusal naming what (at the end of the
   // input: "the input ends before <what>").
   REAL ReadNumber(const std::string& what);
   // The next word as a whole number (an integer in decimal).
   long ReadWholeNumber(const std::string& what);
   // The next number; false, with the word read kept in word, when the
   // input ends (word empty) or the word is not a number.
   bool TryReadNumber(REAL& value, std::string& word);
   // Drops the rest of the current line, its line end included, whatever
   // its length.
   void SkipRestOfLine();
   // Drops nbLine whole lines (header lines), whatever their length.
   void SkipLines(long nbLine);
   // Line of the last word read, from 1.
   long GetLineNumber() const { return mLineOfLastWord; }
   // The refusal of ReadNumber for a word read by TryReadNumber: the end of
   // the input (word empty) or a word that is not a number.
   [[noreturn]] void RefuseWord(const std::string& word, const std::string& what) const;
   // Throws QuilmoreException: "<operation> : <source>: <problem>".
   [[noreturn]] void Refuse(const std::string& problem) const;

private:
   std::streambuf& mBuffer;
   std::string mOperation;
   std::string mSourceName;
   long mLine;           // line of the next character, from 1
   long mLineOfLastWord; // line of the last word read
};
} // namespace Quilmore

#endif
