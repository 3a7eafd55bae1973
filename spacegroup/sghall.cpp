/*
 * Parses Hall symbols into a space-group record and "x,y,z" operators into scaled integer
 * matrices. SgOpsParseHall walks the text from left to right: inversion sign and lattice letter,
 * matrix symbols, optional change of basis. The readers of these parts return the next position,
 * or -(i + 1) for the offending character i. Matrix symbols are read, completed with defaults that
 * depend on their place and on the first symbol, built as operations and added to the group at
 * once. All this happens on a copy, which replaces the caller's record only when the whole text is
 * accepted.
 */
#include "spacegroup/sghall.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "spacegroup/sgcb.h"
#include "spacegroup/sgerror.h"
#include "spacegroup/sgltr.h"
#include "spacegroup/sgmath.h"

namespace Quilmore
{
namespace
{
// Centring translations in twelfths; Q is refused by the parser but serves
// the identification of a record's lattice.
const SgCentringRow centringTable[SgCentringTableSize] = {
    {'P', 1, {{0, 0, 0}}},
    {'A', 2, {{0, 0, 0}, {0, 6, 6}}},
    {'B', 2, {{0, 0, 0}, {6, 0, 6}}},
    {'C', 2, {{0, 0, 0}, {6, 6, 0}}},
    {'I', 2, {{0, 0, 0}, {6, 6, 6}}},
    {'R', 3, {{0, 0, 0}, {8, 4, 4}, {4, 8, 8}}},
    {'Q', 3, {{0, 0, 0}, {4, 8, 4}, {8, 4, 8}}},
    {'H', 3, {{0, 0, 0}, {8, 4, 0}, {4, 8, 0}}},
    {'F', 4, {{0, 0, 0}, {0, 6, 6}, {6, 0, 6}, {6, 6, 0}}},
};

// A translation letter and its vector in twelfths: 'a' is half the x edge, 'd' a quarter of each
// edge.
struct TranslationLetter
{
   char letter;
   int vector[3];
};

const TranslationLetter translationLetters[] = {
    {'a', {6, 0, 0}}, {'b', {0, 6, 0}}, {'c', {0, 0, 6}}, {'n', {6, 6, 6}},
    {'u', {3, 0, 0}}, {'v', {0, 3, 0}}, {'w', {0, 0, 3}}, {'d', {3, 3, 3}},
};

// Rotation matrices about the principal axis z; the mark tells the 2-folds
// along [1,-1,0] ("'") and [1,1,0] ('"') and the 3-fold along [1,1,1] ('*').
struct RotationRow
{
   int order;
   char mark;
   int R[9];
};

// LookUpRotation needs both order and mark to match, so a new mark needs a row here as well as a
// case in MarkOf and in the consistency test of ReadMatrixSymbol.
const RotationRow rotationTable[] = {
    {1, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},       {2, 0, {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
    {2, '\'', {0, -1, 0, -1, 0, 0, 0, 0, -1}}, {2, '"', {0, 1, 0, 1, 0, 0, 0, 0, -1}},
    {3, 0, {0, -1, 0, 1, -1, 0, 0, 0, 1}},     {3, '*', {0, 0, 1, 1, 0, 0, 0, 1, 0}},
    {4, 0, {0, -1, 0, 1, 0, 0, 0, 0, 1}},      {6, 0, {1, -1, 0, 1, 0, 0, 0, 0, 1}},
};

// Cyclic permutation x -> y -> z -> x and its inverse.
const int cyclic[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
const int cyclicInverse[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};

// The underscore counts as a blank, so "P_2yb" reads like "P 2yb". The terminating null is no
// separator, which stops SkipSeparators at the end of the text.
bool IsSeparator(char c)
{
   return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '_';
}

bool IsSymbolChar(char c)
{
   return c != '\0' && !IsSeparator(c);
}

// The added 1 keeps an error at position 0 negative; position 4 is reported as -5.
int Fail(const char* message, int position)
{
   SgSetError(message);
   return -(position + 1);
}

int SkipSeparators(const char* text, int position)
{
   while (IsSeparator(text[position]))
      position++;
   return position;
}

int RotationOrderOf(char c)
{
   switch (c)
   {
   case '1':
      return 1;
   case '2':
      return 2;
   case '3':
      return 3;
   case '4':
      return 4;
   case '6':
      return 6;
   default:
      return 0;
   }
}

// 0 when c is not an axis letter, else 'x', 'y' or 'z'.
char AxisOf(char c)
{
   const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
   return (lower == 'x' || lower == 'y' || lower == 'z') ? lower : 0;
}

// 0 when c is not an axis mark, else its canonical form "'", '"' or '*'.
char MarkOf(char c)
{
   switch (c)
   {
   case '\'':
   case ',':
   case '.':
      return '\'';
   case '"':
   case ':':
   case ';':
      return '"';
   case '*':
      return '*';
   default:
      return 0;
   }
}

const int* TranslationOf(char c)
{
   const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
   for (const TranslationLetter& entry : translationLetters)
      if (entry.letter == lower) return entry.vector;
   return nullptr;
}

const int* LookUpRotation(int order, char mark)
{
   for (const RotationRow& row : rotationTable)
      if (row.order == order && row.mark == mark) return row.R;
   return nullptr;
}

// One matrix symbol as read, before its defaults are applied.
struct MatrixSymbol
{
   bool improper = false;
   int order = 0;
   // 0 without a screw, otherwise smaller than order: "31" gives order 3 and screw 1.
   int screw = 0;
   char axis = 0;
   char mark = 0;
   // Sum of the translation letters in twelfths; the screw part is added later by BuildOperation.
   int translation[3] = {0, 0, 0};
};

struct FirstSymbol
{
   int order = 0;
   char axis = 0;
};

// Reads the characters of a matrix symbol from position on. Returns the
// position of the character that ends it, or a negative error code.
int ReadMatrixSymbol(const char* text, int position, bool strict, MatrixSymbol& symbol)
{
   // The order must follow the sign directly, so "- 2" is refused.
   if (text[position] == '-')
   {
      symbol.improper = true;
      position++;
      if (!IsSymbolChar(text[position])) return Fail("Error: Incomplete matrix symbol", position);
   }
   symbol.order = RotationOrderOf(text[position]);
   if (symbol.order == 0) return Fail("Error: Expected a symbol for rotational order", position);
   position++;
   const char c = text[position];
   // A digit right after the order is a screw and not a new symbol: "42" is a 4-fold with screw 2,
   // while "22" fails because the screw must be smaller than the order.
   if (c >= '1' && c <= '5')
   {
      if (c - '0' >= symbol.order) return Fail("Error: Improper screw translation", position);
      symbol.screw = c - '0';
      position++;
   }
   for (; IsSymbolChar(text[position]); position++)
   {
      const char current = text[position];
      if (const char axis = AxisOf(current))
      {
         if (symbol.axis) return Fail("Error: Multiple axis symbols", position);
         // Order 1 has no axis, and the '*' 3-fold already has its direction fixed along [1,1,1].
         if (symbol.order == 1 || (symbol.order == 3 && symbol.mark == '*'))
            return Fail("Error: Inconsistent matrix symbol", position);
         symbol.axis = axis;
      }
      else if (const char mark = MarkOf(current))
      {
         if (symbol.mark) return Fail("Error: Multiple axis symbols", position);
         const bool consistent = ((mark == '\'' || mark == '"') && symbol.order == 2) ||
                                 (mark == '*' && symbol.order == 3);
         if (!consistent) return Fail("Error: Inconsistent matrix symbol", position);
         if (symbol.screw)
            return Fail("Error: Screw translation for non-principal direction", position);
         symbol.mark = mark;
      }
      else if (const int* vector = TranslationOf(current))
      {
         // Letters add up modulo a full cell edge: "ab" gives {6, 6, 0} and "aa" cancels to zero.
         for (int k = 0; k < 3; k++)
            symbol.translation[k] = (symbol.translation[k] + vector[k]) % SgSTBF;
      }
      else if (current == '(')
      {
         // Outside strict mode "(" may follow the symbol directly; position stays on it so that
         // ReadMatrixSymbols sees it and stops.
         if (strict) return Fail("Error: Space expected before change-of-basis operator", position);
         break;
      }
      else
         return Fail("Error: Malformed matrix symbol", position);
   }
   return position;
}

// Default axis and mark of the symbol at index nthSymbol; false when it
// still has no axis where it needs one.
bool ApplyDefaults(MatrixSymbol& symbol, int nthSymbol, const FirstSymbol& first)
{
   if (!symbol.axis)
   {
      if (nthSymbol == 0)
      {
         if (symbol.order != 1 && !(symbol.order == 3 && symbol.mark == '*')) symbol.axis = 'z';
      }
      else if (nthSymbol == 1)
      {
         if (symbol.order == 2 && (first.order == 2 || first.order == 4))
         {
            // The second 2 of "P 2 2" lies along x. With a mark the axis is left to the z default
            // further down.
            if (!symbol.mark) symbol.axis = 'x';
         }
         else if (symbol.order == 2 && (first.order == 3 || first.order == 6))
         {
            // After a 3 or 6 the 2-fold is a diagonal one in the plane across the first axis: in
            // "P 3 2" it becomes 2' with axis z, direction [1,-1,0].
            symbol.axis = first.axis;
            if (!symbol.mark) symbol.mark = '\'';
         }
         else if (symbol.order == 3 && (first.order == 2 || first.order == 4))
         {
            if (!symbol.mark) symbol.mark = '*';
         }
      }
      else if (nthSymbol == 2)
      {
         // In "P 4 2 3" the last symbol becomes the 3-fold along [1,1,1], which needs no axis
         // letter.
         if (symbol.order == 3 && !symbol.mark) symbol.mark = '*';
      }
      if (!symbol.axis && (symbol.mark == '\'' || symbol.mark == '"')) symbol.axis = 'z';
   }
   // A 4 after a 2, or an unmarked 2 in fourth place, arrives here without an axis and has to be
   // written with one, such as "4x".
   return symbol.axis || symbol.order == 1 || symbol.mark == '*';
}

// Conjugates the matrix with the cyclic permutation, which carries z to x, or with its inverse,
// which carries z to y. The 2-fold diag(-1,-1,1) thus becomes diag(1,-1,-1) for x. Any other axis
// value, 0 included, copies the matrix as it is.
void TurnToAxis(const int matrix[9], char axis, int turned[9])
{
   int step[9];
   if (axis == 'x')
   {
      SgMatrixProduct(cyclic, matrix, step);
      SgMatrixProduct(step, cyclicInverse, turned);
   }
   else if (axis == 'y')
   {
      SgMatrixProduct(cyclicInverse, matrix, step);
      SgMatrixProduct(step, cyclic, turned);
   }
   else
      std::memcpy(turned, matrix, 9 * sizeof(int));
}

// Builds the Seitz operation of a symbol whose defaults are applied.
bool BuildOperation(const MatrixSymbol& symbol, SgSeitzOp& op)
{
   const int* matrix = LookUpRotation(symbol.order, symbol.mark);
   if (!matrix)
   {
      SgSetError("Internal Error: GetRMx() failed");
      return false;
   }
   // An improper operation is the rotation combined with the inversion: the matrix changes sign,
   // while the translation is used as written.
   int signedMatrix[9];
   for (int i = 0; i < 9; i++)
      signedMatrix[i] = symbol.improper ? -matrix[i] : matrix[i];
   TurnToAxis(signedMatrix, symbol.axis, op.R);
   std::memcpy(op.T, symbol.translation, sizeof(op.T));
   if (symbol.screw)
   {
      const int component = symbol.axis == 'x' ? 0 : symbol.axis == 'y' ? 1 : 2;
      // The shift is screw/order of the edge: "61" gives 12 * 1 / 6 = 2 twelfths, "43" gives 9.
      // The division is exact for orders 2, 3, 4 and 6. The sum may reach 12 or more; it is
      // reduced when the operation enters the record.
      op.T[component] += SgSTBF * symbol.screw / symbol.order;
   }
   return true;
}

// Reads one optionally signed integer; false when none is there or it is
// too large to be a shift.
bool ReadInteger(const char* text, int& position, int& value)
{
   int cursor = position;
   int sign = 1;
   if (text[cursor] == '+' || text[cursor] == '-') sign = text[cursor++] == '-' ? -1 : 1;
   if (!std::isdigit(static_cast<unsigned char>(text[cursor]))) return false;
   long long magnitude = 0;
   while (std::isdigit(static_cast<unsigned char>(text[cursor])))
   {
      magnitude = magnitude * 10 + (text[cursor++] - '0');
      // Tested after each digit, so magnitude cannot overflow, and the value times 6 in
      // ReadOriginShift still fits a 32-bit int.
      if (magnitude > 100000000) return false;
   }
   value = static_cast<int>(sign * magnitude);
   position = cursor;
   return true;
}

bool IsBlank(char c)
{
   return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// "(0 0 4": three integers in twelfths, as a shift in 72nds. On success
// position is just past the third integer.
bool ReadOriginShift(const char* text, int& position, int shift72[3])
{
   // Failing here is not yet an error: position stays as it was and ReadChangeOfBasis tries the
   // x,y,z form on the same text.
   int cursor = position;
   for (int k = 0; k < 3; k++)
   {
      while (IsBlank(text[cursor]))
         cursor++;
      int value = 0;
      if (!ReadInteger(text, cursor, value)) return false;
      // The factor is 72 / 12 = 6, so the 4 in "(0 0 4)" becomes 24/72, a shift of 1/3.
      shift72[k] = value * (SgCTBF / SgSTBF);
      if (k < 2)
      {
         if (text[cursor] == ',')
            cursor++;
         else if (!IsBlank(text[cursor]))
            return false;
      }
   }
   // "(0 0 4x)" is no integer form.
   if (!IsBlank(text[cursor]) && text[cursor] != ')' && text[cursor] != '\0') return false;
   position = cursor;
   return true;
}

// Reads the operator from just after "(" up to and including ")".
// Returns the position of ")" or a negative error code.
int ReadChangeOfBasis(const char* text, int position, SgChangeOfBasis& cb)
{
   // The origin-shift form fills in the translation alone, so the rotation part must already be
   // the identity.
   SgChangeOfBasisIdentity(cb);
   int cursor = position;
   int shift72[3];
   if (ReadOriginShift(text, cursor, shift72))
   {
      for (int k = 0; k < 3; k++)
         cb.CBMx[9 + k] = shift72[k];
   }
   else
   {
      const int end = SgParseXYZ(text + position, ')', cb.CBMx, SgCRBF, SgCTBF);
      if (end < 0)
      {
         SgChangeOfBasisIdentity(cb);
         // SgParseXYZ counts from the start of the operator: with position 5 and end -3 the
         // offending character is 5 + 2 = 7.
         return Fail("Error: Malformed change-of-basis operator", position + (-end - 1));
      }
      cursor = position + end;
      // The operator parser consumed the ")" when it found one.
      if (cursor > position && text[cursor - 1] == ')') cursor--;
   }
   cursor = SkipSeparators(text, cursor);
   // SgParseXYZ also accepts the end of the text in place of the terminator, so a missing ")" is
   // caught here for both forms.
   if (text[cursor] != ')')
      return Fail("Error: Closing parenthesis expected after change-of-basis operator", cursor);
   if (!SgChangeOfBasisInvert(cb)) return -(cursor + 1);
   return cursor;
}

// Leading "-" and the lattice letter. Returns the position after the letter
// or a negative error code; count gains what the lattice adds.
int ReadLattice(const char* text, int position, SgOps& ops, int& count)
{
   position = SkipSeparators(text, position);
   if (text[position] == '-')
   {
      if (SgOpsSetInversion(ops, nullptr) < 0) return -(position + 1);
      count++;
      position++;
   }
   if (text[position] == '\0') return Fail("Error: Lattice type not specified", position);
   const SgCentringRow* row = SgFindCentring(text[position]);
   if (!row || row->letter == 'Q')
      return Fail("Error: Illegal symbol for centring type of cell", position);
   for (int i = 0; i < row->nTranslations; i++)
   {
      // The first vector of a row is zero and adds nothing. With expansion off each new vector
      // returns 1, so F raises count by 3 on a cleared record; with expansion on a success returns
      // 0.
      const int added = SgOpsExpandLTr(ops, row->translations[i]);
      if (added < 0) return -(position + 1);
      count += added;
   }
   return position + 1;
}

// The matrix symbols up to the end of the text or "(". Returns the position
// where they end or a negative error code.
int ReadMatrixSymbols(const char* text, int position, bool strict, SgOps& ops, int& count)
{
   FirstSymbol first;
   for (int nthSymbol = 0; text[position] != '\0' && text[position] != '('; nthSymbol++)
   {
      MatrixSymbol symbol;
      const int end = ReadMatrixSymbol(text, position, strict, symbol);
      if (end < 0) return end;
      if (!ApplyDefaults(symbol, nthSymbol, first))
         return Fail("Error: Need explicit axis symbol", end);
      SgSeitzOp op;
      if (!BuildOperation(symbol, op)) return -(end + 1);
      if (SgOpsAddSeitz(ops, &op) < 0) return -(end + 1);
      // Stored after the defaults, so in "P 3 2" the second symbol inherits the z that was not
      // written.
      if (nthSymbol == 0)
      {
         first.order = symbol.order;
         first.axis = symbol.axis;
      }
      if (symbol.improper || symbol.order != 1) count++;
      position = SkipSeparators(text, end);
   }
   return position;
}
} // namespace

const SgCentringRow* SgCentringTable()
{
   return centringTable;
}

const SgCentringRow* SgFindCentring(char letter)
{
   const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
   for (const SgCentringRow& row : centringTable)
      if (row.letter == upper) return &row;
   return nullptr;
}

int SgOpsParseHall(const char* text, SgOps& ops, int flags)
{
   if (!text) text = "";
   const bool strict = (flags & SgHall_Strict) != 0;
   // Work goes on in a copy, so an early return with an error leaves ops as the caller passed it.
   SgOps parsed = ops;
   int count = 0;
   int position = 0;
   // Stays true when no lattice letter is read, so the strict test for a blank applies only after
   // one.
   bool spaceAfterLattice = true;
   if (!(flags & SgHall_MatrixSymbolsOnly))
   {
      position = ReadLattice(text, position, parsed, count);
      if (position < 0) return position;
      spaceAfterLattice = IsSeparator(text[position]);
   }
   position = SkipSeparators(text, position);
   if (text[position] == '\0' || text[position] == '(')
   {
      if (strict) return Fail("Error: Matrix symbol expected", position);
      // Outside strict mode a lattice letter alone is a complete symbol. If "(" comes next,
      // ReadMatrixSymbols returns at once and the operator is read.
      if (text[position] == '\0')
      {
         ops = parsed;
         return count;
      }
   }
   else if (strict && !spaceAfterLattice)
      return Fail("Error: Space expected after lattice type symbol", position);

   position = ReadMatrixSymbols(text, position, strict, parsed, count);
   if (position < 0) return position;

   bool hasChangeOfBasis = false;
   SgChangeOfBasis cb;
   if (text[position] == '(')
   {
      position = ReadChangeOfBasis(text, position + 1, cb);
      if (position < 0) return position;
      hasChangeOfBasis = true;
   }
   // Kept because position moves on past ")", while a failed basis change is reported at the
   // parenthesis.
   const int closingParenthesis = position;
   if (hasChangeOfBasis) position++;
   position = SkipSeparators(text, position);
   if (text[position] != '\0') return Fail("Error: Unexpected extra character", position);
   // Applied last, to the finished group, and only once nothing is left over after the
   // parenthesis.
   if (hasChangeOfBasis && SgOpsChangeBasis(parsed, cb) < 0) return -(closingParenthesis + 1);
   ops = parsed;
   return count;
}

namespace
{
// Masks of what may come next in the operator parser.
constexpr int allowSign = 1;
constexpr int allowMulDiv = 2;
constexpr int allowNumber = 4;
constexpr int allowVariable = 8;
constexpr int allowEndOfRow = 16;

// One product of a row, such as "-1/2*x", collected until the next sign or the end of the row.
struct XYZTerm
{
   int sign = 1;
   bool hasNumber = false;
   double value = 1.0;
   int variable = -1; // 0, 1, 2 for x, y, z; -1 for the constant
   // '*' or '/' still waiting for its right operand, otherwise 0; ':' is stored as '/'.
   char pendingOperator = 0;
};

// Sums of the finished terms as plain numbers; StoreRow scales them to the integer bases.
struct XYZRow
{
   double coefficient[3] = {0.0, 0.0, 0.0};
   double constant = 0.0;
};

// Terms are added up, so "x+x" gives a coefficient of 2. termStarted is false at the start of a
// row; without it a leading sign would add the implied 1 to the constant.
void FinishTerm(XYZTerm& term, XYZRow& row, bool termStarted)
{
   if (termStarted)
   {
      const double signedValue = term.sign * (term.hasNumber ? term.value : 1.0);
      if (term.variable >= 0)
         row.coefficient[term.variable] += signedValue;
      else
         row.constant += signedValue;
   }
   term = XYZTerm();
}

// Rounds to the nearest multiple of 1/base and accepts a deviation of up to 0.0001. With base 72,
// 0.3333 gives 23.9976, rounds to 24 and passes; 0.33 also rounds to 24 but is off by 0.0033 and
// fails.
bool ScaleExactly(double value, int base, int& scaled)
{
   const double product = value * base;
   // The negated comparison also refuses NaN, and the limit keeps the cast below within int.
   if (!(std::fabs(product) < 1.0e9)) return false;
   const double rounded = product < 0 ? -std::floor(-product + 0.5) : std::floor(product + 0.5);
   if (std::fabs(rounded / base - value) > 0.0001) return false;
   scaled = static_cast<int>(rounded);
   return true;
}

bool StoreRow(const XYZRow& row, int nthRow, int rtmx[12], int rotBase, int transBase)
{
   for (int k = 0; k < 3; k++)
      if (!ScaleExactly(row.coefficient[k], rotBase, rtmx[nthRow * 3 + k])) return false;
   return ScaleExactly(row.constant, transBase, rtmx[9 + nthRow]);
}

// Reads digits with an optional decimal point, independent of the locale.
double ReadNumber(const char* text, int& position)
{
   double value = 0.0;
   while (std::isdigit(static_cast<unsigned char>(text[position])))
      value = value * 10.0 + (text[position++] - '0');
   if (text[position] == '.')
   {
      position++;
      double scale = 0.1;
      while (std::isdigit(static_cast<unsigned char>(text[position])))
      {
         value += scale * (text[position++] - '0');
         scale *= 0.1;
      }
   }
   return value;
}
} // namespace

int SgParseXYZ(const char* text, int terminator, int rtmx[12], int rotBase, int transBase)
{
   if (!text) return -1;
   // Rows are collected here so that rtmx stays untouched on failure.
   int result[12] = {};
   // A row may not end before it has a term, so "x,,z" fails.
   int state = allowSign | allowNumber | allowVariable;
   int nRows = 0;
   XYZRow row;
   XYZTerm term;
   bool termStarted = false;
   for (int position = 0;; position++)
   {
      const char c = text[position];
      const bool atEnd = c == '\0' || (terminator != 0 && c == terminator);
      if (atEnd || c == ',' || c == ';')
      {
         if (!(state & allowEndOfRow) || nRows >= 3) return -(position + 1);
         FinishTerm(term, row, termStarted);
         termStarted = false;
         if (!StoreRow(row, nRows, result, rotBase, transBase)) return -(position + 1);
         nRows++;
         if (!atEnd && nRows == 3) return -(position + 1); // a fourth row begins
         row = XYZRow();
         state = allowSign | allowNumber | allowVariable;
         if (atEnd)
         {
            if (nRows != 3) return -(position + 1);
            std::memcpy(rtmx, result, sizeof(result));
            // In "x,y,z)" the terminator is at 5 and 6 is returned; at the end of the text the
            // position of the null is returned.
            return c == '\0' ? position : position + 1;
         }
         continue;
      }
      // Blanks leave state alone: "1 / 2" is one fraction, while "1 2" fails because a number may
      // not follow a number.
      if (IsBlank(c) || c == '_') continue;
      if (c == '+' || c == '-')
      {
         if (!(state & allowSign)) return -(position + 1);
         // A sign closes the term before it. No second sign may come next, so "--x" is refused.
         FinishTerm(term, row, termStarted);
         term.sign = c == '-' ? -1 : 1;
         termStarted = true;
         state = allowNumber | allowVariable;
      }
      else if (c == '*' || c == '/' || c == ':')
      {
         if (!(state & allowMulDiv)) return -(position + 1);
         term.pendingOperator = c == '*' ? '*' : '/';
         // Only a number may follow a division: "x/2" is valid, "1/x" is not.
         state = c == '*' ? (allowNumber | allowVariable) : allowNumber;
      }
      else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.')
      {
         if (!(state & allowNumber)) return -(position + 1);
         const int numberStart = position;
         const double number = ReadNumber(text, position);
         position--; // the loop steps past the last digit
         if (term.pendingOperator == '/')
         {
            // In "x/2" no number stands before the slash, so the dividend is the implied 1 and the
            // coefficient becomes 0.5.
            const double dividend = term.hasNumber ? term.value : 1.0;
            if (number == 0.0)
            {
               // 0/0 is let through and leaves the value 0; other divisions by zero are errors at
               // the start of the divisor.
               if (dividend != 0.0) return -(numberStart + 1);
            }
            else
               term.value = dividend / number;
         }
         else if (term.pendingOperator == '*')
            term.value = (term.hasNumber ? term.value : 1.0) * number;
         else
            term.value = number;
         term.hasNumber = true;
         term.pendingOperator = 0;
         termStarted = true;
         state = allowSign | allowMulDiv | allowVariable | allowEndOfRow;
      }
      else if (AxisOf(c))
      {
         // The state after a number allows a variable even if the term already has one; the second
         // test refuses "x*2y".
         if (!(state & allowVariable) || term.variable >= 0) return -(position + 1);
         term.variable = AxisOf(c) - 'x';
         term.pendingOperator = 0;
         termStarted = true;
         state = allowSign | allowMulDiv | allowEndOfRow;
      }
      else
         return -(position + 1);
   }
}
} // namespace Quilmore
