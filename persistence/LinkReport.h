#ifndef QUILMORE_PERSISTENCE_LINKREPORT_H
#define QUILMORE_PERSISTENCE_LINKREPORT_H

#include <string>
#include <vector>

namespace Quilmore
{
class Crystal;
class DiffractionDataSingleCrystal;
class PowderPattern;
class ScatteringPower;

// The top-level objects that one load made, by kind, in file order.
struct TopLevelObjects
{
   std::vector<const Crystal*> crystals;
   std::vector<const DiffractionDataSingleCrystal*> singleCrystalData;
   std::vector<const PowderPattern*> powderPatterns;
};

// The object file links objects by name, and a reader takes the last
// object of a name that exists when it meets the name. Two objects of one
// name can therefore swap links in a save and a load; these reports say so
// on the console, one line per case.

// Before a whole-file save: one line per reference of the file that a load
// (in a fresh program) will resolve to another object, or to none: an atom,
// row or anti-bump distance naming a power that shares its name with a
// later power of the crystal, a row or pivot naming a row that shares its
// name with a later one, a single-crystal data set or crystalline phase
// naming a crystal that shares its name with a later crystal, an optimiser
// naming an object that a later object of the file shares its name and
// class with, or that the file does not hold. Nothing is changed; nothing
// is thrown.
void ReportLinksThatWillNotResolve(const std::string& fileName);

// After a load: one line per name that two of the objects it made bear
// where references look names up: crystals, single-crystal data sets and
// powder patterns (which optimisers name), the powers of one crystal, the
// rows of one molecule.
void ReportNamesBorneTwice(const TopLevelObjects& loaded, const std::string& fileName);
// Anti-bump distances whose square is at most this (A^2) are not written.
constexpr double kSmallestWrittenSquaredAntiBumpDistance = 0.1;

// The power whose name stands for each kind index (0 to nbKind-1) in the
// crystal's anti-bump lines: the first of that kind in its registry; null
// for a kind no power holds.
std::vector<const ScatteringPower*> FirstPowerOfEachKind(const Crystal& crystal, long nbKind);
} // namespace Quilmore

#endif
