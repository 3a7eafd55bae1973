// The crystalline phase of a powder pattern: reflections, intensities and
// corrections, profiles, their placement, the tube doublet and the Bragg
// limits; against gemmi's d-spacings, pymatgen's calculators, a numpy
// computation from scratch and the PbSO4 X-ray data.
#include "diffraction/PowderPatternDiffraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "foundations/QuilmoreException.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/CrystalTestHelpers.h"
#include "model/ScatteringPowerAtom.h"
#include "tests/diffraction/PowderTestHelpers.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/ModelParameterChecks.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TempDir.h"

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::kDegree;
using QuilmoreTest::ParNamed;
using QuilmoreTest::PowderDataFile;
using QuilmoreTest::Radians;
using QuilmoreTest::Values;

namespace
{
// A crystal, a pattern on a grid and a phase of the crystal in it. The
// pattern (and with it the phase) dies before the crystal.
struct PhaseScene
{
   // Takes over newCrystal. The phase is made here as a bare pointer and belongs to the pattern
   // once it is added, so nothing else may delete it.
   PhaseScene(Crystal* newCrystal, double firstDegrees, double stepDegrees, long nbPoint)
       : crystal(newCrystal), pattern(new PowderPattern), phase(new PowderPatternDiffraction)
   {
      pattern->SetPowderPatternPar(Radians(firstDegrees), Radians(stepDegrees),
                                   static_cast<unsigned long>(nbPoint));
      phase->SetCrystal(*crystal);
      pattern->AddPowderPatternComponent(phase);
   }
   ~PhaseScene()
   {
      // The phase refers to the crystal, so the pattern that owns it goes first. The order in
      // which the members are declared would give the same, but this keeps it right if they are
      // moved.
      pattern.reset();
      crystal.reset();
   }
   // Makes the reflections (quietly).
   void Prepare()
   {
      // Computing the pattern alone does not need this call in the tests, but they rely on it
      // before they read the reflection list.
      CaptureStdout quiet;
      pattern->Prepare();
   }
   std::vector<REAL> Calc() const
   {
      // Copied, because the reference would show the new values after the next change of a
      // parameter or of the grid.
      const QuilVector<REAL>& calc = phase->GetPowderPatternCalc();
      return std::vector<REAL>(calc.rawData(), calc.rawData() + calc.elementCount());
   }
   std::unique_ptr<Crystal> crystal;
   std::unique_ptr<PowderPattern> pattern;
   PowderPatternDiffraction* phase; // owned by the pattern
};

// A cubic P crystal of one atom at the origin.
Crystal* CubicCrystal(double a, const std::string& element = "Cu")
{
   // The last argument of AddPower is the Biso. With 0 there is no thermal damping, and the
   // intensities depend on the geometry, the scattering factor and the corrections.
   Crystal* crystal = QuilmoreTest::NewCrystal(a, a, a, 90, 90, 90, "P m -3 m");
   ScatteringPowerAtom* power = QuilmoreTest::AddPower(*crystal, element, element, 0.0);
   QuilmoreTest::AddAtom(*crystal, power, 0, 0, 0, element + "1");
   return crystal;
}

// PbSO4 from the CIF's sites, Biso = 8 pi^2 Uiso.
Crystal* PbSO4Crystal()
{
   Crystal* crystal = QuilmoreTest::NewCrystal(8.48, 5.398, 6.958, 90, 90, 90, "P n m a");
   // 8 x 9.8696 x 0.010 gives a Biso of about 0.79, shared by the three elements.
   const double biso = 8 * M_PI * M_PI * 0.010;
   ScatteringPowerAtom* pb = QuilmoreTest::AddPower(*crystal, "Pb", "Pb", biso);
   ScatteringPowerAtom* s = QuilmoreTest::AddPower(*crystal, "S", "S", biso);
   ScatteringPowerAtom* o = QuilmoreTest::AddPower(*crystal, "O", "O", biso);
   // The sites with y = 0.25 lie on the mirror plane of P n m a and occur four times in the cell.
   // O3 is off the plane and occurs eight times, which makes four formula units of PbSO4.
   QuilmoreTest::AddAtom(*crystal, pb, 0.1882, 0.25, 0.167, "Pb");
   QuilmoreTest::AddAtom(*crystal, s, 0.063, 0.25, 0.686, "S");
   QuilmoreTest::AddAtom(*crystal, o, -0.095, 0.25, 0.600, "O1");
   QuilmoreTest::AddAtom(*crystal, o, 0.181, 0.25, 0.543, "O2");
   QuilmoreTest::AddAtom(*crystal, o, 0.085, 0.026, 0.806, "O3");
   return crystal;
}

Crystal* RutileCrystal()
{
   // Ti at the origin occurs twice and O at (x, x, 0) four times, two formula units of TiO2. The
   // exact 0 coordinates and the equal x and y keep the atoms on their special positions.
   Crystal* crystal = QuilmoreTest::NewCrystal(4.594, 4.594, 2.959, 90, 90, 90, "P 42/m n m");
   QuilmoreTest::AddAtom(*crystal, QuilmoreTest::AddPower(*crystal, "Ti", "Ti", 0), 0, 0, 0, "Ti");
   QuilmoreTest::AddAtom(*crystal, QuilmoreTest::AddPower(*crystal, "O", "O", 0), 0.3048, 0.3048, 0,
                         "O");
   return crystal;
}

Crystal* CorundumCrystal()
{
   // The cell is in the hexagonal setting, hence the angle of 120 degrees and the suffix :H. Al
   // occurs 12 times and O 18 times, six formula units of Al2O3.
   Crystal* crystal = QuilmoreTest::NewCrystal(4.759, 4.759, 12.992, 90, 90, 120, "R -3 c:H");
   QuilmoreTest::AddAtom(*crystal, QuilmoreTest::AddPower(*crystal, "Al", "Al", 0), 0, 0, 0.3523,
                         "Al");
   QuilmoreTest::AddAtom(*crystal, QuilmoreTest::AddPower(*crystal, "O", "O", 0), 0.3064, 0, 0.25,
                         "O");
   return crystal;
}

// The phase's reflections as (2theta in degrees, summed intensity), those
// within toleranceDegrees of each other counted as one peak, scaled to a
// strongest peak of 100.
std::vector<std::pair<double, double>> Peaks(const PowderPatternDiffraction& phase,
                                             double toleranceDegrees)
{
   const QuilVector<REAL>& intensity = phase.GetIhkl();
   const QuilVector<REAL>& theta = phase.GetTheta();
   std::vector<std::pair<double, double>> peaks;
   // Stops at the reflections below the resolution limit, as those beyond it are in the list but
   // should not count as peaks.
   for (long i = 0; i < phase.GetNbReflBelowMaxSinThetaOvLambda(); ++i)
   {
      const double twoTheta = 2 * theta(i) / kDegree;
      // The distance is measured from the first reflection of the peak, so a chain cannot grow:
      // with a tolerance of 0.001, reflections at 30.0000, 30.0006 and 30.0012 degrees give two
      // peaks. The list must be in order of rising theta, since a lower angle would give a
      // negative difference and be merged.
      if (!peaks.empty() && twoTheta - peaks.back().first < toleranceDegrees)
         peaks.back().second += intensity(i);
      else
         peaks.emplace_back(twoTheta, intensity(i));
   }
   // Starting from 0 is enough for intensities, which are not negative. An empty list leaves the
   // scaling loop below without work, so nothing is divided by 0.
   double largest = 0;
   for (const auto& peak : peaks)
      largest = std::max(largest, peak.second);
   for (auto& peak : peaks)
      peak.second *= 100 / largest;
   return peaks;
}

// Centroid (radians) and area (intensity x radians) of calc over points
// first to last.
std::pair<double, double> CentroidAndArea(const std::vector<REAL>& calc, long first, long last,
                                          double firstTwoTheta, double step)
{
   // A plain sum of rectangles. The step cancels in the centroid but is needed for the area. The
   // points first to last must lie inside calc, and their sum must not be zero, as the centroid
   // divides by it.
   double area = 0, moment = 0;
   for (long p = first; p <= last; ++p)
   {
      area += calc[static_cast<std::size_t>(p)] * step;
      moment += calc[static_cast<std::size_t>(p)] * step * (firstTwoTheta + p * step);
   }
   return {moment / area, area};
}
} // namespace

TEST(PowderPatternDiffraction, NewPhaseAndItsParameters)
{
   PowderPatternDiffraction phase;
   EXPECT_EQ(phase.GetClassName(), "PowderPatternDiffraction");
   EXPECT_TRUE(phase.IsScalable());
   EXPECT_TRUE(phase.GetIgnoreImagScattFact());
   EXPECT_EQ(phase.GetNbRefl(), 0);
   ASSERT_EQ(phase.GetNbOption(), 1);
   EXPECT_EQ(phase.GetOption(0).GetName(), "Profile Type");
   EXPECT_EQ(phase.GetOption(0).GetChoice(), PROFILE_PSEUDO_VOIGT);
   EXPECT_EQ(phase.GetOption(0).GetChoiceName(2), "Pseudo-Voigt");
   // Find returns -1 for an object that is not registered, so the constructor has to enter the
   // phase in the global registry and its texture among the sub-objects.
   EXPECT_NE(gPowderPatternComponentRegistry.Find(phase), -1);
   EXPECT_NE(phase.GetSubObjRegistry().Find(phase.GetTexture()), -1);
   // One degree squared in radians squared, about 3.05e-4. Dividing by it shows the width
   // parameters in degrees squared: the default W of 3e-5 reads as 0.0985, a width of 0.31 degree.
   const double square = kDegree * kDegree;
   struct Case
   {
      const char* name;
      double value, min, max, humanScale;
      const RefParType* type;
   } cases[] = {{"U", 0, -square, square, 1 / square, gpRefParTypeProfileWidth},
                {"V", 0, -square, square, 1 / square, gpRefParTypeProfileWidth},
                {"W", 3e-5, 0, square, 1 / square, gpRefParTypeProfileWidth},
                {"Eta0", 0.5, 0, 1, 1, gpRefParTypeProfileType},
                {"Eta1", 0, -1, 1, 1, gpRefParTypeProfileType}};
   for (const Case& c : cases)
   {
      const RefinablePar& par = ParNamed(phase, c.name);
      EXPECT_FLOAT_EQ(par.GetValue(), static_cast<REAL>(c.value)) << c.name;
      EXPECT_FLOAT_EQ(par.GetMin(), static_cast<REAL>(c.min)) << c.name;
      EXPECT_FLOAT_EQ(par.GetMax(), static_cast<REAL>(c.max)) << c.name;
      EXPECT_FLOAT_EQ(par.GetHumanScale(), static_cast<REAL>(c.humanScale)) << c.name;
      EXPECT_EQ(par.GetType(), c.type) << c.name;
      EXPECT_TRUE(par.IsFixed()) << c.name;
      EXPECT_TRUE(par.IsLimited()) << c.name;
   }
}

TEST(PowderPatternDiffraction, ACopyReadsTheOriginalsPatternWithoutJoiningIt)
{
   PhaseScene scene(CubicCrystal(4), 10, 0.02, 2000);
   // Three settings that differ from the defaults of a new phase (3e-5, 0.5 and pseudo-Voigt), so
   // a copy that merely started afresh would be noticed.
   ParNamed(*scene.phase, "W").SetValue(2e-5f);
   ParNamed(*scene.phase, "Eta0").SetValue(0.25f);
   scene.phase->GetProfileTypeOption().SetChoice(PROFILE_LORENTZIAN);
   scene.Prepare();
   // The copy does not belong to the pattern, so the test has to delete it. Being declared after
   // the scene, it goes before the pattern it reads from.
   std::unique_ptr<PowderPatternDiffraction> copy(scene.phase->CreateCopy());
   EXPECT_EQ(copy->GetParentPowderPattern(), scene.pattern.get());
   EXPECT_EQ(&copy->GetRadiation(), &scene.pattern->GetRadiation());
   EXPECT_EQ(scene.pattern->GetNbPowderPatternComponent(), 1);
   EXPECT_EQ(copy->GetProfileTypeOption().GetChoice(), PROFILE_LORENTZIAN);
   EXPECT_EQ(copy->GetFWHM(0.3f), scene.phase->GetFWHM(0.3f));
   EXPECT_EQ(copy->GetEta(0.3f), scene.phase->GetEta(0.3f));
   EXPECT_EQ(copy->GetNbRefl(), scene.phase->GetNbRefl());
   EXPECT_EQ(copy->GetTexture().GetNbPhase(), 0u);
   // The copy can compute its own 2000 points because it finds the grid through the parent
   // pattern, although that pattern does not list it.
   EXPECT_EQ(copy->GetPowderPatternCalc().elementCount(), 2000);
}

TEST(PowderPatternDiffraction, WithoutCrystalOrPatternItRaises)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   {
      // A phase outside any pattern: it has no grid, no radiation and no crystal, and each call
      // that needs one of them has to raise rather than follow a null pointer.
      PowderPatternDiffraction lonely;
      EXPECT_THROW(lonely.GetPowderPatternCalc(), QuilmoreException);
      EXPECT_THROW(lonely.Prepare(), QuilmoreException);
      EXPECT_THROW(lonely.GetRadiation(), QuilmoreException);
      const QuilVector<long>* first = nullptr;
      const QuilVector<long>* last = nullptr;
      EXPECT_THROW(lonely.GetBraggLimits(first, last), QuilmoreException);
   }
   PowderPattern pattern;
   pattern.SetPowderPatternPar(Radians(10), Radians(0.1), 100);
   auto* phase = new PowderPatternDiffraction;
   pattern.AddPowderPatternComponent(phase);
   // Here the pattern is present and the crystal is missing. The error has to come through the
   // calls on the pattern, not just through those on the phase.
   EXPECT_THROW(pattern.Prepare(), QuilmoreException);
   EXPECT_THROW(pattern.GetPowderPatternCalc(), QuilmoreException);
   EXPECT_NE(quiet.text().find("has no crystal"), std::string::npos);
}

TEST(PowderPatternDiffraction, HalfWidthOfTheProfiles)
{
   // W = 3e-5 rad^2 (FWHM 0.31 degree) and a step of 0.02 degree: 5 FWHM
   // are 78 points, 39 during an optimisation.
   PhaseScene scene(CubicCrystal(4), 10, 0.02, 4000);
   scene.Prepare();
   EXPECT_EQ(scene.phase->GetProfileHalfWidthPoints(), 78);
   // One column for the centre and 78 on each side, 2 x 78 + 1 = 157, and one row per reflection.
   // U and V are 0 by default, so the width is the same at each angle.
   EXPECT_EQ(scene.phase->GetReflectionProfiles().columnCount(), 157);
   EXPECT_EQ(scene.phase->GetReflectionProfiles().rowCount(), scene.phase->GetNbRefl());
   scene.phase->BeginOptimization(true);
   EXPECT_EQ(scene.phase->GetProfileHalfWidthPoints(), 39);
   // The narrower window holds between the two calls, and the profiles have to return to full
   // width afterwards.
   scene.phase->EndOptimization();
   EXPECT_EQ(scene.phase->GetProfileHalfWidthPoints(), 78);
}

TEST(PowderPatternDiffraction, ProfilesOnAndBetweenPoints)
{
   PhaseScene scene(CubicCrystal(4), 10, 0.02, 4000);
   scene.phase->GetProfileTypeOption().SetChoice(PROFILE_GAUSSIAN);
   // W is the square of the width when U and V are 0, so this sets 0.1 degree, five steps of the
   // grid.
   ParNamed(*scene.phase, "W").SetValue(static_cast<REAL>(std::pow(0.1 * kDegree, 2)));
   scene.Prepare();
   const long h = scene.phase->GetProfileHalfWidthPoints();
   const QuilMatrix<REAL>& profiles = scene.phase->GetReflectionProfiles();
   const double step = 0.02 * kDegree;
   for (long i = 0; i < scene.phase->GetNbRefl(); ++i)
   {
      // Unit area, whatever the position between two points.
      double area = 0;
      long largest = 0;
      for (long k = 0; k < profiles.columnCount(); ++k)
      {
         // The profile values are per radian, so the sum over a row times the step is its area.
         area += profiles(i, k) * step;
         if (profiles(i, k) > profiles(i, largest)) largest = k;
      }
      EXPECT_NEAR(area, 1, 1e-5) << i;
      // The maximum is at column h, or at h + 1 beyond half a step.
      const double stepsAbove =
          (2 * scene.phase->GetTheta()(i) - scene.pattern->Get2ThetaMin()) / step;
      const double fraction = stepsAbove - std::floor(stepsAbove);
      // Close to half a step the two neighbouring points are almost equally high and rounding
      // decides between them, so these reflections are not checked.
      if (std::fabs(fraction - 0.5) > 0.01) EXPECT_EQ(largest, fraction < 0.5 ? h : h + 1) << i;
   }
   // A reflection exactly on a point: a symmetric row.
   const REAL onPoint = 2 * scene.phase->GetTheta()(3);
   // The grid now starts at the 2theta of reflection 3, which puts the reflection on point 0 with
   // a fraction of 0. The angle was copied before the change, as the grid depends on it.
   scene.pattern->SetPowderPatternPar(onPoint, scene.pattern->Get2ThetaStep(), 4000);
   const QuilMatrix<REAL>& again = scene.phase->GetReflectionProfiles();
   for (long k = 1; k <= h; ++k)
      EXPECT_FLOAT_EQ(again(3, h - k), again(3, h + k)) << k;
   EXPECT_GT(again(3, h), again(3, h + 1));
}

TEST(PowderPatternDiffraction, PeaksSitAtBraggAnglesOfGemmiAndGaussianAreasAreTheIntensities)
{
   if (!QuilmoreTest::PythonHasModules({"gemmi"})) GTEST_SKIP() << "python3-gemmi is missing";
   const double step = 0.005;
   PhaseScene scene(PbSO4Crystal(), 10, step, 8000); // 10 to 50 degrees
   scene.pattern->SetWavelength("CuA1", 0.5f);
   scene.phase->GetProfileTypeOption().SetChoice(PROFILE_GAUSSIAN);
   // A width of 0.03 degree is six steps of the grid: narrow enough to separate many reflections,
   // yet with enough points for a sum to give the area.
   ParNamed(*scene.phase, "W").SetValue(static_cast<REAL>(std::pow(0.03 * kDegree, 2)));
   scene.Prepare();
   // d-spacings of gemmi for the same cell.
   std::ostringstream hkls;
   // The indices go to the script as one argument, each h,k,l followed by a blank. The script's d
   // values are then read back in the same order.
   for (long i = 0; i < scene.phase->GetNbRefl(); ++i)
      hkls << scene.phase->GetH()(i) << "," << scene.phase->GetK()(i) << ","
           << scene.phase->GetL()(i) << " ";
   std::vector<double> d;
   for (const auto& row : QuilmoreTest::TaggedNumbers(
            QuilmoreTest::RunReferenceScript(
                "powder_dspacing.py", {"8.48", "5.398", "6.958", "90", "90", "90", hkls.str()}),
            "d"))
      d.push_back(row.at(0));
   // The loop below looks up d by the index of the reflection, so a missing row has to stop the
   // test here.
   ASSERT_EQ(static_cast<long>(d.size()), scene.phase->GetNbRefl());

   const std::vector<REAL> calc = scene.Calc();
   const QuilVector<REAL>& intensity = scene.phase->GetIhkl();
   const double lambda = 1.54056;
   long nbIsolated = 0;
   for (long i = 0; i < scene.phase->GetNbRefl(); ++i)
   {
      // Bragg's law, lambda = 2 d sin(theta), solved for 2theta, with the wavelength that the name
      // CuA1 stands for.
      const double bragg = 2 * std::asin(lambda / (2 * d[static_cast<std::size_t>(i)]));
      EXPECT_NEAR(2 * scene.phase->GetTheta()(i), bragg, 0.1 * step * kDegree) << i;
      // A reflection far from the others: its peak's area is its intensity
      // and its centroid its Bragg angle.
      const double twoThetaDegrees = bragg / kDegree;
      // Keeps a degree from both ends of the pattern, so that the window of the sum below lies
      // inside calc.
      bool isolated = twoThetaDegrees > 11 && twoThetaDegrees < 49;
      for (long j = 0; j < scene.phase->GetNbRefl() && isolated; ++j)
         if (j != i && std::fabs(2 * scene.phase->GetTheta()(j) / kDegree - twoThetaDegrees) < 0.4)
            isolated = false;
      // The tolerance on the area is relative, so a very weak reflection would be judged by tiny
      // remainders; those below a thousandth of the strongest are passed over.
      if (!isolated || intensity(i) < 1e-3 * intensity.max()) continue;
      ++nbIsolated;
      // The cast may land one point low. This does not matter, because 40 points on each side are
      // more than six widths.
      const long centre = static_cast<long>((twoThetaDegrees - 10) / step);
      const auto peak =
          CentroidAndArea(calc, centre - 40, centre + 40, 10 * kDegree, step * kDegree);
      EXPECT_NEAR(peak.second, intensity(i), 1e-4 * intensity(i)) << i;
      EXPECT_NEAR(peak.first, bragg, 0.1 * step * kDegree) << i;
   }
   // Guards against a loop that passes because it skipped each reflection.
   EXPECT_GE(nbIsolated, 5);
}

TEST(PowderPatternDiffraction, ReflectionsWithinATenThousandthOfARadianAreDrawnAsOne)
{
   // a and b differ so that theta of 1 0 0 and 0 1 0 differ by dTheta.
   for (double dTheta : {0.5e-4, 2e-4})
   {
      const double lambda = 1.5, a = 4;
      // For a = 4 and a wavelength of 1.5 this is asin(0.1875) = 0.1886 rad, a 2theta of 21.6
      // degrees. The next line solves Bragg's law for the b that puts 0 1 0 higher by dTheta:
      // about 3.9990 for 0.5e-4 and 3.9958 for 2e-4.
      const double theta = std::asin(lambda / (2 * a));
      const double b = lambda / (2 * std::sin(theta + dTheta));
      Crystal* crystal = QuilmoreTest::NewCrystal(a, b, 5.5, 90, 90, 90, "P 1");
      QuilmoreTest::AddAtom(*crystal, QuilmoreTest::AddPower(*crystal, "Cu", "Cu", 0), 0, 0, 0,
                            "Cu");
      // The pattern covers 20 to 25 degrees. With c = 5.5 the 0 0 1 falls at 15.7 and the 1 0 1 at
      // 26.8 degrees, so the pair is alone in it.
      PhaseScene scene(crystal, 20, 0.01, 500);
      scene.pattern->SetWavelength(static_cast<REAL>(lambda));
      scene.Prepare();
      const std::vector<REAL> calc = scene.Calc();
      // Reflections 1 0 0 and 0 1 0 and their opposites merged: find them.
      const QuilVector<REAL>& t = scene.phase->GetTheta();
      long first = 0;
      // The search limit of 1e-5 is smaller than both values of dTheta, so it stops at 1 0 0 and
      // not at 0 1 0, which follows it in order of theta. It relies on 1 0 0 being in the list.
      while (std::fabs(t(first) - theta) > 1e-5)
         ++first;
      const double i0 = scene.phase->GetIhkl()(first), i1 = scene.phase->GetIhkl()(first + 1);
      const long h = scene.phase->GetProfileHalfWidthPoints();
      const QuilMatrix<REAL>& rows = scene.phase->GetReflectionProfiles();
      // Each row has its own centre: column h of a row belongs to the point found here, and point
      // p to column p - centre + h.
      const long point0 = scene.pattern->Get2ThetaCorrPixel(2 * t(first));
      const long point1 = scene.pattern->Get2ThetaCorrPixel(2 * t(first + 1));
      const bool drawnAsOne = dTheta < 1e-4;
      // The tolerance is a share of the height of the joint peak, so it does not depend on the
      // scale of the intensities.
      const double tolerance = 2e-5 * (i0 + i1) * rows(first, h);
      // Five points are left out at each end because the two windows are shifted. For dTheta =
      // 2e-4 the peaks are 4e-4 rad apart, or 2.3 steps, so the column for the second row stays
      // within 0 to 2h.
      for (long p = point0 - h + 5; p < point0 + h - 5; ++p)
      {
         // Drawn as one, the pair has the summed intensity on the profile of the first reflection;
         // the second row is not used at all. Drawn apart, each intensity goes with its own row.
         double expected = (drawnAsOne ? i0 + i1 : i0) * rows(first, p - point0 + h);
         if (!drawnAsOne) expected += i1 * rows(first + 1, p - point1 + h);
         EXPECT_NEAR(calc[static_cast<std::size_t>(p)], expected, tolerance) << dTheta;
      }
   }
}

TEST(PowderPatternDiffraction, ProfilesAreClippedAtTheEndsOfThePattern)
{
   // A reflection near each end, and one beyond the last point.
   PhaseScene scene(CubicCrystal(4), 22, 0.02, 400); // 22 to 30 degrees
   // With this wavelength the 1 0 0 lies at 2 asin(1.5406 / 8) = 22.2 degrees, at point 10. Its
   // window of 78 points on each side begins 68 points before the pattern does, and that part has
   // to be cut off.
   scene.pattern->SetWavelength(1.5406f);
   scene.Prepare();
   const std::vector<REAL> calc = scene.Calc();
   ASSERT_EQ(calc.size(), 400u);
   for (REAL value : calc)
      EXPECT_TRUE(std::isfinite(value));
   // 1 0 0 at 22.2 degrees: its window starts below point 0.
   EXPECT_GT(calc[0], 0);
   // Only the reflections of the list within the pattern (2theta max / 2).
   for (long i = 0; i < scene.phase->GetNbRefl(); ++i)
      EXPECT_LT(2 * scene.phase->GetTheta()(i), scene.pattern->Get2ThetaMax());
}

TEST(PowderPatternDiffraction, TubeDoubletCarriesTwoThirdsAndOneThirdAtItsTwoLines)
{
   const double step = 0.005;
   // The splitting of the lines grows with tan(theta), which is 3.2 at 2theta 145 degrees against
   // 0.27 at 30. At these angles a width of 0.05 degree keeps the lines well apart.
   PhaseScene scene(CubicCrystal(3.0), 130, step, 6000); // 130 to 160 degrees
   scene.pattern->SetWavelength("Cu", 0.5f);
   scene.phase->GetProfileTypeOption().SetChoice(PROFILE_GAUSSIAN);
   ParNamed(*scene.phase, "W").SetValue(static_cast<REAL>(std::pow(0.05 * kDegree, 2)));
   scene.Prepare();
   const Radiation& radiation = scene.pattern->GetRadiation();
   const std::vector<REAL> calc = scene.Calc();
   const QuilVector<REAL>& theta = scene.phase->GetTheta();
   long nbChecked = 0;
   for (long i = 0; i < scene.phase->GetNbRefl(); ++i)
   {
      const double t = theta(i);
      // Stays a degree away from both ends so that the windows of the two lines remain inside the
      // pattern.
      if (2 * t / kDegree < 131 || 2 * t / kDegree > 159) continue;
      // From Bragg's law, a small change of wavelength moves theta by (change / wavelength) x
      // tan(theta).
      const double dTheta =
          radiation.GetXRayTubeDeltaLambda() / radiation.GetWavelength()(0) * std::tan(t);
      // The listed theta belongs to the weighted mean wavelength. With weights of 2/3 and 1/3 the
      // lines must lie at -1/3 and +2/3 of the splitting: 2/3 x (-1/3) + 1/3 x 2/3 = 0.
      const double line1 = 2 * (t - dTheta / 3), line2 = 2 * (t + 2 * dTheta / 3);
      // The two lines lie on either side of the mean, the first nearer.
      EXPECT_LT(line1, 2 * t);
      EXPECT_GT(line2, 2 * t);
      EXPECT_LT(2 * t - line1, line2 - 2 * t);
      // Each line's window reaches half way to the other line, and as far
      // beyond it.
      const double split = line2 - line1;
      auto point = [&](double twoTheta) { return std::lround((twoTheta / kDegree - 130) / step); };
      const long middle = point((line1 + line2) / 2);
      // The first sum ends at middle - 1 and the second starts at middle, so the point between the
      // lines is not counted twice.
      const auto first = CentroidAndArea(calc, point(line1 - split / 2), middle - 1, 130 * kDegree,
                                         step * kDegree);
      const auto second =
          CentroidAndArea(calc, middle, point(line2 + split / 2), 130 * kDegree, step * kDegree);
      const double intensity = scene.phase->GetIhkl()(i);
      EXPECT_NEAR(first.second, intensity * 2 / 3, 2e-3 * intensity) << i;
      EXPECT_NEAR(second.second, intensity / 3, 2e-3 * intensity) << i;
      EXPECT_NEAR(first.first, line1, step * kDegree) << i;
      EXPECT_NEAR(second.first, line2, step * kDegree) << i;
      ++nbChecked;
   }
   EXPECT_GE(nbChecked, 1);
}

TEST(PowderPatternDiffraction, PolarisationOnlyForXRaysAndTextureOnlyWithAPhase)
{
   PhaseScene scene(PbSO4Crystal(), 10, 0.02, 3000);
   scene.Prepare();
   // Held by value, because the correction is computed again after the radiation changes and a
   // reference would then show the neutron values.
   const QuilVector<REAL> xray = scene.phase->GetIntensityCorr();
   const QuilVector<REAL>& theta = scene.phase->GetTheta();
   for (long i = 0; i < xray.elementCount(); i += 17)
   {
      const double t = theta(i);
      // The Lorentz and slit factor common to both radiations. X-rays also carry the polarisation
      // (1 + cos^2(2theta)) / 2, which halves the value at 2theta = 90 degrees and tends to 1 at
      // low angles.
      const double lorentzSlit = 1 / (std::sin(2 * t) * std::sin(t));
      EXPECT_NEAR(xray(i), lorentzSlit * (1 + std::pow(std::cos(2 * t), 2)) / 2, 1e-5 * xray(i));
   }
   // The corrections have to follow the new radiation without another Prepare; the reflections
   // keep their angles, since theta is still used below.
   scene.pattern->SetRadiationType(RADIATION_NEUTRON);
   const QuilVector<REAL>& neutron = scene.phase->GetIntensityCorr();
   for (long i = 0; i < neutron.elementCount(); i += 17)
   {
      const double t = theta(i);
      EXPECT_NEAR(neutron(i), 1 / (std::sin(2 * t) * std::sin(t)), 1e-5 * neutron(i));
   }
   // A texture without phase changes nothing; the default phase (fraction
   // 0) neither; a real one does.
   const QuilVector<REAL> before = scene.phase->GetIntensityCorr();
   {
      CaptureStdout quiet;
      scene.phase->GetTexture().AddPhase(0, 1, 1, 0, 0);
   }
   const QuilVector<REAL> withDefault = scene.phase->GetIntensityCorr();
   for (long i = 0; i < before.elementCount(); ++i)
      EXPECT_FLOAT_EQ(withDefault(i), before(i));
   ParNamed(scene.phase->GetTexture(), "Fraction_0").SetValue(0.5f);
   ParNamed(scene.phase->GetTexture(), "MarchCoeff_0").SetValue(0.7f);
   const QuilVector<REAL>& textured = scene.phase->GetIntensityCorr();
   const QuilVector<REAL>& texture = scene.phase->GetTexture().GetCorr();
   long nbChanged = 0;
   for (long i = 0; i < before.elementCount(); ++i)
   {
      // The texture enters as a plain factor, one value per reflection, on top of the other
      // corrections.
      EXPECT_FLOAT_EQ(textured(i), before(i) * texture(i));
      if (std::fabs(texture(i) - 1) > 1e-3) ++nbChanged;
   }
   // If the texture were 1 throughout, the products above would agree even without any correction;
   // this makes sure that it acts.
   EXPECT_GT(nbChanged, 10);
}

TEST(PowderPatternDiffraction, EtaIsHeldWithinZeroAndOne)
{
   PhaseScene scene(CubicCrystal(4), 10, 0.02, 4000);
   scene.Prepare();
   // 0.9 is itself within the range, and it is the angle term with Eta1 that carries the sum above
   // 1. The limit must therefore act on the sum at each angle and not on the two parameters.
   ParNamed(*scene.phase, "Eta0").SetValue(0.9f);
   ParNamed(*scene.phase, "Eta1").SetValue(0.5f);
   EXPECT_EQ(scene.phase->GetEta(Radians(60)), 1.f);
   ParNamed(*scene.phase, "Eta0").SetValue(0.f);
   ParNamed(*scene.phase, "Eta1").SetValue(-0.5f);
   EXPECT_EQ(scene.phase->GetEta(Radians(60)), 0.f);
   // No profile point is negative (a Lorentzian weight above 1 would make
   // the Gaussian part negative).
   const QuilMatrix<REAL>& profiles = scene.phase->GetReflectionProfiles();
   for (long k = 0; k < profiles.elementCount(); ++k)
      EXPECT_GE(profiles(k), 0.f);
   ParNamed(*scene.phase, "Eta0").SetValue(0.9f);
   ParNamed(*scene.phase, "Eta1").SetValue(0.5f);
   // The other bound: the weight reaches 1 at the higher angles, where the Gaussian part has to
   // vanish and not turn negative.
   const QuilMatrix<REAL>& lorentzian = scene.phase->GetReflectionProfiles();
   for (long k = 0; k < lorentzian.elementCount(); ++k)
      EXPECT_GE(lorentzian(k), 0.f);
}

TEST(PowderPatternDiffraction, ANewGridMakesNewReflectionsAndProfiles)
{
   PhaseScene scene(CubicCrystal(4), 10, 0.02, 2000); // 10 to 50 degrees
   scene.Prepare();
   const long nbBefore = scene.phase->GetNbRefl();
   EXPECT_EQ(scene.phase->GetProfileHalfWidthPoints(), 78);
   // To 90 degrees by 0.04: more reflections, half the points per FWHM.
   scene.pattern->SetPowderPatternPar(Radians(10), Radians(0.04), 2000);
   EXPECT_EQ(scene.Calc().size(), 2000u);
   // Five widths of 0.31 degree are 39 points at a step of 0.04, against 78 before. Profiles kept
   // from the old grid would still give 78.
   EXPECT_LT(scene.phase->GetProfileHalfWidthPoints(), 60);
   scene.Prepare();
   // The upper end moved from 50 to 90 degrees, so Prepare has to list the reflections in between
   // as well.
   EXPECT_GT(scene.phase->GetNbRefl(), nbBefore);
   for (long i = 0; i < scene.phase->GetNbRefl(); ++i)
      EXPECT_LT(2 * scene.phase->GetTheta()(i), scene.pattern->Get2ThetaMax());
}

TEST(PowderPatternDiffraction, BraggLimitsAreTwoWidthsOnEachSide)
{
   PhaseScene scene(CubicCrystal(4), 10, 0.02, 4000);
   scene.Prepare();
   const QuilVector<long>* first = nullptr;
   const QuilVector<long>* last = nullptr;
   scene.phase->GetBraggLimits(first, last);
   ASSERT_NE(first, nullptr);
   ASSERT_EQ(first->elementCount(), scene.phase->GetNbRefl());
   for (long i = 0; i < scene.phase->GetNbRefl(); ++i)
   {
      const REAL t = scene.phase->GetTheta()(i);
      const REAL fwhm = scene.phase->GetFWHM(t);
      // The limits are point numbers, not angles. With the default width, two widths are about 31
      // steps of 0.02 degree. The position is worked out in REAL, as in double it could fall on
      // the other side of a point and give a neighbouring number.
      EXPECT_EQ((*first)(i), scene.pattern->Get2ThetaCorrPixel(2 * t - 2 * fwhm));
      EXPECT_EQ((*last)(i), scene.pattern->Get2ThetaCorrPixel(2 * t + 2 * fwhm));
   }
   const RefinableObjClock clock = scene.phase->GetClockBraggLimits();
   scene.phase->GetBraggLimits(first, last);
   // A second call with nothing changed must reuse the stored limits and leave their clock alone.
   EXPECT_FALSE(scene.phase->GetClockBraggLimits() > clock);
}

TEST(PowderPatternDiffraction, RutileAndCorundumIntensitiesAgreeWithPymatgen)
{
   if (!QuilmoreTest::PythonHasModules({"pymatgen"}))
      GTEST_SKIP() << "python3-pymatgen is not installed";
   struct Case
   {
      const char* name;
      // A function instead of a crystal, since each scene takes over and deletes the one it is
      // given.
      Crystal* (*make)();
   } cases[] = {{"rutile", RutileCrystal}, {"corundum", CorundumCrystal}};
   for (const Case& c : cases)
   {
      PhaseScene scene(c.make(), 5, 0.01, 8500); // to 90 degrees
      scene.pattern->SetWavelength("CuA1", 0.5f);
      scene.Prepare();
      // Reflections that are not equivalent by symmetry can share an angle. They are summed here
      // so that each of our peaks compares with one peak of the reference.
      const auto ours = Peaks(*scene.phase, 1e-3);
      const auto reference = QuilmoreTest::TaggedNumbers(
          QuilmoreTest::RunReferenceScript("powder_pymatgen.py",
                                           {c.name, "xray", "1.54056", "90", "0"}),
          "peak");
      long nbCompared = 0;
      for (const auto& peak : reference)
      {
         // In a row of the reference, peak[0] is 2theta in degrees and peak[1] the intensity on a
         // scale to 100. Peaks below 5 are left out.
         if (peak[1] < 5) continue;
         // Matched by the nearest 2theta and not by index, so an additional weak peak in one list
         // does not shift the pairs after it.
         auto match =
             std::min_element(ours.begin(), ours.end(),
                              [&](const auto& a, const auto& b) {
                                 return std::fabs(a.first - peak[0]) < std::fabs(b.first - peak[0]);
                              });
         // The search returns end() when our list is empty, and match must not be read then.
         ASSERT_NE(match, ours.end());
         EXPECT_NEAR(match->first, peak[0], 1e-3) << c.name;
         EXPECT_NEAR(match->second, peak[1], 0.05 * peak[1]) << c.name << " at " << peak[0];
         ++nbCompared;
      }
      EXPECT_GE(nbCompared, 8) << c.name;
   }
}

TEST(PowderPatternDiffraction, PbSO4NeutronIntensitiesAgreeWithPymatgen)
{
   if (!QuilmoreTest::PythonHasModules({"pymatgen"}))
      GTEST_SKIP() << "python3-pymatgen is not installed";
   PhaseScene scene(PbSO4Crystal(), 5, 0.01, 8500);
   scene.pattern->SetRadiationType(RADIATION_NEUTRON);
   scene.pattern->SetWavelength(1.909f);
   scene.Prepare();
   const auto ours = Peaks(*scene.phase, 1e-3);
   // The same Biso as in PbSO4Crystal, passed on so that both sides damp the intensities alike.
   const double biso = 8 * M_PI * M_PI * 0.010;
   const auto reference = QuilmoreTest::TaggedNumbers(
       QuilmoreTest::RunReferenceScript(
           "powder_pymatgen.py",
           {std::string(QUILMORE_TEST_DATA_DIR) + "/structures/PbSO4-Wyckoff.cif", "neutron",
            "1.909", "90", std::to_string(biso)}),
       "peak");
   long nbCompared = 0;
   for (const auto& peak : reference)
   {
      // The limit is lower and the tolerance ten times tighter than for the X-ray case above: 0.5
      // percent for peaks from 1 upwards.
      if (peak[1] < 1) continue;
      auto match =
          std::min_element(ours.begin(), ours.end(),
                           [&](const auto& a, const auto& b)
                           { return std::fabs(a.first - peak[0]) < std::fabs(b.first - peak[0]); });
      EXPECT_NEAR(match->first, peak[0], 1e-3);
      EXPECT_NEAR(match->second, peak[1], 0.005 * peak[1]) << "at " << peak[0];
      ++nbCompared;
   }
   EXPECT_GE(nbCompared, 30);
}

TEST(PowderPatternDiffraction, PbSO4PatternEqualsANumpyComputationFromScratch)
{
   if (!QuilmoreTest::PythonHasModules({"numpy", "gemmi", "periodictable"}))
      GTEST_SKIP() << "python3-numpy, -gemmi or -periodictable is not installed";
   PhaseScene scene(PbSO4Crystal(), 10, 0.02, 4000); // 10 to 90 degrees
   scene.pattern->SetWavelength("CuA1", 0.5f);
   // The widths are chosen in degrees squared and converted to radians squared, the unit of the
   // parameters.
   ParNamed(*scene.phase, "U").SetValue(static_cast<REAL>(0.01 * kDegree * kDegree));
   ParNamed(*scene.phase, "W").SetValue(static_cast<REAL>(0.004 * kDegree * kDegree));
   ParNamed(*scene.phase, "Eta0").SetValue(0.3f);
   ParNamed(*scene.phase, "Eta1").SetValue(0.2f);
   scene.Prepare();
   const std::vector<REAL> calc = scene.Calc();
   std::ostringstream parameters;
   // Twelve digits pass the REAL values on in full; the default of six would move the far end of a
   // grid of 4000 points.
   parameters.precision(12);
   // The script reads these by position: wavelength, first 2theta, step, number of points, U, V,
   // W, Eta0 and Eta1. The lone 0 is V, which keeps its default. The grid and the widths are read
   // back from the objects so that both sides use the same rounded values.
   parameters << 1.54056 << " " << scene.pattern->Get2ThetaMin() << " "
              << scene.pattern->Get2ThetaStep() << " " << scene.pattern->GetNbPoint() << " "
              << ParNamed(*scene.phase, "U").GetValue() << " 0 "
              << ParNamed(*scene.phase, "W").GetValue() << " 0.3 0.2";
   const auto reference = QuilmoreTest::TaggedNumbers(
       QuilmoreTest::RunReferenceScript(
           "powder_pattern_numpy.py",
           {std::string(QUILMORE_TEST_DATA_DIR) + "/structures/PbSO4-Wyckoff.cif",
            parameters.str()}),
       "calc");
   ASSERT_EQ(reference.size(), calc.size());
   double largest = 0;
   for (const auto& value : reference)
      largest = std::max(largest, value[0]);
   double worst = 0;
   std::size_t worstPoint = 0;
   for (std::size_t p = 0; p < calc.size(); ++p)
      if (std::fabs(calc[p] - reference[p][0]) > worst)
      {
         worst = std::fabs(calc[p] - reference[p][0]);
         worstPoint = p;
      }
   // The limit is absolute, a thousandth of the highest reference point: if that is 10000, each
   // point may be off by 10. A relative limit would be too strict between the peaks, where the
   // pattern is close to 0.
   EXPECT_LE(worst, 1e-3 * largest)
       << "point " << worstPoint << ": " << calc[worstPoint] << " vs " << reference[worstPoint][0];
}

TEST(PowderPatternDiffraction, TheCuTubeFitsThePbSO4XRayDataBetterThanKAlpha1Alone)
{
   REAL rw[2] = {0, 0};
   const char* wavelengths[2] = {"Cu", "CuA1"};
   for (int w = 0; w < 2; ++w)
   {
      // Declared before the pattern so that it is destroyed after it, as the pattern owns the
      // phase that refers to the crystal.
      std::unique_ptr<Crystal> crystal(PbSO4Crystal());
      PowderPattern pattern;
      {
         CaptureStdout quiet;
         pattern.ImportPowderPattern2ThetaObsSigma(PowderDataFile("pbso4_xray.xye"), 1);
      }
      pattern.SetWavelength(wavelengths[w], 0.5f);
      // The same zero shift is applied in both runs. Grid, background and widths are the same too,
      // so the two results differ through the wavelength alone.
      ParNamed(pattern, "2Theta0").SetValue(static_cast<REAL>(-0.03 * kDegree));
      // The background: the lowest count within 1 degree of every 5 degrees.
      auto* background = new PowderPatternBackground;
      const QuilVector<REAL>& obs = pattern.GetPowderPatternObs();
      std::vector<REAL> twoTheta, intensity;
      for (double at = 10; at <= 160; at += 5)
      {
         // The data start at 10 degrees with a step of 0.025, so 15 degrees is point 200, and 40
         // points on each side are 1 degree.
         const long centre = std::lround((at - 10) / 0.025);
         REAL lowest = 1e30f;
         // Cut to points 0 to 6000, as the windows around 10 and 160 degrees reach past the ends
         // of the data.
         for (long p = std::max(0L, centre - 40); p <= std::min(6000L, centre + 40); ++p)
            lowest = std::min(lowest, obs(p));
         twoTheta.push_back(Radians(at));
         intensity.push_back(lowest);
      }
      QuilVector<REAL> points(static_cast<long>(twoTheta.size())),
          values(static_cast<long>(twoTheta.size()));
      std::copy(twoTheta.begin(), twoTheta.end(), points.rawData());
      std::copy(intensity.begin(), intensity.end(), values.rawData());
      background->SetInterpPoints(points, values);
      // From here on the pattern owns the background, and likewise the phase below, so neither is
      // deleted in this test.
      pattern.AddPowderPatternComponent(background);
      auto* phase = new PowderPatternDiffraction;
      phase->SetCrystal(*crystal);
      pattern.AddPowderPatternComponent(phase);
      ParNamed(*phase, "W").SetValue(static_cast<REAL>(std::pow(0.07 * kDegree, 2)));
      ParNamed(*phase, "U").SetValue(static_cast<REAL>(std::pow(0.1 * kDegree, 2)));
      {
         CaptureStdout quiet;
         pattern.Prepare();
      }
      // Both values come from the same cost function on the same observations, which makes them
      // comparable. The test asks for their order and not for a particular value.
      rw[w] = pattern.GetCostFunctionValue(1);
   }
   std::cout << "Rw with the Cu tube " << rw[0] << ", with K-alpha1 alone " << rw[1] << "\n";
   EXPECT_LT(rw[0], rw[1]);
}
