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
// passes to the caller. Numbers use the classic "C" format. Before writing,
// one console line is printed for each reference by name that a load of the
// file would resolve to another object (two objects of one name).
void XMLQuilFileSaveGlobal(const std::string& fileName);

// The same save, which reports a file that cannot be written by returning
// the message (empty when the file was written) instead of raising it. This
// is the whole-file save that the layers below reach through
// foundations/WholeFileSave.h: it is installed there before main.
std::string XMLQuilFileTrySaveGlobal(const std::string& fileName);

// Reads an object file and makes one object for each top-level element it
// knows ("Crystal", "DiffractionDataSingleCrystal", "PowderPattern",
// "GlobalOptimObj"), in file order; objects already in
// memory stay, and names in the file are resolved against what exists when
// they are read (the last object of a name). A file that cannot be opened
// or has no "Quilmore" root raises QuilmoreException naming it, and makes
// nothing. An element that cannot be read (a cut file, a bad symbol, a name
// that nothing before it bears) raises QuilmoreException: the object it was
// read into is deleted, the whole objects read before it stay. A file that
// ends before "</Quilmore>" keeps its whole elements, with a console line
// saying it may be cut.
void XMLQuilFileLoadAllObject(const std::string& fileName);
} // namespace Quilmore

#endif
