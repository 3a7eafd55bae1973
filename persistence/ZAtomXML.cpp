// The "ZAtom" element of one Z-matrix row, inside its molecule's:
//
//   <ZAtom Name="..." ScattPow="..." BondAtom="..." AngleAtom="..." DihedAtom="...">
//     "Par" lines BondLength (A), Angle, DihedAng (degrees), Occup
//   </ZAtom>
//
// A dummy row has no ScattPow. References are the names of rows: the
// molecule's rows come in order, so each names an earlier row or itself.
#include "model/ZAtom.h"

#include <ostream>

#include "foundations/Debug.h"
#include "model/Crystal.h"
#include "model/ScatteringPower.h"
#include "model/ZScatterer.h"
#include "persistence/XMLElementReader.h"
#include "persistence/XMLElementWriter.h"
#include "refinable/IO.h"

namespace Quilmore
{
namespace
{
struct RowReference
{
   const char* attribute;
   long ZAtom::*index;
};

// The row of that index, if the molecule has it.
const ZAtom* RowAt(const ZScatterer& molecule, const long index)
{
   const ObjRegistry<ZAtom>& rows = molecule.GetZAtomRegistry();
   return index >= 0 && index < rows.GetNb() ? &rows.GetObj(index) : nullptr;
}

std::string DescriptionOf(const ZAtom& row, const std::string& name)
{
   return "row " + QuotedName(name) + " of molecule " + QuotedName(row.GetZScatterer().GetName());
}
// The row's parameters (the molecule's), in the order of the element.
std::vector<XMLParName> RowParNames(const REAL* bondLength, const REAL* angle, const REAL* dihed,
                                    const REAL* occupancy)
{
   return {{"BondLength", bondLength}, {"Angle", angle}, {"DihedAng", dihed}, {"Occup", occupancy}};
}
} // namespace

void ZAtom::XMLOutput(std::ostream& os, int indent) const
{
   DebugMessageEnter(5, "ZAtom::XMLOutput():" << mName);
   XMLQuilTag tag("ZAtom");
   tag.AddAttribute("Name", mName);
   if (mpScattPow != nullptr) tag.AddAttribute("ScattPow", mpScattPow->GetName());
   const char* const referenceNames[3] = {"BondAtom", "AngleAtom", "DihedAtom"};
   const long references[3] = {mAtomBond, mAtomAngle, mAtomDihed};
   for (int i = 0; i < 3; ++i)
      if (const ZAtom* reference = RowAt(*mpZScatt, references[i]))
         tag.AddAttribute(referenceNames[i], reference->GetName());
   WriteXMLTagLine(os, indent, tag);
   // The parameters are the molecule's.
   WriteXMLParLines(os, indent + 1, *mpZScatt,
                    RowParNames(&mBondLength, &mAngle, &mDihed, &mOccupancy));
   tag.SetIsEndTag(true);
   WriteXMLTagLine(os, indent, tag);
   DebugMessageLeave(5, "ZAtom::XMLOutput():" << mName);
}

void ZAtom::XMLInput(std::istream& is, const XMLQuilTag& startTag)
{
   DebugMessageEnter(5, "ZAtom::XMLInput():" << mName);
   std::string name = mName;
   for (int i = 0; i < startTag.GetNbAttribute(); ++i)
      if (startTag.GetAttributeName(i) == "Name") name = startTag.GetAttributeValue(i);
   XMLElementReader reader(is, startTag, "ZAtom::XMLInput()", DescriptionOf(*this, name));
   const RowReference references[3] = {{"BondAtom", &ZAtom::mAtomBond},
                                       {"AngleAtom", &ZAtom::mAtomAngle},
                                       {"DihedAtom", &ZAtom::mAtomDihed}};
   const ObjRegistry<ZAtom>& rows = mpZScatt->GetZAtomRegistry();
   for (int i = 0; i < startTag.GetNbAttribute(); ++i)
   {
      const std::string& attribute = startTag.GetAttributeName(i);
      const std::string& value = startTag.GetAttributeValue(i);
      if (attribute == "Name") SetName(value);
      if (attribute == "ScattPow")
      {
         const ScatteringPower* power =
             &reader.FindPower(mpZScatt->GetCrystal(), startTag, attribute, value);
         if (power != mpScattPow) SetScatteringPower(power);
      }
      for (const RowReference& reference : references)
      {
         if (attribute != reference.attribute) continue;
         // The last row of the name read so far: this row is the last one.
         const ZAtom* row = FindLastNamed(rows, value);
         if (row == nullptr)
            reader.Refuse(std::string(reference.attribute) + " names the row " + QuotedName(value) +
                          ", which is not this row nor one read before it");
         const long index = rows.Find(*row);
         this->*reference.index = index;
      }
   }
   XMLQuilTag tag;
   while (reader.NextChild(tag))
      reader.ReadPar(tag, *mpZScatt, RowParNames(&mBondLength, &mAngle, &mDihed, &mOccupancy));
   DebugMessageLeave(5, "ZAtom::Exit():" << mName);
}
} // namespace Quilmore
