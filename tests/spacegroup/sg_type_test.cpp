// Rotation analysis, the tidy form, centring letters and point groups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "spacegroup/sgerror.h"
#include "spacegroup/sghall.h"
#include "spacegroup/sgltr.h"
#include "spacegroup/sgnumberdata.h"
#include "spacegroup/sgtidy.h"
#include "spacegroup/sgtype.h"
#include "support/SgOpsSet.h"

using namespace Quilmore;

namespace
{
class SgTypeTest : public ::testing::Test
{
protected:
   // The first error stays until it is cleared, so a text left by an earlier test would hide the
   // one a test here expects.
   void SetUp() override { SgClearError(); }
   void TearDown() override { SgClearError(); }
};

// The type is the order of the rotation, negative for an improper one and 0 for a matrix that is
// no crystallographic rotation. The sense is 1 or -1 only for orders above 2, because a 2-fold
// turn equals its own inverse.
struct RotationCase
{
   const char* name;
   int R[9];
   int type;
   int axis[3];
   int sense;
};

// An improper matrix is described by the proper rotation it becomes when negated: {0,1,0, -1,0,0,
// 0,0,-1} is minus 4z, so it has type -4 with the axis and sense of 4z. The axis sign is fixed by
// making the last nonzero component positive, which turns [1,-1,0] into (-1,1,0). Type 0 comes
// with a zero axis and zero sense.
const RotationCase rotationCases[] = {
    {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1, {0, 0, 0}, 0},
    {"inversion", {-1, 0, 0, 0, -1, 0, 0, 0, -1}, -1, {0, 0, 0}, 0},
    {"2z", {-1, 0, 0, 0, -1, 0, 0, 0, 1}, 2, {0, 0, 1}, 0},
    {"-2z", {1, 0, 0, 0, 1, 0, 0, 0, -1}, -2, {0, 0, 1}, 0},
    {"2 along [1,-1,0]", {0, -1, 0, -1, 0, 0, 0, 0, -1}, 2, {-1, 1, 0}, 0},
    {"3*", {0, 0, 1, 1, 0, 0, 0, 1, 0}, 3, {1, 1, 1}, 1},
    {"3* inverse", {0, 1, 0, 0, 0, 1, 1, 0, 0}, 3, {1, 1, 1}, -1},
    {"3z", {0, -1, 0, 1, -1, 0, 0, 0, 1}, 3, {0, 0, 1}, 1},
    {"-3z", {0, 1, 0, -1, 1, 0, 0, 0, -1}, -3, {0, 0, 1}, 1},
    {"4z", {0, -1, 0, 1, 0, 0, 0, 0, 1}, 4, {0, 0, 1}, 1},
    {"4z inverse", {0, 1, 0, -1, 0, 0, 0, 0, 1}, 4, {0, 0, 1}, -1},
    {"-4z", {0, 1, 0, -1, 0, 0, 0, 0, -1}, -4, {0, 0, 1}, 1},
    {"4x", {1, 0, 0, 0, 0, -1, 0, 1, 0}, 4, {1, 0, 0}, 1},
    {"6z", {1, -1, 0, 1, 0, 0, 0, 0, 1}, 6, {0, 0, 1}, 1},
    {"-6z", {-1, 1, 0, -1, 0, 0, 0, 0, -1}, -6, {0, 0, 1}, 1},
    {"determinant 2", {2, 0, 0, 0, 1, 0, 0, 0, 1}, 0, {0, 0, 0}, 0},
    {"trace 4", {1, 1, 0, 0, 1, 0, 1, 1, 2}, 0, {0, 0, 0}, 0},
};
} // namespace

TEST_F(SgTypeTest, RotationTypeAxisAndSense)
{
   for (const RotationCase& c : rotationCases)
   {
      EXPECT_EQ(SgRotationType(c.R), c.type) << c.name;
      SgRotInfo info;
      // The filler makes a field that SgRotationInfo leaves unwritten show up as a wrong value,
      // above all where zero is expected.
      std::memset(&info, 0x7f, sizeof(info));
      EXPECT_EQ(SgRotationInfo(c.R, &info), c.type) << c.name;
      EXPECT_EQ(info.type, c.type) << c.name;
      EXPECT_TRUE(info.axis[0] == c.axis[0] && info.axis[1] == c.axis[1] &&
                  info.axis[2] == c.axis[2])
          << c.name << ": " << info.axis[0] << " " << info.axis[1] << " " << info.axis[2];
      EXPECT_EQ(info.sense, c.sense) << c.name;
      // The details are optional; a null pointer still yields the type.
      EXPECT_EQ(SgRotationInfo(c.R, nullptr), c.type) << c.name;
   }
}

TEST_F(SgTypeTest, RotationOrder)
{
   const int types[] = {1, 2, 3, 4, 6, -1, -2, -3, -4, -6, 0};
   // An odd order doubles when the rotation is improper, since the odd power still contains the
   // inversion: -3 cubed is -1, so -3 has order 6 and -1 has order 2. Even orders stay as they
   // are, and the invalid type 0 gives 0.
   const int orders[] = {1, 2, 3, 4, 6, 2, 2, 6, 4, 6, 0};
   for (int i = 0; i < 11; i++)
      EXPECT_EQ(SgRotationOrder(types[i]), orders[i]) << types[i];
}

TEST_F(SgTypeTest, VectorOrder)
{
   struct Case
   {
      int u[3];
      int v[3];
      int expectedSign;
   };
   // The rows go through the criteria one after another. The fifth is the second with its
   // arguments swapped and must change sign; equal vectors give 0.
   const Case cases[] = {
       {{6, 0, 0}, {6, 6, 0}, -1},  // more zeros first
       {{6, 0, 0}, {0, 6, 0}, -1},  // nonzero where the other is zero
       {{3, 0, 0}, {-6, 0, 0}, -1}, // smaller absolute value
       {{3, 0, 0}, {-3, 0, 0}, -1}, // larger value
       {{0, 6, 0}, {6, 0, 0}, 1},   {{1, 2, 3}, {1, 2, 3}, 0},
   };
   for (const Case& c : cases)
   {
      const int order = SgVectorOrder(c.u, c.v, 3);
      // Only the sign of the result is part of the contract, so it is reduced to -1, 0 or 1 before
      // the comparison.
      EXPECT_EQ((order > 0) - (order < 0), c.expectedSign);
   }
}

TEST_F(SgTypeTest, TidyPicksTheBestTranslation)
{
   SgOps ops;
   SgOpsClear(ops);
   const int centring[3] = {6, 6, 0};
   ASSERT_EQ(SgOpsExpandLTr(ops, centring), 0);
   const SgSeitzOp twoFold = {{-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 6, 0}};
   ASSERT_EQ(SgOpsAddSeitz(ops, &twoFold), 0);
   ASSERT_EQ(SgOpsTidy(ops), 0);
   // The centring makes (0,6,0) and (0,6,0) + (6,6,0) = (6,0,0) the same operation modulo the
   // lattice. Tidy settles on (6,0,0), the one that sorts first in SgVectorOrder, so equal groups
   // end up with equal entries.
   EXPECT_TRUE(ops.Seitz[1].T[0] == 6 && ops.Seitz[1].T[1] == 0 && ops.Seitz[1].T[2] == 0);
   // Entries beyond the counts take fixed values.
   for (int k = ops.nSeitz; k < SgOps_mSeitz; k++)
      EXPECT_TRUE(ops.Seitz[k].R[0] == -1 && ops.Seitz[k].R[4] == -1 && ops.Seitz[k].R[8] == -1 &&
                  ops.Seitz[k].R[1] == 0 && ops.Seitz[k].T[0] == 0);
}

TEST_F(SgTypeTest, TidyMakesImproperOperationsProper)
{
   // Inversion at (0,0,1/2) and the a-glide perpendicular to z.
   SgOps ops;
   SgOpsClear(ops);
   const int inversion[3] = {0, 0, 6};
   ASSERT_EQ(SgOpsSetInversion(ops, inversion), 0);
   const SgSeitzOp glide = {{1, 0, 0, 0, 1, 0, 0, 0, -1}, {6, 0, 0}};
   ASSERT_EQ(SgOpsAddSeitz(ops, &glide), 0);
   // The glide and the inversion are consistent: the conjugate gives (0,0,-6) + 2 * (6,0,0) -
   // (0,0,6) = (12,0,-12), which is zero modulo 12, so no centring appears that could change the
   // translation checked below.
   ASSERT_EQ(ops.nLTr, 1);
   ASSERT_EQ(SgOpsTidy(ops), 0);
   const int twoFoldZ[9] = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
   // With an inversion in the group each improper operation has a proper partner, its product with
   // the inversion; negating the glide's matrix gives the 2-fold about z.
   EXPECT_EQ(std::memcmp(ops.Seitz[1].R, twoFoldZ, sizeof(twoFoldZ)), 0);
   // inversionT - T = (0,0,6) - (6,0,0) = (6,0,6) modulo 12.
   EXPECT_TRUE(ops.Seitz[1].T[0] == 6 && ops.Seitz[1].T[1] == 0 && ops.Seitz[1].T[2] == 6);
}

TEST_F(SgTypeTest, TidyReportsANonCrystallographicMatrix)
{
   SgOps ops = QuilmoreTest::NonCrystallographicRecord();
   ASSERT_EQ(SgOpsSetInversion(ops, nullptr), 0);
   EXPECT_EQ(SgOpsTidy(ops), -1);
   // rfind with start position 0 tests for a prefix, which leaves the reported line number open.
   EXPECT_EQ(SgErrorText().rfind("Internal Error: file \"sgtidy\", line ", 0), 0u) << SgErrorText();
   // Needed between the two checks: the sgtidy message would otherwise stay and the one from
   // sgtype would never be seen.
   SgClearError();
   EXPECT_EQ(SgPointGroup(ops), SgPG_Undetermined);
   EXPECT_EQ(SgErrorText().rfind("Internal Error: file \"sgtype\", line ", 0), 0u) << SgErrorText();
}

TEST_F(SgTypeTest, PointGroupClassification)
{
   struct Case
   {
      const char* hall;
      const char* pointGroup;
   };
   // SgPointGroup gives the class without its orientation, so \" P -4 2\" and \" P -4 -2\" share
   // one symbol here, and the trigonal groups come out as 32 or -3m with no third position.
   const Case cases[] = {
       {" P 4 -2", "4mm"},    {" P 3 2", "32"},    {" I 2 2 3", "23"},        {"-P 1", "-1"},
       {" P 1", "1"},         {" P -4 2", "-4m2"}, {" P -4 -2", "-4m2"},      {" P -6 2", "-6m2"},
       {"-P 3 2\"", "-3m"},   {" P 6 2", "622"},   {" F 4d 2 3 -1d", "m-3m"}, {" P 4 2 3", "432"},
       {" P -4 2 3", "-43m"},
   };
   for (const Case& c : cases)
      EXPECT_STREQ(SgPointGroupSymbol(SgPointGroup(QuilmoreTest::ParsedHall(c.hall))), c.pointGroup)
          << c.hall;
}

TEST_F(SgTypeTest, PointGroupOfEveryNumber)
{
   // The point group of each number, with its orientation, as published.
   struct Range
   {
      int first;
      int last;
      const char* pointGroup;
   };
   // The ranges follow each other without a gap from 1 to 230. A symbol returns in a later range
   // where the orientation changes back, as -42m does at 121 after -4m2 ended at 120.
   const Range ranges[] = {
       {1, 1, "1"},         {2, 2, "-1"},        {3, 5, "2"},        {6, 9, "m"},
       {10, 15, "2/m"},     {16, 24, "222"},     {25, 46, "mm2"},    {47, 74, "mmm"},
       {75, 80, "4"},       {81, 82, "-4"},      {83, 88, "4/m"},    {89, 98, "422"},
       {99, 110, "4mm"},    {111, 114, "-42m"},  {115, 120, "-4m2"}, {121, 122, "-42m"},
       {123, 142, "4/mmm"}, {143, 146, "3"},     {147, 148, "-3"},   {149, 149, "312"},
       {150, 150, "321"},   {151, 151, "312"},   {152, 152, "321"},  {153, 153, "312"},
       {154, 154, "321"},   {155, 155, "32"},    {156, 156, "3m1"},  {157, 157, "31m"},
       {158, 158, "3m1"},   {159, 159, "31m"},   {160, 161, "3m"},   {162, 163, "-31m"},
       {164, 165, "-3m1"},  {166, 167, "-3m"},   {168, 173, "6"},    {174, 174, "-6"},
       {175, 176, "6/m"},   {177, 182, "622"},   {183, 186, "6mm"},  {187, 188, "-6m2"},
       {189, 190, "-62m"},  {191, 194, "6/mmm"}, {195, 199, "23"},   {200, 206, "m-3"},
       {207, 214, "432"},   {215, 220, "-43m"},  {221, 230, "m-3m"},
   };
   int nbChecked = 0;
   for (const Range& range : ranges)
      for (int number = range.first; number <= range.last; number++, nbChecked++)
      {
         EXPECT_STREQ(SgPointGroupSymbol(SgNumberPointGroup(number)), range.pointGroup) << number;
         // Fatal on purpose, so that a missing symbol is not passed on to the parser below.
         ASSERT_NE(SgReferenceHallSymbol(number), nullptr);
         // The reference setting's group belongs to the number's class.
         EXPECT_EQ(SgPointGroup(QuilmoreTest::ParsedHall(SgReferenceHallSymbol(number))),
                   SgPointGroupClass(SgNumberPointGroup(number)))
             << number;
      }
   // Guards the table itself: a gap or an overlap that changed the total would show here.
   EXPECT_EQ(nbChecked, 230);
   // Numbers just outside 1 to 230 give the undetermined group, and the symbol lookup gives null
   // for 0, so callers must check before using either.
   EXPECT_EQ(SgNumberPointGroup(0), SgPG_Undetermined);
   EXPECT_EQ(SgNumberPointGroup(231), SgPG_Undetermined);
   EXPECT_EQ(SgSchoenfliesSymbol(0), nullptr);
   EXPECT_STREQ(SgSchoenfliesSymbol(14), "C2h^5");
   EXPECT_STREQ(SgSchoenfliesSymbol(230), "Oh^10");
   EXPECT_STREQ(SgReferenceHallSymbol(14), "-P 2ybc");
   EXPECT_STREQ(SgReferenceHallSymbol(1), " P 1");
}

TEST_F(SgTypeTest, LatticeLetters)
{
   // The translations are in twelfths, so 4 and 8 stand for thirds. Twice (8,4,8) is (4,8,4)
   // modulo 12, which closes the set at three.
   const int q[3][3] = {{0, 0, 0}, {8, 4, 8}, {4, 8, 4}};
   EXPECT_EQ(SgLatticeLetter(3, q), 'Q');
   const int f[4][3] = {{0, 0, 0}, {6, 6, 0}, {6, 0, 6}, {0, 6, 6}};
   EXPECT_EQ(SgLatticeLetter(4, f), 'F');
   // Half a cell along a alone closes to a valid set of two, but no letter belongs to it; the
   // result is the character 0, not an error code.
   const int odd[2][3] = {{0, 0, 0}, {6, 0, 0}};
   EXPECT_EQ(SgLatticeLetter(2, odd), 0);
   const int p[1][3] = {{0, 0, 0}};
   EXPECT_EQ(SgLatticeLetter(1, p), 'P');
}
