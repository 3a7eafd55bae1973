/*
 * Walks the children of one XML element and hands their content to parameters, options or lists of
 * numbers. The caller loops on NextChild and offers each tag to the Read methods, which take the
 * content from the stream's current position and so must run before another tag is read. Text that
 * is not the expected numbers is reported on the console and skipped, whereas unresolved names and
 * cut input raise through Refuse.
 */
#include "persistence/XMLElementReader.h"

#include <cmath>
#include <istream>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"
#include "model/ScatteringPower.h"
#include "persistence/XMLDegrees.h"
#include "refinable/RefObjOpt.h"
#include "refinable/RefinableObj.h"

namespace Quilmore
{
namespace
{
// The text on one console line.
std::string OnOneLine(std::string text)
{
   // Blanks are replaced one for one, so a line break inside an element's text cannot split the
   // message.
   for (char& c : text)
      if (IsXMLBlank(c)) c = ' ';
   return text;
}
} // namespace

std::string QuotedName(const std::string& name)
{
   return "\"" + name + "\"";
}

// The stream is held by reference and must outlive the reader; the element's name and both message
// texts are copied.
XMLElementReader::XMLElementReader(std::istream& is, const XMLQuilTag& startTag,
                                   const std::string& where, const std::string& what)
    : mStream(is), mElementName(startTag.GetName()), mIsDone(startTag.IsEmptyTag()), mWhere(where),
      mWhat(what)
{
}

bool XMLElementReader::NextChild(XMLQuilTag& tag)
{
   if (mIsDone) return false;
   mStream >> tag;
   // The tag reader stops at the end of the input before a "<"; inside a
   // tag it raises by itself.
   if (!mStream) ThrowCut("the " + mElementName + " element");
   if (tag.IsEndTag() && tag.GetName() == mElementName)
   {
      mIsDone = true;
      return false;
   }
   // End tags of children that were passed over are returned here too, which is why the Read
   // methods test IsEndTag before they take a tag.
   return true;
}

bool XMLElementReader::ReadPar(const XMLQuilTag& tag, RefinableObj& owner,
                               const std::vector<XMLParName>& pars)
{
   if (tag.GetName() != "Par" || tag.IsEndTag()) return false;
   std::string name;
   if (!tag.FindAttribute("Name", name)) return false;
   for (const XMLParName& par : pars)
   {
      if (name != par.name) continue;
      // The parameter is found by the address of its value, not by its name. When there is none,
      // nothing is read here, and true still tells the caller that the tag has been dealt with.
      const long index = owner.FindPar(par.value);
      if (index >= 0) owner.GetPar(index).XMLInput(mStream, tag);
      return true;
   }
   return false;
}

bool XMLElementReader::ReadWords(const XMLQuilTag& tag, std::string& text,
                                 std::vector<std::string>& words)
{
   words.clear();
   // An empty tag has neither text nor end tag, so reading on would swallow the tag of the next
   // sibling.
   if (tag.IsEmptyTag())
   {
      Report("the " + tag.GetName() + " element is empty; it is ignored");
      return false;
   }
   if (!ReadTextBeforeNextTag(mStream, text)) ThrowCut("the " + tag.GetName() + " element");
   // The end tag is consumed before the words are judged, so a text that is refused later still
   // leaves the stream behind the child.
   ReadEndTag(tag);
   words = SplitXMLWords(text);
   return true;
}

void XMLElementReader::ReadEndTag(const XMLQuilTag& tag) const
{
   XMLQuilTag endTag;
   mStream >> endTag;
   if (!mStream) ThrowCut("the " + tag.GetName() + " element");
   if (!endTag.IsEndTag() || endTag.GetName() != tag.GetName())
      Report("the " + tag.GetName() + " element is closed by <" +
             std::string(endTag.IsEndTag() ? "/" : "") + endTag.GetName() +
             ">, which is taken as its end");
}

void XMLElementReader::ReportNotNumbers(const XMLQuilTag& tag, const std::string& text,
                                        const std::size_t count) const
{
   Report("\"" + OnOneLine(text) + "\" in the " + tag.GetName() + " element is not " +
          std::to_string(count) + (count == 1 ? " number" : " numbers") + "; it is ignored");
}

bool XMLElementReader::ReadConverted(const XMLQuilTag& tag, const std::size_t count,
                                     std::vector<REAL>& values, ReadOneValue readOne)
{
   values.clear();
   std::string text;
   std::vector<std::string> words;
   if (!ReadWords(tag, text, words)) return false;
   for (const std::string& word : words)
   {
      REAL value = 0;
      if (!readOne(word, value)) break;
      values.push_back(value);
   }
   // Both counts are needed. For count 3, "1 2 x" has three words but two values, while "1 2 3 x"
   // has three values but four words; either one is reported and leaves values empty.
   if (words.size() == count && values.size() == count) return true;
   values.clear();
   ReportNotNumbers(tag, text, count);
   return false;
}

bool XMLElementReader::ReadNumbers(const XMLQuilTag& tag, const std::size_t count,
                                   std::vector<REAL>& numbers)
{
   // The cast selects the overload that takes a whole word and a REAL, matching ReadOneValue.
   return ReadConverted(tag, count, numbers,
                        static_cast<bool (*)(const std::string&, REAL&)>(&ParseXMLNumber));
}

bool XMLElementReader::ReadDegrees(const XMLQuilTag& tag, const std::size_t count,
                                   std::vector<REAL>& radians)
{
   // An angle beyond the range of a REAL fails its conversion, so it spoils the whole list just as
   // a word that is no number does.
   return ReadConverted(tag, count, radians,
                        static_cast<bool (*)(const std::string&, REAL&)>(&RadiansFromXMLDegrees));
}

bool XMLElementReader::ReadOption(const XMLQuilTag& tag, RefinableObj& owner,
                                  const bool ignoreUnknown)
{
   if (tag.GetName() != "Option" || tag.IsEndTag()) return false;
   std::string name;
   tag.FindAttribute("Name", name);
   RefObjOpt* option = FindLastNamed(owner.GetOptionRegistry(), name);
   if (option != nullptr)
      option->XMLInput(mStream, tag);
   else if (!ignoreUnknown)
      Refuse("there is no option " + QuotedName(name));
   // Also reached for an unknown option that is ignored, so the caller tries nothing else with
   // this tag.
   return true;
}

Crystal& XMLElementReader::FindCrystal(const XMLQuilTag& tag, const std::string& name) const
{
   Crystal* crystal = FindLastNamed(GetCrystalRegistry(), name);
   if (crystal == nullptr)
      Refuse("the " + tag.GetName() + " element names the crystal " + QuotedName(name) +
             ", which is not in memory (yet): crystals must come before the data that name them");
   // Refuse does not return, so crystal is not null here. The caller gets the registry's own
   // object, not a copy.
   return *crystal;
}

const ScatteringPower& XMLElementReader::FindPower(const Crystal* crystal, const XMLQuilTag& tag,
                                                   const std::string& attribute,
                                                   const std::string& name) const
{
   const ScatteringPower* power =
       crystal != nullptr ? FindLastNamed(crystal->GetScatteringPowerRegistry(), name) : nullptr;
   // This test comes first because a null crystal makes power null too, and the second message
   // would then speak of a crystal that does not exist.
   if (crystal == nullptr)
      Refuse("the " + tag.GetName() + " element names the scattering power " + QuotedName(name) +
             " (" + attribute + "), but it belongs to no crystal to find it in");
   if (power == nullptr)
      Refuse("the " + tag.GetName() + " element names the scattering power " + QuotedName(name) +
             " (" + attribute +
             "), which the crystal does not hold (yet): powers must come before the elements "
             "that name them");
   DebugMessage(4, "Found Scattering Power:" << name << " at " << power);
   return *power;
}

void XMLElementReader::Refuse(const std::string& reason) const
{
   throw QuilmoreException(mWhere + ": " + mWhat + ": " + reason);
}

void XMLElementReader::Report(const std::string& line) const
{
   // Same prefix as Refuse, but control returns to the caller, which carries on with the next tag.
   WriteConsoleLine(mWhere + ": " + mWhat + ": " + line);
}

void XMLElementReader::ThrowCut(const std::string& inside) const
{
   // For the radiation element the full text reads: Radiation::XMLInput(): the radiation: the
   // input ends inside the Radiation element: the file is cut.
   Refuse("the input ends inside " + inside + ": the file is cut");
}
} // namespace Quilmore
