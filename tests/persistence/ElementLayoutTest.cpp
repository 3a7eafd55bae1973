// The elements' layouts, byte for byte, against texts written by hand from
// the format's rules: two blanks per level, one "Par" per line, empty lines
// after the option, the powers and the scatterers, the pivot one step
// deeper than the rows, each anti-bump pair once with the smaller kind
// first.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ObjectFileFixtures.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZScatterer.h"
#include "refinable/IO.h"
#include "support/CaptureStdout.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// The internal angle whose text in degrees is exactly the given one: the
// file's human scale is the single-precision 57.29578.
REAL AngleOfDegrees(double degrees)
{
   // The float literal is widened before the division, so the divisor is the single-precision
   // value itself and the quotient is rounded just once, by the cast. 90 gives about 1.5708
   // radians, which the writer must show as 90 again.
   return static_cast<REAL>(degrees / static_cast<double>(57.29578f));
}

// The stream starts empty, so the result is the element's text alone and can be compared whole. A
// level of 1 puts two blanks before the start tag, 0 puts none.
std::string ElementOf(const RefinableObj& object, int level)
{
   std::ostringstream os;
   object.XMLOutput(os, level);
   return os.str();
}

// A power that is not isotropic, which nothing in the library makes.
class AnisotropicPower : public ScatteringPowerAtom
{
public:
   // The flag belongs to a base class, so it cannot stand in the initializer list and is cleared
   // in the body, once the base constructor is done.
   AnisotropicPower() : ScatteringPowerAtom("Cu aniso", "Cu", 1.0f) { mIsIsotropic = false; }
};

// The raw string keeps its blanks and line ends as they stand, from the two blanks of level 1 to
// the newline after the last tag. The cell angles' bounds are radians at the scale of
// AngleOfDegrees: 0.5 x 57.29578 = 28.64789 and 3 x 57.29578 = 171.88734.
const char* const kSmallCrystal =
    R"(  <Crystal Name="small" SpaceGroup="P21/c">
    <Par Refined="0" Limited="1" Min="1" Max="100" Name="a">6</Par>
    <Par Refined="0" Limited="1" Min="1" Max="100" Name="b">7</Par>
    <Par Refined="0" Limited="1" Min="1" Max="100" Name="c">8.25</Par>
    <Par Refined="0" Limited="1" Min="28.64789" Max="171.88734" Name="alpha">90</Par>
    <Par Refined="0" Limited="1" Min="28.64789" Max="171.88734" Name="beta">95.5</Par>
    <Par Refined="0" Limited="1" Min="28.64789" Max="171.88734" Name="gamma">90</Par>
    <Option Name="Use Dynamical Occupancy Correction" Choice="1" ChoiceName="Yes"/>

    <ScatteringPowerAtom Name="O" Symbol="O">
      <Par Refined="0" Limited="1" Min="0.1" Max="5" Name="Biso">1.5</Par>
      <RGBColour>1 0 0</RGBColour>
    </ScatteringPowerAtom>
    <ScatteringPowerAtom Name="Fe" Symbol="Fe">
      <Par Refined="0" Limited="1" Min="0.1" Max="5" Name="Biso">0.5</Par>
      <RGBColour>1 0.5 0</RGBColour>
    </ScatteringPowerAtom>

    <Atom Name="O1" ScattPow="O">
      <Par Refined="1" Limited="0" Min="0" Max="1" Name="x">0.1</Par>
      <Par Refined="1" Limited="0" Min="0" Max="1" Name="y">0.2</Par>
      <Par Refined="1" Limited="0" Min="0" Max="1" Name="z">0.3</Par>
      <Par Refined="0" Limited="1" Min="0.01" Max="1" Name="Occup">1</Par>
    </Atom>
    <Atom Name="D">
      <Par Refined="1" Limited="0" Min="0" Max="1" Name="x">0.5</Par>
      <Par Refined="1" Limited="0" Min="0" Max="1" Name="y">0.25</Par>
      <Par Refined="1" Limited="0" Min="0" Max="1" Name="z">0</Par>
    </Atom>
    <ZScatterer Name="mol">
      <Par Refined="1" Limited="0" Min="0" Max="1" Name="x">0.5</Par>
      <Par Refined="1" Limited="0" Min="0" Max="1" Name="y">0.5</Par>
      <Par Refined="1" Limited="0" Min="0" Max="1" Name="z">0.5</Par>
      <Par Refined="0" Limited="1" Min="0" Max="1" Name="Occup">1</Par>
      <Par Refined="1" Limited="0" Min="0" Max="360.00001" Name="Phi">0</Par>
      <Par Refined="1" Limited="0" Min="0" Max="360.00001" Name="Chi">0</Par>
      <Par Refined="1" Limited="0" Min="0" Max="360.00001" Name="Psi">30</Par>
      <ZAtom Name="Oa" ScattPow="O" BondAtom="Oa" AngleAtom="Oa" DihedAtom="Oa">
        <Par Refined="1" Limited="1" Min="1" Max="5" Name="BondLength">0</Par>
        <Par Refined="1" Limited="0" Min="0" Max="360.00001" Name="Angle">0</Par>
        <Par Refined="1" Limited="0" Min="0" Max="360.00001" Name="DihedAng">0</Par>
        <Par Refined="0" Limited="1" Min="0" Max="1" Name="Occup">1</Par>
      </ZAtom>
      <ZAtom Name="X" BondAtom="Oa" AngleAtom="Oa" DihedAtom="Oa">
        <Par Refined="1" Limited="1" Min="1" Max="5" Name="BondLength">1.25</Par>
        <Par Refined="1" Limited="0" Min="0" Max="360.00001" Name="Angle">0</Par>
        <Par Refined="1" Limited="0" Min="0" Max="360.00001" Name="DihedAng">0</Par>
        <Par Refined="0" Limited="1" Min="0" Max="1" Name="Occup">1</Par>
      </ZAtom>
        <PivotAtom Name="Oa"/>
    </ZScatterer>

    <AntiBumpDistance ScattPow1="O" ScattPow2="O">2.5</AntiBumpDistance>
    <AntiBumpDistance ScattPow1="O" ScattPow2="Fe" AllowMerge="1">1.8</AntiBumpDistance>
  </Crystal>
)";
} // namespace

// Builds by calls the crystal that kSmallCrystal describes and compares the two texts as a whole,
// so one blank, digit or line out of place fails the test.
TEST(ElementLayout, CrystalWithPowersAtomsDummyMoleculeAndAntiBumpDistances)
{
   // Stands before the first new and so outlives the other locals; the body itself deletes none of
   // the objects it makes.
   ScopedObjectsMadeHere scope;
   Crystal* crystal = new Crystal(6, 7, 8.25f, AngleOfDegrees(90), AngleOfDegrees(95.5),
                                  AngleOfDegrees(90), "P21/c");
   crystal->SetName("small");
   ScatteringPowerAtom* oxygen = new ScatteringPowerAtom("O", "O", 1.5f);
   ScatteringPowerAtom* iron = new ScatteringPowerAtom("Fe", "Fe", 0.5f);
   crystal->AddScatteringPower(oxygen);
   crystal->AddScatteringPower(iron);
   crystal->AddScatterer(new Atom(0.1f, 0.2f, 0.3f, "O1", oxygen));
   // With a null power the atom is a dummy: its element has neither the ScattPow attribute nor the
   // Occup line.
   crystal->AddScatterer(new Atom(0.5f, 0.25f, 0, "D", nullptr));
   CaptureStdout console; // the rows' "Added atom:" lines
   // The three angles come last and are written as Phi, Chi and Psi, so the 30 degrees here are
   // the text's Psi of 30.
   ZScatterer* molecule =
       new ZScatterer("mol", crystal, 0.5f, 0.5f, 0.5f, 0, 0, AngleOfDegrees(30));
   // After the power come three pairs of a row's index and a value, for bond, angle and dihedral,
   // then the occupancy. This first row names itself, index 0, three times, which the text shows
   // as "Oa" in BondAtom, AngleAtom and DihedAtom.
   molecule->AddAtom("Oa", oxygen, 0, 0, 0, 0, 0, 0, 1);
   // Index 0 with 1.25 gives BondAtom "Oa" and BondLength 1.25. Without a power the row has no
   // ScattPow but, unlike the dummy atom, keeps its Occup line.
   molecule->AddAtom("X", nullptr, 0, 1.25f, 0, 0, 0, 0, 1);
   crystal->AddScatterer(molecule);
   // Of the three distances two reach the text. The pair given as iron, oxygen comes out as O, Fe,
   // and 0.3 leaves no line, since 0.3 x 0.3 = 0.09 is under the limit.
   crystal->SetBumpMergeDistance(*oxygen, *oxygen, 2.5f);
   // Merging between unlike kinds departs from the default: AllowMerge.
   crystal->SetBumpMergeDistance(*iron, *oxygen, 1.8f, true);
   // Too short to be written (its square is 0.1 A^2 or less).
   crystal->SetBumpMergeDistance(*iron, *iron, 0.3f);
   EXPECT_EQ(ElementOf(*crystal, 1), kSmallCrystal);
}

TEST(ElementLayout, CrystalWithoutPowersOrScatterersHasThreeEmptyLines)
{
   ScopedObjectsMadeHere scope;
   // No SetName follows, so the start tag must still carry a Name attribute, with nothing between
   // its quotes.
   Crystal* crystal =
       new Crystal(5, 5, 5, AngleOfDegrees(90), AngleOfDegrees(90), AngleOfDegrees(90), "Pm-3m");
   const std::string text = ElementOf(*crystal, 0);
   // Searching backwards from position 0 can match only at the start, so this checks the prefix.
   EXPECT_EQ(text.rfind("<Crystal Name=\"\" SpaceGroup=\"Pm-3m\">\n", 0), 0u) << text;
   // The first of the four newlines ends the option's line; the other three are the empty lines
   // after the option, the missing powers and the missing scatterers.
   const std::string tail = "<Option Name=\"Use Dynamical Occupancy Correction\" Choice=\"1\" "
                            "ChoiceName=\"Yes\"/>\n\n\n\n</Crystal>\n";
   // Stops the test on a shorter text, where the unsigned subtraction below would wrap round and
   // substr would throw.
   ASSERT_GE(text.size(), tail.size());
   EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

TEST(ElementLayout, PowerThatIsNotIsotropicKeepsTheBlanksOfItsBisoLine)
{
   // The power stands alone here, added to no crystal, and its writer must not need one.
   const AnisotropicPower power;
   // Level 2 gives four blanks before the tags and six before the content. The second line keeps
   // those six and its newline although no Biso is written. The colour is the one the power has
   // without a call to SetColourRGB.
   EXPECT_EQ(ElementOf(power, 2), "    <ScatteringPowerAtom Name=\"Cu aniso\" Symbol=\"Cu\">\n"
                                  "      \n"
                                  "      <RGBColour>0.72 0.45 0.2</RGBColour>\n"
                                  "    </ScatteringPowerAtom>\n");
}

TEST(ElementLayout, MoleculeWithoutRowsHasNoPivot)
{
   ScopedObjectsMadeHere scope;
   Crystal* crystal = new Crystal();
   ZScatterer* molecule = new ZScatterer("empty", crystal, 0, 0, 0, 0, 0, 0);
   crystal->AddScatterer(molecule);
   const std::string text = ElementOf(*molecule, 0);
   // The writer must not look for a pivot row where there is none.
   EXPECT_EQ(text.find("PivotAtom"), std::string::npos) << text;
   // The start tag is 25 characters long and, at level 0, has no blanks before it; the end tag
   // with its newline takes 14.
   EXPECT_EQ(text.substr(0, 25), "<ZScatterer Name=\"empty\">");
   EXPECT_EQ(text.substr(text.size() - 14), "</ZScatterer>\n");
}

// Numbers need more than 6 digits only where 6 would change the value;
// anti-bump distances are chosen so that their square, as the reader
// computes it, is the stored one.
TEST(ElementLayout, NumbersKeepEveryDigitTheValueNeeds)
{
   ScopedObjectsMadeHere scope;
   Crystal* crystal = new Crystal();
   crystal->SetName("digits");
   ScatteringPowerAtom* carbon = new ScatteringPowerAtom("C", "C", 1.0f);
   crystal->AddScatteringPower(carbon);
   // As single-precision numbers these need different care: 0.123456789 is told from its
   // neighbours by eight digits, 0.12345679, while 1e-7 needs one digit and comes out in exponent
   // form.
   crystal->AddScatterer(new Atom(0.123456789f, 1e-7f, 0.5f, "C1", carbon));
   // One third takes eight digits, whereas 0.1 and 0.999999 must not grow any beyond the ones
   // given here.
   carbon->SetColourRGB(0.1f, 1.0f / 3, 0.999999f);
   crystal->SetBumpMergeDistance(*carbon, *carbon, 1.4142135f);
   const std::string text = ElementOf(*crystal, 0);
   EXPECT_NE(text.find("Name=\"x\">0.12345679</Par>"), std::string::npos) << text;
   EXPECT_NE(text.find("Name=\"y\">1e-07</Par>"), std::string::npos) << text;
   EXPECT_NE(text.find("<RGBColour>0.1 0.33333334 0.999999</RGBColour>"), std::string::npos)
       << text;
   // The pattern is 14 characters long, so start is the first character of the number, which runs
   // up to the next tag.
   const std::size_t start = text.find("ScattPow2=\"C\">") + 14;
   const std::string distance = text.substr(start, text.find('<', start) - start);
   REAL readBack = 0;
   ASSERT_TRUE(ParseXMLNumber(distance, readBack)) << distance;
   // The table holds squares, and 6 is carbon's index in it. The comparison is exact on purpose: a
   // distance text that is off by one last digit could square to a neighbouring value.
   EXPECT_EQ(readBack * readBack, crystal->GetBumpMergeDistanceTable()(6, 6)) << distance;
}

// The writers run inside the emergency save, whatever state a reader or the
// window left: a kind whose power was removed, an atom or a molecule
// outside any crystal, a row whose reference is no row.
TEST(ElementLayout, WritersCopeWithEveryStateTheyMeet)
{
   ScopedObjectsMadeHere scope;
   CaptureStdout console;
   Crystal* crystal = new Crystal();
   ScatteringPowerAtom* oxygen = new ScatteringPowerAtom("O", "O", 1);
   ScatteringPowerAtom* chlorine = new ScatteringPowerAtom("Cl", "Cl", 1);
   crystal->AddScatteringPower(oxygen);
   crystal->AddScatteringPower(chlorine);
   crystal->SetBumpMergeDistance(*oxygen, *chlorine, 3);
   crystal->SetBumpMergeDistance(*oxygen, *oxygen, 2);
   // The distance to chlorine was set before, so the writer now meets a pair with no power left to
   // name. The O-O pair must still be written.
   crystal->RemoveScatteringPower(chlorine);
   const std::string text = ElementOf(*crystal, 0);
   EXPECT_NE(text.find("<AntiBumpDistance ScattPow1=\"O\" ScattPow2=\"O\">2</AntiBumpDistance>"),
             std::string::npos)
       << text;
   // Oxygen is the smaller kind, so a line for the removed pair would have "Cl" as its second
   // name.
   EXPECT_EQ(text.find("ScattPow2=\"Cl\""), std::string::npos) << text;

   // This atom and the molecule below are locals declared after scope, so they are destroyed
   // before it.
   const Atom loose(0.5f, 0.5f, 0.5f, "loose", oxygen);
   EXPECT_NE(ElementOf(loose, 0).find("<Atom Name=\"loose\" ScattPow=\"O\">"), std::string::npos);
   ZScatterer outside("outside", nullptr, 0, 0, 0, 0, 0, 0);
   // Index 0 is the row itself, so its BondAtom must read "R" although no crystal holds the
   // molecule.
   outside.AddAtom("R", oxygen, 0, 0, 0, 0, 0, 0, 1);
   EXPECT_NE(ElementOf(outside, 0).find("<ZAtom Name=\"R\" ScattPow=\"O\" BondAtom=\"R\""),
             std::string::npos);
}
