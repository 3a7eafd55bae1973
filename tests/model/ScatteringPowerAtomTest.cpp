// The scattering power of one element: data loaded from the symbol, the
// factor operations on a small data set, refused symbols and the print line.
#include "model/ScatteringPowerAtom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "spacegroup/AtomicData.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestScatteringData.h"

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::ScopedTempWorkingDir;
using QuilmoreTest::TestScatteringData;

namespace
{
// Cu of Waasmaier & Kirfel, Acta Cryst. A51 (1995) 416: a1..a5, c, b1..b5.
const float kCopperA[5] = {14.014192f, 4.784577f, 5.056806f, 1.457971f, 6.932996f};
// The constant term is negative, so the five amplitudes add up to more than the electron count:
// 32.246542 - 3.254477 = 28.992065.
const float kCopperC = -3.254477f;
// Paired with kCopperA by position: kCopperB[i] is the decay of amplitude kCopperA[i], so the two
// arrays must keep the same order.
const float kCopperB[5] = {3.738280f, 0.003744f, 13.034982f, 72.554794f, 0.265666f};

// Evaluates c + sum of a[i] * exp(-b[i] * s * s), with s = sin(theta) / lambda. Working in double
// keeps the reference's own rounding well below the 1e-4 tolerance of the comparison.
double CopperFormFactor(double s)
{
   double f = kCopperC;
   for (int i = 0; i < 5; ++i)
      f += kCopperA[i] * std::exp(-kCopperB[i] * s * s);
   return f;
}

// Each entry holds h, k, l and s. The tests address reflections by position: 0 is s = 0, 2 is s =
// 0.5 and 3 is s = 1.2, so reordering or inserting entries changes what they check. The wavelength
// matters for the resonant terms, which depend on the photon energy.
TestScatteringData XRayData(float wavelength = 1.54056f)
{
   return TestScatteringData(RADIATION_XRAY, wavelength,
                             {{0, 0, 0, 0.f}, {1, 0, 0, 0.1f}, {1, 1, 1, 0.5f}, {3, 2, 1, 1.2f}});
}
} // namespace

TEST(ScatteringPowerAtom, InitLoadsTheDataOfTheSymbol)
{
   struct Case
   {
      const char* symbol;
      long z;
      float radius;
      const char* colour;
      float red, green, blue;
   };
   // Fe3+ shows that an ion symbol gives the element's atomic number, 26, and D that deuterium
   // shares number 1 with hydrogen.
   for (const Case& c :
        {Case{"O", 8, 0.66f, "Red", 1, 0, 0}, Case{"Xe", 54, 0, "White", 1, 1, 1},
         Case{"Fe3+", 26, 0.49f, "Orange", 1, 0.5f, 0},
         Case{"Cu", 29, 0, "Copper", 0.72f, 0.45f, 0.2f}, Case{"D", 1, 0.78f, "White", 1, 1, 1}})
   {
      ScatteringPowerAtom power("P1", c.symbol, 0.6f);
      EXPECT_EQ(power.GetName(), "P1");
      EXPECT_EQ(power.GetSymbol(), c.symbol);
      EXPECT_EQ(power.GetAtomicNumber(), c.z) << c.symbol;
      // The kind index equals the atomic number, so an ion counts as the same kind as its element.
      EXPECT_EQ(power.GetDynPopCorrIndex(), c.z) << c.symbol;
      // A radius of 0 in the case table means that no value is expected, so Xe and Cu skip this
      // check.
      if (c.radius != 0) EXPECT_FLOAT_EQ(power.GetRadius(), c.radius) << c.symbol;
      EXPECT_EQ(power.GetColourName(), c.colour) << c.symbol;
      EXPECT_FLOAT_EQ(power.GetColourRGB()[0], c.red) << c.symbol;
      EXPECT_FLOAT_EQ(power.GetColourRGB()[1], c.green) << c.symbol;
      EXPECT_FLOAT_EQ(power.GetColourRGB()[2], c.blue) << c.symbol;
      EXPECT_FLOAT_EQ(power.GetBiso(), 0.6f);
      EXPECT_EQ(power.GetClassName(), "ScatteringPowerAtom");
   }
}

TEST(ScatteringPowerAtom, OneBisoParameterFixedAndLimited)
{
   ScatteringPowerAtom power("O1", "O", 1.0f);
   ASSERT_EQ(power.GetNbPar(), 1);
   const RefinablePar& biso = power.GetPar(0L);
   EXPECT_EQ(biso.GetName(), "Biso");
   // Equal addresses mean that the parameter works directly on the power's own Biso: a change made
   // through either one is seen by the other.
   EXPECT_EQ(biso.GetValuePointer(), &power.GetBiso());
   EXPECT_TRUE(biso.IsFixed());
   EXPECT_TRUE(biso.IsLimited());
   EXPECT_TRUE(biso.IsUsed());
   EXPECT_FALSE(biso.IsPeriodic());
   EXPECT_FLOAT_EQ(biso.GetMin(), 0.1f);
   EXPECT_FLOAT_EQ(biso.GetMax(), 5.0f);
   EXPECT_FLOAT_EQ(biso.GetDerivStep(), 0.001f);
   EXPECT_FLOAT_EQ(biso.GetGlobalOptimStep(), 0.5f);
   EXPECT_FLOAT_EQ(biso.GetSigma(), 0.2f);
   EXPECT_EQ(biso.GetType(), gpRefParTypeIsotropic);
   // The parameter holds the address of the power's clock, not a clock of its own, so both share
   // one record of changes.
   EXPECT_EQ(biso.GetClock(), &power.GetClock());
   // A new symbol keeps the parameter list.
   power.Init("O1", "Fe", 2.0f);
   // Had Init appended a parameter again, the count would be 2. The existing parameter still
   // points at the same member, which is why it reads the new value of 2.
   ASSERT_EQ(power.GetNbPar(), 1);
   EXPECT_FLOAT_EQ(power.GetPar(0L).GetValue(), 2.0f);
}

TEST(ScatteringPowerAtom, XRayScatteringFactorIsTheFiveGaussianForm)
{
   ScatteringPowerAtom copper("Cu", "Cu", 1.0f);
   const TestScatteringData data = XRayData();
   const QuilVector<REAL> f = copper.GetScatteringFactor(data);
   // One factor per reflection is required before the loop indexes f with the reflection numbers.
   ASSERT_EQ(f.elementCount(), data.GetNbRefl());
   for (long i = 0; i < data.GetNbRefl(); ++i)
      EXPECT_NEAR(f(i), CopperFormFactor(data.GetSinThetaOverLambda()(i)), 1e-4)
          << "s=" << data.GetSinThetaOverLambda()(i);
   // At s = 0: 29 electrons (c + a1 + ... + a5 = 28.992065).
   EXPECT_NEAR(f(0), 28.992065, 1e-4);
   // Reference value of python3-periodictable's cromermann.fxrayatstol for Fe at s = 0.5.
   ScatteringPowerAtom iron("Fe", "Fe", 1.0f);
   // Index 2 is the reflection at s = 0.5.
   EXPECT_NEAR(iron.GetScatteringFactor(data)(2), 11.508485, 2e-4);
}

TEST(ScatteringPowerAtom, ForwardFactorIsTheFormFactorAtZero)
{
   ScatteringPowerAtom copper("Cu", "Cu", 1.0f);
   const TestScatteringData data = XRayData();
   // The forward factor needs no reflection list. At s = 0 each exponential is 1, leaving c plus
   // the five amplitudes, so it must agree with the factor of reflection 0.
   EXPECT_NEAR(copper.GetForwardScatteringFactor(RADIATION_XRAY),
               copper.GetScatteringFactor(data)(0), 1e-5);
   EXPECT_NEAR(copper.GetForwardScatteringFactor(RADIATION_XRAY), 28.992065, 1e-4);
   // For neutrons the same call returns the scattering length instead of an electron count.
   EXPECT_FLOAT_EQ(copper.GetForwardScatteringFactor(RADIATION_NEUTRON), 7.718f);
}

TEST(ScatteringPowerAtom, NeutronFactorsAreTheScatteringLengths)
{
   ScatteringPowerAtom gadolinium("Gd", "Gd", 1.0f);
   // The two reflections lie far apart, at s = 0.05 and s = 1.5, so equal factors show that a
   // neutron length does not fall off with angle.
   const TestScatteringData data(RADIATION_NEUTRON, 1.5f, {{1, 0, 0, 0.05f}, {5, 5, 5, 1.5f}});
   const QuilVector<REAL> f = gadolinium.GetScatteringFactor(data);
   EXPECT_FLOAT_EQ(f(0), 6.5f);
   EXPECT_FLOAT_EQ(f(1), 6.5f);
   // The real part of the length is already returned by GetScatteringFactor. The resonant real
   // term must stay 0, or a sum of the two would count it twice; the resonant imaginary term
   // carries the absorption part.
   EXPECT_EQ(gadolinium.GetResonantScattFactReal(data)(0, 0), 0.f);
   EXPECT_FLOAT_EQ(gadolinium.GetResonantScattFactImag(data)(0, 0), -13.82f);
   ScatteringPowerAtom hydrogen("H", "H", 1.0f);
   // Hydrogen's length is negative and the sign must survive, because it sets the phase of the
   // scattered wave.
   EXPECT_FLOAT_EQ(hydrogen.GetScatteringFactor(data)(1), -3.739f);
}

TEST(ScatteringPowerAtom, TemperatureFactorIsExpMinusBisoS2)
{
   const TestScatteringData data = XRayData();
   // With Biso = 0 the exponent vanishes at each s, so the factor is exactly 1 for the whole list.
   ScatteringPowerAtom power("O", "O", 0.0f);
   for (long i = 0; i < data.GetNbRefl(); ++i)
      EXPECT_FLOAT_EQ(power.GetTemperatureFactor(data)(i), 1.0f);
   power.SetBiso(1.0f);
   // Reflection 2 has s = 0.5, so the exponent is 1 * 0.25.
   EXPECT_FLOAT_EQ(power.GetTemperatureFactor(data)(2), std::exp(-0.25f));
   power.SetBiso(2.5f);
   // Reflection 3 has s = 1.2 and s * s = 1.44, which makes the exponent 2.5 * 1.44 = 3.6.
   EXPECT_FLOAT_EQ(power.GetTemperatureFactor(data)(3), std::exp(-2.5f * 1.44f));
   // Whatever the radiation.
   const TestScatteringData neutrons(RADIATION_NEUTRON, 1.5f, {{1, 1, 1, 0.5f}});
   EXPECT_FLOAT_EQ(power.GetTemperatureFactor(neutrons)(0), std::exp(-2.5f * 0.25f));
}

TEST(ScatteringPowerAtom, AnisotropicTemperatureFactor)
{
   // A derived struct is used because the test sets the isotropy flag and the beta values directly
   // as members of the power.
   struct AnisotropicPower : ScatteringPowerAtom
   {
      AnisotropicPower() : ScatteringPowerAtom("aniso", "O", 1.0f)
      {
         mIsIsotropic = false;
         mBeta.resize(6);
         // The order is 11, 22, 33, 12, 13, 23, as the exponent below shows: the first three
         // multiply h*h, k*k and l*l, the last three 2*h*k, 2*h*l and 2*k*l.
         const REAL betas[6] = {0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f};
         for (long i = 0; i < 6; ++i)
            mBeta(i) = betas[i];
      }
   } power;
   const TestScatteringData data(RADIATION_XRAY, 1.5f, {{1, 2, 3, 0.3f}});
   // For (1, 2, 3) the diagonal terms give 0.01 + 0.08 + 0.27 = 0.36 and the cross terms 0.004 +
   // 0.012 + 0.036 = 0.052, together 0.412. The isotropic form would give 1 * 0.3 * 0.3 = 0.09, so
   // using the wrong branch cannot pass.
   const double exponent =
       0.01 * 1 + 0.02 * 4 + 0.03 * 9 + 2 * 0.001 * 2 + 2 * 0.002 * 3 + 2 * 0.003 * 6;
   EXPECT_NEAR(power.GetTemperatureFactor(data)(0), std::exp(-exponent), 1e-6);
}

TEST(ScatteringPowerAtom, ResonantTermsAtThePhotonEnergyOfTheWavelength)
{
   // Henke et al. (1993) interpolated by python3-periodictable at
   // 12398.4 / 1.54056 eV = 8047.983 eV.
   struct Case
   {
      const char* symbol;
      float fPrime, fSecond;
   };
   const TestScatteringData data = XRayData(1.54056f);
   for (const Case& c : {Case{"Cu", -1.974685f, 0.607662f}, Case{"Fe", -1.143572f, 3.208941f},
                         Case{"O", 0.052319f, 0.033705f}})
   {
      ScatteringPowerAtom power(c.symbol, c.symbol, 1.0f);
      EXPECT_NEAR(power.GetResonantScattFactReal(data)(0, 0), c.fPrime, 2e-3f) << c.symbol;
      EXPECT_NEAR(power.GetResonantScattFactImag(data)(0, 0), c.fSecond, 1e-4f) << c.symbol;
      // With a single wavelength there is one value for the whole data set, not one per
      // reflection, so callers read element (0, 0).
      EXPECT_EQ(power.GetResonantScattFactReal(data).elementCount(), 1);
   }
   // The energy handed to the anomalous table is 12398.4 / lambda eV.
   ScatteringPowerAtom copper("Cu", "Cu", 1.0f);
   float tablePrime = 0, tableSecond = 0;
   // The energy is computed in float and the results are compared exactly, so the power must reach
   // the table with the same energy; even a different rounding of the division could make these
   // checks fail.
   AtomDataAnomalousAt("Cu", 12398.4f / 1.54056f, tablePrime, tableSecond);
   EXPECT_EQ(copper.GetResonantScattFactReal(data)(0, 0), tablePrime);
   EXPECT_EQ(copper.GetResonantScattFactImag(data)(0, 0), tableSecond);
   // Beyond the table (41328 eV) both terms are 0.
   const TestScatteringData hard = XRayData(0.3f);
   EXPECT_EQ(copper.GetResonantScattFactReal(hard)(0, 0), 0.f);
   EXPECT_EQ(copper.GetResonantScattFactImag(hard)(0, 0), 0.f);
}

TEST(ScatteringPowerAtom, ElectronsAreRefusedByTheScatteringFactorsOnly)
{
   ScatteringPowerAtom power("O", "O", 1.0f);
   const TestScatteringData data(RADIATION_ELECTRON, 0.02f, {{1, 0, 0, 0.2f}});
   ScopedTempWorkingDir workingDir;
   CaptureStdout console;
   EXPECT_THROW(power.GetScatteringFactor(data), QuilmoreException);
   EXPECT_NE(
       console.text().find("ScatteringPowerAtom::GetScatteringFactor(data): Scattering factors "
                           "not implemented for electrons yet !!!:"),
       std::string::npos);
   // The same capture still holds the first message, but this method writes its own name into the
   // text, so the earlier output cannot satisfy the check that follows.
   EXPECT_THROW(power.GetForwardScatteringFactor(RADIATION_ELECTRON), QuilmoreException);
   EXPECT_NE(
       console.text().find("ScatteringPowerAtom::GetForwardScatteringFactor(data): Scattering "
                           "factors not implemented for electrons yet !!!:"),
       std::string::npos);
   // The temperature factor does not depend on the radiation: Biso = 1 and s = 0.2 give
   // exp(-0.04).
   EXPECT_FLOAT_EQ(power.GetTemperatureFactor(data)(0), std::exp(-0.04f));
   // The resonant terms return 0 for electrons instead of throwing, so a caller that asks for
   // these alone gets no error.
   EXPECT_EQ(power.GetResonantScattFactReal(data)(0, 0), 0.f);
   EXPECT_EQ(power.GetResonantScattFactImag(data)(0, 0), 0.f);
}

TEST(ScatteringPowerAtom, SymbolWithoutDataIsRefusedAndChangesNothing)
{
   ScopedTempWorkingDir workingDir;
   ScatteringPowerAtom power("Fe1", "Fe", 0.7f);
   const ScatteringPowerAtom& view = power; // reads that click no clock
   // Copied before the failing calls, to show later that none of them moved the clock.
   const RefinableObjClock clockBefore = view.GetClock();
   // The first table without a row for the symbol is named: no row at all;
   // an all-zero 5-Gaussian row, reached exactly or, for an ion of an
   // element without a fit, by prefix.
   struct Case
   {
      const char* symbol;
      const char* missing;
   };
   for (const Case& c :
        {Case{"X", "no element"}, Case{"", "no element"}, Case{"Es", "no X-ray form factor"},
         Case{"Es3+", "no X-ray form factor"}, Case{"Xx", "no element"}})
   {
      const std::string symbol = c.symbol;
      // A new capture for each symbol keeps the message of the previous case from being matched.
      CaptureStdout console;
      // The name and Biso passed here both differ from the current ones, so an Init that stored
      // them before finding the data missing would show up below. The lookups therefore have to
      // succeed before any member is changed.
      EXPECT_THROW(power.Init("changed", symbol, 2.0f), QuilmoreException) << symbol;
      EXPECT_NE(console.text().find("\"" + symbol + "\""), std::string::npos) << console.text();
      EXPECT_NE(console.text().find(c.missing), std::string::npos) << console.text();
      EXPECT_EQ(view.GetName(), "Fe1");
      EXPECT_EQ(view.GetSymbol(), "Fe");
      EXPECT_FLOAT_EQ(view.GetBiso(), 0.7f);
      EXPECT_EQ(view.GetAtomicNumber(), 26);
      // An untouched clock tells whatever compares against it that the power is still the same.
      EXPECT_FALSE(view.GetClock() > clockBefore);
   }
   CaptureStdout console;
   // The constructor refuses an unknown symbol with the same exception type as Init.
   EXPECT_THROW(ScatteringPowerAtom("bad", "Qq", 1.0f), QuilmoreException);
}

// Every element with a 5-Gaussian fit (H to Cf) makes a power for X-ray
// work, whose forward factor is its number of electrons. Only the neutron
// factors of the elements for which the packaged sources hold no
// scattering length are refused, naming the element.
TEST(ScatteringPowerAtom, EveryElementWithAFormFactorBuildsForXRays)
{
   ScopedTempWorkingDir workingDir;
   // Neither Sears (1992, in gemmi's Neutron92) nor periodictable lists a
   // length for these.
   const std::set<std::string> withoutNeutronLength = {"Po", "At", "Rn", "Fr", "Ac", "Bk", "Cf"};
   const TestScatteringData neutrons(RADIATION_NEUTRON, 1.5f, {{1, 0, 0, 0.1f}});
   int nbElement = 0;
   // The element table has no stored length; a row with atomic number 0 ends it.
   for (const AtomDataElementRow* element = gAtomDataElements; element->atomicNumber != 0;
        ++element)
   {
      const std::string symbol = element->symbol;
      // Elements without a fit are passed over here because constructing a power for them throws,
      // as it does for Es.
      if (AtomDataFindGauss5(element->symbol, 0) == nullptr) continue;
      SCOPED_TRACE(symbol);
      ++nbElement;
      ScatteringPowerAtom power(symbol, symbol, 1.0f);
      EXPECT_EQ(power.GetAtomicNumber(), element->atomicNumber);
      // The fitted constants do not add up to exactly Z, for example 28.992065 for copper's 29,
      // hence a tolerance of 0.1 electron.
      EXPECT_NEAR(power.GetForwardScatteringFactor(RADIATION_XRAY), element->atomicNumber, 0.1);
      EXPECT_EQ(power.GetScatteringFactor(XRayData()).elementCount(), 4);
      if (withoutNeutronLength.count(symbol) == 0)
      {
         EXPECT_TRUE(power.HasNeutronScatteringLength());
         // The factor must equal the forward value and, just below, differ from 0, so an absent
         // length cannot pass as a real one.
         EXPECT_EQ(power.GetScatteringFactor(neutrons)(0),
                   power.GetForwardScatteringFactor(RADIATION_NEUTRON));
         EXPECT_NE(power.GetScatteringFactor(neutrons)(0), 0.f);
         continue;
      }
      // Lets a caller find out beforehand that the neutron factors of this element will throw; the
      // X-ray factors above work regardless.
      EXPECT_FALSE(power.HasNeutronScatteringLength());
      CaptureStdout console;
      EXPECT_THROW(power.GetScatteringFactor(neutrons), QuilmoreException);
      EXPECT_THROW(power.GetForwardScatteringFactor(RADIATION_NEUTRON), QuilmoreException);
      EXPECT_THROW(power.GetResonantScattFactImag(neutrons), QuilmoreException);
      EXPECT_NE(console.text().find("the element " + symbol + " has no neutron scattering length"),
                std::string::npos)
          << console.text();
   }
   // H, D, He ... Cf.
   EXPECT_EQ(nbElement, 99);
}

// The lengths the tables gained for the actinides, as Sears (1992) prints
// them for the long-lived isotopes (239Pu for Pu).
TEST(ScatteringPowerAtom, NeutronLengthsOfTheActinides)
{
   // One reflection is enough because neutron lengths do not vary with s.
   const TestScatteringData neutrons(RADIATION_NEUTRON, 1.5f, {{1, 0, 0, 0.1f}});
   struct Case
   {
      const char* symbol;
      float length; // fm
   };
   for (const Case& c : {Case{"Ra", 10.0f}, Case{"Pa", 9.1f}, Case{"Np", 10.55f}, Case{"Pu", 7.7f},
                         Case{"Am", 8.3f}, Case{"Cm", 9.5f}})
   {
      ScatteringPowerAtom power(c.symbol, c.symbol, 1.0f);
      EXPECT_FLOAT_EQ(power.GetScatteringFactor(neutrons)(0), c.length) << c.symbol;
   }
}

// A symbol without data is refused before the power takes one of the
// process's global indices.
TEST(ScatteringPowerAtom, ARefusedSymbolUsesUpNoPowerIndex)
{
   ScopedTempWorkingDir workingDir;
   const ScatteringPowerAtom before("before", "C", 1.0f);
   {
      CaptureStdout console;
      // "Qq" fails at the element lookup and "Es" only at the later form factor lookup; neither
      // may use an index.
      for (const char* symbol : {"Qq", "Es", ""})
         EXPECT_THROW(ScatteringPowerAtom("refused", symbol, 1.0f), QuilmoreException) << symbol;
   }
   const ScatteringPowerAtom after("after", "N", 1.0f);
   // Indices are never given back, so if each of the three refusals had taken one, this power
   // would be at before + 4.
   EXPECT_EQ(after.GetGlobalIndex(), before.GetGlobalIndex() + 1);
}

TEST(ScatteringPowerAtom, PrintLine)
{
   ScatteringPowerAtom power("O1", "O", 1.0f);
   CaptureStdout console;
   power.Print();
   const std::string line = console.linesWithoutTracker().at(0);
   // rfind with position 0 tests for a prefix. The line goes on with the object's address, which
   // differs from run to run.
   EXPECT_EQ(line.rfind("ScatteringPowerAtom (O1,O   ) :    1.0000 at 0x", 0), 0u) << line;
   console.clear();
   const int previousLevel = gDebugLevel;
   // At this debug level the address is left out, so the whole line can be compared, down to its
   // trailing blank.
   gDebugLevel = 11;
   power.Print();
   // Restored before the check, so that a failing comparison cannot leave the level changed for
   // later tests.
   gDebugLevel = previousLevel;
   EXPECT_EQ(console.linesWithoutTracker().at(0), "ScatteringPowerAtom (O1,O   ) :    1.0000 ");
}
