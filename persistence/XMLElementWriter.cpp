/*
 * Writes the pieces of an XML element to a stream: tags, parameters, short text elements and list
 * rows. The free functions put out whole lines, indentation first and line end last, so their
 * calls follow the order of the file. The row writer instead gathers a row in a string and sends
 * it in one write.
 */
#include "persistence/XMLElementWriter.h"

#include <ostream>

#include "refinable/IO.h"
#include "refinable/RefinableObj.h"

namespace Quilmore
{
void WriteXMLTagLine(std::ostream& os, const int level, const XMLQuilTag& tag)
{
   WriteXMLIndentation(os, level);
   os << tag;
   os.put('\n');
}

void WriteXMLParLines(std::ostream& os, const int level, const RefinableObj& owner,
                      const std::vector<XMLParName>& pars)
{
   for (const XMLParName& par : pars)
   {
      const long index = owner.FindPar(par.value);
      if (index < 0) continue;
      owner.GetPar(index).XMLOutput(os, par.name, level);
      // The parameter's own output stops after its end tag.
      os.put('\n');
   }
}

void WriteXMLTextElementLine(std::ostream& os, const int level, const std::string& name,
                             const std::string& text)
{
   XMLQuilTag tag(name);
   WriteXMLIndentation(os, level);
   os << tag;
   os.write(text.data(), static_cast<std::streamsize>(text.size()));
   // The end form drops the attributes.
   tag.SetIsEndTag(true);
   os << tag;
   os.put('\n');
}

XMLRowWriter::XMLRowWriter(std::ostream& os, const int level)
    : mStream(os), mIndentation(static_cast<std::size_t>(2 * level), ' ')
{
   mLine = mIndentation;
}

void XMLRowWriter::Add(const std::string& text)
{
   mLine += text;
   mLine += ' ';
}

void XMLRowWriter::Add(const long integer)
{
   Add(std::to_string(integer));
}

void XMLRowWriter::EndRow()
{
   mLine += '\n';
   // Text added without a following EndRow never reaches the stream.
   mStream.write(mLine.data(), static_cast<std::streamsize>(mLine.size()));
   mLine = mIndentation;
}
} // namespace Quilmore
