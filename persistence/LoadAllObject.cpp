// XMLQuilFileLoadAllObject: one new object for each top-level element of
// an object file that the table below knows.
#include "persistence/IO.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"
#include "persistence/LinkReport.h"
#include "persistence/XMLElementReader.h"
#include "refinable/IO.h"
#include "refinable/MonteCarloObj.h"

namespace Quilmore
{
namespace
{
// What a load made, for the report of names that two of its objects bear.
struct LoadedObjects
{
   void Add(const Crystal& crystal) { objects.crystals.push_back(&crystal); }
   void Add(const DiffractionDataSingleCrystal& data)
   {
      objects.singleCrystalData.push_back(&data);
   }
   void Add(const PowderPattern& pattern) { objects.powderPatterns.push_back(&pattern); }
   void Add(const MonteCarloObj&) { ++nbOptimizer; }
   std::size_t Count() const
   {
      return objects.crystals.size() + objects.singleCrystalData.size() +
             objects.powderPatterns.size() + nbOptimizer;
   }
   TopLevelObjects objects;
   std::size_t nbOptimizer = 0;
};

template <class T> T* NewTopLevelObject()
{
   return new T();
}
template <> MonteCarloObj* NewTopLevelObject<MonteCarloObj>()
{
   return new MonteCarloObj(std::string(""));
}

// The object registers itself when it is made. It stays only once it has
// read its whole element: one whose element fails is deleted, and with it
// whatever its reader made.
template <class T>
void ReadTopLevelObject(std::istream& is, const XMLQuilTag& tag, LoadedObjects& made)
{
   std::unique_ptr<T> object(NewTopLevelObject<T>());
   object->XMLInput(is, tag);
   made.Add(*object.release());
}

struct TopLevelElement
{
   const char* name;
   void (*read)(std::istream& is, const XMLQuilTag& tag, LoadedObjects& made);
};

// The top-level elements and the class each one makes, in the order the
// save writes them.
const TopLevelElement kTopLevelElements[] = {
    {"Crystal", &ReadTopLevelObject<Crystal>},
    {"DiffractionDataSingleCrystal", &ReadTopLevelObject<DiffractionDataSingleCrystal>},
    {"PowderPattern", &ReadTopLevelObject<PowderPattern>},
    {"GlobalOptimObj", &ReadTopLevelObject<MonteCarloObj>},
};

const TopLevelElement* FindTopLevelElement(const std::string& name)
{
   for (const TopLevelElement& element : kTopLevelElements)
      if (name == element.name) return &element;
   return nullptr;
}

std::string Where(const std::string& fileName)
{
   return "XMLQuilFileLoadAllObject(" + fileName + ")";
}

// Skips everything up to and including the first tag named "Quilmore",
// whatever its form, and returns it. A file without one is no object file.
XMLQuilTag FindRootElement(std::istream& is, const std::string& fileName)
{
   XMLQuilTag tag;
   do
   {
      is >> tag;
      if (!is)
         throw QuilmoreException(Where(fileName) + ": \"" + fileName +
                                 "\" holds no \"Quilmore\" root element: it is no object file");
   } while (tag.GetName() != "Quilmore");
   return tag;
}

// The element's failure keeps the objects read before it and deletes its
// own; every failure leaves as QuilmoreException (an array error among
// them, which throws an integer).
void ReadTopLevel(const TopLevelElement& element, std::istream& is, const XMLQuilTag& tag,
                  LoadedObjects& made, const std::string& fileName)
{
   std::string name;
   tag.FindAttribute("Name", name);
   const std::string dropped = Where(fileName) + ": the " + element.name + " element " +
                               QuotedName(name) + " could not be read; it is dropped";
   try
   {
      element.read(is, tag, made);
   }
   catch (const QuilmoreException&)
   {
      WriteConsoleLine(dropped);
      throw;
   }
   catch (int)
   {
      WriteConsoleLine(dropped);
      throw QuilmoreException(Where(fileName) + ": the " + element.name + " element " +
                              QuotedName(name) + " holds an index that its object lacks");
   }
}

// Known top-level elements are read wherever they stand after the first
// root start tag; other tags, and the end tags of known elements, are passed
// over one by one. True when the file ends after a root end tag.
bool ReadTopLevelElements(std::istream& file, const XMLQuilTag& root, const std::string& fileName,
                          LoadedObjects& made)
{
   bool rootIsClosed = root.IsEndTag() || root.IsEmptyTag();
   XMLQuilTag tag;
   for (;;)
   {
      file >> tag;
      if (!file) break;
      if (tag.GetName() == "Quilmore")
      {
         rootIsClosed = tag.IsEndTag() || tag.IsEmptyTag();
         continue;
      }
      const TopLevelElement* element =
          tag.IsEndTag() ? nullptr : FindTopLevelElement(tag.GetName());
      if (element == nullptr) continue;
      rootIsClosed = false;
      ReadTopLevel(*element, file, tag, made, fileName);
   }
   return rootIsClosed;
}
} // namespace

void XMLQuilFileLoadAllObject(const std::string& fileName)
{
   DebugMessageEnter(5, "XMLQuilFileLoadAllObject(filename,IOQuilTag,T&)");
   std::ifstream file(fileName, std::ios::in | std::ios::binary);
   if (!file)
      throw QuilmoreException(Where(fileName) + ": cannot open \"" + fileName +
                              "\": " + std::strerror(errno));
   LoadedObjects made;
   bool rootIsClosed = false;
   try
   {
      const XMLQuilTag root = FindRootElement(file, fileName);
      rootIsClosed = ReadTopLevelElements(file, root, fileName, made);
   }
   catch (const QuilmoreException&)
   {
      WriteConsoleLine(Where(fileName) +
                       ": the load stops at the error above; what was read "
                       "before it stays (" +
                       std::to_string(made.Count()) + " whole objects)");
      throw;
   }
   if (!rootIsClosed)
      WriteConsoleLine(Where(fileName) + ": the file ends before </Quilmore>: it may be cut. "
                                         "Every whole element in it was read");
   ReportNamesBorneTwice(made.objects, fileName);
   DebugMessageLeave(5, "XMLQuilFileLoadAllObject(filename,IOQuilTag,T&)");
}
} // namespace Quilmore
