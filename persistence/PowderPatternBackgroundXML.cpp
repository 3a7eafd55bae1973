// The "PowderPatternBackground" element, inside its pattern's:
//
//   <PowderPatternBackground Name="..." Interpolation="Linear">   (or "Spline")
//     <TThetaIntensityList>
//       2theta intensity refined      (degrees; 1 when the point's parameter is free)
//     </TThetaIntensityList>
//   </PowderPatternBackground>
#include "diffraction/PowderPatternBackground.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "foundations/Debug.h"
#include "persistence/XMLDegrees.h"
#include "persistence/XMLElementReader.h"
#include "persistence/XMLElementWriter.h"
#include "persistence/XMLRowListReader.h"
#include "refinable/IO.h"
#include "refinable/RefinablePar.h"

namespace Quilmore
{
namespace
{
// The writer, the child match in XMLInput and the refusal message share this spelling, so changing
// it makes lists saved under the old name pass unread.
const char kListName[] = "TThetaIntensityList";

// The points of a list, read whole before the background changes, in the
// order of increasing 2theta that the background keeps.
struct BackgroundRows
{
   // Index i means the same point in all three members, so any reordering must move them together.
   QuilVector<REAL> twoTheta; // radians
   QuilVector<REAL> intensity;
   std::vector<bool> isRefined;
};

// Rows are gathered in file order, then copied out through a sorted index. A refusal leaves by
// exception, so the caller never gets a partly filled result.
BackgroundRows ReadBackgroundRows(std::istream& is, const XMLQuilTag& listTag,
                                  const XMLElementReader& reader)
{
   std::vector<REAL> twoTheta, intensity;
   std::vector<bool> isRefined;
   XMLRowListReader list(is, listTag, reader, 3);
   while (list.NextRow())
   {
      twoTheta.push_back(list.BackgroundRadiansAt(0));
      intensity.push_back(list.RealAt(1));
      // Any non-zero integer marks the point as free, although XMLOutput writes only 1 or 0.
      isRefined.push_back(list.LongAt(2) != 0);
   }
   const long nbPoint = static_cast<long>(twoTheta.size());
   QuilVector<REAL> unsorted(nbPoint);
   std::copy(twoTheta.begin(), twoTheta.end(), unsorted.rawData());
   BackgroundRows rows;
   rows.twoTheta.resize(nbPoint);
   rows.intensity.resize(nbPoint);
   if (nbPoint == 0) return rows; // SortedIndices reads element 0
   // order(i) is the file position of the i-th smallest angle: angles 30, 10, 20 give 1, 2, 0.
   // Reading every column through it keeps each intensity and flag with its angle. Sorting also
   // makes equal angles neighbours, so comparing each point with the one before finds every
   // duplicate.
   const QuilVector<long> order = SortedIndices(unsorted);
   for (long i = 0; i < nbPoint; ++i)
   {
      const auto from = static_cast<std::size_t>(order(i));
      rows.twoTheta(i) = twoTheta[from];
      rows.intensity(i) = intensity[from];
      rows.isRefined.push_back(isRefined[from]);
      // A background has one intensity per 2theta.
      if (i > 0 && rows.twoTheta(i) == rows.twoTheta(i - 1))
         reader.Refuse("the " + std::string(kListName) + " list gives 2theta " +
                       XMLBackgroundDegreesText(rows.twoTheta(i)) +
                       " (degrees) twice: the list is not read");
   }
   return rows;
}

// Every type other than spline is written as "Linear".
const char* InterpolationName(const BackgroundInterpolationType type)
{
   return type == BACKGROUND_SPLINE ? "Spline" : "Linear";
}
} // namespace

void PowderPatternBackground::XMLOutput(std::ostream& os, int indent) const
{
   DebugMessageEnter(5, "PowderPatternBackground::XMLOutput():" << mName);
   XMLQuilTag tag("PowderPatternBackground");
   tag.AddAttribute("Name", mName);
   tag.AddAttribute("Interpolation", InterpolationName(mBackgroundType));
   WriteXMLTagLine(os, indent, tag);
   XMLQuilTag list(kListName);
   WriteXMLTagLine(os, indent + 1, list);
   // The shortest of the count and the two arrays bounds the rows, so no index passes an end: a
   // count of 5 with 5 angles and 4 intensities writes 4 rows.
   const long nbPoint = std::min({mBackgroundNbPoint, mBackgroundInterpPoint2Theta.elementCount(),
                                  mBackgroundInterpPointIntensity.elementCount()});
   XMLRowWriter row(os, indent + 2);
   for (long i = 0; i < nbPoint; ++i)
   {
      // The parameter is found by the address of its intensity. A negative index means the point
      // has none, and it is written as 0, like a fixed one.
      const long parameter = FindPar(mBackgroundInterpPointIntensity.rawData() + i);
      const bool isRefined = parameter >= 0 && !GetPar(parameter).IsFixed();
      row.Add(XMLBackgroundDegreesText(mBackgroundInterpPoint2Theta(i)));
      row.Add(FormatXMLNumber(mBackgroundInterpPointIntensity(i)));
      row.Add(isRefined ? 1 : 0);
      row.EndRow();
   }
   list.SetIsEndTag(true);
   WriteXMLTagLine(os, indent + 1, list);
   tag.SetIsEndTag(true);
   WriteXMLTagLine(os, indent, tag);
   DebugMessageLeave(5, "PowderPatternBackground::XMLOutput():" << mName);
}

void PowderPatternBackground::XMLInput(std::istream& is, const XMLQuilTag& startTag)
{
   DebugMessageEnter(5, "PowderPatternBackground::XMLInput():" << mName);
   for (int i = 0; i < startTag.GetNbAttribute(); ++i)
   {
      const std::string& value = startTag.GetAttributeValue(i);
      if (startTag.GetAttributeName(i) == "Name") SetName(value);
      if (startTag.GetAttributeName(i) != "Interpolation") continue;
      // Another word changes nothing.
      if (value == "Spline") SetInterpolationType(BACKGROUND_SPLINE);
      if (value == "Linear") SetInterpolationType(BACKGROUND_LINEAR);
   }
   // Built after the attributes are applied, so that its messages carry the name from the file.
   XMLElementReader reader(is, startTag, "PowderPatternBackground::XMLInput()",
                           "background " + QuotedName(mName));
   XMLQuilTag tag;
   while (reader.NextChild(tag))
   {
      if (tag.GetName() != kListName || tag.IsEndTag()) continue;
      // A refused list throws here, before SetInterpPoints, so the points the background already
      // had stay as they were.
      const BackgroundRows rows = ReadBackgroundRows(is, tag, reader);
      // The new parameters are all fixed; the file frees those it marks.
      SetInterpPoints(rows.twoTheta, rows.intensity);
      // This must follow SetInterpPoints, because parameters are looked up by the addresses of the
      // intensities now stored. Flags and points are both in sorted order, so index i matches: a
      // row "10 250 1" ends with SetIsFixed(false) for its intensity.
      for (long i = 0; i < rows.twoTheta.elementCount(); ++i)
         GetPar(mBackgroundInterpPointIntensity.rawData() + i)
             .SetIsFixed(!rows.isRefined[static_cast<std::size_t>(i)]);
   }
   DebugMessageLeave(5, "PowderPatternBackground::Exit():" << mName);
   UpdateDisplay();
}
} // namespace Quilmore
