// The "Radiation" element, inside the element of its data set or pattern:
//
//   <Radiation XRayTube="Cu" Alpha2Alpha1Ratio="0.5">   (tube attributes for a tube only)
//     <Option Name="Radiation" .../>
//     <Option Name="Spectrum" .../>
//     <LinearPolarRate>0</LinearPolarRate>
//     <Par ... Name="Wavelength">1.5418</Par>              (A)
//   </Radiation>                                         (no line end: the owner ends it)
//
// The tube's wavelength difference comes back from the tube's name; the
// saved options and wavelength win over what the tube sets.
#include "diffraction/Radiation.h"

#include <ostream>
#include <vector>

#include "foundations/Debug.h"
#include "persistence/XMLElementReader.h"
#include "persistence/XMLElementWriter.h"
#include "refinable/IO.h"

namespace Quilmore
{
namespace
{
// The ratio of a file that does not give one.
constexpr REAL kDefaultAlpha2Alpha1Ratio = 0.5f;

// The tube of the start tag and its ratio, set before the children are
// read.
void ReadTube(Radiation& radiation, const XMLElementReader& reader, const XMLQuilTag& startTag)
{
   std::string tube;
   if (!startTag.FindAttribute("XRayTube", tube)) return;
   REAL ratio = kDefaultAlpha2Alpha1Ratio;
   std::string ratioText;
   if (startTag.FindAttribute("Alpha2Alpha1Ratio", ratioText) &&
       !(ParseXMLNumber(ratioText, ratio) && ratio >= 0))
      reader.Refuse("the K-alpha2/K-alpha1 ratio " + QuotedName(ratioText) +
                    " of the X-ray tube is not a number of at least 0");
   // The line table would read a name with a NUL byte up to that byte.
   if (!IsXMLText(tube))
      reader.Refuse("the X-ray tube " + QuotedName(tube) + " holds bytes that no tube name has");
   // Raises, naming the tube, when the line table does not know it.
   radiation.SetWavelength(tube, ratio);
}
} // namespace

void Radiation::XMLOutput(std::ostream& os, int indent) const
{
   DebugMessageEnter(5, "Radiation::XMLOutput():" << mName);
   XMLQuilTag tag("Radiation");
   // A tube spectrum chosen without a tube has no name to be read back.
   if (GetSpectrumType() == WAVELENGTH_XRAY_TUBE && !mXRayTubeName.empty())
   {
      tag.AddAttribute("XRayTube", mXRayTubeName);
      tag.AddAttribute("Alpha2Alpha1Ratio", FormatXMLNumber(mXRayTubeAlpha2Alpha1Ratio));
   }
   WriteXMLTagLine(os, indent, tag);
   mRadiationType.XMLOutput(os, indent + 1);
   os.put('\n');
   mWavelengthType.XMLOutput(os, indent + 1);
   os.put('\n');
   WriteXMLTextElementLine(os, indent + 1, "LinearPolarRate", FormatXMLNumber(mLinearPolarRate));
   WriteXMLParLines(os, indent + 1, *this, {{"Wavelength", mWavelength.rawData()}});
   tag.SetIsEndTag(true);
   WriteXMLIndentation(os, indent);
   os << tag;
   DebugMessageLeave(5, "Radiation::XMLOutput():" << mName);
}

void Radiation::XMLInput(std::istream& is, const XMLQuilTag& startTag)
{
   DebugMessageEnter(5, "Radiation::XMLInput():" << mName);
   XMLElementReader reader(is, startTag, "Radiation::XMLInput()", "the radiation");
   ReadTube(*this, reader, startTag);
   XMLQuilTag tag;
   while (reader.NextChild(tag))
   {
      if (reader.ReadPar(tag, *this, {{"Wavelength", mWavelength.rawData()}})) continue;
      // Options of other names are passed over.
      if (reader.ReadOption(tag, *this, true)) continue;
      std::vector<REAL> rate;
      if (tag.GetName() == "LinearPolarRate" && !tag.IsEndTag() && reader.ReadNumbers(tag, 1, rate))
         SetLinearPolarRate(rate[0]);
   }
   DebugMessageLeave(5, "Radiation::Exit():" << mName);
}
} // namespace Quilmore
