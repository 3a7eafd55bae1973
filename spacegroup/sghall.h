#ifndef QUILMORE_SPACEGROUP_SGHALL_H
#define QUILMORE_SPACEGROUP_SGHALL_H

#include "spacegroup/SgOps.h"

// Hall's explicit-origin space-group notation (" P 2yb", "-P 2ac 2n",
// " P 31 2 (0 0 4)") and the "x,y,z" operator notation.

namespace Quilmore
{
// Flags of SgOpsParseHall.
constexpr int SgHall_Strict = 1;            // blanks required between symbols
constexpr int SgHall_MatrixSymbolsOnly = 2; // no inversion sign, no lattice letter

// Extends ops (callers clear it first) with the group of the symbol.
// Success: a count >= 0 (1 for a leading "-", 1 for every matrix symbol that
// is improper or of order other than 1). Failure: -(i + 1), i the zero-based
// position of the offending character, and the error text says why; the
// record is then left as it was. A null text is an error at position 0.
int SgOpsParseHall(const char* text, SgOps& ops, int flags);

// Reads three rows such as "x,y,z+1/4" ended by terminator or the end of the
// text into rtmx (rotation scaled by rotBase row by row, then translation
// scaled by transBase). Returns the position just after the terminator (or
// the end of the text), or -(i + 1) at the offending position.
int SgParseXYZ(const char* text, int terminator, int rtmx[12], int rotBase, int transBase);

// Centring translations (twelfths) of a lattice letter of Hall's notation.
struct SgCentringRow
{
   char letter; // upper case
   int nTranslations;
   int translations[4][3];
};
// The nine rows P, A, B, C, I, R, Q, H, F in that order.
const SgCentringRow* SgCentringTable();
constexpr int SgCentringTableSize = 9;
// The row of a letter in either case, or null.
const SgCentringRow* SgFindCentring(char letter);
} // namespace Quilmore

#endif
