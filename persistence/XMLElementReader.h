#ifndef QUILMORE_PERSISTENCE_XMLELEMENTREADER_H
#define QUILMORE_PERSISTENCE_XMLELEMENTREADER_H

#include <iosfwd>
#include <string>
#include <vector>

#include "foundations/General.h"
#include "persistence/XMLElementWriter.h" // XMLParName
#include "refinable/IO.h"
#include "refinable/ObjRegistry.h"

namespace Quilmore
{
class Crystal;
class RefinableObj;
class ScatteringPower;

// The walk that every element reader of the object file makes over the
// children of its element: tag after tag up to the element's own end tag,
// with the "Par" children handed to the parameters they name and the
// numbers of small elements ("RGBColour", "AntiBumpDistance") read between
// their tags. Tags the reader does not know are met one by one and passed
// over, so a file from a later version still reads.
//
// A file that ends inside the element raises QuilmoreException naming the
// element and its object; nothing waits for more input.
class XMLElementReader
{
public:
   // startTag has just been read from is. where opens the messages
   // ("Atom::XMLInput()"); what names the object ("atom \"O1\" of crystal
   // \"NaCl\"").
   XMLElementReader(std::istream& is, const XMLQuilTag& startTag, const std::string& where,
                    const std::string& what);

   // Reads the next child tag. False once the element's own end tag is
   // read, and at once for an empty element ("<Atom .../>" has no content).
   bool NextChild(XMLQuilTag& tag);

   // When tag is a "Par" of one of those names, the owner's parameter of
   // that number reads it (a number without a parameter, as the occupancy
   // of a dummy atom, passes it over) and true is returned.
   bool ReadPar(const XMLQuilTag& tag, RefinableObj& owner, const std::vector<XMLParName>& pars);

   // The text of the child whose start tag is tag, as count numbers, then
   // its end tag. False, with a console line, when the child is empty or
   // its text is not exactly count finite numbers. The angles in degrees
   // are read as persistence/XMLDegrees.h says, into radians.
   bool ReadNumbers(const XMLQuilTag& tag, std::size_t count, std::vector<REAL>& numbers);
   bool ReadDegrees(const XMLQuilTag& tag, std::size_t count, std::vector<REAL>& radians);
   // The end tag of the child whose start tag is tag, after its text: any
   // other tag is taken as its end, with a console line.
   void ReadEndTag(const XMLQuilTag& tag) const;

   // When tag is an "Option", the owner's option that its "Name" gives
   // reads it, and true is returned. An owner without an option of that
   // name raises QuilmoreException, unless ignoreUnknown, which passes the
   // tag over.
   bool ReadOption(const XMLQuilTag& tag, RefinableObj& owner, bool ignoreUnknown = false);

   // The crystal's scattering power of that name, which the attribute of
   // tag gives: the last of the name, the one every reference by name
   // finds. Powers come before whatever names them in a file, so a miss
   // (or no crystal) raises QuilmoreException naming the element, the
   // attribute and the name.
   const ScatteringPower& FindPower(const Crystal* crystal, const XMLQuilTag& tag,
                                    const std::string& attribute, const std::string& name) const;

   // The crystal of gCrystalRegistry that the attribute of tag names (the
   // last of the name). Crystals come first in a file, so a miss raises
   // QuilmoreException naming the element and the name.
   Crystal& FindCrystal(const XMLQuilTag& tag, const std::string& name) const;

   // Messages of the element's own reader.
   [[noreturn]] void Refuse(const std::string& reason) const;
   void Report(const std::string& line) const;
   // The input ends inside ("the HKLIobsSigmaWeightList list").
   [[noreturn]] void ThrowCut(const std::string& inside) const;

private:
   // The words of the child's text, up to and including its end tag; false,
   // with a console line, for an empty child.
   bool ReadWords(const XMLQuilTag& tag, std::string& text, std::vector<std::string>& words);
   void ReportNotNumbers(const XMLQuilTag& tag, const std::string& text, std::size_t count) const;
   // The child's text as count values, each word read by readOne.
   using ReadOneValue = bool (*)(const std::string& word, REAL& value);
   bool ReadConverted(const XMLQuilTag& tag, std::size_t count, std::vector<REAL>& values,
                      ReadOneValue readOne);

   std::istream& mStream;
   std::string mElementName;
   bool mIsDone;
   std::string mWhere;
   std::string mWhat;
};

// Quotes a name for a message: "O1".
std::string QuotedName(const std::string& name);

// The last object of that name in the registry (the one a reference by
// name finds), or null.
template <class T> T* FindLastNamed(ObjRegistry<T>& registry, const std::string& name)
{
   for (long i = registry.GetNb() - 1; i >= 0; --i)
      if (registry.GetObj(i).GetName() == name) return &registry.GetObj(i);
   return nullptr;
}
template <class T> const T* FindLastNamed(const ObjRegistry<T>& registry, const std::string& name)
{
   for (long i = registry.GetNb() - 1; i >= 0; --i)
      if (registry.GetObj(i).GetName() == name) return &registry.GetObj(i);
   return nullptr;
}
} // namespace Quilmore

#endif
