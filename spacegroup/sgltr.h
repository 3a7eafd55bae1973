#ifndef QUILMORE_SPACEGROUP_SGLTR_H
#define QUILMORE_SPACEGROUP_SGLTR_H

#include "spacegroup/SgOps.h"

// Operations that build an SgOps record and keep it closed under
// composition. Return values: 1 something was added, 0 nothing new,
// -1 error (the error text says why).

namespace Quilmore
{
// Largest magnitude of a rotation entry the record accepts. Rotations of
// crystallographic settings hold -1, 0, 1; conjugates by a change of basis
// hold a few units. The bound keeps every product exact in int.
constexpr int SgMaxRotationEntry = 100;

// Resets to the group 1: one zero translation, the identity, acentric.
void SgOpsClear(SgOps& ops);
void SgOpsCopy(SgOps& destination, const SgOps& source);
// 0 when the counters and the whole tables (beyond the counts too) are equal.
int SgOpsCompare(const SgOps& a, const SgOps& b);

// Raw addition of one lattice translation (twelfths, reduced into 0..11).
int SgOpsAddLTr(SgOps& ops, const int t[3]);
// Adds t (or nothing when null) and closes the translation set; 0 or -1.
int SgOpsExpandLTr(SgOps& ops, const int* t);
// Raw declaration of the inversion (-I, t), t null meaning (0,0,0).
int SgOpsAddInversion(SgOps& ops, const int* t);
// Declares the inversion (-I, t) and closes the translations; 0 or -1.
int SgOpsSetInversion(SgOps& ops, const int* t);
// Raw addition of one operation (no product closure).
int SgOpsAddSeitzRaw(SgOps& ops, const SgSeitzOp& op);
// Adds op (or nothing when null) and closes the group; 0 or -1.
int SgOpsAddSeitz(SgOps& ops, const SgSeitzOp* op);
// Adds the rotation R with zero translation and closes the group; 0 or -1.
int SgOpsAddRotation(SgOps& ops, const int R[9]);

// Closes a separate list of translations (twelfths) under addition alone:
// list holds nList entries and room for capacity. Returns the new count,
// or -1 when the list overflows.
int SgExpandAdditive(int (*list)[3], int nList, int capacity);
} // namespace Quilmore

#endif
