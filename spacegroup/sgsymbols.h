#ifndef QUILMORE_SPACEGROUP_SGSYMBOLS_H
#define QUILMORE_SPACEGROUP_SGSYMBOLS_H

#include "spacegroup/SgOps.h"

// The table of space-group symbols (the 530 settings of the International
// Tables for Crystallography, Volume B, table of Hall symbols), the lookup
// of a symbol as users type it (number, Hermann-Mauguin, Schoenflies, with
// an origin or axes choice) and the search of the row whose group equals a
// given record.

namespace Quilmore
{
// One row of the table. Settings that differ only in the origin choice (1
// then 2), or in hexagonal versus rhombohedral axes (H then R), share a
// row with two Hall symbols; hall[1] is null for the other rows.
// Hall symbols start with "-" when they begin with the inversion and with
// a blank otherwise, so their second character is the lattice letter.
struct SgSymbolRow
{
   int number;                 // 1..230; 0 ends the table
   const char* qualifier;      // "" for none, "b1", "cab", ...
   const char* hermannMauguin; // full symbol with blanks: "P 1 21/c 1"
   const char* hall[2];
};

// The 490 rows in table order, ended by a row of number 0.
extern const SgSymbolRow gSgSymbolTable[];
constexpr int SgSymbolTableRows = 490;

// A setting found by SgLookupSymbol or SgMatchTableEntry. Every text points
// into the static tables, except hall after a "hall:" text, which points
// into the caller's text. All zero (null texts) when nothing was found.
struct SgTableEntry
{
   int number;
   const char* schoenflies;
   const char* qualifier;
   const char* hermannMauguin;
   const char* extension; // "1", "2", "H", "R", or null
   const char* hall;
};

void SgTableEntryClear(SgTableEntry& entry);

// The text after a leading "hall" marker (any case, after blanks, followed
// by ":" or a blank): "Hall: P 4 2" and "hall -P 2ybc" give "P 4 2" and
// "-P 2ybc"; null when the text does not start with the marker.
const char* SgTextAfterHallMarker(const char* text);

// Finds the table row of a symbol. convention: 'A' or 'a' (b-unique,
// origin choice 1, hexagonal axes by default), 'I', 'i' or '1' (c-unique,
// origin choice 1, rhombohedral axes by default), anything else (b-unique,
// origin choice 2, hexagonal axes; "hall:..." marks a Hall symbol).
// Returns the number (> 0) when found, 0 when not found (or when the text
// was marked as a Hall symbol), -1 after an internal error. The entry, when
// given, is cleared first and filled on success.
int SgLookupSymbol(char convention, const char* text, SgTableEntry* entry);

// Finds the table row whose group equals the record's (any order of the
// operations, translations modulo the lattice). Returns the number, 0 when
// no row matches (or the centring is unknown or Q), -1 after an internal
// error. The record is not changed.
int SgMatchTableEntry(const SgOps& ops, SgTableEntry* entry);
} // namespace Quilmore

#endif
