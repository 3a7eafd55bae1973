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
} // namespace

void Atom::XMLOutput(std::ostream& os, int indent) const
{
   DebugMessageEnter(5, "Atom::XMLOutput():" << mName);
   XMLQuilTag tag("Atom");
   tag.AddAttribute("Name", mName);
   if (mpScattPowAtom != nullptr) tag.AddAttribute("ScattPow", mpScattPowAtom->GetName());
   WriteXMLIndentation(os, indent);
   os << tag;
   os.put('\n');
   const char* const names[4] = {"x", "y", "z", "Occup"};
   const REAL* const values[4] = {mXYZ.rawData(), mXYZ.rawData() + 1, mXYZ.rawData() + 2,
                                  &mOccupancy};
   for (int i = 0; i < 4; ++i)
   {
      // A dummy atom has no occupancy parameter.
      if (FindPar(values[i]) < 0) continue;
      GetPar(values[i]).XMLOutput(os, names[i], indent + 1);
      os.put('\n');
   }
   tag.SetIsEndTag(true);
   WriteXMLIndentation(os, indent);
   os << tag;
   os.put('\n');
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
   // An atom written without a power is a dummy atom.
   // A power of another class is no atom's power: the atom is a dummy.
   const ScatteringPowerAtom* power =
       hasPower ? dynamic_cast<const ScatteringPowerAtom*>(
                      &reader.FindPower(GetCrystal(), startTag, "ScattPow", powerName))
                : nullptr;
   Init(0, 0, 0, name, power, 1);
   XMLQuilTag tag;
   while (reader.NextChild(tag))
      reader.ReadPar(tag, *this,
                     {{"x", mXYZ.rawData()},
                      {"y", mXYZ.rawData() + 1},
                      {"z", mXYZ.rawData() + 2},
                      {"Occup", &mOccupancy}});
   DebugMessageLeave(5, "Atom::Exit():" << mName);
}
} // namespace Quilmore
