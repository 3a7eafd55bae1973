// The "PowderPattern" element, at top level:
//
//   <PowderPattern Name="...">
//     "Par" lines 2ThetaZero, 2ThetaDisplacement, 2ThetaTransparency (degrees)
//     the Radiation element
//     <MaxSinThetaOvLambda>10</MaxSinThetaOvLambda>         (1/A)
//     (empty line)
//     for each component: its element (background or crystalline phase), then
//     <PowderPatternComponent Scale="1" Name="..."/>
//     (empty line)
//     <IobsSigmaWeightList TThetaMin="10" TThetaStep="0.02">   (degrees)
//       Iobs sigma weight             (one row per point, each number followed by a blank)
//     </IobsSigmaWeightList>
//     <Exclude2Theta>min max</Exclude2Theta>                 (degrees, one per region)
//   </PowderPattern>
//
// Each component's element comes just before the "PowderPatternComponent"
// child that attaches it, so the name always finds the component just read.
#include "diffraction/PowderPattern.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "foundations/Debug.h"
#include "persistence/XMLDegrees.h"
#include "persistence/XMLElementReader.h"
#include "persistence/XMLElementWriter.h"
#include "persistence/XMLRowListReader.h"
#include "refinable/IO.h"

namespace Quilmore
{
namespace
{
const char kListName[] = "IobsSigmaWeightList";
const char kComponentTagName[] = "PowderPatternComponent";

// The grid and the observed data of a list, read whole before the pattern
// changes.
struct ObservedRows
{
   REAL tthetaMin = 0;  // radians
   REAL tthetaStep = 0; // radians
   QuilVector<REAL> obs, sigma, weight;
};

template <class T> QuilVector<T> VectorOf(const std::vector<T>& values)
{
   QuilVector<T> vector(static_cast<long>(values.size()));
   std::copy(values.begin(), values.end(), vector.rawData());
   return vector;
}

// An angle of the list's start tag, 0 when it has none.
REAL GridAttribute(const XMLElementReader& reader, const XMLQuilTag& listTag, const char* attribute)
{
   std::string text;
   REAL radians = 0;
   if (listTag.FindAttribute(attribute, text) && !RadiansFromXMLDegrees(text, radians))
      reader.Refuse(std::string(attribute) + " " + QuotedName(text) + " of the " + kListName +
                    " list is not an angle in degrees: the list is not read");
   return radians;
}

ObservedRows ReadObservedRows(std::istream& is, const XMLQuilTag& listTag,
                              const XMLElementReader& reader)
{
   ObservedRows rows;
   rows.tthetaMin = GridAttribute(reader, listTag, "TThetaMin");
   rows.tthetaStep = GridAttribute(reader, listTag, "TThetaStep");
   std::vector<REAL> obs, sigma, weight;
   XMLRowListReader list(is, listTag, reader, 3);
   while (list.NextRow())
   {
      obs.push_back(list.RealAt(0));
      sigma.push_back(list.RealAt(1));
      weight.push_back(list.RealAt(2));
   }
   // A new pattern has neither points nor step.
   if (rows.tthetaStep < 0 || (rows.tthetaStep == 0 && !obs.empty()))
      reader.Refuse("the " + std::string(kListName) + " list has the 2theta step " +
                    XMLDegreesText(rows.tthetaStep) +
                    " (degrees): a grid's step is above 0; the list is not read");
   rows.obs = VectorOf(obs);
   rows.sigma = VectorOf(sigma);
   rows.weight = VectorOf(weight);
   return rows;
}

// The components that one "PowderPattern" element has made and not yet
// attached. "PowderPatternComponent" names one of them, never a component
// from elsewhere; those that no child attaches belong to nothing and are
// deleted at the end of the element (and all of them when it fails).
class ComponentsOfTheElement
{
public:
   template <class Component> void Read(std::istream& is, const XMLQuilTag& tag)
   {
      std::unique_ptr<PowderPatternComponent> component(new Component());
      component->XMLInput(is, tag);
      mComponents.push_back(std::move(component));
   }

   // The last one of that name.
   std::unique_ptr<PowderPatternComponent> Take(const std::string& name,
                                                const XMLElementReader& reader)
   {
      for (auto c = mComponents.rbegin(); c != mComponents.rend(); ++c)
         if ((*c)->GetName() == name)
         {
            std::unique_ptr<PowderPatternComponent> component = std::move(*c);
            mComponents.erase(std::next(c).base());
            return component;
         }
      reader.Refuse(std::string("a ") + kComponentTagName + " element names the component " +
                    QuotedName(name) +
                    ", which this pattern's element has not read before it (or has attached "
                    "already): a component's element comes before the element that attaches it");
   }

   void DropUnattached(const XMLElementReader& reader)
   {
      for (const std::unique_ptr<PowderPatternComponent>& component : mComponents)
         reader.Report("the " + component->GetClassName() + " " + QuotedName(component->GetName()) +
                       " is attached by no " + kComponentTagName + " element; it is dropped");
      mComponents.clear();
   }

private:
   std::vector<std::unique_ptr<PowderPatternComponent>> mComponents;
};

// A "PowderPatternComponent" without a readable scale has the scale 1.
REAL ScaleOf(const XMLElementReader& reader, const XMLQuilTag& tag)
{
   REAL scale = 1;
   std::string text;
   if (tag.FindAttribute("Scale", text) && !ParseXMLNumber(text, scale))
   {
      reader.Report("the scale " + QuotedName(text) + " of a " + kComponentTagName +
                    " element is not a number; the scale is 1");
      scale = 1;
   }
   return scale;
}

std::vector<XMLParName> CorrectionParNames(const REAL* zero, const REAL* displacement,
                                           const REAL* transparency)
{
   return {{"2ThetaZero", zero},
           {"2ThetaDisplacement", displacement},
           {"2ThetaTransparency", transparency}};
}
} // namespace

void PowderPattern::XMLOutput(std::ostream& os, int indent) const
{
   DebugMessageEnter(5, "PowderPattern::XMLOutput():" << mName);
   XMLQuilTag tag("PowderPattern");
   tag.AddAttribute("Name", mName);
   WriteXMLTagLine(os, indent, tag);
   WriteXMLParLines(os, indent + 1, *this,
                    CorrectionParNames(&m2ThetaZero, &m2ThetaDisplacement, &m2ThetaTransparency));
   mRadiation.XMLOutput(os, indent + 1);
   os.put('\n');
   WriteXMLTextElementLine(os, indent + 1, "MaxSinThetaOvLambda",
                           FormatXMLNumber(mMaxSinThetaOvLambda));
   os.put('\n');
   for (long i = 0; i < mPowderPatternComponentRegistry.GetNb(); ++i)
   {
      const PowderPatternComponent& component = mPowderPatternComponentRegistry.GetObj(i);
      component.XMLOutput(os, indent + 1);
      XMLQuilTag attach(kComponentTagName, false, true);
      attach.AddAttribute("Scale", FormatXMLNumber(mScaleFactor(i)));
      attach.AddAttribute("Name", component.GetName());
      WriteXMLTagLine(os, indent + 1, attach);
      os.put('\n');
   }
   XMLQuilTag list(kListName);
   list.AddAttribute("TThetaMin", XMLDegreesText(m2ThetaMin));
   list.AddAttribute("TThetaStep", XMLDegreesText(m2ThetaStep));
   WriteXMLTagLine(os, indent + 1, list);
   // Every column holds one value per point; the shortest bounds the rows,
   // whatever state the pattern is in.
   const long nbRow =
       std::min({static_cast<long>(mNbPoint), mPowderPatternObs.elementCount(),
                 mPowderPatternObsSigma.elementCount(), mPowderPatternWeight.elementCount()});
   XMLRowWriter row(os, indent + 2);
   for (long i = 0; i < nbRow; ++i)
   {
      row.Add(FormatXMLNumber(mPowderPatternObs(i)));
      row.Add(FormatXMLNumber(mPowderPatternObsSigma(i)));
      row.Add(FormatXMLNumber(mPowderPatternWeight(i)));
      row.EndRow();
   }
   list.SetIsEndTag(true);
   WriteXMLTagLine(os, indent + 1, list);
   for (long i = 0; i < mExcludedRegionMin2Theta.elementCount(); ++i)
      WriteXMLTextElementLine(os, indent + 1, "Exclude2Theta",
                              XMLDegreesText(mExcludedRegionMin2Theta(i)) + " " +
                                  XMLDegreesText(mExcludedRegionMax2Theta(i)));
   tag.SetIsEndTag(true);
   WriteXMLTagLine(os, indent, tag);
   DebugMessageLeave(5, "PowderPattern::XMLOutput():" << mName);
}

void PowderPattern::XMLInput(std::istream& is, const XMLQuilTag& startTag)
{
   DebugMessageEnter(5, "PowderPattern::XMLInput():" << mName);
   std::string name;
   if (startTag.FindAttribute("Name", name)) SetName(name);
   XMLElementReader reader(is, startTag, "PowderPattern::XMLInput()",
                           "powder pattern " + QuotedName(mName));
   const std::vector<XMLParName> corrections =
       CorrectionParNames(&m2ThetaZero, &m2ThetaDisplacement, &m2ThetaTransparency);
   ComponentsOfTheElement components;
   XMLQuilTag tag;
   while (reader.NextChild(tag))
   {
      if (reader.ReadPar(tag, *this, corrections) || tag.IsEndTag()) continue;
      const std::string& child = tag.GetName();
      std::vector<REAL> values;
      if (child == "Radiation")
         mRadiation.XMLInput(is, tag);
      else if (child == "MaxSinThetaOvLambda" && reader.ReadNumbers(tag, 1, values))
         SetMaxSinThetaOvLambda(values[0]);
      else if (child == "PowderPatternBackground")
         components.Read<PowderPatternBackground>(is, tag);
      else if (child == "PowderPatternCrystal")
         components.Read<PowderPatternDiffraction>(is, tag);
      else if (child == kComponentTagName)
      {
         std::unique_ptr<PowderPatternComponent> component =
             components.Take(tag.GetAttributeValueOrEmpty("Name"), reader);
         AddReadComponent(component.get(), ScaleOf(reader, tag));
         component.release();
      }
      else if (child == "Exclude2Theta" && reader.ReadDegrees(tag, 2, values))
         Add2ThetaExcludedRegion(values[0], values[1]);
      else if (child == kListName)
      {
         const ObservedRows rows = ReadObservedRows(is, tag, reader);
         SetObservedPattern(rows.tthetaMin, rows.tthetaStep, rows.obs, rows.sigma, rows.weight);
      }
   }
   components.DropUnattached(reader);
   DebugMessageLeave(5, "PowderPattern::Exit():" << mName);
   UpdateDisplay();
}

void PowderPattern::SetObservedPattern(REAL tthetaMin, REAL tthetaStep, const QuilVector<REAL>& obs,
                                       const QuilVector<REAL>& sigma,
                                       const QuilVector<REAL>& weight)
{
   m2ThetaMin = tthetaMin;
   m2ThetaStep = tthetaStep;
   mNbPoint = static_cast<unsigned long>(obs.elementCount());
   mPowderPatternObs = obs;
   mPowderPatternObsSigma = sigma;
   mPowderPatternWeight = weight;
   mClockPowderPatternPar.Click();
   mClockIntegratedFactorsPrep.Reset();
}

void PowderPattern::AddReadComponent(PowderPatternComponent* component, REAL scale)
{
   AddPowderPatternComponent(component);
   mScaleFactor(GetNbPowderPatternComponent() - 1) = scale;
   mClockScaleFactor.Click();
}
} // namespace Quilmore
