#ifndef QUILMORE_TESTS_SUPPORT_TEMPDIR_H
#define QUILMORE_TESTS_SUPPORT_TEMPDIR_H

// Scoped temporary directories for tests. Code that raises QuilmoreException
// writes an emergency-save file into the working directory, so such tests
// run inside a ScopedTempWorkingDir:
//    QuilmoreTest::ScopedTempWorkingDir workingDir;
//    EXPECT_THROW(..., Quilmore::QuilmoreException);
//    // workingDir.path() holds the emergency-save file until the scope ends

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace QuilmoreTest
{
// A fresh, empty directory under the system's temporary directory, removed
// with its contents at the end of the scope.
class TempDir
{
public:
   TempDir()
   {
      const std::filesystem::path base = std::filesystem::temp_directory_path();
      std::string pattern = (base / "quilmore-test-XXXXXX").string();
      std::vector<char> buffer(pattern.begin(), pattern.end());
      buffer.push_back('\0');
      if (mkdtemp(buffer.data()) == nullptr)
         throw std::runtime_error("TempDir: mkdtemp failed for " + pattern);
      directory = buffer.data();
   }
   TempDir(const TempDir&) = delete;
   TempDir& operator=(const TempDir&) = delete;
   ~TempDir()
   {
      std::error_code ignored;
      std::filesystem::remove_all(directory, ignored);
   }

   const std::string& path() const { return directory; }
   std::string file(const std::string& name) const { return directory + "/" + name; }

   // Names of the entries of the directory (no order).
   std::vector<std::string> entries() const
   {
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(directory))
         names.push_back(entry.path().filename().string());
      return names;
   }

private:
   std::string directory;
};

// A TempDir that is the process's working directory for the scope; the
// previous working directory is restored at the end.
class ScopedTempWorkingDir : public TempDir
{
public:
   ScopedTempWorkingDir() : previous(std::filesystem::current_path())
   {
      std::filesystem::current_path(path());
   }
   ~ScopedTempWorkingDir()
   {
      std::error_code ignored;
      std::filesystem::current_path(previous, ignored);
   }

private:
   std::filesystem::path previous;
};
} // namespace QuilmoreTest

#endif
