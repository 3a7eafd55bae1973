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
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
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

// The top-level objects made from now on, in registry order; they are
// deleted at the end of the scope (optimisers first: they name the others;
// crystals last: the data name them).
class ScopedObjectsMadeHere
{
public:
   ScopedObjectsMadeHere()
       : mCrystalsBefore(AddressesIn(Quilmore::GetCrystalRegistry())),
         mSingleCrystalDataBefore(AddressesIn(Quilmore::GetDiffractionDataSingleCrystalRegistry())),
         mPowderPatternsBefore(AddressesIn(Quilmore::GetPowderPatternRegistry())),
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
   std::vector<Quilmore::DiffractionDataSingleCrystal*> SingleCrystalData() const
   {
      return NewIn(Quilmore::GetDiffractionDataSingleCrystalRegistry(), mSingleCrystalDataBefore);
   }
   std::vector<Quilmore::PowderPattern*> PowderPatterns() const
   {
      return NewIn(Quilmore::GetPowderPatternRegistry(), mPowderPatternsBefore);
   }
   std::vector<Quilmore::OptimizationObj*> Optimizers() const
   {
      return NewIn(Quilmore::GetOptimizationObjRegistry(), mOptimizersBefore);
   }
   void DeleteAll()
   {
      for (Quilmore::OptimizationObj* optimizer : Optimizers())
         delete optimizer;
      for (Quilmore::PowderPattern* pattern : PowderPatterns())
         delete pattern;
      for (Quilmore::DiffractionDataSingleCrystal* data : SingleCrystalData())
         delete data;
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
   std::set<const void*> mSingleCrystalDataBefore;
   std::set<const void*> mPowderPatternsBefore;
   std::set<const void*> mOptimizersBefore;
};

inline REAL Radians(double degrees)
{
   return static_cast<REAL>(degrees * 3.14159265358979323846 / 180.0);
}

// The object's parameter of that name (the test fails at the throw when
// there is none).
inline Quilmore::RefinablePar& ParNamed(Quilmore::RefinableObj& object, const std::string& name)
{
   for (long i = 0; i < object.GetNbPar(); ++i)
      if (object.GetPar(i).GetName() == name) return object.GetPar(i);
   throw std::runtime_error(object.GetName() + " has no parameter " + name);
}
inline const Quilmore::RefinablePar& ParNamed(const Quilmore::RefinableObj& object,
                                              const std::string& name)
{
   return ParNamed(const_cast<Quilmore::RefinableObj&>(object), name);
}

// The single-crystal data of a crystal: nbReflection reflections with
// observed values of more than 6 digits, sorted by sin(theta)/lambda as an
// import leaves them.
inline Quilmore::DiffractionDataSingleCrystal* MakeSingleCrystalData(Quilmore::Crystal& crystal,
                                                                     long nbReflection)
{
   using namespace Quilmore;
   DiffractionDataSingleCrystal* data = new DiffractionDataSingleCrystal(crystal);
   QuilVector<long> h(nbReflection), k(nbReflection), l(nbReflection);
   QuilVector<REAL> iobs(nbReflection), sigma(nbReflection), weight(nbReflection);
   long n = 0;
   for (long hh = 0; n < nbReflection; ++hh)
      for (long kk = -4; kk <= 4 && n < nbReflection; ++kk)
         for (long ll = -3; ll <= 3 && n < nbReflection; ++ll)
         {
            if (hh == 0 && kk == 0 && ll == 0) continue;
            h(n) = hh;
            k(n) = kk;
            l(n) = ll;
            iobs(n) = 1234567.0f * static_cast<REAL>((n * 37) % 101 + 1) / 101;
            sigma(n) = 1.0f + static_cast<REAL>(n % 7) / 3;
            weight(n) = 1 / (sigma(n) * sigma(n));
            ++n;
         }
   data->SetHklIobs(h, k, l, iobs, sigma);
   data->SetWeight(weight);
   data->SortReflectionByTheta(-1);
   return data;
}

// A pattern of nbPoint points from 5 degrees with a step of 1/60 degree
// (which 6 digits cannot hold), counts above 999 999 among them.
inline void FillPowderPattern(Quilmore::PowderPattern& pattern, long nbPoint)
{
   using namespace Quilmore;
   pattern.SetPowderPatternPar(Radians(5), static_cast<REAL>(3.14159265358979323846 / 180 / 60),
                               static_cast<unsigned long>(nbPoint));
   QuilVector<REAL> obs(nbPoint);
   for (long i = 0; i < nbPoint; ++i)
      obs(i) = 100.5f + static_cast<REAL>((i * 7919) % 1000) * 1234.567f;
   pattern.SetPowderPatternObs(obs);
}

// A background read from points in degrees, as an import gives them.
inline Quilmore::PowderPatternBackground* MakeBackground(const std::string& points)
{
   Quilmore::PowderPatternBackground* background = new Quilmore::PowderPatternBackground();
   std::istringstream is(points);
   background->ImportUserBackground(is, "points");
   return background;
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
   Quilmore::DiffractionDataSingleCrystal* singleCrystalData; // 250 reflections, neutrons
   Quilmore::PowderPattern* powderPattern;                    // tube with ratio 0.3, 1000 points
   Quilmore::PowderPatternBackground* background;             // spline, mixed fixed flags
   Quilmore::PowderPatternDiffraction* phase;                 // two texture phases, scale 2.5
   Quilmore::PowderPattern* patternWithoutData;               // no point, no step
   Quilmore::PowderPatternDiffraction* phaseWithoutCrystal;   // its only component
   Quilmore::MonteCarloObj* optimizer;
};

// The diffraction objects of the environment: a single-crystal data set, a
// powder pattern with a background and a phase, and a pattern without data
// whose phase has no crystal.
inline void AddDiffractionObjects(EveryKindOfObject& made)
{
   using namespace Quilmore;
   made.singleCrystalData = MakeSingleCrystalData(*made.crystal, 250);
   made.singleCrystalData->SetName("data & <hkl>");
   made.singleCrystalData->SetRadiationType(RADIATION_NEUTRON);
   made.singleCrystalData->SetWavelength(1.2345678f);
   made.singleCrystalData->GetOption(0).SetChoice(1); // twinning
   ParNamed(*made.singleCrystalData, "Global Biso").SetValue(0.2512345f);
   made.singleCrystalData->SetMaxSinThetaOvLambda(0.8123457f);

   made.powderPattern = new PowderPattern();
   made.powderPattern->SetName(kAwkwardName);
   made.powderPattern->SetWavelength("Cu", 0.3f);
   made.powderPattern->GetRadiation().SetLinearPolarRate(0.95f);
   made.powderPattern->SetMaxSinThetaOvLambda(0.45f);
   ParNamed(*made.powderPattern, "2Theta0").SetValue(Radians(0.0123456));
   ParNamed(*made.powderPattern, "2Theta0").SetIsFixed(false);
   FillPowderPattern(*made.powderPattern, 1000);
   // Added out of order: the pattern sorts them by their start.
   made.powderPattern->Add2ThetaExcludedRegion(Radians(20.2), Radians(21.8));
   made.powderPattern->Add2ThetaExcludedRegion(Radians(5), Radians(5.5));

   made.background = MakeBackground("5 100\n10.05 250.25\n15.5 180\n20 1234567.5\n25.1 90\n");
   made.background->SetName("bg");
   made.background->SetInterpolationType(BACKGROUND_SPLINE);
   made.background->GetPar(1L).SetIsFixed(false);
   made.background->GetPar(3L).SetIsFixed(false);
   made.powderPattern->AddPowderPatternComponent(made.background);

   made.phase = new PowderPatternDiffraction();
   made.phase->SetName("phase \"one\"");
   made.phase->SetCrystal(*made.crystal);
   made.phase->SetIgnoreImagScattFact(false);
   made.phase->GetProfileTypeOption().SetChoice(PROFILE_GAUSSIAN);
   ParNamed(*made.phase, "U").SetValue(1.2e-6f);
   ParNamed(*made.phase, "W").SetIsFixed(false);
   ParNamed(*made.phase, "Eta1").SetValue(-0.5f);
   made.phase->GetTexture().AddPhase(0.3f, 1.2345678f, 0, 0, 1);
   made.phase->GetTexture().AddPhase(0.2f, 0.8f, 1, 1, 0);
   made.phase->GetTexture().GetPhasePar(1, 1).SetIsFixed(false);
   made.powderPattern->AddPowderPatternComponent(made.phase);
   ParNamed(*made.powderPattern, "Scale_" + made.phase->GetName()).SetValue(2.5f);

   // As "New PowderPattern" and "Add Crystalline Phase" leave them.
   made.patternWithoutData = new PowderPattern();
   made.patternWithoutData->SetName("Change Me!");
   made.phaseWithoutCrystal = new PowderPatternDiffraction();
   made.phaseWithoutCrystal->SetName("no crystal yet");
   made.patternWithoutData->AddPowderPatternComponent(made.phaseWithoutCrystal);
}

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

   AddDiffractionObjects(made);

   made.optimizer = new MonteCarloObj(std::string("search & <find>"));
   made.optimizer->GetAlgorithmOption().SetChoice(0);
   made.optimizer->AddRefinableObj(*made.crystal);
   made.optimizer->AddRefinableObj(*made.secondCrystal);
   made.optimizer->AddRefinableObj(*made.powderPattern);
   made.optimizer->AddGetCostFunctionValue(*made.crystal, 0, 0.3f);
   made.optimizer->AddGetCostFunctionValue(*made.secondCrystal, 0, 2.5f);
   made.optimizer->AddGetCostFunctionValue(*made.powderPattern, 1, 1.5f);
   made.optimizer->AddGetCostFunctionValue(*made.singleCrystalData, 0, 0.75f);
   return made;
}

// A small real file: one crystal with a power, an atom, a molecule with a
// dummy row and an anti-bump distance, single-crystal data of 3
// reflections, a pattern of 4 points with a background and a textured
// phase, and an optimiser.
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
   DiffractionDataSingleCrystal* data = MakeSingleCrystalData(*crystal, 3);
   data->SetName("hkl");
   PowderPattern* pattern = new PowderPattern();
   pattern->SetName("pattern");
   pattern->SetWavelength("Cu", 0.5f);
   FillPowderPattern(*pattern, 4);
   pattern->Add2ThetaExcludedRegion(Radians(5), Radians(5.02));
   PowderPatternBackground* background = MakeBackground("5 10\n6 12\n");
   background->SetName("bg");
   pattern->AddPowderPatternComponent(background);
   PowderPatternDiffraction* phase = new PowderPatternDiffraction();
   phase->SetName("phase");
   phase->SetCrystal(*crystal);
   phase->GetTexture().AddPhase(0.5f, 1.5f, 0, 0, 1);
   pattern->AddPowderPatternComponent(phase);
   MonteCarloObj* optimizer = new MonteCarloObj(std::string("run"));
   optimizer->AddRefinableObj(*crystal);
   optimizer->AddRefinableObj(*pattern);
   optimizer->AddGetCostFunctionValue(*crystal, 0, 1);
   optimizer->AddGetCostFunctionValue(*pattern, 0, 1);
}
} // namespace QuilmoreTest

#endif
