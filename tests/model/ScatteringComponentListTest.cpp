// The component record and list: zero fill, growth rules, range checks and
// the console dump.
#include "model/ScatteringComponentList.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "foundations/QuilmoreException.h"
#include "model/ScatteringPowerAtom.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/TempDir.h"

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::ScopedTempWorkingDir;

namespace
{
void ExpectZero(const ScatteringComponent& c)
{
   EXPECT_EQ(c.mX, 0);
   EXPECT_EQ(c.mY, 0);
   EXPECT_EQ(c.mZ, 0);
   EXPECT_EQ(c.mOccupancy, 0);
   EXPECT_EQ(c.mDynPopCorr, 0);
   EXPECT_EQ(c.mpScattPow, nullptr);
}

void Fill(ScatteringComponent& c, REAL base)
{
   c.mX = base;
   c.mY = base + 0.1f;
   c.mZ = base + 0.2f;
   c.mOccupancy = 1;
   c.mDynPopCorr = 0.5f;
}

// The message of the QuilmoreException that f throws (written on the console).
template <class F> std::string ExceptionConsoleText(F f)
{
   ScopedTempWorkingDir workingDir;
   CaptureStdout console;
   EXPECT_THROW(f(), QuilmoreException);
   return console.text();
}
} // namespace

TEST(ScatteringComponentList, ConstructedListsAreZeroFilled)
{
   ScatteringComponentList empty;
   EXPECT_EQ(empty.GetNbComponent(), 0);
   EXPECT_EQ(empty.GetCapacity(), 0);
   ScatteringComponentList three(3);
   EXPECT_EQ(three.GetNbComponent(), 3);
   EXPECT_EQ(three.GetCapacity(), 3);
   for (long i = 0; i < 3; ++i)
      ExpectZero(three(i));
}

TEST(ScatteringComponentList, ReadPastTheEndPrintsTheListThenThrows)
{
   ScatteringComponentList list(3);
   const ScatteringComponentList& readOnly = list;
   const std::string readText = ExceptionConsoleText([&] { (void)readOnly(3); });
   EXPECT_NE(readText.find("Number of Scattering components:3\n0:"), std::string::npos) << readText;
   EXPECT_NE(readText.find("\n2:"), std::string::npos);
   EXPECT_NE(readText.find("ScatteringComponentList::operator()(i):: i>mNbComponent!!"),
             std::string::npos);

   const std::string writeText = ExceptionConsoleText([&] { list(3).mX = 1; });
   EXPECT_NE(writeText.find("Number of Scattering components:3"), std::string::npos);
   EXPECT_NE(writeText.find("ScatteringComponentList::operator()&(i):: i>mNbComponent!!"),
             std::string::npos);

   const std::string negativeText = ExceptionConsoleText([&] { (void)readOnly(-1); });
   EXPECT_EQ(negativeText.find("Number of Scattering components"), std::string::npos);
   EXPECT_NE(negativeText.find("ScatteringComponentList::operator()&(i):: i<0!!"),
             std::string::npos);
}

TEST(ScatteringComponentList, GrowthRules)
{
   // Reuse after Reset: the entry keeps its values.
   ScatteringComponentList list(3);
   Fill(list(0), 0.3f);
   list.Reset();
   EXPECT_EQ(list.GetNbComponent(), 0);
   ++list;
   EXPECT_EQ(list.GetNbComponent(), 1);
   EXPECT_EQ(list.GetCapacity(), 3);
   EXPECT_FLOAT_EQ(list(0).mX, 0.3f);

   // Growth from count 1, capacity 1: exact size, new entry zero, old kept.
   ScatteringComponentList one(1);
   Fill(one(0), 0.7f);
   ++one;
   EXPECT_EQ(one.GetNbComponent(), 2);
   EXPECT_EQ(one.GetCapacity(), 2);
   EXPECT_FLOAT_EQ(one(0).mY, 0.8f);
   ExpectZero(one(1));

   // += of an empty list on a full list keeps the array.
   ScatteringComponentList full(2);
   Fill(full(1), 0.4f);
   const ScatteringComponent* fullArray = &full(0);
   full += ScatteringComponentList();
   EXPECT_EQ(full.GetNbComponent(), 2);
   EXPECT_EQ(full.GetCapacity(), 2);
   EXPECT_EQ(&full(0), fullArray);
   EXPECT_FLOAT_EQ(full(1).mZ, 0.6f);

   // Appending a list, and a list to itself.
   ScatteringComponentList other(2);
   Fill(other(0), 0.1f);
   full += other;
   EXPECT_EQ(full.GetNbComponent(), 4);
   EXPECT_EQ(full.GetCapacity(), 4);
   EXPECT_FLOAT_EQ(full(2).mX, 0.1f);
   full += full;
   EXPECT_EQ(full.GetNbComponent(), 8);
   EXPECT_FLOAT_EQ(full(6).mX, 0.1f);
   EXPECT_FLOAT_EQ(full(5).mZ, 0.6f);
}

// The crystal rebuilds its list (Reset, then += of each scatterer's list)
// at every trial that moves a scatterer: a rebuild to a count that fits
// keeps the array, a larger one grows it to the exact size.
TEST(ScatteringComponentList, RebuildToACountThatFitsKeepsTheArray)
{
   ScatteringComponentList one(1);
   ScatteringComponentList two(2);
   Fill(one(0), 0.1f);
   Fill(two(1), 0.5f);
   ScatteringComponentList crystal;
   crystal += one;
   crystal += two;
   ASSERT_EQ(crystal.GetCapacity(), 3);
   const ScatteringComponent* array = &crystal(0);
   for (int rebuild = 0; rebuild < 3; ++rebuild)
   {
      crystal.Reset();
      crystal += one;
      crystal += two;
      EXPECT_EQ(crystal.GetNbComponent(), 3);
      EXPECT_EQ(crystal.GetCapacity(), 3);
      EXPECT_EQ(&crystal(0), array);
      EXPECT_FLOAT_EQ(crystal(0).mX, 0.1f);
      EXPECT_FLOAT_EQ(crystal(2).mX, 0.5f);
   }
   // One component at a time, as a molecule rebuilds its own list.
   crystal.Reset();
   for (int i = 0; i < 3; ++i)
      ++crystal;
   EXPECT_EQ(crystal.GetCapacity(), 3);
   EXPECT_EQ(&crystal(0), array);
   // A count beyond the array grows it to exactly that count.
   crystal += one;
   EXPECT_EQ(crystal.GetCapacity(), 4);
   EXPECT_FLOAT_EQ(crystal(3).mX, 0.1f);
   EXPECT_FLOAT_EQ(crystal(2).mX, 0.5f);
}

TEST(ScatteringComponentList, AssignmentKeepsALargeEnoughArray)
{
   ScatteringComponentList destination(5);
   const ScatteringComponent* arrayBefore = &destination(0);
   ScatteringComponentList source(2);
   Fill(source(1), 0.2f);
   destination = source;
   EXPECT_EQ(destination.GetNbComponent(), 2);
   EXPECT_EQ(destination.GetCapacity(), 5);
   EXPECT_EQ(&destination(0), arrayBefore);
   EXPECT_FLOAT_EQ(destination(1).mY, 0.3f);

   ScatteringComponentList small(1);
   small = destination;
   EXPECT_EQ(small.GetCapacity(), 2);
   EXPECT_FLOAT_EQ(small(1).mX, 0.2f);

   ScatteringComponentList copy(destination);
   EXPECT_EQ(copy.GetNbComponent(), 2);
   EXPECT_EQ(copy.GetCapacity(), 5);
   EXPECT_FLOAT_EQ(copy(1).mX, 0.2f);
}

TEST(ScatteringComponentList, PrintNamesThePowerOrMarksADummy)
{
   ScatteringPowerAtom oxygen("O1power", "O", 1.0);
   ScatteringComponentList list(2);
   Fill(list(0), 0.25f);
   list(0).mpScattPow = &oxygen;
   // The console's plain number format, whatever earlier reports left set.
   const std::ios::fmtflags savedFlags = std::cout.flags();
   const std::streamsize savedPrecision = std::cout.precision();
   std::cout.flags(std::ios::dec | std::ios::skipws);
   std::cout.precision(6);
   CaptureStdout console;
   list.Print();
   const std::vector<std::string> lines = console.linesWithoutTracker();
   ASSERT_EQ(lines.size(), 3u);
   EXPECT_EQ(lines[0], "Number of Scattering components:2");
   const std::string expectedEnd = " " + std::to_string(oxygen.GetGlobalIndex()) + " O1power";
   EXPECT_EQ(lines[1].rfind("0:0.25 0.35 0.45 1 0.5 ", 0), 0u) << lines[1];
   EXPECT_EQ(lines[1].substr(lines[1].size() - expectedEnd.size()), expectedEnd);
   EXPECT_EQ(lines[2].rfind("1:0 0 0 0 0 ", 0), 0u) << lines[2];
   EXPECT_NE(lines[2].find("Dummy"), std::string::npos);

   // A report line with FormatFloat leaves the console in its fixed format.
   console.clear();
   oxygen.Print();
   list.Print();
   EXPECT_EQ(console.linesWithoutTracker().at(2).rfind("0:0.2500 0.3500 0.4500 1.0000 0.5000 ", 0),
             0u);
   std::cout.flags(savedFlags);
   std::cout.precision(savedPrecision);
}
