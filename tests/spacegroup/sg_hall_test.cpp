// Hall-symbol parser and "x,y,z" operator parser: counts, error positions
// and messages, default axes, screws and changes of basis.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "spacegroup/sgcb.h"
#include "spacegroup/sgerror.h"
#include "spacegroup/sghall.h"
#include "spacegroup/sgltr.h"
#include "spacegroup/sgmath.h"
#include "spacegroup/sgtidy.h"
#include "support/SgOpsSet.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Runs symbols through SgOpsParseHall and operator texts through SgParseXYZ, and checks the
// returned number, the error text and the resulting record. A negative result is the failing
// position, counted from one and negated. A Hall parse that succeeds returns how many generators
// it read, where a leading minus counts, the identity symbol 1 does not, and neither does a
// centring letter unless expandOff is set. A failed parse or change of basis must leave the
// caller's record as it was. Later tests build groups with ParsedHall and look into their
// rotations, translations, centring vectors and inversion.
struct ParseCase
{
   const char* symbol;
   // SgHall_Strict requires the space after the lattice letter, a matrix symbol and the space
   // before the parenthesis; with 0 the same texts are accepted.
   int flags;
   int expectedResult;
   const char* expectedError; // "" when the parse succeeds
};

// The error text outlives a call, so it is cleared on both sides of a test to keep one test's
// message out of the next.
class SgHallTest : public ::testing::Test
{
protected:
   void SetUp() override { SgClearError(); }
   void TearDown() override { SgClearError(); }

   // Looks at the stored Seitz matrices alone, ignoring translations and the separately kept
   // inversion. R must hold exactly nine values, row by row, since its length decides how many
   // entries are compared.
   static bool HasRotation(const SgOps& ops, const std::vector<int>& R)
   {
      for (int k = 0; k < ops.nSeitz; k++)
         if (std::equal(R.begin(), R.end(), ops.Seitz[k].R)) return true;
      return false;
   }
};

// "-P 2ac 2n" gives 3: the minus and two matrix symbols. In "P2y" the missing space is noticed at
// the second character, hence -2. A change of basis that cannot be applied is reported at the
// closing parenthesis: character 13 in "P 4 (x/2,y,z)".
const ParseCase parseCases[] = {
    {" P 1", SgHall_Strict, 0, ""},
    {"-P 1", SgHall_Strict, 1, ""},
    {" P 2y", SgHall_Strict, 1, ""},
    {" C 2y", SgHall_Strict, 1, ""},
    {"-P 2ac 2n", SgHall_Strict, 3, ""},
    {" P 1 -1", SgHall_Strict, 1, ""},
    {"p 2_2", SgHall_Strict, 2, ""},
    {"P2y", SgHall_Strict, -2, "Error: Space expected after lattice type symbol"},
    {"P2y", 0, 1, ""},
    {" P", SgHall_Strict, -3, "Error: Matrix symbol expected"},
    {" P", 0, 0, ""},
    {" P (0 0 1)", SgHall_Strict, -4, "Error: Matrix symbol expected"},
    {"", SgHall_Strict, -1, "Error: Lattice type not specified"},
    {"-", SgHall_Strict, -2, "Error: Lattice type not specified"},
    {"- P 1", SgHall_Strict, -2, "Error: Illegal symbol for centring type of cell"},
    {"Q 1", SgHall_Strict, -1, "Error: Illegal symbol for centring type of cell"},
    {"X 1", SgHall_Strict, -1, "Error: Illegal symbol for centring type of cell"},
    {"P 22y", SgHall_Strict, -4, "Error: Improper screw translation"},
    {"P 2x y", SgHall_Strict, -6, "Error: Expected a symbol for rotational order"},
    {"P 1x", SgHall_Strict, -4, "Error: Inconsistent matrix symbol"},
    {"P 3*x", SgHall_Strict, -5, "Error: Inconsistent matrix symbol"},
    {"P 4'", SgHall_Strict, -4, "Error: Inconsistent matrix symbol"},
    {"P 2*", SgHall_Strict, -4, "Error: Inconsistent matrix symbol"},
    {"P 2xy", SgHall_Strict, -5, "Error: Multiple axis symbols"},
    {"P 2'\"", SgHall_Strict, -5, "Error: Multiple axis symbols"},
    {"P 21'", SgHall_Strict, -5, "Error: Screw translation for non-principal direction"},
    {"P -", SgHall_Strict, -4, "Error: Incomplete matrix symbol"},
    {"P - 2", SgHall_Strict, -4, "Error: Incomplete matrix symbol"},
    {"P 5", SgHall_Strict, -3, "Error: Expected a symbol for rotational order"},
    {"P 2y)", SgHall_Strict, -5, "Error: Malformed matrix symbol"},
    {"P 2y(0 0 1)", SgHall_Strict, -5, "Error: Space expected before change-of-basis operator"},
    {"P 2y(0 0 1)", 0, 1, ""},
    {"P 2 2 2 2", SgHall_Strict, -8, "Error: Need explicit axis symbol"},
    {"P 2y (1/2 0 0)", SgHall_Strict, -11, "Error: Malformed change-of-basis operator"},
    {"P 2y (0 0 4", SgHall_Strict, -12,
     "Error: Closing parenthesis expected after change-of-basis operator"},
    {"P 2y (0 0 4 5)", SgHall_Strict, -13,
     "Error: Closing parenthesis expected after change-of-basis operator"},
    {"P 2y (x,x,z)", SgHall_Strict, -12, "Error: Change-of-basis operator is not invertible"},
    {"P 2y (0 0 4x)", SgHall_Strict, -9, "Error: Malformed change-of-basis operator"},
    {"P 2y (0 0 0) x", SgHall_Strict, -14, "Error: Unexpected extra character"},
    {"P 2y (0, 0,0)", SgHall_Strict, 1, ""},
    {"P 4 (x/2,y,z)", SgHall_Strict, -13,
     "Error: Change-of-basis -> out of rotation-base-factor range"},
    {"P 4 (x+10*y,y,z)", SgHall_Strict, -16,
     "Error: Change-of-basis -> out of rotation-base-factor range"},
    // Found by fuzzing: huge operators once overflowed the integer arithmetic.
    {"P 2y (x,y,z*18*3*3*2* 7*2* 2*3*3*2*74)", SgHall_Strict, -38,
     "Error: Change-of-basis operator is not invertible"},
    {"P 6 (0 066666666 4)", SgHall_Strict, 1, ""},
    {"P 3 (x/2*3*3*2* 7*2* 2*3*3*2*22* 7*27*2* 2,y,z)", SgHall_Strict, -47,
     "Error: Change-of-basis operator is not invertible"},
};
} // namespace

TEST_F(SgHallTest, CountsErrorPositionsAndMessages)
{
   for (const ParseCase& c : parseCases)
   {
      // The fixture clears the text only around the whole table, so a message from the previous
      // row would otherwise fail a row that expects none.
      SgClearError();
      SgOps ops;
      SgOpsClear(ops);
      const SgOps before = ops;
      EXPECT_EQ(SgOpsParseHall(c.symbol, ops, c.flags), c.expectedResult) << "'" << c.symbol << "'";
      EXPECT_EQ(SgErrorText(), c.expectedError) << "'" << c.symbol << "'";
      if (c.expectedResult < 0)
      {
         EXPECT_EQ(SgOpsCompare(ops, before), 0) << "'" << c.symbol << "' changed the record";
      }
   }
}

TEST_F(SgHallTest, FailureLeavesAFilledRecordUntouched)
{
   // The transformation of the group fails after its operations were read.
   for (const char* symbol : {"P 4 (x/2,y,z)", "P 6", "P 4 (0 0 1"})
   {
      SgOps ops;
      SgOpsClear(ops);
      // The record starts with an inversion, a centring and a 4-fold, so a partial change to one
      // of these would show in the comparison.
      ASSERT_EQ(SgOpsParseHall("-I 4", ops, SgHall_Strict), 2);
      const SgOps before = ops;
      EXPECT_LT(SgOpsParseHall(symbol, ops, SgHall_Strict), 0) << symbol;
      EXPECT_EQ(SgOpsCompare(ops, before), 0) << symbol;
   }
}

TEST_F(SgHallTest, NullTextIsAnError)
{
   SgOps ops;
   SgOpsClear(ops);
   // Null gives the same position and message as the empty string.
   EXPECT_EQ(SgOpsParseHall(nullptr, ops, SgHall_Strict), -1);
   EXPECT_EQ(SgErrorText(), "Error: Lattice type not specified");
}

TEST_F(SgHallTest, DefaultAxesAndMarks)
{
   const SgOps twoFold = ParsedHall(" P 2");
   EXPECT_TRUE(HasRotation(twoFold, {-1, 0, 0, 0, -1, 0, 0, 0, 1}));

   const SgOps fourTwo = ParsedHall(" P 4 2");
   EXPECT_TRUE(HasRotation(fourTwo, {1, 0, 0, 0, -1, 0, 0, 0, -1})) << "2-fold about x";

   const SgOps threeTwo = ParsedHall(" P 3 2");
   // The matrix maps (x,y,z) to (-y,-x,-z), which leaves (1,-1,0) in place.
   EXPECT_TRUE(HasRotation(threeTwo, {0, -1, 0, -1, 0, 0, 0, 0, -1})) << "2-fold along [1,-1,0]";

   const SgOps cubic = ParsedHall(" P 2 2 3");
   EXPECT_TRUE(HasRotation(cubic, {0, 0, 1, 1, 0, 0, 0, 1, 0})) << "3-fold along [1,1,1]";
   // The two 2-folds make four rotations, and the 3-fold triples them.
   EXPECT_EQ(cubic.nSeitz, 12);

   // About y the z matrix turns by the inverse cyclic permutation: 2y.
   const SgOps twoY = ParsedHall(" P 2y");
   EXPECT_TRUE(HasRotation(twoY, {-1, 0, 0, 0, 1, 0, 0, 0, -1}));
   // 4 about x: y -> z, z -> -y.
   const SgOps fourX = ParsedHall(" P 4x");
   EXPECT_TRUE(HasRotation(fourX, {1, 0, 0, 0, 0, -1, 0, 1, 0}));
   // A double-quote mark with no axis: 2" about z, along [1,1,0].
   const SgOps twoDoubleQuote = ParsedHall(" P 2\"");
   EXPECT_TRUE(HasRotation(twoDoubleQuote, {0, 1, 0, 1, 0, 0, 0, 0, -1}));
   // The alternative mark spellings.
   EXPECT_EQ(SgOpsCompare(ParsedHall(" P 3 2,"), ParsedHall(" P 3 2'")), 0);
   EXPECT_EQ(SgOpsCompare(ParsedHall(" P 3 2;"), ParsedHall(" P 3 2\"")), 0);
}

TEST_F(SgHallTest, ScrewAndTranslationLetters)
{
   const SgOps sixOne = ParsedHall(" P 61");
   // Screw 1 on a 6-fold moves 12 * 1/6 = 2 twelfths a step, so the six powers give 0, 2, 4, 6, 8
   // and 10. The values are sorted because the order of storage is not under test.
   ASSERT_EQ(sixOne.nSeitz, 6);
   std::vector<int> zTranslations;
   for (int k = 0; k < sixOne.nSeitz; k++)
      zTranslations.push_back(sixOne.Seitz[k].T[2]);
   std::sort(zTranslations.begin(), zTranslations.end());
   EXPECT_EQ(zTranslations, (std::vector<int>{0, 2, 4, 6, 8, 10}));

   // 2x with screw 1: translation 6 along x; the letters add modulo 12.
   const SgOps screwX = ParsedHall(" P 21x");
   // Entry 1 is the 2-fold, as the identity takes the first place.
   EXPECT_EQ(screwX.Seitz[1].T[0], 6);
   const SgOps letters = ParsedHall(" P 2abcnuvwd");
   // a+b+c+n+u+v+w+d = (6+6+3+3, 6+6+3+3, 6+6+3+3) = 18 -> 6.
   EXPECT_EQ(letters.nLTr, 1);
   // Applied twice, the 2-fold about z with (6,6,6) moves by (0,0,12), a whole cell. This is why
   // the letters create no centring and nLTr stays 1.
   EXPECT_TRUE(letters.Seitz[1].T[0] == 6 && letters.Seitz[1].T[1] == 6);
}

TEST_F(SgHallTest, OriginShiftTransformsTheGroup)
{
   // P 31 2 shifted by 4/12 along z: (2', T) becomes (2', T + 2s) with the
   // 2-fold reversing z, so the shift moves its translation by -2s.
   const SgOps unshifted = ParsedHall(" P 31 2");
   const SgOps shifted = ParsedHall(" P 31 2 (0 0 4)");
   const SgOps shiftedXYZ = ParsedHall(" P 31 2 (x,y,z+1/3)");
   ASSERT_EQ(unshifted.nSeitz, 6);
   ASSERT_EQ(shifted.nSeitz, 6);
   SgOps a = shifted, b = shiftedXYZ;
   // SgOpsCompare looks at the records as stored, so both are brought to the canonical form first.
   SgOpsTidy(a);
   SgOpsTidy(b);
   EXPECT_EQ(SgOpsCompare(a, b), 0);
   for (const FullOperation& op : ExpandSgOps(shifted))
   {
      // Every operation maps x' = x + s: T' = T + s - R s, s = (0,0,4).
      const int rz = op[8];
      // The six rotations differ and there is no centring, so one original operation matches and
      // found is assigned once. With rz = 1 the translation stays; with rz = -1 it grows by 8
      // twelfths, modulo 12.
      bool found = false;
      for (const FullOperation& original : ExpandSgOps(unshifted))
         if (std::equal(op.begin(), op.begin() + 9, original.begin()))
            found = original[9] == op[9] && original[10] == op[10] &&
                    ReducedTwelfths(original[11] + 4 - rz * 4) == op[11];
      EXPECT_TRUE(found);
   }
}

TEST_F(SgHallTest, OperatorFormOfAnOriginShift)
{
   // x,y,z+1/4 is read by the operator parser: 18/72 along z. The 2-fold
   // about y, moved by s, gains (I - R).s = (0, 0, 1/2).
   const SgOps shifted = ParsedHall("P 2y (x,y,z+1/4)");
   ASSERT_EQ(shifted.nSeitz, 2);
   EXPECT_TRUE(shifted.Seitz[1].T[0] == 0 && shifted.Seitz[1].T[1] == 0 &&
               shifted.Seitz[1].T[2] == 6);
   // 18/72 and 3/12 are the same quarter, so both notations must give the same record.
   EXPECT_EQ(SgOpsCompare(shifted, ParsedHall("P 2y (0 0 3)")), 0);
}

TEST_F(SgHallTest, FailedChangeOfBasisLeavesTheRecord)
{
   // Halving c turns the 4-fold about x into a matrix with entries 1/2:
   // the transformation fails half-way, after the translations.
   SgOps ops = ParsedHall("-I 4x");
   const SgOps before = ops;
   SgChangeOfBasis cb;
   SgChangeOfBasisIdentity(cb);
   // With z halved, the entry of the 4-fold that takes y to z becomes 1/2, which an integer
   // rotation matrix cannot hold.
   cb.CBMx[8] = SgCRBF / 2;
   // CBMx was edited by hand, so the inverse has to be computed again before the transformation
   // uses it.
   ASSERT_TRUE(SgChangeOfBasisInvert(cb));
   EXPECT_EQ(SgOpsChangeBasis(ops, cb), -1);
   EXPECT_EQ(SgErrorText(), "Error: Change-of-basis -> out of rotation-base-factor range");
   EXPECT_EQ(SgOpsCompare(ops, before), 0);
   // A translation that leaves the twelfths fails as well.
   SgClearError();
   SgChangeOfBasisIdentity(cb);
   // One twelfth is 6/72. A shift of 1/72 would move the inversion by 2/72, which is not a whole
   // number of twelfths.
   cb.CBMx[11] = 1; // 1/72 along z
   ASSERT_TRUE(SgChangeOfBasisInvert(cb));
   EXPECT_EQ(SgOpsChangeBasis(ops, cb), -1);
   EXPECT_EQ(SgOpsCompare(ops, before), 0);
}

TEST_F(SgHallTest, ChangeOfBasisWithCentringAndInversion)
{
   // Halving a: the image of the cell vector a is the centring (6,0,0).
   const SgOps halved = ParsedHall(" P 2 (x/2,y,z)");
   // The count includes the zero vector, so one centring makes two. A 2-fold about z is diagonal
   // and survives the halving, unlike a 4-fold.
   EXPECT_EQ(halved.nLTr, 2);
   EXPECT_TRUE(halved.LTr[1][0] == 6 && halved.LTr[1][1] == 0 && halved.LTr[1][2] == 0);
   // The inversion at the origin moved by the shift s goes to 2s.
   const SgOps shiftedInversion = ParsedHall("-P 1 (1 2 3)");
   EXPECT_EQ(shiftedInversion.centricCode, 2);
   EXPECT_TRUE(shiftedInversion.inversionT[0] == 2 && shiftedInversion.inversionT[1] == 4 &&
               shiftedInversion.inversionT[2] == 6);
}

TEST_F(SgHallTest, MatrixSymbolsOnlyAndExpandOff)
{
   SgOps ops;
   SgOpsClear(ops);
   ops.expandOff = 1;
   // With this flag the text begins at the matrix symbols, without a lattice letter.
   EXPECT_EQ(SgOpsParseHall("-1", ops, SgHall_MatrixSymbolsOnly), 1);
   // The inversion is held in centricCode and not as another Seitz matrix.
   EXPECT_EQ(ops.centricCode, 2);
   SgOps more;
   SgOpsClear(more);
   more.expandOff = 1;
   EXPECT_EQ(SgOpsParseHall("3* -2'", more, SgHall_MatrixSymbolsOnly), 2);
   // The three are the identity and the two generators; a closed group would also hold the square
   // of the 3-fold.
   EXPECT_EQ(more.nSeitz, 3) << "appended, not closed";

   // With expandOff the lattice letter counts the translations it adds.
   SgOps lattice;
   SgOpsClear(lattice);
   lattice.expandOff = 1;
   // F has three translations besides zero, and the symbol 1 adds nothing.
   EXPECT_EQ(SgOpsParseHall(" F 1", lattice, SgHall_Strict), 3);
}

TEST_F(SgHallTest, LongAndStrangeTextsFailCleanly)
{
   std::string manySymbols = " P 2";
   for (int i = 0; i < 5000; i++)
      manySymbols += " 2z";
   SgOps ops;
   SgOpsClear(ops);
   // The repeated 2z symbols leave the group unchanged but are still counted: 1 + 5000.
   EXPECT_EQ(SgOpsParseHall(manySymbols.c_str(), ops, SgHall_Strict), 5001);
   const std::string longGarbage(10000, '(');
   EXPECT_LT(SgOpsParseHall(longGarbage.c_str(), ops, SgHall_Strict), 0);
   // Bytes from 0x80 up are negative where char is signed, so the parser must cope with them when
   // classifying characters. The final 0 is explicit because a braced list adds no terminator.
   const char binary[] = {'P', ' ', '\x80', '\xff', '\x01', 0};
   EXPECT_LT(SgOpsParseHall(binary, ops, SgHall_Strict), 0);
   EXPECT_LT(SgOpsParseHall("P 2 (((((x,y,z)", ops, SgHall_Strict), 0);
   // The number does not fit a 32-bit int and must be refused, not wrapped to some other shift.
   EXPECT_LT(SgOpsParseHall("P 2 (99999999999 0 0)", ops, SgHall_Strict), 0);
}

namespace
{
struct XYZCase
{
   const char* text;
   int terminator;
   // On success this is the number of characters read, including a terminator such as ')':
   // "x,y,z)" gives 6. The null that ends a string is not counted.
   int expectedResult;
   int rtmx[12]; // rotation base 12, translation base 72
};

// With base 72, 1/4 becomes 18, while 1/5 would be 14.4 and is refused. With base 12, "z*3"
// becomes 36 and "1/2x" becomes 6. Underscores are skipped like blanks, a semicolon separates rows
// like a comma, and 0/0 reads as zero although 1/0 is an error.
const XYZCase xyzCases[] = {
    {"x,y,z+1/4", 0, 9, {12, 0, 0, 0, 12, 0, 0, 0, 12, 0, 0, 18}},
    {"-y,x-y,z", 0, 8, {0, -12, 0, 12, -12, 0, 0, 0, 12, 0, 0, 0}},
    {"X+1/2, Y, Z", 0, 11, {12, 0, 0, 0, 12, 0, 0, 0, 12, 36, 0, 0}},
    {"x/2,2y,z*3", 0, 10, {6, 0, 0, 0, 24, 0, 0, 0, 36, 0, 0, 0}},
    {"1/2x;y;-z+0.25", 0, 14, {6, 0, 0, 0, 12, 0, 0, 0, -12, 0, 0, 18}},
    {"x,y,z)", ')', 6, {12, 0, 0, 0, 12, 0, 0, 0, 12, 0, 0, 0}},
    {"x,y,0/0+z", 0, 9, {12, 0, 0, 0, 12, 0, 0, 0, 12, 0, 0, 0}},
    {"x_,_y,z", 0, 7, {12, 0, 0, 0, 12, 0, 0, 0, 12, 0, 0, 0}},
    {"x,y", 0, -4, {}},
    {"x,y,z,x", 0, -6, {}},
    {"x,y,q", 0, -5, {}},
    {"x,y,1/0", 0, -7, {}},
    {"x,y,z+1/5", 0, -10, {}},
    {"x,,z", 0, -3, {}},
    {"xy,y,z", 0, -2, {}},
    {"x,y,z-", 0, -7, {}},
};
} // namespace

TEST(SgParseXYZ, RowsTermsAndErrors)
{
   for (const XYZCase& c : xyzCases)
   {
      int rtmx[12] = {};
      EXPECT_EQ(SgParseXYZ(c.text, c.terminator, rtmx, 12, 72), c.expectedResult) << c.text;
      // Failing rows carry no expected matrix, so the output is not compared for them.
      if (c.expectedResult < 0) continue;
      for (int i = 0; i < 12; i++)
         EXPECT_EQ(rtmx[i], c.rtmx[i]) << c.text << " entry " << i;
   }
}

TEST(SgCentring, TableAndLookup)
{
   // The lookup ignores case: 'f' finds the row of 'F'.
   const SgCentringRow* f = SgFindCentring('f');
   ASSERT_NE(f, nullptr);
   EXPECT_EQ(f->letter, 'F');
   // Four counts the zero vector along with the three face centrings.
   EXPECT_EQ(f->nTranslations, 4);
   EXPECT_EQ(SgFindCentring('z'), nullptr);
   // Q has a row in the table, although the Hall parser rejects it as a lattice letter.
   EXPECT_EQ(SgCentringTable()[6].letter, 'Q');
}

TEST_F(SgHallTest, PrimitiveCellOfEveryCentring)
{
   // Every centring letter, and a lattice that no letter names.
   for (const char* hall :
        {" P 1", " A 1", " B 1", " C 1", " I 1", " R 1", " H 1", " F 1", " P 1 (x/2,y/3,z)"})
   {
      SgOps ops;
      SgOpsClear(ops);
      ASSERT_GE(SgOpsParseHall(hall, ops, 0), 0) << hall;
      int basis[9];
      ASSERT_EQ(SgPrimitiveCell(ops, basis), 0) << hall;
      // The basis is in twelfths, so the full cell has determinant 12 * 12 * 12 = 1728, and the
      // primitive cell is smaller by the number of lattice points. F gives 1728 / 4 = 432; the
      // last symbol, with 2 * 3 = 6 translations, gives 288.
      EXPECT_EQ(SgDeterminant(basis), 1728 / ops.nLTr) << hall;
      // In the primitive basis the group keeps no centring translation.
      SgChangeOfBasis cb;
      // The inverse of the basis takes old coordinates to primitive ones, scaled to the base that
      // CBMx uses.
      ASSERT_TRUE(SgInverseMatrix(basis, cb.CBMx, SgCRBF));
      // cb was declared without initial values, so the translation entries need zeros to keep the
      // origin in place.
      cb.CBMx[9] = cb.CBMx[10] = cb.CBMx[11] = 0;
      ASSERT_TRUE(SgChangeOfBasisInvert(cb));
      ASSERT_EQ(SgOpsChangeBasis(ops, cb), 0) << hall << ": " << SgErrorText();
      // The former centring vectors are now whole cell vectors, which leaves just the zero vector.
      EXPECT_EQ(ops.nLTr, 1) << hall;
   }
}
