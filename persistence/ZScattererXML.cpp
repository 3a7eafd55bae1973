// The "ZScatterer" element of a molecule or polyhedron, inside its
// crystal's:
//
//   <ZScatterer Name="...">
//     "Par" lines x, y, z (cell fractions), Occup, Phi, Chi, Psi (degrees)
//     one "ZAtom" element per row
//       <PivotAtom Name="..."/>               (one step deeper; only with rows)
//   </ZScatterer>
#include "model/ZScatterer.h"

#include <ostream>

#include "foundations/Debug.h"
#include "model/Crystal.h"
#include "persistence/XMLElementReader.h"
#include "persistence/XMLElementWriter.h"
#include "refinable/IO.h"

namespace Quilmore
{
namespace
{
std::string DescriptionOf(const ZScatterer& molecule)
{
   std::string what = "molecule " + QuotedName(molecule.GetName());
   if (molecule.GetCrystal() != nullptr)
      what += " of crystal " + QuotedName(molecule.GetCrystal()->GetName());
   return what;
}

// The power a "ZAtom" start tag names, or null for a dummy row.
const ScatteringPower* PowerOfRow(const ZScatterer& molecule, const XMLQuilTag& tag,
                                  const XMLElementReader& reader)
{
   std::string powerName;
   if (!tag.FindAttribute("ScattPow", powerName)) return nullptr;
   return &reader.FindPower(molecule.GetCrystal(), tag, "ScattPow", powerName);
}
// The molecule's own parameters, in the order of the element.
std::vector<XMLParName> MoleculeParNames(const REAL* xyz, const REAL* occupancy, const REAL* phi,
                                         const REAL* chi, const REAL* psi)
{
   return {{"x", xyz},   {"y", xyz + 1}, {"z", xyz + 2}, {"Occup", occupancy},
           {"Phi", phi}, {"Chi", chi},   {"Psi", psi}};
}
} // namespace

void ZScatterer::XMLOutput(std::ostream& os, int indent) const
{
   DebugMessageEnter(5, "ZScatterer::XMLOutput():" << mName);
   XMLQuilTag tag("ZScatterer");
   tag.AddAttribute("Name", mName);
   WriteXMLTagLine(os, indent, tag);
   WriteXMLParLines(os, indent + 1, *this,
                    MoleculeParNames(mXYZ.rawData(), &mOccupancy, &mPhi, &mChi, &mPsi));
   for (long i = 0; i < mZAtomRegistry.GetNb(); ++i)
      mZAtomRegistry.GetObj(i).XMLOutput(os, indent + 1);
   if (mPivotAtomIndex >= 0 && mPivotAtomIndex < mZAtomRegistry.GetNb())
   {
      XMLQuilTag pivot("PivotAtom", false, true);
      pivot.AddAttribute("Name", mZAtomRegistry.GetObj(mPivotAtomIndex).GetName());
      WriteXMLTagLine(os, indent + 2, pivot);
   }
   tag.SetIsEndTag(true);
   WriteXMLTagLine(os, indent, tag);
   DebugMessageLeave(5, "ZScatterer::XMLOutput():" << mName);
}

void ZScatterer::XMLInput(std::istream& is, const XMLQuilTag& startTag)
{
   DebugMessageEnter(5, "ZScatterer::XMLInput():" << mName);
   for (int i = 0; i < startTag.GetNbAttribute(); ++i)
      if (startTag.GetAttributeName(i) == "Name") SetName(startTag.GetAttributeValue(i));
   XMLElementReader reader(is, startTag, "ZScatterer::XMLInput()", DescriptionOf(*this));
   XMLQuilTag tag;
   while (reader.NextChild(tag))
   {
      if (reader.ReadPar(tag, *this,
                         MoleculeParNames(mXYZ.rawData(), &mOccupancy, &mPhi, &mChi, &mPsi)))
         continue;
      if (tag.IsEndTag()) continue;
      if (tag.GetName() == "ZAtom")
      {
         const long row = mNbAtom;
         AddAtom("", PowerOfRow(*this, tag, reader), 0, 0, 0, 0, 0, 1, 1);
         Row(row).XMLInput(is, tag);
         RenameRowParameters(row);
         // The references were set behind the molecule's back.
         mClockScatterer.Click();
      }
      else if (tag.GetName() == "PivotAtom")
      {
         std::string name;
         tag.FindAttribute("Name", name);
         const ZAtom* pivot = FindLastNamed(mZAtomRegistry, name);
         if (pivot == nullptr)
            reader.Refuse("the PivotAtom element names the row " + QuotedName(name) +
                          ", which the molecule does not have");
         SetPivotAtomIndex(mZAtomRegistry.Find(*pivot));
      }
   }
   DebugMessageLeave(5, "ZScatterer::Exit():" << mName);
}
} // namespace Quilmore
