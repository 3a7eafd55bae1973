// The "DiffractionDataSingleCrystal" element, at top level:
//
//   <DiffractionDataSingleCrystal Name="..." Crystal="...">   (no Crystal without one)
//     the Radiation element
//     <Par ... Name="globalBiso">0</Par>                     (A^2)
//     <Option Name="Twinning correction" .../>
//     <MaxSinThetaOvLambda>1</MaxSinThetaOvLambda>           (1/A)
//     (empty line)
//     <HKLIobsSigmaWeightList>
//       h k l Iobs sigma weight       (one row per reflection, each number followed by a blank)
//     </HKLIobsSigmaWeightList>
//   </DiffractionDataSingleCrystal>
//
// The crystal is named: crystals come first in a file.
#include "diffraction/DiffractionDataSingleCrystal.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "foundations/Debug.h"
#include "persistence/ScatteringDataXML.h"
#include "persistence/XMLElementReader.h"
#include "persistence/XMLElementWriter.h"
#include "persistence/XMLRowListReader.h"
#include "refinable/IO.h"

namespace Quilmore
{
namespace
{
const char kListName[] = "HKLIobsSigmaWeightList";
// Miller indices are whole numbers within this, as the importers require.
constexpr long kMaxAbsIndex = 1000;

// The rows of a list, read whole before the data set changes.
struct ReflectionRows
{
   std::vector<long> h, k, l;
   std::vector<REAL> iobs, sigma, weight;
};

template <class T> QuilVector<T> VectorOf(const std::vector<T>& values)
{
   QuilVector<T> vector(static_cast<long>(values.size()));
   std::copy(values.begin(), values.end(), vector.rawData());
   return vector;
}

ReflectionRows ReadReflectionRows(std::istream& is, const XMLQuilTag& listTag,
                                  const XMLElementReader& reader)
{
   ReflectionRows rows;
   XMLRowListReader list(is, listTag, reader, 6);
   while (list.NextRow())
   {
      long index[3];
      for (int c = 0; c < 3; ++c)
      {
         index[c] = list.LongAt(c);
         if (std::labs(index[c]) > kMaxAbsIndex)
            list.RefuseRow("Miller indices lie within +-" + std::to_string(kMaxAbsIndex));
      }
      rows.h.push_back(index[0]);
      rows.k.push_back(index[1]);
      rows.l.push_back(index[2]);
      rows.iobs.push_back(list.RealAt(3));
      rows.sigma.push_back(list.RealAt(4));
      rows.weight.push_back(list.RealAt(5));
   }
   return rows;
}

// Without a crystal there is no sin(theta)/lambda to sort by: the rows
// keep the file's order, which the writer made sorted. A sorted list keeps
// its order too: reflections of equal sin(theta)/lambda stay as the file
// gives them, so that a saved file saves back alike.
void SortReadReflections(DiffractionDataSingleCrystal& data)
{
   if (!data.HasCrystal() || data.GetNbRefl() == 0) return;
   const QuilVector<REAL>& s = data.GetSinThetaOverLambda();
   bool isSorted = s(0) > 0; // a 0 0 0 row goes
   for (long i = 1; i < data.GetNbRefl() && isSorted; ++i)
      isSorted = s(i - 1) <= s(i);
   if (!isSorted) data.SortReflectionByTheta(-1);
}

std::string DescriptionOf(const std::string& name)
{
   return "single-crystal data " + QuotedName(name);
}
} // namespace

void DiffractionDataSingleCrystal::XMLOutput(std::ostream& os, int indent) const
{
   DebugMessageEnter(5, "DiffractionDataSingleCrystal::XMLOutput():" << mName);
   XMLQuilTag tag("DiffractionDataSingleCrystal");
   tag.AddAttribute("Name", mName);
   AddCrystalAttribute(tag, *this);
   WriteXMLTagLine(os, indent, tag);
   mRadiation.XMLOutput(os, indent + 1);
   os.put('\n');
   WriteXMLParLines(os, indent + 1, *this, {{"globalBiso", &mGlobalBiso}});
   mTwinningOption.XMLOutput(os, indent + 1);
   os.put('\n');
   WriteXMLTextElementLine(os, indent + 1, "MaxSinThetaOvLambda",
                           FormatXMLNumber(mMaxSinThetaOvLambda));
   os.put('\n');
   XMLQuilTag list(kListName);
   WriteXMLTagLine(os, indent + 1, list);
   // Every column holds one value per reflection; the shortest bounds the
   // rows, whatever state the data set is in.
   const long nbRow =
       std::min({mNbRefl, mIntH.elementCount(), mIntK.elementCount(), mIntL.elementCount(),
                 mIobs.elementCount(), mSigma.elementCount(), mWeight.elementCount()});
   XMLRowWriter row(os, indent + 2);
   for (long i = 0; i < nbRow; ++i)
   {
      row.Add(mIntH(i));
      row.Add(mIntK(i));
      row.Add(mIntL(i));
      row.Add(FormatXMLNumber(mIobs(i)));
      row.Add(FormatXMLNumber(mSigma(i)));
      row.Add(FormatXMLNumber(mWeight(i)));
      row.EndRow();
   }
   list.SetIsEndTag(true);
   WriteXMLTagLine(os, indent + 1, list);
   tag.SetIsEndTag(true);
   WriteXMLTagLine(os, indent, tag);
   DebugMessageLeave(5, "DiffractionDataSingleCrystal::XMLOutput():" << mName);
}

void DiffractionDataSingleCrystal::XMLInput(std::istream& is, const XMLQuilTag& startTag)
{
   DebugMessageEnter(5, "DiffractionDataSingleCrystal::XMLInput():" << mName);
   std::string name = mName;
   startTag.FindAttribute("Name", name);
   XMLElementReader reader(is, startTag, "DiffractionDataSingleCrystal::XMLInput()",
                           DescriptionOf(name));
   ReadNameAndCrystal(*this, reader, startTag);
   XMLQuilTag tag;
   while (reader.NextChild(tag))
   {
      if (reader.ReadPar(tag, *this, {{"globalBiso", &mGlobalBiso}})) continue;
      if (reader.ReadOption(tag, *this) || tag.IsEndTag()) continue;
      std::vector<REAL> limit;
      if (tag.GetName() == "Radiation")
         mRadiation.XMLInput(is, tag);
      else if (tag.GetName() == "MaxSinThetaOvLambda" && reader.ReadNumbers(tag, 1, limit))
         SetMaxSinThetaOvLambda(limit[0]);
      else if (tag.GetName() == kListName)
      {
         const ReflectionRows rows = ReadReflectionRows(is, tag, reader);
         SetHklIobs(VectorOf(rows.h), VectorOf(rows.k), VectorOf(rows.l), VectorOf(rows.iobs),
                    VectorOf(rows.sigma));
         SetWeight(VectorOf(rows.weight));
         SortReadReflections(*this);
      }
   }
   DebugMessageLeave(5, "DiffractionDataSingleCrystal::Exit():" << mName);
   UpdateDisplay();
}
} // namespace Quilmore
