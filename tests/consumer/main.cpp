// Builds against the installed package only: the headers under
// include/quilmore and the library found by find_package(Quilmore).
// It calls nothing of the persistence layer, yet an error's emergency save
// must write the whole-file document: the package's link interface loads
// the layer that installs the save.
#include "foundations/JoxStreamFormat.h"
#include "foundations/QuilMatrix.h"
#include "foundations/QuilmoreException.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace
{
// True when the working directory holds an emergency-save file that starts
// with the root element of the whole-file save.
bool EmergencySaveWasWritten()
{
   for (const auto& entry : std::filesystem::directory_iterator("."))
   {
      const std::string name = entry.path().filename().string();
      if (name.rfind("Quilmore", 0) != 0 || entry.path().extension() != ".xml") continue;
      std::ifstream file(entry.path());
      std::string firstLine;
      std::getline(file, firstLine);
      if (firstLine.rfind("<Quilmore Date=\"", 0) == 0) return true;
   }
   return false;
}
} // namespace

int main()
{
   using namespace Quilmore;
   QuilMatrix<REAL> diagonal(2, 2);
   diagonal = 2, 0, 0, 4;
   const QuilMatrix<REAL> inverse = InvertMatrix(diagonal);
   std::cout << "Quilmore consumer: " << FormatFloat(inverse(1, 1), 6, 3) << std::endl;
   if (inverse(0, 0) != 0.5f || inverse(1, 1) != 0.25f) return 1;
   try
   {
      throw QuilmoreException("consumer check of the emergency save");
   }
   catch (const QuilmoreException&)
   {
   }
   if (!EmergencySaveWasWritten())
   {
      std::cout << "Quilmore consumer: the emergency save wrote no document" << std::endl;
      return 1;
   }
   return 0;
}
