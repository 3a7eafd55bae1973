#include "foundations/WholeFileSave.h"

#include <atomic>

namespace Quilmore
{
namespace
{
// Constant-initialised: the installer may run before or after any other
// start-up code, and an error of the worker thread reads it while the GUI
// thread may replace it.
std::atomic<WholeFileSaveFunction> gWholeFileSave{nullptr};
} // namespace

WholeFileSaveFunction SetWholeFileSave(WholeFileSaveFunction save)
{
   return gWholeFileSave.exchange(save);
}

WholeFileSaveFunction GetWholeFileSave()
{
   return gWholeFileSave.load();
}

std::string SaveWholeFile(const std::string& fileName)
{
   const WholeFileSaveFunction save = gWholeFileSave.load();
   if (save == nullptr) return "no whole-file save is installed: \"" + fileName + "\" not written";
   return save(fileName);
}
} // namespace Quilmore
