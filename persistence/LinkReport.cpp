/*
 * Predicts, from the objects in memory, which references by name a load of the saved file would
 * bind to another object or to none, and separately reports names that several loaded objects
 * share. The save check walks the global registries, repeats the reader's rule that the last
 * object of a name wins, and compares the address it finds with the object really referenced. The
 * findings are console lines; no object is changed and no save is stopped. The order in which
 * objects are visited has to match the order of the file, since it decides which one counts as
 * last.
 */
#include "persistence/LinkReport.h"

#include <map>

#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "foundations/Debug.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPower.h"
#include "model/ZScatterer.h"
#include "persistence/XMLElementReader.h"
#include "refinable/GlobalOptimObj.h"

namespace Quilmore
{
namespace
{

// Holds the checks of one save. Each check is handed a "user" text that says who makes the
// reference, so that the warning can be traced to an object by name; the class itself keeps
// nothing but the line prefix, and the checks can run in any order.
class LinkChecker
{
public:
   explicit LinkChecker(const std::string& fileName)
       : mPrefix("XMLQuilFileSaveGlobal(" + fileName + "): ")
   {
   }

   void CheckCrystal(const Crystal& crystal);
   // A data set or phase names its crystal.
   void CheckCrystalOf(const ScatteringData& data, const std::string& user);
   void CheckOptimizer(const OptimizationObj& optimizer,
                       const std::vector<const RefinableObj*>& objectsOfTheFile);

private:
   void CheckPower(const Crystal& crystal, const ScatteringPower* power, const std::string& user);
   void CheckMolecule(const ZScatterer& molecule, const std::string& where);
   void CheckAntiBumpNames(const Crystal& crystal);
   void CheckObject(const RefinableObj& object, const std::string& user,
                    const std::vector<const RefinableObj*>& objectsOfTheFile);
   void Warn(const std::string& line) const { WriteConsoleLine(mPrefix + line); }

   const std::string mPrefix;
};

// Starts with a blank and is empty without a crystal, so that callers can append it straight after
// a quoted name.
std::string CrystalOf(const Scatterer& scatterer)
{
   return scatterer.GetCrystal() != nullptr
              ? " (crystal " + QuotedName(scatterer.GetCrystal()->GetName()) + ")"
              : "";
}

// Compares addresses, not names: a crystal with two powers "Fe" resolves "Fe" to the second, so an
// atom that uses the first is reported and one that uses the second is not. A null power is a
// dummy atom's, for which no name is written.
void LinkChecker::CheckPower(const Crystal& crystal, const ScatteringPower* power,
                             const std::string& user)
{
   if (power == nullptr) return;
   const ScatteringPower* found =
       FindLastNamed(crystal.GetScatteringPowerRegistry(), power->GetName());
   // Past this point the name leads elsewhere: either to another power of this crystal, or to
   // none, as when the power in use belongs to a different crystal.
   if (found == power) return;
   Warn(user + " uses the scattering power " + QuotedName(power->GetName()) +
        (found != nullptr ? ", but a load will take the later power of that name"
                          : ", which is not the crystal's: a load will not find it"));
}

// A row's references are looked up among the rows read so far, the row
// itself included; the pivot among all rows.
void LinkChecker::CheckMolecule(const ZScatterer& molecule, const std::string& where)
{
   const ObjRegistry<ZAtom>& rows = molecule.GetZAtomRegistry();
   const char* const attributes[3] = {"BondAtom", "AngleAtom", "DihedAtom"};
   // Grows with the loop, so at row n it holds what a reader would know after n + 1 rows. Once the
   // loop ends it covers the whole molecule, which is what the pivot check below needs.
   std::map<std::string, long> lastRowOfName;
   for (long n = 0; n < rows.GetNb(); ++n)
   {
      const ZAtom& row = rows.GetObj(n);
      // Entered before the row's own references are checked, because a row may refer to itself. A
      // later row of the same name overwrites the earlier one, which gives the "last wins" rule.
      lastRowOfName[row.GetName()] = n;
      const std::string user = "row " + QuotedName(row.GetName()) + " of " + where;
      // Powers are looked up in a crystal's registry, so a molecule without a crystal has its row
      // references checked but not its powers.
      if (molecule.GetCrystal() != nullptr)
         CheckPower(*molecule.GetCrystal(), row.GetScatteringPower(), user);
      const long references[3] = {row.GetZBondAtom(), row.GetZAngleAtom(),
                                  row.GetZDihedralAngleAtom()};
      for (int r = 0; r < 3; ++r)
      {
         const long k = references[r];
         // Tested before GetObj(k) is called with it. The index itself is printed, as there is no
         // row whose name could be given.
         if (k < 0 || k >= rows.GetNb())
         {
            Warn(user + ": " + attributes[r] + " is row " + std::to_string(k) +
                 ", which the molecule does not have");
            continue;
         }
         const std::string& name = rows.GetObj(k).GetName();
         const auto found = lastRowOfName.find(name);
         // With rows C, H, H (0, 1, 2), a fourth row bonded to row 1 looks up "H", gets 2 and is
         // reported; bonded to row 2 it passes. If row 0 refers to row 1, "H" is not in the map
         // yet, and the message says that no row will be found.
         if (found != lastRowOfName.end() && found->second == k) continue;
         Warn(user + ": " + attributes[r] + " names the row " + QuotedName(name) +
              ", but a load will take " +
              (found != lastRowOfName.end() ? "a later row of that name"
                                            : "no row (it comes later)"));
      }
   }
   const long pivot = molecule.GetPivotAtomIndex();
   // The range test comes first and guards both GetObj and the map lookup. With a valid pivot the
   // name is already in the map, so operator[] adds no entry.
   if (pivot >= 0 && pivot < rows.GetNb() && lastRowOfName[rows.GetObj(pivot).GetName()] != pivot)
      Warn("the pivot of " + where + " is the row " + QuotedName(rows.GetObj(pivot).GetName()) +
           ", but a load will take the later row of that name");
}

// Each kind is written under the name of its first power; a load finds the
// last power of that name, whose kind must be the same.
void LinkChecker::CheckAntiBumpNames(const Crystal& crystal)
{
   // An empty table means that no distances are written, so there are no names to check.
   const QuilMatrix<REAL>& squared = crystal.GetBumpMergeDistanceTable();
   if (squared.elementCount() == 0) return;
   const long nbKind = squared.rowCount();
   const std::vector<const ScatteringPower*> powers = FirstPowerOfEachKind(crystal, nbKind);
   for (long kind = 0; kind < nbKind; ++kind)
   {
      if (powers[kind] == nullptr) continue;
      // A kind's name matters only if it appears in an element. The whole row of the table is
      // scanned, since the writer puts the smaller kind first and this kind may be on either side
      // of a pair. The threshold and the null test are the writer's own; if they differed,
      // warnings would concern names that are not in the file.
      bool isWritten = false;
      for (long other = 0; other < nbKind && !isWritten; ++other)
         isWritten = powers[other] != nullptr && static_cast<double>(squared(kind, other)) >
                                                     kSmallestWrittenSquaredAntiBumpDistance;
      if (!isWritten) continue;
      // Cannot be null: powers[kind] comes from this same registry, so the search meets at least
      // that power.
      const ScatteringPower* found =
          FindLastNamed(crystal.GetScatteringPowerRegistry(), powers[kind]->GetName());
      // Kinds are compared here, not addresses, because a distance belongs to a pair of kinds. If
      // "Fe" of kind 0 is followed by another "Fe" of kind 0, the distance still lands in the
      // right place; if the later one is of kind 2, it would be set for kind 2 and is reported.
      if (found->GetDynPopCorrIndex() == kind) continue;
      Warn("the anti-bump distances of crystal " + QuotedName(crystal.GetName()) +
           " name the scattering power " + QuotedName(powers[kind]->GetName()) +
           ", but a load will take the later power of that name, of another kind");
   }
}

// The class name only chooses the word used in the message; the casts decide which checks run. A
// scatterer that is neither an Atom nor a ZScatterer gets no check.
void LinkChecker::CheckCrystal(const Crystal& crystal)
{
   const ObjRegistry<Scatterer>& scatterers = crystal.GetScattererRegistry();
   for (long i = 0; i < scatterers.GetNb(); ++i)
   {
      const Scatterer& scatterer = scatterers.GetObj(i);
      const std::string where = scatterer.GetClassName() == "Atom" ? "atom " : "molecule ";
      const std::string user = where + QuotedName(scatterer.GetName()) + CrystalOf(scatterer);
      if (const Atom* atom = dynamic_cast<const Atom*>(&scatterer))
         CheckPower(crystal, atom->GetScatteringPower(), user);
      if (const ZScatterer* molecule = dynamic_cast<const ZScatterer*>(&scatterer))
         CheckMolecule(*molecule, user);
   }
   CheckAntiBumpNames(crystal);
}

// All crystals are written before any data, so every one of them exists when this name is read,
// and the last of the name is taken even if the data used an earlier one. Data without a crystal
// name none.
void LinkChecker::CheckCrystalOf(const ScatteringData& data, const std::string& user)
{
   if (!data.HasCrystal()) return;
   const Crystal& crystal = data.GetCrystal();
   if (FindLastNamed(GetCrystalRegistry(), crystal.GetName()) == &crystal) return;
   Warn(user + " uses the crystal " + QuotedName(crystal.GetName()) +
        ", but a load will take the later crystal of that name");
}

// The optimiser's objects are looked up by name and class among all the
// objects that exist when its element is read: those of the file before it.
void LinkChecker::CheckObject(const RefinableObj& object, const std::string& user,
                              const std::vector<const RefinableObj*>& objectsOfTheFile)
{
   const RefinableObj* found = nullptr;
   // Runs to the end without stopping at a match, so that the last candidate wins. The class has
   // to match too: a crystal and a powder pattern that share a name are not confused.
   for (const RefinableObj* candidate : objectsOfTheFile)
      if (candidate->GetName() == object.GetName() &&
          candidate->GetClassName() == object.GetClassName())
         found = candidate;
   if (found == &object) return;
   Warn(user + " names the " + object.GetClassName() + " " + QuotedName(object.GetName()) +
        (found != nullptr ? ", but a load will take a later object of that name and class"
                          : ", which the file does not hold: a load will not find it"));
}

// Refined objects and cost functions are separate references, each checked by itself; an object in
// both lists can give two lines, the second marked as a cost function.
void LinkChecker::CheckOptimizer(const OptimizationObj& optimizer,
                                 const std::vector<const RefinableObj*>& objectsOfTheFile)
{
   const std::string user = "optimizer " + QuotedName(optimizer.GetName());
   const ObjRegistry<RefinableObj>& refined = optimizer.GetRefinedObjList();
   for (long i = 0; i < refined.GetNb(); ++i)
      CheckObject(refined.GetObj(i), user, objectsOfTheFile);
   for (unsigned int i = 0; i < optimizer.GetNbCostFunction(); ++i)
      CheckObject(optimizer.GetCostFunctionObj(i), user + " (cost function)", objectsOfTheFile);
}

// The objects a load of the file makes, in the order it makes them.
std::vector<const RefinableObj*> ObjectsOfTheFile()
{
   std::vector<const RefinableObj*> objects;
   const ObjRegistry<Crystal>& crystals = GetCrystalRegistry();
   for (long c = 0; c < crystals.GetNb(); ++c)
   {
      const Crystal& crystal = crystals.GetObj(c);
      objects.push_back(&crystal);
      const ObjRegistry<ScatteringPower>& powers = crystal.GetScatteringPowerRegistry();
      for (long i = 0; i < powers.GetNb(); ++i)
         objects.push_back(&powers.GetObj(i));
      const ObjRegistry<Scatterer>& scatterers = crystal.GetScattererRegistry();
      for (long i = 0; i < scatterers.GetNb(); ++i)
         objects.push_back(&scatterers.GetObj(i));
   }
   const ObjRegistry<DiffractionDataSingleCrystal>& dataSets =
       GetDiffractionDataSingleCrystalRegistry();
   for (long d = 0; d < dataSets.GetNb(); ++d)
   {
      objects.push_back(&dataSets.GetObj(d));
      objects.push_back(&dataSets.GetObj(d).GetRadiation());
   }
   const ObjRegistry<PowderPattern>& patterns = GetPowderPatternRegistry();
   for (long p = 0; p < patterns.GetNb(); ++p)
   {
      const PowderPattern& pattern = patterns.GetObj(p);
      objects.push_back(&pattern);
      objects.push_back(&pattern.GetRadiation());
      for (long i = 0; i < pattern.GetNbPowderPatternComponent(); ++i)
      {
         const PowderPatternComponent& component = pattern.GetPowderPatternComponent(i);
         objects.push_back(&component);
         // Only a crystalline phase has a texture object; other components are listed alone.
         if (const auto* phase = dynamic_cast<const PowderPatternDiffraction*>(&component))
            objects.push_back(&phase->GetTexture());
      }
   }
   return objects;
}

// The crystals that the data sets and the patterns' phases name.
void CheckCrystalsOfTheData(LinkChecker& checker)
{
   const ObjRegistry<DiffractionDataSingleCrystal>& dataSets =
       GetDiffractionDataSingleCrystalRegistry();
   for (long d = 0; d < dataSets.GetNb(); ++d)
      checker.CheckCrystalOf(dataSets.GetObj(d),
                             "single-crystal data " + QuotedName(dataSets.GetObj(d).GetName()));
   const ObjRegistry<PowderPattern>& patterns = GetPowderPatternRegistry();
   for (long p = 0; p < patterns.GetNb(); ++p)
   {
      const PowderPattern& pattern = patterns.GetObj(p);
      for (long i = 0; i < pattern.GetNbPowderPatternComponent(); ++i)
         if (const auto* phase = dynamic_cast<const PowderPatternDiffraction*>(
                 &pattern.GetPowderPatternComponent(i)))
            checker.CheckCrystalOf(*phase, "crystalline phase " + QuotedName(phase->GetName()) +
                                               " of powder pattern " +
                                               QuotedName(pattern.GetName()));
   }
}

// One line per name that more than one of the objects bears.
template <class Objects, class NameOf>
void ReportRepeatedNames(const Objects& objects, NameOf nameOf, const std::string& what)
{
   std::map<std::string, long> count;
   for (const auto& object : objects)
      ++count[nameOf(object)];
   for (const auto& entry : count)
      if (entry.second > 1)
         WriteConsoleLine(what + ": " + std::to_string(entry.second) + " are named " +
                          QuotedName(entry.first) +
                          "; a reference to that name finds the last of them");
}

template <class T> std::vector<const T*> ObjectsOf(const ObjRegistry<T>& registry)
{
   std::vector<const T*> objects;
   for (long i = 0; i < registry.GetNb(); ++i)
      objects.push_back(&registry.GetObj(i));
   return objects;
}
} // namespace

// The result is indexed by kind and has nbKind entries, null where no power has that kind. Powers
// of kinds 0, 1, 0 with nbKind 3 give the first power, the second and null, so callers must test
// for null. The writer of anti-bump distances and the check above both take their names from here,
// which keeps them in agreement.
std::vector<const ScatteringPower*> FirstPowerOfEachKind(const Crystal& crystal, const long nbKind)
{
   std::vector<const ScatteringPower*> powers(static_cast<std::size_t>(nbKind), nullptr);
   const ObjRegistry<ScatteringPower>& registry = crystal.GetScatteringPowerRegistry();
   for (long i = 0; i < registry.GetNb(); ++i)
   {
      const long kind = registry.GetObj(i).GetDynPopCorrIndex();
      // The bounds test protects the index: a power whose kind lies outside the table is skipped.
      // The null test keeps the first power of a kind.
      if (kind >= 0 && kind < nbKind && powers[kind] == nullptr) powers[kind] = &registry.GetObj(i);
   }
   return powers;
}

// Has to run on the same state of the registries that is then written, or its predictions do not
// fit the file.
void ReportLinksThatWillNotResolve(const std::string& fileName)
{
   LinkChecker checker(fileName);
   const ObjRegistry<Crystal>& crystals = GetCrystalRegistry();
   for (long i = 0; i < crystals.GetNb(); ++i)
      checker.CheckCrystal(crystals.GetObj(i));
   CheckCrystalsOfTheData(checker);
   const ObjRegistry<OptimizationObj>& optimizers = GetOptimizationObjRegistry();
   // The list of all objects serves the optimisers alone, so it is not built without one, and it
   // is built once for all of them.
   if (optimizers.GetNb() == 0) return;
   const std::vector<const RefinableObj*> objectsOfTheFile = ObjectsOfTheFile();
   for (long i = 0; i < optimizers.GetNb(); ++i)
      checker.CheckOptimizer(optimizers.GetObj(i), objectsOfTheFile);
}

// Looks at the loaded objects only, not at those already in memory. Each name is counted within
// the scope where it is looked up: powers per crystal and rows per molecule, so two crystals may
// each have an "Fe" without a line being printed.
void ReportNamesBorneTwice(const TopLevelObjects& loaded, const std::string& fileName)
{
   const std::string prefix = "XMLQuilFileLoadAllObject(" + fileName + "): ";
   // Generic, because it is applied to pointers of several classes; the explicit return type hands
   // back a reference where a plain lambda would copy the string.
   const auto nameOf = [](const auto* object) -> const std::string& { return object->GetName(); };
   ReportRepeatedNames(loaded.crystals, nameOf, prefix + "crystals");
   ReportRepeatedNames(loaded.singleCrystalData, nameOf, prefix + "single-crystal data sets");
   ReportRepeatedNames(loaded.powderPatterns, nameOf, prefix + "powder patterns");
   for (const Crystal* crystal : loaded.crystals)
   {
      const std::string ofCrystal = " of crystal " + QuotedName(crystal->GetName());
      ReportRepeatedNames(ObjectsOf(crystal->GetScatteringPowerRegistry()), nameOf,
                          prefix + "scattering powers" + ofCrystal);
      const ObjRegistry<Scatterer>& scatterers = crystal->GetScattererRegistry();
      for (long i = 0; i < scatterers.GetNb(); ++i)
         if (const ZScatterer* molecule = dynamic_cast<const ZScatterer*>(&scatterers.GetObj(i)))
            ReportRepeatedNames(ObjectsOf(molecule->GetZAtomRegistry()), nameOf,
                                prefix + "rows of molecule " + QuotedName(molecule->GetName()) +
                                    ofCrystal);
   }
}
} // namespace Quilmore
