#ifndef QUILMORE_TESTS_SUPPORT_XMLCHECK_H
#define QUILMORE_TESTS_SUPPORT_XMLCHECK_H

// Well-formedness check of an XML file by an independent parser: xmllint
// from Debian's libxml2-utils.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace QuilmoreTest
{
// True when `xmllint --noout` accepts the file.
inline bool IsWellFormedXml(const std::string& fileName)
{
   const std::string command = "xmllint --noout '" + fileName + "' 2>/dev/null";
   return std::system(command.c_str()) == 0;
}

inline std::string FileContents(const std::string& fileName)
{
   std::ifstream file(fileName, std::ios::binary);
   std::ostringstream contents;
   contents << file.rdbuf();
   return contents.str();
}
} // namespace QuilmoreTest

#endif
