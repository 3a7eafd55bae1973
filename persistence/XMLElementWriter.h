#ifndef QUILMORE_PERSISTENCE_XMLELEMENTWRITER_H
#define QUILMORE_PERSISTENCE_XMLELEMENTWRITER_H

#include <iosfwd>
#include <string>
#include <vector>

#include "foundations/General.h"

namespace Quilmore
{
class RefinableObj;
class XMLQuilTag;

// A parameter an element holds: the "Name" of its "Par" element (the
// element's own word, not the parameter's name) and the owner's number
// that the parameter points at.
struct XMLParName
{
   const char* name;
   const REAL* value;
};

// The lines of the object file's element writers. Everything is written
// unformatted, so that a width or flags an earlier formatter left on the
// stream change nothing.

// The indentation (two blanks per level), the tag and a line end.
void WriteXMLTagLine(std::ostream& os, int level, const XMLQuilTag& tag);
// One line per parameter: the "Par" element under its element's name. A
// number the owner has no parameter for (the occupancy of a dummy atom) has
// no line.
void WriteXMLParLines(std::ostream& os, int level, const RefinableObj& owner,
                      const std::vector<XMLParName>& pars);
// The indentation, "<name>", the text, "</name>" and a line end.
void WriteXMLTextElementLine(std::ostream& os, int level, const std::string& name,
                             const std::string& text);

// The rows of a list element: each row is its indentation, then every
// number's text followed by one blank, then a line end.
class XMLRowWriter
{
public:
   XMLRowWriter(std::ostream& os, int level);
   void Add(const std::string& text);
   void Add(long integer);
   void EndRow();

private:
   std::ostream& mStream;
   std::string mIndentation;
   std::string mLine;
};
} // namespace Quilmore

#endif
