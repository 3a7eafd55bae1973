// Symbol lookup: the ways users name a space group, checked against the
// settings of the International Tables Volume B.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "spacegroup/sgsymbols.h"
#include "support/ParamName.h"

using namespace Quilmore;

namespace
{
// Maps null to "", so a case that expects no extension can be compared with an entry whose
// extension is null. Building a std::string straight from a null pointer would be undefined
// behaviour.
std::string TextOrEmpty(const char* text)
{
   return text == nullptr ? std::string() : std::string(text);
}

// One lookup and the entry it must fill. With number 0 the test returns before it reads the four
// text fields, so such rows leave them empty.
struct LookupCase
{
   char convention;
   const char* symbol;
   int number; // 0: not found
   const char* hermannMauguin;
   const char* qualifier;
   const char* hall;
   const char* extension; // "" for none
};

// Google Test prints a failing case through this operator instead of dumping the bytes of the
// struct. It has to stay in the namespace of LookupCase to be found.
std::ostream& operator<<(std::ostream& out, const LookupCase& c)
{
   return out << "'" << c.convention << "' \"" << c.symbol << "\"";
}

class SymbolLookup : public ::testing::TestWithParam<LookupCase>
{
};

// "<index>_<convention>_<symbol>".
std::string LookupCaseName(const ::testing::TestParamInfo<LookupCase>& info)
{
   // Google Test refuses duplicate names within one instantiation; the index keeps cases apart
   // even when their convention and symbol give the same text.
   return QuilmoreTest::ParamCaseName(info.index, std::string(1, info.param.convention) + " " +
                                                      info.param.symbol);
}

TEST_P(SymbolLookup, FindsTheSettingOfTheInternationalTables)
{
   const LookupCase& expected = GetParam();
   SgTableEntry entry;
   const int number = SgLookupSymbol(expected.convention, expected.symbol, &entry);
   EXPECT_EQ(number, expected.number);
   // Return value and entry must agree on a refusal: both numbers are 0 and no Hall symbol is left
   // behind.
   if (expected.number == 0)
   {
      EXPECT_EQ(entry.number, 0);
      EXPECT_EQ(entry.hall, nullptr);
      return;
   }
   EXPECT_EQ(entry.number, expected.number);
   // TextOrEmpty makes the left side a std::string, so these lines compare characters and not
   // addresses.
   EXPECT_EQ(TextOrEmpty(entry.hermannMauguin), expected.hermannMauguin);
   EXPECT_EQ(TextOrEmpty(entry.qualifier), expected.qualifier);
   EXPECT_EQ(TextOrEmpty(entry.hall), expected.hall);
   EXPECT_EQ(TextOrEmpty(entry.extension), expected.extension);
}

// Blanks, "_", tabs and letter case make no difference, and a number or Schoenflies symbol works
// as well. The convention decides the setting: "14" gives the b1 row under 'A' but the c3 row
// under 'I'. "P21/b" is found only under 'I', whereas "P21/c" reaches the b1 row under 'A', 'I'
// and 'x' alike.
const LookupCase kP21c[] = {
    {'A', "14", 14, "P 1 21/c 1", "b1", "-P 2ybc", ""},
    {'A', "P 21/c", 14, "P 1 21/c 1", "b1", "-P 2ybc", ""},
    {'A', "p21/c", 14, "P 1 21/c 1", "b1", "-P 2ybc", ""},
    {'A', "P 1 21/c 1", 14, "P 1 21/c 1", "b1", "-P 2ybc", ""},
    {'A', "P121/c1", 14, "P 1 21/c 1", "b1", "-P 2ybc", ""},
    {'A', "C2h^5", 14, "P 1 21/c 1", "b1", "-P 2ybc", ""},
    {'A', "  P_1_21/c_1\t", 14, "P 1 21/c 1", "b1", "-P 2ybc", ""},
    {'x', "P 21/c", 14, "P 1 21/c 1", "b1", "-P 2ybc", ""},
    // convention I reads the short symbol and the number as c-unique.
    {'I', "P21/c", 14, "P 1 21/c 1", "b1", "-P 2ybc", ""},
    {'I', "14", 14, "P 1 1 21/b", "c3", "-P 2bc", ""},
    {'I', "P21/b", 14, "P 1 1 21/b", "c3", "-P 2bc", ""},
    {'A', "P21/b", 0, "", "", "", ""},
    {'A', "P 1 1 21/a", 14, "P 1 1 21/a", "c1", "-P 2ac", ""},
};
INSTANTIATE_TEST_SUITE_P(P21c, SymbolLookup, ::testing::ValuesIn(kP21c), LookupCaseName);

// Without a suffix, 227 means choice 1 under 'A' and 'I' but choice 2 under 'x'; a suffix
// overrides that. The suffix may follow a colon or stand directly after the symbol, and "s"
// selects choice 1, "z" choice 2. A suffix the row does not offer fails the whole lookup: "h" or
// "3" on F d -3 m, or ":1" on P 1 c 1, which has no choices.
const LookupCase kOriginChoices[] = {
    {'A', "227", 227, "F d -3 m", "", " F 4d 2 3 -1d", "1"},
    {'I', "227", 227, "F d -3 m", "", " F 4d 2 3 -1d", "1"},
    {'x', "227", 227, "F d -3 m", "", "-F 4vw 2vw 3", "2"},
    {'A', "227:2", 227, "F d -3 m", "", "-F 4vw 2vw 3", "2"},
    {'I', "227:2", 227, "F d -3 m", "", "-F 4vw 2vw 3", "2"},
    {'x', "227:2", 227, "F d -3 m", "", "-F 4vw 2vw 3", "2"},
    {'A', "Fd-3m:2", 227, "F d -3 m", "", "-F 4vw 2vw 3", "2"},
    {'x', "Fd-3m:1", 227, "F d -3 m", "", " F 4d 2 3 -1d", "1"},
    {'A', "Fd-3mo2", 227, "F d -3 m", "", "-F 4vw 2vw 3", "2"},
    {'A', "Fd-3m:s", 227, "F d -3 m", "", " F 4d 2 3 -1d", "1"},
    {'A', "Fd-3mz", 227, "F d -3 m", "", "-F 4vw 2vw 3", "2"},
    {'A', "Fd3m", 227, "F d -3 m", "", " F 4d 2 3 -1d", "1"},
    {'A', "Fd-3m:h", 0, "", "", "", ""},
    {'A', "Fd-3m:3", 0, "", "", "", ""},
    {'A', "P 1 c 1:1", 0, "", "", "", ""},
    {'A', "P n n n", 48, "P n n n", "", " P 2 2 -1n", "1"},
    {'A', "Pncb:2", 50, "P n c b", "cab", "-P 2b 2bc", "2"},
};
INSTANTIATE_TEST_SUITE_P(OriginChoices, SymbolLookup, ::testing::ValuesIn(kOriginChoices),
                         LookupCaseName);

// The default here is hexagonal axes (H) under 'A' and 'x' and rhombohedral axes (R) under 'I'. An
// explicit H or R wins over the convention, and the origin suffix ":1" is refused.
const LookupCase kRhombohedral[] = {
    {'A', "R-3", 148, "R -3", "", "-R 3", "H"},
    {'x', "R-3", 148, "R -3", "", "-R 3", "H"},
    {'I', "R-3", 148, "R -3", "", "-P 3*", "R"},
    {'A', "R-3:R", 148, "R -3", "", "-P 3*", "R"},
    {'I', "R-3:R", 148, "R -3", "", "-P 3*", "R"},
    {'x', "R-3:R", 148, "R -3", "", "-P 3*", "R"},
    {'A', "R-3r", 148, "R -3", "", "-P 3*", "R"},
    {'I', "R-3r", 148, "R -3", "", "-P 3*", "R"},
    {'I', "R -3 :H", 148, "R -3", "", "-R 3", "H"},
    {'A', "146", 146, "R 3", "", " R 3", "H"},
    {'A', "R-3:1", 0, "", "", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Rhombohedral, SymbolLookup, ::testing::ValuesIn(kRhombohedral),
                         LookupCaseName);

// Spellings at the edge of what is accepted. "4(2)" reads as the screw axis 42, but "4(4)" is
// refused. "Pm3m" finds P m -3 m, while "P43m" needs its minus sign to be found. Numbers run from
// 1 to 230 and may have leading zeros; the twenty-digit one exceeds 64 bits and must not wrap
// round to a valid number. A colon with nothing after it fails.
const LookupCase kSpellings[] = {
    {'A', "P 4(2)/n", 86, "P 42/n", "", " P 4n -1n", "1"},
    {'A', "P 6(1) 2 2", 178, "P 61 2 2", "", " P 61 2 (0 0 5)", ""},
    {'A', "P 4(4)/n", 0, "", "", "", ""},
    {'A', "Pm3m", 221, "P m -3 m", "", "-P 4 2 3", ""},
    {'A', "pm-3m", 221, "P m -3 m", "", "-P 4 2 3", ""},
    {'A', "P43m", 0, "", "", "", ""},
    {'A', "P-43m", 215, "P -4 3 m", "", " P -4 2 3", ""},
    {'A', "P-421c", 114, "P -4 21 c", "", " P -4 2n", ""},
    {'A', "P4-21c", 114, "P -4 21 c", "", " P -4 2n", ""},
    {'A', "Oh^10", 230, "I a -3 d", "", "-I 4bd 2c 3", ""},
    {'A', "D2h^16", 62, "P n m a", "", "-P 2ac 2n", ""},
    {'A', "1", 1, "P 1", "", " P 1", ""},
    {'A', "2", 2, "P -1", "", "-P 1", ""},
    {'A', "230", 230, "I a -3 d", "", "-I 4bd 2c 3", ""},
    {'A', "0", 0, "", "", "", ""},
    {'A', "231", 0, "", "", "", ""},
    {'A', "0014", 14, "P 1 21/c 1", "b1", "-P 2ybc", ""},
    {'A', "99999999999999999999", 0, "", "", "", ""},
    {'A', "P2", 3, "P 1 2 1", "b", " P 2y", ""},
    {'I', "P2", 3, "P 1 1 2", "c", " P 2", ""},
    {'A', "Cc", 9, "C 1 c 1", "b1", " C -2yc", ""},
    {'A', "", 0, "", "", "", ""},
    {'A', "   ", 0, "", "", "", ""},
    {'A', "P 21/c:", 0, "", "", "", ""},
    {'A', "Xyz", 0, "", "", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Spellings, SymbolLookup, ::testing::ValuesIn(kSpellings), LookupCaseName);

// A return of 0 does not always mean that nothing was recognised: under 'x', a text marked as a
// Hall symbol gives 0 and sets entry.hall. That pointer borrows the caller's text, so the text
// must outlive the entry.
TEST(SymbolLookup, HallMarkerWithoutConventionPointsIntoTheText)
{
   const char* text = "  Hall: -P 2ybc";
   SgTableEntry entry;
   EXPECT_EQ(SgLookupSymbol('x', text, &entry), 0);
   // Compares addresses. Two blanks, "Hall:" and one more blank take up indices 0 to 7, so index 8
   // is the minus sign.
   EXPECT_EQ(entry.hall, text + 8);
   EXPECT_EQ(entry.number, 0);
   const char* blankForm = "hall  P 2yb";
   EXPECT_EQ(SgLookupSymbol('x', blankForm, &entry), 0);
   // Without a colon, blanks end the marker; both of them are skipped, so the result starts at
   // "P".
   EXPECT_STREQ(entry.hall, "P 2yb");
   // A convention reads the marker as part of a symbol, which fails.
   EXPECT_EQ(SgLookupSymbol('A', text, &entry), 0);
   EXPECT_EQ(entry.hall, nullptr);
   // "hallo" is no marker.
   EXPECT_EQ(SgLookupSymbol('x', "hallo", &entry), 0);
   EXPECT_EQ(entry.hall, nullptr);
}

TEST(SymbolLookup, LengthLimitOfSixtyTwoCharacters)
{
   // Blanks and "_" do not count towards the limit; 63 characters are refused.
   const std::string sixtyTwo = "P121/c1" + std::string(55, ' ') + std::string(55, '_');
   // The text is 7 + 55 + 55 = 117 characters long, but only the 7 of "P121/c1" count.
   EXPECT_EQ(SgLookupSymbol('A', sixtyTwo.c_str(), nullptr), 14);
   const std::string sixtyThree = std::string(63, 'p');
   SgTableEntry entry;
   EXPECT_EQ(SgLookupSymbol('A', sixtyThree.c_str(), &entry), 0);
   EXPECT_EQ(entry.number, 0);
   const std::string tenThousand(10000, '-');
   EXPECT_EQ(SgLookupSymbol('A', tenThousand.c_str(), &entry), 0);
}

TEST(SymbolLookup, NullTextAndNullEntry)
{
   SgTableEntry entry;
   EXPECT_EQ(SgLookupSymbol('A', nullptr, &entry), 0);
   // A caller who wants only the number may pass a null entry.
   EXPECT_EQ(SgLookupSymbol('A', "P 21/c", nullptr), 14);
}

TEST(SymbolLookup, EntryIsClearedBeforeAFailedLookup)
{
   SgTableEntry entry;
   // Fills the entry first, so that values left over from this success would show after the
   // failure below. An ASSERT, because without the success there would be nothing to clear.
   ASSERT_EQ(SgLookupSymbol('A', "Fd-3m", &entry), 227);
   EXPECT_EQ(SgLookupSymbol('A', "Fd-3m:h", &entry), 0);
   EXPECT_EQ(entry.number, 0);
   EXPECT_EQ(entry.schoenflies, nullptr);
   EXPECT_EQ(entry.hermannMauguin, nullptr);
   EXPECT_EQ(entry.extension, nullptr);
   EXPECT_EQ(entry.hall, nullptr);
}

// Every row is found by its own symbol, under every convention and with
// every choice it offers.
TEST(SymbolTable, EveryRowIsFoundByItsOwnSymbol)
{
   int rows = 0;
   int settings = 0;
   // The table has no length to loop over; a row with number 0 ends it.
   for (const SgSymbolRow* row = gSgSymbolTable; row->number != 0; ++row, ++rows)
   {
      const bool rhombohedral = row->hermannMauguin[0] == 'R';
      const char* choices[2] = {rhombohedral ? ":H" : ":1", rhombohedral ? ":R" : ":2"};
      // A row holds one or two Hall symbols, and a null hall[1] marks a row without a choice. Each
      // Hall symbol counts as one setting.
      for (int i = 0; i < 2 && row->hall[i] != nullptr; ++i, ++settings)
      {
         std::string symbol = row->hermannMauguin;
         // The suffix is added only where there are two choices, since a row without them refuses
         // it.
         if (row->hall[1] != nullptr) symbol += choices[i];
         // A full symbol with its choice spelled out must not depend on the convention, unlike the
         // short symbols and bare numbers tested above.
         for (char convention : {'A', 'I', 'x'})
         {
            SgTableEntry entry;
            // Stops at the first failure, because a failed lookup leaves null pointers in the
            // entry for the checks that follow.
            ASSERT_EQ(SgLookupSymbol(convention, symbol.c_str(), &entry), row->number) << symbol;
            // This check and the next compare addresses: the entry must point at the table's own
            // strings, not at copies.
            EXPECT_EQ(entry.hermannMauguin, row->hermannMauguin) << symbol;
            EXPECT_EQ(entry.hall, row->hall[i]) << symbol;
            EXPECT_STREQ(entry.qualifier, row->qualifier) << symbol;
            ASSERT_NE(entry.schoenflies, nullptr);
            EXPECT_EQ(entry.extension == nullptr, row->hall[1] == nullptr) << symbol;
         }
      }
   }
   EXPECT_EQ(rows, SgSymbolTableRows);
   EXPECT_EQ(settings, 530);
}

TEST(SymbolTable, StorageRules)
{
   // Lookup ignores blanks, so two rows that differ only in blanks could not be told apart.
   std::set<std::string> compactSymbols;
   int rowsWithTwoHallSymbols = 0;
   int previousNumber = 0;
   for (const SgSymbolRow* row = gSgSymbolTable; row->number != 0; ++row)
   {
      // Numbers may repeat, since one group can have several rows (14 has b1, c1 and c3 among
      // others), but they must not decrease.
      EXPECT_GE(row->number, previousNumber);
      previousNumber = row->number;
      std::string compact;
      for (const char* c = row->hermannMauguin; *c != '\0'; ++c)
         if (*c != ' ') compact += *c;
      EXPECT_TRUE(compactSymbols.insert(compact).second) << row->hermannMauguin;
      for (int i = 0; i < 2 && row->hall[i] != nullptr; ++i)
      {
         const char first = row->hall[i][0];
         // The first character is the sign column, "-" or a blank, so the centring letter is
         // always at index 1.
         EXPECT_TRUE(first == ' ' || first == '-') << row->hall[i];
         EXPECT_NE(std::strchr("PABCIRHF", row->hall[i][1]), nullptr) << row->hall[i];
      }
      rowsWithTwoHallSymbols += row->hall[1] != nullptr;
   }
   EXPECT_EQ(previousNumber, 230);
   // Together with the 530 settings counted above, 40 rows with two Hall symbols leave 530 - 40 =
   // 490 rows that have a first one.
   EXPECT_EQ(rowsWithTwoHallSymbols, 40);
}
} // namespace
