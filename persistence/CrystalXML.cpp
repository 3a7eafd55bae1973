// The "Crystal" element of the object file:
//
//   <Crystal Name="..." SpaceGroup="...">
//     six "Par" lines: a, b, c (A), alpha, beta, gamma (degrees)
//     <Option Name="Use Dynamical Occupancy Correction" .../>
//     (empty line)
//     the scattering powers, (empty line)
//     the scatterers, (empty line)
//     <AntiBumpDistance ScattPow1="..." ScattPow2="...">distance (A)</AntiBumpDistance>
//   </Crystal>
//
// Powers come before everything that names them, so that a reader resolves
// each name as it meets it.
#include "model/Crystal.h"

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "model/Atom.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZScatterer.h"
#include "persistence/LinkReport.h"
#include "persistence/XMLElementReader.h"
#include "persistence/XMLElementWriter.h"
#include "refinable/IO.h"

namespace Quilmore
{
namespace
{
// The right angle of the cell that a "SpaceGroup" attribute starts from.
const REAL kRightAngle = 1.5707964f;

// The text of an anti-bump distance (A): its square in REAL, as the reader
// computes it, is the stored square. The square root of a REAL square is
// one of the REALs that square back to it, or next to one.
std::string AntiBumpDistanceText(const REAL squaredDistance)
{
   const auto squaresBack = [squaredDistance](const std::string& text)
   {
      REAL distance = 0;
      return ParseXMLNumber(text, distance) && distance * distance == squaredDistance;
   };
   const double root = std::sqrt(static_cast<double>(squaredDistance));
   const std::string text = ShortestXMLNumberText(root, squaresBack);
   if (squaresBack(text)) return text;
   const REAL nearest = static_cast<REAL>(root);
   for (const REAL candidate : {std::nextafter(nearest, REAL(0)),
                                std::nextafter(nearest, std::numeric_limits<REAL>::max())})
   {
      const std::string candidateText = ShortestXMLNumberText(candidate, squaresBack);
      if (squaresBack(candidateText)) return candidateText;
   }
   return text;
}

// Each pair of kinds once, the smaller kind first. "AllowMerge" is written
// only where it differs from what a distance without it gets (merging
// exactly between equal kinds), so that a file that always held the
// default looks as it did.
void WriteAntiBumpDistances(const Crystal& crystal, std::ostream& os, const int level)
{
   const QuilMatrix<REAL>& squared = crystal.GetBumpMergeDistanceTable();
   const QuilMatrix<bool>& allowMerge = crystal.GetBumpMergeAllowTable();
   if (squared.elementCount() == 0) return;
   const long nbKind = squared.rowCount();
   const std::vector<const ScatteringPower*> powers = FirstPowerOfEachKind(crystal, nbKind);
   for (long i = 0; i < nbKind; ++i)
      for (long j = i; j < nbKind; ++j)
      {
         if (!(static_cast<double>(squared(i, j)) > kSmallestWrittenSquaredAntiBumpDistance))
            continue;
         // A kind whose last power was removed has no name to be written under.
         if (powers[i] == nullptr || powers[j] == nullptr) continue;
         XMLQuilTag tag("AntiBumpDistance");
         tag.AddAttribute("ScattPow1", powers[i]->GetName());
         tag.AddAttribute("ScattPow2", powers[j]->GetName());
         if (allowMerge(i, j) != (i == j))
            tag.AddAttribute("AllowMerge", allowMerge(i, j) ? "1" : "0");
         WriteXMLIndentation(os, level);
         os << tag;
         const std::string distance = AntiBumpDistanceText(squared(i, j));
         os.write(distance.data(), static_cast<std::streamsize>(distance.size()));
         tag.SetIsEndTag(true);
         os << tag;
         os.put('\n');
      }
}

// The power that the attribute names; a missing attribute names none.
const ScatteringPower& PowerNamedBy(const Crystal& crystal, const XMLElementReader& reader,
                                    const XMLQuilTag& tag, const char* attribute)
{
   std::string name;
   if (!tag.FindAttribute(attribute, name))
      reader.Refuse("an " + tag.GetName() + " element has no " + attribute + " attribute");
   return reader.FindPower(&crystal, tag, attribute, name);
}

void ReadAntiBumpDistance(Crystal& crystal, XMLElementReader& reader, const XMLQuilTag& tag)
{
   std::vector<REAL> distance;
   const bool hasDistance = reader.ReadNumbers(tag, 1, distance);
   const ScatteringPower& power1 = PowerNamedBy(crystal, reader, tag, "ScattPow1");
   const ScatteringPower& power2 = PowerNamedBy(crystal, reader, tag, "ScattPow2");
   if (!hasDistance) return;
   if (!std::isfinite(distance[0] * distance[0]))
   {
      reader.Report("the anti-bump distance between " + QuotedName(power1.GetName()) + " and " +
                    QuotedName(power2.GetName()) + " is too large; it is ignored");
      return;
   }
   std::string allowText;
   int allowMerge = 0;
   if (!tag.FindAttribute("AllowMerge", allowText))
      crystal.SetBumpMergeDistance(power1, power2, distance[0]);
   else if (ParseXMLNumber(allowText, allowMerge))
      crystal.SetBumpMergeDistance(power1, power2, distance[0], allowMerge != 0);
   else
   {
      reader.Report("AllowMerge \"" + allowText +
                    "\" of an anti-bump distance is not 0 or 1; "
                    "merging is allowed between equal kinds only");
      crystal.SetBumpMergeDistance(power1, power2, distance[0]);
   }
}

// The child is made first and enters the crystal only once it has read its
// whole element: a child whose element fails is deleted, never left half
// read in the crystal.
template <class Child>
void AddChildScatterer(Crystal& crystal, std::unique_ptr<Child> child, std::istream& is,
                       const XMLQuilTag& tag)
{
   child->SetCrystal(&crystal);
   child->XMLInput(is, tag);
   crystal.AddScatterer(child.release());
}

void ReadScatteringPower(Crystal& crystal, std::istream& is, const XMLQuilTag& tag)
{
   DebugMessage(5, "Crystal::XMLInput():reading a ScatteringPowerAtom");
   std::unique_ptr<ScatteringPowerAtom> power(new ScatteringPowerAtom());
   power->XMLInput(is, tag);
   crystal.AddScatteringPower(power.release());
}

// A known child element; false for any other tag, which is passed over.
bool ReadChildElement(Crystal& crystal, XMLElementReader& reader, std::istream& is,
                      const XMLQuilTag& tag)
{
   if (tag.IsEndTag()) return false;
   const std::string& name = tag.GetName();
   if (reader.ReadOption(tag, crystal)) return true;
   if (name == "ScatteringPowerAtom")
      ReadScatteringPower(crystal, is, tag);
   else if (name == "Atom")
   {
      DebugMessage(5, "Crystal::XMLInput():reading an Atom");
      AddChildScatterer(crystal, std::unique_ptr<Atom>(new Atom()), is, tag);
   }
   else if (name == "ZScatterer")
   {
      DebugMessage(5, "Crystal::XMLInput():reading a ZScatterer");
      AddChildScatterer(crystal, std::make_unique<ZScatterer>("", &crystal, 0, 0, 0, 0, 0, 0), is,
                        tag);
   }
   else if (name == "AntiBumpDistance")
      ReadAntiBumpDistance(crystal, reader, tag);
   else
      return false;
   return true;
}

// The crystal stops being the owner and client of each object, then they
// are deleted.
template <class T> void DeleteEvery(Crystal& crystal, ObjRegistry<T>& registry)
{
   for (long i = 0; i < registry.GetNb(); ++i)
   {
      crystal.RemoveSubRefObj(registry.GetObj(i));
      registry.GetObj(i).DeRegisterClient(crystal);
   }
   registry.DeleteAll();
}
// The cell's parameters: a, b, c (A), alpha, beta, gamma (degrees in the file).
std::vector<XMLParName> CellParNames(const REAL* cell)
{
   return {{"a", cell},         {"b", cell + 1},    {"c", cell + 2},
           {"alpha", cell + 3}, {"beta", cell + 4}, {"gamma", cell + 5}};
}
} // namespace

void Crystal::XMLOutput(std::ostream& os, int indent) const
{
   DebugMessageEnter(5, "Crystal::XMLOutput():" << mName);
   XMLQuilTag tag("Crystal");
   tag.AddAttribute("Name", mName);
   tag.AddAttribute("SpaceGroup", mSpaceGroup.GetName());
   WriteXMLTagLine(os, indent, tag);
   const REAL* cell = mCellDim.rawData();
   WriteXMLParLines(os, indent + 1, *this, CellParNames(cell));
   mUseDynPopCorr.XMLOutput(os, indent + 1);
   os.write("\n\n", 2);
   for (long i = 0; i < mScatteringPowerRegistry.GetNb(); ++i)
      mScatteringPowerRegistry.GetObj(i).XMLOutput(os, indent + 1);
   os.put('\n');
   for (long i = 0; i < mScattererRegistry.GetNb(); ++i)
      mScattererRegistry.GetObj(i).XMLOutput(os, indent + 1);
   os.put('\n');
   WriteAntiBumpDistances(*this, os, indent + 1);
   tag.SetIsEndTag(true);
   WriteXMLTagLine(os, indent, tag);
   DebugMessageLeave(5, "Crystal::XMLOutput():" << mName);
}

void Crystal::XMLInput(std::istream& is, const XMLQuilTag& startTag)
{
   DebugMessageEnter(5, "Crystal::XMLInput():" << mName);
   // Scatterers first: they point at the powers.
   DeleteEvery(*this, mScattererRegistry);
   DeleteEvery(*this, mScatteringPowerRegistry);
   for (int i = 0; i < startTag.GetNbAttribute(); ++i)
   {
      const std::string& attribute = startTag.GetAttributeName(i);
      const std::string& value = startTag.GetAttributeValue(i);
      if (attribute == "Name") SetName(value);
      if (attribute != "SpaceGroup") continue;
      // The tables would read a symbol with a NUL byte up to that byte; an
      // unreadable symbol leaves the previous group in place.
      const bool isText = IsXMLText(value);
      if (isText) Init(1, 2, 3, kRightAngle, kRightAngle, kRightAngle, value, mName);
      if (!isText || mSpaceGroup.GetName() != value)
         throw QuilmoreException("Crystal::XMLInput(): crystal " + QuotedName(mName) +
                                 ": the space-group symbol " + QuotedName(value) +
                                 " names no space group");
   }
   XMLElementReader reader(is, startTag, "Crystal::XMLInput()", "crystal " + QuotedName(mName));
   XMLQuilTag tag;
   const REAL* cell = mCellDim.rawData();
   while (reader.NextChild(tag))
      if (!reader.ReadPar(tag, *this, CellParNames(cell))) ReadChildElement(*this, reader, is, tag);
   DebugMessageLeave(5, "Crystal::Exit():" << mName);
   UpdateDisplay();
}
} // namespace Quilmore
