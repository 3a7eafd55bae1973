#include "spacegroup/sgsymbols.h"

#include <cstring>

#include "spacegroup/sgerror.h"      // SgInternalError
#include "spacegroup/sghall.h"       // SgOpsParseHall for the table match
#include "spacegroup/sgltr.h"        // SgOpsClear, SgOpsCompare
#include "spacegroup/sgnumberdata.h" // Schoenflies symbol, point group of a number
#include "spacegroup/sgtidy.h"       // SgOpsTidy
#include "spacegroup/sgtype.h"       // SgLatticeLetter, SgPointGroup

namespace Quilmore
{
namespace
{
const char* const kSourceName = "sgsymbols";

// A symbol longer than this (blanks removed) is not in the table.
constexpr int kMaxSymbolLength = 62;

enum class TableConvention
{
   A,   // b-unique, origin choice 1, hexagonal axes
   I,   // c-unique, origin choice 1, rhombohedral axes
   None // b-unique, origin choice 2, hexagonal axes
};

struct SymbolPair
{
   const char* shortForm;
   const char* fullForm;
};

// Reference symbols of the monoclinic numbers 3..15.
const char* const kMonoclinicBUnique[13] = {"P121",   "P1211",   "C121",   "P1m1",    "P1c1",
                                            "C1m1",   "C1c1",    "P12/m1", "P121/m1", "C12/m1",
                                            "P12/c1", "P121/c1", "C12/c1"};
const char* const kMonoclinicCUnique[13] = {"P112",   "P1121",   "B112",   "P11m",    "P11b",
                                            "B11m",   "B11b",    "P112/m", "P1121/m", "B112/m",
                                            "P112/b", "P1121/b", "B112/b"};

// Short monoclinic symbols and their full forms: convention I reads a
// short symbol with the unique axis c where the symbol allows it (P2, Pb,
// B2/b), the other conventions only the b-unique settings.
const SymbolPair kMonoclinicSynonymsI[] = {
    {"P2", "P112"},       {"P21", "P1121"},     {"B2", "B112"},       {"C2", "C121"},
    {"Pm", "P11m"},       {"Pb", "P11b"},       {"Pc", "P1c1"},       {"Bm", "B11m"},
    {"Cm", "C1m1"},       {"Bb", "B11b"},       {"Cc", "C1c1"},       {"P2/m", "P112/m"},
    {"P21/m", "P1121/m"}, {"B2/m", "B112/m"},   {"C2/m", "C12/m1"},   {"P2/b", "P112/b"},
    {"P2/c", "P12/c1"},   {"P21/b", "P1121/b"}, {"P21/c", "P121/c1"}, {"B2/b", "B112/b"},
    {"C2/c", "C12/c1"},   {nullptr, nullptr}};
const SymbolPair kMonoclinicSynonymsOther[] = {
    {"P2", "P121"},       {"P21", "P1211"},   {"C2", "C121"},     {"Pm", "P1m1"},
    {"Pc", "P1c1"},       {"Cm", "C1m1"},     {"Cc", "C1c1"},     {"P2/m", "P12/m1"},
    {"P21/m", "P121/m1"}, {"C2/m", "C12/m1"}, {"P2/c", "P12/c1"}, {"P21/c", "P121/c1"},
    {"C2/c", "C12/c1"},   {nullptr, nullptr}};

const char* const kExtensionOrigin1 = "1";
const char* const kExtensionOrigin2 = "2";
const char* const kExtensionHexagonal = "H";
const char* const kExtensionRhombohedral = "R";

// The symbol being looked up, at most kMaxSymbolLength characters: table
// symbols that replace it are no longer.
struct SymbolText
{
   char text[kMaxSymbolLength + 1];
   int length;
};

bool IsSeparator(unsigned char c)
{
   return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char ToLower(char c)
{
   return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char ToUpper(char c)
{
   return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

TableConvention ConventionOfLetter(char letter)
{
   if (letter == 'A' || letter == 'a') return TableConvention::A;
   if (letter == 'I' || letter == 'i' || letter == '1') return TableConvention::I;
   return TableConvention::None;
}

// Copies text without separators and "_", in lower case; false when more
// than kMaxSymbolLength characters remain.
bool CopyCompactLowerCase(const char* text, SymbolText& symbol)
{
   symbol.length = 0;
   for (; *text != '\0'; ++text)
   {
      if (IsSeparator(static_cast<unsigned char>(*text)) || *text == '_') continue;
      if (symbol.length == kMaxSymbolLength) return false;
      symbol.text[symbol.length++] = ToLower(*text);
   }
   symbol.text[symbol.length] = '\0';
   return true;
}

void Truncate(SymbolText& symbol, int length)
{
   symbol.length = length;
   symbol.text[length] = '\0';
}

// The choice named by one extension character: '1', '2', 'H', 'R', or 0.
char ExtensionOfCharacter(char c)
{
   switch (c)
   {
   case '1':
   case '2':
      return c;
   case 'h':
      return 'H';
   case 'r':
      return 'R';
   case 's':
      return '1';
   case 'z':
      return '2';
   default:
      return 0;
   }
}

// The choice named by an extension text ("1", "2", "h", "r", "s", "z",
// "o1", "o2"), or 0.
char ExtensionOfText(const char* extension)
{
   if (extension[0] == 'o' && (extension[1] == '1' || extension[1] == '2') && extension[2] == '\0')
      return extension[1];
   if (extension[0] == '\0' || extension[1] != '\0') return 0;
   return ExtensionOfCharacter(extension[0]);
}

// Removes the origin or axes choice from the symbol and returns it as '1',
// '2', 'H' or 'R', or 0 when there is none. An unrecognised text after ":"
// stays in place, so the lookup fails on it.
char TakeExtension(SymbolText& symbol)
{
   const char* colon = std::strrchr(symbol.text, ':');
   if (colon != nullptr)
   {
      const char extension = ExtensionOfText(colon + 1);
      if (extension != 0) Truncate(symbol, static_cast<int>(colon - symbol.text));
      return extension;
   }
   if (symbol.length >= 2 && ExtensionOfText(symbol.text + symbol.length - 2) != 0)
   {
      const char extension = symbol.text[symbol.length - 1];
      Truncate(symbol, symbol.length - 2);
      return extension;
   }
   if (symbol.length >= 1)
   {
      const char last = symbol.text[symbol.length - 1];
      if (last == 'h' || last == 'r' || last == 's' || last == 'z')
      {
         Truncate(symbol, symbol.length - 1);
         return ExtensionOfCharacter(last);
      }
   }
   return 0;
}

// "4(2)" -> "42": a rotation digit followed by a smaller screw digit in
// parentheses, at every occurrence.
void RemoveScrewParentheses(SymbolText& symbol)
{
   int written = 0;
   for (int read = 0; read < symbol.length;)
   {
      const char* at = symbol.text + read;
      const int order = at[0] - '0';
      const bool isRotation = order == 2 || order == 3 || order == 4 || order == 6;
      if (isRotation && read + 3 < symbol.length && at[1] == '(' && at[3] == ')')
      {
         const int screw = at[2] - '0';
         if (screw >= 1 && screw < order)
         {
            symbol.text[written++] = at[0];
            symbol.text[written++] = at[2];
            read += 4;
            continue;
         }
      }
      symbol.text[written++] = symbol.text[read++];
   }
   Truncate(symbol, written);
}

bool IsInteger(const SymbolText& symbol)
{
   if (symbol.length == 0) return false;
   for (int i = 0; i < symbol.length; ++i)
      if (symbol.text[i] < '0' || symbol.text[i] > '9') return false;
   return true;
}

// The value of an integer text, capped beyond every space-group number.
int IntegerValue(const SymbolText& symbol)
{
   constexpr int kBeyondEveryNumber = 1000;
   int value = 0;
   for (int i = 0; i < symbol.length && value < kBeyondEveryNumber; ++i)
      value = value * 10 + (symbol.text[i] - '0');
   return value;
}

void SetText(SymbolText& symbol, const char* text)
{
   std::strncpy(symbol.text, text, kMaxSymbolLength);
   symbol.text[kMaxSymbolLength] = '\0';
   symbol.length = static_cast<int>(std::strlen(symbol.text));
}

// Copies a table symbol without blanks into out (room for
// kMaxSymbolLength characters).
void CompactTableSymbol(const char* symbol, char* out)
{
   int length = 0;
   for (; *symbol != '\0' && length < kMaxSymbolLength; ++symbol)
      if (*symbol != ' ') out[length++] = *symbol;
   out[length] = '\0';
}

// Replaces the text by the reference symbol of a number: the symbol of the
// number's first row, or for the monoclinic numbers the reference symbol
// of the convention. False when the number has none.
bool SetReferenceSymbol(int number, TableConvention convention, SymbolText& symbol)
{
   if (number >= 3 && number <= 15)
   {
      const char* const* reference =
          convention == TableConvention::I ? kMonoclinicCUnique : kMonoclinicBUnique;
      SetText(symbol, reference[number - 3]);
      return true;
   }
   if (number != 1 && number != 2 && (number < 16 || number > 230)) return false;
   for (const SgSymbolRow* row = gSgSymbolTable; row->number != 0; ++row)
      if (row->number == number)
      {
         CompactTableSymbol(row->hermannMauguin, symbol.text);
         symbol.length = static_cast<int>(std::strlen(symbol.text));
         return true;
      }
   return false;
}

int SchoenfliesNumber(const SymbolText& symbol)
{
   for (int number = 1; number <= 230; ++number)
      if (std::strcmp(SgSchoenfliesSymbol(number), symbol.text) == 0) return number;
   return 0;
}

void ApplyMonoclinicSynonym(TableConvention convention, SymbolText& symbol)
{
   const SymbolPair* pairs =
       convention == TableConvention::I ? kMonoclinicSynonymsI : kMonoclinicSynonymsOther;
   for (; pairs->shortForm != nullptr; ++pairs)
      if (std::strcmp(pairs->shortForm, symbol.text) == 0)
      {
         SetText(symbol, pairs->fullForm);
         return;
      }
}

// The row symbol with its first "-" moved behind the next character
// ("P-421c" -> "P4-21c"), or with that "-" removed; false when the symbol
// has no "-" to move.
bool MoveFirstMinus(char* compact, bool removeIt)
{
   char* minus = std::strchr(compact, '-');
   if (minus == nullptr || minus[1] == '\0') return false;
   if (removeIt)
      std::memmove(minus, minus + 1, std::strlen(minus + 1) + 1);
   else
   {
      minus[0] = minus[1];
      minus[1] = '-';
   }
   return true;
}

// Only the cubic groups of the Laue classes m-3 and m-3m may drop the bar
// of the 3 (Pm3m for Pm-3m): elsewhere the bar is significant (P43m is not
// P-43m).
bool MayDropMinus(int number)
{
   return (number >= 200 && number <= 206) || (number >= 221 && number <= 230);
}

bool RowMatches(const SgSymbolRow& row, const char* text)
{
   char compact[kMaxSymbolLength + 1];
   CompactTableSymbol(row.hermannMauguin, compact);
   if (std::strcmp(compact, text) == 0) return true;
   char moved[kMaxSymbolLength + 1];
   std::memcpy(moved, compact, sizeof(compact));
   if (MoveFirstMinus(moved, false) && std::strcmp(moved, text) == 0) return true;
   return MayDropMinus(row.number) && MoveFirstMinus(compact, true) &&
          std::strcmp(compact, text) == 0;
}

const SgSymbolRow* FindRow(const char* text)
{
   for (const SgSymbolRow* row = gSgSymbolTable; row->number != 0; ++row)
      if (RowMatches(*row, text)) return row;
   return nullptr;
}

// The two choices a row with two Hall symbols offers, in the order of its
// Hall symbols.
struct ChoicePair
{
   char letters[2];
   const char* texts[2];
};
const ChoicePair kOriginChoices = {{'1', '2'}, {kExtensionOrigin1, kExtensionOrigin2}};
const ChoicePair kAxesChoices = {{'H', 'R'}, {kExtensionHexagonal, kExtensionRhombohedral}};

// Index 0 or 1 of the row's Hall symbol for the extension (0 for none),
// and the extension text of that choice; -1 when the extension does not
// fit the row.
int ChooseHall(const SgSymbolRow& row, char extension, TableConvention convention,
               const char*& extensionText)
{
   extensionText = nullptr;
   if (row.hall[1] == nullptr) return extension == 0 ? 0 : -1;
   const bool axesChoice = row.hermannMauguin[0] == 'R';
   const ChoicePair& choices = axesChoice ? kAxesChoices : kOriginChoices;
   if (extension == 0)
   {
      const bool second =
          axesChoice ? convention == TableConvention::I : convention == TableConvention::None;
      extension = choices.letters[second ? 1 : 0];
   }
   for (int index = 0; index < 2; ++index)
      if (extension == choices.letters[index])
      {
         extensionText = choices.texts[index];
         return index;
      }
   return -1;
}

void FillEntry(const SgSymbolRow& row, int hallIndex, const char* extension, SgTableEntry* entry)
{
   if (entry == nullptr) return;
   entry->number = row.number;
   entry->schoenflies = SgSchoenfliesSymbol(row.number);
   entry->qualifier = row.qualifier;
   entry->hermannMauguin = row.hermannMauguin;
   entry->extension = extension;
   entry->hall = row.hall[hallIndex];
}

// Steps 4 to 8 of the lookup: the text brought to the form of the table
// symbols without blanks. 0 when it is a number outside the table, -1 after
// an internal error, 1 otherwise.
int NormaliseToTableForm(TableConvention convention, SymbolText& symbol)
{
   if (symbol.length > 0) symbol.text[0] = ToUpper(symbol.text[0]);
   RemoveScrewParentheses(symbol);
   if (IsInteger(symbol))
      return SetReferenceSymbol(IntegerValue(symbol), convention, symbol) ? 1 : 0;
   const int schoenfliesNumber = SchoenfliesNumber(symbol);
   if (schoenfliesNumber > 0 && !SetReferenceSymbol(schoenfliesNumber, convention, symbol))
      return SgInternalError(-1, kSourceName, __LINE__);
   ApplyMonoclinicSynonym(convention, symbol);
   return 1;
}
} // namespace

void SgTableEntryClear(SgTableEntry& entry)
{
   entry = SgTableEntry{0, nullptr, nullptr, nullptr, nullptr, nullptr};
}

const char* SgTextAfterHallMarker(const char* text)
{
   while (IsSeparator(static_cast<unsigned char>(*text)))
      ++text;
   const char* marker = "hall";
   for (int i = 0; i < 4; ++i)
      if (ToLower(text[i]) != marker[i]) return nullptr;
   text += 4;
   if (*text != ':' && !IsSeparator(static_cast<unsigned char>(*text))) return nullptr;
   while (IsSeparator(static_cast<unsigned char>(*text)))
      ++text;
   if (*text == ':') ++text;
   while (IsSeparator(static_cast<unsigned char>(*text)))
      ++text;
   return text;
}

int SgLookupSymbol(char convention, const char* text, SgTableEntry* entry)
{
   if (entry != nullptr) SgTableEntryClear(*entry);
   if (text == nullptr) return 0;
   const TableConvention tableConvention = ConventionOfLetter(convention);
   if (tableConvention == TableConvention::None)
   {
      const char* hall = SgTextAfterHallMarker(text);
      if (hall != nullptr)
      {
         if (entry != nullptr) entry->hall = hall;
         return 0;
      }
   }
   SymbolText symbol;
   if (!CopyCompactLowerCase(text, symbol)) return 0;
   const char extension = TakeExtension(symbol);
   const int normalised = NormaliseToTableForm(tableConvention, symbol);
   if (normalised < 1) return normalised;
   const SgSymbolRow* row = FindRow(symbol.text);
   if (row == nullptr) return 0;
   const char* extensionText = nullptr;
   const int hallIndex = ChooseHall(*row, extension, tableConvention, extensionText);
   if (hallIndex < 0) return 0;
   FillEntry(*row, hallIndex, extensionText, entry);
   return row->number;
}

namespace
{
// Extension of the i-th Hall symbol of a row that has two: origin choices
// 1 and 2, but hexagonal and rhombohedral axes for the trigonal numbers.
const char* MatchedExtension(const SgSymbolRow& row, int hallIndex)
{
   if (row.hall[1] == nullptr) return nullptr;
   const bool trigonal = row.number >= 143 && row.number <= 167;
   return (trigonal ? kAxesChoices : kOriginChoices).texts[hallIndex];
}

// 1 when the tidy group of the table symbol equals tidyOps, 0 when not,
// -1 when the table symbol does not parse or tidy.
int TableSymbolEquals(const char* hall, const SgOps& tidyOps)
{
   SgOps trial;
   SgOpsClear(trial);
   if (SgOpsParseHall(hall, trial, SgHall_Strict) < 0)
      return SgInternalError(-1, kSourceName, __LINE__);
   if (SgOpsTidy(trial) != 0) return SgInternalError(-1, kSourceName, __LINE__);
   return SgOpsCompare(trial, tidyOps) == 0 ? 1 : 0;
}
} // namespace

int SgMatchTableEntry(const SgOps& ops, SgTableEntry* entry)
{
   if (entry != nullptr) SgTableEntryClear(*entry);
   const char latticeLetter = SgLatticeLetter(ops.nLTr, ops.LTr);
   if (latticeLetter == 0 || latticeLetter == 'Q') return 0;
   const SgPointGroupId pointGroup = SgPointGroup(ops);
   if (pointGroup == SgPG_Undetermined) return -1; // the classification reported its internal error
   const SgPointGroupId pointGroupClass = SgPointGroupClass(pointGroup);
   SgOps tidyOps = ops;
   if (SgOpsTidy(tidyOps) != 0) return SgInternalError(-1, kSourceName, __LINE__);
   // Only the rows of one crystal class and lattice type are parsed.
   for (const SgSymbolRow* row = gSgSymbolTable; row->number != 0; ++row)
   {
      if (SgPointGroupClass(SgNumberPointGroup(row->number)) != pointGroupClass) continue;
      for (int hallIndex = 0; hallIndex < 2 && row->hall[hallIndex] != nullptr; ++hallIndex)
      {
         const char* hall = row->hall[hallIndex];
         if (hall[1] != latticeLetter) continue;
         const int equal = TableSymbolEquals(hall, tidyOps);
         if (equal < 0) return -1;
         if (equal == 1)
         {
            FillEntry(*row, hallIndex, MatchedExtension(*row, hallIndex), entry);
            return row->number;
         }
      }
   }
   return 0;
}
} // namespace Quilmore
