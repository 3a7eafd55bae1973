// The atom: parameters, component, print line, gene groups, copies, dummy
// atoms and its client registration with its power.
#include "model/Atom.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundations/QuilmoreException.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/ModelParameterChecks.h"
#include "tests/support/NoCrash.h"
#include "tests/support/RecordingPeerFactory.h"
#include "tests/support/TempDir.h"

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;

namespace
{
// An index of 0 or more counts as registered, so an atom in first place, at index 0, is still a
// client.
bool IsClientOf(const Atom& atom, const ScatteringPower& power)
{
   return power.GetClientRegistry().Find(atom) >= 0;
}

std::string PrintedLine(const Atom& atom)
{
   // The capture must start before Print runs. Only the first line is returned, so anything
   // printed after it goes unchecked.
   CaptureStdout console;
   atom.Print();
   return console.linesWithoutTracker().at(0);
}
} // namespace

TEST(Atom, ParametersAndComponentOfAnAtom)
{
   // The power is declared before the atom that points to it. Locals are destroyed in reverse
   // order, so the atom goes first and can still reach its power.
   ScatteringPowerAtom oxygen("O", "O", 1.0f);
   Atom atom(0.1f, 0.2f, 0.3f, "O1", &oxygen);
   EXPECT_FALSE(atom.IsDummy());
   EXPECT_EQ(atom.GetScatteringPower(), &oxygen);
   EXPECT_FLOAT_EQ(atom.GetOccupancy(), 1.0f);
   EXPECT_EQ(atom.GetClassName(), "Atom");
   EXPECT_EQ(atom.GetNbComponent(), 1);
   EXPECT_EQ(atom.GetComponentName(0), "O1");
   EXPECT_FLOAT_EQ(atom.GetRadius(), 0.66f);
   ASSERT_EQ(atom.GetNbPar(), 4);
   // Both tables follow the parameter index. The occupancy's name is the atom's own name with
   // "occup" appended, so "O1" gives "O1occup".
   const char* names[4] = {"x", "y", "z", "O1occup"};
   const RefParType* types[4] = {gpRefParTypeTranslationAlongX, gpRefParTypeTranslationAlongY,
                                 gpRefParTypeTranslationAlongZ, gpRefParTypeOccupancy};
   for (int i = 0; i < 4; ++i)
   {
      const RefinablePar& par = atom.GetPar(i);
      EXPECT_EQ(par.GetName(), names[i]);
      EXPECT_EQ(par.GetType(), types[i]);
      EXPECT_TRUE(par.IsUsed());
      EXPECT_FLOAT_EQ(par.GetDerivStep(), 1e-5f);
      EXPECT_EQ(par.GetDerivStepModel(), REFPAR_DERIV_STEP_ABSOLUTE);
      EXPECT_FLOAT_EQ(par.GetHumanScale(), 1.f);
      // This compares addresses, not times: each parameter must refer to the clock object of this
      // very atom.
      EXPECT_EQ(par.GetClock(), &atom.GetClockScatterer()) << names[i];
      // Indices 0 to 2 are x, y and z, which are free, periodic and without limits. Index 3 is the
      // occupancy, fixed and limited to 0.01..1, with its own step of 0.2 and sigma of 0.1.
      const bool isCoordinate = i < 3;
      EXPECT_EQ(par.IsLimited(), !isCoordinate);
      EXPECT_EQ(par.IsFixed(), !isCoordinate);
      EXPECT_EQ(par.IsPeriodic(), isCoordinate);
      EXPECT_FLOAT_EQ(par.GetMin(), isCoordinate ? 0.f : 0.01f);
      EXPECT_FLOAT_EQ(par.GetMax(), 1.f);
      EXPECT_FLOAT_EQ(par.GetGlobalOptimStep(), isCoordinate ? 0.01f : 0.2f);
      EXPECT_FLOAT_EQ(par.GetSigma(), isCoordinate ? 1.f : 0.1f);
   }
   EXPECT_FLOAT_EQ(atom.GetPar(0).GetPeriod(), 1.f);

   // Taken by value: a reference would follow the atom's clock, and the comparison after SetZ
   // could then never see a difference.
   const RefinableObjClock before = atom.GetClockScatterer();
   const ScatteringComponentList& list = atom.GetScatteringComponentList();
   ASSERT_EQ(list.GetNbComponent(), 1);
   EXPECT_FLOAT_EQ(list(0).mX, 0.1f);
   EXPECT_FLOAT_EQ(list(0).mY, 0.2f);
   EXPECT_FLOAT_EQ(list(0).mZ, 0.3f);
   EXPECT_FLOAT_EQ(list(0).mOccupancy, 1.f);
   EXPECT_EQ(list(0).mpScattPow, &oxygen);
   // Moving a coordinate clicks the scatterer clock and reaches the component.
   atom.SetZ(0.9f);
   EXPECT_TRUE(atom.GetClockScatterer() > before);
   EXPECT_FLOAT_EQ(atom.GetScatteringComponentList()(0).mZ, 0.9f);
}

TEST(Atom, DefaultAtomIsADummyWithCoordinatesOnly)
{
   Atom atom;
   EXPECT_TRUE(atom.IsDummy());
   EXPECT_EQ(atom.GetScatteringPower(), nullptr);
   // The default atom keeps an occupancy of 1 although it has no power, unlike an atom built with
   // a name and a null power, which gets 0.
   EXPECT_FLOAT_EQ(atom.GetOccupancy(), 1.f);
   EXPECT_FLOAT_EQ(atom.GetRadius(), 0.5f);
   // Without a power there is no occupancy parameter, so the last valid index is 2. ASSERT stops
   // the test here, before GetPar(2) is called on a shorter list.
   ASSERT_EQ(atom.GetNbPar(), 3);
   EXPECT_EQ(atom.GetPar(2).GetName(), "z");
   EXPECT_EQ(atom.GetScatteringComponentList()(0).mpScattPow, nullptr);
}

TEST(Atom, DummyAtomFromPositionAndNameStillHasCoordinates)
{
   Atom atom(0.25f, 0.5f, 0.75f, "ghost", nullptr);
   EXPECT_TRUE(atom.IsDummy());
   EXPECT_FLOAT_EQ(atom.GetOccupancy(), 0.f);
   ASSERT_EQ(atom.GetNbPar(), 3);
   atom.SetX(0.5f);
   EXPECT_FLOAT_EQ(atom.GetX(), 0.5f);
}

TEST(Atom, InitWithoutPowerKeepsTheParameters)
{
   ScatteringPowerAtom oxygen("O", "O", 1.0f);
   Atom atom(0.1f, 0.2f, 0.3f, "O1", &oxygen);
   // The occupancy of 0.8 passed here is dropped: with a null power the atom ends up at 0.
   atom.Init(0.4f, 0.5f, 0.6f, "O1", nullptr, 0.8f);
   EXPECT_TRUE(atom.IsDummy());
   EXPECT_FLOAT_EQ(atom.GetOccupancy(), 0.f);
   // The occupancy parameter made with the first power stays, whereas an atom built as a dummy has
   // three parameters. IsDummy therefore does not tell how many parameters there are.
   EXPECT_EQ(atom.GetNbPar(), 4);
   EXPECT_FLOAT_EQ(atom.GetX(), 0.4f);
   EXPECT_FALSE(IsClientOf(atom, oxygen));
}

TEST(Atom, PrintLine)
{
   ScatteringPowerAtom oxygen("O", "O", 1.0f);
   Atom atom(0.1f, 0.2f, 0.3f, "O1", &oxygen);
   // The whole line is compared, padding and trailing space included. The power's name fills 4
   // characters and the atom's name 16, and the numbers have four decimals.
   EXPECT_EQ(PrintedLine(atom),
             "Atom (O   ) :O1               at :     0.1000     0.2000     0.3000 "
             ", Biso=    1.0000 , Popu=    1.0000 ");
   Atom dummy(0.f, 0.5f, 1.f, "ghost", nullptr);
   // A dummy has no power to take a name or Biso from, so "-" stands in for the name and " DUMMY!
   // " replaces both Biso and Popu.
   EXPECT_EQ(PrintedLine(dummy),
             "Atom (-   ) :ghost            at :     0.0000     0.5000     1.0000 "
             " DUMMY! ");
}

TEST(Atom, GeneGroupsMoveXYZTogetherAndTheOccupancyAlone)
{
   ScatteringPowerAtom oxygen("O", "O", 1.0f);
   Atom atom(0.1f, 0.2f, 0.3f, "O1", &oxygen);
   const auto list = QuilmoreTest::BorrowedParameterList({&atom});
   QuilVector<unsigned int> groups(list->GetNbPar());
   // Group numbers start at 1 here, so a parameter that received no group would still show 0.
   groups = 0;
   unsigned int first = 1;
   // The last argument goes in as the next free group number and comes back advanced: the
   // coordinates take 1, the occupancy takes 2, and 3 is left for the next object.
   atom.GetGeneGroup(*list, groups, first);
   EXPECT_EQ(groups(0), 1u);
   EXPECT_EQ(groups(1), 1u);
   EXPECT_EQ(groups(2), 1u);
   EXPECT_EQ(groups(3), 2u);
   EXPECT_EQ(first, 3u);
}

TEST(Atom, CopiesTakeTheParameterAttributes)
{
   ScatteringPowerAtom oxygen("O", "O", 1.0f);
   Atom atom(0.1f, 0.2f, 0.3f, "O1", &oxygen);
   // These values differ from the defaults (free coordinate, step 0.2, occupancy 1), so a copy
   // that merely built fresh parameters would fail below.
   atom.GetPar(0).SetIsFixed(true);
   atom.GetPar(3).SetGlobalOptimStep(0.05f);
   atom.SetOccupancy(0.5f);
   std::unique_ptr<Atom> copy(atom.CreateCopy());
   EXPECT_EQ(copy->GetName(), "O1");
   EXPECT_EQ(copy->GetScatteringPower(), &oxygen);
   EXPECT_FLOAT_EQ(copy->GetY(), 0.2f);
   EXPECT_FLOAT_EQ(copy->GetOccupancy(), 0.5f);
   ASSERT_EQ(copy->GetNbPar(), 4);
   EXPECT_TRUE(copy->GetPar(0).IsFixed());
   EXPECT_FLOAT_EQ(copy->GetPar(3).GetGlobalOptimStep(), 0.05f);
   // Its own parameters, on its own numbers and clock.
   EXPECT_NE(copy->GetPar(1).GetValuePointer(), atom.GetPar(1).GetValuePointer());
   // Copying the attributes must not bring the source's clock along: the copy's parameters have to
   // refer to the copy's own clock.
   EXPECT_EQ(copy->GetPar(1).GetClock(), &copy->GetClockScatterer());
   EXPECT_TRUE(IsClientOf(*copy, oxygen));

   ScatteringPowerAtom iron("Fe", "Fe", 1.0f);
   // The target starts with another name, position and power, so the checks after the assignment
   // cannot pass on what it held before.
   Atom target(0.9f, 0.9f, 0.9f, "Fe1", &iron);
   target = atom;
   EXPECT_EQ(target.GetName(), "O1");
   EXPECT_EQ(target.GetScatteringPower(), &oxygen);
   EXPECT_TRUE(target.GetPar(0).IsFixed());
   EXPECT_FLOAT_EQ(target.GetPar(3).GetGlobalOptimStep(), 0.05f);
   EXPECT_EQ(target.GetScatteringComponentList().GetNbComponent(), 1);
   // Assignment also has to withdraw the target from its former power, or iron would keep listing
   // an atom that no longer uses it.
   EXPECT_FALSE(IsClientOf(target, iron));
}

TEST(Atom, CopiesOfADummyAtom)
{
   Atom dummy(0.3f, 0.3f, 0.3f, "ghost", nullptr);
   dummy.GetPar(1).SetIsFixed(true);
   std::unique_ptr<Atom> copy(dummy.CreateCopy());
   EXPECT_TRUE(copy->IsDummy());
   ASSERT_EQ(copy->GetNbPar(), 3);
   EXPECT_TRUE(copy->GetPar(1).IsFixed());
   EXPECT_FLOAT_EQ(copy->GetZ(), 0.3f);
   // Only running Print on a copy without a power matters here; the captured text is not compared.
   CaptureStdout console;
   copy->Print();

   ScatteringPowerAtom oxygen("O", "O", 1.0f);
   Atom target(0.1f, 0.1f, 0.1f, "O1", &oxygen);
   // The reverse case: a target that has a power takes over a dummy, so it must drop both the
   // power and its registration there.
   target = dummy;
   EXPECT_TRUE(target.IsDummy());
   EXPECT_TRUE(target.GetPar(1).IsFixed());
   EXPECT_FALSE(IsClientOf(target, oxygen));
}

TEST(Atom, ClientRegistrationFollowsThePower)
{
   ScatteringPowerAtom oxygen("O", "O", 1.0f);
   ScatteringPowerAtom iron("Fe", "Fe", 1.0f);
   // Held on the heap so that the atom can be destroyed by reset while both powers are still alive
   // to be asked.
   auto atom = std::make_unique<Atom>(0.1f, 0.2f, 0.3f, "X1", &oxygen);
   EXPECT_TRUE(IsClientOf(*atom, oxygen));
   atom->Init(0.1f, 0.2f, 0.3f, "X1", &iron, 1.0f);
   EXPECT_FALSE(IsClientOf(*atom, oxygen));
   EXPECT_TRUE(IsClientOf(*atom, iron));
   // Once the atom is gone it cannot be looked up, so its withdrawal is checked by the count
   // dropping by one.
   const long nbClients = iron.GetClientRegistry().GetNb();
   atom.reset();
   EXPECT_EQ(iron.GetClientRegistry().GetNb(), nbClients - 1);
}

// The atom's destructor withdraws from its power only while the power is
// alive: reaching a deleted one reads freed memory (an AddressSanitizer
// build ends there, which the child process below turns into a failure).
TEST(Atom, PowerDestroyedBeforeItsAtom)
{
   auto oxygen = std::make_unique<ScatteringPowerAtom>("O", "O", 1.0f);
   // Held bare: should its deletion fail, the atom is left alone.
   Atom* atom = new Atom(0.1f, 0.2f, 0.3f, "O1", oxygen.get());
   // Both counts are taken while atom and power exist. The registries are shared, so only
   // differences are compared, not absolute numbers.
   const long nbScatterer = GetScattererRegistry().GetNb();
   const long nbPower = GetScatteringPowerAtomRegistry().GetNb();
   oxygen.reset();
   EXPECT_EQ(GetScatteringPowerAtomRegistry().GetNb(), nbPower - 1);
   // This deletion happens in the child process, so the atom here is untouched and the next line
   // deletes it for the first time. If the child crashes, ASSERT leaves the test before that.
   ASSERT_NO_CRASH(delete atom);
   delete atom;
   EXPECT_EQ(GetScattererRegistry().GetNb(), nbScatterer - 1);
}

TEST(Atom, WindowsComeFromThePeerFactoryAndGoWithTheirObjects)
{
   // Declared first so that it is in place when the windows are created and outlives both objects,
   // whose deletions it must still log.
   QuilmoreTest::ScopedRecordingPeerFactory peers;
   auto power = std::make_unique<ScatteringPowerAtom>("Opow", "O", 1.0f);
   auto atom = std::make_unique<Atom>(0.1f, 0.2f, 0.3f, "O1", power.get());
   EXPECT_NE(atom->WXCreate(nullptr), nullptr);
   EXPECT_NE(power->WXCreate(nullptr), nullptr);
   EXPECT_NE(atom->WXGet(), nullptr);
   atom.reset();
   power.reset();
   // The log is compared in order, so the atom's entry must precede the power's, as the resets do.
   // The entries carry object names: "Opow", not the symbol "O".
   EXPECT_EQ(peers.log, (QuilmoreTest::PeerLog{"create obj:O1", "create obj:Opow", "delete obj:O1",
                                               "delete obj:Opow"}));
}
