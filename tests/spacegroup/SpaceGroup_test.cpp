// SpaceGroup and AsymmetricUnit: construction, unreadable symbols,
// symmetric positions, reflections and the box of the cell.
#include <gtest/gtest.h>

#include <spglib.h>

#include <array>
#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/Debug.h"
#include "spacegroup/SpaceGroup.h"
#include "spacegroup/sgerror.h"
#include "spacegroup/sgltr.h"
#include "support/CaptureStdout.h"
#include "support/ParamName.h"
#include "support/SgOpsSet.h"

using namespace Quilmore;

namespace
{
// Collects the gInformUser messages of the scope.
class CaptureInformUser
{
public:
   // Saves the current callback, empties the shared list and then installs its own. The lambda
   // captures nothing and reaches the list through the static function. A second object built
   // inside the scope of the first would therefore empty the first one's messages.
   CaptureInformUser() : mPrevious(gInformUser)
   {
      Messages().clear();
      gInformUser = [](const std::string& message) { Messages().push_back(message); };
   }
   // Restores the callback but leaves the messages in the list until the next clear or the next
   // object.
   ~CaptureInformUser() { gInformUser = mPrevious; }
   static std::vector<std::string>& Messages()
   {
      static std::vector<std::string> messages;
      return messages;
   }

private:
   InformUserFunction mPrevious;
};

// Starts from the default group, P1. A symbol that cannot be read leaves P1 in place, so callers
// notice it through the name or number they check.
SpaceGroup GroupOf(const std::string& symbol)
{
   SpaceGroup group;
   group.ChangeSpaceGroup(symbol);
   return group;
}

// The ASSERT keeps the element access within the matrix. It returns from this helper only, so the
// calling test goes on after a missing row. The tolerance allows for rounding in the symmetry
// arithmetic.
void ExpectRow(const QuilMatrix<REAL>& m, long row, REAL x, REAL y, REAL z)
{
   ASSERT_LT(row, m.rowCount());
   EXPECT_NEAR(m(row, 0), x, 1e-6) << "row " << row;
   EXPECT_NEAR(m(row, 1), y, 1e-6) << "row " << row;
   EXPECT_NEAR(m(row, 2), z, 1e-6) << "row " << row;
}

TEST(SpaceGroup, DefaultIsP1)
{
   const SpaceGroup group;
   EXPECT_EQ(group.GetName(), "P1");
   EXPECT_EQ(group.GetSpaceGroupNumber(), 1);
   EXPECT_EQ(group.GetSgOps().nSeitz, 1);
   // The zero translation is counted, so a primitive group has one vector, not none.
   EXPECT_EQ(group.GetNbTranslationVectors(), 1);
   EXPECT_FALSE(group.IsCentrosymmetric());
   EXPECT_FALSE(group.HasInversionCenter());
   // True although P1 has no inversion centre. The answer says where a centre lies only when
   // HasInversionCenter is true as well.
   EXPECT_TRUE(group.IsInversionCenterAtOrigin());
   EXPECT_EQ(group.GetAsymUnit().GetMaxX(), 1);
   EXPECT_EQ(group.GetAsymUnit().GetMaxY(), 1);
   EXPECT_EQ(group.GetAsymUnit().GetMaxZ(), 1);
   EXPECT_EQ(group.GetUniqueAxis(), 0);
   // A newly built clock is the reference: constructing the group must already have clicked its
   // own.
   EXPECT_GT(group.GetClockSpaceGroup(), RefinableObjClock());
}

struct GroupCase
{
   const char* symbol;
   int number;
   // Expected from both IsCentrosymmetric and HasInversionCenter, wherever the centre lies.
   bool centric;
   // False just for a centre away from the origin; groups without a centre report true, as "P 1 1
   // 2" does.
   bool inversionAtOrigin;
   // 0, 1 or 2 for x, y or z. It is also 0 for groups without a unique axis, such as Fd-3m, so 0
   // alone does not mean x.
   int uniqueAxis;
   const char* hall;
   // Number of lattice translations including zero: 1 for P, 3 for R on hexagonal axes, 4 for F.
   int nbTranslations;
};

// Lets gtest print the symbol in its reports instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const GroupCase& c)
{
   return out << "\"" << c.symbol << "\"";
}

class GroupProperties : public ::testing::TestWithParam<GroupCase>
{
};

TEST_P(GroupProperties, FromSymbol)
{
   const GroupCase& expected = GetParam();
   const SpaceGroup group = GroupOf(expected.symbol);
   // The name is the text as typed, not the table's spelling, so "Fd-3m" stays without spaces or
   // suffix.
   EXPECT_EQ(group.GetName(), expected.symbol);
   EXPECT_EQ(group.GetSpaceGroupNumber(), expected.number);
   EXPECT_EQ(group.IsCentrosymmetric(), expected.centric);
   EXPECT_EQ(group.HasInversionCenter(), expected.centric);
   EXPECT_EQ(group.IsInversionCenterAtOrigin(), expected.inversionAtOrigin);
   EXPECT_EQ(group.GetUniqueAxis(), expected.uniqueAxis);
   EXPECT_STREQ(group.GetSgTableEntry().hall, expected.hall);
   EXPECT_EQ(group.GetNbTranslationVectors(), expected.nbTranslations);
}

// Pairs of rows show what a suffix changes. "Fd-3m" alone gives the setting with the centre away
// from the origin, and ":2" the one with the centre on it. "R-3" alone gives hexagonal axes with 3
// translations, and ":R" the primitive cell with 1. The monoclinic rows put the unique axis along
// x, y and z.
const GroupCase kGroups[] = {
    {"P 21/c", 14, true, true, 1, "-P 2ybc", 1},
    {"P 1 1 21/a", 14, true, true, 2, "-P 2ac", 1},
    {"P 21/b 1 1", 14, true, true, 0, "-P 2xab", 1},
    {"P 1 1 2", 3, false, true, 2, " P 2", 1},
    {"Fd-3m", 227, true, false, 0, " F 4d 2 3 -1d", 4},
    {"Fd-3m:2", 227, true, true, 0, "-F 4vw 2vw 3", 4},
    {"R-3", 148, true, true, 0, "-R 3", 3},
    {"R-3:R", 148, true, true, 0, "-P 3*", 1},
    {"P n n n", 48, true, false, 0, " P 2 2 -1n", 1},
    // A typed Hall symbol is matched against the table.
    {"-P 2ab 2bc", 48, true, true, 0, "-P 2ab 2bc", 1},
    {"-P 2ybc", 14, true, true, 1, "-P 2ybc", 1},
    {"Fm-3m", 225, true, true, 0, "-F 4 2 3", 4},
};
// gtest accepts only letters, digits and underscores in test names and wants them unique, so
// symbols like "P 21/c" have to be converted first.
INSTANTIATE_TEST_SUITE_P(Symbols, GroupProperties, ::testing::ValuesIn(kGroups),
                         [](const ::testing::TestParamInfo<GroupCase>& info)
                         { return QuilmoreTest::ParamCaseName(info.index, info.param.symbol); });

TEST(SpaceGroup, HallSymbolOutsideTheTableHasNumberZero)
{
   // A 2-fold along y with a translation along z that no table setting uses.
   const SpaceGroup group = GroupOf(" P 2yc");
   EXPECT_EQ(group.GetName(), " P 2yc");
   // Number 0 marks a group without a table row. Its operations are still built: the identity and
   // the 2-fold make the two Seitz matrices checked below.
   EXPECT_EQ(group.GetSpaceGroupNumber(), 0);
   EXPECT_EQ(group.GetSgTableEntry().hall, nullptr);
   EXPECT_EQ(group.GetSgTableEntry().extension, nullptr);
   // Stays 0 although the 2-fold runs along y, so the axis says nothing for a group without a
   // number.
   EXPECT_EQ(group.GetUniqueAxis(), 0);
   EXPECT_EQ(group.GetSgOps().nSeitz, 2);
}

// Found by fuzzing: a symbol whose closure fills the whole translation
// table (108 translations, 5184 copies of a point) once made the box search
// take seconds.
TEST(SpaceGroup, FullTranslationTableBuildsInBoundedTime)
{
   const SpaceGroup group = GroupOf("-P 4cb 32ab 3");
   EXPECT_EQ(group.GetName(), "-P 4cb 32ab 3");
   EXPECT_EQ(group.GetNbTranslationVectors(), SgOps_mLTr);
   // 24 rotations, doubled by the inversion, times the 108 translations give the 5184 copies.
   EXPECT_EQ(group.GetNbSymmetrics(), 2 * 24 * SgOps_mLTr);
   // Equality is allowed, since the search may end with the whole cell as its box.
   EXPECT_LE(group.GetAsymUnit().GetMaxX() * group.GetAsymUnit().GetMaxY() *
                 group.GetAsymUnit().GetMaxZ(),
             1.0f);
}

TEST(SpaceGroup, UnreadableSymbolKeepsThePreviousGroup)
{
   SpaceGroup group;
   group.ChangeSpaceGroup("P 21/c");
   // A copy taken before the failures, so that the operations can be compared in full and not just
   // by name and number.
   const SgOps before = group.GetSgOps();
   const RefinableObjClock clockBefore = group.GetClockSpaceGroup();
   // Covers the empty string, a wrong screw axis, an unknown extension, unbalanced parentheses, a
   // very long text, bytes outside ASCII and an unfinished change of basis. The explicit length 5
   // takes the three raw bytes, the space and the P.
   const std::string unreadable[] = {"",
                                     "P 21/x",
                                     " C 1",
                                     "Fd-3m:h",
                                     "(((",
                                     std::string(10000, 'x'),
                                     std::string("\x01\xff\x80 P", 5),
                                     "-P 2ybc (x,y"};
   for (const std::string& symbol : unreadable)
   {
      // Both captures are built anew for each symbol, so the messages of one failure cannot
      // satisfy the checks of the next.
      CaptureInformUser inform;
      QuilmoreTest::CaptureStdout console;
      group.ChangeSpaceGroup(symbol);
      EXPECT_EQ(group.GetName(), "P 21/c");
      EXPECT_EQ(group.GetSpaceGroupNumber(), 14);
      EXPECT_EQ(SgOpsCompare(group.GetSgOps(), before), 0);
      EXPECT_STREQ(group.GetSgTableEntry().hall, "-P 2ybc");
      // The nested rebuild from the previous symbol clicks the clock.
      EXPECT_GT(group.GetClockSpaceGroup(), clockBefore);
      const std::vector<std::string> lines = console.linesWithoutTracker();
      bool reported = false;
      // The two literals join into one line without a space between them, and that whole line must
      // match exactly.
      for (const std::string& line : lines)
         reported = reported || line == "An Error occured ! Cannot build SpaceGroup Info :"
                                        "Cannot understand Spacegroup Symbol !";
      EXPECT_TRUE(reported);
      // The order shows the steps: the attempt, the complete rebuild of the old group with its
      // "Done", and the complaint last. The unreadable symbol itself gets no "Done".
      const std::vector<std::string> expected = {
          "Initializing spacegroup: " + symbol, "Initializing spacegroup: P 21/c",
          "Initializing spacegroup: P 21/c... Done",
          "Could not understand spacegroup symbol: " + symbol};
      EXPECT_EQ(CaptureInformUser::Messages(), expected);
   }
}

TEST(SpaceGroup, SuccessReportsThroughInformUser)
{
   CaptureInformUser inform;
   SpaceGroup group;
   // Drops whatever the default construction reported, so that the comparison sees just the
   // messages of the change to Pnma.
   CaptureInformUser::Messages().clear();
   group.ChangeSpaceGroup("Pnma");
   const std::vector<std::string> expected = {"Initializing spacegroup: Pnma",
                                              "Initializing spacegroup: Pnma... Done"};
   EXPECT_EQ(CaptureInformUser::Messages(), expected);
}

// Six Hall symbols of the table also read as Hermann-Mauguin symbols of
// other groups. The table's reading is built, and the user is told which
// group was built and how to ask for the other; "Hall:" asks for it. The
// Hall readings are gemmi's (find_spacegroup_by_ops of symops_from_hall),
// as are the Hermann-Mauguin readings gemmi can parse (" P 4 -2c" and
// " P 6 -2c" it cannot: these are the table lookup's).
TEST(SpaceGroup, HallPrefixBuildsTheHallReadingOfAnAmbiguousSymbol)
{
   // One symbol with both of its readings: the group built from the plain text, and the number of
   // the group built when "Hall:" stands in front.
   struct Case
   {
      const char* symbol;
      int hermannMauguinNumber;
      const char* hermannMauguinHall;
      int hallNumber;
   };
   // For " P 2" both readings have number 3 and differ in the axis alone, so the comparison of the
   // Hall symbols is what tells them apart.
   for (const Case& c :
        {Case{" P 2", 3, " P 2y", 3}, Case{" P 4 2", 77, " P 4c", 89},
         Case{" P 4 -2c", 112, " P -4 2c", 103}, Case{" P 3 2", 145, " P 32", 149},
         Case{" P 6 2", 171, " P 62", 177}, Case{" P 6 -2c", 190, " P -6c -2c", 184}})
   {
      const std::string symbol = c.symbol;
      SCOPED_TRACE("\"" + symbol + "\"");
      QuilmoreTest::CaptureStdout console;
      CaptureInformUser inform;
      SpaceGroup group;
      CaptureInformUser::Messages().clear();
      group.ChangeSpaceGroup(symbol);
      EXPECT_EQ(group.GetSpaceGroupNumber(), c.hermannMauguinNumber);
      EXPECT_STREQ(group.GetSgTableEntry().hall, c.hermannMauguinHall);
      const std::vector<std::string>& messages = CaptureInformUser::Messages();
      // The usual start and "Done" messages with the notice between them, which is why the notice
      // is read at index 1.
      ASSERT_EQ(messages.size(), 3u);
      const std::string& told = messages[1];
      // rfind with start position 0 can match at the beginning only, so a result of 0 means that
      // the message starts with this text. For " P 4 2" the text ends in "group 77 (".
      EXPECT_EQ(told.rfind("Space group symbol \"" + symbol +
                               "\": built as a Hermann-Mauguin "
                               "symbol, group " +
                               std::to_string(c.hermannMauguinNumber) + " (",
                           0),
                0u)
          << told;
      EXPECT_NE(told.find("as a Hall symbol it is group " + std::to_string(c.hallNumber) + " ("),
                std::string::npos)
          << told;
      EXPECT_NE(told.find("type \"Hall:" + symbol + "\""), std::string::npos) << told;

      // The prefix must work in either letter case, and with an extra space before the symbol.
      for (const std::string& prefixed : {"Hall:" + symbol, "hall: " + symbol})
      {
         CaptureInformUser::Messages().clear();
         group.ChangeSpaceGroup(prefixed);
         EXPECT_EQ(group.GetSpaceGroupNumber(), c.hallNumber) << prefixed;
         // Even with the extra space, the table entry must carry the plain Hall symbol.
         EXPECT_EQ(std::string(group.GetSgTableEntry().hall), symbol) << prefixed;
         EXPECT_EQ(group.GetName(), prefixed);
         // Two messages instead of three: with the prefix there is nothing ambiguous to tell the
         // user.
         EXPECT_EQ(CaptureInformUser::Messages().size(), 2u) << prefixed;
      }
   }
}

// Trying a Hermann-Mauguin symbol as a Hall symbol is no error: the
// process-wide error text stays as it was.
TEST(SpaceGroup, TheHallReadingOfATableSymbolLeavesTheErrorTextAlone)
{
   QuilmoreTest::CaptureStdout console;
   // The error text is shared by the whole process, so one left by an earlier test would otherwise
   // fail the check below.
   SgClearError();
   SpaceGroup group;
   group.ChangeSpaceGroup("P 21/c");
   EXPECT_FALSE(SgHasError()) << SgErrorText();
   // The opposite case: a successful change must not wipe an error that was set before it.
   SgSetError("an earlier error");
   group.ChangeSpaceGroup("Pnma");
   EXPECT_EQ(SgErrorText(), "an earlier error");
   // Removes the planted error so that it does not reach later tests.
   SgClearError();
}

// Every Hall symbol of the table, with the prefix, builds its own setting;
// typed plainly it builds that setting too, but for the six that read as
// Hermann-Mauguin symbols of other groups, and for those the user is told.
TEST(SpaceGroup, EveryHallSymbolOfTheTableWithThePrefixBuildsItsSetting)
{
   QuilmoreTest::CaptureStdout console;
   std::vector<std::string> toldFor;
   // The row with number 0 ends the table. The inner loop visits both Hall slots of a row, and the
   // second is null where the row has one setting.
   for (const SgSymbolRow* row = gSgSymbolTable; row->number != 0; ++row)
      for (const char* hall : row->hall)
      {
         if (hall == nullptr) continue;
         const std::string symbol = hall;
         CaptureInformUser inform;
         SpaceGroup group;
         group.ChangeSpaceGroup("Hall:" + symbol);
         // " P 1" counts no operation and is refused as a Hall symbol; the
         // table reaches P1 through its other symbols.
         if (symbol == " P 1")
         {
            // The refused symbol leaves the newly constructed group at its default, P1. The rest
            // of the loop body expects a successful build, so it is skipped.
            EXPECT_EQ(group.GetName(), "P1");
            continue;
         }
         EXPECT_EQ(group.GetSpaceGroupNumber(), row->number) << symbol;
         EXPECT_EQ(std::string(group.GetSgTableEntry().hall), symbol);
         // Discards the messages of the prefixed build; the count below must cover the plain
         // symbol alone.
         CaptureInformUser::Messages().clear();
         group.ChangeSpaceGroup(symbol);
         // Three messages mean that the ambiguity notice was sent. Without it the plain text must
         // have built its own setting, so a silent switch to another group fails.
         if (CaptureInformUser::Messages().size() == 3)
            toldFor.push_back(symbol);
         else
            EXPECT_EQ(std::string(group.GetSgTableEntry().hall), symbol);
      }
   // The exact list in table order: a further ambiguous symbol, a missing one or a changed order
   // fails here.
   EXPECT_EQ(toldFor, (std::vector<std::string>{" P 2", " P 4 2", " P 4 -2c", " P 3 2", " P 6 2",
                                                " P 6 -2c"}));
}

TEST(SpaceGroup, GetAllSymmetricsInPMinus1)
{
   const SpaceGroup group = GroupOf("P-1");
   const QuilMatrix<REAL> all = group.GetAllSymmetrics(0.1f, 0.2f, 0.3f);
   ASSERT_EQ(all.rowCount(), 2);
   ExpectRow(all, 0, 0.1f, 0.2f, 0.3f);
   // Without the last flag the inverted copy keeps its negative coordinates; with it, -0.1 is
   // folded to 0.9.
   ExpectRow(all, 1, -0.1f, -0.2f, -0.3f);
   const QuilMatrix<REAL> inCell = group.GetAllSymmetrics(0.1f, 0.2f, 0.3f, false, false, true);
   ASSERT_EQ(inCell.rowCount(), 2);
   ExpectRow(inCell, 1, 0.9f, 0.8f, 0.7f);
   // The origin is an inversion centre, so both copies coincide. For 1/2 0 1/2 they coincide after
   // folding, as -1/2 and 1/2 differ by a whole cell.
   EXPECT_EQ(group.GetAllSymmetrics(0, 0, 0, false, false, true).rowCount(), 1);
   EXPECT_EQ(group.GetAllSymmetrics(0.5f, 0, 0.5f, false, false, true).rowCount(), 1);
   // The first flag leaves out the inverted half.
   EXPECT_EQ(group.GetAllSymmetrics(0.1f, 0.2f, 0.3f, true).rowCount(), 1);
}

TEST(SpaceGroup, PositionOnTheCellFaceCountsOnce)
{
   // On the 2-fold axis within rounding: the two copies fall on either
   // side of the cell face, at 1e-7 and 0.9999999, and are one position.
   const SpaceGroup group = GroupOf("P 1 1 2");
   // The 2-fold along z turns x = 1e-7 into -1e-7, which folds to almost 1. A plain difference
   // would call the copies far apart, so the duplicate test has to look across the cell face.
   const QuilMatrix<REAL> copies = group.GetAllSymmetrics(1e-7f, 1e-7f, 0.3f, false, false, true);
   EXPECT_EQ(copies.rowCount(), 1);
}

TEST(SpaceGroup, GetAllSymmetricsOrderAndTranslations)
{
   // C 1 2/c 1: (x,y,z), (-x,y,-z+1/2), then the centred copies; the
   // inverted half follows in the same order.
   const SpaceGroup group = GroupOf("C 1 2/c 1");
   const QuilMatrix<REAL> all = group.GetAllSymmetrics(0.1f, 0.2f, 0.3f);
   // Two Seitz operations, two lattice translations and the inversion make 2 x 2 x 2 rows.
   ASSERT_EQ(all.rowCount(), 8);
   ExpectRow(all, 0, 0.1f, 0.2f, 0.3f);
   ExpectRow(all, 1, -0.1f, 0.2f, 0.2f);
   ExpectRow(all, 2, 0.6f, 0.7f, 0.3f);
   // The second operation with the centring added: -0.1 + 0.5 = 0.4, 0.2 + 0.5 = 0.7 and -0.3 +
   // 0.5 = 0.2. Row 7 is this row inverted, four places further on.
   ExpectRow(all, 3, 0.4f, 0.7f, 0.2f);
   ExpectRow(all, 4, -0.1f, -0.2f, -0.3f);
   ExpectRow(all, 7, -0.4f, -0.7f, -0.2f);
   // The second flag leaves out the centred copies, which halves the 8 rows; with the first flag
   // as well, the two Seitz operations remain.
   EXPECT_EQ(group.GetAllSymmetrics(0.1f, 0.2f, 0.3f, false, true).rowCount(), 4);
   EXPECT_EQ(group.GetAllSymmetrics(0.1f, 0.2f, 0.3f, true, true).rowCount(), 2);
   const QuilMatrix<REAL> translations = group.GetTranslationVectors();
   ASSERT_EQ(translations.rowCount(), 2);
   ExpectRow(translations, 0, 0, 0, 0);
   ExpectRow(translations, 1, 0.5f, 0.5f, 0);
}

TEST(SpaceGroup, NumberOfSymmetrics)
{
   const SpaceGroup group = GroupOf("Fm-3m");
   // 24 rotations x 4 translations x 2 for the inversion. The first flag removes the factor 2, the
   // second the factor 4.
   EXPECT_EQ(group.GetNbSymmetrics(false, false), 192);
   EXPECT_EQ(group.GetNbSymmetrics(true, false), 96);
   EXPECT_EQ(group.GetNbSymmetrics(false, true), 48);
   EXPECT_EQ(group.GetNbSymmetrics(true, true), 24);
}

TEST(SpaceGroup, ReflectionEquivalenceAndFriedelsLaw)
{
   // 1 means equivalent by the group's symmetry, 2 equivalent through Friedel's law alone, and 0
   // not equivalent.
   EXPECT_EQ(GroupOf("P-1").AreReflectionsEquivalent(1, 2, 3, -1, -2, -3), 1);
   EXPECT_EQ(SpaceGroup().AreReflectionsEquivalent(1, 2, 3, -1, -2, -3), 2);
   EXPECT_EQ(SpaceGroup().AreReflectionsEquivalent(1, 2, 3, 1, 2, 4), 0);
   const SpaceGroup p2 = GroupOf("P 1 2 1");
   EXPECT_EQ(p2.AreReflectionsEquivalent(-1, 2, -3, 1, 2, 3), 1);
   // The 2-fold along y takes 1 2 3 to -1 2 -3. The reflection 1 -2 3 is the opposite of that
   // image, so it needs Friedel's law.
   EXPECT_EQ(p2.AreReflectionsEquivalent(1, -2, 3, 1, 2, 3), 2);
}

TEST(SpaceGroup, EquivalentReflectionsWithFriedelMates)
{
   const SpaceGroup p2 = GroupOf("P 1 2 1");
   const QuilMatrix<REAL> images = p2.GetEquivalentReflections(1, 2, 3, false, false);
   ASSERT_EQ(images.rowCount(), 2);
   ExpectRow(images, 0, 1, 2, 3);
   ExpectRow(images, 1, -1, 2, -3);
   {
      // The inner scope ends this capture before the next one starts, so the line printed here is
      // not counted there.
      QuilmoreTest::CaptureStdout console;
      const QuilMatrix<REAL> withMates = p2.GetEquivalentReflections(1, 2, 3, false, true);
      ASSERT_EQ(withMates.rowCount(), 4);
      // The mates follow the images in the same order: row 2 is the opposite of row 0, and row 3
      // of row 1.
      ExpectRow(withMates, 2, -1, -2, -3);
      ExpectRow(withMates, 3, 1, -2, 3);
      EXPECT_EQ(console.linesWithoutTracker(), std::vector<std::string>{"Adding Friedels !"});
   }
   const SpaceGroup p2m = GroupOf("P 1 2/m 1");
   QuilmoreTest::CaptureStdout console;
   EXPECT_EQ(p2m.GetEquivalentReflections(1, 2, 3, false, false).rowCount(), 4);
   // With opposites counted once, the four images shrink to two rows, and asking for the mates
   // adds none back.
   EXPECT_EQ(p2m.GetEquivalentReflections(1, 2, 3, true, true).rowCount(), 2);
   // Just the call that asked for Friedel mates prints its line; the one before it stays silent.
   EXPECT_EQ(console.linesWithoutTracker().size(), 1u);
   // An image that is the opposite of an earlier one counts once.
   EXPECT_EQ(p2m.GetEquivalentReflections(0, 2, 0, true, false).rowCount(), 1);
}

struct AbsenceCase
{
   const char* symbol;
   int h, k, l;
   bool absent;
};

// Serves twice: as the text gtest prints for a case, and as the source of the case's name. The
// indices are included because many cases share a symbol.
std::ostream& operator<<(std::ostream& out, const AbsenceCase& c)
{
   return out << "\"" << c.symbol << "\" " << c.h << " " << c.k << " " << c.l;
}

class SystematicAbsence : public ::testing::TestWithParam<AbsenceCase>
{
};

TEST_P(SystematicAbsence, OfReflection)
{
   const AbsenceCase& c = GetParam();
   // For "P 21/c" the c glide leaves h 0 l unchanged and shifts its phase by l/2. So 1 0 1 is half
   // a cycle off and absent, while 1 0 2 is shifted by a whole cycle and present.
   EXPECT_EQ(GroupOf(c.symbol).IsSystematicallyAbsent(c.h, c.k, c.l), c.absent) << c;
}

// Hand-checked against the reflection conditions of the International
// Tables Volume A.
const AbsenceCase kAbsences[] = {
    {" P 2yb", 0, 1, 0, true},
    {" P 2yb", 0, 2, 0, false},
    {" P 2yb", 1, 1, 0, false},
    {"P 21/c", 1, 0, 1, true},
    {"P 21/c", 1, 0, 2, false},
    {"P 21/c", 0, 3, 0, true},
    {"P 21/c", 0, -3, 0, true},
    // Origin choice 1 of Fd-3m: the inversion sits at (1/8, 1/8, 1/8).
    {"Fd-3m", 1, 1, 1, false},
    {"Fd-3m", 2, 2, 2, false},
    {"Fd-3m", 3, 1, 1, false},
    {"Fd-3m", 2, 0, 0, true},
    {"Fd-3m", 4, 0, 0, false},
    {"Fd-3m", 1, 1, 0, true},
    {"Fd-3m", 0, 2, 2, false},
    {"Fd-3m", 0, 2, 4, true},
    {"Fd-3m", 0, 4, 4, false},
    {"Fd-3m:2", 1, 1, 1, false},
    {"Fd-3m:2", 2, 0, 0, true},
    {"Fd-3m:2", 2, 2, 2, false},
    // Centring: I needs h+k+l even, F all even or all odd.
    {"I m m m", 1, 0, 0, true},
    {"I m m m", 1, 1, 0, false},
    {"Fm-3m", 1, 0, 0, true},
    {"Fm-3m", 1, 1, 1, false},
    {"Fm-3m", 2, 1, 0, true},
    {"P n n n", 0, 1, 1, false},
    {"P n n n", 0, 1, 2, true},
    {"P n n n:2", 0, 1, 2, true},
    {"R-3", 1, 0, 0, true}, // hexagonal axes: -h+k+l = 3n
    {"R-3", 1, 0, 1, false},
    {"R-3:R", 1, 0, 0, false},
};
INSTANTIATE_TEST_SUITE_P(Table, SystematicAbsence, ::testing::ValuesIn(kAbsences),
                         [](const ::testing::TestParamInfo<AbsenceCase>& info)
                         {
                            std::ostringstream text;
                            text << info.param;
                            return QuilmoreTest::ParamCaseName(info.index, text.str());
                         });

TEST(AsymmetricUnit, BoxOfP1AndPMinus1)
{
   const SpaceGroup p1;
   EXPECT_EQ(p1.GetAsymUnit().GetMaxX(), 1);
   EXPECT_EQ(p1.GetAsymUnit().GetMaxY(), 1);
   EXPECT_EQ(p1.GetAsymUnit().GetMaxZ(), 1);
   // Three half-cell boxes pass; the last in loop order wins.
   const SpaceGroup pMinus1 = GroupOf("P-1");
   EXPECT_EQ(pMinus1.GetAsymUnit().GetMaxX(), 1);
   EXPECT_EQ(pMinus1.GetAsymUnit().GetMaxY(), 1);
   // The halved direction depends on the order in which the search tries the boxes, so a change of
   // that order moves the half to another axis.
   EXPECT_FLOAT_EQ(pMinus1.GetAsymUnit().GetMaxZ(), 0.5f);
   // A box built without a group covers the whole cell.
   const AsymmetricUnit defaultBox;
   EXPECT_EQ(defaultBox.GetMaxX(), 1);
   EXPECT_EQ(defaultBox.GetMaxZ(), 1);
}

// The test grid of the box search, checked with spglib's operations: every
// grid point has a copy strictly inside the box.
TEST(AsymmetricUnit, BoxHoldsACopyOfEveryGridPoint)
{
   struct Sample
   {
      const char* symbol;
      // Must name the same setting as the symbol, since the operations come from this number and
      // the box from the symbol.
      int spglibHallNumber;
   };
   const Sample samples[] = {
       {"P-1", 2},       {"P 21/c", 81},      {"C 1 2/c 1", 90},  {"Pnma", 292},
       {"Fddd:2", 336},  {"P4/mmm", 400},     {"I41/amd:2", 427}, {"R-3:H", 436},
       {"R-3:R", 437},   {"P 63/m m c", 488}, {"P -6 m 2", 481},  {"Fm-3m", 523},
       {"Fd-3m:1", 525}, {"Ia-3d", 530},      {"P 31 1 2", 440},
   };
   for (const Sample& sample : samples)
   {
      SCOPED_TRACE(sample.symbol);
      const SpaceGroup group = GroupOf(sample.symbol);
      // Catches a wrong pairing of symbol and Hall number, but compares group numbers only:
      // another setting of the same group would pass here.
      ASSERT_EQ(group.GetSpaceGroupNumber(),
                spg_get_spacegroup_type(sample.spglibHallNumber).number);
      const REAL maxX = group.GetAsymUnit().GetMaxX();
      const REAL maxY = group.GetAsymUnit().GetMaxY();
      const REAL maxZ = group.GetAsymUnit().GetMaxZ();
      // The whole cell would hold a copy of every point trivially, so the box has to be smaller
      // for the grid check to mean something.
      EXPECT_LT(maxX * maxY * maxZ, 1.0f);
      const QuilmoreTest::FullOperationSet operations =
          QuilmoreTest::SpglibOperations(sample.spglibHallNumber);
      int pointsOutside = 0;
      for (int i = 0; i < 13; ++i)
         for (int j = 0; j < 13; ++j)
            for (int k = 0; k < 13; ++k)
            {
               // The shift of 0.01 keeps the points off the cell faces: the coordinates run from
               // 0.01 to about 0.933.
               const double p[3] = {i / 13.0 + 0.01, j / 13.0 + 0.01, k / 13.0 + 0.01};
               bool inside = false;
               for (const QuilmoreTest::FullOperation& op : operations)
               {
                  double q[3];
                  for (int r = 0; r < 3; ++r)
                  {
                     // Positions are column vectors, so row r of the rotation is used, and the
                     // translation is converted from twelfths to a fraction of the cell.
                     q[r] = op[3 * r] * p[0] + op[3 * r + 1] * p[1] + op[3 * r + 2] * p[2] +
                            op[9 + r] / 12.0;
                     // Subtracting the floor folds negative values into the cell too: -0.2 becomes
                     // 0.8.
                     q[r] -= std::floor(q[r]);
                  }
                  // The lower bounds need no test, since the folded coordinates are not negative.
                  // The upper comparison is strict, so a copy lying on the far face of the box
                  // does not count.
                  inside = inside || (q[0] < maxX && q[1] < maxY && q[2] < maxZ);
               }
               // Adds 1 when none of the copies fell inside, so a failure reports how many of the
               // 2197 points the box misses.
               pointsOutside += !inside;
            }
      EXPECT_EQ(pointsOutside, 0) << "box " << maxX << " " << maxY << " " << maxZ;
   }
}
} // namespace
