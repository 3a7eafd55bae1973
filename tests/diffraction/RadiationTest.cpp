// The radiation of a data set: kind, spectrum, wavelength from a tube or a
// line, polarisation rate, copies and the print line.
#include "diffraction/Radiation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "diffraction/ScatteringData.h"
#include "foundations/QuilmoreException.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/ModelParameterChecks.h"
#include "tests/support/TempDir.h"

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::ScopedTempWorkingDir;

namespace
{
// K-alpha lines of copper and molybdenum (International Tables for
// Crystallography, Volume C, Table 4.2.2.1), Angstrom.
constexpr double kCuKAlpha1 = 1.540560;
// The Cu doublet is 0.00383 wide and the Mo one 0.00429; these differences are what
// GetXRayTubeDeltaLambda is checked against below.
constexpr double kCuKAlpha2 = 1.544390;
constexpr double kMoKAlpha1 = 0.709300;
constexpr double kMoKAlpha2 = 0.713590;

// Everything a refused call must leave as it was.
struct RadiationState
{
   // Reads the state through the public getters. The two clocks are copied by value, so a later
   // click on the radiation's own clocks leaves these behind and shows up as "greater" in
   // ExpectSame.
   explicit RadiationState(const Radiation& r)
       : type(r.GetRadiationType()), spectrum(r.GetSpectrumType()),
         wavelength(r.GetWavelength()(0)), tubeName(r.GetXRayTubeName()),
         delta(r.GetXRayTubeDeltaLambda()), ratio(r.GetXRayTubeAlpha2Alpha1Ratio()),
         polarRate(r.GetLinearPolarRate()), clockWavelength(r.GetClockWavelength()),
         clockRadiation(r.GetClockRadiation())
   {
   }
   // Compares exactly, without tolerance: a refused call must not write at all, so even a rewrite
   // with a rounded value counts as a change. The context names the refused input in each message.
   void ExpectSame(const Radiation& r, const std::string& context) const
   {
      EXPECT_EQ(r.GetRadiationType(), type) << context;
      EXPECT_EQ(r.GetSpectrumType(), spectrum) << context;
      EXPECT_EQ(r.GetWavelength()(0), wavelength) << context;
      EXPECT_EQ(r.GetXRayTubeName(), tubeName) << context;
      EXPECT_EQ(r.GetXRayTubeDeltaLambda(), delta) << context;
      EXPECT_EQ(r.GetXRayTubeAlpha2Alpha1Ratio(), ratio) << context;
      EXPECT_EQ(r.GetLinearPolarRate(), polarRate) << context;
      // A clock that is not later than its snapshot has not been clicked since, which also catches
      // a value that was changed and then put back.
      EXPECT_FALSE(r.GetClockWavelength() > clockWavelength) << context;
      EXPECT_FALSE(r.GetClockRadiation() > clockRadiation) << context;
   }
   RadiationType type;
   WavelengthType spectrum;
   REAL wavelength;
   std::string tubeName;
   REAL delta, ratio, polarRate;
   // Held as objects and not as references: a reference would move along with the radiation and
   // the comparison could not fail.
   RefinableObjClock clockWavelength, clockRadiation;
};

// Returns what Print writes to standard output. The capture has to exist before Print runs, and
// its text is read while it is still alive.
std::string PrintLine(const Radiation& radiation)
{
   CaptureStdout console;
   radiation.Print();
   return console.text();
}
} // namespace

TEST(Radiation, NewRadiationIsMonochromaticXRayOfOneAngstrom)
{
   const Radiation radiation;
   EXPECT_EQ(radiation.GetClassName(), "Radiation");
   EXPECT_EQ(radiation.GetRadiationType(), RADIATION_XRAY);
   EXPECT_EQ(radiation.GetSpectrumType(), WAVELENGTH_MONOCHROMATIC);
   // Asserted, not expected, because the next line reads element 0.
   ASSERT_EQ(radiation.GetWavelength().elementCount(), 1);
   EXPECT_EQ(radiation.GetWavelength()(0), 1.0f);
   EXPECT_EQ(radiation.GetXRayTubeAlpha2Alpha1Ratio(), 0.5f);
   EXPECT_EQ(radiation.GetXRayTubeDeltaLambda(), 0.f);
   EXPECT_EQ(radiation.GetLinearPolarRate(), 0.f);
   EXPECT_EQ(radiation.GetXRayTubeName(), "");

   // The two options are fetched by index below, so a wrong count ends the test here.
   ASSERT_EQ(radiation.GetNbOption(), 2);
   EXPECT_EQ(radiation.GetOption(0).GetName(), "Radiation");
   // The position of a choice matters as much as its name: index 0 is Neutron and index 1 is
   // X-Ray, and for the spectrum 0 is monochromatic and 1 the tube.
   EXPECT_EQ(radiation.GetOption(0).GetChoiceName(0), "Neutron");
   EXPECT_EQ(radiation.GetOption(0).GetChoiceName(1), "X-Ray");
   EXPECT_EQ(radiation.GetOption(1).GetName(), "Spectrum");
   EXPECT_EQ(radiation.GetOption(1).GetChoiceName(0), "Monochromatic");
   EXPECT_EQ(radiation.GetOption(1).GetChoiceName(1), "X-Ray Tube");

   ASSERT_EQ(radiation.GetNbPar(), 1);
   const RefinablePar& wavelength = radiation.GetPar(0);
   EXPECT_EQ(wavelength.GetName(), "Wavelength");
   // The parameter holds no value of its own but points at the first element of the wavelength
   // vector, so a change made through the parameter is a change of the wavelength itself.
   EXPECT_EQ(wavelength.GetValuePointer(), radiation.GetWavelength().rawData());
   EXPECT_EQ(wavelength.GetType(), gpRefParTypeWavelength);
   EXPECT_FLOAT_EQ(wavelength.GetMin(), 0.05f);
   EXPECT_FLOAT_EQ(wavelength.GetMax(), 20.f);
   EXPECT_TRUE(wavelength.IsLimited());
   // Fixed from the start, although it has limits and is in use; the copy test below frees it with
   // SetIsFixed(false).
   EXPECT_TRUE(wavelength.IsFixed());
   EXPECT_TRUE(wavelength.IsUsed());
   EXPECT_FALSE(wavelength.IsPeriodic());
   EXPECT_EQ(wavelength.GetHumanScale(), 1.f);
   EXPECT_FLOAT_EQ(wavelength.GetDerivStep(), 1e-4f);
   EXPECT_EQ(wavelength.GetDerivStepModel(), REFPAR_DERIV_STEP_ABSOLUTE);
}

TEST(Radiation, WavelengthParameterClicksTheWavelengthClockAndKeepsItsLimits)
{
   Radiation radiation;
   // A copy of the clock, taken before the change, since the getter's clock moves on with the
   // object.
   const RefinableObjClock before = radiation.GetClockWavelength();
   radiation.GetPar(0).SetValue(1.2f);
   EXPECT_TRUE(radiation.GetClockWavelength() > before);
   EXPECT_EQ(radiation.GetWavelength()(0), 1.2f);
   // 40 lies above the maximum of 20, so the parameter stores the limit and neither refuses the
   // value nor wraps it.
   radiation.GetPar(0).SetValue(40.f);
   EXPECT_EQ(radiation.GetWavelength()(0), 20.f);
}

TEST(Radiation, TheDiffractionParameterTypesHangBelowTheirParents)
{
   // Each row gives a type, its own short name and its direct parent. Absorption, for example,
   // hangs below Intensities, then Correction, then Scattering Data and at last the root type, so
   // acting on a parent type can reach all that is below it.
   QuilmoreTest::ExpectRefParTypes({
       {gpRefParTypeScatteringData, "Scattering Data", gpRefParTypeQuilmore},
       {gpRefParTypeScaleFactor, "Scale Factor", gpRefParTypeQuilmore},
       {gpRefParTypeProfile, "Profile", gpRefParTypeScatteringData},
       {gpRefParTypeProfileType, "Type", gpRefParTypeProfile},
       {gpRefParTypeProfileWidth, "Width", gpRefParTypeProfile},
       {gpRefParTypeProfileAsymmetry, "Asymmetry", gpRefParTypeProfile},
       {gpRefParTypeCorrection, "Correction", gpRefParTypeScatteringData},
       {gpRefParTypeCorrIntensities, "Intensities", gpRefParTypeCorrection},
       {gpRefParTypeCorrAbsorption, "Absorption", gpRefParTypeCorrIntensities},
       {gpRefParTypeCorrPolarization, "Polarization", gpRefParTypeCorrIntensities},
       {gpRefParTypeCorrExtinction, "Extinction", gpRefParTypeCorrIntensities},
       {gpRefParTypeCorrReflPositions, "Reflections Positions", gpRefParTypeCorrection},
       {gpRefParTypeBackground, "Background", gpRefParTypeScatteringData},
       {gpRefParTypeRadiation, "Radiation", gpRefParTypeQuilmore},
       {gpRefParTypeWavelength, "Wavelength", gpRefParTypeRadiation},
   });
}

// The expected mean (alpha1 + ratio * alpha2) / (1 + ratio) is written as alpha1 + delta * ratio /
// (1 + ratio). For Cu at 0.5 that is 1.540560 + 0.00383 / 3 = 1.541837, and for Mo at 0.25 it is
// 0.709300 + 0.00429 / 5 = 0.710158.
TEST(Radiation, TubeGivesTheRatioWeightedMeanOfItsDoublet)
{
   struct Case
   {
      const char* name;
      float ratio;
      double alpha1, alpha2;
   };
   // The three spellings of copper must find the same doublet. Mo uses another ratio, so a mean
   // with a built-in ratio of 0.5 would fail.
   for (const Case& c :
        {Case{"Cu", 0.5f, kCuKAlpha1, kCuKAlpha2}, Case{"cu", 0.5f, kCuKAlpha1, kCuKAlpha2},
         Case{"CU", 0.5f, kCuKAlpha1, kCuKAlpha2}, Case{"Mo", 0.25f, kMoKAlpha1, kMoKAlpha2}})
   {
      Radiation radiation;
      // Starting from neutrons makes the switch to X-rays visible; a new radiation is an X-ray one
      // already.
      radiation.SetRadiationType(RADIATION_NEUTRON);
      const RefinableObjClock before = radiation.GetClockWavelength();
      radiation.SetWavelength(c.name, c.ratio);
      const double delta = c.alpha2 - c.alpha1;
      EXPECT_EQ(radiation.GetRadiationType(), RADIATION_XRAY) << c.name;
      EXPECT_EQ(radiation.GetSpectrumType(), WAVELENGTH_XRAY_TUBE) << c.name;
      // The name is kept as the caller spelled it, "cu" or "CU", and is not brought to one form.
      EXPECT_EQ(radiation.GetXRayTubeName(), c.name);
      EXPECT_NEAR(radiation.GetXRayTubeDeltaLambda(), delta, 1e-6) << c.name;
      EXPECT_EQ(radiation.GetXRayTubeAlpha2Alpha1Ratio(), c.ratio) << c.name;
      EXPECT_NEAR(radiation.GetWavelength()(0), c.alpha1 + delta * c.ratio / (1 + c.ratio), 1e-6)
          << c.name;
      EXPECT_EQ(radiation.GetLinearPolarRate(), 0.f);
      EXPECT_TRUE(radiation.GetClockWavelength() > before) << c.name;
   }
   Radiation copper;
   copper.SetWavelength("Cu", 0.5f);
   // A mean written out as a number, so that this check does not share the formula of the loop
   // above: 1.541837 is within 1e-5 of 1.54184.
   EXPECT_NEAR(copper.GetWavelength()(0), 1.54184, 1e-5);
}

TEST(Radiation, SingleLineIsMonochromaticAndKeepsTheRatio)
{
   // The tube call and the polarisation rate put values in place that differ from the defaults, so
   // that the line call shows which of them it keeps and which it resets.
   Radiation radiation;
   radiation.SetWavelength("Cu", 0.4f);
   radiation.SetLinearPolarRate(0.3f);
   radiation.SetWavelength("CuA1", 0.7f);
   EXPECT_EQ(radiation.GetSpectrumType(), WAVELENGTH_MONOCHROMATIC);
   EXPECT_NEAR(radiation.GetWavelength()(0), kCuKAlpha1, 1e-6);
   // The 0.7 passed with a single line is ignored; the 0.4 of the earlier tube call stays.
   EXPECT_EQ(radiation.GetXRayTubeAlpha2Alpha1Ratio(), 0.4f);
   EXPECT_NEAR(radiation.GetXRayTubeDeltaLambda(), kCuKAlpha2 - kCuKAlpha1, 1e-6);
   EXPECT_EQ(radiation.GetXRayTubeName(), "CuA1");
   // Naming a line also sets the polarisation rate back to 0, so a caller who wants a rate must
   // set it after the wavelength.
   EXPECT_EQ(radiation.GetLinearPolarRate(), 0.f);
   // Line names ignore case too, and the ending 2 picks the second line of the doublet.
   radiation.SetWavelength("moa2", 0.7f);
   EXPECT_NEAR(radiation.GetWavelength()(0), kMoKAlpha2, 1e-6);
}

TEST(Radiation, UnknownTubeOrLineIsRefusedNamingItAndChangesNothing)
{
   ScopedTempWorkingDir workingDir;
   Radiation radiation;
   // The tube and the rate differ from those of a new radiation, so a refusal that fell back to
   // the defaults would be noticed.
   radiation.SetWavelength("Mo", 0.5f);
   radiation.SetLinearPolarRate(0.2f);
   radiation.SetRadiationType(RADIATION_XRAY);
   // Taken after the last setter, because the clocks in it must be those the refused calls start
   // from.
   const RadiationState before(radiation);
   // The names come close to valid ones on purpose: a first letter alone, a line number past the
   // doublet, a full element name and a trailing blank. A match by prefix or after trimming would
   // accept some of them.
   for (const char* name : {"Xx", "C", "", "CuA3", "Copper", "Cu "})
   {
      // A new capture for each name, so the message found below belongs to this call and not to an
      // earlier one.
      CaptureStdout console;
      // The ratio 0.9 differs from the 0.5 in place, so a call that stored the ratio before
      // looking up the name would be caught.
      EXPECT_THROW(radiation.SetWavelength(name, 0.9f), QuilmoreException) << name;
      // The name is searched with its quotes, which makes the blank in "Cu " part of the match.
      EXPECT_NE(console.text().find(std::string("\"") + name + "\""), std::string::npos)
          << console.text();
      before.ExpectSame(radiation, name);
   }
}

// Switching to neutrons overwrites the rate with 0 instead of hiding it, so going back to X-rays
// finds 0 and not the former 0.8.
TEST(Radiation, NeutronHasNoPolarisationAndXRayDoesNotRestoreIt)
{
   Radiation radiation;
   radiation.SetLinearPolarRate(0.8f);
   radiation.SetRadiationType(RADIATION_NEUTRON);
   EXPECT_EQ(radiation.GetRadiationType(), RADIATION_NEUTRON);
   EXPECT_EQ(radiation.GetLinearPolarRate(), 0.f);
   radiation.SetRadiationType(RADIATION_XRAY);
   EXPECT_EQ(radiation.GetLinearPolarRate(), 0.f);
}

TEST(Radiation, SettingTheCurrentKindMovesNoClock)
{
   Radiation radiation;
   const RefinableObjClock before = radiation.GetClockRadiation();
   // A new radiation is already an X-ray one, so this call has nothing to change and must not make
   // dependent results look out of date.
   radiation.SetRadiationType(RADIATION_XRAY);
   EXPECT_FALSE(radiation.GetClockRadiation() > before);
   radiation.SetRadiationType(RADIATION_NEUTRON);
   EXPECT_TRUE(radiation.GetClockRadiation() > before);
}

// The numeric overload writes the wavelength and nothing else about the tube. After it the
// spectrum is still a tube with its name, ratio and line distance, while 1.3 has replaced the mean
// computed from the doublet.
TEST(Radiation, PlainWavelengthKeepsTheTubeSettings)
{
   Radiation radiation;
   radiation.SetWavelength("Cu", 0.5f);
   const RefinableObjClock before = radiation.GetClockWavelength();
   radiation.SetWavelength(1.3f);
   EXPECT_EQ(radiation.GetWavelength()(0), 1.3f);
   EXPECT_EQ(radiation.GetSpectrumType(), WAVELENGTH_XRAY_TUBE);
   EXPECT_EQ(radiation.GetXRayTubeAlpha2Alpha1Ratio(), 0.5f);
   EXPECT_NEAR(radiation.GetXRayTubeDeltaLambda(), kCuKAlpha2 - kCuKAlpha1, 1e-6);
   EXPECT_EQ(radiation.GetXRayTubeName(), "Cu");
   EXPECT_TRUE(radiation.GetClockWavelength() > before);
   // No check of the value: a non-positive wavelength is reported where
   // it is used.
   radiation.SetWavelength(-2.f);
   EXPECT_EQ(radiation.GetWavelength()(0), -2.f);
}

TEST(Radiation, PolarisationRateMinusOneOrNotFiniteIsRefused)
{
   ScopedTempWorkingDir workingDir;
   Radiation radiation;
   // A valid rate to fall back on: each refused value must leave exactly this 0.5.
   radiation.SetLinearPolarRate(0.5f);
   for (float rate :
        {-1.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
         -std::numeric_limits<float>::infinity()})
   {
      CaptureStdout console;
      EXPECT_THROW(radiation.SetLinearPolarRate(rate), QuilmoreException) << rate;
      EXPECT_EQ(radiation.GetLinearPolarRate(), 0.5f) << rate;
   }
   // Negative rates as such are allowed: -0.5 passes, and of the finite values tried only -1 is
   // refused.
   for (float rate : {0.f, 1.f, -0.5f, 0.999f})
   {
      radiation.SetLinearPolarRate(rate);
      EXPECT_EQ(radiation.GetLinearPolarRate(), rate);
   }
}

TEST(Radiation, CopyHasItsOwnOptionsAndWavelengthParameter)
{
   Radiation old;
   old.SetWavelength("Cu", 0.45f);
   old.SetLinearPolarRate(0.25f);
   // Fixed is the default, so freeing the parameter shows whether the copy takes over its settings
   // or just builds a new one.
   old.GetPar(0).SetIsFixed(false);
   old.GetPar(0).SetGlobalOptimStep(0.02f);
   const Radiation copy(old);
   EXPECT_EQ(copy.GetRadiationType(), RADIATION_XRAY);
   EXPECT_EQ(copy.GetSpectrumType(), WAVELENGTH_XRAY_TUBE);
   EXPECT_EQ(copy.GetWavelength()(0), old.GetWavelength()(0));
   EXPECT_EQ(copy.GetXRayTubeName(), "Cu");
   EXPECT_EQ(copy.GetXRayTubeDeltaLambda(), old.GetXRayTubeDeltaLambda());
   EXPECT_EQ(copy.GetXRayTubeAlpha2Alpha1Ratio(), 0.45f);
   EXPECT_EQ(copy.GetLinearPolarRate(), 0.25f);

   ASSERT_EQ(copy.GetNbOption(), 2);
   // Options at the same address would be shared, and changing the kind of one radiation would
   // then change the other.
   EXPECT_NE(&copy.GetOption(0), &old.GetOption(0));
   EXPECT_NE(&copy.GetOption(1), &old.GetOption(1));
   EXPECT_EQ(copy.GetOption(1).GetChoice(), WAVELENGTH_XRAY_TUBE);
   ASSERT_EQ(copy.GetNbPar(), 1);
   const RefinablePar& parameter = copy.GetPar(0);
   // The copied parameter must point into the copy's own vector. A pointer taken over as it is
   // would let the copy's parameter write the old object's wavelength, and would dangle once the
   // old one is gone.
   EXPECT_EQ(parameter.GetValuePointer(), copy.GetWavelength().rawData());
   EXPECT_FALSE(parameter.IsFixed());
   EXPECT_FLOAT_EQ(parameter.GetGlobalOptimStep(), 0.02f);
   EXPECT_FLOAT_EQ(parameter.GetMax(), 20.f);

   // The copy's changes stay its own, and its clock is its own.
   Radiation& writable = const_cast<Radiation&>(copy);
   // Read after the last change to the old object, so any later click on it must come from the
   // copy.
   const RefinableObjClock oldClock = old.GetClockWavelength();
   writable.GetPar(0).SetValue(2.5f);
   writable.SetRadiationType(RADIATION_NEUTRON);
   EXPECT_EQ(copy.GetWavelength()(0), 2.5f);
   EXPECT_NE(old.GetWavelength()(0), 2.5f);
   EXPECT_EQ(old.GetRadiationType(), RADIATION_XRAY);
   EXPECT_FALSE(old.GetClockWavelength() > oldClock);
   // Clocks of two different objects can be compared with each other, so the copy's click just now
   // is later than the old object's last one.
   EXPECT_TRUE(copy.GetClockWavelength() > oldClock);
}

TEST(Radiation, PrintWritesOneLine)
{
   Radiation radiation;
   // A monochromatic spectrum prints its wavelength, while a tube prints its name and ratio and no
   // wavelength.
   EXPECT_EQ(PrintLine(radiation), "Radiation: X-Ray,Wavelength= monochromatic: 1\n");
   radiation.SetWavelength("Cu", 0.5f);
   EXPECT_EQ(PrintLine(radiation), "Radiation: X-Ray,Wavelength= tube: Cu, Alpha1/Alpha2= 0.5\n");
   radiation.SetRadiationType(RADIATION_NEUTRON);
   radiation.SetWavelength("CuA1", 0.5f);
   // Needed again because naming a line turns the radiation back into an X-ray one; the
   // monochromatic spectrum survives this switch.
   radiation.SetRadiationType(RADIATION_NEUTRON);
   // Six significant digits, the default of a C++ stream, give 1.54056 for the CuA1 line.
   EXPECT_EQ(PrintLine(radiation), "Radiation: Neutron,Wavelength= monochromatic: 1.54056\n");
}
