#ifndef QUILMORE_TESTS_SUPPORT_PYTHONSCRIPT_H
#define QUILMORE_TESTS_SUPPORT_PYTHONSCRIPT_H

// Independent references computed by Debian's /usr/bin/python3 with numpy,
// pymatgen, gemmi, periodictable (tools/packages.txt installs them):
//    QUILMORE_REQUIRE_PYTHON_MODULES("numpy");   // skips only when missing
//    const std::string out = QuilmoreTest::RunPythonOrFail(script, {file});
// A script that fails (a missing module included) fails the test: only an
// absent module skips it, before the script runs.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace QuilmoreTest
{
struct PythonResult
{
   int exitCode = -1;
   std::string output; // standard output
   std::string errors; // standard error
};

inline std::string ShellQuoted(const std::string& text)
{
   std::string quoted = "'";
   for (char c : text)
      quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
   return quoted + "'";
}

// Runs the script with the arguments (sys.argv[1:]).
inline PythonResult RunPython(const std::string& script, const std::vector<std::string>& args = {})
{
   TempDir directory;
   const std::string scriptFile = directory.file("reference.py");
   const std::string errorFile = directory.file("errors.txt");
   std::ofstream(scriptFile) << script;
   std::string command = "/usr/bin/python3 " + ShellQuoted(scriptFile);
   for (const std::string& arg : args)
      command += " " + ShellQuoted(arg);
   command += " 2>" + ShellQuoted(errorFile);
   PythonResult result;
   FILE* pipe = popen(command.c_str(), "r");
   if (pipe == nullptr) return result;
   char buffer[4096];
   std::size_t nbRead = 0;
   while ((nbRead = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
      result.output.append(buffer, nbRead);
   const int status = pclose(pipe);
   result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
   std::ifstream errors(errorFile);
   std::ostringstream errorText;
   errorText << errors.rdbuf();
   result.errors = errorText.str();
   return result;
}

// The script's standard output; a failing script fails the test (with its
// error text) and gives an empty output.
inline std::string RunPythonOrFail(const std::string& script,
                                   const std::vector<std::string>& args = {})
{
   const PythonResult result = RunPython(script, args);
   EXPECT_EQ(result.exitCode, 0) << "the reference script failed:\n" << result.errors;
   return result.exitCode == 0 ? result.output : std::string();
}

// True when /usr/bin/python3 imports every module.
inline bool PythonHasModules(const std::vector<std::string>& modules)
{
   std::string script;
   for (const std::string& module : modules)
      script += "import " + module + "\n";
   return RunPython(script).exitCode == 0;
}
} // namespace QuilmoreTest

#define QUILMORE_REQUIRE_PYTHON_MODULES(...)                                                       \
   do                                                                                              \
   {                                                                                               \
      if (!::QuilmoreTest::PythonHasModules({__VA_ARGS__}))                                        \
         GTEST_SKIP() << "/usr/bin/python3 lacks a reference module (tools/packages.txt)";         \
   } while (0)

#endif
