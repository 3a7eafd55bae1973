// The "ScatteringPowerAtom" element, inside its crystal's:
//
//   <ScatteringPowerAtom Name="..." Symbol="...">
//     <Par ... Name="Biso">...</Par>          (blanks alone when not isotropic)
//     <RGBColour>red green blue</RGBColour>
//   </ScatteringPowerAtom>
#include "model/ScatteringPowerAtom.h"

#include <ostream>
#include <vector>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "persistence/XMLElementReader.h"
#include "persistence/XMLElementWriter.h"
#include "refinable/IO.h"

namespace Quilmore
{
void ScatteringPowerAtom::XMLOutput(std::ostream& os, int indent) const
{
   DebugMessageEnter(5, "ScatteringPowerAtom::XMLOutput():" << mName);
   XMLQuilTag tag("ScatteringPowerAtom");
   tag.AddAttribute("Name", mName);
   tag.AddAttribute("Symbol", mSymbol);
   WriteXMLTagLine(os, indent, tag);
   // The Biso line keeps its blanks when there is no Biso to write.
   WriteXMLIndentation(os, indent + 1);
   if (mIsIsotropic && FindPar(&mBiso) >= 0) GetPar(&mBiso).XMLOutput(os, "Biso", 0);
   os.put('\n');
   XMLQuilTag colour("RGBColour");
   WriteXMLIndentation(os, indent + 1);
   os << colour;
   const std::string rgb = FormatXMLNumber(mColourRGB[0]) + " " + FormatXMLNumber(mColourRGB[1]) +
                           " " + FormatXMLNumber(mColourRGB[2]);
   os.write(rgb.data(), static_cast<std::streamsize>(rgb.size()));
   colour.SetIsEndTag(true);
   os << colour;
   os.put('\n');
   tag.SetIsEndTag(true);
   WriteXMLTagLine(os, indent, tag);
   DebugMessageLeave(5, "ScatteringPowerAtom::XMLOutput():" << mName);
}

void ScatteringPowerAtom::XMLInput(std::istream& is, const XMLQuilTag& startTag)
{
   DebugMessageEnter(5, "ScatteringPowerAtom::XMLInput():" << mName);
   std::string name = mName;
   std::string symbol = mSymbol;
   for (int i = 0; i < startTag.GetNbAttribute(); ++i)
   {
      if (startTag.GetAttributeName(i) == "Name") name = startTag.GetAttributeValue(i);
      if (startTag.GetAttributeName(i) == "Symbol") symbol = startTag.GetAttributeValue(i);
   }
   // The tables would read a symbol with a NUL byte up to that byte.
   if (!IsXMLText(symbol))
      throw QuilmoreException("ScatteringPowerAtom::XMLInput(): scattering power " +
                              QuotedName(name) + ": the symbol " + QuotedName(symbol) +
                              " holds bytes that no element symbol has");
   // Raises, naming the symbol, when the tables do not know it; the element
   // colour it sets stands until an "RGBColour" is read.
   Init(name, symbol, mBiso);
   XMLElementReader reader(is, startTag, "ScatteringPowerAtom::XMLInput()",
                           "scattering power " + QuotedName(mName));
   XMLQuilTag tag;
   while (reader.NextChild(tag))
   {
      if (reader.ReadPar(tag, *this, {{"Biso", &mBiso}})) continue;
      std::vector<REAL> rgb;
      if (tag.GetName() == "RGBColour" && !tag.IsEndTag() && reader.ReadNumbers(tag, 3, rgb))
         SetColourRGB(rgb[0], rgb[1], rgb[2]);
   }
   DebugMessageLeave(5, "ScatteringPowerAtom::Exit():" << mName);
}
} // namespace Quilmore
