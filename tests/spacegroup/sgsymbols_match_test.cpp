// Table match: the row whose group equals a record's.
#include <gtest/gtest.h>

#include <string>

#include "spacegroup/sghall.h"
#include "spacegroup/sgltr.h"
#include "spacegroup/sgsymbols.h"
#include "support/ParamName.h"
#include "support/SgOpsSet.h" // ParsedHall, spglib's spellings of the Hall symbols

using namespace Quilmore;

namespace
{
using QuilmoreTest::ParsedHall;

// A Hall symbol to parse and the row its operations must match. Unlike the lookup cases, a missing
// extension is null here, so the test can tell it from an empty text.
struct MatchCase
{
   const char* hall;
   int number;
   const char* extension; // null for none
   const char* hermannMauguin;
};

std::ostream& operator<<(std::ostream& out, const MatchCase& c)
{
   return out << "\"" << c.hall << "\"";
}

class TableMatch : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(TableMatch, FindsTheRow)
{
   const MatchCase& expected = GetParam();
   const SgOps ops = ParsedHall(expected.hall);
   // Kept to show that matching leaves the caller's operations as they were; SgOpsCompare gives 0
   // for equal sets.
   const SgOps unchanged = ops;
   SgTableEntry entry;
   EXPECT_EQ(SgMatchTableEntry(ops, &entry), expected.number);
   EXPECT_EQ(SgOpsCompare(ops, unchanged), 0);
   EXPECT_EQ(entry.number, expected.number);
   if (expected.extension == nullptr)
      EXPECT_EQ(entry.extension, nullptr);
   else
      EXPECT_STREQ(entry.extension, expected.extension);
   EXPECT_STREQ(entry.hermannMauguin, expected.hermannMauguin);
}

// The operations alone must settle the choice: P n n n gives "2" or "1" depending on its origin,
// and the trigonal groups give "R" or "H" depending on their axes.
const MatchCase kMatches[] = {
    {"-P 2ybc", 14, nullptr, "P 1 21/c 1"},
    {"-P 2ab 2bc", 48, "2", "P n n n"},
    {" P 2 2 -1n", 48, "1", "P n n n"},
    {" P 3*", 146, "R", "R 3"},
    {"-R 3", 148, "H", "R -3"},
    {" P 31 2c (0 0 1)", 151, nullptr, "P 31 1 2"},
    {"-F 4 2 3", 225, nullptr, "F m -3 m"},
    {"-I 4bd 2c 3", 230, nullptr, "I a -3 d"},
    {" P 1", 1, nullptr, "P 1"},
};
INSTANTIATE_TEST_SUITE_P(Records, TableMatch, ::testing::ValuesIn(kMatches),
                         [](const ::testing::TestParamInfo<MatchCase>& info)
                         { return QuilmoreTest::ParamCaseName(info.index, info.param.hall); });

TEST(TableMatch, SettingOutsideTheTableGivesZero)
{
   SgTableEntry entry;
   // This is the twofold axis of " P 2y" moved to z = 1/4: (-x, y, -z + 1/2). The match does not
   // search for origin shifts, so the result is 0.
   EXPECT_EQ(SgMatchTableEntry(ParsedHall(" P 2yc"), &entry), 0);
   EXPECT_EQ(entry.number, 0);
   EXPECT_EQ(entry.hall, nullptr);
}

TEST(TableMatch, CentringWithoutTableLetterGivesZero)
{
   // Q centring: (0,0,0), (4,8,4), (8,4,8).
   SgOps q;
   SgOpsClear(q);
   // Translations are in twelfths of the cell, so this is (1/3, 2/3, 1/3). Doubled, it is (8, 16,
   // 8), which reduces to (8, 4, 8); tripled, it returns to zero, hence three translations.
   const int qTranslation[3] = {4, 8, 4};
   ASSERT_EQ(SgOpsExpandLTr(q, qTranslation), 0);
   ASSERT_EQ(q.nLTr, 3);
   SgTableEntry entry;
   EXPECT_EQ(SgMatchTableEntry(q, &entry), 0);
   EXPECT_EQ(entry.number, 0);
   // A single translation (1/2, 0, 0) is no centring of the table at all.
   SgOps halfA;
   SgOpsClear(halfA);
   const int alongA[3] = {6, 0, 0};
   ASSERT_EQ(SgOpsExpandLTr(halfA, alongA), 0);
   EXPECT_EQ(SgMatchTableEntry(halfA, nullptr), 0);
}

// spglib spells 55 of the 530 Hall symbols otherwise than the International
// Tables do; every spelling is the same group and finds the same number.
TEST(TableMatch, SpglibSpellingsFindTheirNumbers)
{
   // Hall numbers count settings from 1, not space groups, so the expected group number comes from
   // spglib's own record.
   for (int hallNumber = 1; hallNumber <= 530; ++hallNumber)
   {
      const std::string hall = QuilmoreTest::SpglibHallSymbol(hallNumber);
      const SgOps ops = ParsedHall(hall.c_str());
      EXPECT_EQ(SgMatchTableEntry(ops, nullptr), spg_get_spacegroup_type(hallNumber).number)
          << hall;
   }
}
} // namespace
