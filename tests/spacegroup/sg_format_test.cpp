// Text forms of fractions and operations, and the geometry of an operation.
#include <gtest/gtest.h>

#include <string>

#include "spacegroup/sgerror.h"
#include "spacegroup/sgformat.h"
#include "spacegroup/sghall.h"
#include "spacegroup/sgltr.h"
#include "spacegroup/sgtype.h"
#include "support/SgOpsSet.h"

using namespace Quilmore;

// Compares the formatters' output with literal strings, then checks the numeric split and products
// of an operation. Matrices are row-major with integer entries over a given base, and translations
// are mostly twelfths, so 4 means 1/3. Formatted operations also go back through SgParseXYZ, which
// ties writer and reader to one notation. A formatter that runs out of buffer returns null and
// leaves a message in the error text, so the text is cleared between such calls.
TEST(SgFormat, Fractions)
{
   struct Case
   {
      int n;
      int d;
      bool decimal;
      const char* text;
   };
   const Case cases[] = {
       {6, 12, false, "1/2"}, {-4, 12, false, "-1/3"}, {12, 12, false, "1"},
       {0, 5, false, "0"},    {3, -12, false, "-1/4"}, {1, 2, true, ".5"},
       {-1, 4, true, "-.25"}, {1, 3, true, ".333333"}, {5, 2, true, "2.5"},
       {0, 7, true, "0"},
   };
   for (const Case& c : cases)
   {
      char buffer[40];
      EXPECT_STREQ(FormatFraction(c.n, c.d, c.decimal, buffer, sizeof(buffer)), c.text)
          << c.n << "/" << c.d;
      // A null buffer of size 0 is a valid request: the text then comes from storage the caller
      // does not supply.
      EXPECT_STREQ(FormatFraction(c.n, c.d, c.decimal, nullptr, 0), c.text);
   }
}

TEST(SgFormat, BufferTooSmall)
{
   SgClearError();
   // "1/2" takes four bytes with its terminator, so three is one short.
   char small[3];
   EXPECT_EQ(FormatFraction(1, 2, false, small, sizeof(small)), nullptr);
   EXPECT_EQ(SgErrorText(), "Internal Error: FormatFraction(): Buffer too small");
   SgClearError();
   const int R[9] = {0, -1, 0, 1, -1, 0, 0, 0, 1};
   const int T[3] = {0, 0, 4};
   // "-y,x-y,z+1/3" has 12 characters and needs 13 bytes.
   char tiny[8];
   EXPECT_EQ(RTMx2XYZ(R, T, 1, 12, false, false, false, tiny, sizeof(tiny)), nullptr);
   EXPECT_EQ(SgErrorText(), "Internal Error: RTMx2XYZ(): BufferXYZ too small");
   SgClearError();
}

TEST(SgFormat, Operations)
{
   const int threeFold[9] = {0, -1, 0, 1, -1, 0, 0, 0, 1};
   const int third[3] = {0, 0, 4};
   EXPECT_STREQ(RTMx2XYZ(threeFold, third, 1, 12, false, false, false, nullptr, 0), "-y,x-y,z+1/3");
   // The first two flags together give capital letters and put the translation before the letter;
   // the third flag, below, writes decimals.
   EXPECT_STREQ(RTMx2XYZ(threeFold, third, 1, 12, true, true, false, nullptr, 0), "-Y,X-Y,1/3+Z");
   EXPECT_STREQ(RTMx2XYZ(threeFold, third, 1, 12, false, false, true, nullptr, 0),
                "-y,x-y,z+.333333");
   // A change-of-basis matrix in base 12: halves and a negative translation.
   const int halving[9] = {6, 6, 0, -6, 6, 0, 0, 0, 12};
   // In base 72, -36 is -1/2, while the matrix entries 6 over 12 give 1/2.
   const int shift[3] = {-36, 0, 0};
   EXPECT_STREQ(RTMx2XYZ(halving, shift, 12, 72, false, false, false, nullptr, 0),
                "1/2*x+1/2*y-1/2,-1/2*x+1/2*y,z");
   const int zero[9] = {};
   const int none[3] = {};
   EXPECT_STREQ(RTMx2XYZ(zero, none, 1, 12, false, false, false, nullptr, 0), "0,0,0");
}

TEST(SgFormat, EveryOperationOfEverySettingReadsBack)
{
   // Written in base (1, 12) and read by the operator parser in the same
   // bases, every operation of the 530 settings comes back unchanged.
   for (int hallNumber = 1; hallNumber <= 530; hallNumber++)
      for (const QuilmoreTest::FullOperation& op : QuilmoreTest::SpglibOperations(hallNumber))
      {
         char text[80];
         // The remainders by 2 and 3 switch the two flags independently, so the parser meets all
         // four styles.
         ASSERT_NE(RTMx2XYZ(op.data(), op.data() + 9, 1, 12, hallNumber % 2 == 0,
                            hallNumber % 3 == 0, false, text, sizeof(text)),
                   nullptr);
         int read[12];
         ASSERT_GT(SgParseXYZ(text, 0, read, 1, 12), 0) << text;
         for (int i = 0; i < 12; i++)
            EXPECT_EQ(read[i], op[i]) << text;
      }
}

TEST(SgOperationGeometry, IntrinsicAndLocationParts)
{
   struct Case
   {
      const char* name;
      SgSeitzOp op;
      int intrinsic[3];
      int location[3];
   };
   // The intrinsic part is the mean of the translation over the powers of R, and the location part
   // is the rest. For the glide, (6,0,3) + R(6,0,3) = (12,0,0), halved to (6,0,0), which leaves
   // (0,0,3). That rest is twice the height of the plane: 3/12 against z = 1/8.
   const Case cases[] = {
       {"6_1", {{1, -1, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 2}}, {0, 0, 2}, {0, 0, 0}},
       {"a-glide at z=1/8", {{1, 0, 0, 0, 1, 0, 0, 0, -1}, {6, 0, 3}}, {6, 0, 0}, {0, 0, 3}},
       {"2z at x=1/8 with screw", {{-1, 0, 0, 0, -1, 0, 0, 0, 1}, {3, 0, 6}}, {0, 0, 6}, {3, 0, 0}},
       {"-1 at 1/4", {{-1, 0, 0, 0, -1, 0, 0, 0, -1}, {6, 6, 6}}, {0, 0, 0}, {6, 6, 6}},
       {"4_1 along [1,0,0]", {{1, 0, 0, 0, 0, -1, 0, 1, 0}, {3, 0, 0}}, {3, 0, 0}, {0, 0, 0}},
   };
   for (const Case& c : cases)
   {
      int intrinsic[3], location[3];
      ASSERT_TRUE(SgIntrinsicAndLocation(c.op, intrinsic, location)) << c.name;
      for (int i = 0; i < 3; i++)
      {
         EXPECT_EQ(intrinsic[i], c.intrinsic[i]) << c.name;
         EXPECT_EQ(location[i], c.location[i]) << c.name;
      }
   }
   // The determinant is 2, so no power of this matrix is the identity and there is no finite cycle
   // to average over.
   const SgSeitzOp shear = {{2, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
   int intrinsic[3], location[3];
   EXPECT_FALSE(SgIntrinsicAndLocation(shear, intrinsic, location));
}

TEST(SgOperationGeometry, InversionProductAndVectors)
{
   SgOps ops;
   SgOpsClear(ops);
   const int inversion[3] = {6, 0, 0};
   ASSERT_EQ(SgOpsSetInversion(ops, inversion), 0);
   const SgSeitzOp twoFold = {{-1, 0, 0, 0, -1, 0, 0, 0, 1}, {0, 0, 3}};
   SgSeitzOp mirror;
   // The inversion acts after the 2-fold: T = (6,0,0) - (0,0,3) = (6,0,-3), reduced to (6,0,9).
   // The opposite order would give z = 3.
   SgMultiplyByInversion(ops, twoFold, mirror);
   EXPECT_EQ(SgRotationType(mirror.R), -2);
   EXPECT_TRUE(mirror.T[0] == 6 && mirror.T[1] == 0 && mirror.T[2] == 9);

   const int a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
   int c[3];
   SgCrossProduct(a, b, c);
   EXPECT_TRUE(c[0] == 0 && c[1] == 0 && c[2] == 1);
   EXPECT_EQ(SgDotProduct(a, b), 0);
   const int u[3] = {1, 2, 3};
   EXPECT_EQ(SgDotProduct(u, u), 14);

   int sum[9];
   const int fourFold[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
   // Over the four powers the x and y parts cancel, while z is kept four times.
   SgRotationPowerSum(fourFold, 4, sum);
   const int expected[9] = {0, 0, 0, 0, 0, 0, 0, 0, 4};
   for (int i = 0; i < 9; i++)
      EXPECT_EQ(sum[i], expected[i]);
}
