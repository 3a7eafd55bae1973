// The March-Dollase texture of a crystalline phase: its factors against
// numpy, the worked cases, its recomputation, the refusals, the biased
// random moves and its XML elements.
#include "diffraction/TextureMarchDollase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "foundations/QuilmoreException.h"
#include "foundations/Random.h"
#include "model/Crystal.h"
#include "model/CrystalTestHelpers.h"
#include "refinable/IO.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/ModelParameterChecks.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSeed.h"
#include "tests/support/XmlCheck.h"

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::ParNamed;
using QuilmoreTest::Radians;

namespace
{
// A phase of a crystal without atoms (the texture needs only the
// reflections) on a pattern from 10 to 80 degrees at 1.5 Angstrom.
struct TextureScene
{
   // Angles are in degrees and lengths in Angstrom. The pattern gets its points and wavelength
   // before the phase joins it, and preparing comes last, so a finished scene already has its list
   // of reflections.
   TextureScene(double a, double b, double c, double alpha, double beta, double gamma,
                const std::string& group)
       : crystal(QuilmoreTest::NewCrystal(a, b, c, alpha, beta, gamma, group)),
         pattern(new PowderPattern), phase(new PowderPatternDiffraction)
   {
      // 1400 points of 0.05 degrees starting at 10 put the last one at 79.95 degrees.
      pattern->SetPowderPatternPar(Radians(10), Radians(0.05), 1400);
      pattern->SetWavelength(1.5f);
      phase->SetCrystal(*crystal);
      pattern->AddPowderPatternComponent(phase);
      Prepare();
   }
   ~TextureScene()
   {
      // The pattern goes first and takes the phase with it, because the phase works on this
      // crystal and must not outlive it.
      pattern.reset();
      crystal.reset();
   }
   // Has to be called again after a cell parameter changes, so that the reflection list follows
   // the new cell. Console output is swallowed.
   void Prepare()
   {
      CaptureStdout quiet;
      pattern->Prepare();
   }
   TextureMarchDollase& Texture() { return phase->GetTexture(); }
   // The order is fraction, March coefficient, then the direction. The refusal test bypasses this
   // helper and calls the texture itself, because it needs the console text that is dropped here.
   void AddPhase(REAL f, REAL r, REAL h, REAL k, REAL l)
   {
      CaptureStdout quiet;
      Texture().AddPhase(f, r, h, k, l);
   }
   // GetCorr brings the factors up to date before returning them. They are copied out, so a result
   // kept by a test does not change when a later call recomputes.
   std::vector<REAL> Factors() const
   {
      const QuilVector<REAL>& factors = phase->GetTexture().GetCorr();
      return std::vector<REAL>(factors.rawData(), factors.rawData() + factors.elementCount());
   }
   // The index of reflection (h, k, l) or of an equivalent one; -1 when
   // the list lacks it.
   long Find(REAL h, REAL k, REAL l) const
   {
      // Equivalents count as a match, so callers need not know which member of a family the list
      // holds. They use the result directly as an index, so they must ask for a reflection that is
      // in the list.
      for (long i = 0; i < phase->GetNbRefl(); ++i)
         if (crystal->GetSpaceGroup().AreReflectionsEquivalent(
                 h, k, l, phase->GetH()(i), phase->GetK()(i), phase->GetL()(i)) != 0)
            return i;
      return -1;
   }
   std::unique_ptr<Crystal> crystal;
   std::unique_ptr<PowderPattern> pattern;
   PowderPatternDiffraction* phase; // owned by the pattern
};

// The factors of the scene's reflections as reference/powder_texture.py
// computes them for the phases (f, r, h, k, l).
std::vector<double> NumpyFactors(const TextureScene& scene, const std::string& group,
                                 const std::vector<std::vector<double>>& phases)
{
   QuilmoreTest::TempDir directory;
   const std::string file = directory.file("texture.txt");
   {
      // The enclosing block closes the stream, and so flushes it, before the script opens the
      // file.
      std::ofstream out(file);
      // Nine significant digits are enough to carry a single-precision value through text
      // unchanged.
      out.precision(9);
      out << "cell";
      // Parameters 0 to 2 are lengths and go out as they are; 3 to 5 are angles held in radians
      // and are converted to degrees.
      for (int i = 0; i < 6; ++i)
         out << " "
             << (i < 3 ? scene.crystal->LatticePar(i)
                       : scene.crystal->LatticePar(i) / QuilmoreTest::kRadiansPerDegree);
      out << "\ngroup " << group << "\n";
      for (const auto& p : phases)
         out << "phase " << p[0] << " " << p[1] << " " << p[2] << " " << p[3] << " " << p[4]
             << "\n";
      // Written in list order, so that the factor at place i of the script's answer belongs to
      // reflection i of the scene.
      for (long i = 0; i < scene.phase->GetNbRefl(); ++i)
         out << "refl " << scene.phase->GetH()(i) << " " << scene.phase->GetK()(i) << " "
             << scene.phase->GetL()(i) << "\n";
   }
   std::vector<double> factors;
   for (const auto& row : QuilmoreTest::TaggedNumbers(
            QuilmoreTest::RunReferenceScript("powder_texture.py", {file}), "factor"))
      factors.push_back(row.at(0));
   return factors;
}

// The sizes are asserted first because the loop indexes both lists with one counter. The tolerance
// is relative, as factors differ widely: for r = 0.6 they run from about 0.46 to 4.63.
void ExpectFactorsEqual(const std::vector<REAL>& ours, const std::vector<double>& reference,
                        const std::string& context)
{
   ASSERT_EQ(ours.size(), reference.size()) << context;
   for (std::size_t i = 0; i < ours.size(); ++i)
      EXPECT_NEAR(ours[i], reference[i], 1e-5 * std::fabs(reference[i])) << context << " " << i;
}
} // namespace

TEST(TextureMarchDollase, FactorsEqualNumpyForFractionsBelowAndAboveOne)
{
   if (!QuilmoreTest::PythonHasModules({"numpy", "gemmi"}))
      GTEST_SKIP() << "python3-numpy or python3-gemmi is not installed";
   // Fractions summing to 0.4 (a random part of 0.6) and to 1.6 (divided
   // by 1.6), in a monoclinic cell.
   const std::vector<std::vector<std::vector<double>>> cases = {
       {{0.3, 0.6, 1, 0, 0}, {0.1, 1.8, 0.5, 1, -2}}, {{1.0, 0.6, 1, 1, 1}, {0.6, 2.5, 0, 1, 0}}};
   for (const auto& phases : cases)
   {
      // A new scene for each case, since phases add up within one texture and those of the first
      // case would otherwise count in the second.
      TextureScene scene(7.2, 8.1, 9.3, 90, 104, 90, "P 1 21/c 1");
      for (const auto& p : phases)
         scene.AddPhase(static_cast<REAL>(p[0]), static_cast<REAL>(p[1]), static_cast<REAL>(p[2]),
                        static_cast<REAL>(p[3]), static_cast<REAL>(p[4]));
      // The first fraction tells the cases apart in the messages: 0.3 belongs to the sum 0.4, 1.0
      // to the sum 1.6.
      ExpectFactorsEqual(scene.Factors(), NumpyFactors(scene, "P 1 21/c 1", phases),
                         phases[0][0] < 0.5 ? "sum 0.4" : "sum 1.6");
   }
}

TEST(TextureMarchDollase, WorkedCases)
{
   TextureScene scene(6, 7, 8, 90, 90, 90, "P m m m");
   // A fraction of 1 leaves no random part, so the factors below are those of the March-Dollase
   // function alone.
   scene.AddPhase(1, 1, 0, 0, 1);
   // r = 1: the factor 1 everywhere.
   for (REAL factor : scene.Factors())
      EXPECT_NEAR(factor, 1, 1e-6);
   // Along the direction r^-3, perpendicular to it r^1.5.
   ParNamed(scene.Texture(), "MarchCoeff_0").SetValue(0.6f);
   // The axes are orthogonal, so 0 0 2 lies along the direction 0 0 1 while 3 0 0 and 0 1 0 are at
   // 90 degrees to it. With r = 0.6 the expected values are about 4.63 and 0.465.
   const std::vector<REAL> factors = scene.Factors();
   EXPECT_NEAR(factors[static_cast<std::size_t>(scene.Find(0, 0, 2))], std::pow(0.6, -3), 1e-4);
   EXPECT_NEAR(factors[static_cast<std::size_t>(scene.Find(3, 0, 0))], std::pow(0.6, 1.5), 1e-5);
   EXPECT_NEAR(factors[static_cast<std::size_t>(scene.Find(0, 1, 0))], std::pow(0.6, 1.5), 1e-5);

   // In a cubic group (1, 0, 0) has three directions: a reflection 1 0 0
   // lies along one and across two.
   TextureScene cubic(5, 5, 5, 90, 90, 90, "P m -3 m");
   // The six directions along the axes count as three, because opposite ones are taken together.
   EXPECT_EQ(
       cubic.crystal->GetSpaceGroup().GetEquivalentReflections(1, 0, 0, true, false).rowCount(), 3);
   cubic.AddPhase(1, 0.6f, 1, 0, 0);
   // The factor is the mean over the equivalent directions: (4.630 + 2 * 0.465) / 3, about 1.853.
   EXPECT_NEAR(cubic.Factors()[static_cast<std::size_t>(cubic.Find(1, 0, 0))],
               (std::pow(0.6, -3) + 2 * std::pow(0.6, 1.5)) / 3, 1e-4);
   // Reflections beyond those in use keep the random part.
   scene.phase->SetMaxSinThetaOvLambda(0.2f);
   // One phase of fraction 0.25 leaves a random part of 0.75. Both numbers are exact in binary,
   // which allows the exact comparison below.
   ParNamed(scene.Texture(), "Fraction_0").SetValue(0.25f);
   const std::vector<REAL> limited = scene.Factors();
   // The limit must really cut the list; otherwise its last reflection would still be in use and
   // would get a textured factor.
   const long nbUsed = scene.phase->GetNbReflBelowMaxSinThetaOvLambda();
   ASSERT_LT(nbUsed, scene.phase->GetNbRefl());
   EXPECT_EQ(limited.back(), 0.75f);
}

TEST(TextureMarchDollase, RecomputedOnlyWhenAnInputChanged)
{
   TextureScene scene(6, 7, 8, 90, 90, 90, "P m m m");
   scene.AddPhase(0.5f, 0.7f, 1, 1, 0);
   scene.Factors();
   // A copy of the clock, taken after the first request has forced a computation. A reference
   // would follow the texture's clock and could never show a later time.
   const RefinableObjClock computed = scene.Texture().GetClockCorr();
   scene.Factors();
   EXPECT_FALSE(scene.Texture().GetClockCorr() > computed);
   // Changing a parameter marks the factors as out of date; the next request for them does the
   // recomputation.
   ParNamed(scene.Texture(), "H_0").SetValue(2);
   scene.Factors();
   EXPECT_TRUE(scene.Texture().GetClockCorr() > computed);
}

TEST(TextureMarchDollase, AfterACellChangeTheFactorsMatchTheNewList)
{
   // a and b exchanged: as many reflections at the same angles, but
   // another reflection at each place of the list.
   TextureScene scene(6, 7, 8, 90, 90, 90, "P m m m");
   // The direction has different indices on a and b. One along c would give the same factor at
   // each place after the exchange, and factors kept from the old list would go unnoticed.
   scene.AddPhase(0.6f, 0.5f, 1, 2, 3);
   // Computes the factors for the old cell, so that there is an earlier result which the cell
   // change has to replace.
   scene.Factors();
   const long nbBefore = scene.phase->GetNbRefl();
   ParNamed(*scene.crystal, "a").SetValue(7);
   ParNamed(*scene.crystal, "b").SetValue(6);
   scene.Prepare();
   // With the number of reflections unchanged, a comparison of sizes alone cannot reveal that the
   // list is a new one.
   ASSERT_EQ(scene.phase->GetNbRefl(), nbBefore);
   const std::vector<REAL> afterChange = scene.Factors();
   TextureScene fresh(7, 6, 8, 90, 90, 90, "P m m m");
   fresh.AddPhase(0.6f, 0.5f, 1, 2, 3);
   ASSERT_EQ(scene.phase->GetNbRefl(), fresh.phase->GetNbRefl());
   const std::vector<REAL> expected = fresh.Factors();
   for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_NEAR(afterChange[i], expected[i], 1e-5) << i;
}

TEST(TextureMarchDollase, AddPhaseRefusesAPhaseWithoutDirectionOrCoefficient)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   TextureScene scene(6, 7, 8, 90, 90, 90, "P m m m");
   const REAL nan = std::numeric_limits<REAL>::quiet_NaN();
   // In the order of AddPhase: no direction, a zero coefficient, a negative one, a NaN fraction, a
   // NaN index and an infinite coefficient.
   const REAL values[][5] = {{0.5f, 1, 0, 0, 0}, {0.5f, 0, 1, 0, 0},   {0.5f, -1, 1, 0, 0},
                             {nan, 1, 1, 0, 0},  {0.5f, 1, 1, nan, 0}, {0.5f, INFINITY, 1, 0, 0}};
   for (const auto& v : values)
   {
      // One capture for each row, so that the message found comes from that row's refusal and not
      // from an earlier one.
      CaptureStdout console;
      EXPECT_THROW(scene.Texture().AddPhase(v[0], v[1], v[2], v[3], v[4]), QuilmoreException);
      EXPECT_NE(console.text().find("no texture phase is added"), std::string::npos);
   }
   // A refusal must leave nothing behind, neither a registered phase nor any of its five
   // parameters.
   EXPECT_EQ(scene.Texture().GetNbPhase(), 0u);
   EXPECT_EQ(scene.Texture().GetNbPar(), 0);
}

TEST(TextureMarchDollase, PhaseParametersAndTheDefaultPhase)
{
   TextureScene scene(6, 7, 8, 90, 90, 90, "P m m m");
   const std::vector<REAL> before = scene.Factors();
   // A phase of fraction 0 has no weight, so the factors must equal those of a texture without
   // phases exactly.
   scene.AddPhase(0, 1, 1, 0, 0);
   EXPECT_EQ(scene.Factors(), before);
   EXPECT_EQ(scene.Texture().GetName(), "TextureMarchDollase");
   EXPECT_EQ(scene.Texture().GetPhaseRegistry().GetObj(0L).GetName(),
             "March-Dollase Texture Phase");
   // The indices carry a range of -10 to 10 but are not limited to it; the fraction and the
   // coefficient are held within theirs.
   struct Case
   {
      const char* name;
      REAL min, max, step;
      bool limited;
   } cases[] = {{"Fraction_0", 0, 1, 0.1f, true},
                {"MarchCoeff_0", 0.1f, 10, 0.25f, true},
                {"H_0", -10, 10, 0.1f, false},
                {"K_0", -10, 10, 0.1f, false},
                {"L_0", -10, 10, 0.1f, false}};
   ASSERT_EQ(scene.Texture().GetNbPar(), 5);
   for (const Case& c : cases)
   {
      const RefinablePar& par = ParNamed(scene.Texture(), c.name);
      EXPECT_EQ(par.GetType(), gpRefParTypeCorrIntensities) << c.name;
      EXPECT_EQ(par.GetMin(), c.min) << c.name;
      EXPECT_EQ(par.GetMax(), c.max) << c.name;
      EXPECT_FLOAT_EQ(par.GetGlobalOptimStep(), c.step) << c.name;
      EXPECT_EQ(par.IsLimited(), c.limited) << c.name;
      EXPECT_TRUE(par.IsFixed()) << c.name;
      EXPECT_FLOAT_EQ(par.GetDerivStep(), 1e-7f) << c.name;
      // Compares addresses: the parameters click the texture's own clock, which is how a changed
      // value leads to new factors.
      EXPECT_EQ(par.GetClock(), &scene.Texture().GetClockTexturePar()) << c.name;
   }
}

TEST(TextureMarchDollase, RandomMovesStayWithinTheStepAndFreeTheWholeDirection)
{
   QuilSeedRandom(QuilmoreTest::TestSeed("RandomMovesStayWithinTheStepAndFreeTheWholeDirection"));
   TextureScene scene(6, 7, 8, 90, 96, 90, "P 1 2/m 1");
   scene.AddPhase(0.5f, 1.5f, 1, 1, 0);
   TextureMarchDollase& texture = scene.Texture();
   ParNamed(texture, "Fraction_0").SetIsFixed(false);
   ParNamed(texture, "MarchCoeff_0").SetIsFixed(false);
   // The length of the direction in this monoclinic cell. Moves may turn the direction but must
   // keep this length.
   const REAL norm = texture.DirectionNorm(1, 1, 0);
   // The mean move of the fraction from `from`: the draws lean toward the
   // reference value (by about 0.002 for a step of 0.1, against a noise of
   // 0.0004).
   auto meanFractionMove = [&texture](REAL from, REAL amplitude)
   {
      // Each trial restarts from the same fraction, so the moves do not build on each other. The
      // flag is cleared because a texture moves once per trial.
      double sum = 0;
      for (int trial = 0; trial < 20000; ++trial)
      {
         ParNamed(texture, "Fraction_0").SetValue(from);
         texture.ClearRandomMoveFlag();
         texture.GlobalOptRandomMove(amplitude);
         sum += texture.GetPhaseFraction(0) - from;
      }
      return sum / 20000;
   };
   {
      // Moved right after it was added (no optimisation begun): the phase
      // has its reference values (fraction 0.5) and its direction's length.
      for (const char* name : {"H_0", "K_0", "L_0"})
         ParNamed(texture, name).SetIsFixed(false);
      // The threshold is about twice the noise away from zero. Starting at 0.2, below the
      // reference 0.5, the mean move is upward; starting at 0.8 it is downward.
      EXPECT_GT(meanFractionMove(0.2f, 1), 0.0008);
      EXPECT_LT(meanFractionMove(0.8f, 1), -0.0008);
      EXPECT_NEAR(
          texture.DirectionNorm(texture.GetPhaseH(0), texture.GetPhaseK(0), texture.GetPhaseL(0)),
          norm, 1e-4 * norm);
      EXPECT_NE(texture.GetPhaseH(0), 1.f);
      // Restores the phase and fixes its indices again, so that the next part starts from the
      // direction 1 1 0 with the optimisation not yet begun.
      ParNamed(texture, "Fraction_0").SetValue(0.5f);
      ParNamed(texture, "H_0").SetValue(1);
      ParNamed(texture, "K_0").SetValue(1);
      ParNamed(texture, "L_0").SetValue(0);
      for (const char* name : {"H_0", "K_0", "L_0"})
         ParNamed(texture, name).SetIsFixed(true);
   }
   // H fixed, K and L free: the optimisation frees H as well.
   ParNamed(texture, "K_0").SetIsFixed(false);
   ParNamed(texture, "L_0").SetIsFixed(false);
   // The three indices describe one direction, and turning it at constant length needs all of them
   // free.
   texture.BeginOptimization(true);
   EXPECT_FALSE(ParNamed(texture, "H_0").IsFixed());
   // The best configuration so far: fraction 0.3.
   ParNamed(texture, "Fraction_0").SetValue(0.3f);
   // Makes the current values the reference of the bias. The new reference 0.3 lies between the
   // two starting points, 0.1 and 0.6, so the mean moves have opposite signs.
   texture.NotifyNewBestConfig();
   EXPECT_GT(meanFractionMove(0.1f, 1), 0.0008);
   EXPECT_LT(meanFractionMove(0.6f, 1), -0.0008);
   const REAL amplitude = 0.7f;
   // Here each trial continues from where the last one ended, so a small error in the direction's
   // length would add up and show.
   for (int trial = 0; trial < 10000; ++trial)
   {
      const REAL fraction = texture.GetPhaseFraction(0);
      const REAL march = texture.GetPhaseMarchCoeff(0);
      texture.ClearRandomMoveFlag();
      texture.GlobalOptRandomMove(amplitude);
      // At amplitude 0.7 the fraction moves by at most 0.07. The coefficient moves on a
      // logarithmic scale, by at most 0.175, which is a ratio of about 1.19. The factor 1.0001
      // allows for rounding.
      ASSERT_LE(std::fabs(texture.GetPhaseFraction(0) - fraction), 0.1f * amplitude * 1.0001f);
      ASSERT_LE(std::fabs(std::log(texture.GetPhaseMarchCoeff(0) / march)),
                0.25f * amplitude * 1.0001f);
      ASSERT_NEAR(
          texture.DirectionNorm(texture.GetPhaseH(0), texture.GetPhaseK(0), texture.GetPhaseL(0)),
          norm, 1e-4 * norm);
      ASSERT_GE(texture.GetPhaseFraction(0), 0);
      ASSERT_LE(texture.GetPhaseFraction(0), 1);
   }
   // A second move in the same trial does nothing.
   const REAL fraction = texture.GetPhaseFraction(0);
   // The flag has not been cleared since the last trial, and that alone stops this move.
   texture.GlobalOptRandomMove(amplitude);
   EXPECT_EQ(texture.GetPhaseFraction(0), fraction);
   // A type that is not a texture's moves nothing.
   texture.ClearRandomMoveFlag();
   // The flag is clear this time, so only the parameter type can hold the move back.
   texture.GlobalOptRandomMove(amplitude, gpRefParTypeScaleFactor);
   EXPECT_EQ(texture.GetPhaseFraction(0), fraction);
   texture.EndOptimization();
}

TEST(TextureMarchDollase, XMLElementsRoundTripAndAddPhases)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   TextureScene scene(6, 7, 8, 90, 90, 90, "P m m m");
   scene.AddPhase(0.25f, 0.6f, 1, 0, 2);
   scene.AddPhase(0.125f, 2.5f, 0.5f, 1, -1);
   // One freed parameter among fixed ones shows whether the refined flag survives the round trip.
   ParNamed(scene.Texture(), "MarchCoeff_1").SetIsFixed(false);
   std::ostringstream written;
   scene.Texture().XMLOutput(written, 2);
   const std::string text = written.str();
   // Searching backward from position 0 can match only at the start of the text, so this tests how
   // the output begins.
   EXPECT_EQ(
       text.rfind("    <TextureMarchDollase>\n      <TexturePhaseMarchDollase>\n        <Par ", 0),
       0u)
       << text;
   EXPECT_NE(text.find("Name=\"MarchCoeff\">0.6<"), std::string::npos) << text;
   const std::string file = workingDir.file("texture.xml");
   // The temporary stream closes at the end of the statement, so the file is complete when it is
   // checked.
   std::ofstream(file) << text;
   EXPECT_TRUE(QuilmoreTest::IsWellFormedXml(file));

   // Read into a texture that already has one phase: three phases, 0 to 2.
   TextureScene other(6, 7, 8, 90, 90, 90, "P m m m");
   other.AddPhase(0.5f, 1.2f, 0, 0, 1);
   std::istringstream is(text);
   // Reading the tag consumes the opening element; XMLInput then continues from inside it.
   XMLQuilTag start(is);
   {
      CaptureStdout quiet;
      other.Texture().XMLInput(is, start);
   }
   ASSERT_EQ(other.Texture().GetNbPhase(), 3u);
   EXPECT_EQ(other.Texture().GetPhaseFraction(1), 0.25f);
   EXPECT_EQ(other.Texture().GetPhaseMarchCoeff(2), 2.5f);
   EXPECT_EQ(other.Texture().GetPhaseH(2), 0.5f);
   EXPECT_EQ(other.Texture().GetPhaseL(2), -1.f);
   EXPECT_EQ(ParNamed(other.Texture(), "L_2").GetValue(), -1.f);
   // The second phase of the text becomes number 2, after the one already there, so its freed
   // coefficient is now MarchCoeff_2.
   EXPECT_FALSE(ParNamed(other.Texture(), "MarchCoeff_2").IsFixed());
   EXPECT_TRUE(ParNamed(other.Texture(), "MarchCoeff_1").IsFixed());
   std::ostringstream again;
   other.Texture().XMLOutput(again, 2);
   // The phases read must come out last, unchanged and in the same order: the text from its first
   // phase element to its end has to reappear as a whole.
   EXPECT_NE(again.str().find(text.substr(text.find("      <TexturePhaseMarchDollase>"))),
             std::string::npos);
}

TEST(TextureMarchDollase, XMLPhasesWithoutDirectionOrEndAreRefused)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   TextureScene scene(6, 7, 8, 90, 90, 90, "P m m m");
   const std::string zeroDirection =
       "<TextureMarchDollase>\n<TexturePhaseMarchDollase>\n"
       "<Par Refined=\"0\" Limited=\"0\" Min=\"-10\" Max=\"10\" Name=\"H\">0</Par>\n"
       "</TexturePhaseMarchDollase>\n</TextureMarchDollase>\n";
   // The text ends inside the phase element, before either closing tag.
   const std::string cut = "<TextureMarchDollase>\n<TexturePhaseMarchDollase>\n"
                           "<Par Refined=\"0\" Limited=\"1\" Min=\"0\" Max=\"1\" "
                           "Name=\"Fraction\">0.5</Par>\n";
   for (const std::string& text : {zeroDirection, cut})
   {
      std::istringstream is(text);
      XMLQuilTag start(is);
      CaptureStdout console;
      EXPECT_THROW(scene.Texture().XMLInput(is, start), QuilmoreException) << text;
      EXPECT_EQ(scene.Texture().GetNbPhase(), 0u);
      EXPECT_EQ(scene.Texture().GetNbPar(), 0);
   }
   // A phase that exists keeps its values when its element is refused.
   scene.AddPhase(0.5f, 1.2f, 0, 0, 1);
   // Starts inside the element, as its opening tag is passed separately. An L of 0 would leave the
   // phase 0 0 1 without a direction, hence the refusal.
   std::istringstream is("<Par Refined=\"1\" Limited=\"0\" Min=\"-10\" Max=\"10\" "
                         "Name=\"L\">0</Par>\n</TexturePhaseMarchDollase>\n");
   TexturePhaseMarchDollase& phase =
       const_cast<TexturePhaseMarchDollase&>(scene.Texture().GetPhaseRegistry().GetObj(0L));
   CaptureStdout console;
   EXPECT_THROW(phase.XMLInput(is, XMLQuilTag("TexturePhaseMarchDollase")), QuilmoreException);
   // Neither the value 0 nor the refined flag of the refused element may have reached the phase.
   EXPECT_EQ(scene.Texture().GetPhaseL(0), 1.f);
   EXPECT_TRUE(ParNamed(scene.Texture(), "L_0").IsFixed());
}
