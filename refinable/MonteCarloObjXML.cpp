// The optimiser's XML element "GlobalOptimObj".
#include "refinable/MonteCarloObj.h"

#include <vector>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "refinable/IO.h"

namespace Quilmore
{
// Writes what XMLInput reads back. The reader goes by tag name, so the order of the child elements
// is free, but refined objects and cost functions are stored only as class and name: the objects
// themselves must stand earlier in the file.
void MonteCarloObj::XMLOutput(std::ostream& os, int indent) const
{
   DebugMessageEnter(5, "MonteCarloObj::XMLOutput():" << mName);
   XMLQuilTag element("GlobalOptimObj");
   element.AddAttribute("Name", mName);
   WriteXMLIndentation(os, indent);
   os << element << "\n";
   mAlgorithmOption.XMLOutput(os, indent + 1);
   os << "\n";
   mTemperatureScheduleOption.XMLOutput(os, indent + 1);
   os << "\n";
   WriteLimitsElement(os, indent + 1, "TempMaxMin", mTemperatureMax, mTemperatureMin);
   mMutationAmplitudeScheduleOption.XMLOutput(os, indent + 1);
   os << "\n";
   WriteLimitsElement(os, indent + 1, "MutationMaxMin", mMutationAmplitudeMax,
                      mMutationAmplitudeMin);
   for (long i = 0; i < mRefinedObjList.GetNb(); ++i)
   {
      const RefinableObj& obj = mRefinedObjList.GetObj(i);
      XMLQuilTag tag("RefinedObject", false, true);
      tag.AddAttribute("ObjectType", obj.GetClassName());
      tag.AddAttribute("ObjectName", obj.GetName());
      WriteXMLIndentation(os, indent + 1);
      os << tag << "\n";
   }
   for (unsigned int i = 0; i < mNbCostFunction; ++i)
   {
      const RefinableObj& obj = *mpCostFunctionRefinableObj[i];
      // The id is what identifies the function on reading; the FunctionName written beside it is
      // not read back.
      const int id = mCostFunctionId(i);
      XMLQuilTag tag("CostFunction", false, true);
      tag.AddAttribute("ObjectType", obj.GetClassName());
      tag.AddAttribute("ObjectName", obj.GetName());
      tag.AddAttribute("FunctionId", std::to_string(id));
      tag.AddAttribute("FunctionName", obj.GetCostFunctionName(static_cast<unsigned int>(id)));
      tag.AddAttribute("Weight", FormatXMLNumber(mCostFunctionWeight(i)));
      WriteXMLIndentation(os, indent + 1);
      os << tag << "\n";
   }
   element.SetIsEndTag(true);
   WriteXMLIndentation(os, indent);
   os << element << "\n";
   DebugMessageLeave(5, "MonteCarloObj::XMLOutput():" << mName);
}

// Writes the larger limit first, as ReadLimitsElement takes the first number for the maximum. Both
// numbers stay between the start and end tags as plain text separated by one space.
void MonteCarloObj::WriteLimitsElement(std::ostream& os, int depth, const char* tagName,
                                       REAL maxValue, REAL minValue)
{
   XMLQuilTag tag(tagName);
   // Formatted here, so that flags an earlier formatter left on the stream
   // change nothing.
   const std::string numbers = FormatXMLNumber(maxValue) + " " + FormatXMLNumber(minValue);
   WriteXMLIndentation(os, depth);
   os << tag << numbers;
   tag.SetIsEndTag(true);
   os << tag << "\n";
}

// The caller has already read the start tag. The name is set before the children are read, so that
// the messages about them carry the name from the file.
void MonteCarloObj::XMLInput(std::istream& is, const XMLQuilTag& startTag)
{
   DebugMessageEnter(5, "MonteCarloObj::XMLInput():" << mName);
   std::string name;
   if (startTag.FindAttribute("Name", name)) SetName(name);
   // "<GlobalOptimObj .../>" has no content: the tags after it are not its.
   while (!startTag.IsEmptyTag())
   {
      XMLQuilTag tag;
      is >> tag;
      // Tested before the state of the stream, so that an element whose end tag is the last thing
      // in the input still ends normally.
      if (tag.GetName() == "GlobalOptimObj" && tag.IsEndTag()) break;
      if (!is)
         throw QuilmoreException("MonteCarloObj::XMLInput(): the input ends inside the "
                                 "GlobalOptimObj element of optimizer \"" +
                                 mName + "\"");
      ReadChildElement(is, tag);
   }
   DebugMessageLeave(5, "MonteCarloObj::Exit():" << mName);
   UpdateDisplay();
}

// Takes one tag already read, and consumes the rest of the element where it has content. Unknown
// tags and stray end tags are passed over, and XMLInput goes on with the next tag.
void MonteCarloObj::ReadChildElement(std::istream& is, const XMLQuilTag& tag)
{
   const std::string& tagName = tag.GetName();
   if (tag.IsEndTag()) return;
   if (tagName == "Option")
   {
      const std::string optionName = tag.GetAttributeValueOrEmpty("Name");
      // The option is chosen by its name, not its position; an Option element that matches none of
      // the three changes nothing. The loop does not stop at a match, so the three names must
      // differ, or two options would read from the same element.
      for (RefObjOpt* option :
           {&mAlgorithmOption, &mTemperatureScheduleOption, &mMutationAmplitudeScheduleOption})
         if (option->GetName() == optionName) option->XMLInput(is, tag);
   }
   else if (tagName == "TempMaxMin")
      ReadLimitsElement(is, tag, mTemperatureMax, mTemperatureMin);
   else if (tagName == "MutationMaxMin")
      ReadLimitsElement(is, tag, mMutationAmplitudeMax, mMutationAmplitudeMin);
   else if (tagName == "RefinedObject")
      AddRefinableObj(FindReferencedObject(tag));
   else if (tagName == "CostFunction")
      ReadCostFunctionElement(tag);
}

// Returns a reference to the registry's object, which the optimizer does not own. Throws rather
// than skipping a missing object, so the reading of the element ends there.
RefinableObj& MonteCarloObj::FindReferencedObject(const XMLQuilTag& tag) const
{
   const std::string objectName = tag.GetAttributeValueOrEmpty("ObjectName");
   const std::string className = tag.GetAttributeValueOrEmpty("ObjectType");
   // The last object of that name and class, as every reference by name
   // finds; the file holds the objects before the optimizers.
   for (long i = gRefinableObjRegistry.GetNb() - 1; i >= 0; --i)
   {
      RefinableObj& obj = gRefinableObjRegistry.GetObj(i);
      // Both must match, since objects of different classes may share a name.
      if (obj.GetName() == objectName && obj.GetClassName() == className) return obj;
   }
   throw QuilmoreException("MonteCarloObj::XMLInput(): the " + tag.GetName() +
                           " element of optimizer \"" + mName + "\" names the " + className +
                           " \"" + objectName +
                           "\", which is not in memory (yet): the objects an optimizer names "
                           "must come before it");
}

// Changes both limits or neither. They are stored as read, without a check that the first is the
// larger.
void MonteCarloObj::ReadLimitsElement(std::istream& is, const XMLQuilTag& tag, REAL& maxValue,
                                      REAL& minValue)
{
   // An empty tag has neither text nor end tag; reading on would swallow the element that follows.
   if (tag.IsEmptyTag()) return;
   std::string text;
   // A cut file ends the read when the next tag is read.
   ReadTextBeforeNextTag(is, text);
   const std::vector<std::string> words = SplitXMLWords(text);
   // Parsed into locals first: with "100 abc" the first number is readable, yet the old maximum
   // must stay along with the old minimum.
   REAL readMax = 0;
   REAL readMin = 0;
   if (words.size() == 2 && ParseXMLNumber(words[0], readMax) && ParseXMLNumber(words[1], readMin))
   {
      maxValue = readMax;
      minValue = readMin;
   }
   else
      WriteConsoleLine("MonteCarloObj::XMLInput(): \"" + text + "\" in " + tag.GetName() +
                       " of optimizer " + mName + " is not two numbers: the limits stay " +
                       FormatXMLNumber(maxValue) + " " + FormatXMLNumber(minValue));
   // The end tag of the element.
   XMLQuilTag endTag;
   is >> endTag;
}

// The id is required, as without it there is no telling which function of the object is meant; the
// weight is optional and falls back to 1.
void MonteCarloObj::ReadCostFunctionElement(const XMLQuilTag& tag)
{
   RefinableObj& obj = FindReferencedObject(tag);
   std::string idText;
   int id = 0;
   if (!tag.FindAttribute("FunctionId", idText) || !ParseXMLNumber(idText, id))
      throw QuilmoreException("MonteCarloObj::XMLInput(): a CostFunction element of optimizer \"" +
                              mName + "\" has no readable FunctionId (\"" + idText + "\")");
   // The weight of a cost function added from the window.
   REAL weight = 1;
   std::string weightText;
   if (tag.FindAttribute("Weight", weightText) && !ParseXMLNumber(weightText, weight))
   {
      // Set again, so that the result does not depend on what the failed parse left in weight.
      weight = 1;
      ReportXMLNotANumber("MonteCarloObj::XMLInput():" + mName, "the Weight of a CostFunction",
                          weightText, "the weight is 1");
   }
   AddGetCostFunctionValue(obj, id, weight);
}

} // namespace Quilmore
