// The scatterer base: registry, colours, parameter types, coordinate setters.
#include "model/Scatterer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundations/QuilmoreException.h"
#include "model/Atom.h"
#include "model/ColourTable.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/ModelParameterChecks.h"
#include "tests/support/TempDir.h"

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::ScopedTempWorkingDir;

namespace
{
// A scatterer that makes no parameters, with a chosen colour name.
class BareScatterer : public Scatterer
{
public:
   explicit BareScatterer(const std::string& colourName = "White")
   {
      // The name is set before InitRGBColour runs because the console line for an unknown colour
      // ends with it, as in "for scaterrer bare".
      SetName("bare");
      mColourName = colourName;
      InitRGBColour();
   }
   // The overrides down to InitRefParList do the least their signatures allow: a null copy, zero
   // components, no output. What a test observes through them therefore comes from the base class.
   Scatterer* CreateCopy() const override { return nullptr; }
   long GetNbComponent() const override { return 0; }
   const ScatteringComponentList& GetScatteringComponentList() const override { return mList; }
   std::string GetComponentName(long) const override { return GetName(); }
   void Print() const override {}
   std::ostream& POVRayDescription(std::ostream& os, bool) const override { return os; }
   void GLInitDisplayList(bool, REAL, REAL, REAL, REAL, REAL, REAL, bool) const override {}
   // Leaving the parameter list empty is what makes SetX, SetY and SetZ throw for this class.
   void InitRefParList() override {}

private:
   // Stays empty, in step with GetNbComponent returning 0. It is a member because
   // GetScatteringComponentList returns a reference, which must stay valid after the call.
   ScatteringComponentList mList;
};
} // namespace

TEST(Scatterer, NewScattererIsWhiteAtTheOriginAndRegistered)
{
   Atom atom;
   EXPECT_EQ(atom.GetX(), 0);
   EXPECT_EQ(atom.GetY(), 0);
   EXPECT_EQ(atom.GetZ(), 0);
   EXPECT_EQ(atom.GetOccupancy(), 1);
   EXPECT_EQ(atom.GetColour(), "White");
   for (int i = 0; i < 3; ++i)
      EXPECT_EQ(atom.GetColourRGB()[i], 1);
   EXPECT_EQ(atom.GetCrystal(), nullptr);
   EXPECT_EQ(gScattererRegistry.GetName(), "Global Scatterer Registry");
   // Find returns the object's position in the registry, so any result from 0 up means that
   // construction registered the atom.
   EXPECT_GE(gScattererRegistry.Find(atom), 0);
   // The qualified call bypasses virtual dispatch and reaches the base's own answer, although the
   // object is an Atom.
   EXPECT_EQ(atom.Scatterer::GetClassName(), "Scatterer");
}

TEST(Scatterer, DestructionLeavesTheRegistryLastEntryMovesIntoTheHole)
{
   // Other scatterers may already be registered, so positions are counted from here: the three
   // atoms take before, before + 1 and before + 2.
   const long before = gScattererRegistry.GetNb();
   auto first = std::make_unique<Atom>();
   auto second = std::make_unique<Atom>();
   auto third = std::make_unique<Atom>();
   // Removing the first atom opens a hole at position before. The last entry, third, moves into it
   // from before + 2 while second stays at before + 1, so a registry position is not a lasting
   // handle on an object.
   first.reset();
   EXPECT_EQ(gScattererRegistry.GetNb(), before + 2);
   EXPECT_EQ(gScattererRegistry.Find(*third), before);
   EXPECT_EQ(gScattererRegistry.Find(*second), before + 1);
}

TEST(Scatterer, ColourLookupIsExactAndFallsBackToWhite)
{
   struct Case
   {
      const char* name;
      float red, green, blue;
      bool found;
   };
   // Mica is a real entry whose colour is black, so 0, 0, 0 is a successful lookup; failure shows
   // as white plus a console line. "red" differs from "Red" only in case and is not found.
   for (const Case& c :
        {Case{"Gray", 0.752941f, 0.752941f, 0.752941f, true},
         Case{"Grey", 0.752941f, 0.752941f, 0.752941f, true},
         Case{"LightGray", 0.658824f, 0.658824f, 0.658824f, true}, Case{"Red", 1, 0, 0, true},
         Case{"Mica", 0, 0, 0, true}, Case{"Very_Light_Purple", 0.94f, 0.81f, 0.99f, true},
         Case{"red", 1, 1, 1, false}, Case{"", 1, 1, 1, false}})
   {
      // The capture must exist before the scatterer, whose constructor prints the message, and a
      // new one for each case keeps an earlier message from being matched.
      CaptureStdout console;
      BareScatterer scatterer(c.name);
      EXPECT_FLOAT_EQ(scatterer.GetColourRGB()[0], c.red) << c.name;
      EXPECT_FLOAT_EQ(scatterer.GetColourRGB()[1], c.green) << c.name;
      EXPECT_FLOAT_EQ(scatterer.GetColourRGB()[2], c.blue) << c.name;
      const std::string missing =
          std::string("Could not find colour:") + c.name + " for scaterrer bare\n";
      // Comparing the two conditions checks both directions: the message must appear for an
      // unknown name and must be absent for a known one.
      EXPECT_EQ(console.text().find(missing) != std::string::npos, !c.found) << console.text();
   }
}

TEST(Scatterer, ColourTableHas130NamedEntries)
{
   // The table carries no length; an entry whose name starts with a null character ends it.
   int count = 0;
   while (gColourTable[count].name[0] != '\0')
      ++count;
   EXPECT_EQ(count, 130);
   EXPECT_STREQ(gColourTable[0].name, "Red");
   EXPECT_STREQ(gColourTable[6].name, "Clear");
   EXPECT_STREQ(gColourTable[7].name, "White");
   EXPECT_STREQ(gColourTable[129].name, "Very_Light_Purple");
   EXPECT_FLOAT_EQ(gColourTable[37].red, 0.62352f); // "BlueViolet", as tabulated
}

TEST(Scatterer, ParameterTypeTree)
{
   QuilmoreTest::ExpectRefParTypes(
       {{gpRefParTypeScatterer, "Scatterer", gpRefParTypeQuilmore},
        {gpRefParTypeTranslation, "Translation", gpRefParTypeScatterer},
        {gpRefParTypeTranslationAlongX, "Translation along X", gpRefParTypeTranslation},
        {gpRefParTypeTranslationAlongY, "Translation along Y", gpRefParTypeTranslation},
        {gpRefParTypeTranslationAlongZ, "Translation along Z", gpRefParTypeTranslation},
        {gpRefParTypeOrientation, "Orientation", gpRefParTypeScatterer},
        {gpRefParTypeConformation, "Conformation", gpRefParTypeScatterer},
        {gpRefParTypeBondLengths, "BondLengths", gpRefParTypeConformation},
        {gpRefParTypeBondAngles, "Bond Angles", gpRefParTypeConformation},
        {gpRefParTypeDihedralAngles, "Dihedral Angles ", gpRefParTypeConformation},
        {gpRefParTypeOrthXCoordinates, "Orth. X coordinates", gpRefParTypeScatterer},
        {gpRefParTypeOrthYCoordinates, "Orth. Y coordinates", gpRefParTypeScatterer},
        {gpRefParTypeOrthZCoordinates, "Orth. Z coordinates", gpRefParTypeScatterer},
        {gpRefParTypeOccupancy, "Occupancy", gpRefParTypeScatterer}});
   // The trailing blank belongs to the name: 8 + 1 + 6 + 1 = 16 characters. Trimming it would
   // change the string that lookups by name must match.
   EXPECT_EQ(gpRefParTypeDihedralAngles->GetName().size(), 16u);
   EXPECT_TRUE(gpRefParTypeTranslationAlongY->IsDescendantFromOrSameAs(gpRefParTypeScatterer));
}

TEST(Scatterer, SetCoordinatesThroughTheirParameters)
{
   // Declared before the atom, which is given its address, so that the power is destroyed after
   // the atom.
   ScatteringPowerAtom oxygen("O", "O", 1.0);
   Atom atom(0.1f, 0.2f, 0.3f, "O1", &oxygen);
   atom.SetX(0.4f);
   EXPECT_FLOAT_EQ(atom.GetX(), 0.4f);
   atom.SetY(1.25f); // periodic over one cell
   EXPECT_FLOAT_EQ(atom.GetY(), 0.25f);
   ASSERT_EQ(atom.GetPar(0L).GetName(), "x");
   atom.GetPar(0L).SetIsFixed(true);
   // Writing to a fixed parameter is ignored without an exception: x stays at 0.4 instead of
   // becoming 0.3.
   atom.SetX(0.3f);
   EXPECT_FLOAT_EQ(atom.GetX(), 0.4f);
   // The occupancy is stored as given, above its parameter's limit of 1.
   atom.SetOccupancy(1.5f);
   EXPECT_FLOAT_EQ(atom.GetOccupancy(), 1.5f);
}

TEST(Scatterer, SetCoordinateWithoutItsParameterThrows)
{
   ScopedTempWorkingDir workingDir;
   CaptureStdout console;
   BareScatterer scatterer;
   EXPECT_THROW(scatterer.SetX(0.5f), QuilmoreException);
   EXPECT_THROW(scatterer.SetY(0.5f), QuilmoreException);
   EXPECT_THROW(scatterer.SetZ(0.5f), QuilmoreException);
   // The refused calls leave the coordinate at its initial 0.
   EXPECT_EQ(scatterer.GetX(), 0);
}

TEST(Scatterer, SetOccupancyClicksTheScattererClock)
{
   BareScatterer scatterer;
   // This must be a copy; a reference would compare the clock with itself. SetOccupancy also works
   // here without any parameter, unlike the coordinate setters.
   const RefinableObjClock before = scatterer.GetClockScatterer();
   scatterer.SetOccupancy(0.5f);
   EXPECT_TRUE(scatterer.GetClockScatterer() > before);
}
