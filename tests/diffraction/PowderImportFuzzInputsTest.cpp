// The seeds of the powder importers' fuzz targets (fuzz/corpus/powder/), the
// real data files and the inputs the fuzzers found
// (tests/data/powder-fuzz/), through every importer: each imports soundly or
// is refused with the pattern unchanged (fuzz/PowderImportFuzzCheck.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/PowderImportFuzzCheck.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/TempDir.h"
#include "tests/support/TimeLimit.h"

using QuilmoreFuzz::PowderImporter;

namespace
{
// Hidden files and .md notes are skipped, and a missing directory gives an empty list. The order
// is that of the directory iterator, which is unspecified, so the test must not depend on it.
std::vector<std::string> FilesIn(const std::string& directory)
{
   std::vector<std::string> files;
   if (!std::filesystem::is_directory(directory)) return files;
   for (const auto& entry : std::filesystem::directory_iterator(directory))
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.' &&
          entry.path().extension() != ".md")
         files.push_back(entry.path().string());
   return files;
}

// Reads the bytes without newline translation; a file that cannot be opened gives an empty string.
std::string Contents(const std::string& file)
{
   std::ifstream is(file, std::ios::binary);
   std::ostringstream contents;
   contents << is.rdbuf();
   return contents.str();
}
} // namespace

TEST(PowderImportFuzzInputs, EveryImporterKeepsItsContractOnSeedsRealFilesAndFoundInputs)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   const std::string data = QUILMORE_TEST_DATA_DIR;
   std::vector<std::string> files = FilesIn(data + "/../../fuzz/corpus/powder");
   // Checked before the other files are added, so the count is that of the seeds alone and a wrong
   // corpus path cannot go unnoticed.
   ASSERT_GE(files.size(), 8u);
   for (const std::string& file : FilesIn(data + "/powder-fuzz"))
      files.push_back(file);
   for (const char* real : {"Tutorial_01.xye", "pbso4_neutron.xye", "pbso4_xray.xye"})
      files.push_back(data + "/powder/" + real);
   // Each file is tried with each of these, including formats it was not written for: the refusals
   // are as much under test as the imports.
   const PowderImporter importers[] = {
       PowderImporter::Fullprof,    PowderImporter::PSI_DMC,       PowderImporter::ILL_D1AD2B,
       PowderImporter::Xdd,         PowderImporter::SietronicsCPI, PowderImporter::TwoThetaObsSigma,
       PowderImporter::TwoThetaObs, PowderImporter::UserBackground};
   // Counts accepted imports, since a set of importers that refused everything would pass the
   // soundness check.
   long nbImported = 0;
   for (const std::string& file : files)
   {
      const std::string bytes = Contents(file);
      for (PowderImporter importer : importers)
      {
         // A new capture for each import, so that the text searched below belongs to this one.
         QuilmoreTest::CaptureStdout quiet;
         // Stays false unless the check runs to its end and reports success.
         bool sound = false;
         QuilmoreTest::RunWithTimeLimit(
             [&] { sound = QuilmoreFuzz::CheckPowderImport(importer, bytes); }, file.c_str());
         EXPECT_TRUE(sound) << file << " importer " << static_cast<int>(importer);
         if (quiet.text().find("Imported") != std::string::npos) ++nbImported;
      }
   }
   // Each seed suits at least its own importer.
   EXPECT_GE(nbImported, 8);
}
