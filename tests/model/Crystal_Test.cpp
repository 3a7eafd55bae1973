// Crystal construction, options, ownership of scatterers and powers, and
// the order of deletion.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/Crystal.h"
#include "support/NoCrash.h"
#include "support/TempDir.h"
#include "tests/model/CrystalTestHelpers.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Scans by index and returns the first option whose name matches exactly. The result is a
// reference, so use it only while the crystal lives. A missing name throws, which fails the
// calling test instead of handing back some other option.
const RefObjOpt& FindOption(const Crystal& crystal, const std::string& name)
{
   for (long i = 0; i < crystal.GetNbOption(); ++i)
      if (crystal.GetOption(i).GetName() == name) return crystal.GetOption(i);
   throw std::runtime_error("no option " + name);
}

// Goes through the whole list where FindOption stops at the first match, so it can tell an option
// registered twice from one registered once.
long CountOptions(const Crystal& crystal, const std::string& name)
{
   long count = 0;
   for (long i = 0; i < crystal.GetNbOption(); ++i)
      if (crystal.GetOption(i).GetName() == name) ++count;
   return count;
}

// What was destroyed, in order.
std::vector<std::string>& DestructionLog()
{
   // Built on first use and kept until the process ends, so entries from earlier destructions stay
   // in it. A test has to clear it before it compares the contents.
   static std::vector<std::string> log;
   return log;
}

class LoggedPower : public ScatteringPowerAtom
{
public:
   LoggedPower(const std::string& name, const std::string& symbol)
       : ScatteringPowerAtom(name, symbol, 1.0f)
   {
   }
   // A derived destructor body runs before the base destructors, so GetName() can still read the
   // name here.
   ~LoggedPower() override { DestructionLog().push_back("power " + GetName()); }
};

class LoggedAtom : public Atom
{
public:
   LoggedAtom(const std::string& name, const ScatteringPowerAtom* power)
       : Atom(0.1f, 0.2f, 0.3f, name, power)
   {
   }
   ~LoggedAtom() override { DestructionLog().push_back("atom " + GetName()); }
};
} // namespace

TEST(CrystalConstruction, DefaultCrystal)
{
   Crystal crystal;
   // Lengths, then angles in radians: a right angle plus 0.1, 0.2 and 0.3, for example 1.5707963 +
   // 0.1 = 1.6707963. The six values all differ, so two parameters in the wrong order would show.
   const REAL expected[6] = {10, 11, 12, 1.6707963f, 1.7707963f, 1.8707963f};
   for (int i = 0; i < 6; ++i)
      EXPECT_FLOAT_EQ(crystal.LatticePar(i), expected[i]) << i;
   EXPECT_EQ(crystal.GetSpaceGroup().GetName(), "P1");
   EXPECT_EQ(crystal.GetName(), "");
   EXPECT_EQ(crystal.GetClassName(), "Crystal");
   EXPECT_EQ(crystal.GetNbScatterer(), 0);
   EXPECT_EQ(crystal.GetScatteringPowerRegistry().GetNb(), 0);
   EXPECT_EQ(crystal.GetScattererRegistry().GetName(), "List of Crystal Scatterers");
   EXPECT_EQ(crystal.GetScatteringPowerRegistry().GetName(), "List of Crystal ScatteringPowers");
   EXPECT_EQ(FindOption(crystal, "Use Dynamical Occupancy Correction").GetChoice(), 1);
   EXPECT_EQ(FindOption(crystal, "Use Dynamical Occupancy Correction").GetChoiceName(1), "Yes");
   EXPECT_EQ(FindOption(crystal, "Display Enantiomer").GetChoice(), 0);
   EXPECT_EQ(FindOption(crystal, "Display Enantiomer").GetChoiceName(0), "No");
   // The six cell parameters, fixed and limited.
   ASSERT_EQ(crystal.GetNbPar(), 6);
   const char* names[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
   // The count was asserted just above, so a crystal with fewer parameters stops the test before
   // GetPar(i) is called with an index past the end.
   for (long i = 0; i < 6; ++i)
   {
      EXPECT_EQ(crystal.GetPar(i).GetName(), names[i]);
      EXPECT_TRUE(crystal.GetPar(i).IsFixed());
      EXPECT_TRUE(crystal.GetPar(i).IsLimited());
      EXPECT_TRUE(crystal.GetPar(i).GetType()->IsDescendantFromOrSameAs(gpRefParTypeUnitCell));
   }
   EXPECT_EQ(gpRefParTypeUnitCell->GetName(), "Unit Cell");
   EXPECT_TRUE(gpRefParTypeUnitCellAngle->IsDescendantFromOrSameAs(gpRefParTypeCrystal));
}

TEST(CrystalConstruction, RegistersInTheCrystalAndTopRegistriesForItsWholeLife)
{
   // The registries are global and may already list other objects, so the test compares against
   // the counts at the start and not against fixed numbers.
   const long nbCrystal = GetCrystalRegistry().GetNb();
   const long nbTop = GetTopRefinableObjRegistry().GetNb();
   {
      Crystal crystal(5, 6, 7, Radians(90), Radians(100), Radians(90), "P21/c");
      EXPECT_EQ(GetCrystalRegistry().GetNb(), nbCrystal + 1);
      EXPECT_EQ(GetTopRefinableObjRegistry().GetNb(), nbTop + 1);
      EXPECT_EQ(crystal.GetSpaceGroup().GetSpaceGroupNumber(), 14);
      EXPECT_EQ(GetCrystalRegistry().GetName(), "List of all Crystals");
   }
   EXPECT_EQ(GetCrystalRegistry().GetNb(), nbCrystal);
   EXPECT_EQ(GetTopRefinableObjRegistry().GetNb(), nbTop);
}

TEST(CrystalConstruction, RepeatedInitKeepsScatterersAndResetsOptions)
{
   Crystal crystal;
   ScatteringPowerAtom* oxygen = AddPower(crystal, "O", "O");
   AddAtom(crystal, oxygen, 0.1, 0.2, 0.3, "O1");
   // The default choice is 1, so the option is moved to 0 first. Without this step the later check
   // for 1 would pass even if Init left the options alone.
   crystal.SetUseDynPopCorr(0);
   const long nbOption = crystal.GetNbOption();
   crystal.Init(8, 8, 8, Radians(90), Radians(90), Radians(90), "Pm-3m", "cubic");
   EXPECT_EQ(crystal.GetName(), "cubic");
   EXPECT_EQ(crystal.GetSpaceGroup().GetSpaceGroupNumber(), 221);
   EXPECT_EQ(crystal.GetNbScatterer(), 1);
   EXPECT_EQ(crystal.GetScatteringPowerRegistry().GetNb(), 1);
   EXPECT_EQ(crystal.GetNbOption(), nbOption);
   EXPECT_EQ(CountOptions(crystal, "Use Dynamical Occupancy Correction"), 1);
   EXPECT_EQ(FindOption(crystal, "Use Dynamical Occupancy Correction").GetChoice(), 1);
   EXPECT_EQ(FindOption(crystal, "Display Enantiomer").GetChoice(), 0);
   // The same parameter objects, with the cubic used flags.
   EXPECT_EQ(crystal.GetNbPar(), 6);
   // In a cubic cell b and c follow a, and the angles stay at 90 degrees, which leaves the first
   // parameter as the one still used.
   EXPECT_TRUE(crystal.GetPar(0L).IsUsed());
   for (long i = 1; i < 6; ++i)
      EXPECT_FALSE(crystal.GetPar(i).IsUsed()) << i;
}

TEST(CrystalOwnership, AddedObjectsBecomeSubObjectsAndPointBackAtTheCrystal)
{
   Crystal crystal;
   ScatteringPowerAtom* oxygen = AddPower(crystal, "O", "O");
   Atom* atom = AddAtom(crystal, oxygen, 0.1, 0.2, 0.3, "O1");
   EXPECT_EQ(atom->GetCrystal(), &crystal);
   EXPECT_EQ(&crystal.GetScatterer(0), atom);
   EXPECT_NE(crystal.GetSubObjRegistry().Find(*static_cast<RefinableObj*>(atom)), -1);
   EXPECT_NE(crystal.GetSubObjRegistry().Find(*static_cast<RefinableObj*>(oxygen)), -1);
   EXPECT_NE(atom->GetClientRegistry().Find(crystal), -1);
   // Adding twice lists once.
   crystal.AddScatterer(atom);
   crystal.AddScatteringPower(oxygen);
   EXPECT_EQ(crystal.GetNbScatterer(), 1);
   EXPECT_EQ(crystal.GetScatteringPowerRegistry().GetNb(), 1);
}

TEST(CrystalOwnership, RemovingAScattererDeletesItAndRebuildsTheComponents)
{
   Crystal crystal;
   ScatteringPowerAtom* oxygen = AddPower(crystal, "O", "O");
   AddAtom(crystal, oxygen, 0.1, 0.2, 0.3, "O1");
   Atom* second = AddAtom(crystal, oxygen, 0.5, 0.5, 0.5, "O2");
   EXPECT_EQ(crystal.GetScatteringComponentList().GetNbComponent(), 2);
   // Taken before the removal: a drop of one in this global registry shows that the atom was
   // destroyed, not merely taken off the crystal's list. The pointer second must not be used after
   // that.
   const long nbScattererAlive = GetScattererRegistry().GetNb();
   crystal.RemoveScatterer(second);
   EXPECT_EQ(GetScattererRegistry().GetNb(), nbScattererAlive - 1);
   EXPECT_EQ(crystal.GetNbScatterer(), 1);
   EXPECT_EQ(crystal.GetScatteringComponentList().GetNbComponent(), 1);
}

TEST(CrystalOwnership, AScattererAddedWithAnOlderClockJoinsTheComponentList)
{
   Crystal crystal;
   ScatteringPowerAtom* oxygen = AddPower(crystal, "O", "O");
   // Made (and its clock stamped) before the crystal's list is built.
   auto* early = new Atom(0.7f, 0.7f, 0.7f, "early", oxygen);
   AddAtom(crystal, oxygen, 0.1, 0.2, 0.3, "O1");
   // This read builds the list while early is still outside the crystal, so the list is newer than
   // early's clock. A rebuild decided by comparing those two clocks alone would miss the atom
   // added next.
   EXPECT_EQ(crystal.GetScatteringComponentList().GetNbComponent(), 1);
   crystal.AddScatterer(early);
   const ScatteringComponentList& list = crystal.GetScatteringComponentList();
   ASSERT_EQ(list.GetNbComponent(), 2);
   // O1 has x = 0.1, so 0.7 in the second place identifies the component as early.
   EXPECT_FLOAT_EQ(list(1).mX, 0.7f);
}

TEST(CrystalOwnership, APowerInUseIsNotRemoved)
{
   // The refused removal throws a QuilmoreException, which can write an emergency save into the
   // working directory. Declared first, this object is destroyed last, after the crystal.
   const ScopedTempWorkingDir workingDir;
   Crystal crystal;
   ScatteringPowerAtom* oxygen = AddPower(crystal, "O", "O");
   ScatteringPowerAtom* unused = AddPower(crystal, "Cl", "Cl");
   Atom* atom = AddAtom(crystal, oxygen, 0.1, 0.2, 0.3, "O1");
   // Removed, the power would leave its atom dangling: stop at once.
   ASSERT_THROW(crystal.RemoveScatteringPower(oxygen), QuilmoreException);
   // The refusal must leave everything as it was: both powers listed, and the atom and its
   // component still pointing at oxygen.
   EXPECT_EQ(crystal.GetScatteringPowerRegistry().GetNb(), 2);
   EXPECT_EQ(atom->GetScatteringPower(), oxygen);
   EXPECT_EQ(crystal.GetScatteringComponentList()(0).mpScattPow, oxygen);
   // Unused, it goes.
   crystal.RemoveScatteringPower(unused);
   EXPECT_EQ(crystal.GetScatteringPowerRegistry().GetNb(), 1);
   // Once its atom is gone, the other one goes too.
   crystal.RemoveScatterer(atom);
   crystal.RemoveScatteringPower(oxygen);
   EXPECT_EQ(crystal.GetScatteringPowerRegistry().GetNb(), 0);
}

// An atom turned dummy no longer uses its power: the crystal's list must
// say so before the power may go, or the next cost would read it freed.
TEST(CrystalOwnership, AnAtomTurnedDummyReleasesItsPower)
{
   const ScopedTempWorkingDir workingDir;
   Crystal crystal;
   ScatteringPowerAtom* oxygen = AddPower(crystal, "O", "O");
   ScatteringPowerAtom* carbon = AddPower(crystal, "C", "C");
   Atom* atom = AddAtom(crystal, oxygen, 0.1, 0.2, 0.3, "O1");
   AddAtom(crystal, carbon, 0.15, 0.2, 0.3, "C1");
   // The distance is set for carbon with carbon only. O1 and C1 are 0.05 of a 10 A edge apart,
   // that is 0.5 A, yet as an oxygen and carbon pair they cost nothing, hence the 0 expected next.
   crystal.SetBumpMergeDistance(*carbon, *carbon, 1.5f);
   EXPECT_EQ(crystal.GetBumpMergeCostFunction(), 0); // builds the list with oxygen
   // A null power makes the atom a dummy. The new x of 0.4 also shows that the component was
   // refreshed as a whole and not just its power pointer.
   atom->Init(0.4f, 0.5f, 0.6f, "O1", nullptr);
   ASSERT_EQ(crystal.GetScatteringComponentList()(0).mpScattPow, nullptr);
   EXPECT_FLOAT_EQ(crystal.GetScatteringComponentList()(0).mX, 0.4f);
   // This call also tests the step before it: a power still in use is refused with an exception,
   // which would end the test here.
   crystal.RemoveScatteringPower(oxygen);
   ASSERT_NO_CRASH(crystal.GetBumpMergeCostFunction());
   EXPECT_EQ(crystal.GetBumpMergeCostFunction(), 0);
   EXPECT_FLOAT_EQ(crystal.GetScatteringComponentList()(1).mDynPopCorr, 1.0f);
   // Given another power, the atom holds it at once.
   atom->Init(0.2f, 0.2f, 0.3f, "O1", carbon); // 0.5 A from C1
   // Both atoms are now carbon and 0.5 A apart, below the 1.5 A set above, so the cost has to rise
   // above 0.
   EXPECT_EQ(crystal.GetScatteringComponentList()(0).mpScattPow, carbon);
   EXPECT_GT(crystal.GetBumpMergeCostFunction(), 0);
}

// What the crystal does not hold it must not delete: the owner, or the
// caller, would be left with a dangling pointer.
TEST(CrystalOwnership, ObjectsOfAnotherOwnerAreNotRemoved)
{
   const ScopedTempWorkingDir workingDir;
   Crystal crystal;
   // Allocated by hand so that the test can abandon it. A local object would run its destructor on
   // the early return below and delete its atom and power a second time.
   auto* owner = new Crystal;
   ScatteringPowerAtom* ownersPower = AddPower(*owner, "O", "O");
   Atom* ownersAtom = AddAtom(*owner, ownersPower, 0.1, 0.2, 0.3, "O1");
   auto* stray = new Atom(0.5f, 0.5f, 0.5f, "stray", nullptr);
   auto* strayPower = new ScatteringPowerAtom("Fe", "Fe", 1.0f);
   // Counted once all the objects exist and before the first attempt, so any change can only come
   // from the four removals.
   const long nbScatterer = GetScattererRegistry().GetNb();
   const long nbPower = GetScatteringPowerRegistry().GetNb();
   EXPECT_THROW(crystal.RemoveScatterer(ownersAtom), QuilmoreException);
   EXPECT_THROW(crystal.RemoveScatterer(stray), QuilmoreException);
   EXPECT_THROW(crystal.RemoveScatteringPower(ownersPower), QuilmoreException);
   EXPECT_THROW(crystal.RemoveScatteringPower(strayPower), QuilmoreException);
   // The counts are compared before any of the pointers is followed, since reading a deleted
   // object to find out whether it survived would be undefined behaviour.
   if (GetScattererRegistry().GetNb() != nbScatterer ||
       GetScatteringPowerRegistry().GetNb() != nbPower)
   {
      // Deleted: the owner now holds dangling pointers; leave it alone.
      ADD_FAILURE() << "an object that the crystal does not hold was deleted";
      return;
   }
   EXPECT_EQ(owner->GetNbScatterer(), 1);
   EXPECT_EQ(owner->GetScatteringComponentList()(0).mpScattPow, ownersPower);
   // No crystal took these two, so the test deletes them itself. The owner's atom and power go
   // with the owner.
   delete stray;
   delete strayPower;
   delete owner;
}

TEST(CrystalOwnership, DeletionRemovesScatterersBeforeTheirPowers)
{
   // The log outlives a single run of the test, so a repeated run in the same process would
   // otherwise begin with the earlier entries.
   DestructionLog().clear();
   {
      // The inner block ends the crystal's life before the log is read. The crystal takes over the
      // power and both atoms as they are added, so nothing here deletes them.
      auto crystal = std::make_unique<Crystal>();
      auto* power = new LoggedPower("O", "O");
      crystal->AddScatteringPower(power);
      crystal->AddScatterer(new LoggedAtom("O1", power));
      crystal->AddScatterer(new LoggedAtom("O2", power));
   }
   // The atoms go in the order they were added, and the power last, because both atoms point at it
   // until they are destroyed.
   const std::vector<std::string> expected = {"atom O1", "atom O2", "power O"};
   EXPECT_EQ(DestructionLog(), expected);
}
