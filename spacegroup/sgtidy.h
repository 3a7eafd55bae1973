#ifndef QUILMORE_SPACEGROUP_SGTIDY_H
#define QUILMORE_SPACEGROUP_SGTIDY_H

#include "spacegroup/SgOps.h"

// The tidy (canonical) form of an SgOps record: two records of one group in
// one setting compare equal with SgOpsCompare once both are tidy.

namespace Quilmore
{
// <0 when u precedes v in the representative order (more zeros first, then
// nonzero where the other is zero, then smaller absolute values, then
// larger values), >0 when v precedes u, 0 when equal.
int SgVectorOrder(const int* u, const int* v, int n);
// Best representative of the translation t (twelfths) modulo the record's
// lattice translations, reduced into 0..11.
void SgBestTranslation(const SgOps& ops, const int t[3], int best[3]);
// Rewrites ops in its tidy form: 0, or -1 after an internal error.
int SgOpsTidy(SgOps& ops);
} // namespace Quilmore

#endif
