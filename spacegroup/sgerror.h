#ifndef QUILMORE_SPACEGROUP_SGERROR_H
#define QUILMORE_SPACEGROUP_SGERROR_H

#include <string>

// The space-group library's one process-wide error text. The first error of
// the run stays: later reports are dropped until SgClearError. The text is
// guarded, so the optimiser's worker may read it while the GUI thread
// builds a group.

namespace Quilmore
{
// Stores text when no error is stored yet.
void SgSetError(const char* text);
// Empties the error state.
void SgClearError();
bool SgHasError();
// A copy of the stored text, "" when none.
std::string SgErrorText();
// Stores "Internal Error: file \"<sourceName>\", line <line>" when no error
// is stored; returns code (the caller's failure value).
int SgInternalError(int code, const char* sourceName, int line);
// Same for a failed memory allocation: "Error: Not enough core: ...".
int SgNotEnoughCore(int code, const char* sourceName, int line);
} // namespace Quilmore

#endif
