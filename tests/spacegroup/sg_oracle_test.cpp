// Every one of the 530 settings: the group built from a Hall symbol against
// the operations of an independent library (spglib), and the canonical form
// that makes records of one group comparable.
#include <gtest/gtest.h>

#include <spglib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "spacegroup/sgerror.h"
#include "spacegroup/sghall.h"
#include "spacegroup/sgltr.h"
#include "spacegroup/sgnumberdata.h"
#include "spacegroup/sgsymbols.h"
#include "spacegroup/sgtidy.h"
#include "spacegroup/sgtype.h"
#include "support/SgOpsSet.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
constexpr int nbHallNumbers = 530;

void ExpectSameAsSpglib(const SgOps& ops, int hallNumber, const std::string& hall)
{
   int nSpglib = 0;
   const FullOperationSet expected = SpglibOperations(hallNumber, &nSpglib);
   int nExpanded = 0;
   const FullOperationSet actual = ExpandSgOps(ops, &nExpanded);
   EXPECT_EQ(nExpanded, nSpglib) << "hall number " << hallNumber << " '" << hall << "'";
   // Distinct rows: no operation of the record repeats another.
   EXPECT_EQ(static_cast<int>(actual.size()), nExpanded) << "hall number " << hallNumber;
   EXPECT_TRUE(actual == expected) << "hall number " << hallNumber << " '" << hall << "'";
}

// The group made by adding every operation spglib lists, in a shuffled
// order: the same group as the parsed one, reached by other generators.
SgOps GroupFromSpglibOperations(int hallNumber, std::mt19937& random)
{
   const FullOperationSet set = SpglibOperations(hallNumber);
   std::vector<FullOperation> operations(set.begin(), set.end());
   std::shuffle(operations.begin(), operations.end(), random);
   SgOps ops;
   SgOpsClear(ops);
   for (const FullOperation& full : operations)
   {
      SgSeitzOp op;
      std::copy(full.begin(), full.begin() + 9, op.R);
      std::copy(full.begin() + 9, full.end(), op.T);
      EXPECT_EQ(SgOpsAddSeitz(ops, &op), 0) << "hall number " << hallNumber;
   }
   return ops;
}

SgPointGroupId PointGroupClassOfSymbol(const char* symbol)
{
   for (int id = SgPG_1; id <= SgPG_m3bm; id++)
      if (std::strcmp(SgPointGroupSymbol(static_cast<SgPointGroupId>(id)), symbol) == 0)
         return SgPointGroupClass(static_cast<SgPointGroupId>(id));
   return SgPG_Undetermined;
}

unsigned SeedFromEnvironment()
{
   const char* text = std::getenv("QUILMORE_TEST_SEED");
   return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : std::random_device()();
}
} // namespace

TEST(SgOracle, SpglibHallSymbolsBuildTheSpglibGroups)
{
   for (int hallNumber = 1; hallNumber <= nbHallNumbers; hallNumber++)
   {
      const std::string hall = SpglibHallSymbol(hallNumber);
      ExpectSameAsSpglib(ParsedHall(hall), hallNumber, hall);
   }
}

TEST(SgOracle, TableHallSymbolsBuildTheSpglibGroups)
{
   // The table's rows follow the International Tables order, as spglib's
   // Hall numbers do; a row with two Hall symbols holds two settings.
   int hallNumber = 0;
   for (const SgSymbolRow* row = gSgSymbolTable; row->number != 0; row++)
      for (const char* hall : row->hall)
      {
         if (!hall) continue;
         hallNumber++;
         ASSERT_LE(hallNumber, nbHallNumbers);
         ASSERT_EQ(spg_get_spacegroup_type(hallNumber).number, row->number) << hall;
         ExpectSameAsSpglib(ParsedHall(hall), hallNumber, hall);
      }
   EXPECT_EQ(hallNumber, nbHallNumbers);
}

TEST(SgOracle, TidyRecordsOfOneGroupCompareEqual)
{
   const unsigned seed = SeedFromEnvironment();
   std::cout << "QUILMORE_TEST_SEED=" << seed << std::endl;
   std::mt19937 random(seed);
   for (int hallNumber = 1; hallNumber <= nbHallNumbers; hallNumber++)
   {
      SgOps parsed = ParsedHall(SpglibHallSymbol(hallNumber));
      SgOps rebuilt = GroupFromSpglibOperations(hallNumber, random);
      ASSERT_EQ(SgOpsTidy(parsed), 0) << SgErrorText();
      ASSERT_EQ(SgOpsTidy(rebuilt), 0) << SgErrorText();
      EXPECT_EQ(SgOpsCompare(parsed, rebuilt), 0) << "hall number " << hallNumber;
      ExpectSameAsSpglib(parsed, hallNumber, "tidy");

      SgOps tidiedTwice = parsed;
      ASSERT_EQ(SgOpsTidy(tidiedTwice), 0);
      EXPECT_EQ(SgOpsCompare(parsed, tidiedTwice), 0) << "hall number " << hallNumber;
   }
}

TEST(SgOracle, PointGroupAndLatticeOfEverySetting)
{
   for (int hallNumber = 1; hallNumber <= nbHallNumbers; hallNumber++)
   {
      const SpglibSpacegroupType type = spg_get_spacegroup_type(hallNumber);
      const std::string hall = SpglibHallSymbol(hallNumber);
      const SgOps ops = ParsedHall(hall);
      const SgPointGroupId pointGroup = SgPointGroup(ops);
      EXPECT_EQ(pointGroup, SgPointGroupClass(SgNumberPointGroup(type.number))) << hall;
      EXPECT_EQ(pointGroup, PointGroupClassOfSymbol(type.pointgroup_international)) << hall;
      EXPECT_EQ(SgLatticeLetter(ops.nLTr, ops.LTr), hall[1]) << hall;
   }
}
