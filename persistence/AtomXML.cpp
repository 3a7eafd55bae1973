// The "Atom" element, inside its crystal's:
//
//   <Atom Name="..." ScattPow="...">       (no ScattPow for a dummy atom)
//     "Par" lines x, y, z (cell fractions) and Occup (none for a dummy atom)
//   </Atom>
#include "model/Atom.h"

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
std::string DescriptionOf(const Atom& atom, const std::string& name)
{
   std::string what = "atom " + QuotedName(name);
   if (atom.GetCrystal() != nullptr)
      what += " of crystal " + QuotedName(atom.GetCrystal()->GetName());
   return what;
}
// The atom's parameters, in the order of the element.
std::vector<XMLParName> AtomParNames(const REAL* xyz, const REAL* occupancy)
{
   return {{"x", xyz}, {"y", xyz + 1}, {"z", xyz + 2}, {"Occup", occupancy}};
}
} // namespace

void Atom::XMLOutput(std::ostream& os, int indent) const
{
   DebugMessageEnter(5, "Atom::XMLOutput():" << mName);
   XMLQuilTag tag("Atom");
   tag.AddAttribute("Name", mName);
   if (mpScattPowAtom != nullptr) tag.AddAttribute("ScattPow", mpScattPowAtom->GetName());
   WriteXMLTagLine(os, indent, tag);
   // A dummy atom has no occupancy parameter, and no "Occup" line.
   WriteXMLParLines(os, indent + 1, *this, AtomParNames(mXYZ.rawData(), &mOccupancy));
   tag.SetIsEndTag(true);
   WriteXMLTagLine(os, indent, tag);
   DebugMessageLeave(5, "Atom::XMLOutput():" << mName);
}

void Atom::XMLInput(std::istream& is, const XMLQuilTag& startTag)
{
   DebugMessageEnter(5, "Atom::XMLInput():" << mName);
   std::string name = mName;
   std::string powerName;
   bool hasPower = false;
   for (int i = 0; i < startTag.GetNbAttribute(); ++i)
   {
      if (startTag.GetAttributeName(i) == "Name") name = startTag.GetAttributeValue(i);
      if (startTag.GetAttributeName(i) != "ScattPow") continue;
      hasPower = true;
      powerName = startTag.GetAttributeValue(i);
   }
   XMLElementReader reader(is, startTag, "Atom::XMLInput()", DescriptionOf(*this, name));
   // An atom written without a power is a dummy atom, and so is one whose
   // power is of another class than an atom's.
   const ScatteringPowerAtom* power =
       hasPower ? dynamic_cast<const ScatteringPowerAtom*>(
                      &reader.FindPower(GetCrystal(), startTag, "ScattPow", powerName))
                : nullptr;
   Init(0, 0, 0, name, power, 1);
   XMLQuilTag tag;
   while (reader.NextChild(tag))
      reader.ReadPar(tag, *this, AtomParNames(mXYZ.rawData(), &mOccupancy));
   DebugMessageLeave(5, "Atom::Exit():" << mName);
}
} // namespace Quilmore
