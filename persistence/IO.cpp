#include "persistence/IO.h"

#include "diffraction/DiffractionDataSingleCrystal.h" // the registry of single-crystal data
#include "diffraction/PowderPattern.h"                // the registry of powder patterns
#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "foundations/SafeFileWrite.h"
#include "foundations/UtcTime.h"
#include "foundations/WholeFileSave.h"
#include "model/Crystal.h" // the registry of crystals
#include "persistence/LinkReport.h"
#include "refinable/GlobalOptimObj.h" // the registry of optimisation objects

namespace Quilmore
{
namespace
{
// The elements of the top-level objects, each at indentation 1, in the order
// that lets every reference by name point to an element written before it:
// crystals, single-crystal data sets, powder patterns, optimisation objects.
template <class T> void WriteEveryObjectOf(ObjRegistry<T>& registry, std::ostream& file)
{
   for (long i = 0; i < registry.GetNb(); ++i)
      registry.GetObj(i).XMLOutput(file, 1);
}

void WriteTopLevelObjects(std::ostream& file)
{
   WriteEveryObjectOf(GetCrystalRegistry(), file);
   WriteEveryObjectOf(GetDiffractionDataSingleCrystalRegistry(), file);
   WriteEveryObjectOf(GetPowderPatternRegistry(), file);
   WriteEveryObjectOf(GetOptimizationObjRegistry(), file);
}

} // namespace

std::string XMLQuilFileTrySaveGlobal(const std::string& fileName)
{
   DebugMessageEnter(5, "XMLQuilFileSaveGlobal(filename)");
   ReportLinksThatWillNotResolve(fileName);
   const std::string reason = SafeFileWrite(fileName,
                                            [](std::ostream& file)
                                            {
                                               // "Date": UTC, as the C library names the zone.
                                               file << "<Quilmore Date=\""
                                                    << FormatUtcTimeNow("%Y-%m-%dT%H:%M:%S%Z")
                                                    << "\">" << '\n';
                                               WriteTopLevelObjects(file);
                                               file << "</Quilmore>";
                                            });
   if (!reason.empty())
      return "XMLQuilFileSaveGlobal(filename): could not save \"" + fileName + "\": " + reason;
   DebugMessageLeave(5, "XMLQuilFileSaveGlobal(filename):End");
   return std::string();
}

void XMLQuilFileSaveGlobal(const std::string& fileName)
{
   const std::string failure = XMLQuilFileTrySaveGlobal(fileName);
   if (!failure.empty()) throw QuilmoreException(failure);
}

// The layers below this one (the emergency save of QuilmoreException, the
// optimiser's periodic saves) reach the save through the hook installed
// here. The library's link interface names this symbol as undefined (see
// CMakeLists.txt), so the linker takes this object file, and with it this
// initialiser, into every program that links the library, whether or not
// the program calls anything in it.
extern "C" const bool QuilmoreInstallWholeFileSave;
extern "C" const bool QuilmoreInstallWholeFileSave =
    (SetWholeFileSave(&XMLQuilFileTrySaveGlobal), true);
} // namespace Quilmore
