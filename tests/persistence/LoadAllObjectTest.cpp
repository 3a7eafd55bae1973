// The whole-file load: which top-level elements make objects, what a file
// that is no object file or ends early gives, what stays after an element
// fails, and the console lines about names that two objects bear.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ObjectFileFixtures.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "foundations/QuilmoreException.h"
#include "persistence/IO.h"
#include "support/CaptureStdout.h"
#include "support/EmergencySaveOff.h"
#include "support/TempDir.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// One crystal, one power and one atom, three objects in all, which the registry counts below rely
// on. The power comes before the atom that names it.
const std::string kCrystal = "<Crystal Name=\"first\"><ScatteringPowerAtom Name=\"O\" "
                             "Symbol=\"O\"/><Atom Name=\"O1\" ScattPow=\"O\"/></Crystal>";
// Finds its crystal by class and name, so it loads only where a Crystal "first" has been read
// before it.
const std::string kOptimizer = "<GlobalOptimObj Name=\"run\"><RefinedObject ObjectType=\"Crystal\" "
                               "ObjectName=\"first\"/></GlobalOptimObj>";

// Loads the text from a file; the console lines the load wrote.
std::string Load(const std::string& text)
{
   // A relative name puts the file into the fixture's working directory, and it is the name that
   // the load's console lines repeat in brackets.
   WriteFileText("in.xml", text);
   CaptureStdout console;
   // An error leaves Load from here and the console text is lost with it, so the tests of failing
   // loads capture the console themselves.
   XMLQuilFileLoadAllObject("in.xml");
   return console.text();
}

// Keeps the order of the list, so a comparison with the expected names checks number and order
// together.
std::vector<std::string> NamesOf(const std::vector<Crystal*>& crystals)
{
   std::vector<std::string> names;
   for (const Crystal* crystal : crystals)
      names.push_back(crystal->GetName());
   return names;
}

// Each test gets a fixture of its own. The members are built in this order and destroyed in
// reverse, so the working directory is there before the scope begins and until it has ended.
struct LoadAllObject : public ::testing::Test
{
   ScopedTempWorkingDir workingDir;
   ScopedObjectsMadeHere scope;
};
} // namespace

TEST_F(LoadAllObject, MissingOrRootlessFilesRaiseNamingTheFileAndMakeNothing)
{
   // Raising a QuilmoreException would otherwise save the whole environment to a file, once for
   // each error provoked here.
   ScopedEmergencySaveOff noEmergencySave;
   // An empty file, a text without tags, and a whole crystal under a foreign root: the last shows
   // that a known element is not read unless the Quilmore root came first.
   for (const std::string& text : {std::string(), std::string("no markup at all\n"),
                                   std::string("<Kem Date=\"x\">") + kCrystal + "</Kem>"})
   {
      WriteFileText("in.xml", text);
      CaptureStdout console;
      EXPECT_THROW(XMLQuilFileLoadAllObject("in.xml"), QuilmoreException) << text;
      EXPECT_NE(console.text().find("\"in.xml\" holds no \"Quilmore\" root element"),
                std::string::npos)
          << console.text();
   }
   // The loop's captures have ended by now, so this one holds the lines of the missing file alone.
   // Its message differs from the one above: the file cannot be opened, and the system's reason is
   // given.
   CaptureStdout console;
   EXPECT_THROW(XMLQuilFileLoadAllObject("no-such-file.xml"), QuilmoreException);
   EXPECT_NE(console.text().find("cannot open \"no-such-file.xml\": No such file or directory"),
             std::string::npos)
       << console.text();
   // Checked once for the four failed loads together, since none of them may leave an object
   // behind.
   EXPECT_TRUE(scope.Crystals().empty());
   EXPECT_TRUE(scope.Optimizers().empty());
}

TEST_F(LoadAllObject, KnownElementsAnywhereAfterTheFirstRootStartTag)
{
   // Four things must not disturb the load: text before the root, the unknown element Other, a
   // name that merely begins with "Crystal", and a second root after the first has closed. The
   // optimizer and "second" stand in that second root.
   const std::string console = Load("text before the root\n<Quilmore Date=\"x\">" + kCrystal +
                                    "<Other><Crystal2/></Other>" + "</Quilmore><Quilmore>" +
                                    kOptimizer + "<Crystal Name=\"second\"/></Quilmore>");
   EXPECT_EQ(NamesOf(scope.Crystals()), (std::vector<std::string>{"first", "second"}));
   // Must hold before the next line takes element 0.
   ASSERT_EQ(scope.Optimizers().size(), 1u);
   // Compares addresses: the optimizer must refer to the very crystal the load made, not to a copy
   // or another object of that name.
   EXPECT_EQ(&scope.Optimizers()[0]->GetRefinedObjList().GetObj(0L), scope.Crystals()[0]);
   // The text ends with the root's end tag, so the warning about a cut file must not appear.
   EXPECT_EQ(console.find("may be cut"), std::string::npos) << console;
}

// "<Crystal .../>" makes a crystal with no content; "</Crystal>" at top
// level is passed over and makes nothing.
TEST_F(LoadAllObject, EmptyAndEndTagsAtTopLevel)
{
   // The two stray end tags come before anything is open. The crystal "empty" ends with its own
   // tag, so its reader must not go on into the crystal that follows.
   Load("<Quilmore></Crystal></GlobalOptimObj><Crystal Name=\"empty\" SpaceGroup=\"Pnma\"/>" +
        kCrystal + "</Quilmore>");
   const std::vector<Crystal*> crystals = scope.Crystals();
   ASSERT_EQ(crystals.size(), 2u);
   EXPECT_EQ(crystals[0]->GetName(), "empty");
   EXPECT_EQ(crystals[0]->GetSpaceGroup().GetName(), "Pnma");
   // No scatterer here and one in the second crystal shows that "O1" went to the element that
   // holds it.
   EXPECT_EQ(crystals[0]->GetNbScatterer(), 0);
   EXPECT_EQ(crystals[1]->GetNbScatterer(), 1);
   // The stray GlobalOptimObj end tag must not have made an optimizer.
   EXPECT_TRUE(scope.Optimizers().empty());
}

TEST_F(LoadAllObject, FileEndingBeforeTheRootEndTagKeepsItsWholeElementsAndSaysSo)
{
   // The text stops right after the crystal, after some blanks, or after a further whole element;
   // none of the three has the root's end tag.
   for (const std::string& ending : {std::string(""), std::string("\n  "), kOptimizer})
   {
      // Opened anew in each round, inside the fixture's own scope, so that the counts below are
      // those of one load and not the sum of the rounds.
      ScopedObjectsMadeHere cutScope;
      const std::string console = Load("<Quilmore Date=\"x\">\n  " + kCrystal + ending);
      EXPECT_EQ(cutScope.Crystals().size(), 1u);
      // Only the third ending holds an optimizer, and it is kept like the crystal although the
      // file stops right behind it.
      EXPECT_EQ(cutScope.Optimizers().size(), ending == kOptimizer ? 1u : 0u);
      EXPECT_NE(console.find("XMLQuilFileLoadAllObject(in.xml): the file ends before "
                             "</Quilmore>: it may be cut"),
                std::string::npos)
          << console;
   }
}

// The element that fails takes its object, and all its reader made, with
// it; whole objects read before it stay, and the error leaves the load.
TEST_F(LoadAllObject, FailedElementIsDeletedWholeOnesBeforeItStay)
{
   ScopedEmergencySaveOff noEmergencySave;
   // The registries are global and may hold objects from elsewhere, so the numbers before the load
   // are noted and the checks below compare differences.
   const long nbScatterers = GetScattererRegistry().GetNb();
   const long nbPowers = GetScatteringPowerRegistry().GetNb();
   const long nbObjects = GetRefinableObjRegistry().GetNb();
   // In "bad" the power "C" and the atom "C1" read well and the failure comes with "N1", whose
   // power "N" the crystal does not have. So there are finished parts to remove as well. The
   // optimizer behind it names "first", which is in memory, and is absent afterwards only because
   // the load has stopped.
   WriteFileText("in.xml", "<Quilmore>" + kCrystal +
                               "<Crystal Name=\"bad\"><ScatteringPowerAtom Name=\"C\" "
                               "Symbol=\"C\"/><Atom Name=\"C1\" ScattPow=\"C\"/><Atom Name=\"N1\" "
                               "ScattPow=\"N\"/></Crystal>" +
                               kOptimizer + "</Quilmore>");
   CaptureStdout console;
   EXPECT_THROW(XMLQuilFileLoadAllObject("in.xml"), QuilmoreException);
   EXPECT_NE(console.text().find("the Crystal element \"bad\" could not be read; it is dropped"),
             std::string::npos)
       << console.text();
   // The number counts top-level elements read to their end, here the crystal "first", and not the
   // power and atom inside it.
   EXPECT_NE(console.text().find("XMLQuilFileLoadAllObject(in.xml): the load stops at the error "
                                 "above; what was read before it stays (1 whole objects)"),
             std::string::npos)
       << console.text();
   EXPECT_EQ(NamesOf(scope.Crystals()), std::vector<std::string>{"first"});
   EXPECT_TRUE(scope.Optimizers().empty());
   // One atom and one power, those of "first"; the crystal, power and atom
   // of "first" among all objects.
   EXPECT_EQ(GetScattererRegistry().GetNb(), nbScatterers + 1);
   EXPECT_EQ(GetScatteringPowerRegistry().GetNb(), nbPowers + 1);
   // Had the power "C", the atom "C1" or the crystal "bad" survived, the difference would be more
   // than 3.
   EXPECT_EQ(GetRefinableObjRegistry().GetNb(), nbObjects + 3);
}

TEST_F(LoadAllObject, OptimizerNamingAnObjectNotReadYetIsRefused)
{
   ScopedEmergencySaveOff noEmergencySave;
   // The same two elements load well in the other order; a reference is looked up at once and not
   // put off to the end of the file.
   WriteFileText("in.xml", "<Quilmore>" + kOptimizer + kCrystal + "</Quilmore>");
   CaptureStdout console;
   EXPECT_THROW(XMLQuilFileLoadAllObject("in.xml"), QuilmoreException);
   EXPECT_NE(console.text().find("names the Crystal \"first\", which is not in memory (yet)"),
             std::string::npos)
       << console.text();
   EXPECT_TRUE(scope.Optimizers().empty());
}

// Names that two objects the load made bear, where references look names
// up: one console line each.
TEST_F(LoadAllObject, NamesBorneTwiceAreReportedOnce)
{
   // Holds one repetition of each sort: two crystals "first", three powers "O" in the second of
   // them, and two rows "A" in its molecule.
   const std::string console =
       Load("<Quilmore>" + kCrystal +
            "<Crystal Name=\"first\"><ScatteringPowerAtom Name=\"O\" Symbol=\"O\"/>"
            "<ScatteringPowerAtom Name=\"O\" Symbol=\"O\"/><ScatteringPowerAtom Name=\"O\" "
            "Symbol=\"O\"/><ZScatterer Name=\"M\"><ZAtom Name=\"A\"/><ZAtom Name=\"A\"/>"
            "</ZScatterer></Crystal></Quilmore>");
   // Other console lines, such as those for added rows, are dropped by the filter; the reports are
   // then compared as a whole list.
   const std::vector<std::string> lines = CaptureStdout::SplitLines(console);
   std::vector<std::string> reports;
   for (const std::string& line : lines)
      if (line.find("a reference to that name finds the last of them") != std::string::npos)
         reports.push_back(line);
   // Three powers of one name give a single line with their number, not one line per pair. The
   // count is 3 and not 4 because the "O" of the other crystal is not looked up together with
   // these.
   EXPECT_EQ(reports,
             (std::vector<std::string>{
                 "XMLQuilFileLoadAllObject(in.xml): crystals: 2 are named \"first\"; a reference "
                 "to that name finds the last of them",
                 "XMLQuilFileLoadAllObject(in.xml): scattering powers of crystal \"first\": 3 are "
                 "named \"O\"; a reference to that name finds the last of them",
                 "XMLQuilFileLoadAllObject(in.xml): rows of molecule \"M\" of crystal \"first\": 2 "
                 "are named \"A\"; a reference to that name finds the last of them"}))
       << console;
}

// Before a save: one line per name that a load would resolve to another
// object than the one it stands for.
TEST_F(LoadAllObject, SaveReportsReferencesThatALoadWouldSwap)
{
   // The names are repeated on purpose: two powers "X", two rows "R" and two crystals "c". What
   // refers to the earlier bearer should be reported, and what refers to the last should not.
   Crystal* crystal = new Crystal();
   crystal->SetName("c");
   ScatteringPowerAtom* first = new ScatteringPowerAtom("X", "O", 1);
   // The name is the same but the symbol differs, which is what makes the anti-bump line below
   // speak of another kind.
   ScatteringPowerAtom* second = new ScatteringPowerAtom("X", "Fe", 1);
   crystal->AddScatteringPower(first);
   crystal->AddScatteringPower(second);
   crystal->AddScatterer(new Atom(0, 0, 0, "A1", first));
   // Uses the later "X", the one a load finds, so "A2" has no line in the expected list.
   crystal->AddScatterer(new Atom(0, 0, 0, "A2", second));
   crystal->SetBumpMergeDistance(*first, *first, 2);
   // Takes the lines that adding the rows writes, so that the second capture below holds the
   // save's lines alone.
   CaptureStdout rows;
   ZScatterer* molecule = new ZScatterer("M", crystal, 0, 0, 0, 0, 0, 0);
   // The three rows refer to index 0, this first "R", for bond, angle and dihedral. The expected
   // list has three lines for "R", although two rows bear that name, and three for "S".
   molecule->AddAtom("R", second, 0, 0, 0, 0, 0, 0, 1);
   molecule->AddAtom("R", second, 0, 1.5f, 0, 0, 0, 0, 1);
   molecule->AddAtom("S", second, 0, 1.5f, 0, 0, 0, 0, 1);
   crystal->AddScatterer(molecule);
   // Comes after the crystal that the optimizer refines, so a load that looks for "c" would end at
   // this one.
   Crystal* other = new Crystal();
   other->SetName("c");
   // A plain RefinableObj has no element of its own in the file, so the optimizer's reference to
   // it cannot be met by a load.
   RefinableObj outsider;
   outsider.SetName("outside");
   MonteCarloObj* optimizer = new MonteCarloObj(std::string("run"));
   optimizer->AddRefinableObj(*crystal);
   optimizer->AddRefinableObj(outsider);
   CaptureStdout console;
   XMLQuilFileSaveGlobal("out.xml");
   // Compares the whole output, so a line too many fails as well. The order is atoms, rows, pivot
   // and anti-bump distances of the crystal, then the optimizer's references in the order they
   // were added.
   EXPECT_EQ(CaptureStdout::SplitLines(console.text()),
             (std::vector<std::string>{
                 "XMLQuilFileSaveGlobal(out.xml): atom \"A1\" (crystal \"c\") uses the scattering "
                 "power \"X\", but a load will take the later power of that name",
                 "XMLQuilFileSaveGlobal(out.xml): row \"R\" of molecule \"M\" (crystal \"c\"): "
                 "BondAtom names the row \"R\", but a load will take a later row of that name",
                 "XMLQuilFileSaveGlobal(out.xml): row \"R\" of molecule \"M\" (crystal \"c\"): "
                 "AngleAtom names the row \"R\", but a load will take a later row of that name",
                 "XMLQuilFileSaveGlobal(out.xml): row \"R\" of molecule \"M\" (crystal \"c\"): "
                 "DihedAtom names the row \"R\", but a load will take a later row of that name",
                 "XMLQuilFileSaveGlobal(out.xml): row \"S\" of molecule \"M\" (crystal \"c\"): "
                 "BondAtom names the row \"R\", but a load will take a later row of that name",
                 "XMLQuilFileSaveGlobal(out.xml): row \"S\" of molecule \"M\" (crystal \"c\"): "
                 "AngleAtom names the row \"R\", but a load will take a later row of that name",
                 "XMLQuilFileSaveGlobal(out.xml): row \"S\" of molecule \"M\" (crystal \"c\"): "
                 "DihedAtom names the row \"R\", but a load will take a later row of that name",
                 "XMLQuilFileSaveGlobal(out.xml): the pivot of molecule \"M\" (crystal \"c\") is "
                 "the row \"R\", but a load will take the later row of that name",
                 "XMLQuilFileSaveGlobal(out.xml): the anti-bump distances of crystal \"c\" name "
                 "the scattering power \"X\", but a load will take the later power of that name, "
                 "of another kind",
                 "XMLQuilFileSaveGlobal(out.xml): optimizer \"run\" names the Crystal \"c\", but a "
                 "load will take a later object of that name and class",
                 "XMLQuilFileSaveGlobal(out.xml): optimizer \"run\" names the RefinableObj "
                 "\"outside\", which the file does not hold: a load will not find it"}));
   // The optimizer still refers to outsider, a local that ends with this body, while the fixture's
   // members live on after it. It is therefore deleted here, before outsider goes.
   delete optimizer;
}

// Single-crystal data and phases name their crystal: a later crystal of the
// same name would take their place in a load.
TEST_F(LoadAllObject, SaveReportsDataWhoseCrystalALoadWouldSwap)
{
   // Two crystals of one name, with data on each: the data on the last need no line, since a load
   // finds the last one anyway.
   Crystal* first = new Crystal();
   first->SetName("c");
   Crystal* second = new Crystal();
   second->SetName("c");
   (new DiffractionDataSingleCrystal(*second))->SetName("on the last");
   (new DiffractionDataSingleCrystal(*first))->SetName("on the first");
   // The report on a phase names its pattern too, so both are given names here.
   PowderPattern* pattern = new PowderPattern();
   pattern->SetName("p");
   PowderPatternDiffraction* phase = new PowderPatternDiffraction();
   phase->SetName("ph");
   // The phase uses the earlier crystal, which a load would replace by the later one.
   phase->SetCrystal(*first);
   pattern->AddPowderPatternComponent(phase);
   CaptureStdout console;
   XMLQuilFileSaveGlobal("out.xml");
   // Exactly two lines: the data come before the pattern's phase, and "on the last" is not
   // mentioned.
   EXPECT_EQ(CaptureStdout::SplitLines(console.text()),
             (std::vector<std::string>{
                 "XMLQuilFileSaveGlobal(out.xml): single-crystal data \"on the first\" uses the "
                 "crystal \"c\", but a load will take the later crystal of that name",
                 "XMLQuilFileSaveGlobal(out.xml): crystalline phase \"ph\" of powder pattern \"p\" "
                 "uses the crystal \"c\", but a load will take the later crystal of that name"}));
}
