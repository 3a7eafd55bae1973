#ifndef QUILMORE_FUZZ_LOADFILEFUZZCHECK_H
#define QUILMORE_FUZZ_LOADFILEFUZZCHECK_H

// Loads arbitrary bytes as an object file and checks what the load leaves.
// Shared by fuzz/fuzz_loadfile.cpp and by the test that replays the inputs
// the fuzzer found (tests/data/persistence/).
//
// Besides what the sanitizers see (and an exception other than
// QuilmoreException, which escapes and ends the program):
//  - the global registries hold what they held plus whole objects: every
//    scatterer and power made belongs to a crystal the load kept, every
//    powder-pattern component to a pattern it kept;
//  - whatever loaded saves to a file that loads again and saves back to the
//    same bytes, the date aside;
//  - deleting everything made gives the registries back as they were.
// Errors raise QuilmoreException, whose emergency save the caller turns
// off (foundations/WholeFileSave.h).

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"
#include "model/Scatterer.h"
#include "model/ScatteringPower.h"
#include "persistence/IO.h"
#include "refinable/GlobalOptimObj.h"

namespace QuilmoreFuzz
{
struct RegistryCounts
{
   long crystals = Quilmore::GetCrystalRegistry().GetNb();
   long singleCrystalData = Quilmore::GetDiffractionDataSingleCrystalRegistry().GetNb();
   long powderPatterns = Quilmore::GetPowderPatternRegistry().GetNb();
   long optimizers = Quilmore::GetOptimizationObjRegistry().GetNb();
   long scatterers = Quilmore::GetScattererRegistry().GetNb();
   long powers = Quilmore::GetScatteringPowerRegistry().GetNb();
   long components = Quilmore::GetPowderPatternComponentRegistry().GetNb();
   // Every refinable object, radiations and textures included.
   long objects = Quilmore::GetRefinableObjRegistry().GetNb();
   bool operator==(const RegistryCounts& o) const
   {
      return crystals == o.crystals && singleCrystalData == o.singleCrystalData &&
             powderPatterns == o.powderPatterns && optimizers == o.optimizers &&
             scatterers == o.scatterers && powers == o.powers && components == o.components &&
             objects == o.objects;
   }
};

// The crystals and optimisers after the first ones of each registry: those
// the load made.
class MadeObjects
{
public:
   explicit MadeObjects(const RegistryCounts& before) : mBefore(before) {}
   bool AreWhole() const
   {
      long scatterers = 0, powers = 0;
      Quilmore::ObjRegistry<Quilmore::Crystal>& crystals = Quilmore::GetCrystalRegistry();
      for (long i = mBefore.crystals; i < crystals.GetNb(); ++i)
      {
         scatterers += crystals.GetObj(i).GetNbScatterer();
         powers += crystals.GetObj(i).GetScatteringPowerRegistry().GetNb();
      }
      long components = 0;
      Quilmore::ObjRegistry<Quilmore::PowderPattern>& patterns =
          Quilmore::GetPowderPatternRegistry();
      for (long i = mBefore.powderPatterns; i < patterns.GetNb(); ++i)
         components += patterns.GetObj(i).GetNbPowderPatternComponent();
      return Quilmore::GetScattererRegistry().GetNb() == mBefore.scatterers + scatterers &&
             Quilmore::GetScatteringPowerRegistry().GetNb() == mBefore.powers + powers &&
             Quilmore::GetPowderPatternComponentRegistry().GetNb() ==
                 mBefore.components + components;
   }
   // Optimisers first: they name the others; crystals last: the data name
   // them. The registries are only appended to by a load, so what it made
   // stands after what was there.
   void DeleteAll() const
   {
      DeleteAfter(Quilmore::GetOptimizationObjRegistry(), mBefore.optimizers);
      DeleteAfter(Quilmore::GetPowderPatternRegistry(), mBefore.powderPatterns);
      DeleteAfter(Quilmore::GetDiffractionDataSingleCrystalRegistry(), mBefore.singleCrystalData);
      DeleteAfter(Quilmore::GetCrystalRegistry(), mBefore.crystals);
   }

private:
   template <class T> static void DeleteAfter(Quilmore::ObjRegistry<T>& registry, long nbKept)
   {
      while (registry.GetNb() > nbKept)
         delete &registry.GetObj(registry.GetNb() - 1);
   }

   RegistryCounts mBefore;
};

inline std::string FuzzFileText(const std::string& fileName)
{
   std::ifstream file(fileName, std::ios::binary);
   return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline std::string WithoutDate(const std::string& text)
{
   return std::regex_replace(text, std::regex("^<Quilmore Date=\"[^\"]*\">"),
                             "<Quilmore Date=\"\">");
}

// Loads the file; false when an error left the load (the whole objects read
// before it stay).
inline bool LoadIgnoringErrors(const std::string& fileName)
{
   try
   {
      Quilmore::XMLQuilFileLoadAllObject(fileName);
      return true;
   }
   catch (const Quilmore::QuilmoreException&)
   {
      return false;
   }
}

// directory: a scratch directory for the files. False when a property fails.
inline bool CheckLoadOfBytes(const std::string& bytes, const std::string& directory)
{
   const std::string input = directory + "/input.xml";
   const std::string saved = directory + "/saved.xml";
   const std::string savedAgain = directory + "/saved-again.xml";
   {
      std::ofstream file(input, std::ios::binary | std::ios::trunc);
      file << bytes;
   }
   const RegistryCounts before;
   const MadeObjects made(before);
   LoadIgnoringErrors(input);
   if (!made.AreWhole()) return false;
   // What the load kept saves, loads back and saves the same bytes again.
   Quilmore::XMLQuilFileSaveGlobal(saved);
   made.DeleteAll();
   const bool reloads = LoadIgnoringErrors(saved) && made.AreWhole();
   Quilmore::XMLQuilFileSaveGlobal(savedAgain);
   made.DeleteAll();
   if (!reloads || WithoutDate(FuzzFileText(saved)) != WithoutDate(FuzzFileText(savedAgain)))
      return false;
   return RegistryCounts() == before;
}
} // namespace QuilmoreFuzz

#endif
