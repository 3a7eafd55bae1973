#ifndef QUILMORE_TESTS_SUPPORT_PYTHONREFERENCE_H
#define QUILMORE_TESTS_SUPPORT_PYTHONREFERENCE_H

// Reference values from independent Python libraries (Debian's
// /usr/bin/python3 with python3-gemmi, -numpy, -pymatgen, -periodictable).
// A test whose modules are missing skips; once they are there, every check
// counts:
//    if (!QuilmoreTest::PythonHasModules({"numpy", "gemmi"}))
//       GTEST_SKIP() << "python3-numpy or python3-gemmi is not installed";
//    const auto lines = QuilmoreTest::RunReferenceScript("sf_reference.py", {"case.txt"});
// The scripts live in tests/diffraction/reference/; they read the files the
// test wrote and print one result a line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace QuilmoreTest
{
inline bool PythonHasModules(std::initializer_list<const char*> modules)
{
   std::string imports;
   for (const char* module : modules)
      imports += std::string(imports.empty() ? "" : ", ") + module;
   const std::string command = "/usr/bin/python3 -c 'import " + imports + "' >/dev/null 2>&1";
   return std::system(command.c_str()) == 0;
}

inline std::string ReferenceScriptPath(const std::string& script)
{
   return std::string(QUILMORE_TEST_DATA_DIR) + "/../diffraction/reference/" + script;
}

// The script's standard output, one entry a line; a script that fails is a
// test failure (its output, standard error included, is in the message).
inline std::vector<std::string> RunReferenceScript(const std::string& script,
                                                   const std::vector<std::string>& arguments)
{
   std::string command = "/usr/bin/python3 " + ReferenceScriptPath(script);
   for (const std::string& argument : arguments)
      command += " '" + argument + "'";
   // A directory of its own: the test programs run in parallel in one
   // working directory.
   const TempDir directory;
   const std::string outputPath = directory.file("reference_output.txt");
   command += " > " + outputPath + " 2>&1";
   const int status = std::system(command.c_str());
   std::ifstream output(outputPath);
   std::vector<std::string> lines;
   for (std::string line; std::getline(output, line);)
      lines.push_back(line);
   if (status != 0)
   {
      std::string text;
      for (const std::string& line : lines)
         text += line + "\n";
      ADD_FAILURE() << script << " failed:\n" << text;
      return {};
   }
   return lines;
}

// The numbers of the output lines that start with the tag, one vector a line.
inline std::vector<std::vector<double>> TaggedNumbers(const std::vector<std::string>& lines,
                                                      const std::string& tag)
{
   std::vector<std::vector<double>> rows;
   for (const std::string& line : lines)
   {
      std::istringstream is(line);
      is.imbue(std::locale::classic());
      std::string first;
      if (!(is >> first) || first != tag) continue;
      std::vector<double> numbers;
      for (double value; is >> value;)
         numbers.push_back(value);
      rows.push_back(numbers);
   }
   return rows;
}
} // namespace QuilmoreTest

#endif
