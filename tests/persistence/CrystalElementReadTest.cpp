// Reading the crystal's element and the elements inside it: what a start
// tag's attributes set, what children are read or passed over, how names
// are resolved, and what raises.

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <sstream>
#include <string>

#include "ElementReading.h"
#include "ObjectFileFixtures.h"
#include "foundations/QuilmoreException.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZScatterer.h"
#include "refinable/IO.h"
#include "support/CaptureStdout.h"
#include "support/EmergencySaveOff.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Most inputs splice this in ahead of the elements that name "O", since a reference resolves only
// to a power already read. It is a plain pointer, so a concatenation has to begin with a
// std::string: two character pointers cannot be added.
const char* const kOxygen = "<ScatteringPowerAtom Name=\"O\" Symbol=\"O\"/>";

// The cast is to a reference, so a power of another kind throws std::bad_cast and fails the test
// there, instead of handing back a null pointer to be used later.
const ScatteringPowerAtom& PowerOf(const Crystal& crystal, long i)
{
   return dynamic_cast<const ScatteringPowerAtom&>(crystal.GetScatteringPowerRegistry().GetObj(i));
}

// The index counts scatterers of every kind in the order the crystal holds them, not molecules
// alone; an index that lands on an Atom throws std::bad_cast.
const ZScatterer& MoleculeOf(const Crystal& crystal, long i)
{
   return dynamic_cast<const ZScatterer&>(crystal.GetScatterer(i));
}

// Both suites below are aliases of this one class, and each test gets a new instance with its own
// empty crystal. Member order matters: scope and console are constructed before the crystal is
// made, so both are already in place during its construction, and scope is destroyed last.
struct Fixture : public ::testing::Test
{
   ScopedObjectsMadeHere scope;
   CaptureStdout console; // the readers' inform and "Added atom:" lines
   Crystal* crystal = new Crystal();
};
using CrystalElementRead = Fixture;
using MoleculeElementRead = Fixture;
} // namespace

TEST_F(CrystalElementRead, DeletesTheCrystalsOwnPowersAndScatterersFirst)
{
   ScatteringPowerAtom* old = new ScatteringPowerAtom("old", "C", 1);
   crystal->AddScatteringPower(old);
   crystal->AddScatterer(new Atom(0, 0, 0, "old atom", old));
   // Counted while the old atom is still registered. The read takes that one out and puts "O1" in,
   // so an equal count afterwards shows that the old atom left the global registry too, not just
   // the crystal.
   const long nbScatterers = GetScattererRegistry().GetNb();
   ReadInto(*crystal, std::string("<Crystal Name=\"new\">") + kOxygen +
                          "<Atom Name=\"O1\" ScattPow=\"O\"/></Crystal>");
   ASSERT_EQ(crystal->GetScatteringPowerRegistry().GetNb(), 1);
   EXPECT_EQ(PowerOf(*crystal, 0).GetName(), "O");
   ASSERT_EQ(crystal->GetNbScatterer(), 1);
   EXPECT_EQ(crystal->GetScatterer(0).GetName(), "O1");
   EXPECT_EQ(GetScattererRegistry().GetNb(), nbScatterers);
   EXPECT_EQ(crystal->GetName(), "new");
}

// The attribute resets the cell as well as the symmetry. A tag without it must leave all six
// lattice parameters and the space group alone, which is why the first read carries only a name.
TEST_F(CrystalElementRead, SpaceGroupAttributeStartsFromTheOneTwoThreeRightAngledCell)
{
   const REAL before[6] = {crystal->LatticePar(0), crystal->LatticePar(1), crystal->LatticePar(2),
                           crystal->LatticePar(3), crystal->LatticePar(4), crystal->LatticePar(5)};
   ReadInto(*crystal, "<Crystal Name=\"kept\"></Crystal>");
   for (int i = 0; i < 6; ++i)
      EXPECT_EQ(crystal->LatticePar(i), before[i]) << i;
   EXPECT_EQ(crystal->GetSpaceGroup().GetName(), "P1");
   ReadInto(*crystal, "<Crystal Name=\"x\" SpaceGroup=\"Pnma\"></Crystal>");
   EXPECT_EQ(crystal->GetSpaceGroup().GetName(), "Pnma");
   EXPECT_EQ(crystal->GetSpaceGroup().GetSpaceGroupNumber(), 62);
   // Angles are held in radians: 1.5707964 is 90 degrees rounded to single precision. The
   // comparison is exact, so the reader has to produce this very float.
   const REAL expected[6] = {1, 2, 3, 1.5707964f, 1.5707964f, 1.5707964f};
   for (int i = 0; i < 6; ++i)
      EXPECT_EQ(crystal->LatticePar(i), expected[i]) << i;
}

// A symbol that no table knows must raise and be quoted in the message, and so must one that only
// looks valid because a NUL byte hides its tail.
TEST_F(CrystalElementRead, UnreadableSymbolsAreRefusedWithTheSymbol)
{
   ExpectRefused([&] { ReadInto(*crystal, "<Crystal Name=\"x\" SpaceGroup=\"P 7/q\"/>"); },
                 {"crystal \"x\"", "\"P 7/q\" names no space group"});
   ExpectRefused([&] { ReadInto(*crystal, "<Crystal><ScatteringPowerAtom Symbol=\"Xx\"/>"); },
                 {"\"Xx\""});
   // The tables would read these up to the NUL byte, as "P 1" and "O".
   ExpectRefused(
       [&] { ReadInto(*crystal, std::string("<Crystal SpaceGroup=\"P 1 \0\x1B/c 1\"/>", 34)); },
       {"names no space group"});
   ExpectRefused(
       [&]
       {
          // The explicit length keeps the NUL in the string; without it the constructor would stop
          // there. It must follow any edit of the literal: 47 characters up to the opening quote
          // of Symbol, then O, NUL, x, the closing quote and the two of "/>" make 53.
          ReadInto(*crystal,
                   std::string("<Crystal><ScatteringPowerAtom Name=\"O\" Symbol=\"O\0x\"/>", 53));
       },
       {"holds bytes that no element symbol has"});
   // Two power elements were refused above, and neither left a half-made power in the crystal.
   EXPECT_EQ(crystal->GetScatteringPowerRegistry().GetNb(), 0);
}

TEST_F(CrystalElementRead, ForwardReferencesAreRefusedNamingElementNameAndKind)
{
   // The power does follow later in the same element, so this fails only because of the order: the
   // reader resolves names as it goes and does not look ahead.
   const std::string atomFirst =
       std::string("<Crystal Name=\"c\"><Atom Name=\"O1\" ScattPow=\"O\"/>") + kOxygen +
       "</Crystal>";
   ExpectRefused([&] { ReadInto(*crystal, atomFirst); },
                 {"atom \"O1\" of crystal \"c\"", "Atom element", "scattering power \"O\""});
   ExpectRefused(
       [&]
       {
          // Neither power is known at this point, and the message names "O", the first of the
          // pair.
          ReadInto(*crystal, std::string("<Crystal Name=\"c\"><AntiBumpDistance ScattPow1=\"O\" "
                                         "ScattPow2=\"Fe\">2</AntiBumpDistance>") +
                                 kOxygen + "</Crystal>");
       },
       {"AntiBumpDistance element", "scattering power \"O\""});
   ExpectRefused(
       [&]
       {
          // With "O" already read, the first reference resolves and the second one fails. The
          // message adds the attribute name, so the reader of it can tell which of the two was
          // wrong.
          ReadInto(*crystal,
                   std::string("<Crystal Name=\"c\">") + kOxygen +
                       "<AntiBumpDistance ScattPow1=\"O\" ScattPow2=\"Fe\">2</AntiBumpDistance>");
       },
       {"scattering power \"Fe\" (ScattPow2)"});
}

// The options are written in the reverse of their index order. Matching by position would give
// choices 1 and 0; matching by name gives option 0 the choice 0 and option 1 the choice 1.
TEST_F(CrystalElementRead, UnknownOptionIsRefusedEitherKnownOneIsRead)
{
   ReadInto(*crystal,
            "<Crystal><Option Name=\"Display Enantiomer\" Choice=\"1\"/>"
            "<Option Name=\"Use Dynamical Occupancy Correction\" Choice=\"0\"/></Crystal>");
   EXPECT_EQ(crystal->GetOption(0).GetChoice(), 0);
   EXPECT_EQ(crystal->GetOption(1).GetChoice(), 1);
   ExpectRefused([&] { ReadInto(*crystal, "<Crystal><Option Name=\"Future\" Choice=\"1\"/>"); },
                 {"no option \"Future\""});
}

TEST_F(CrystalElementRead, ParOfAnotherElementAndUnknownChildrenArePassedOver)
{
   // Each stray element carries a value that would show up if it were applied to the wrong object:
   // "x" is no parameter of the crystal, and "Biso" belongs to a power, not to an atom. The
   // trailing "<After/>" shows where reading stops.
   const std::string rest = ReadInto(
       *crystal, std::string("<Crystal Future=\"1\">") +
                     "<Par Name=\"x\">0.5</Par><Par Name=\"a\">7.5</Par>"
                     "<Future><Deeper Name=\"y\"><Par Name=\"b\">8.5</Par></Deeper></Future>" +
                     kOxygen +
                     "<Atom Name=\"A\" ScattPow=\"O\"><Par Name=\"Biso\">9</Par>"
                     "<Par Name=\"x\">0.25</Par></Atom></Crystal><After/>");
   EXPECT_EQ(crystal->LatticePar(0), 7.5f);
   // The Par inside an unknown element is met by the crystal's walk.
   EXPECT_EQ(crystal->LatticePar(1), 8.5f);
   // The atom's own 0.25, not the 0.5 of the "x" that stood directly under the crystal.
   EXPECT_EQ(crystal->GetScatterer(0).GetX(), 0.25f);
   // The power keeps its default; the 9 given inside the atom that uses it does not reach it.
   EXPECT_EQ(PowerOf(*crystal, 0).GetBiso(), 1.0f);
   EXPECT_EQ(rest, "<After/>");
}

// An empty element has no content; the elements after it are its parent's.
TEST_F(CrystalElementRead, EmptyElementsHoldNoContent)
{
   // An element closed by "/>" must not go on to look for an end tag. If it did, it would swallow
   // its siblings, and the later checks on "b", on the scatterer count and on the rest of the
   // input would fail.
   const std::string rest = ReadInto(
       *crystal, std::string("<Crystal Name=\"e\">") + kOxygen +
                     "<Atom Name=\"A\" ScattPow=\"O\"/><Par Name=\"a\" Refined=\"1\"/>"
                     "<Par Name=\"b\">4.5</Par><RGBColour/><ZScatterer Name=\"M\"/>"
                     "<AntiBumpDistance ScattPow1=\"O\" ScattPow2=\"O\"/></Crystal><After/>");
   EXPECT_EQ(rest, "<After/>");
   EXPECT_EQ(crystal->GetNbScatterer(), 2);
   // Attributes still count on an empty element: Refined="1" frees the parameter although no value
   // is given.
   EXPECT_EQ(crystal->GetPar(0L).IsFixed(), false);
   EXPECT_EQ(crystal->LatticePar(1), 4.5f);
   // An empty distance is dropped before it reaches the table, which therefore has no elements at
   // all, rather than a zero entry.
   EXPECT_EQ(crystal->GetBumpMergeDistanceTable().elementCount(), 0);
   EXPECT_NE(console.text().find("the AntiBumpDistance element is empty; it is ignored"),
             std::string::npos);
}

// Leaving out ScattPow is allowed and makes a dummy, unlike naming a power that does not exist,
// which raises.
TEST_F(CrystalElementRead, AtomWithoutScattPowIsADummyAtom)
{
   ReadInto(*crystal, "<Crystal><Atom Name=\"D\"><Par Name=\"y\">0.75</Par>"
                      "<Par Name=\"Occup\">0.5</Par></Atom></Crystal>");
   const Atom& atom = dynamic_cast<const Atom&>(crystal->GetScatterer(0));
   EXPECT_TRUE(atom.IsDummy());
   EXPECT_EQ(atom.GetY(), 0.75f);
   // A dummy atom has no occupancy parameter: "Occup" is passed over.
   EXPECT_EQ(atom.GetOccupancy(), 0.f);
}

// When AllowMerge is absent, merging is allowed only if both powers are the same element; an
// explicit value overrides that, as the Fe-Fe pair shows.
TEST_F(CrystalElementRead, AntiBumpDistanceWithoutAllowMergeMergesEqualKindsOnly)
{
   ReadInto(*crystal,
            std::string("<Crystal>") + kOxygen + "<ScatteringPowerAtom Name=\"O2\" Symbol=\"O\"/>" +
                "<ScatteringPowerAtom Name=\"Fe\" Symbol=\"Fe\"/>" +
                "<AntiBumpDistance ScattPow1=\"O\" ScattPow2=\"O2\">2</AntiBumpDistance>"
                "<AntiBumpDistance ScattPow1=\"O\" ScattPow2=\"Fe\">1.5</AntiBumpDistance>"
                "<AntiBumpDistance ScattPow1=\"Fe\" ScattPow2=\"Fe\" AllowMerge=\"0\">3"
                "</AntiBumpDistance></Crystal>");
   // The tables are indexed by atomic number, 8 for oxygen and 26 for iron, so "O" and "O2" share
   // one entry. Distances are stored squared (2 gives 4, 1.5 gives 2.25, 3 gives 9), and a pair is
   // filled in both orders.
   const QuilMatrix<REAL>& squared = crystal->GetBumpMergeDistanceTable();
   const QuilMatrix<bool>& allow = crystal->GetBumpMergeAllowTable();
   EXPECT_EQ(squared(8, 8), 4.f);
   EXPECT_TRUE(allow(8, 8));
   EXPECT_EQ(squared(8, 26), 2.25f);
   EXPECT_EQ(squared(26, 8), 2.25f);
   EXPECT_FALSE(allow(26, 8));
   EXPECT_EQ(squared(26, 26), 9.f);
   EXPECT_FALSE(allow(26, 26));
}

TEST_F(CrystalElementRead, BadNumbersKeepTheOldValueWithAConsoleLine)
{
   // The first distance is a valid number, but its square, 1e40, is beyond the single-precision
   // limit of about 3.4e38. The third has a good distance and a bad AllowMerge: only the flag is
   // passed over, so the 2 still goes in and the table ends at 4.
   ReadInto(*crystal,
            std::string("<Crystal>") + kOxygen +
                "<AntiBumpDistance ScattPow1=\"O\" ScattPow2=\"O\">1e20</AntiBumpDistance>"
                "<AntiBumpDistance ScattPow1=\"O\" ScattPow2=\"O\">two</AntiBumpDistance>"
                "<AntiBumpDistance ScattPow1=\"O\" ScattPow2=\"O\" AllowMerge=\"no\">2"
                "</AntiBumpDistance>"
                "<ScatteringPowerAtom Name=\"C\" Symbol=\"C\"><RGBColour>0.5 nan 1"
                "</RGBColour><RGBColour>0.5 0.5</RGBColour></ScatteringPowerAtom></Crystal>");
   EXPECT_NE(console.text().find("too large; it is ignored"), std::string::npos);
   EXPECT_NE(console.text().find("\"two\" in the AntiBumpDistance element is not 1 number"),
             std::string::npos);
   EXPECT_NE(console.text().find("AllowMerge \"no\""), std::string::npos);
   EXPECT_EQ(crystal->GetBumpMergeDistanceTable()(8, 8), 4.f);
   EXPECT_NE(console.text().find("\"0.5 nan 1\" in the RGBColour element is not 3 numbers"),
             std::string::npos);
   const REAL* colour = PowerOf(*crystal, 1).GetColourRGB();
   EXPECT_EQ(colour[0], 0.5f); // carbon's grey, left as Init set it
   // This component is the telling one: the refused "0.5 nan 1" would have put 1 here, so 0.5
   // shows that a colour is taken whole or not at all. The first component would be 0.5 either
   // way.
   EXPECT_EQ(colour[2], 0.5f);
}

TEST_F(CrystalElementRead, CutInsideAnyChildRaisesNamingElementAndObject)
{
   // One input holding each kind of child, cut at a different depth by each case below. A marker
   // is looked up by its first occurrence, so a change here must keep that occurrence in the
   // intended element.
   const std::string whole = std::string("<Crystal Name=\"c\">") + kOxygen +
                             "<ScatteringPowerAtom Name=\"C\" Symbol=\"C\"><RGBColour>1 0 0"
                             "</RGBColour></ScatteringPowerAtom><Atom Name=\"A\" ScattPow=\"O\">"
                             "<Par Name=\"x\">0.5</Par></Atom><ZScatterer Name=\"M\"><ZAtom "
                             "Name=\"R\" ScattPow=\"C\"><Par Name=\"Angle\">5</Par></ZAtom>"
                             "</ZScatterer><AntiBumpDistance ScattPow1=\"O\" ScattPow2=\"C\">2"
                             "</AntiBumpDistance></Crystal>";
   // The text is kept up to and including "after", and the exception must contain "message".
   struct Cut
   {
      const char* after;
      const char* message;
   };
   for (const Cut& cut : {Cut{"<RGBColour>1 0", "the RGBColour element"},
                          Cut{"</RGBColour>", "scattering power \"C\": the input ends inside"},
                          Cut{"ScattPow=\"O\">", "atom \"A\" of crystal \"c\": the input ends"},
                          Cut{"Name=\"M\">", "molecule \"M\" of crystal \"c\": the input ends"},
                          Cut{"ScattPow=\"C\">", "row \"R\" of molecule \"M\": the input ends"},
                          Cut{"ScattPow2=\"C\">2", "the AntiBumpDistance element"},
                          Cut{"</AntiBumpDistance>", "crystal \"c\": the input ends inside the "
                                                     "Crystal element: the file is cut"}})
   {
      // Every marker has to occur in the whole text: for a missing one, find gives npos, the sum
      // wraps round, and the cut would fall within the first few characters.
      const std::string text = whole.substr(0, whole.find(cut.after) + strlen(cut.after));
      ScopedObjectsMadeHere cutScope;
      // A new crystal for each cut, so nothing read before one failure is present in the next.
      Crystal* target = new Crystal();
      ExpectRefused([&] { ReadInto(*target, text); }, {cut.message});
   }
}

TEST_F(MoleculeElementRead, RowsResolveTheirReferencesAndRenameTheirParameters)
{
   // Row "A" refers to itself, which is accepted because a row's own name already counts. Row "B"
   // has no ScattPow and becomes a dummy row. Angles in the input are in degrees.
   ReadInto(*crystal,
            std::string("<Crystal>") + kOxygen +
                "<ZScatterer Name=\"M\"><Par Name=\"Psi\">90</Par>"
                "<ZAtom Name=\"A\" ScattPow=\"O\" BondAtom=\"A\" AngleAtom=\"A\" DihedAtom=\"A\"/>"
                "<ZAtom Name=\"B\" BondAtom=\"A\"><Par Name=\"BondLength\">1.5</Par></ZAtom>"
                "<ZAtom Name=\"C\" ScattPow=\"O\" BondAtom=\"B\" AngleAtom=\"A\">"
                "<Par Name=\"Angle\">90</Par></ZAtom>"
                "<ZAtom Name=\"D\" ScattPow=\"O\" BondAtom=\"C\" AngleAtom=\"B\" DihedAtom=\"A\">"
                "<Par Name=\"DihedAng\">-60</Par><Par Name=\"Occup\">0.5</Par></ZAtom>"
                "<PivotAtom Name=\"C\"/></ZScatterer></Crystal>");
   const ZScatterer& molecule = MoleculeOf(*crystal, 0);
   ASSERT_EQ(molecule.GetNbZAtom(), 4);
   EXPECT_NEAR(molecule.GetPsi(), 1.5707964f, 1e-6);
   EXPECT_EQ(molecule.GetZAtomRegistry().GetObj(1L).GetScatteringPower(), nullptr);
   // Four rows but three components: the dummy row "B" holds a place in the geometry and scatters
   // nothing.
   EXPECT_EQ(molecule.GetNbComponent(), 3);
   EXPECT_EQ(molecule.GetZBondAtom(3), 2);
   EXPECT_EQ(molecule.GetZAngleAtom(3), 1);
   EXPECT_EQ(molecule.GetZDihedralAngleAtom(3), 0);
   EXPECT_EQ(molecule.GetZBondLength(1), 1.5f);
   // -60 degrees in radians; the sign is kept, not wrapped to 300 degrees.
   EXPECT_NEAR(molecule.GetZDihedralAngle(3), -1.0471976f, 1e-6);
   EXPECT_EQ(molecule.GetZAtomRegistry().GetObj(3L).GetOccupancy(), 0.5f);
   EXPECT_EQ(molecule.GetPivotAtomIndex(), 2);
   // Named after the references found; the occupancy keeps its name.
   const RefinableObj& parameters = molecule;
   // The numbers are row indices: the row itself, then its bond, angle and dihedral references.
   // Row 3 is bonded to 2, with angle atom 1 and dihedral atom 0, hence "Dihed3-2-1-0".
   for (const char* name : {"Length3-2", "Angle3-2-1", "Dihed3-2-1-0", "Occupancy3", "Length1-0"})
   {
      bool found = false;
      for (long i = 0; i < parameters.GetNbPar(); ++i)
         found = found || parameters.GetPar(i).GetName() == name;
      EXPECT_TRUE(found) << name;
   }
   // A row without "Par" children keeps what AddAtom gave it.
   EXPECT_EQ(molecule.GetZBondLength(0), 0.f);
   EXPECT_EQ(molecule.GetZDihedralAngle(0), 1.f);
}

TEST_F(MoleculeElementRead, SameNamedRowsResolveToTheLastReadSoFarTheRowItselfIncluded)
{
   ReadInto(*crystal,
            std::string("<Crystal>") + kOxygen +
                "<ZScatterer Name=\"M\"><ZAtom Name=\"A\" ScattPow=\"O\"/>"
                "<ZAtom Name=\"A\" ScattPow=\"O\" BondAtom=\"A\"/>"
                "<ZAtom Name=\"B\" ScattPow=\"O\" BondAtom=\"A\"/></ZScatterer></Crystal>");
   const ZScatterer& molecule = MoleculeOf(*crystal, 0);
   // The second "A" is bonded to itself, not to the first: the search already sees the row being
   // read and takes the latest match.
   EXPECT_EQ(molecule.GetZBondAtom(1), 1);
   EXPECT_EQ(molecule.GetZBondAtom(2), 1);
}

TEST_F(MoleculeElementRead, ReferencesToLaterOrMissingRowsAreRefused)
{
   // A row that comes later, a pivot that names no row, and a row whose scattering power is
   // unknown; the message must name the molecule in all three cases.
   for (const char* rows : {"<ZAtom Name=\"A\" ScattPow=\"O\" BondAtom=\"B\"/><ZAtom Name=\"B\"/>",
                            "<ZAtom Name=\"A\" ScattPow=\"O\"/><PivotAtom Name=\"Z\"/>",
                            "<ZAtom Name=\"A\" ScattPow=\"Cl\"/>"})
   {
      ScopedObjectsMadeHere rowScope;
      Crystal* target = new Crystal();
      ExpectRefused(
          [&]
          {
             ReadInto(*target, std::string("<Crystal>") + kOxygen + "<ZScatterer Name=\"M\">" +
                                   rows + "</ZScatterer></Crystal>");
          },
          {"molecule \"M\""});
      // The molecule whose element failed never entered the crystal.
      EXPECT_EQ(target->GetNbScatterer(), 0);
   }
}

TEST_F(MoleculeElementRead, RowsAppendAfterThoseTheMoleculeHasAndPivotStaysWithoutPivotAtom)
{
   ScatteringPowerAtom* oxygen = new ScatteringPowerAtom("O", "O", 1);
   crystal->AddScatteringPower(oxygen);
   // A local object that is not handed to AddScatterer. It is destroyed when the test body ends,
   // before the fixture and while its crystal still exists.
   ZScatterer molecule("M", crystal, 0, 0, 0, 0, 0, 0);
   molecule.AddAtom("P", oxygen, 0, 0, 0, 0, 0, 0, 1);
   molecule.AddAtom("Q", oxygen, 0, 1.5f, 0, 0, 0, 0, 1);
   // The pivot is set to a row other than 0, so that a read which reset it to the first row would
   // be noticed.
   molecule.SetPivotAtomIndex(1);
   ReadInto(molecule, "<ZScatterer Name=\"M\"><ZAtom Name=\"R\" ScattPow=\"O\" BondAtom=\"Q\" "
                      "AngleAtom=\"P\"/></ZScatterer>");
   ASSERT_EQ(molecule.GetNbZAtom(), 3);
   // "Q" was added by code, not by this read, yet the reference finds it: names are searched among
   // all the rows the molecule holds.
   EXPECT_EQ(molecule.GetZBondAtom(2), 1);
   EXPECT_EQ(molecule.GetPivotAtomIndex(), 1);
   bool found = false;
   // The new parameter's name must use indices in the whole molecule: row 2, bonded to 1, angle
   // atom 0. Counting from the first row of this read would give another name.
   for (long i = 0; i < molecule.GetNbPar(); ++i)
      found = found || molecule.GetPar(i).GetName() == "Angle2-1-0";
   EXPECT_TRUE(found);
}
