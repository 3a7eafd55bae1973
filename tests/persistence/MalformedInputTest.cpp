// Malformed object files end in QuilmoreException or a console line, within
// a time limit, and leave the registries with what they held plus whole
// objects, which save and delete cleanly: a real file cut at every byte,
// and a table of damaged files.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ObjectFileFixtures.h"
#include "foundations/QuilmoreException.h"
#include "fuzz/LoadFileFuzzCheck.h"
#include "persistence/IO.h"
#include "support/CaptureStdout.h"
#include "support/EmergencySaveOff.h"
#include "support/TempDir.h"
#include "support/TimeLimit.h"
#include "support/XmlCheck.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// The test opens this file after it has made its temporary working directory, so the data
// directory must be a path that does not depend on the current one.
const std::string kSmallFile = std::string(QUILMORE_TEST_DATA_DIR) + "/persistence/small.xml";

// Counts the whole top-level elements of a file's first bytes: those whose
// end tag lies in them.
long NbWholeElements(const std::string& text, const std::string& name)
{
   // The search text includes the closing bracket, so "</PowderPattern>" does not match the start
   // of "</PowderPatternCrystal>", and a cut that ends in "</Crysta" counts nothing. An element
   // closed with "/>" has no end tag and is not counted, nor is nesting looked at: the names
   // passed in must occur only at the top level of the file.
   long count = 0;
   for (std::size_t at = text.find("</" + name + ">"); at != std::string::npos;
        at = text.find("</" + name + ">", at + 1))
      ++count;
   return count;
}

// Writes the objects at index nbBefore and above, which relies on the registry adding new objects
// at its end. With 2 objects before the load and 5 after, it writes those at 2, 3 and 4; when
// nothing was added the loop does not run.
template <class T>
void WriteObjectsAfter(ObjRegistry<T>& registry, const long nbBefore, std::ostream& os)
{
   for (long i = nbBefore; i < registry.GetNb(); ++i)
      registry.GetObj(i).XMLOutput(os, 1);
}

// What a load of the first `size` bytes of the file must leave: exactly the
// whole top-level objects, nothing half read, and a clean save.
// Returns the number of failed checks, for the process that runs it.
int CheckCutAt(const std::string& text, std::size_t size, bool keepEmergencySave, bool& raised)
{
   // Failures are counted and printed rather than raised as googletest expectations, because this
   // runs in a child process whose exit status is what the parent sees. Standard output is
   // captured by the caller, so the messages go to standard error.
   int failures = 0;
   const auto check = [&failures, size](bool ok, const char* what)
   {
      if (ok) return;
      ++failures;
      std::fprintf(stderr, "cut at byte %zu: %s\n", size, what);
   };
   // A size of 0 gives an empty file, and a size equal to the length of the text gives the whole
   // file.
   const std::string cut = text.substr(0, size);
   WriteFileText("cut.xml", cut);
   // The counts must be taken before the load: the objects that count as new, the differences
   // below and the final comparison all start from them.
   const QuilmoreFuzz::RegistryCounts before;
   const QuilmoreFuzz::MadeObjects made(before);
   const bool loaded = QuilmoreFuzz::LoadIgnoringErrors("cut.xml");
   raised = !loaded;
   // Only the whole file has to load. A shorter cut may raise or may load, for instance when it
   // loses no more than white space after the last end tag, so either result is accepted there.
   check(loaded || size < text.size(), "the whole file failed to load");
   check(made.AreWhole(), "a scatterer or power outside the crystals kept");
   const QuilmoreFuzz::RegistryCounts after;
   // Comparing differences, not totals, keeps the check right when the registries already held
   // objects. If the cut holds two "</Crystal>" tags, exactly two crystals must have been added: a
   // third would be a half-read one, and one alone would mean a whole one was lost.
   check(after.crystals - before.crystals == NbWholeElements(cut, "Crystal"),
         "not the whole crystals");
   check(after.singleCrystalData - before.singleCrystalData ==
             NbWholeElements(cut, "DiffractionDataSingleCrystal"),
         "not the whole single-crystal data");
   check(after.powderPatterns - before.powderPatterns == NbWholeElements(cut, "PowderPattern"),
         "not the whole powder patterns");
   check(after.optimizers - before.optimizers == NbWholeElements(cut, "GlobalOptimObj"),
         "not the whole optimizers");
   // What is left saves cleanly (the writers run in the emergency save).
   std::ostringstream os;
   // The text gathered in the stream is not examined. The point is that the writers run over the
   // objects that survived the cut without raising or crashing.
   WriteObjectsAfter(GetCrystalRegistry(), before.crystals, os);
   WriteObjectsAfter(GetDiffractionDataSingleCrystalRegistry(), before.singleCrystalData, os);
   WriteObjectsAfter(GetPowderPatternRegistry(), before.powderPatterns, os);
   WriteObjectsAfter(GetOptimizationObjRegistry(), before.optimizers, os);
   // This must come before the objects are deleted, so that the saved file holds what the cut left
   // behind.
   if (keepEmergencySave)
   {
      XMLQuilFileSaveGlobal("left.xml");
      check(IsWellFormedXml("left.xml"), "the save of what is left is not well-formed");
   }
   // The same child process goes on to the next cut, so anything left here would be carried into
   // its counts. The comparison that follows proves that deleting the new objects also removed
   // them from the registries.
   made.DeleteAll();
   check(QuilmoreFuzz::RegistryCounts() == before, "the registries are not as they were");
   return failures;
}

// The emergency save writes a well-formed file of what is in memory at the
// throw.
bool EmergencySavesAreWellFormed(const TempDir& directory)
{
   // Stays false when no file name matches, so a missing emergency save is a failure just as a
   // badly formed one is.
   bool found = false;
   for (const std::string& entry : directory.entries())
      if (entry.rfind("Quilmore", 0) == 0)
      {
         // Searching backwards from position 0 can match only at the start, which makes the
         // condition above a test of the prefix.
         found = true;
         if (!IsWellFormedXml(directory.file(entry))) return false;
      }
   return found;
}
} // namespace

// A process can make only 1000 scattering powers, so the cuts run in child
// processes, a few hundred each; each child ends with the number of failed
// checks as its status, and writes them on its error output.
TEST(MalformedInput, SmallRealFileCutAtEveryByte)
{
   ScopedTempWorkingDir workingDir;
   const std::string text = FileText(kSmallFile);
   // Stops the test when the data file is missing or nearly empty, since a loop over a few cuts
   // would pass and prove little.
   ASSERT_GT(text.size(), 1000u);
   const std::size_t nbCutPerChild = 400;
   // The bound is inclusive so that the uncut file is tried too. With a text of 1200 bytes the
   // children start at 0, 400, 800 and 1200, and the last one runs the single size 1200.
   for (std::size_t first = 0; first <= text.size(); first += nbCutPerChild)
   {
      // One past the last size to run. The limit is the text size plus 1, because the size equal
      // to the whole text is a valid cut.
      const std::size_t last = std::min(first + nbCutPerChild, text.size() + 1);
      // The block runs in the child, so the parent learns of failures only through the exit
      // status. That status is held to 255 because POSIX systems keep its low 8 bits: 256 failures
      // would otherwise look like 0, a success.
      EXPECT_EXIT(
          {
             int failures = 0;
             RunWithTimeLimit(
                 [&]
                 {
                    // Lives for the whole run of this child, so the console lines of all its cuts
                    // are captured together and the time limit covers them together.
                    CaptureStdout console;
                    // A few cuts keep the emergency save, which must write a
                    // well-formed file.
                    for (std::size_t size = first; size < last; ++size)
                    {
                       bool raised = false;
                       // Picks sizes 500, 1497, 2494 and so on. As 997 is larger than the 400 cuts
                       // of a child, a child has at most one such cut.
                       if (size % 997 == 500)
                       {
                          failures += CheckCutAt(text, size, true, raised);
                          // An emergency save is required only when the load raised; a cut that
                          // loads has no throw to cause one.
                          if (raised && !EmergencySavesAreWellFormed(workingDir)) ++failures;
                          continue;
                       }
                       // Made inside the loop body and after the branch above, so it is undone at
                       // the end of each turn and cannot reach a later cut that needs the
                       // emergency save.
                       ScopedEmergencySaveOff noEmergencySave;
                       failures += CheckCutAt(text, size, false, raised);
                    }
                 },
                 "Loading a cut file");
             std::exit(failures > 255 ? 255 : failures);
          },
          ::testing::ExitedWithCode(0), "")
          << "cuts " << first << " to " << last - 1;
   }
}

// One row of the table below, passed to the parameterised test. It is an aggregate, so the order
// of its fields is the order of the values in each row.
struct DamagedFile
{
   // Used as the googletest name of the case and as the description given to the time limit, so it
   // must be unique and hold only letters, digits and underscores.
   const char* label;
   std::string text;
   // A line of the console (or of the error) that says what is wrong;
   // empty when the file reads without a word.
   const char* said;
};

// Adds nothing to its base; the parameterised test needs a fixture class that carries the
// parameter type.
class MalformedInputFiles : public ::testing::TestWithParam<DamagedFile>
{
};

// The power named "O" that atoms and anti-bump distances in the table refer to.
const std::string kPower = "<ScatteringPowerAtom Name=\"O\" Symbol=\"O\"/>";

// The power stands before the children because references are resolved in reading order. The case
// that needs the opposite order writes its crystal out by hand.
std::string InCrystal(const std::string& children)
{
   return "<Quilmore><Crystal Name=\"c\">" + kPower + children + "</Crystal></Quilmore>";
}

std::string InPattern(const std::string& children)
{
   return "<Quilmore><Crystal Name=\"c\"/><PowderPattern Name=\"p\">" + children +
          "</PowderPattern></Quilmore>";
}

// The rows are inserted as raw text, so a case can pass a bad value or too few numbers without
// upsetting the XML around them.
std::string ObservedRows(const std::string& rows)
{
   return InPattern("<IobsSigmaWeightList TThetaMin=\"10\" TThetaStep=\"0.1\">" + rows +
                    "</IobsSigmaWeightList>");
}

std::string NestedUnknownElements(int depth)
{
   std::string text = "<Quilmore>";
   for (int i = 0; i < depth; ++i)
      text += "<Deep>";
   text += "<Crystal Name=\"inside\"/>";
   for (int i = 0; i < depth; ++i)
      text += "</Deep>";
   return text + "</Quilmore>";
}

// Whether the load raises is not checked, since both outcomes are allowed. What must hold either
// way is whole objects, the expected message, a well-formed save and registries back at their
// earlier counts.
TEST_P(MalformedInputFiles, EndInAnErrorOrAConsoleLineLeavingWholeObjects)
{
   ScopedTempWorkingDir workingDir;
   ScopedEmergencySaveOff noEmergencySave;
   const DamagedFile& damaged = GetParam();
   WriteFileText("damaged.xml", damaged.text);
   const QuilmoreFuzz::RegistryCounts before;
   const QuilmoreFuzz::MadeObjects made(before);
   // Must exist before the load, because the expected message is looked for in what it captured.
   CaptureStdout console;
   RunWithTimeLimit([&] { QuilmoreFuzz::LoadIgnoringErrors("damaged.xml"); }, damaged.label);
   EXPECT_TRUE(made.AreWhole());
   // The match is on part of the output, so other lines may surround the message. An empty text
   // skips the check.
   if (*damaged.said != '\0')
      EXPECT_NE(console.text().find(damaged.said), std::string::npos) << console.text();
   XMLQuilFileSaveGlobal("left.xml");
   EXPECT_TRUE(IsWellFormedXml("left.xml"));
   made.DeleteAll();
   EXPECT_TRUE(QuilmoreFuzz::RegistryCounts() == before);
}

// The messages are matched word for word, so a change of wording in the readers must be made here
// too. Row numbers count from 1: in "1 1 1\n2 x 1" the bad row is row 2. Rows are split by count
// and not by line: "1 1 1 2 1" is one full row of three and a second that holds 2 of its 3
// numbers. The function at the end turns each label into the name of its case.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedInputFiles,
    ::testing::Values(
        DamagedFile{"UnknownElementsAndAttributes",
                    "<Quilmore Other=\"1\"><Future/><Crystal Name=\"c\" Colour=\"blue\">" + kPower +
                        "<Atom Name=\"A\" ScattPow=\"O\" Charge=\"2\"><Spin>1</Spin></Atom>"
                        "</Crystal></Quilmore>",
                    ""},
        DamagedFile{"BadNumbers", InCrystal("<Par Name=\"a\">ten</Par>"),
                    "the value \"ten\" is not a number"},
        DamagedFile{"NonFiniteNumbers", InCrystal("<Par Name=\"a\" Min=\"-inf\">nan</Par>"),
                    "the value \"nan\" is not a number"},
        DamagedFile{"HugeNumbers",
                    InCrystal("<Par Name=\"a\">1e300</Par><AntiBumpDistance ScattPow1=\"O\" "
                              "ScattPow2=\"O\">3e19</AntiBumpDistance>"),
                    "is too large; it is ignored"},
        DamagedFile{"AbsentPower", InCrystal("<Atom Name=\"A\" ScattPow=\"Cl\"/>"),
                    "the scattering power \"Cl\" (ScattPow), which the crystal does not hold"},
        DamagedFile{"AbsentRefinedObject",
                    "<Quilmore><GlobalOptimObj Name=\"run\"><RefinedObject ObjectType=\"Crystal\" "
                    "ObjectName=\"nowhere\"/></GlobalOptimObj></Quilmore>",
                    "names the Crystal \"nowhere\", which is not in memory"},
        DamagedFile{"ChoiceOutOfRange",
                    InCrystal("<Option Name=\"Use Dynamical Occupancy Correction\" Choice=\"7\"/>"),
                    "Use Dynamical Occupancy Correction"},
        DamagedFile{"DuplicatedNames",
                    "<Quilmore><Crystal Name=\"twin\"/><Crystal Name=\"twin\"/></Quilmore>",
                    "crystals: 2 are named \"twin\""},
        DamagedFile{"HundredThousandNestedUnknownElements", NestedUnknownElements(100000), ""},
        DamagedFile{"ForwardReferenceToAPower",
                    "<Quilmore><Crystal Name=\"c\"><Atom Name=\"A\" ScattPow=\"O\"/>" + kPower +
                        "</Crystal></Quilmore>",
                    "which the crystal does not hold (yet)"},
        DamagedFile{"ForwardReferenceToARow",
                    InCrystal("<ZScatterer Name=\"M\"><ZAtom Name=\"A\" BondAtom=\"B\"/>"
                              "<ZAtom Name=\"B\"/></ZScatterer>"),
                    "BondAtom names the row \"B\", which is not this row nor one read before it"},
        DamagedFile{"ForwardReferenceToACrystal",
                    "<Quilmore><GlobalOptimObj Name=\"run\"><CostFunction ObjectType=\"Crystal\" "
                    "ObjectName=\"c\" FunctionId=\"0\"/></GlobalOptimObj><Crystal Name=\"c\"/>"
                    "</Quilmore>",
                    "names the Crystal \"c\", which is not in memory (yet)"},
        DamagedFile{"UnquotedAndUnclosedAttributes",
                    "<Quilmore><Crystal Name=c SpaceGroup=\"P1><Atom/></Quilmore>",
                    "the file is truncated"},
        DamagedFile{"ControlBytesAndInvalidUTF8InNames",
                    "<Quilmore><Crystal Name=\"\x01\xC3\x28\xFF\"/></Quilmore>", ""},
        DamagedFile{"BadRowInAList", ObservedRows("1 1 1\n2 x 1\n"),
                    "row 2 of the IobsSigmaWeightList list (\"2 x 1\") is refused"},
        DamagedFile{"ShortRowInAList", ObservedRows("1 1 1 2 1"), "it holds 2 of its 3 numbers"},
        DamagedFile{"NonFiniteAndHugeNumbersInRows",
                    "<Quilmore><Crystal Name=\"c\"/><DiffractionDataSingleCrystal Crystal=\"c\">"
                    "<HKLIobsSigmaWeightList>1 1 1 1e39 1 1</HKLIobsSigmaWeightList>"
                    "</DiffractionDataSingleCrystal></Quilmore>",
                    "\"1e39\" is not a number"},
        DamagedFile{"ZeroTwoThetaStep",
                    InPattern("<IobsSigmaWeightList TThetaMin=\"10\" TThetaStep=\"0\">1 1 1"
                              "</IobsSigmaWeightList>"),
                    "has the 2theta step 0 (degrees)"},
        DamagedFile{"AbsentCrystalOfData",
                    "<Quilmore><DiffractionDataSingleCrystal Name=\"d\" Crystal=\"nowhere\"/>"
                    "</Quilmore>",
                    "names the crystal \"nowhere\", which is not in memory (yet)"},
        DamagedFile{"ForwardReferenceToACrystalFromAPhase",
                    "<Quilmore><PowderPattern Name=\"p\"><PowderPatternCrystal Name=\"ph\" "
                    "Crystal=\"later\"/></PowderPattern><Crystal Name=\"later\"/></Quilmore>",
                    "crystalline phase \"ph\": the PowderPatternCrystal element names the crystal "
                    "\"later\", which is not in memory (yet)"},
        DamagedFile{"ComponentNamingNothing", InPattern("<PowderPatternComponent Name=\"ghost\"/>"),
                    "names the component \"ghost\", which this pattern's element has not read"},
        DamagedFile{"ComponentNeverAttached", InPattern("<PowderPatternBackground Name=\"bg\"/>"),
                    "is attached by no PowderPatternComponent element; it is dropped"},
        DamagedFile{"UnknownTube", InPattern("<Radiation XRayTube=\"Zz\"/>"),
                    "unknown X-ray tube or line \"Zz\""},
        DamagedFile{"ProfileChoiceOutOfRange",
                    InPattern("<PowderPatternCrystal Name=\"ph\"><Option Name=\"Profile Type\" "
                              "Choice=\"4\"/></PowderPatternCrystal>"
                              "<PowderPatternComponent Name=\"ph\"/>"),
                    "Profile Type"},
        DamagedFile{"DuplicatedPatternNames",
                    "<Quilmore><PowderPattern Name=\"twin\"/><PowderPattern Name=\"twin\"/>"
                    "</Quilmore>",
                    "powder patterns: 2 are named \"twin\""},
        DamagedFile{"CutInsideAList",
                    "<Quilmore><PowderPattern Name=\"p\"><IobsSigmaWeightList TThetaStep=\"1\">"
                    "1 2 3 4",
                    "the input ends inside the IobsSigmaWeightList list: the file is cut"}),
    [](const ::testing::TestParamInfo<DamagedFile>& info)
    { return std::string(info.param.label); });
