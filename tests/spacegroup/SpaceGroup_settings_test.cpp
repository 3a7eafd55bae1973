// Every one of the 530 settings of the International Tables Volume B,
// checked against spglib's database (an independent implementation):
// operations, number, table match, symmetric positions, equivalent
// reflections and systematic absences.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "foundations/Debug.h"
#include "spacegroup/SpaceGroup.h"
#include "spacegroup/sghall.h"
#include "spacegroup/sgltr.h"
#include "spacegroup/sgsymbols.h"
#include "support/SgOpsSet.h" // full operation sets, spglib's database

using namespace Quilmore;

namespace
{
using QuilmoreTest::ExpandSgOps;
using QuilmoreTest::FullOperation;
using QuilmoreTest::FullOperationSet;

// One setting of the table: its row, which of the row's Hall symbols, and
// the Hermann-Mauguin symbol that selects it.
struct Setting
{
   // Points into gSgSymbolTable, which owns the row, so a Setting is cheap to copy and never frees
   // it.
   const SgSymbolRow* row;
   // 0 or 1. The second Hall symbol exists just for rows that describe two settings.
   int hallIndex;
   std::string symbol;   // "F d -3 m:2"
   int spglibHallNumber; // 1..530, spglib numbers the settings in table order
};

// Walks the table to its end row, whose number is 0, and emits one setting per Hall symbol. A row
// with two Hall symbols gives two neighbouring settings, so the position in the result follows the
// table order that the spglib numbering relies on.
std::vector<Setting> AllSettings()
{
   std::vector<Setting> settings;
   for (const SgSymbolRow* row = gSgSymbolTable; row->number != 0; ++row)
   {
      // Rows starting with R tell their two settings apart by axes (H or R), other rows by origin
      // choice (1 or 2). The suffix is added just when there are two: "F d -3 m" becomes "F d -3
      // m:1" and "F d -3 m:2".
      const bool rhombohedral = row->hermannMauguin[0] == 'R';
      for (int i = 0; i < 2 && row->hall[i] != nullptr; ++i)
      {
         std::string symbol = row->hermannMauguin;
         if (row->hall[1] != nullptr)
            symbol += rhombohedral ? (i == 0 ? ":H" : ":R") : (i == 0 ? ":1" : ":2");
         // size() is read before the new element is appended, so the first setting gets number 1
         // and the last gets the length of the list.
         settings.push_back({row, i, symbol, static_cast<int>(settings.size()) + 1});
      }
   }
   return settings;
}

// The extension the table match must report. It is worked out from the group number instead of the
// symbol's first letter, so it does not lean on the rule AllSettings uses. Null means that the row
// has a single setting.
const char* ExpectedExtension(const Setting& setting)
{
   if (setting.row->hall[1] == nullptr) return nullptr;
   if (setting.row->number >= 143 && setting.row->number <= 167)
      return setting.hallIndex == 0 ? "H" : "R";
   return setting.hallIndex == 0 ? "1" : "2";
}

// The whole group as spglib's database lists it.
struct SpglibGroup
{
   int number;
   // Count reported beside the set. It is kept apart because a set merges duplicates, and
   // comparing the two sizes shows whether that happened.
   int nbOperations;
   FullOperationSet operations;
};

SpglibGroup SpglibGroupOf(const int hallNumber)
{
   SpglibGroup group;
   group.number = spg_get_spacegroup_type(hallNumber).number;
   group.operations = QuilmoreTest::SpglibOperations(hallNumber, &group.nbOperations);
   return group;
}

// Systematic absence from the whole group: some operation maps the
// reflection onto itself with a phase shift that is not whole.
bool SpglibAbsent(const SpglibGroup& group, const int h[3])
{
   // An operation holds its rotation row by row in elements 0 to 8 and its translation in twelfths
   // in 9 to 11.
   for (const FullOperation& op : group.operations)
   {
      bool fixed = true;
      // The reflection multiplies the rotation from the left, as a row vector, so the sum runs
      // down column j. Positions are transformed along the rows instead.
      for (int j = 0; j < 3 && fixed; ++j)
         fixed = h[0] * op[j] + h[1] * op[3 + j] + h[2] * op[6 + j] == h[j];
      // The phase shift is counted in twelfths of a cycle. With a translation of 6/12 along y, 0 1
      // 0 gives 6, not a multiple of 12, and is absent; 0 2 0 gives 12 and is present. A negative
      // remainder is also non-zero, so the sign of the indices does not matter.
      if (fixed && (h[0] * op[9] + h[1] * op[10] + h[2] * op[11]) % 12 != 0) return true;
   }
   return false;
}

typedef std::array<int, 3> Reflection;

// The images of a reflection under every rotation of the group.
std::set<Reflection> SpglibImages(const SpglibGroup& group, const Reflection& h)
{
   // A set, because a reflection on a symmetry element is reached by several rotations and must
   // count once.
   std::set<Reflection> images;
   for (const FullOperation& op : group.operations)
   {
      Reflection image;
      for (int j = 0; j < 3; ++j)
         image[j] = h[0] * op[j] + h[1] * op[3 + j] + h[2] * op[6 + j];
      images.insert(image);
   }
   return images;
}

Reflection Opposite(const Reflection& h)
{
   return {-h[0], -h[1], -h[2]};
}

// Closes the set under inversion, so that results which keep either member of an opposite pair can
// be compared.
std::set<Reflection> WithOpposites(const std::set<Reflection>& reflections)
{
   std::set<Reflection> all = reflections;
   for (const Reflection& h : reflections)
      all.insert(Opposite(h));
   return all;
}

// Quiet console while hundreds of groups are built.
class QuietConsole
{
public:
   QuietConsole() : mSavedLevel(gDebugLevel), mSavedInform(gInformUser)
   {
      // The initialiser list has already saved the old level and callback, so both can be put back
      // by the destructor.
      gDebugLevel = 11;
      gInformUser = [](const std::string&) {};
   }
   // Runs even when an ASSERT leaves the test early, so later tests get their console output back.
   ~QuietConsole()
   {
      gDebugLevel = mSavedLevel;
      gInformUser = mSavedInform;
   }

private:
   int mSavedLevel;
   InformUserFunction mSavedInform;
};

// The settings are built once for the suite and shared, and the tests only read them. mQuiet is an
// ordinary member, so the console is silenced and restored around each test.
class EverySetting : public ::testing::Test
{
protected:
   static void SetUpTestSuite() { sSettings = new std::vector<Setting>(AllSettings()); }
   static void TearDownTestSuite()
   {
      delete sSettings;
      sSettings = nullptr;
   }
   static std::vector<Setting>* sSettings;
   QuietConsole mQuiet;
};
std::vector<Setting>* EverySetting::sSettings = nullptr;

TEST_F(EverySetting, TableHoldsTheSettingsOfSpglibInOrder)
{
   // The loop below relies on the position in the table being the spglib number, so a wrong count
   // ends the test at once.
   ASSERT_EQ(sSettings->size(), 530u);
   for (const Setting& setting : *sSettings)
      EXPECT_EQ(spg_get_spacegroup_type(setting.spglibHallNumber).number, setting.row->number)
          << setting.symbol;
}

TEST_F(EverySetting, HallAndHermannMauguinSymbolsGiveSpglibsOperations)
{
   for (const Setting& setting : *sSettings)
   {
      SCOPED_TRACE(setting.symbol);
      const SpglibGroup expected = SpglibGroupOf(setting.spglibHallNumber);
      const FullOperationSet& expectedOperations = expected.operations;
      // Equal sizes mean that no two of the listed operations merged in the set. An ASSERT here
      // ends the whole test, leaving the remaining settings unchecked.
      ASSERT_EQ(static_cast<int>(expectedOperations.size()), expected.nbOperations);

      SgOps fromHall;
      SgOpsClear(fromHall);
      ASSERT_GE(SgOpsParseHall(setting.row->hall[setting.hallIndex], fromHall, SgHall_Strict), 0);
      EXPECT_EQ(ExpandSgOps(fromHall), expectedOperations);
      SgTableEntry match;
      EXPECT_EQ(SgMatchTableEntry(fromHall, &match), expected.number);
      EXPECT_EQ(match.number, expected.number);
      const char* extension = ExpectedExtension(setting);
      if (extension == nullptr)
         EXPECT_EQ(match.extension, nullptr);
      else
         EXPECT_STREQ(match.extension, extension);

      SpaceGroup fromSymbol;
      fromSymbol.ChangeSpaceGroup(setting.symbol);
      EXPECT_EQ(fromSymbol.GetName(), setting.symbol);
      EXPECT_EQ(fromSymbol.GetSpaceGroupNumber(), expected.number);
      // Compares addresses, not text: the entry has to point at the table's own Hall string.
      EXPECT_EQ(fromSymbol.GetSgTableEntry().hall, setting.row->hall[setting.hallIndex]);
      EXPECT_EQ(ExpandSgOps(fromSymbol.GetSgOps()), expectedOperations);
      EXPECT_EQ(fromSymbol.GetNbSymmetrics(), expected.nbOperations);

      // A typed Hall symbol takes the other road (parse, then table match),
      // unless the lookup reads it as a Hermann-Mauguin symbol first
      // (" P 4 2" is P42); " P 1" counts nothing and is refused there.
      const char* hall = setting.row->hall[setting.hallIndex];
      if (SgLookupSymbol('A', hall, nullptr) == 0 && std::string(hall) != " P 1")
      {
         SpaceGroup fromHallText;
         fromHallText.ChangeSpaceGroup(hall);
         EXPECT_EQ(fromHallText.GetSpaceGroupNumber(), expected.number);
         EXPECT_EQ(ExpandSgOps(fromHallText.GetSgOps()), expectedOperations);
      }
   }
}

TEST_F(EverySetting, GeneralPositionHasOneCopyPerOperation)
{
   // One object goes through the settings in turn, so anything left over from the previous setting
   // would show up as a mismatch.
   SpaceGroup group;
   for (const Setting& setting : *sSettings)
   {
      SCOPED_TRACE(setting.symbol);
      group.ChangeSpaceGroup(setting.symbol);
      // The coordinates are chosen to lie on no symmetry element; on one, copies would coincide
      // and the row count would fall below the number of operations. The last flag folds the
      // copies into the cell, which the range check below needs.
      const QuilMatrix<REAL> copies =
          group.GetAllSymmetrics(0.1234f, 0.3456f, 0.7891f, false, false, true);
      EXPECT_EQ(copies.rowCount(), group.GetNbSymmetrics());
      for (long i = 0; i < copies.elementCount(); ++i)
      {
         EXPECT_GE(copies(i), 0);
         EXPECT_LT(copies(i), 1);
      }
   }
}

TEST_F(EverySetting, EquivalentReflectionsAreTheRotationImages)
{
   // Two reflections with general indices and three special ones, whose images coincide in many
   // groups.
   const Reflection reflections[] = {{1, 2, 3}, {2, -1, 5}, {1, 0, 0}, {1, 1, 0}, {0, 0, 2}};
   SpaceGroup group;
   for (const Setting& setting : *sSettings)
   {
      SCOPED_TRACE(setting.symbol);
      group.ChangeSpaceGroup(setting.symbol);
      const SpglibGroup expected = SpglibGroupOf(setting.spglibHallNumber);
      for (const Reflection& h : reflections)
      {
         const std::set<Reflection> images = SpglibImages(expected, h);
         const QuilMatrix<REAL> equivalents =
             group.GetEquivalentReflections(h[0], h[1], h[2], true, false);
         // One row per image, an image and its opposite counting once.
         std::set<Reflection> found;
         for (long i = 0; i < equivalents.rowCount(); ++i)
         {
            // The matrix holds floating-point indices; rounding gives exact integers that can be
            // compared in a set.
            const Reflection row = {static_cast<int>(std::lround(equivalents(i, 0))),
                                    static_cast<int>(std::lround(equivalents(i, 1))),
                                    static_cast<int>(std::lround(equivalents(i, 2)))};
            found.insert(row);
            found.insert(Opposite(row));
         }
         EXPECT_EQ(found, WithOpposites(images));
         // Each row should add two members to the set. A repeated row, or a row that is the
         // opposite of another, would add fewer. This holds because 0 0 0, its own opposite, is
         // not among the samples.
         EXPECT_EQ(2 * equivalents.rowCount(), static_cast<long>(found.size()));
         // Every image is equivalent; an opposite that is no image is
         // equivalent only through Friedel's law.
         for (const Reflection& image : images)
         {
            EXPECT_EQ(
                group.AreReflectionsEquivalent(image[0], image[1], image[2], h[0], h[1], h[2]), 1);
            const Reflection opposite = Opposite(image);
            // In a centrosymmetric group the opposite is itself an image, so the answer is 1. In
            // P1 the opposite of 1 2 3 is no image, so the answer is 2.
            EXPECT_EQ(group.AreReflectionsEquivalent(opposite[0], opposite[1], opposite[2], h[0],
                                                     h[1], h[2]),
                      images.count(opposite) != 0 ? 1 : 2);
         }
      }
   }
}

TEST_F(EverySetting, SystematicAbsencesAgreeWithSpglib)
{
   SpaceGroup group;
   for (const Setting& setting : *sSettings)
   {
      SCOPED_TRACE(setting.symbol);
      group.ChangeSpaceGroup(setting.symbol);
      const SpglibGroup expected = SpglibGroupOf(setting.spglibHallNumber);
      int mismatches = 0;
      for (int h = -6; h <= 6; ++h)
         for (int k = -6; k <= 6; ++k)
            for (int l = -6; l <= 6; ++l)
            {
               const int hkl[3] = {h, k, l};
               const bool absent = group.IsSystematicallyAbsent(h, k, l);
               // The increment sits behind the &&, so it runs for each mismatch, while the
               // comparison limits the printed ones to three per setting. The full count of the 13
               // x 13 x 13 reflections is checked after the loops.
               if (absent != SpglibAbsent(expected, hkl) && ++mismatches <= 3)
                  ADD_FAILURE() << h << " " << k << " " << l << " absent: " << absent;
            }
      EXPECT_EQ(mismatches, 0);
   }
}
} // namespace
