#ifndef QUILMORE_FOUNDATIONS_WHOLEFILESAVE_H
#define QUILMORE_FOUNDATIONS_WHOLEFILESAVE_H

#include <string>

namespace Quilmore
{
// The whole-file save, reached from below the layer that implements it:
// the emergency save of QuilmoreException and the optimiser's periodic
// saves call it, and the persistence layer, which knows every kind of
// object, installs it when the program starts (as the GUI replaces
// gInformUser). The library's link interface makes every program that
// links it load the persistence layer, so the save is in place before
// main without any call.
//
// A save writes every object in memory to one XML file and returns an
// empty text, or leaves the file under that name as it was and returns
// what went wrong (a file that could not be written). An error raised by
// an object's own XML output is not caught: it passes to the caller.
typedef std::string (*WholeFileSaveFunction)(const std::string& fileName);

// Installs the save (null removes it) and returns the one it replaces.
WholeFileSaveFunction SetWholeFileSave(WholeFileSaveFunction save);
WholeFileSaveFunction GetWholeFileSave();

// Runs the installed save; without one, nothing is written and the text
// says so.
std::string SaveWholeFile(const std::string& fileName);
} // namespace Quilmore

#endif
