// The space-group record: additions, closure, limits and the error text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "spacegroup/sgerror.h"
#include "spacegroup/sgltr.h"
#include "spacegroup/sgmath.h"
#include "spacegroup/sgtidy.h"
#include "support/SgOpsSet.h"

using namespace Quilmore;

namespace
{
// Each operation is nine rotation entries written row by row, then a translation in twelfths of a
// cell edge; fourFoldZ, for example, takes (x, y, z) to (-y, x, z).
const SgSeitzOp identityOp = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
const SgSeitzOp inversionOp = {{-1, 0, 0, 0, -1, 0, 0, 0, -1}, {0, 0, 0}};
const SgSeitzOp fourFoldZ = {{0, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 0}};
const SgSeitzOp twoFoldZ = {{-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 0}};

// The operation comes in by value, so the shared constants above keep their zero translations.
SgSeitzOp WithTranslation(SgSeitzOp op, int t0, int t1, int t2)
{
   op.T[0] = t0;
   op.T[1] = t1;
   op.T[2] = t2;
   return op;
}

SgOps ClearedRecord()
{
   SgOps ops;
   // Garbage first: the reset must not depend on what the record held.
   std::memset(&ops, 0x5a, sizeof(ops));
   SgOpsClear(ops);
   return ops;
}

// Compares exactly and does no reduction, so the arguments must already lie in 0 to 11: asking for
// -6 would miss a stored 6. The position in the table is left open, and tests stay independent of
// the order in which closure finds translations.
bool HasTranslation(const SgOps& ops, int t0, int t1, int t2)
{
   for (int i = 0; i < ops.nLTr; i++)
      if (ops.LTr[i][0] == t0 && ops.LTr[i][1] == t1 && ops.LTr[i][2] == t2) return true;
   return false;
}

// The error text is process-wide: each test that looks at it starts clean.
class SgRecordTest : public ::testing::Test
{
protected:
   void SetUp() override { SgClearError(); }
   void TearDown() override { SgClearError(); }
};
} // namespace

// The empty record is not zero-sized: the zero translation and the identity are counted, so both
// counts start at 1, and a group of one element is already closed.
TEST_F(SgRecordTest, ClearGivesTheGroupOne)
{
   const SgOps ops = ClearedRecord();
   EXPECT_EQ(ops.expandOff, 0);
   EXPECT_EQ(ops.closureLTrDone, 1);
   EXPECT_EQ(ops.closureSeitzDone, 1);
   EXPECT_EQ(ops.nLTr, 1);
   EXPECT_EQ(ops.centricCode, 1);
   EXPECT_EQ(ops.nSeitz, 1);
   EXPECT_EQ(std::memcmp(&ops.Seitz[0], &identityOp, sizeof(identityOp)), 0);
   // The loop runs over the table's capacity, not its count, because SgOpsCompare also sees the
   // unused entries; leftovers there would make equal groups differ.
   for (int i = 0; i < SgOps_mLTr; i++)
      EXPECT_TRUE(ops.LTr[i][0] == 0 && ops.LTr[i][1] == 0 && ops.LTr[i][2] == 0);
   for (int k = 1; k < SgOps_mSeitz; k++)
      for (int i = 0; i < 9; i++)
         EXPECT_EQ(ops.Seitz[k].R[i], 0);
}

TEST_F(SgRecordTest, LatticeTranslationsAreReducedIntoTwelfths)
{
   struct Case
   {
      int t[3];
      // Number of translations the call adds, so it also gives the growth of nLTr.
      int expectedResult;
      int reduced[3];
   };
   // Each component is taken modulo 12 into 0 to 11: -18 becomes 6 and 30 becomes 6. The first row
   // reduces to the zero translation, which a cleared record already holds, hence the result 0.
   const Case cases[] = {
       {{12, 0, 0}, 0, {0, 0, 0}},
       {{-12, 6, 24}, 1, {0, 6, 0}},
       {{-6, -18, 30}, 1, {6, 6, 6}},
   };
   for (const Case& c : cases)
   {
      SgOps ops = ClearedRecord();
      EXPECT_EQ(SgOpsAddLTr(ops, c.t), c.expectedResult);
      EXPECT_TRUE(HasTranslation(ops, c.reduced[0], c.reduced[1], c.reduced[2]));
      EXPECT_EQ(ops.nLTr, 1 + c.expectedResult);
      EXPECT_EQ(SgOpsAddLTr(ops, c.t), 0) << "a second addition adds nothing";
   }
}

TEST_F(SgRecordTest, OperationDifferingByATranslationAddsTheTranslation)
{
   SgOps ops = ClearedRecord();
   // With closure on, success is reported as 0 even though an operation was added; the raw call
   // further down returns how many entries it added instead.
   ASSERT_EQ(SgOpsAddSeitz(ops, &twoFoldZ), 0);
   // The temporary array lives until the end of the full expression, which is long enough for the
   // call to read it.
   ASSERT_EQ(SgOpsExpandLTr(ops, std::array<int, 3>{6, 6, 0}.data()), 0);
   ASSERT_EQ(ops.nSeitz, 2);
   ASSERT_EQ(ops.nLTr, 2);

   // (R, T + t) with t a lattice translation: nothing new.
   const SgSeitzOp shiftedByCentring = WithTranslation(twoFoldZ, 6, 6, 0);
   EXPECT_EQ(SgOpsAddSeitzRaw(ops, shiftedByCentring), 0);
   EXPECT_EQ(ops.nSeitz, 2);
   EXPECT_EQ(ops.nLTr, 2);

   // (R, T + t) with a new t: the translation joins the table, not the operation.
   const SgSeitzOp shiftedAlongZ = WithTranslation(twoFoldZ, 0, 0, 6);
   // The result 1 counts the new translation. Two operations with the same rotation differ by a
   // pure translation, here (0,0,6), so storing the second one as well would hold the same
   // information twice.
   EXPECT_EQ(SgOpsAddSeitzRaw(ops, shiftedAlongZ), 1);
   EXPECT_EQ(ops.nSeitz, 2);
   EXPECT_TRUE(HasTranslation(ops, 0, 0, 6));
}

TEST_F(SgRecordTest, NegatedIdentityDeclaresTheInversion)
{
   SgOps ops = ClearedRecord();
   // The inversion is kept as centricCode 2 together with inversionT, which is why the operation
   // count stays at 1.
   EXPECT_EQ(SgOpsAddSeitz(ops, &inversionOp), 0);
   EXPECT_EQ(ops.centricCode, 2);
   EXPECT_EQ(ops.nSeitz, 1) << "the inversion is never stored as an operation";
   // The bitwise OR is zero only when all three components are zero.
   EXPECT_EQ(ops.inversionT[0] | ops.inversionT[1] | ops.inversionT[2], 0);

   const SgSeitzOp shiftedInversion = WithTranslation(inversionOp, 6, 6, 6);
   // Two inversions multiply to a pure translation, the difference of their translation parts:
   // (6,6,6) - (0,0,0). The second inversion therefore ends up as a centring, and nLTr goes from 1
   // to 2.
   EXPECT_EQ(SgOpsAddSeitz(ops, &shiftedInversion), 0);
   EXPECT_EQ(ops.nLTr, 2);
   EXPECT_TRUE(HasTranslation(ops, 6, 6, 6));
}

TEST_F(SgRecordTest, FourFoldClosesToFourOperations)
{
   SgOps ops = ClearedRecord();
   EXPECT_EQ(SgOpsAddSeitz(ops, &fourFoldZ), 0);
   EXPECT_EQ(ops.nSeitz, 4);
   // The rotation, its square and cube, by hand: 4z, 2z, 4z^-1.
   const int square[9] = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
   const int cube[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
   // The added operation must directly follow the identity; the two powers are searched for at any
   // index, so their order may change.
   EXPECT_TRUE(SgRotationsEqual(ops.Seitz[1].R, fourFoldZ.R));
   bool hasSquare = false, hasCube = false;
   for (int k = 0; k < ops.nSeitz; k++)
   {
      hasSquare = hasSquare || SgRotationsEqual(ops.Seitz[k].R, square);
      hasCube = hasCube || SgRotationsEqual(ops.Seitz[k].R, cube);
   }
   EXPECT_TRUE(hasSquare && hasCube);

   const int centring[3] = {6, 6, 0};
   // The 4-fold turns (6,6,0) into (-6,6,0), which is (6,6,0) again modulo 12. Closing the table
   // under the rotations thus adds no third translation.
   EXPECT_EQ(SgOpsExpandLTr(ops, centring), 0);
   EXPECT_EQ(ops.nSeitz, 4);
   EXPECT_EQ(ops.nLTr, 2);
}

TEST_F(SgRecordTest, ScrewAxisClosesItsTranslations)
{
   // 6_1 about z: translations 0, 2, ..., 10 twelfths along z.
   SgOps ops = ClearedRecord();
   const SgSeitzOp sixOne = {{1, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 2}};
   // The sixth power carries 6 * 2 = 12 twelfths, a whole cell edge, so it reduces to the identity
   // and brings no new lattice translation.
   EXPECT_EQ(SgOpsAddSeitz(ops, &sixOne), 0);
   ASSERT_EQ(ops.nSeitz, 6);
   EXPECT_EQ(ops.nLTr, 1);
   std::vector<int> zTranslations;
   for (int k = 0; k < ops.nSeitz; k++)
      zTranslations.push_back(ops.Seitz[k].T[2]);
   // Sorted first, because the test fixes which translations occur and not the order in which
   // closure stores them.
   std::sort(zTranslations.begin(), zTranslations.end());
   EXPECT_EQ(zTranslations, (std::vector<int>{0, 2, 4, 6, 8, 10}));
}

TEST_F(SgRecordTest, MoreThanTwentyFourRotationsFail)
{
   // 4z and 3* generate 432 (24 rotations); a 3-fold along [1,-1,0]-ish
   // that is not in the group drags in rotations no point group holds.
   SgOps ops = ClearedRecord();
   const SgSeitzOp threeFoldDiagonal = {{0, 0, 1, 1, 0, 0, 0, 1, 0}, {0, 0, 0}};
   ASSERT_EQ(SgOpsAddSeitz(ops, &fourFoldZ), 0);
   ASSERT_EQ(SgOpsAddSeitz(ops, &threeFoldDiagonal), 0);
   // A precondition of the failure below: the record must hold the full group 432 before the
   // foreign rotation arrives.
   ASSERT_EQ(ops.nSeitz, 24);
   const SgSeitzOp sixFold = {{1, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 0}};
   // The operation added here is the 6-fold about z on hexagonal axes. Multiplied by the inverse
   // of 4z it gives the shear {1,0,0, -1,1,0, 0,0,1}, whose powers are all different, so closure
   // could never end by itself and has to stop with an error.
   EXPECT_EQ(SgOpsAddSeitz(ops, &sixFold), -1);
   EXPECT_EQ(SgErrorText(), "Error: Non-crystallographic rotation matrix encountered");
}

TEST_F(SgRecordTest, TranslationTableOverflowFails)
{
   // Every translation in twelfths would need 1728 entries.
   SgOps ops = ClearedRecord();
   const int smallest[3] = {1, 1, 1};
   const int alongX[3] = {1, 0, 0};
   // The multiples of (1,1,1) run through 12 distinct values before (12,12,12) reduces to zero.
   EXPECT_EQ(SgOpsExpandLTr(ops, smallest), 0); // 12 entries
   EXPECT_EQ(ops.nLTr, 12);
   // Together the two vectors generate 12 * 12 = 144 translations, more than the table takes.
   EXPECT_EQ(SgOpsExpandLTr(ops, alongX), -1);
   EXPECT_EQ(SgErrorText(), "Internal Error: SgOps_mLTr too small");
   // A failed expansion is not rolled back: the table is full but not closed, so after -1 the
   // record no longer describes a group.
   EXPECT_EQ(ops.nLTr, SgOps_mLTr) << "left as far as it was built";
}

TEST_F(SgRecordTest, SameAdditionsCompareEqualAndCompareSeesTheWholeRecord)
{
   SgOps a = ClearedRecord();
   SgOps b = ClearedRecord();
   for (SgOps* ops : {&a, &b})
   {
      ASSERT_EQ(SgOpsAddSeitz(*ops, &fourFoldZ), 0);
      ASSERT_EQ(SgOpsSetInversion(*ops, nullptr), 0);
   }
   // Zero means equal. Both records went through the same calls in the same order, so they can be
   // compared without tidying them first.
   EXPECT_EQ(SgOpsCompare(a, b), 0);
   SgOps copy;
   SgOpsCopy(copy, a);
   EXPECT_EQ(SgOpsCompare(copy, a), 0);
   // An entry beyond the counts still counts.
   copy.Seitz[SgOps_mSeitz - 1].T[2] = 3;
   EXPECT_NE(SgOpsCompare(copy, a), 0);
}

TEST_F(SgRecordTest, ExpandOffOnlyAppends)
{
   SgOps ops = ClearedRecord();
   ops.expandOff = 1;
   // With expandOff set the result is the number of entries added, 1 here, where the closing mode
   // returned 0 for the same operation.
   EXPECT_EQ(SgOpsAddSeitz(ops, &fourFoldZ), 1);
   EXPECT_EQ(ops.nSeitz, 2) << "no product closure";
   const int centring[3] = {6, 6, 0};
   EXPECT_EQ(SgOpsExpandLTr(ops, centring), 1);
   // With expandOff set, a null argument adds nothing and is not an error, for translations and
   // for operations alike.
   EXPECT_EQ(SgOpsExpandLTr(ops, nullptr), 0);
   EXPECT_EQ(SgOpsAddSeitz(ops, nullptr), 0);
}

TEST_F(SgRecordTest, InversionConjugatesAddTheirTranslations)
{
   // 2z with translation (0,0,6) then the inversion at (0,0,0): the
   // conjugate of (2z, c/2) differs by R.0 + 2T - 0 = (0,0,12) = 0, nothing.
   // With the inversion at (3,0,0): 2z.(3,0,0) + 0 - (3,0,0) = (-6,0,0).
   SgOps ops = ClearedRecord();
   ASSERT_EQ(SgOpsAddSeitz(ops, &twoFoldZ), 0);
   const int shifted[3] = {3, 0, 0};
   // The 2-fold is already in the record when the inversion arrives, so setting the inversion must
   // go back over the stored operations to find the translations their conjugates imply. The
   // expected (-6,0,0) is looked up as (6,0,0).
   EXPECT_EQ(SgOpsSetInversion(ops, shifted), 0);
   EXPECT_TRUE(HasTranslation(ops, 6, 0, 0));
}

TEST_F(SgRecordTest, AdditiveClosureOfASeparateList)
{
   int list[8][3] = {{0, 0, 0}, {4, 8, 8}};
   // The result is the new number of entries. Twice (4,8,8) is (8,16,16), or (8,4,4) modulo 12,
   // and three times is zero, so the list closes at three.
   EXPECT_EQ(SgExpandAdditive(list, 2, 8), 3);
   EXPECT_TRUE(list[2][0] == 8 && list[2][1] == 4 && list[2][2] == 4);
   int small[2][3] = {{0, 0, 0}, {4, 0, 0}};
   // Closure needs (8,0,0) as a third entry, but the last argument limits the list to two.
   EXPECT_EQ(SgExpandAdditive(small, 2, 2), -1);
}

TEST_F(SgRecordTest, FirstErrorStays)
{
   EXPECT_FALSE(SgHasError());
   EXPECT_EQ(SgErrorText(), "");
   SgSetError("first");
   SgSetError("second");
   EXPECT_EQ(SgErrorText(), "first");
   // The function hands back its first argument whatever the state of the text, so a caller can
   // report and return its own failure code in one statement.
   EXPECT_EQ(SgInternalError(-7, "sgtidy", 12), -7);
   EXPECT_EQ(SgErrorText(), "first");
   // Without this the text "first" would stay and hide the message checked next.
   SgClearError();
   EXPECT_EQ(SgInternalError(-1, "sgtidy", 12), -1);
   EXPECT_EQ(SgErrorText(), "Internal Error: file \"sgtidy\", line 12");
   SgClearError();
   SgNotEnoughCore(-1, "sgcb", 3);
   EXPECT_EQ(SgErrorText(), "Error: Not enough core: file \"sgcb\", line 3");
}

TEST_F(SgRecordTest, ErrorTextIsNeverTornBetweenThreads)
{
   // One thread keeps setting and clearing long texts while another reads:
   // every text read must be one of the texts written, whole.
   const std::string textA(200, 'a');
   const std::string textB(300, 'b');
   std::atomic<bool> stop(false);
   std::thread writer(
       [&]()
       {
          for (int i = 0; i < 20000; i++)
          {
             SgClearError();
             SgSetError(i % 2 ? textA.c_str() : textB.c_str());
          }
          stop = true;
       });
   int nbTorn = 0;
   while (!stop)
   {
      // One copy is taken and all comparisons use it; asking again for each comparison could
      // return a different text every time. An empty text is valid, since the writer clears before
      // it sets.
      const std::string read = SgErrorText();
      if (!read.empty() && read != textA && read != textB) nbTorn++;
   }
   // The thread must be joined before the function ends: the lambda uses the locals by reference,
   // and destroying a joinable std::thread terminates the program.
   writer.join();
   EXPECT_EQ(nbTorn, 0);
}

TEST(SgMath, IntegerArithmetic)
{
   EXPECT_EQ(SgModPositive(-1, 12), 11);
   EXPECT_EQ(SgModPositive(25, 12), 1);
   // A modulus of zero leaves the value as it is instead of dividing by zero.
   EXPECT_EQ(SgModPositive(-5, 0), -5);
   // The short form lies above -6 and up to 6 for modulus 12, so a half is given as +6 from either
   // side.
   EXPECT_EQ(SgModShort(7, 12), -5);
   EXPECT_EQ(SgModShort(6, 12), 6);
   EXPECT_EQ(SgModShort(-6, 12), 6);
   EXPECT_EQ(SgGcd(-12, 18), 6);
   EXPECT_EQ(SgGcd(0, 0), 0);
   const int v[3] = {0, -8, 12};
   EXPECT_EQ(SgVectorGcd(v, 3), 4);
   // A zero operand is skipped rather than making the result zero, and the sign is dropped.
   EXPECT_EQ(SgLcm(0, 4), 4);
   EXPECT_EQ(SgLcm(-4, 6), 12);

   int rescaled[3] = {6, 0, 3};
   EXPECT_TRUE(SgChangeBaseFactor(rescaled, 3, 12, 72));
   EXPECT_EQ(rescaled[0], 36);
   int notDivisible[3] = {1, 0, 0};
   // 1 * 6 / 12 is not whole, so the call refuses and the vector keeps its old values.
   EXPECT_FALSE(SgChangeBaseFactor(notDivisible, 3, 12, 6));
   EXPECT_EQ(notDivisible[0], 1);

   // The hexagonal 6-fold: determinant 1, trace 2, inverse = its fifth power.
   const int six[9] = {1, -1, 0, 1, 0, 0, 0, 0, 1};
   EXPECT_EQ(SgDeterminant(six), 1);
   EXPECT_EQ(SgTrace(six), 2);
   int inverse[9];
   ASSERT_TRUE(SgInverseMatrix(six, inverse, 1));
   int product[9];
   SgMatrixProduct(six, inverse, product);
   const int identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
   EXPECT_TRUE(SgRotationsEqual(product, identity));
   const int singular[9] = {1, 0, 0, 0, 0, 0, 0, 0, 1};
   EXPECT_FALSE(SgInverseMatrix(singular, inverse, 12));
   // diag(24, 12, 12) in base 12 is diag(2,1,1): its inverse diag(1/2,1,1)
   // is whole only in base 12 (6, 12, 12).
   const int doubled[9] = {24, 0, 0, 0, 12, 0, 0, 0, 12};
   ASSERT_TRUE(SgInverseMatrix(doubled, inverse, 12));
   EXPECT_EQ(inverse[0], 6);
   EXPECT_EQ(inverse[4], 12);
}

TEST(SgMath, SeitzInverseAndProduct)
{
   // (2z, (3,0,6)) twice is the identity with translation (0,0,12) = 0.
   const SgSeitzOp op = {{-1, 0, 0, 0, -1, 0, 0, 0, 1}, {3, 0, 6}};
   SgSeitzOp square;
   SgSeitzProduct(op, op, square);
   EXPECT_TRUE(SgRotationsEqual(square.R, identityOp.R));
   EXPECT_EQ(square.T[0] | square.T[1] | square.T[2], 0);

   // Nine rotation entries in base 12, the 4-fold about z, followed by the translation (6,0,36).
   int rt[12] = {0, -12, 0, 12, 0, 0, 0, 0, 12, 6, 0, 36};
   int inverse[12];
   ASSERT_TRUE(SgInverseSeitzMx(rt, inverse, 12));
   int product[12];
   SgSeitzProductBF(rt, inverse, product, 12, 0);
   // The product does not divide the base out again, so one appears as 12 * 12 = 144; i % 4 == 0
   // picks the diagonal entries 0, 4 and 8.
   for (int i = 0; i < 9; i++)
      EXPECT_EQ(product[i], i % 4 == 0 ? 144 : 0);
   EXPECT_EQ(product[9] | product[10] | product[11], 0);
}

TEST(SgMath, RowEchelonAndNullSpace)
{
   // 2-fold along [1,1,0] minus I: null space [1,1,0].
   const int twoFoldMinusI[9] = {-1, 1, 0, 1, -1, 0, 0, 0, -2};
   int axis[3];
   ASSERT_TRUE(SgNullVector1D(twoFoldMinusI, axis));
   EXPECT_TRUE(axis[0] == 1 && axis[1] == 1 && axis[2] == 0);
   // 3-fold along [-1,1,1]-type with a sign to normalise: the last nonzero
   // component ends positive.
   const int m[9] = {1, 1, 0, 0, 0, 1, 0, 0, 0};
   ASSERT_TRUE(SgNullVector1D(m, axis));
   EXPECT_TRUE(axis[0] == -1 && axis[1] == 1 && axis[2] == 0);
   const int zero[9] = {};
   // Every vector solves the zero system, so there is no single direction to return.
   EXPECT_FALSE(SgNullVector1D(zero, axis));

   int system[6] = {2, 4, 6, 1, 3, 5};
   int companion[2] = {1, 2};
   // The system is reduced in place and the companion column takes the same row operations; the
   // result is the rank.
   EXPECT_EQ(SgRowEchelon(system, 2, 3, companion, 1), 2);
   int freeCols[3];
   // Rank 2 in three columns leaves one column without a pivot, the last.
   EXPECT_EQ(SgFreeColumns(system, 2, 3, freeCols), 1);
   EXPECT_EQ(freeCols[0], 2);
   // x + 2y + 3z = 1 and y + 2z = 2 (from 2x+4y+6z=2, x+3y+5z=3): with z = 0
   // the solution is x = -3, y = 2.
   int rhsSystem[6] = {2, 4, 6, 1, 3, 5};
   int rhs[2] = {2, 3};
   SgRowEchelon(rhsSystem, 2, 3, rhs, 1);
   int x[3] = {0, 0, 0};
   const int denominator = SgBackSubstitute(rhsSystem, 2, 3, rhs, x);
   ASSERT_GT(denominator, 0);
   // Checked against the original coefficients, since rhsSystem now holds the echelon form. The
   // solution is x divided by the denominator, so both right-hand sides are scaled by it.
   EXPECT_EQ(2 * x[0] + 4 * x[1] + 6 * x[2], 2 * denominator);
   EXPECT_EQ(x[0] + 3 * x[1] + 5 * x[2], 3 * denominator);
}

TEST(SgMath, TransposeAndDiagonalise)
{
   int m[6] = {1, 2, 3, 4, 5, 6};
   ASSERT_EQ(SgTransposeMatrix(m, 2, 3), 0);
   const int transposed[6] = {1, 4, 2, 5, 3, 6};
   EXPECT_EQ(std::memcmp(m, transposed, sizeof(m)), 0);

   struct Case
   {
      int m[9];
      int rank;
   };
   const Case cases[] = {
       {{2, 4, 4, -6, 6, 12, 10, -4, -16}, 3},
       {{0, 1, 0, 1, 0, 0, 0, 0, 1}, 3},
       {{1, 1, 0, 1, 1, 0, 0, 0, 0}, 1},
       {{3, 5, 7, 11, 13, 17, 19, 23, 29}, 3},
   };
   for (const Case& c : cases)
   {
      int d[9];
      // SgDiagonalise overwrites its matrix, and c.m is needed afterwards to verify the product.
      std::memcpy(d, c.m, sizeof(d));
      int rowOps[9], colOps[9];
      EXPECT_EQ(SgDiagonalise(d, 3, 3, rowOps, colOps), c.rank);
      EXPECT_TRUE(SgIsDiagonal(d, 3, 3));
      // rowOps . m . colOps = d, with unimodular rowOps and colOps.
      int left[9], product[9];
      SgMatrixProduct(rowOps, c.m, left);
      SgMatrixProduct(left, colOps, product);
      EXPECT_EQ(std::memcmp(product, d, sizeof(d)), 0);
      // A determinant of 1 or -1 means the integer matrix has an integer inverse, so the
      // operations lose nothing.
      EXPECT_EQ(std::abs(SgDeterminant(rowOps)), 1);
      EXPECT_EQ(std::abs(SgDeterminant(colOps)), 1);
   }
   const int offDiagonal[4] = {1, 0, 2, 1};
   EXPECT_FALSE(SgIsDiagonal(offDiagonal, 2, 2));
}
