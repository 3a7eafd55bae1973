#ifndef QUILMORE_FUZZ_XMLQUILTAGFUZZREAD_H
#define QUILMORE_FUZZ_XMLQUILTAGFUZZREAD_H

// Reads arbitrary bytes as a file of tags, handing "Par" and "Option"
// elements to their readers, as a class reader does. Shared by the fuzz
// target and by the test that replays the inputs the fuzzer found.
//
// Besides what the sanitizers see, two properties are checked: a tag
// written and read again is the same tag (or, where a value held bytes that
// XML cannot hold, one that writes the same text), and a parameter written
// and read again has the same bounds, flags and value. Reading errors raise QuilmoreException,
// whose emergency save writes a file into the working directory.

#include <sstream>
#include <string>

#include "foundations/General.h"
#include "foundations/QuilmoreException.h"
#include "refinable/IO.h"
#include "refinable/RefObjOpt.h"
#include "refinable/RefParType.h"
#include "refinable/RefinableObjClock.h"
#include "refinable/RefinablePar.h"

namespace QuilmoreFuzz
{
using Quilmore::REAL;
using Quilmore::RefinablePar;
using Quilmore::XMLQuilTag;

inline const Quilmore::RefParType& FuzzParType()
{
   static const Quilmore::RefParType type(Quilmore::gpRefParTypeQuilmore, "Fuzzed parameters");
   return type;
}

// An angle in degrees wrapping at 2 pi, or a limited factor of scale 1.
struct FuzzParOwner
{
   explicit FuzzParOwner(const bool isAngle)
       : value(0.5f),
         par(isAngle ? "Phi" : "Biso", &value, isAngle ? 0.f : 0.1f, isAngle ? 6.28318530718f : 5.f,
             &FuzzParType(), Quilmore::REFPAR_DERIV_STEP_ABSOLUTE, !isAngle, false, true, isAngle,
             isAngle ? 57.29578f : 1.f, isAngle ? 6.28318530718f : 1.f)
   {
      par.AssignClock(clock);
   }
   REAL value;
   Quilmore::RefinableObjClock clock;
   RefinablePar par;
};

inline bool SameTag(const XMLQuilTag& a, const XMLQuilTag& b)
{
   if (a.GetName() != b.GetName() || a.IsEndTag() != b.IsEndTag()) return false;
   // An end tag is written without its attributes and its empty flag.
   if (a.IsEndTag()) return true;
   if (a.IsEmptyTag() != b.IsEmptyTag() || a.GetNbAttribute() != b.GetNbAttribute()) return false;
   for (int i = 0; i < a.GetNbAttribute(); ++i)
      if (a.GetAttributeName(i) != b.GetAttributeName(i) ||
          a.GetAttributeValue(i) != b.GetAttributeValue(i))
         return false;
   return true;
}

inline std::string TextOf(const XMLQuilTag& tag)
{
   std::ostringstream os;
   os << tag;
   return os.str();
}

// The same tag back; or, when a value held bytes that XML cannot hold and
// the writer put U+FFFD in their place, a tag that writes the same text
// again.
inline bool TagSurvivesRoundTrip(const XMLQuilTag& tag)
{
   const std::string text = TextOf(tag);
   std::istringstream is(text);
   const XMLQuilTag reread(is);
   if (SameTag(tag, reread)) return true;
   return text.find("\xEF\xBF\xBD") != std::string::npos && TextOf(reread) == text;
}

inline bool ParSurvivesRoundTrip(const FuzzParOwner& owner, const bool isAngle)
{
   std::ostringstream os;
   owner.par.XMLOutput(os, 1);
   FuzzParOwner copy(isAngle);
   copy.par.SetIsPeriodic(owner.par.IsPeriodic(), owner.par.GetPeriod());
   std::istringstream is(os.str());
   const XMLQuilTag start(is);
   copy.par.XMLInput(is, start);
   if (copy.par.GetMin() != owner.par.GetMin() || copy.par.GetMax() != owner.par.GetMax() ||
       copy.par.IsFixed() != owner.par.IsFixed() || copy.par.IsLimited() != owner.par.IsLimited())
      return false;
   // The value read back exactly, inside its limits or not.
   return copy.value == owner.value;
}

// False when a property fails; errors of the file end the read quietly.
inline bool ReadXMLFuzzInput(const std::string& bytes)
{
   std::istringstream is(bytes);
   FuzzParOwner angle(true), biso(false);
   const std::string optionName = "Option";
   const std::string choiceNames[] = {"No", "Yes", "Maybe"};
   Quilmore::RefObjOpt option;
   option.Init(3, &optionName, choiceNames);
   try
   {
      for (int nbTag = 0; nbTag < 100000; ++nbTag)
      {
         const XMLQuilTag tag(is);
         if (is.eof() && tag.GetName().empty()) break;
         if (!TagSurvivesRoundTrip(tag)) return false;
         if (tag.GetName() == "Par" && !tag.IsEndTag())
         {
            const bool isAngle = nbTag % 2 == 0;
            FuzzParOwner& owner = isAngle ? angle : biso;
            owner.par.XMLInput(is, tag);
            if (!ParSurvivesRoundTrip(owner, isAngle)) return false;
         }
         else if (tag.GetName() == "Option")
         {
            option.XMLInput(is, tag);
            if (option.GetChoice() < 0 || option.GetChoice() >= option.GetNbChoice()) return false;
            std::ostringstream os;
            option.XMLOutput(os, 0);
         }
         if (is.eof()) break;
      }
   }
   catch (const Quilmore::QuilmoreException&)
   {
      // A cut or malformed file: reported by the exception itself.
   }
   return true;
}
} // namespace QuilmoreFuzz

#endif
