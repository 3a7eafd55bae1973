// Setting analysis: axes, orientation variants of the point group, the
// space-group type of a record with the change of basis to the reference
// setting, and the Hall symbol written with that change of basis.
#include <gtest/gtest.h>

#include <spglib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "spacegroup/sgcb.h"
#include "spacegroup/sgerror.h"
#include "spacegroup/sgformat.h"
#include "spacegroup/sghall.h"
#include "spacegroup/sgltr.h"
#include "spacegroup/sgmath.h"
#include "spacegroup/sgnumberdata.h"
#include "spacegroup/sgsetting.h"
#include "spacegroup/sgsymbols.h"
#include "spacegroup/sgtidy.h"
#include "support/SgOpsSet.h"
#include "support/TestSeed.h"

using namespace Quilmore;
using QuilmoreTest::ParsedHall;

namespace
{
class SgSettingTest : public ::testing::Test
{
protected:
   void SetUp() override { SgClearError(); }
   void TearDown() override { SgClearError(); }
};

SgOps Tidied(SgOps ops)
{
   EXPECT_EQ(SgOpsTidy(ops), 0) << SgErrorText();
   return ops;
}

// The record moved by cb and tidied equals the tidy reference setting of
// the number.
::testing::AssertionResult MapsOntoReference(const SgOps& ops, const SgChangeOfBasis& cb,
                                             int number)
{
   SgOps moved = ops;
   if (SgOpsChangeBasis(moved, cb) != 0)
      return ::testing::AssertionFailure() << "change of basis fails: " << SgErrorText();
   const SgOps reference = Tidied(ParsedHall(SgReferenceHallSymbol(number)));
   if (SgOpsCompare(Tidied(moved), reference) != 0)
      return ::testing::AssertionFailure() << "not the reference setting of " << number;
   return ::testing::AssertionSuccess();
}

// The written symbol parses to the record's group.
::testing::AssertionResult WrittenSymbolReadsBack(const SgOps& ops, int number,
                                                  const SgChangeOfBasis& cb)
{
   char text[128];
   if (!SgBuildHallSymbol(number, cb, text, sizeof(text)))
      return ::testing::AssertionFailure() << "not written: " << SgErrorText();
   SgOps reread;
   SgOpsClear(reread);
   if (SgOpsParseHall(text, reread, SgHall_Strict) < 0)
      return ::testing::AssertionFailure() << "'" << text << "' does not parse: " << SgErrorText();
   if (SgOpsCompare(Tidied(reread), Tidied(ops)) != 0)
      return ::testing::AssertionFailure() << "'" << text << "' is another group";
   return ::testing::AssertionSuccess() << text;
}

struct AxesCase
{
   const char* hall;
   int principalOrder;
   int principal[3];
   int nSecondary;
};

TEST_F(SgSettingTest, PrincipalAndSecondaryAxes)
{
   const AxesCase cases[] = {
       {" P 1", 1, {0, 0, 0}, 0},
       {" P 2y", 2, {0, 1, 0}, 0},
       {" P 2 2", 2, {0, 0, 0}, 3},
       {" P 4 2", 4, {0, 0, 1}, 4}, // 2-folds along a, b and the diagonals
       {" P 3 2", 3, {0, 0, 1}, 3}, // 2-folds along a-b, a+2b, 2a+b
       {"-P 6 2", 6, {0, 0, 1}, 6},
       {" P 4x", 4, {1, 0, 0}, 0},
       {" P 2 2 3", 3, {1, 1, 1}, 3}, // the 2-folds span the cubic cell
       {"-F 4 2 3", 3, {1, 1, 1}, 3}, // the 4-folds do
       {" P 3*", 3, {1, 1, 1}, 0},
   };
   for (const AxesCase& c : cases)
   {
      SgAxes axes;
      ASSERT_EQ(SgLocateAxes(ParsedHall(c.hall), axes), 0) << c.hall;
      EXPECT_EQ(axes.principalOrder, c.principalOrder) << c.hall;
      EXPECT_TRUE(std::memcmp(axes.principal, c.principal, sizeof(c.principal)) == 0)
          << c.hall << ": " << axes.principal[0] << " " << axes.principal[1] << " "
          << axes.principal[2];
      EXPECT_EQ(axes.nSecondary, c.nSecondary) << c.hall;
   }
   SgAxes axes;
   SgAxes cubic;
   ASSERT_EQ(SgLocateAxes(ParsedHall("-F 4 2 3"), cubic), 0);
   for (int i = 0; i < 3; i++)
      EXPECT_EQ(cubic.secondaryProper[i], 1);
   ASSERT_EQ(SgLocateAxes(ParsedHall(" P 3 -2"), axes), 0);
   EXPECT_EQ(axes.secondaryProper[0], 0) << "mirror normals only";
}

TEST_F(SgSettingTest, OrientationVariants)
{
   struct Case
   {
      const char* hall;
      const char* variant;
   };
   const Case cases[] = {
       {" P 3 2", "312"},
       {" P 3 2\"", "321"},
       {" P 3 -2\"", "3m1"},
       {" P 3 -2", "31m"},
       {"-P 3 2", "-31m"},
       {"-P 3 2\"", "-3m1"},
       {" P -6 2", "-6m2"},
       {" P -6 -2", "-62m"},
       {" P -4 2", "-42m"},
       {" P -4 -2", "-4m2"},
       {" P 4 2", "422"},
       {"-P 2ybc", "2/m"},
       // The unique axis along a: no orientation can be read.
       {" P -4x 2y", "-4m2"},
   };
   for (const Case& c : cases)
      EXPECT_STREQ(SgPointGroupSymbol(SgRefinePointGroup(ParsedHall(c.hall))), c.variant) << c.hall;
}

// The published point group of every number (with its orientation)
// against the variant read from the reference setting, which stands in
// the cell the symbol refers to.
TEST_F(SgSettingTest, VariantOfEveryReferenceSetting)
{
   for (int number = 1; number <= 230; number++)
   {
      const SgPointGroupId published = SgNumberPointGroup(number);
      const SgPointGroupId refined = SgRefinePointGroup(ParsedHall(SgReferenceHallSymbol(number)));
      // The table names only the class for the rhombohedral groups; in
      // their hexagonal cell the secondary axes lie along a.
      if (published == SgPointGroupClass(published) && published != refined)
         EXPECT_TRUE(number == 155 || number == 160 || number == 161 || number == 166 ||
                     number == 167)
             << number << ": " << SgPointGroupSymbol(refined);
      else
         EXPECT_EQ(refined, published) << number << ": " << SgPointGroupSymbol(refined);
   }
}

// Every setting of the International Tables Volume B table: its record
// gives its number (spglib's, an independent source) and a change of
// basis that maps it onto the operations of the reference setting; the
// Hall symbol written with that change parses back to the record.
TEST_F(SgSettingTest, EverySettingGivesItsNumberAndTheChangeToTheReference)
{
   int hallNumber = 0;
   for (const SgSymbolRow* row = gSgSymbolTable; row->number != 0; ++row)
      for (int i = 0; i < 2 && row->hall[i] != nullptr; ++i)
      {
         ++hallNumber;
         const char* hall = row->hall[i];
         SCOPED_TRACE(hall);
         const SgOps ops = ParsedHall(hall);
         const SgOps unchanged = ops;
         SgChangeOfBasis cb;
         const int number = SgSpaceGroupType(ops, &cb);
         ASSERT_EQ(number, spg_get_spacegroup_type(hallNumber).number) << SgErrorText();
         EXPECT_EQ(SgOpsCompare(ops, unchanged), 0);
         EXPECT_TRUE(MapsOntoReference(ops, cb, number));
         EXPECT_TRUE(WrittenSymbolReadsBack(ops, number, cb));
         // Trials that failed on the way left no error behind.
         EXPECT_EQ(SgErrorText(), "");
      }
   EXPECT_EQ(hallNumber, 530);
}

TEST_F(SgSettingTest, ReferenceSettingWritesItsOwnSymbol)
{
   const int numbers[] = {1, 14, 151, 178, 227, 230};
   for (const int number : numbers)
   {
      const SgOps ops = ParsedHall(SgReferenceHallSymbol(number));
      SgChangeOfBasis cb;
      ASSERT_EQ(SgSpaceGroupType(ops, &cb), number);
      char text[128];
      ASSERT_NE(SgBuildHallSymbol(number, cb, text, sizeof(text)), nullptr);
      // The reference of 151 carries its own origin shift, written as an
      // operator when the search meets the reference cell as it is.
      SgOps reread;
      SgOpsClear(reread);
      ASSERT_GE(SgOpsParseHall(text, reread, SgHall_Strict), 0) << text;
      EXPECT_EQ(SgOpsCompare(Tidied(reread), Tidied(ops)), 0) << text;
   }
   SgChangeOfBasis identity;
   SgChangeOfBasisIdentity(identity);
   EXPECT_STREQ(SgBuildHallSymbol(14, identity, nullptr, 0), "-P 2ybc");
   EXPECT_STREQ(SgBuildHallSymbol(151, identity, nullptr, 0), " P 31 2 (x,y,z+1/3)");
   EXPECT_EQ(SgBuildHallSymbol(0, identity, nullptr, 0), nullptr);
   char tiny[4];
   EXPECT_EQ(SgBuildHallSymbol(14, identity, tiny, sizeof(tiny)), nullptr);
   EXPECT_EQ(SgErrorText().rfind("Internal Error: file \"sgtype\", line ", 0), 0u) << SgErrorText();
}

// A cell and origin that no table setting uses: a change of basis of
// determinant 1 with entries -2 to 2, and an origin shift in twelfths.
SgChangeOfBasis RandomChangeOfBasis(std::mt19937& random)
{
   std::uniform_int_distribution<int> entry(-2, 2);
   std::uniform_int_distribution<int> twelfths(0, 11);
   SgChangeOfBasis cb;
   for (;;)
   {
      SgChangeOfBasisIdentity(cb);
      int P[9];
      for (int& p : P)
         p = entry(random);
      if (SgDeterminant(P) != 1) continue;
      for (int i = 0; i < 9; i++)
         cb.CBMx[i] = SgCRBF * P[i];
      for (int i = 0; i < 3; i++)
         cb.CBMx[9 + i] = (SgCTBF / SgSTBF) * twelfths(random);
      if (SgChangeOfBasisInvert(cb)) return cb;
   }
}

std::string OperatorText(const SgChangeOfBasis& cb)
{
   const char* text =
       RTMx2XYZ(cb.CBMx, cb.CBMx + 9, SgCRBF, SgCTBF, false, false, false, nullptr, 0);
   return text ? text : "?";
}

TEST_F(SgSettingTest, RecordsInOtherCellsAndOriginsFindTheirNumber)
{
   std::mt19937 random(QuilmoreTest::TestSeed("RecordsInOtherCellsAndOriginsFindTheirNumber"));
   for (const SgSymbolRow* row = gSgSymbolTable; row->number != 0; ++row)
      for (int i = 0; i < 2 && row->hall[i] != nullptr; ++i)
      {
         SgOps ops = ParsedHall(row->hall[i]);
         // A move the record cannot take (rotation entries beyond its
         // range) is drawn again.
         SgChangeOfBasis moving = RandomChangeOfBasis(random);
         while (SgOpsChangeBasis(ops, moving) != 0)
         {
            SgClearError();
            moving = RandomChangeOfBasis(random);
         }
         SgChangeOfBasis cb;
         const int number = SgSpaceGroupType(ops, &cb);
         ASSERT_EQ(number, row->number) << row->hall[i] << " moved by " << OperatorText(moving);
         EXPECT_TRUE(MapsOntoReference(ops, cb, number)) << row->hall[i];
         EXPECT_TRUE(WrittenSymbolReadsBack(ops, number, cb)) << row->hall[i];
      }
}

TEST_F(SgSettingTest, CentringsOutsideTheTable)
{
   // P 1 in a Q-centred cell: the table match knows no Q, the type does.
   SgOps q;
   SgOpsClear(q);
   const int qTranslation[3] = {4, 8, 4};
   ASSERT_EQ(SgOpsExpandLTr(q, qTranslation), 0);
   SgChangeOfBasis cb;
   ASSERT_EQ(SgSpaceGroupType(q, &cb), 1);
   EXPECT_TRUE(MapsOntoReference(q, cb, 1));
   EXPECT_TRUE(WrittenSymbolReadsBack(q, 1, cb));
   // P 21/c in a cell with a doubled a: a centring (1/2,0,0) of the record.
   const SgOps doubled = ParsedHall("-P 2ybc (x/2,y,z)");
   ASSERT_EQ(doubled.nLTr, 2);
   ASSERT_EQ(SgSpaceGroupType(doubled, &cb), 14);
   EXPECT_TRUE(MapsOntoReference(doubled, cb, 14));
   EXPECT_TRUE(WrittenSymbolReadsBack(doubled, 14, cb));
}

TEST_F(SgSettingTest, UndeterminedPointGroupIsAnError)
{
   const SgOps ops = QuilmoreTest::NonCrystallographicRecord();
   SgChangeOfBasis cb;
   EXPECT_EQ(SgSpaceGroupType(ops, &cb), -1);
   EXPECT_EQ(SgErrorText().rfind("Internal Error: file \"sgtype\", line ", 0), 0u) << SgErrorText();
   SgAxes axes;
   EXPECT_EQ(SgLocateAxes(ops, axes), -1);
   EXPECT_EQ(SgRefinePointGroup(ops), SgPG_Undetermined);
}
} // namespace
