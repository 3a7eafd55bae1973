// The "PowderPatternCrystal" element of a crystalline phase, inside its
// pattern's:
//
//   <PowderPatternCrystal Name="..." Crystal="..." IgnoreImagScattFact="1">  (no Crystal without
//   one)
//     <Option Name="Profile Type" .../>
//     "Par" lines U, V, W (deg^2), Eta0, Eta1, globalBiso (A^2)
//     the TextureMarchDollase element, when the texture has a phase
//   </PowderPatternCrystal>
//
// The crystal is named: crystals come first in a file. The attributes of
// corrections that earlier files carried ("NeedLorentzCorr",
// "NeedPolarCorr", "NeedSlitApertureCorr", "Polar_AFactor") are passed over.
#include "diffraction/PowderPatternDiffraction.h"

#include <ostream>
#include <vector>

#include "foundations/Debug.h"
#include "persistence/ScatteringDataXML.h"
#include "persistence/XMLElementReader.h"
#include "persistence/XMLElementWriter.h"
#include "refinable/IO.h"

namespace Quilmore
{
namespace
{
// The phase's parameters, in the order of the element: U, V, W, Eta0, Eta1
// and the Global Biso.
std::vector<XMLParName> PhaseParNames(const REAL* const (&values)[6])
{
   const char* const names[6] = {"U", "V", "W", "Eta0", "Eta1", "globalBiso"};
   std::vector<XMLParName> pars;
   for (int i = 0; i < 6; ++i)
      pars.push_back({names[i], values[i]});
   return pars;
}
} // namespace

void PowderPatternDiffraction::XMLOutput(std::ostream& os, int indent) const
{
   DebugMessageEnter(5, "PowderPatternDiffraction::XMLOutput():" << mName);
   XMLQuilTag tag("PowderPatternCrystal");
   tag.AddAttribute("Name", mName);
   AddCrystalAttribute(tag, *this);
   tag.AddAttribute("IgnoreImagScattFact", mIgnoreImagScattFact ? "1" : "0");
   WriteXMLTagLine(os, indent, tag);
   mReflectionProfileType.XMLOutput(os, indent + 1);
   os.put('\n');
   WriteXMLParLines(os, indent + 1, *this,
                    PhaseParNames({&mU, &mV, &mW, &mEta0, &mEta1, &mGlobalBiso}));
   if (mCorrTextureMarchDollase.GetNbPhase() > 0)
      mCorrTextureMarchDollase.XMLOutput(os, indent + 1);
   tag.SetIsEndTag(true);
   WriteXMLTagLine(os, indent, tag);
   DebugMessageLeave(5, "PowderPatternDiffraction::XMLOutput():" << mName);
}

void PowderPatternDiffraction::XMLInput(std::istream& is, const XMLQuilTag& startTag)
{
   DebugMessageEnter(5, "PowderPatternDiffraction::XMLInput():" << mName);
   std::string name = mName;
   startTag.FindAttribute("Name", name);
   XMLElementReader reader(is, startTag, "PowderPatternDiffraction::XMLInput()",
                           "crystalline phase " + QuotedName(name));
   ReadNameAndCrystal(*this, reader, startTag);
   std::string ignoreText;
   int ignore = 0;
   if (startTag.FindAttribute("IgnoreImagScattFact", ignoreText))
   {
      if (ParseXMLNumber(ignoreText, ignore))
         SetIgnoreImagScattFact(ignore != 0);
      else
         reader.Report("IgnoreImagScattFact \"" + ignoreText + "\" is not 0 or 1; it is ignored");
   }
   const std::vector<XMLParName> pars =
       PhaseParNames({&mU, &mV, &mW, &mEta0, &mEta1, &mGlobalBiso});
   XMLQuilTag tag;
   while (reader.NextChild(tag))
   {
      if (reader.ReadPar(tag, *this, pars) || reader.ReadOption(tag, *this)) continue;
      // An empty texture element holds no phase.
      if (tag.GetName() == "TextureMarchDollase" && !tag.IsEndTag() && !tag.IsEmptyTag())
         mCorrTextureMarchDollase.XMLInput(is, tag);
   }
   DebugMessageLeave(5, "PowderPatternDiffraction::Exit():" << mName);
   UpdateDisplay();
}
} // namespace Quilmore
