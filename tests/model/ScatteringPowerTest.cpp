// The scattering-power base: global indices, the table of all powers and
// its 1000-power limit, copies, gene groups, colours and parameter types.
#include "model/ScatteringPower.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundations/QuilmoreException.h"
#include "model/Atom.h"
#include "model/ScatteringPowerAtom.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/ModelParameterChecks.h"
#include "tests/support/TempDir.h"

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::ScopedTempWorkingDir;

TEST(ScatteringPower, GlobalIndicesRiseAndAreNeverReused)
{
   auto first = std::make_unique<ScatteringPowerAtom>();
   auto second = std::make_unique<ScatteringPowerAtom>();
   const long firstIndex = first->GetGlobalIndex();
   // Indices are handed out in sequence, so two powers made one after the other are neighbours.
   // Only the difference is checked because earlier tests have already used some.
   EXPECT_EQ(second->GetGlobalIndex(), firstIndex + 1);
   EXPECT_EQ(&GetScatteringPower(firstIndex), first.get());
   first.reset();
   {
      ScopedTempWorkingDir workingDir;
      CaptureStdout console;
      EXPECT_THROW(GetScatteringPower(firstIndex), QuilmoreException);
      const std::vector<std::string> lines = console.linesWithoutTracker();
      ASSERT_GT(lines.size(), 1001u);
      EXPECT_EQ(lines[0], std::to_string(firstIndex));
      EXPECT_EQ(lines[1 + firstIndex], "0");               // its flag, cleared
      EXPECT_EQ(lines[1 + second->GetGlobalIndex()], "1"); // still in use
      EXPECT_EQ(lines[1001], "");
      EXPECT_NE(
          console.text().find("GetScatteringPower(i):this Scattering power does not exist !!"),
          std::string::npos);
   }
   ScatteringPowerAtom third;
   // The slot at firstIndex is free by now, yet the new power takes the next unused number. An old
   // index therefore never leads to a different power.
   EXPECT_EQ(third.GetGlobalIndex(), firstIndex + 2);
}

TEST(ScatteringPower, IndexOutsideTheTableIsAnArrayError)
{
   CaptureStdout console;
   // Valid indices run from 0 to 999. Outside them an int is thrown, unlike the QuilmoreException
   // for a valid index whose power is gone, so a handler for one does not catch the other.
   EXPECT_THROW(GetScatteringPower(1000), int);
   EXPECT_THROW(GetScatteringPower(-1), int);
}

TEST(ScatteringPowerDeathTest, TheThousandAndFirstPowerIsRefused)
{
   // The body runs in a child process. Used indices cannot be returned, so filling the table in
   // the test process would leave later tests unable to create a power.
   EXPECT_EXIT(
       {
          const auto fillTheTable = []
          {
             // These objects live inside the lambda because std::exit does not destroy the locals
             // of the calling block; returning first lets their destructors run.
             ScopedTempWorkingDir workingDir;
             CaptureStdout console;
             std::vector<std::unique_ptr<ScatteringPowerAtom>> kept;
             long lastIndex = -1;
             // Runs until index 999 has been handed out, however many were used before this test.
             while (lastIndex < ScatteringPower::kMaxNbScatteringPower - 1)
             {
                auto power = std::make_unique<ScatteringPowerAtom>();
                lastIndex = power->GetGlobalIndex();
                // Destroyed powers do not give their indices back.
                if (lastIndex % 2 == 0) kept.push_back(std::move(power));
             }
             // Taken just before the refused construction, which must not leave a half-built power
             // in the registry.
             const long nbRegistered = gScatteringPowerRegistry.GetNb();
             bool refused = false;
             try
             {
                ScatteringPowerAtom extra;
             }
             catch (const QuilmoreException&)
             {
                refused = true;
             }
             const bool messageShown =
                 console.text().find("ScatteringPower::ScatteringPower()       Reached maximum "
                                     "number of ScatteringPower objects (1000!)") !=
                 std::string::npos;
             // The last power kept is the one with index 998, since 999 is odd and was destroyed;
             // it must still be found after the refusal.
             return refused && messageShown && gScatteringPowerRegistry.GetNb() == nbRegistered &&
                    &GetScatteringPower(998) == kept.back().get();
          };
          std::exit(fillTheTable() ? 0 : 1);
       },
       ::testing::ExitedWithCode(0), "");
}

TEST(ScatteringPower, NewPowerDefaults)
{
   ScatteringPowerAtom power;
   EXPECT_FLOAT_EQ(power.GetBiso(), 1.0f);
   EXPECT_TRUE(power.IsIsotropic());
   EXPECT_EQ(power.GetDynPopCorrIndex(), 0);
   EXPECT_EQ(power.GetColourName(), "White");
   // Never given a colour: white, not whatever the memory held.
   for (int i = 0; i < 3; ++i)
      EXPECT_EQ(power.GetColourRGB()[i], 1.0f);
   EXPECT_GE(gScatteringPowerRegistry.Find(power), 0);
   EXPECT_GE(gScatteringPowerAtomRegistry.Find(power), 0);
   EXPECT_EQ(gScatteringPowerRegistry.GetName(), "Global ScatteringPower Registry");
   EXPECT_EQ(gScatteringPowerAtomRegistry.GetName(), "Global ScatteringPowerAtom Registry");
   EXPECT_EQ(power.ScatteringPower::GetClassName(), "ScatteringPower");
   // The base has no symbol of its own and answers with the name; the qualified call avoids the
   // override.
   EXPECT_EQ(power.ScatteringPower::GetSymbol(), power.GetName());
}

TEST(ScatteringPower, DestructionLeavesTheRegistries)
{
   auto power = std::make_unique<ScatteringPowerAtom>("Fe", "Fe", 0.5f);
   // Used only for comparison after the object is destroyed, never dereferenced.
   const ScatteringPowerAtom* address = power.get();
   power.reset();
   for (long i = 0; i < gScatteringPowerRegistry.GetNb(); ++i)
      EXPECT_NE(&gScatteringPowerRegistry.GetObj(i), address);
   for (long i = 0; i < gScatteringPowerAtomRegistry.GetNb(); ++i)
      EXPECT_NE(&gScatteringPowerAtomRegistry.GetObj(i), address);
}

TEST(ScatteringPower, AssignmentCopiesBisoAndKindOnly)
{
   ScatteringPowerAtom source("Ox", "O", 2.5f); // kind index 8
   ScatteringPowerAtom destination("Fe1", "Fe", 1.0f);
   destination.SetColourRGB(0.1f, 0.2f, 0.3f);
   const long index = destination.GetGlobalIndex();
   // The cast selects the base class assignment, the one under test, in place of the derived
   // class's own.
   static_cast<ScatteringPower&>(destination) = source;
   EXPECT_FLOAT_EQ(destination.GetBiso(), 2.5f);
   EXPECT_EQ(destination.GetDynPopCorrIndex(), 8);
   EXPECT_EQ(destination.GetName(), "Fe1");
   EXPECT_EQ(destination.GetColourName(), "Orange");
   EXPECT_FLOAT_EQ(destination.GetColourRGB()[0], 0.1f);
   // The index identifies a slot in the table of powers, so copying it would make two powers claim
   // the same slot.
   EXPECT_EQ(destination.GetGlobalIndex(), index);
}

TEST(ScatteringPower, SetBisoClicksTheClock)
{
   ScatteringPowerAtom power("O", "O", 1.0f);
   RefinableObjClock before = power.GetClock();
   power.SetBiso(0.7f);
   EXPECT_FLOAT_EQ(power.GetBiso(), 0.7f);
   EXPECT_TRUE(power.GetClock() > before);
   before = power.GetClock();
   // The click comes from calling the non-const GetBiso, before the value is stored. A reference
   // kept and written to later clicks nothing, while a plain read through this form does click.
   power.GetBiso() = 0.8f; // the writable form clicks too
   EXPECT_TRUE(power.GetClock() > before);
   // SetColourRGB changes neither the clock nor the colour name.
   before = power.GetClock();
   power.SetColourRGB(0, 0, 1);
   EXPECT_FALSE(power.GetClock() > before);
   // The name keeps the symbol's colour although the components are now blue, so the two can
   // disagree after SetColourRGB.
   EXPECT_EQ(power.GetColourName(), "Red");
}

TEST(ScatteringPower, GeneGroupOneForAllParametersOfThePower)
{
   ScatteringPowerAtom power("O", "O", 1.0f);
   power.InitRefParList(); // a second parameter on the same Biso
   ASSERT_EQ(power.GetNbPar(), 2);
   Atom other;
   // Biso twice, then x, y, z of another object.
   const auto list = QuilmoreTest::BorrowedParameterList({&power, &other});
   QuilVector<unsigned int> groups(list->GetNbPar());
   // The filler 77 marks the entries that GetGeneGroup must leave alone, those of parameters not
   // owned by the power.
   groups = 77;
   unsigned int first = 5;
   // The last argument is the next free group number, updated in place: both Biso entries get 5
   // and it moves on to 6, ready for the next object.
   power.GetGeneGroup(*list, groups, first);
   EXPECT_EQ(groups(0), 5u);
   EXPECT_EQ(groups(1), 5u);
   EXPECT_EQ(groups(2), 77u);
   EXPECT_EQ(first, 6u);

   // A power none of whose parameters is listed takes no number.
   ScatteringPowerAtom absent("Fe", "Fe", 1.0f);
   // This power has a Biso too, but not one in the list, so it must not use up a number and leave
   // a gap in the groups.
   absent.GetGeneGroup(*list, groups, first);
   EXPECT_EQ(first, 6u);
}

TEST(ScatteringPower, ParameterTypes)
{
   QuilmoreTest::ExpectRefParTypes(
       {{gpRefParTypeScatteringPower, "Scattering Power", gpRefParTypeQuilmore},
        {gpRefParTypeResonantScatt, "Resonant Scatt.", gpRefParTypeScatteringPower},
        {gpRefParTypeTemperature, "Temperature", gpRefParTypeScatteringPower},
        {gpRefParTypeIsotropic, "Isotropic", gpRefParTypeTemperature},
        {gpRefParTypeAnisotropic, "Anisotropic", gpRefParTypeIsotropic}});
   // Anisotropic sits below Isotropic, not beside it, so a selection by the isotropic type takes
   // in anisotropic parameters as well.
   EXPECT_TRUE(gpRefParTypeAnisotropic->IsDescendantFromOrSameAs(gpRefParTypeIsotropic));
   EXPECT_TRUE(gpRefParTypeAnisotropic->IsDescendantFromOrSameAs(gpRefParTypeTemperature));
}

TEST(ScatteringPower, ColourMissingFromTheTableGivesWhiteAndAConsoleLine)
{
   CaptureStdout console;
   // The colour name of an atom power is always a table name; reach the
   // fallback through a derived power whose name is not.
   struct OddPower : ScatteringPowerAtom
   {
      // The base constructor has already coloured the power red from its symbol. The name is
      // replaced and the lookup repeated, so the fallback has to overwrite 1, 0, 0 with white.
      OddPower() : ScatteringPowerAtom("odd", "O", 1.0f)
      {
         mColourName = "red";
         InitRGBColour();
      }
   } odd;
   EXPECT_NE(console.text().find("Could not find colour:red for ScatteringPower odd\n"),
             std::string::npos)
       << console.text();
   for (int i = 0; i < 3; ++i)
      EXPECT_EQ(odd.GetColourRGB()[i], 1.0f);
}
