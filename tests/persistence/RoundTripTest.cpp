// Saved objects loaded back: in a fresh process (the helper program) a
// file saves back to the same bytes, date aside, also under a German
// locale; loaded here it gives the same objects field by field; a standard
// parser finds the same objects and names.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ObjectFileComparisons.h"
#include "ObjectFileFixtures.h"
#include "persistence/IO.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"
#include "support/XmlCheck.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Runs a command line; its exit status.
int RunCommand(const std::string& command)
{
   const int status = std::system(command.c_str());
   return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Loads in and saves to out in the helper program, with the environment
// given before it on the command line; what the helper printed.
std::string RoundTripInFreshProcess(const std::string& environment, const std::string& in,
                                    const std::string& out)
{
   const std::string printed = out + ".stdout";
   const int status = RunCommand(environment + " '" + std::string(QUILMORE_PERSISTENCE_HELPER) +
                                 "' roundtrip '" + in + "' '" + out + "' > '" + printed + "' 2>&1");
   EXPECT_EQ(status, 0) << FileText(printed);
   return FileText(printed);
}

// One line per element that names something: the element's tag and the
// hex of its "Name" (or "ObjectName") as python's own XML parser reads it.
std::vector<std::string> NamesFoundByPython(const std::string& fileName)
{
   const std::string script = "import sys, xml.etree.ElementTree as ET\n"
                              "for e in ET.parse(sys.argv[1]).getroot().iter():\n"
                              "    name = e.get('Name', e.get('ObjectName'))\n"
                              "    if name is not None and e.tag != 'Par' and e.tag != 'Option':\n"
                              "        print(e.tag, name.encode('utf-8').hex())\n";
   const std::string scriptFile = fileName + ".py";
   const std::string printed = fileName + ".names";
   WriteFileText(scriptFile, script);
   EXPECT_EQ(
       RunCommand("/usr/bin/python3 '" + scriptFile + "' '" + fileName + "' > '" + printed + "'"),
       0);
   return CaptureStdout::SplitLines(FileText(printed));
}

std::string Hex(const std::string& text)
{
   static const char digits[] = "0123456789abcdef";
   std::string hex;
   for (const unsigned char c : text)
   {
      hex += digits[c >> 4];
      hex += digits[c & 15];
   }
   return hex;
}

std::string Line(const std::string& tag, const std::string& name)
{
   return tag + " " + Hex(name);
}

// The objects of every kind, saved to all.xml in the working directory.
struct SavedEveryKind
{
   SavedEveryKind() : made(MakeEveryKindOfObject())
   {
      XMLQuilFileSaveGlobal("all.xml");
      text = FileText("all.xml");
   }
   ScopedObjectsMadeHere scope;
   EveryKindOfObject made;
   std::string text;
};
} // namespace

TEST(ObjectFileRoundTrip, FreshProcessSavesTheSameBytesAndTheObjectsComeBackFieldByField)
{
   ScopedTempWorkingDir workingDir;
   SavedEveryKind saved;
   ASSERT_TRUE(IsWellFormedXml("all.xml"));
   RoundTripInFreshProcess("LC_ALL=C", "all.xml", "again.xml");
   ASSERT_TRUE(IsWellFormedXml("again.xml"));
   EXPECT_EQ(WithoutDate(FileText("again.xml")), WithoutDate(saved.text));

   // Loaded here, beside the originals: every stored field is equal, and
   // what the file does not store has its default.
   ScopedObjectsMadeHere loadedScope;
   {
      CaptureStdout console;
      XMLQuilFileLoadAllObject("again.xml");
   }
   const std::vector<Crystal*> crystals = loadedScope.Crystals();
   ASSERT_EQ(crystals.size(), 2u);
   ExpectSameCrystal(*saved.made.crystal, *crystals[0]);
   ExpectSameCrystal(*saved.made.secondCrystal, *crystals[1]);
   const std::vector<Crystal*> savedCrystals = {saved.made.crystal, saved.made.secondCrystal};
   const std::vector<DiffractionDataSingleCrystal*> dataSets = loadedScope.SingleCrystalData();
   ASSERT_EQ(dataSets.size(), 1u);
   ExpectSameSingleCrystalData(*saved.made.singleCrystalData, *dataSets[0], savedCrystals,
                               crystals);
   const std::vector<PowderPattern*> patterns = loadedScope.PowderPatterns();
   ASSERT_EQ(patterns.size(), 2u);
   ExpectSamePowderPattern(*saved.made.powderPattern, *patterns[0], savedCrystals, crystals);
   ExpectSamePowderPattern(*saved.made.patternWithoutData, *patterns[1], savedCrystals, crystals);
   const std::vector<OptimizationObj*> optimizers = loadedScope.Optimizers();
   ASSERT_EQ(optimizers.size(), 1u);
   const MonteCarloObj& optimizer = dynamic_cast<const MonteCarloObj&>(*optimizers[0]);
   ExpectSameOptimizer(*saved.made.optimizer, optimizer);
   // The names resolved to the objects just loaded (the last of each name),
   // not to the originals that bear the same names.
   EXPECT_EQ(&optimizer.GetRefinedObjList().GetObj(0L), crystals[0]);
   EXPECT_EQ(&optimizer.GetRefinedObjList().GetObj(2L), patterns[0]);
   EXPECT_EQ(&optimizer.GetCostFunctionObj(1), crystals[1]);
   EXPECT_EQ(&optimizer.GetCostFunctionObj(3), dataSets[0]);
}

TEST(ObjectFileRoundTrip, LoadingTwiceGivesASecondCopyLinkedToItself)
{
   ScopedTempWorkingDir workingDir;
   SavedEveryKind saved;
   ScopedObjectsMadeHere loadedScope;
   {
      CaptureStdout console;
      XMLQuilFileLoadAllObject("all.xml");
      XMLQuilFileLoadAllObject("all.xml");
   }
   const std::vector<Crystal*> crystals = loadedScope.Crystals();
   ASSERT_EQ(crystals.size(), 4u);
   for (int copy = 0; copy < 2; ++copy)
   {
      Crystal& crystal = *crystals[2 * copy];
      ExpectSameCrystal(*saved.made.crystal, crystal);
      // The atom's and rows' powers are those of their own copy.
      for (long i = 0; i < crystal.GetNbScatterer(); ++i)
         if (const Atom* atom = dynamic_cast<const Atom*>(&crystal.GetScatterer(i)))
            if (!atom->IsDummy())
               EXPECT_GE(crystal.GetScatteringPowerRegistry().Find(*atom->GetScatteringPower()), 0);
      const DiffractionDataSingleCrystal& data = *loadedScope.SingleCrystalData().at(copy);
      EXPECT_EQ(&data.GetCrystal(), &crystal);
      const PowderPattern& pattern = *loadedScope.PowderPatterns().at(2 * copy);
      const auto& phase =
          dynamic_cast<const PowderPatternDiffraction&>(pattern.GetPowderPatternComponent(1));
      EXPECT_EQ(&phase.GetCrystal(), &crystal);
      const MonteCarloObj& optimizer =
          dynamic_cast<const MonteCarloObj&>(*loadedScope.Optimizers()[copy]);
      EXPECT_EQ(&optimizer.GetRefinedObjList().GetObj(0L), &crystal);
      EXPECT_EQ(&optimizer.GetRefinedObjList().GetObj(1L), crystals[2 * copy + 1]);
      EXPECT_EQ(&optimizer.GetRefinedObjList().GetObj(2L), &pattern);
      EXPECT_EQ(&optimizer.GetCostFunctionObj(3), &data);
   }
   // The first load's components are not the second's: each pattern holds
   // those its own element made.
   EXPECT_NE(&loadedScope.PowderPatterns()[0]->GetPowderPatternComponent(0),
             &loadedScope.PowderPatterns()[2]->GetPowderPatternComponent(0));
}

// The German locale writes a decimal comma and a point between thousands;
// the files must not notice. Made with localedef, so that no system locale
// is needed; without it the test fails, it never skips.
TEST(ObjectFileRoundTrip, GermanLocaleWritesTheBytesOfTheClassicOne)
{
   ScopedTempWorkingDir workingDir;
   SavedEveryKind saved;
   ASSERT_EQ(
       RunCommand("localedef -i de_DE -f UTF-8 '" + workingDir.file("de_DE.UTF-8") + "' 2>&1"), 0)
       << "localedef could not make de_DE.UTF-8 (Debian package locales)";
   RoundTripInFreshProcess("LC_ALL=C", "all.xml", "classic.xml");
   const std::string printed = RoundTripInFreshProcess(
       "LOCPATH='" + workingDir.path() + "' LC_ALL=de_DE.UTF-8", "all.xml", "german.xml");
   // The locale really was in force in the helper.
   EXPECT_NE(printed.find("decimal point: ,"), std::string::npos) << printed;
   EXPECT_EQ(WithoutDate(FileText("german.xml")), WithoutDate(FileText("classic.xml")));
   EXPECT_EQ(WithoutDate(FileText("german.xml")), WithoutDate(saved.text));
}

TEST(ObjectFileRoundTrip, PythonsParserFindsEveryObjectAndItsExactName)
{
   ScopedTempWorkingDir workingDir;
   SavedEveryKind saved;
   std::vector<std::string> expected;
   const auto addCrystal = [&expected](const Crystal& crystal)
   {
      expected.push_back(Line("Crystal", crystal.GetName()));
      const ObjRegistry<ScatteringPower>& powers = crystal.GetScatteringPowerRegistry();
      for (long i = 0; i < powers.GetNb(); ++i)
         expected.push_back(Line("ScatteringPowerAtom", powers.GetObj(i).GetName()));
      for (long i = 0; i < crystal.GetNbScatterer(); ++i)
      {
         const Scatterer& scatterer = crystal.GetScatterer(i);
         const ZScatterer* molecule = dynamic_cast<const ZScatterer*>(&scatterer);
         expected.push_back(Line(molecule ? "ZScatterer" : "Atom", scatterer.GetName()));
         if (molecule == nullptr) continue;
         for (long r = 0; r < molecule->GetNbZAtom(); ++r)
            expected.push_back(Line("ZAtom", molecule->GetZAtomRegistry().GetObj(r).GetName()));
         expected.push_back(
             Line("PivotAtom",
                  molecule->GetZAtomRegistry().GetObj(molecule->GetPivotAtomIndex()).GetName()));
      }
   };
   addCrystal(*saved.made.crystal);
   addCrystal(*saved.made.secondCrystal);
   expected.push_back(
       Line("DiffractionDataSingleCrystal", saved.made.singleCrystalData->GetName()));
   for (const PowderPattern* pattern : {saved.made.powderPattern, saved.made.patternWithoutData})
   {
      expected.push_back(Line("PowderPattern", pattern->GetName()));
      for (long i = 0; i < pattern->GetNbPowderPatternComponent(); ++i)
      {
         const PowderPatternComponent& component = pattern->GetPowderPatternComponent(i);
         const bool isPhase = component.GetClassName() == "PowderPatternDiffraction";
         expected.push_back(Line(isPhase ? "PowderPatternCrystal" : "PowderPatternBackground",
                                 component.GetName()));
         expected.push_back(Line("PowderPatternComponent", component.GetName()));
      }
   }
   const MonteCarloObj& optimizer = *saved.made.optimizer;
   expected.push_back(Line("GlobalOptimObj", optimizer.GetName()));
   for (long i = 0; i < optimizer.GetRefinedObjList().GetNb(); ++i)
      expected.push_back(Line("RefinedObject", optimizer.GetRefinedObjList().GetObj(i).GetName()));
   for (unsigned int i = 0; i < optimizer.GetNbCostFunction(); ++i)
      expected.push_back(Line("CostFunction", optimizer.GetCostFunctionObj(i).GetName()));
   EXPECT_EQ(NamesFoundByPython("all.xml"), expected);
}
