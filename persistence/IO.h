#ifndef QUILMORE_PERSISTENCE_IO_H
#define QUILMORE_PERSISTENCE_IO_H

#include <string>

namespace Quilmore
{
// Saves every top-level object in memory to one XML object file: the root
// element "Quilmore" with its "Date" attribute (UTC), then the elements of
// all crystals, single-crystal data sets, powder patterns and optimisation
// objects, in that order. The file is written beside the target under a
// temporary name and renamed into place, so a save that fails never leaves a
// truncated file where a good one stood. A file that cannot be written
// raises QuilmoreException; an exception raised by an object's XML output
// passes to the caller. Numbers use the classic "C" format.
void XMLQuilFileSaveGlobal(const std::string& fileName);

// The same save, which reports a file that cannot be written by returning
// the message (empty when the file was written) instead of raising it. This
// is the whole-file save that the layers below reach through
// foundations/WholeFileSave.h: it is installed there before main.
std::string XMLQuilFileTrySaveGlobal(const std::string& fileName);
} // namespace Quilmore

#endif
