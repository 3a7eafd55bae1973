#ifndef QUILMORE_SPACEGROUP_SGSETTING_H
#define QUILMORE_SPACEGROUP_SGSETTING_H

#include "spacegroup/SgOps.h"
#include "spacegroup/sgcb.h"   // SgChangeOfBasis
#include "spacegroup/sgtype.h" // SgPointGroupId

// Setting analysis: which of the 230 space-group types a record is, and in
// which setting. The answer is the number and the change of basis that
// maps the record onto the reference setting of that number (the Hall
// symbol SgReferenceHallSymbol gives), so that any group, typed in any
// cell and with any origin, can be named and compared.

namespace Quilmore
{
// The symmetry directions of a record, in the integer coordinates of its
// own cell (primitive directions, last nonzero component positive).
struct SgAxes
{
   // Order of the principal rotation: 6, 4 or 3 along the unique axis of
   // the hexagonal, tetragonal and trigonal groups, 3 for the cubic ones
   // (the four 3-folds are the principal axes), 2 for the monoclinic
   // groups, 2 for the orthorhombic ones (three axes, listed as
   // secondary), 1 for the triclinic groups.
   int principalOrder;
   // One principal axis; (0,0,0) when there is none (triclinic,
   // orthorhombic).
   int principal[3];
   // Every other direction of a 2-fold rotation or mirror normal (for the
   // cubic groups the directions of the 4-folds, or of the 2-folds of 23
   // and m-3, which span the cubic cell).
   int nSecondary;
   int secondary[12][3];
   // For each secondary direction: 1 when a proper rotation of the record
   // lies along it (always in a centrosymmetric group), 0 when only a
   // mirror normal or a rotoinversion does.
   int secondaryProper[12];
};

// Locates the principal and secondary axes of the record. 0 on success,
// -1 after an internal error (undetermined point group).
int SgLocateAxes(const SgOps& ops, SgAxes& axes);

// The point group of the record with its orientation variant (321 or
// 312, 3m1 or 31m, -3m1 or -31m, -62m or -6m2, -42m or -4m2), read from
// where the 2-folds and mirror normals lie in the record's own cell: along
// a, b (and a + b for the hexagonal cell) for the first variant, along the
// diagonals for the second. A record whose unique axis is not its c axis,
// or whose secondary directions lie elsewhere, gets the orientation-free
// class; so do the classes without variants. SgPG_Undetermined after an
// internal error.
SgPointGroupId SgRefinePointGroup(const SgOps& ops);

// The space-group number of the record, and (when toReference is given)
// a change of basis that maps the record onto the reference setting of
// that number: SgOpsChangeBasis of the record with it gives, once tidied,
// the tidy record of SgReferenceHallSymbol(number). Returns the number,
// 0 when no type is found, -1 after an internal error. The record is not
// changed.
//
// Among the changes of basis that serve, no particular one is chosen
// (the normaliser of the type would tell the most convenient); the one
// returned is the first the search meets.
int SgSpaceGroupType(const SgOps& ops, SgChangeOfBasis* toReference);

// Writes the reference Hall symbol of the number followed by the change
// of basis that leads from the reference setting to the record's, as
// " (" + operator + ")" in "x,y,z" notation; without the parentheses when
// that change is the identity. toReference is the change that
// SgSpaceGroupType gave. The text parses (SgOpsParseHall) to the record's
// group. Written into buffer (bufferSize chars) or, when buffer is null,
// into a buffer of 128 chars owned by the calling thread. Null when the
// number has no reference symbol, the operator cannot be formed or the
// text does not fit (error text set).
const char* SgBuildHallSymbol(int number, const SgChangeOfBasis& toReference, char* buffer,
                              int bufferSize);
} // namespace Quilmore

#endif
