#include "persistence/IO.h"

#include "diffraction/DiffractionDataSingleCrystal.h" // the registry of single-crystal data
#include "diffraction/PowderPattern.h"                // the registry of powder patterns
#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "foundations/UtcTime.h"
#include "foundations/WholeFileSave.h"
#include "model/Crystal.h" // the registry of crystals
#include "persistence/LinkReport.h"
#include "refinable/GlobalOptimObj.h" // the registry of optimisation objects

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <locale>
#include <unistd.h>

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

// Why a file could not be written. Thrown by the steps below and turned
// into the returned message by XMLQuilFileTrySaveGlobal, so that it never
// mixes with what an object's XML output throws.
struct SaveRefused
{
   std::string message;
};

[[noreturn]] void RefuseSave(const std::string& fileName, const std::string& reason)
{
   throw SaveRefused{"XMLQuilFileSaveGlobal(filename): could not save \"" + fileName +
                     "\": " + reason};
}

// Creates an empty file of a fresh name in the target's directory (so that
// the final rename stays on one file system) and returns its name.
std::string CreateTemporaryFileBeside(const std::string& fileName)
{
   static std::atomic<unsigned long> saveCounter{0};
   constexpr int nbAttempts = 100;
   for (int attempt = 0; attempt < nbAttempts; ++attempt)
   {
      const std::string candidate = fileName + ".saving-" + std::to_string(getpid()) + "-" +
                                    std::to_string(saveCounter.fetch_add(1));
      const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
      if (descriptor >= 0)
      {
         ::close(descriptor);
         return candidate;
      }
      if (errno != EEXIST) RefuseSave(fileName, std::strerror(errno));
   }
   RefuseSave(fileName, "no free temporary file name");
}

// Removes the temporary file unless it was renamed into place.
class TemporaryFileGuard
{
public:
   explicit TemporaryFileGuard(const std::string& name) : name(name) {}
   ~TemporaryFileGuard()
   {
      if (!committed) std::remove(name.c_str());
   }
   void Commit() { committed = true; }

private:
   std::string name;
   bool committed = false;
};

void WriteDocument(const std::string& temporaryName, const std::string& fileName)
{
   std::ofstream file;
   file.imbue(std::locale::classic());
   file.open(temporaryName, std::ios::out | std::ios::trunc);
   if (!file) RefuseSave(fileName, "cannot open " + temporaryName);
   // "Date": UTC, as the C library names the zone.
   file << "<Quilmore Date=\"" << FormatUtcTimeNow("%Y-%m-%dT%H:%M:%S%Z") << "\">" << '\n';
   WriteTopLevelObjects(file);
   file << "</Quilmore>";
   file.close();
   if (file.fail()) RefuseSave(fileName, "write error in " + temporaryName);
}

// The data must be on disk before the rename replaces a good file.
void SyncToDisk(const std::string& temporaryName, const std::string& fileName)
{
   const int descriptor = ::open(temporaryName.c_str(), O_RDONLY);
   if (descriptor < 0 || ::fsync(descriptor) != 0)
   {
      const std::string reason = std::strerror(errno);
      if (descriptor >= 0) ::close(descriptor);
      RefuseSave(fileName, reason);
   }
   ::close(descriptor);
}
} // namespace

std::string XMLQuilFileTrySaveGlobal(const std::string& fileName)
{
   DebugMessageEnter(5, "XMLQuilFileSaveGlobal(filename)");
   ReportLinksThatWillNotResolve(fileName);
   try
   {
      const std::string temporaryName = CreateTemporaryFileBeside(fileName);
      TemporaryFileGuard temporaryFile(temporaryName);
      WriteDocument(temporaryName, fileName);
      SyncToDisk(temporaryName, fileName);
      if (std::rename(temporaryName.c_str(), fileName.c_str()) != 0)
         RefuseSave(fileName, std::strerror(errno));
      temporaryFile.Commit();
   }
   catch (const SaveRefused& refused)
   {
      return refused.message;
   }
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
