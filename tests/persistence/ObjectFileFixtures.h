#ifndef QUILMORE_TESTS_PERSISTENCE_OBJECTFILEFIXTURES_H
#define QUILMORE_TESTS_PERSISTENCE_OBJECTFILEFIXTURES_H

// Objects to save and files to load for the object-file tests, shared by
// the test program and its helper program (no test framework here):
//  - EveryKindOfObject: an environment holding every kind of object the
//    file stores, with awkward names and values that need more than 6
//    digits;
//  - ScopedObjectsMadeHere: deletes, at the end of a scope, every crystal
//    and optimiser made in it, by the test or by a load;
//  - small text helpers (a file's text, the text without its date).

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZPolyhedron.h"
#include "model/ZScatterer.h"
#include "refinable/GlobalOptimObj.h"
#include "refinable/MonteCarloObj.h"

namespace QuilmoreTest
{
using Quilmore::REAL;

// A name with every character that needs care in an attribute: the five
// XML specials, a tab, a line end and non-ASCII text (UTF-8).
const std::string kAwkwardName = "Na & <Cl> \"q\" 'a'\ttab\nline \xC3\xA9t\xC3\xA9 25\xC2\xB0"
                                 "C \xC3\x85";

inline std::string FileText(const std::string& fileName)
{
   std::ifstream file(fileName, std::ios::binary);
   return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline void WriteFileText(const std::string& fileName, const std::string& text)
{
   std::ofstream file(fileName, std::ios::binary);
   file << text;
}

// The text with the root's date emptied: two saves of the same objects
// differ by it alone.
inline std::string WithoutDate(const std::string& text)
{
   return std::regex_replace(text, std::regex("^<Quilmore Date=\"[^\"]*\">"),
                             "<Quilmore Date=\"\">");
}

template <class T> std::set<const void*> AddressesIn(const Quilmore::ObjRegistry<T>& registry)
{
   std::set<const void*> addresses;
   for (long i = 0; i < registry.GetNb(); ++i)
      addresses.insert(&registry.GetObj(i));
   return addresses;
}

// The crystals and optimisers made from now on, in registry order; they are
// deleted at the end of the scope (optimisers first: they name crystals).
class ScopedObjectsMadeHere
{
public:
   ScopedObjectsMadeHere()
       : mCrystalsBefore(AddressesIn(Quilmore::GetCrystalRegistry())),
         mOptimizersBefore(AddressesIn(Quilmore::GetOptimizationObjRegistry()))
   {
   }
   ScopedObjectsMadeHere(const ScopedObjectsMadeHere&) = delete;
   ScopedObjectsMadeHere& operator=(const ScopedObjectsMadeHere&) = delete;
   ~ScopedObjectsMadeHere() { DeleteAll(); }

   std::vector<Quilmore::Crystal*> Crystals() const
   {
      return NewIn(Quilmore::GetCrystalRegistry(), mCrystalsBefore);
   }
   std::vector<Quilmore::OptimizationObj*> Optimizers() const
   {
      return NewIn(Quilmore::GetOptimizationObjRegistry(), mOptimizersBefore);
   }
   void DeleteAll()
   {
      for (Quilmore::OptimizationObj* optimizer : Optimizers())
         delete optimizer;
      for (Quilmore::Crystal* crystal : Crystals())
         delete crystal;
   }

private:
   template <class T>
   static std::vector<T*> NewIn(Quilmore::ObjRegistry<T>& registry,
                                const std::set<const void*>& before)
   {
      std::vector<T*> made;
      for (long i = 0; i < registry.GetNb(); ++i)
         if (before.count(&registry.GetObj(i)) == 0) made.push_back(&registry.GetObj(i));
      return made;
   }

   std::set<const void*> mCrystalsBefore;
   std::set<const void*> mOptimizersBefore;
};

inline REAL Radians(double degrees)
{
   return static_cast<REAL>(degrees * 3.14159265358979323846 / 180.0);
}

// One environment with every kind of object the object file stores, made
// with new (the objects register themselves; a ScopedObjectsMadeHere
// deletes them).
struct EveryKindOfObject
{
   Quilmore::Crystal* crystal;
   Quilmore::ScatteringPowerAtom* firstOxygen;
   Quilmore::ScatteringPowerAtom* secondOxygen; // the same element, its own name and Biso
   Quilmore::ScatteringPowerAtom* iron;
   Quilmore::Atom* atom;
   Quilmore::Atom* dummyAtom;
   Quilmore::ZScatterer* molecule; // with a dummy row
   Quilmore::ZPolyhedron* polyhedron;
   Quilmore::Crystal* secondCrystal;
   Quilmore::MonteCarloObj* optimizer;
};

inline EveryKindOfObject MakeEveryKindOfObject()
{
   using namespace Quilmore;
   EveryKindOfObject made{};
   made.crystal =
       new Crystal(8.5f, 9.123456f, 10.5f, Radians(90), Radians(103.25), Radians(90), "P 1 21/c 1");
   made.crystal->SetName(kAwkwardName);
   made.crystal->GetOption(0).SetChoice(0); // no dynamical occupancy correction
   made.crystal->GetOption(1).SetChoice(1); // enantiomer shown: not stored
   made.crystal->GetPar(1L).SetIsFixed(false);

   made.firstOxygen = new ScatteringPowerAtom("O", "O", 1.25f);
   // Biso beyond its limits of 0.1 to 5 A^2, and more than 6 digits.
   made.secondOxygen = new ScatteringPowerAtom("O water & <ice>", "O", 8.123457f);
   made.iron = new ScatteringPowerAtom("Fe3+", "Fe3+", 0.0f);
   made.iron->SetColourRGB(0.1f, 0.25f, 0.3333333f);
   made.crystal->AddScatteringPower(made.firstOxygen);
   made.crystal->AddScatteringPower(made.secondOxygen);
   made.crystal->AddScatteringPower(made.iron);

   made.atom = new Atom(0.123456789f, 0.5f, 1e-7f, kAwkwardName, made.secondOxygen);
   made.atom->GetPar(made.atom->GetNbPar() - 1).SetIsFixed(false);
   made.crystal->AddScatterer(made.atom);
   made.dummyAtom = new Atom(0.25f, 0.75f, 0.125f, "dummy", nullptr);
   made.crystal->AddScatterer(made.dummyAtom);

   made.molecule = new ZScatterer("FeO3 unit", made.crystal, 0.3f, 0.4f, 0.6f, -0.5f, 1.0f, 7.0f);
   made.molecule->AddAtom("Fe1", made.iron, 0, 0, 0, 0, 0, 0, 1);
   made.molecule->AddAtom("O1", made.firstOxygen, 0, 1.95f, 0, 0, 0, 0, 0.75f);
   made.molecule->AddAtom("X", nullptr, 0, 1.0f, 1, Radians(90), 0, 0, 1);
   made.molecule->AddAtom("O2", made.secondOxygen, 0, 2.0123457f, 1, Radians(95.5), 2,
                          Radians(-120), 1);
   made.molecule->AddAtom(kAwkwardName, made.firstOxygen, 0, 1.9f, 1, Radians(100), 3,
                          Radians(121.5), 1);
   made.molecule->SetPivotAtomIndex(3);
   made.crystal->AddScatterer(made.molecule);

   made.polyhedron = new ZPolyhedron(OCTAHEDRON, made.crystal, 0.5f, 0.5f, 0.5f, "FeO6", made.iron,
                                     made.firstOxygen, 2.05f, 1, 0.1f, 0.2f, 0.3f);
   made.crystal->AddScatterer(made.polyhedron);

   made.crystal->SetBumpMergeDistance(*made.firstOxygen, *made.firstOxygen, 2.6f);
   made.crystal->SetBumpMergeDistance(*made.firstOxygen, *made.iron, 1.7777777f);
   // Merging between unlike kinds: written with AllowMerge.
   made.crystal->SetBumpMergeDistance(*made.iron, *made.iron, 3.1f, false);

   made.secondCrystal =
       new Crystal(5.4307f, 5.4307f, 5.4307f, Radians(90), Radians(90), Radians(90), "P -1");
   made.secondCrystal->SetName("Si");
   ScatteringPowerAtom* silicon = new ScatteringPowerAtom("Si", "Si", 0.4632f);
   made.secondCrystal->AddScatteringPower(silicon);
   made.secondCrystal->AddScatterer(new Atom(0.125f, 0.125f, 0.125f, "Si1", silicon));

   made.optimizer = new MonteCarloObj(std::string("search & <find>"));
   made.optimizer->GetAlgorithmOption().SetChoice(0);
   made.optimizer->AddRefinableObj(*made.crystal);
   made.optimizer->AddRefinableObj(*made.secondCrystal);
   made.optimizer->AddGetCostFunctionValue(*made.crystal, 0, 0.3f);
   made.optimizer->AddGetCostFunctionValue(*made.secondCrystal, 0, 2.5f);
   return made;
}

// A small real file: one crystal with a power, an atom, a molecule with a
// dummy row and an anti-bump distance, and an optimiser.
inline void MakeSmallEnvironment()
{
   using namespace Quilmore;
   Crystal* crystal = new Crystal(6, 7, 8, Radians(90), Radians(95), Radians(90), "P21/c");
   crystal->SetName("small");
   ScatteringPowerAtom* oxygen = new ScatteringPowerAtom("O", "O", 1.5f);
   crystal->AddScatteringPower(oxygen);
   crystal->AddScatterer(new Atom(0.1f, 0.2f, 0.3f, "O1", oxygen));
   ZScatterer* molecule = new ZScatterer("mol", crystal, 0.5f, 0.5f, 0.5f, 0, 0, 0);
   molecule->AddAtom("Oa", oxygen, 0, 0, 0, 0, 0, 0, 1);
   molecule->AddAtom("X", nullptr, 0, 1.2f, 0, 0, 0, 0, 1);
   crystal->AddScatterer(molecule);
   crystal->SetBumpMergeDistance(*oxygen, *oxygen, 2.5f);
   MonteCarloObj* optimizer = new MonteCarloObj(std::string("run"));
   optimizer->AddRefinableObj(*crystal);
   optimizer->AddGetCostFunctionValue(*crystal, 0, 1);
}
} // namespace QuilmoreTest

#endif
