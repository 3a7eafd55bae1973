#ifndef QUILMORE_PERSISTENCE_XMLROWLISTREADER_H
#define QUILMORE_PERSISTENCE_XMLROWLISTREADER_H

#include <iosfwd>
#include <streambuf>
#include <string>
#include <vector>

#include "foundations/General.h"

namespace Quilmore
{
class XMLElementReader;
class XMLQuilTag;

// The rows of a list element of the object file ("HKLIobsSigmaWeightList",
// "TThetaIntensityList", "IobsSigmaWeightList"): numbers separated by white
// space, a fixed number of them per row, whatever the line ends, up to the
// next "<", which begins the list's end tag. A list holds many thousands of
// rows, so the text is read straight from the stream's buffer and no string
// is made per number.
//
// The list's start tag has just been read. Before each row the reader looks
// for the "<": the writer's empty list gives no row, and an empty element
// ("<...List/>") none either. A row that the "<" or the end of the input
// cuts short, and a word that is not a number, raise QuilmoreException
// through the element's reader, naming the list and the row (counted from
// 1) and quoting it.
class XMLRowListReader
{
public:
   XMLRowListReader(std::istream& is, const XMLQuilTag& listTag, const XMLElementReader& element,
                    int nbColumns);

   // Reads the next row. False, with the list's end tag read, once the
   // list is over.
   bool NextRow();

   // Column c (from 0) of the row read, parsed.
   REAL RealAt(int c) const;
   long LongAt(int c) const;
   // Column c, degrees read as the background's 2theta values are (see
   // persistence/XMLDegrees.h), in radians.
   REAL BackgroundRadiansAt(int c) const;

   // The row read, counted from 1.
   long GetRowNumber() const { return mNbRow; }
   // Refuses the row read, saying why.
   [[noreturn]] void RefuseRow(const std::string& reason) const;

private:
   // Skips blanks; the next character, without taking it, or -1 at the end
   // of the input.
   int SkipBlanks();
   // The next word into column c: up to a blank or a "<".
   void ReadWord(int c);
   [[noreturn]] void RefuseColumn(int c) const;
   const char* Begin(int c) const { return mWords[static_cast<std::size_t>(c)].data(); }
   const char* End(int c) const { return Begin(c) + mWords[static_cast<std::size_t>(c)].size(); }

   std::istream& mStream;
   std::streambuf* mBuffer; // null once the list is over
   const XMLElementReader& mElement;
   std::string mListName;
   int mNbColumns;
   long mNbRow;
   std::vector<std::string> mWords;
};
} // namespace Quilmore

#endif
