#include "foundations/SafeFileWrite.h"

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
// Why a step failed; caught by SafeFileWrite, so that it never mixes with
// what the caller's write throws.
struct WriteRefused
{
   std::string reason;
};

// Creates an empty file of a fresh name in the target's directory (so that
// the final rename stays on one file system) and returns its name.
std::string CreateTemporaryFileBeside(const std::string& fileName)
{
   static std::atomic<unsigned long> writeCounter{0};
   constexpr int nbAttempts = 100;
   for (int attempt = 0; attempt < nbAttempts; ++attempt)
   {
      const std::string candidate = fileName + ".saving-" + std::to_string(getpid()) + "-" +
                                    std::to_string(writeCounter.fetch_add(1));
      const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
      if (descriptor >= 0)
      {
         ::close(descriptor);
         return candidate;
      }
      if (errno != EEXIST) throw WriteRefused{std::strerror(errno)};
   }
   throw WriteRefused{"no free temporary file name"};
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

void WriteTemporaryFile(const std::string& temporaryName,
                        const std::function<void(std::ostream&)>& write)
{
   std::ofstream file;
   file.imbue(std::locale::classic());
   file.open(temporaryName, std::ios::out | std::ios::trunc);
   if (!file) throw WriteRefused{"cannot open " + temporaryName};
   write(file);
   file.close();
   if (file.fail()) throw WriteRefused{"write error in " + temporaryName};
}

// The data must be on disk before the rename replaces a good file.
void SyncToDisk(const std::string& temporaryName)
{
   const int descriptor = ::open(temporaryName.c_str(), O_RDONLY);
   if (descriptor < 0 || ::fsync(descriptor) != 0)
   {
      const std::string reason = std::strerror(errno);
      if (descriptor >= 0) ::close(descriptor);
      throw WriteRefused{reason};
   }
   ::close(descriptor);
}
} // namespace

std::string SafeFileWrite(const std::string& fileName,
                          const std::function<void(std::ostream&)>& write)
{
   try
   {
      const std::string temporaryName = CreateTemporaryFileBeside(fileName);
      TemporaryFileGuard temporaryFile(temporaryName);
      WriteTemporaryFile(temporaryName, write);
      SyncToDisk(temporaryName);
      if (std::rename(temporaryName.c_str(), fileName.c_str()) != 0)
         throw WriteRefused{std::strerror(errno)};
      temporaryFile.Commit();
   }
   catch (const WriteRefused& refused)
   {
      return refused.reason;
   }
   return std::string();
}
} // namespace Quilmore
