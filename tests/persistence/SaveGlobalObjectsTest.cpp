/*
 * Saves the objects alive in memory to an XML file, once by a direct call and once through the
 * save that a QuilmoreException sets off, and checks the file and the console lines that result.
 * The save is handed no objects: a local crystal or optimiser takes part by existing, so where it
 * is declared decides which saves hold it. Small subclasses override XMLOutput to leave a marker,
 * fail half way or stream raw numbers. The tests work in a temporary directory declared first, so
 * it outlives the objects and files made after it.
 */
#include "persistence/IO.h"

#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"
#include "refinable/MonteCarloObj.h"
#include "support/CaptureStdout.h"
#include "support/DecimalCommaLocale.h"
#include "support/ErrorReportLines.h"
#include "support/TempDir.h"
#include "support/XmlCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::FileContents;
using QuilmoreTest::ScopedTempWorkingDir;

namespace
{
using QuilmoreTest::kEmergencySaveFailedLine;
using QuilmoreTest::kEmergencySavePrefix;
using QuilmoreTest::kExceptionThrownLine;

// A crystal that writes a one-line element of its own, so that the place of
// crystals in the file can be seen before their real element exists.
class MarkedCrystal : public Crystal
{
public:
   explicit MarkedCrystal(const std::string& name) { SetName(name); }
   void XMLOutput(std::ostream& os, int indent) const override
   {
      os << std::string(2 * static_cast<std::size_t>(indent), ' ') << "<Crystal Name=\""
         << GetName() << "\"/>\n";
   }
};

// An optimiser whose XML output writes part of its element and then fails
// like a model operation.
class FailingOptimizer : public MonteCarloObj
{
public:
   FailingOptimizer() : MonteCarloObj(std::string("failing search")) {}
   void XMLOutput(std::ostream& os, int indent) const override
   {
      os << std::string(2 * static_cast<std::size_t>(indent), ' ')
         << "<GlobalOptimObj Name=\"failing search\">\n";
      // The start tag is already in the stream here, so the save fails with a partly written
      // document. Making this exception also starts the error report, even when a save is what
      // called this method.
      throw QuilmoreException("FailingOptimizer::XMLOutput(): half written");
   }
};

// An optimiser that writes numbers straight into the file's stream.
class NumberWritingOptimizer : public MonteCarloObj
{
public:
   NumberWritingOptimizer() : MonteCarloObj(std::string("numbers")) {}
   void XMLOutput(std::ostream& os, int indent) const override
   {
      // Without its own locale handling the stream would follow the global locale: under the
      // decimal comma one, 1234.5 would come out as 1.234,5.
      os << std::string(2 * static_cast<std::size_t>(indent), ' ') << "<Numbers>" << 1234.5 << " "
         << 1234567 << " " << 0.25f << "</Numbers>\n";
   }
};

// The file without its first line (the root tag with the save's date).
std::string AfterTheRootTag(const std::string& contents)
{
   // With no line end in the text, find gives npos, and npos + 1 wraps to 0, so the whole text
   // comes back.
   return contents.substr(contents.find('\n') + 1);
}
} // namespace

TEST(SaveGlobalObjects, CrystalsInCreationOrderThenOptimizers)
{
   ScopedTempWorkingDir workingDir;
   // Made before the crystals, so finding it after them shows that the file orders by kind and not
   // by creation alone.
   MonteCarloObj search("search");
   MarkedCrystal first("first");
   MarkedCrystal second("second");
   XMLQuilFileSaveGlobal("all.xml");
   const std::string contents = FileContents("all.xml");
   const std::size_t firstAt = contents.find("\n  <Crystal Name=\"first\"/>\n");
   const std::size_t secondAt = contents.find("\n  <Crystal Name=\"second\"/>\n");
   const std::size_t searchAt = contents.find("\n  <GlobalOptimObj Name=\"search\"");
   // These must stop the test: npos is the largest size_t, so a missing optimiser would still pass
   // the "less than" check below.
   ASSERT_NE(firstAt, std::string::npos) << contents;
   ASSERT_NE(secondAt, std::string::npos) << contents;
   ASSERT_NE(searchAt, std::string::npos) << contents;
   EXPECT_LT(firstAt, secondAt);
   EXPECT_LT(secondAt, searchAt);
   EXPECT_TRUE(QuilmoreTest::IsWellFormedXml("all.xml"));
}

TEST(SaveGlobalObjects, EmergencySaveHoldsTheObjectsInMemory)
{
   ScopedTempWorkingDir workingDir;
   MonteCarloObj search("search");
   CaptureStdout console;
   EXPECT_THROW(throw QuilmoreException("x"), QuilmoreException);
   // The test does not know the emergency file's name beforehand; it takes the directory's single
   // entry and expects the console to announce that same name.
   const std::vector<std::string> entries = workingDir.entries();
   ASSERT_EQ(entries.size(), 1u);
   EXPECT_NE(console.text().find(kEmergencySavePrefix + entries[0] + "\n"), std::string::npos);
   EXPECT_TRUE(QuilmoreTest::IsWellFormedXml(entries[0]));
   EXPECT_NE(FileContents(entries[0]).find("\n  <GlobalOptimObj Name=\"search\""),
             std::string::npos);
}

TEST(SaveGlobalObjects, ErrorInsideTheEmergencySaveWritesOnlyItsTwoLines)
{
   ScopedTempWorkingDir workingDir;
   FailingOptimizer failing;
   CaptureStdout console;
   bool propagated = false;
   try
   {
      throw QuilmoreException("x");
   }
   catch (const QuilmoreException&)
   {
      propagated = true;
   }
   EXPECT_TRUE(propagated);
   const std::vector<std::string> lines = console.linesWithoutTracker();
   // Two lines report "x", one announces the save, two report the inner error and one says the
   // save failed. A second announcement would mean that the inner error had started a save of its
   // own. The assertion also guards the indexing below.
   ASSERT_EQ(lines.size(), 6u);
   EXPECT_EQ(lines[0], kExceptionThrownLine);
   EXPECT_EQ(lines[1], "  Message: x");
   // rfind from position 0 matches only at the start of the line, leaving the file name after the
   // prefix free.
   EXPECT_EQ(lines[2].rfind(kEmergencySavePrefix, 0), 0u);
   EXPECT_EQ(lines[3], kExceptionThrownLine);
   EXPECT_EQ(lines[4], "  Message: FailingOptimizer::XMLOutput(): half written");
   EXPECT_EQ(lines[5], kEmergencySaveFailedLine);
   // The half-written document was never put in place.
   EXPECT_EQ(workingDir.entries(), std::vector<std::string>{});
}

TEST(SaveGlobalObjects, ObjectThatFailsHalfWayLeavesTheGoodFile)
{
   ScopedTempWorkingDir workingDir;
   const std::string good = "<Quilmore Date=\"earlier\">\n</Quilmore>";
   {
      // The inner scope closes the stream, so the good text is on disk before the save runs.
      std::ofstream file("all.xml", std::ios::binary);
      file << good;
   }
   FailingOptimizer failing;
   CaptureStdout console;
   // The object's error passes to the caller.
   EXPECT_THROW(XMLQuilFileSaveGlobal("all.xml"), QuilmoreException);
   EXPECT_EQ(FileContents("all.xml"), good);
   // The error's own emergency save met the same object and left nothing.
   EXPECT_EQ(workingDir.entries(), std::vector<std::string>{"all.xml"});
   EXPECT_EQ(console.linesWithoutTracker().back(), kEmergencySaveFailedLine);
}

TEST(SaveGlobalObjects, DecimalCommaLocaleChangesNoNumberInTheFile)
{
   ScopedTempWorkingDir workingDir;
   MonteCarloObj search("search");
   XMLQuilFileSaveGlobal("classic.xml");
   std::string numbers;
   {
      const QuilmoreTest::ScopedDecimalCommaLocale commaLocale;
      // The facet is in force for streams made now.
      std::ostringstream check;
      check << 1234.5;
      // Proves that the locale is active; otherwise the comparisons below would pass without
      // testing anything.
      EXPECT_EQ(check.str(), "1.234,5");
      XMLQuilFileSaveGlobal("comma.xml");
      // Made after comma.xml is saved, so that file holds the same objects as classic.xml.
      NumberWritingOptimizer numberWriter;
      XMLQuilFileSaveGlobal("numbers.xml");
      numbers = FileContents("numbers.xml");
   }
   EXPECT_EQ(AfterTheRootTag(FileContents("comma.xml")),
             AfterTheRootTag(FileContents("classic.xml")));
   EXPECT_NE(numbers.find("\n  <Numbers>1234.5 1234567 0.25</Numbers>\n"), std::string::npos)
       << numbers;
}
