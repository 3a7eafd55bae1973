// Structure factors: the geometric factor of simple cases, exact and fast
// F against a direct numpy sum and gemmi, and the caches that follow every
// change of the model and of the data.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/ScatteringData.h"
#include "foundations/QuilmoreException.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "refinable/RefinableObjClock.h"
#include "tests/diffraction/DiffractionTestHelpers.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSeed.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Small indices with mixed signs, so that a wrong sign of h, k or l shows for an atom off the
// origin. The direct beam (0, 0, 0) is left out.
const std::vector<Miller> kSomeReflections = {{1, 0, 0},  {0, 1, 0},   {0, 0, 1},  {1, 1, 0},
                                              {1, -1, 0}, {1, 1, 1},   {2, 1, 0},  {-2, 1, 3},
                                              {3, 2, 1},  {-1, -2, 4}, {4, 0, -3}, {2, 2, 2}};

// F of one atom at the origin whose geometric factor is g: g T (f0 + f'),
// g T f'' (G = 1).
void ExpectSingleAtomFactor(const DataScene& scene, const ScatteringPowerAtom& power,
                            double geometric)
{
   const ScatteringData& data = *scene.data;
   const QuilVector<REAL> f0 = power.GetScatteringFactor(data);
   const QuilVector<REAL> t = power.GetTemperatureFactor(data);
   // f' and f'' are read once at (0, 0) and serve every reflection: they depend on the wavelength
   // and not on the angle, unlike f0 and T, which are indexed by i.
   const REAL fPrime = power.GetResonantScattFactReal(data)(0, 0);
   const REAL fSecond = power.GetResonantScattFactImag(data)(0, 0);
   const std::vector<std::complex<double>> f = StructureFactors(data);
   for (long i = 0; i < data.GetNbRefl(); ++i)
   {
      // At the origin each phase is 0, so the cosines add up to the geometric factor and the sines
      // to 0. The real part then holds f0 + f' and the imaginary part f'' alone.
      EXPECT_NEAR(f[i].real(), geometric * t(i) * (f0(i) + fPrime), 1e-4) << i;
      EXPECT_NEAR(f[i].imag(), geometric * t(i) * fSecond, 1e-4) << i;
   }
}

// Hands back the scene and, through power, the scattering power its single atom uses, so that the
// caller can ask it for f0, T, f' and f''. The pointer refers to an object of this scene's
// crystal: use it while the scene is alive.
DataScene OneAtomAtOrigin(const char* group, ScatteringPowerAtom*& power)
{
   DataScene scene = MakeScene({group, {6, 7, 8, 90, 100, 90}}, 1.54056);
   power = AddPower(*scene.crystal, "Fe", "Fe", 0.8);
   AddAtom(*scene.crystal, power, 0, 0, 0, "Fe1");
   // Symmetry copies of an atom at the origin coincide. With the dynamical occupancy correction
   // on, the overlap would be divided out and P-1 would not give the factor 2 that the tests count
   // on.
   scene.crystal->SetUseDynPopCorr(0);
   SetReflections(*scene.data, kSomeReflections);
   return scene;
}
} // namespace

TEST(StructureFactor, OneAtomAtTheOriginInP1AndPMinus1)
{
   CaptureStdout quiet;
   ScatteringPowerAtom* power = nullptr;
   // Both calls fill the same pointer, so the P1 check has to come before the second scene
   // replaces it with the power of its own crystal.
   const DataScene p1 = OneAtomAtOrigin("P1", power);
   ExpectSingleAtomFactor(p1, *power, 1);
   // Centric, inversion at the origin: the atom and its inverse.
   const DataScene pMinus1 = OneAtomAtOrigin("P-1", power);
   ExpectSingleAtomFactor(pMinus1, *power, 2);
}

// Turns f'' off and checks that f' stays in the real part. The imaginary part is compared with
// exactly 0: the sine sum of an atom at the origin is 0 and no f'' term is left to add to it.
TEST(StructureFactor, IgnoringFSecondKeepsFPrime)
{
   CaptureStdout quiet;
   ScatteringPowerAtom* power = nullptr;
   DataScene scene = OneAtomAtOrigin("P1", power);
   scene.data->SetIgnoreImagScattFact(true);
   const QuilVector<REAL> f0 = power->GetScatteringFactor(*scene.data);
   const QuilVector<REAL> t = power->GetTemperatureFactor(*scene.data);
   const REAL fPrime = power->GetResonantScattFactReal(*scene.data)(0, 0);
   // Makes sure f' is large enough to matter: if it were near 0, the comparison below would pass
   // with a tolerance of 1e-4 even when f' had been dropped together with f''.
   ASSERT_GT(std::fabs(fPrime), 0.5f); // Fe at Cu K-alpha
   const std::vector<std::complex<double>> f = StructureFactors(*scene.data);
   for (long i = 0; i < scene.data->GetNbRefl(); ++i)
   {
      EXPECT_NEAR(f[i].real(), t(i) * (f0(i) + fPrime), 1e-4);
      EXPECT_EQ(f[i].imag(), 0);
   }
}

TEST(StructureFactor, OneAtomOffTheOriginInP1)
{
   CaptureStdout quiet;
   DataScene scene = MakeScene({"P1", {6, 7, 8, 90, 100, 90}}, 1.54056);
   ScatteringPowerAtom* power = AddPower(*scene.crystal, "O", "O", 0.5);
   AddAtom(*scene.crystal, power, 0.1, 0.2, 0.3, "O1");
   scene.crystal->SetUseDynPopCorr(0);
   // Without f'' the scattering factor is real, so the real part of F is the cosine term alone and
   // the imaginary part the sine term alone.
   scene.data->SetIgnoreImagScattFact(true);
   SetReflections(*scene.data, kSomeReflections);
   const QuilVector<REAL> f0 = power->GetScatteringFactor(*scene.data);
   const QuilVector<REAL> t = power->GetTemperatureFactor(*scene.data);
   const REAL fPrime = power->GetResonantScattFactReal(*scene.data)(0, 0);
   const std::vector<std::complex<double>> f = StructureFactors(*scene.data);
   for (size_t i = 0; i < kSomeReflections.size(); ++i)
   {
      const Miller& m = kSomeReflections[i];
      // The phase is +2 pi (hx + ky + lz). For (1, 1, 1) it is 0.1 + 0.2 + 0.3 = 0.6 of a turn, or
      // 216 degrees, so both parts of F are negative there: about -0.81 and -0.59 times the scale.
      const double phase = 2 * kPi * (0.1 * m.h + 0.2 * m.k + 0.3 * m.l);
      const double scale = t(i) * (f0(i) + fPrime);
      EXPECT_NEAR(f[i].real(), scale * std::cos(phase), 1e-4) << i;
      EXPECT_NEAR(f[i].imag(), scale * std::sin(phase), 1e-4) << i;
   }
}

// For each centred group, compares F over a full block of indices with a count of coinciding atoms
// where the centring allows the reflection, and with 0 where it does not.
TEST(StructureFactor, LatticeTranslationsCancelTheAbsentReflections)
{
   CaptureStdout quiet;
   struct Case
   {
      const char* group;
      // A plain function pointer is enough as the lambdas capture nothing. Their tests compare the
      // remainder with 0, which also works for negative sums: -3 % 2 is -1, still different from
      // 0.
      bool (*isAbsent)(const Miller&);
      double presentFactor; // lattice translations times the centric doubling
   };
   // The last number of a case is centring times inversion: 2 x 2 for C 2/m and I 4/m, 4 x 2 for F
   // m -3 m, 3 x 2 for R -3 m, and 3 x 1 for R 3, which has no inversion.
   const Case cases[] = {
       {"C 1 2/m 1", [](const Miller& m) { return (m.h + m.k) % 2 != 0; }, 4},
       {"I 4/m", [](const Miller& m) { return (m.h + m.k + m.l) % 2 != 0; }, 4},
       {"F m -3 m", [](const Miller& m) { return (m.h + m.k) % 2 != 0 || (m.k + m.l) % 2 != 0; },
        8},
       // Obverse rhombohedral centring: -h + k + l = 3n.
       {"R -3 m:H", [](const Miller& m) { return ((-m.h + m.k + m.l) % 3 + 3) % 3 != 0; }, 6},
       // The reverse setting: h - k + l = 3n (one cosine of -h + k + l would
       // give the obverse condition).
       {"R 3 (-x,-y,z)", [](const Miller& m) { return ((m.h - m.k + m.l) % 3 + 3) % 3 != 0; }, 3},
   };
   for (const Case& c : cases)
   {
      // The two R groups are described on hexagonal axes and need a = b with gamma = 120. The
      // cubic cell of edge 6 used otherwise fits the monoclinic, tetragonal and cubic groups
      // alike.
      const bool isHexagonal = c.group[0] == 'R';
      DataScene scene = MakeScene(
          {c.group, {6, 6, isHexagonal ? 14. : 6., 90, 90, isHexagonal ? 120. : 90}}, 1.54056);
      ScatteringPowerAtom* power = AddPower(*scene.crystal, "Fe", "Fe", 0.8);
      AddAtom(*scene.crystal, power, 0, 0, 0, "Fe1");
      scene.crystal->SetUseDynPopCorr(0);
      std::vector<Miller> reflections;
      // Takes 7 x 7 x 7 - 1 = 342 reflections, both signs of each index included, so that obverse
      // and reverse settings can be told apart.
      for (int h = -3; h <= 3; ++h)
         for (int k = -3; k <= 3; ++k)
            for (int l = -3; l <= 3; ++l)
               if (h != 0 || k != 0 || l != 0) reflections.push_back({h, k, l});
      SetReflections(*scene.data, reflections);
      const std::vector<std::complex<double>> f = StructureFactors(*scene.data);
      // The atom at the origin: every rotation leaves it in place, so the
      // present reflections carry the number of its copies.
      const QuilVector<REAL> f0 = power->GetScatteringFactor(*scene.data);
      const QuilVector<REAL> t = power->GetTemperatureFactor(*scene.data);
      const double fPrime = power->GetResonantScattFactReal(*scene.data)(0, 0);
      // The rotations are counted without centring and inversion, which presentFactor brings in.
      // For F m -3 m that is 24 x 8 = 192 copies, all of them on the origin.
      const int nbRotation = scene.crystal->GetSpaceGroup().GetSgOps().nSeitz;
      for (size_t i = 0; i < reflections.size(); ++i)
      {
         const double expected = c.isAbsent(reflections[i])
                                     ? 0
                                     : nbRotation * c.presentFactor * t(i) * (f0(i) + fPrime);
         // The relative part of the tolerance follows sums of up to 192 equal terms; the absolute
         // part is what remains for absent reflections, where expected is 0. The imaginary part,
         // which carries f'', is not compared.
         EXPECT_NEAR(f[i].real(), expected, 1e-3 * std::fabs(expected) + 1e-3)
             << c.group << " " << reflections[i].h << " " << reflections[i].k << " "
             << reflections[i].l;
      }
   }
}

TEST(StructureFactor, GlobalBisoDampsAsExpMinusBSSquared)
{
   CaptureStdout quiet;
   ScatteringPowerAtom* power = nullptr;
   DataScene scene = OneAtomAtOrigin("P1", power);
   // Computed before the parameter changes, so the second computation starts from filled caches
   // and must notice the new value.
   const std::vector<std::complex<double>> undamped = StructureFactors(*scene.data);
   scene.data->GetPar(0).SetValue(0.6f); // "Global Biso"
   // Pins parameter 0 to the overall B, an index that FreshStructureFactors also relies on when it
   // copies the settings.
   ASSERT_EQ(scene.data->GetPar(0).GetName(), "Global Biso");
   const std::vector<std::complex<double>> damped = StructureFactors(*scene.data);
   const QuilVector<REAL>& s = scene.data->GetSinThetaOverLambda();
   for (size_t i = 0; i < damped.size(); ++i)
   {
      // The damping acts on F, not on its square, and s is sin(theta)/lambda. At s = 0.5 it is
      // exp(-0.6 x 0.25) = 0.86. Real and imaginary parts shrink alike, so phases are kept.
      const double g = std::exp(-0.6 * s(i) * s(i));
      EXPECT_NEAR(damped[i].real(), undamped[i].real() * g, 1e-4) << i;
      EXPECT_NEAR(damped[i].imag(), undamped[i].imag() * g, 1e-4) << i;
   }
}

// ---------------------------------------------------------------------------
// Against independent references
// ---------------------------------------------------------------------------
namespace
{
// One atom of a reference structure. The sign of x alone decides: when it is negative, all three
// coordinates are drawn and the given y and z are ignored, so a fixed atom must be written with x
// of 0 or more.
struct AtomPlacement
{
   const char* element;
   double x, y, z; // a negative x asks for a random position
   double biso;
};

// A structure to compute here and in the Python script. The angle is in degrees and limits the
// reflection list; withFSecond tells whether f'' takes part in F.
struct ReferenceCase
{
   const char* opsKind; // "hm" (gemmi knows it) or "hall"
   const char* group;
   double cell[6];
   double wavelength;
   double maxThetaDegrees;
   std::vector<AtomPlacement> atoms;
   bool withFSecond;
};

// Turns a case into a crystal and its data set. Positions come from the caller's generator, so
// they depend on how many atoms were drawn before: adding a case or an atom moves the random atoms
// that follow it.
DataScene BuildReferenceScene(const ReferenceCase& c, std::mt19937& random)
{
   DataScene scene = MakeScene(
       {c.group, {c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]}}, c.wavelength);
   std::uniform_real_distribution<double> uniform(0, 1);
   int n = 0;
   for (const AtomPlacement& atom : c.atoms)
   {
      // Each atom gets a power of its own, so that each keeps its own B. The running number keeps
      // the names distinct when an element occurs twice, as C0 and C1 in P 1 21/c 1.
      ScatteringPowerAtom* power = AddPower(
          *scene.crystal, std::string(atom.element) + std::to_string(n), atom.element, atom.biso);
      const bool isRandom = atom.x < 0;
      AddAtom(*scene.crystal, power, isRandom ? uniform(random) : atom.x,
              isRandom ? uniform(random) : atom.y, isRandom ? uniform(random) : atom.z,
              std::string(atom.element) + std::to_string(n));
      ++n;
   }
   scene.data->SetIgnoreImagScattFact(!c.withFSecond);
   // The limit is converted to radians here: 25 degrees become 0.436. The Friedel comparison
   // further down needs a list that holds both (h, k, l) and (-h, -k, -l).
   scene.data->GenHKLFullSpace(static_cast<REAL>(c.maxThetaDegrees * kPi / 180), false);
   return scene;
}

// The list is built at the first call and lives as long as the process, so references to its cases
// stay valid. Another test picks cases 6 (diamond) and 7 (P 32 2 1) by position: put new cases at
// the end or adapt those indices.
const std::vector<ReferenceCase>& ReferenceCases()
{
   const AtomPlacement random = {"C", -1, 0, 0, 0.8};
   static const std::vector<ReferenceCase> cases = {
       {"hm",
        "P 1",
        {7.1, 8.2, 9.3, 80, 95, 103},
        0.71073,
        25,
        {random, {"O", -1, 0, 0, 1.2}, {"N", -1, 0, 0, 0.6}},
        false},
       {"hm",
        "P -1",
        {7.1, 8.2, 9.3, 80, 95, 103},
        0.71073,
        25,
        {random, {"O", -1, 0, 0, 1.2}, {"Cl", -1, 0, 0, 1.0}},
        false},
       {"hm",
        "P 1 21/c 1",
        {7.7, 8.7, 10.9, 90, 103, 90},
        0.71073,
        20,
        {random, random, {"O", -1, 0, 0, 1.0}, {"S", -1, 0, 0, 0.9}},
        false},
       {"hm",
        "C 1 2/c 1",
        {12.5, 6.3, 9.8, 90, 110, 90},
        0.71073,
        20,
        {random, {"O", -1, 0, 0, 1.0}, {"Zn", 0, 0.3, 0.25, 0.7}},
        false},
       {"hm",
        "P n m a",
        {8.48, 5.398, 6.958, 90, 90, 90},
        1.54056,
        45,
        {{"Pb", 0.1882, 0.25, 0.167, 0.8}, {"S", 0.063, 0.25, 0.686, 0.6}, {"O", -1, 0, 0, 1.0}},
        false},
       {"hm",
        "R -3 c:H",
        {4.76, 4.76, 12.99, 90, 90, 120},
        1.54056,
        50,
        {{"Al", 0, 0, 0.352, 0.3}, {"O", 0.306, 0, 0.25, 0.4}, random},
        false},
       // Diamond, origin at -43m: F(222) vanishes without being absent.
       {"hm",
        "F d -3 m:1",
        {5.43, 5.43, 5.43, 90, 90, 90},
        1.54056,
        60,
        {{"Si", 0, 0, 0, 0.5}},
        false},
       // f'' of Fe at Cu K-alpha: Friedel mates differ.
       {"hm",
        "P 32 2 1",
        {5.0, 5.0, 5.5, 90, 90, 120},
        1.54056,
        35,
        {{"Fe", -1, 0, 0, 0.7}, {"O", -1, 0, 0, 1.0}, {"Si", -1, 0, 0, 0.6}},
        true},
       // The reverse rhombohedral setting, in no table.
       {"hall",
        "R 3 (-x,-y,z)",
        {6.0, 6.0, 14.0, 90, 90, 120},
        1.54056,
        30,
        {{"Fe", -1, 0, 0, 0.7}, {"O", -1, 0, 0, 1.0}},
        false},
   };
   return cases;
}

// The largest error the fast mode may make on F: every position truncated
// to 1/10000 of the cell shifts the phase of reflection (h, k, l) by at most
// 2 pi (|h| + |k| + |l|) / 10000.
std::vector<double> FastModeBound(const DataScene& scene)
{
   const ScatteringData& data = *scene.data;
   const ScatteringComponentList& components = scene.crystal->GetScatteringComponentList();
   const SpaceGroup& group = scene.crystal->GetSpaceGroup();
   // Each symmetry copy is truncated and may add its own error, so the bound counts all the
   // positions of an atom.
   const double nbPosition = group.GetNbSymmetrics();
   std::vector<double> bound(static_cast<size_t>(data.GetNbRefl()), 0.0);
   for (long c = 0; c < components.GetNbComponent(); ++c)
   {
      const ScatteringPower& power = *components(c).mpScattPow;
      const QuilVector<REAL> f0 = power.GetScatteringFactor(data);
      const QuilVector<REAL> t = power.GetTemperatureFactor(data);
      const double fPrime = power.GetResonantScattFactReal(data)(0, 0);
      const double fSecond = power.GetResonantScattFactImag(data)(0, 0);
      const double weight = components(c).mOccupancy * components(c).mDynPopCorr;
      for (long i = 0; i < data.GetNbRefl(); ++i)
      {
         const double indexSum =
             std::fabs(data.GetH()(i)) + std::fabs(data.GetK()(i)) + std::fabs(data.GetL()(i));
         // Turning a term of modulus |f| T by a small angle moves it by at most |f| T times that
         // angle, and the errors of all terms are added as if they pointed the same way. For (1,
         // 2, 3) the angle is 2 pi x 6 / 10000 = 0.0038 rad. Counting f'' even when it is ignored
         // can only widen the bound.
         bound[i] += weight * nbPosition * std::abs(std::complex<double>(f0(i) + fPrime, fSecond)) *
                     t(i) * 2 * kPi * indexSum * 1e-4;
      }
   }
   return bound;
}
} // namespace

TEST(StructureFactor, ExactAndFastAgreeWithADirectNumpySumAndWithGemmi)
{
   if (!PythonHasModules({"numpy", "gemmi"}))
      GTEST_SKIP() << "python3-numpy or python3-gemmi is not installed";
   // The case file is written and read under a relative name, so the temporary directory has to
   // stay the working directory for the whole loop.
   const ScopedTempWorkingDir workingDir;
   std::mt19937 random(
       TestSeed("StructureFactor.ExactAndFastAgreeWithADirectNumpySumAndWithGemmi"));
   for (const ReferenceCase& c : ReferenceCases())
   {
      CaptureStdout quiet;
      const DataScene scene = BuildReferenceScene(c, random);
      const std::vector<std::complex<double>> exact = StructureFactors(*scene.data);
      WriteStructureFactorCase("case.txt", c.opsKind, c.group, *scene.crystal, *scene.data);
      // The script runs once per case; its output holds both the numpy rows (real and imaginary
      // part) and the gemmi rows used at the end of the loop.
      const std::vector<std::string> lines = RunReferenceScript("sf_reference.py", {"case.txt"});
      const std::vector<std::vector<double>> numpy = TaggedNumbers(lines, "numpy");
      ASSERT_EQ(numpy.size(), exact.size()) << c.group;
      std::vector<std::complex<double>> reference;
      for (const std::vector<double>& row : numpy)
         reference.emplace_back(row[0], row[1]);
      const double largest = MaxModulus(reference);
      // The tolerances below are fractions of the largest modulus, so a reference that is zero
      // throughout must stop the test here.
      ASSERT_GT(largest, 1) << c.group;
      for (size_t i = 0; i < exact.size(); ++i)
      {
         const std::string reflection = std::string(c.group) + " " +
                                        std::to_string(int(scene.data->GetH()(i))) + " " +
                                        std::to_string(int(scene.data->GetK()(i))) + " " +
                                        std::to_string(int(scene.data->GetL()(i)));
         // The error is measured against the largest F and not against the reflection's own,
         // because a weak F is a small difference of large terms and keeps their absolute rounding
         // error.
         EXPECT_LE(std::abs(exact[i] - reference[i]), 1e-4 * largest) << reflection;
         // Taking the angle of the ratio avoids the jump at 180 degrees: phases of 179.96 and
         // -179.96 differ by 0.08, not by 359.92. Very weak reflections are left out as their
         // phase is poorly defined. At 1% of the largest F the modulus check alone would let 0.57
         // degrees pass, so this one is the stricter there.
         if (std::abs(reference[i]) > 0.01 * largest)
            EXPECT_LE(std::fabs(std::arg(exact[i] / reference[i])) * 180 / kPi, 0.1) << reflection;
      }

      // Fast mode: within the truncation of the positions.
      scene.data->BeginOptimization(true);
      const std::vector<std::complex<double>> fast = StructureFactors(*scene.data);
      // Back to exact mode before the gemmi comparison, which computes F once more.
      scene.data->EndOptimization();
      const std::vector<double> bound = FastModeBound(scene);
      double largestError = 0;
      for (size_t i = 0; i < fast.size(); ++i)
      {
         // The second term leaves room for the rounding that exact and fast sums have apart from
         // the truncation.
         EXPECT_LE(std::abs(fast[i] - exact[i]), bound[i] + 1e-4 * largest) << c.group << " " << i;
         largestError = std::max(largestError, std::abs(fast[i] - exact[i]));
      }
      bool hasRandomAtom = false;
      for (const AtomPlacement& atom : c.atoms)
         hasRandomAtom = hasRandomAtom || atom.x < 0;
      // Shows that the two modes really took different paths. Diamond is exempt: its coordinates
      // are multiples of 1/4, which are whole numbers of ten-thousandths, so truncation changes
      // nothing.
      if (hasRandomAtom) EXPECT_GT(largestError, 0) << c.group << ": the fast mode did not run";

      const std::vector<std::vector<double>> gemmi = TaggedNumbers(lines, "gemmi");
      if (std::string(c.opsKind) == "hm")
      {
         // gemmi's calculator knows no f'': compared with F without it.
         scene.data->SetIgnoreImagScattFact(true);
         const std::vector<std::complex<double>> withoutFSecond = StructureFactors(*scene.data);
         scene.data->SetIgnoreImagScattFact(!c.withFSecond);
         ASSERT_EQ(gemmi.size(), exact.size()) << c.group;
         double difference = 0, sum = 0;
         for (size_t i = 0; i < exact.size(); ++i)
         {
            // Moduli only are compared with gemmi, summed into an R factor: the total of the
            // absolute differences over the total of gemmi's moduli. A single weak reflection may
            // therefore be off by more than 2%.
            difference += std::fabs(std::abs(withoutFSecond[i]) - gemmi[i][0]);
            sum += gemmi[i][0];
         }
         EXPECT_LE(difference / sum, 0.02) << c.group;
      }
   }
}

TEST(StructureFactor, DiamondHasNo222AndFSecondSplitsFriedelMates)
{
   std::mt19937 random(TestSeed("StructureFactor.DiamondHasNo222AndFSecondSplitsFriedelMates"));
   CaptureStdout quiet;
   // Silicon sits at 0 and at 1/4, 1/4, 1/4. For (2, 2, 2) the second atom has the phase 6/4 of a
   // turn, which is half a turn past a full one, so the two cancel although F centring allows the
   // reflection.
   const ReferenceCase& diamond = ReferenceCases()[6];
   const DataScene silicon = BuildReferenceScene(diamond, random);
   const std::vector<std::complex<double>> f = StructureFactors(*silicon.data);
   bool has222 = false;
   for (size_t i = 0; i < f.size(); ++i)
      if (silicon.data->GetH()(i) == 2 && silicon.data->GetK()(i) == 2 &&
          silicon.data->GetL()(i) == 2)
      {
         has222 = true;
         EXPECT_LT(std::abs(f[i]), 1e-4 * MaxModulus(f));
      }
   // Without this the check in the loop would pass unnoticed if the list did not contain (2, 2,
   // 2).
   EXPECT_TRUE(has222);

   const ReferenceCase& quartzLike = ReferenceCases()[7];
   const DataScene acentric = BuildReferenceScene(quartzLike, random);
   const std::vector<std::complex<double>> g = StructureFactors(*acentric.data);
   const ScatteringData& data = *acentric.data;
   int nbDiffering = 0;
   // Starting j after i counts each Friedel pair once. The difference must exceed a thousandth of
   // the modulus, which keeps rounding from being taken for the effect of f''.
   for (long i = 0; i < data.GetNbRefl(); ++i)
      for (long j = i + 1; j < data.GetNbRefl(); ++j)
         if (data.GetH()(j) == -data.GetH()(i) && data.GetK()(j) == -data.GetK()(i) &&
             data.GetL()(j) == -data.GetL()(i) &&
             std::fabs(std::abs(g[i]) - std::abs(g[j])) > 1e-3 * std::abs(g[i]))
            ++nbDiffering;
   EXPECT_GT(nbDiffering, 10);
}

TEST(StructureFactor, FastPhaseIndexStaysInTheTableForDistantAtomsAndLargeIndices)
{
   CaptureStdout quiet;
   // Atoms cells away on both sides, and indices whose sum leaves single
   // precision (|h| + |k| + |l| > 1677) as well as ones that stay within it.
   const std::vector<std::vector<Miller>> lists = {
       {{300, 0, 0}, {-300, 250, 17}, {1, 2, 3}, {-299, -300, 300}, {7, -150, 22}},
       {{1000, 500, 300}, {-1000, 999, -1}, {3, -2, 1}, {-700, 800, -600}}};
   // The limit 1677 comes from 2^24 / 10000: beyond it, indices times positions in ten-thousandths
   // can add up to more than the whole numbers a float holds exactly. The sums in the first list
   // reach 899; in the second they are 1800, 2000, 6 and 2100.
   for (const std::vector<Miller>& reflections : lists)
   {
      DataScene scene = MakeScene({"P 1", {30, 31, 32, 90, 90, 90}}, 0.05);
      // B is 0 so that T stays 1. At (1000, 500, 300) s is about 19, and even B = 1 would multiply
      // F by exp(-365) and hide a wrong phase.
      ScatteringPowerAtom* power = AddPower(*scene.crystal, "O", "O", 0.0);
      AddAtom(*scene.crystal, power, 5.3127, -7.9031, 0.25, "O1");
      AddAtom(*scene.crystal, power, -12.4441, 3.0173, -0.6219, "O2");
      scene.crystal->SetUseDynPopCorr(0);
      scene.data->SetIgnoreImagScattFact(true);
      SetReflections(*scene.data, reflections);
      const std::vector<std::complex<double>> exact = StructureFactors(*scene.data);
      scene.data->BeginOptimization(true);
      const std::vector<std::complex<double>> fast = StructureFactors(*scene.data);
      scene.data->EndOptimization();
      const std::vector<double> bound = FastModeBound(scene);
      for (size_t i = 0; i < reflections.size(); ++i)
      {
         // A phase index outside the table would read arbitrary memory, which may not even be a
         // finite number; this is checked first, since comparisons with such values say little.
         ASSERT_TRUE(std::isfinite(fast[i].real()) && std::isfinite(fast[i].imag())) << i;
         EXPECT_LE(std::abs(fast[i] - exact[i]), bound[i] + 1e-3) << reflections[i].h;
         // Two fully occupied atoms in P 1 cannot scatter more than twice the forward factor,
         // where all electrons are in phase. A sine or cosine beyond 1 would break this limit.
         EXPECT_LE(std::abs(fast[i]), 2 * power->GetForwardScatteringFactor(RADIATION_XRAY) + 1e-3);
      }
   }
}

TEST(StructureFactorDeathTest, TablesAreBuiltOncePerProcessWithOneConsoleLine)
{
   // A fresh process, so that no earlier test has built the tables.
   GTEST_FLAG_SET(death_test_style, "threadsafe");
   // The child process reports through its exit code: 0 if the message was printed once after the
   // four threads, is still there once after an explicit further call, and the sampled table
   // entries match the library's sine and cosine. Any other outcome exits with 1.
   EXPECT_EXIT(
       {
          CaptureStdout console;
          std::vector<DataScene> scenes;
          for (int i = 0; i < 4; ++i)
          {
             // Each thread gets a crystal and a data set of its own, so that the tables are what
             // the threads have in common. The vector must be complete before the threads start,
             // as they hold references to its elements.
             scenes.push_back(MakeScene({"P 1 21/c 1", {7, 8, 9, 90, 100, 90}}, 0.71073));
             ScatteringPowerAtom* power = AddPower(*scenes.back().crystal, "O", "O", 1.0);
             AddAtom(*scenes.back().crystal, power, 0.1 * i, 0.2, 0.3, "O1");
             SetReflections(*scenes.back().data, kSomeReflections);
             // Everything but the fast geometric factors is computed already.
             scenes.back().data->GetFhklCalcSq();
             scenes.back().data->BeginOptimization(true);
          }
          // All four start together, so that the first fast computations meet.
          std::atomic<int> nbReady{0};
          std::vector<std::thread> threads;
          for (DataScene& scene : scenes)
             threads.emplace_back(
                 [&scene, &nbReady]
                 {
                    // A simple start gate: each thread reports itself and spins until all four
                    // have. The 4 must equal the number of scenes; with fewer threads the loop
                    // would not end.
                    ++nbReady;
                    while (nbReady.load() < 4)
                    {
                    }
                    scene.data->GetFhklCalcSq();
                 });
          for (std::thread& thread : threads)
             thread.join();
          auto nbInitLines = [&console]
          {
             int n = 0;
             for (const std::string& line : console.linesWithoutTracker())
                if (line == "Init tabulated sin and cosine functions.") ++n;
             return n;
          };
          const int nbAfterThreads = nbInitLines();
          bool tablesAreRight = true;
          for (long i = 0; i < kNbTabulatedTrig; i += 97)
             tablesAreRight =
                 tablesAreRight &&
                 std::fabs(gTabulatedCosine[i] - std::cos(2 * kPi * i / 10000.)) < 1e-6 &&
                 std::fabs(gTabulatedSine[i] - std::sin(2 * kPi * i / 10000.)) < 1e-6;
          // Built already: neither a second build nor a second line.
          InitLibQuilTabulCosine();
          std::exit(nbAfterThreads == 1 && nbInitLines() == 1 && tablesAreRight ? 0 : 1);
       },
       ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------
// Caches
// ---------------------------------------------------------------------------
namespace
{
// A power that counts the computations of its scattering factor.
class CountingPower : public ScatteringPowerAtom
{
public:
   CountingPower(const std::string& name, const std::string& symbol, REAL biso)
       : ScatteringPowerAtom(name, symbol, biso)
   {
   }
   QuilVector<REAL> GetScatteringFactor(const ScatteringData& data, int component) const override
   {
      // Counts calls that reach the computation, which tells a reused form factor from a
      // recomputed one. The counter is mutable because the overridden method is const.
      ++nbScatteringFactor;
      return ScatteringPowerAtom::GetScatteringFactor(data, component);
   }
   mutable int nbScatteringFactor = 0;
};

// A crystal with its data set, plus direct pointers to the parts the tests change. The pointers
// refer to objects held by the crystal and are valid as long as scene is.
struct ChangeScene
{
   DataScene scene;
   CountingPower* carbon;
   CountingPower* oxygen;
   Atom* atoms[3];
};

// Two atoms share the carbon power and one uses oxygen, so a test can change an atom without
// touching its power, or a power without touching an atom.
ChangeScene MakeChangeScene()
{
   ChangeScene s;
   s.scene = MakeScene({"P 1 21/c 1", {7.5, 8.5, 9.5, 90, 104, 90}}, 0.71073);
   Crystal& crystal = *s.scene.crystal;
   s.carbon = new CountingPower("C", "C", 0.8f);
   s.oxygen = new CountingPower("O", "O", 1.1f);
   crystal.AddScatteringPower(s.carbon);
   crystal.AddScatteringPower(s.oxygen);
   s.atoms[0] = AddAtom(crystal, s.carbon, 0.11, 0.23, 0.37, "C1");
   s.atoms[1] = AddAtom(crystal, s.carbon, 0.52, 0.14, 0.81, "C2");
   s.atoms[2] = AddAtom(crystal, s.oxygen, 0.71, 0.62, 0.05, "O1");
   s.scene.data->GenHKLFullSpace(static_cast<REAL>(25 * kPi / 180), false);
   return s;
}

// A new data set of the same crystal, reflections and settings: what the
// changed one must compute.
std::vector<std::complex<double>> FreshStructureFactors(const ChangeScene& s)
{
   // Each setting the tests change on the data set has to be copied here. A new kind of change
   // that is not copied would make the two sets differ although the caches are right.
   const DiffractionDataSingleCrystal& old = *s.scene.data;
   DiffractionDataSingleCrystal fresh(*s.scene.crystal);
   fresh.GetRadiation().SetRadiationType(old.GetRadiationType());
   fresh.SetWavelength(old.GetRadiation().GetWavelength()(0));
   fresh.GetPar(0).SetValue(old.GetGlobalBiso());
   fresh.SetIgnoreImagScattFact(old.GetIgnoreImagScattFact());
   fresh.SetMaxSinThetaOvLambda(old.GetMaxSinThetaOvLambda());
   fresh.SetHKL(old.GetH(), old.GetK(), old.GetL());
   // Fast results must be compared with fast ones: the truncation of the positions is far larger
   // than the tolerance of 1e-6 used on the comparison.
   if (old.IsBeingRefined()) fresh.BeginOptimization(true);
   std::vector<std::complex<double>> f = StructureFactors(fresh);
   if (old.IsBeingRefined()) fresh.EndOptimization();
   return f;
}

// Compares the changed data set, caches and all, with one that has none yet. A failed ASSERT
// leaves this helper but not the calling test, so the remaining changes are still tried and each
// failure carries the name of its change.
void ExpectSameAsFresh(const ChangeScene& s, const std::string& change)
{
   const std::vector<std::complex<double>> f = StructureFactors(*s.scene.data);
   const std::vector<std::complex<double>> fresh = FreshStructureFactors(s);
   ASSERT_EQ(f.size(), fresh.size()) << change;
   const double largest = MaxModulus(fresh);
   for (size_t i = 0; i < f.size(); ++i)
      ASSERT_LE(std::abs(f[i] - fresh[i]), 1e-6 * largest + 1e-7) << change << ", reflection " << i;
}
} // namespace

// Applies one change after another to the same scene and checks F after each. The changes build on
// one another, so their order matters: the fast mode entries must stay between its start and its
// end, and the limit has to be lowered before it is raised.
TEST(StructureFactor, EveryChangeGivesTheFactorsOfAFreshDataSet)
{
   CaptureStdout quiet;
   ChangeScene s = MakeChangeScene();
   CountingPower* spare = new CountingPower("N", "N", 0.9f);
   // The spare power joins the crystal before the first computation, so the later change of powers
   // alters which ones are in use and not which ones the crystal holds.
   s.scene.crystal->AddScatteringPower(spare);
   struct Change
   {
      const char* name;
      std::function<void()> apply;
   };
   DiffractionDataSingleCrystal& data = *s.scene.data;
   const std::vector<Change> changes = {
       {"atom moved", [&] { s.atoms[1]->SetX(0.57f); }},
       {"occupancy", [&] { s.atoms[2]->SetOccupancy(0.4f); }},
       {"power of an atom", [&] { s.atoms[0]->Init(0.11f, 0.23f, 0.37f, "C1", s.oxygen, 1); }},
       // Powers in use go from {C, O} to {O, N}: as many, in the same places
       // of the number index, but other powers.
       {"set of powers",
        [&]
        {
           s.atoms[0]->Init(0.11f, 0.23f, 0.37f, "C1", spare, 1);
           // Repeats the position that the first change gave this atom, x = 0.57, so that the
           // power is all that differs.
           s.atoms[1]->Init(0.57f, 0.14f, 0.81f, "C2", spare, 1);
        }},
       {"Biso", [&] { s.oxygen->SetBiso(2.5f); }},
       {"wavelength", [&] { data.SetWavelength(1.54056f); }},
       {"radiation kind", [&] { data.SetRadiationType(RADIATION_NEUTRON); }},
       {"back to X-rays", [&] { data.SetRadiationType(RADIATION_XRAY); }},
       {"Global Biso", [&] { data.GetPar(0).SetValue(0.7f); }},
       {"limit lowered", [&] { data.SetMaxSinThetaOvLambda(0.2f); }},
       {"limit raised", [&] { data.SetMaxSinThetaOvLambda(5); }},
       {"f'' ignored", [&] { data.SetIgnoreImagScattFact(true); }},
       {"f'' used", [&] { data.SetIgnoreImagScattFact(false); }},
       {"fast mode", [&] { data.BeginOptimization(true); }},
       {"atom moved in fast mode", [&] { s.atoms[2]->SetZ(0.15f); }},
       {"exact mode", [&] { data.EndOptimization(); }},
       {"space group", [&] { s.scene.crystal->GetSpaceGroup().ChangeSpaceGroup("P 1 21 1"); }},
       {"dynamical correction",
        [&]
        {
           // Puts C2 at 0.01 of the 7.5 edge from C1, that is 0.075, and gives both the same
           // power, so that they overlap almost entirely as the dynamical correction requires.
           s.atoms[1]->SetX(s.atoms[0]->GetX() + 0.01f);
           s.atoms[1]->SetY(s.atoms[0]->GetY());
           s.atoms[1]->SetZ(s.atoms[0]->GetZ());
           s.atoms[1]->Init(s.atoms[1]->GetX(), s.atoms[1]->GetY(), s.atoms[1]->GetZ(), "C2",
                            s.atoms[0]->GetScatteringPower(), 1);
        }},
   };
   // Fills the caches first. Otherwise the first change would be met by a data set with nothing
   // stored, and its check would prove nothing.
   StructureFactors(data);
   for (const Change& change : changes)
   {
      // The check after the previous change has just refilled the caches, so each change starts
      // from results that are up to date for the state before it.
      change.apply();
      ExpectSameAsFresh(s, change.name);
   }
}

TEST(StructureFactor, AnotherCrystalGivesItsOwnFactors)
{
   CaptureStdout quiet;
   // An older crystal of another cell: every cache of the first crystal is
   // newer than its clocks.
   std::unique_ptr<Crystal> other = NewCrystal({"P 1 21/c 1", {6.1, 7.2, 8.3, 90, 97, 90}});
   // This crystal is finished before the other scene exists, so its clocks are older than whatever
   // the data set computes next. Comparing clocks alone would then take the old results for
   // current ones.
   AddAtom(*other, AddPower(*other, "S", "S", 0.9), 0.31, 0.12, 0.44, "S1");
   ChangeScene s = MakeChangeScene();
   DiffractionDataSingleCrystal& data = *s.scene.data;
   StructureFactors(data);
   data.SetCrystal(*other);
   EXPECT_EQ(&data.GetCrystal(), other.get());
   // The switch must also exchange the registered sub-objects: the former crystal is gone from the
   // registry (Find gives -1) and the new one is in it.
   EXPECT_EQ(data.GetSubObjRegistry().Find(*s.scene.crystal), -1);
   EXPECT_NE(data.GetSubObjRegistry().Find(*other), -1);
   const std::vector<std::complex<double>> f = StructureFactors(data);
   DiffractionDataSingleCrystal fresh(*other);
   fresh.SetWavelength(data.GetRadiation().GetWavelength()(0));
   fresh.SetHKL(data.GetH(), data.GetK(), data.GetL());
   const std::vector<std::complex<double>> expected = StructureFactors(fresh);
   for (size_t i = 0; i < f.size(); ++i)
      ASSERT_LE(std::abs(f[i] - expected[i]), 1e-6 * MaxModulus(expected)) << i;
   // s depends on the cell, so a value kept from the first crystal would show here even if F
   // happened to agree.
   EXPECT_EQ(data.GetSinThetaOverLambda()(0), fresh.GetSinThetaOverLambda()(0));
   // The data set refers to its own scene's crystal again before the scene is taken down.
   data.SetCrystal(*s.scene.crystal);
}

TEST(StructureFactor, NothingChangedRecomputesNothing)
{
   CaptureStdout quiet;
   ChangeScene s = MakeChangeScene();
   const ScatteringData& data = *s.scene.data;
   data.GetFhklCalcSq();
   // The counter is shared by all clocks and moves with each click, so an equal value afterwards
   // shows that no clock at all was touched by the repeated calls.
   const std::uint64_t stamp = gRefinableObjClockCounter.load();
   const int nbCarbon = s.carbon->nbScatteringFactor;
   data.GetFhklCalcSq();
   data.GetFhklCalcReal();
   EXPECT_EQ(gRefinableObjClockCounter.load(), stamp) << "a clock was clicked";
   EXPECT_EQ(s.carbon->nbScatteringFactor, nbCarbon);

   // A moved atom: the geometric factors and the sum, not the form factors.
   const RefinableObjClock before = data.GetClockStructFactor();
   s.atoms[0]->SetY(0.31f);
   data.GetFhklCalcSq();
   EXPECT_TRUE(data.GetClockStructFactor() > before);
   EXPECT_EQ(s.carbon->nbScatteringFactor, nbCarbon);
   // Counted from the creation of the power: the one computation is that of the first call, and
   // neither the repeated calls nor the moved atom added another.
   EXPECT_EQ(s.oxygen->nbScatteringFactor, 1);
}

TEST(StructureFactor, ALowerLimitZeroesFAndKeepsTheOldSquares)
{
   CaptureStdout quiet;
   ChangeScene s = MakeChangeScene();
   DiffractionDataSingleCrystal& data = *s.scene.data;
   // Copied, because the data set reuses its vector of squares; a reference would show the new
   // values and the comparisons below would mean nothing.
   const QuilVector<REAL> before = data.GetFhklCalcSq();
   const long nbRefl = data.GetNbRefl();
   EXPECT_EQ(data.GetNbReflBelowMaxSinThetaOvLambda(), nbRefl);
   // The list reaches sin(25 degrees) / 0.71073 = 0.59, so a limit of 0.15 cuts well inside it.
   // The two ASSERTs make sure that both loops below have something to check.
   data.SetMaxSinThetaOvLambda(0.15f);
   const QuilVector<REAL>& after = data.GetFhklCalcSq();
   const long nbUsed = data.GetNbReflBelowMaxSinThetaOvLambda();
   ASSERT_GT(nbUsed, 0);
   ASSERT_LT(nbUsed, nbRefl);
   // Reflections are in order of increasing sin(theta)/lambda, so those beyond the limit form the
   // tail of the list. There F is set to 0 while the square keeps its earlier value: code that
   // reads the squares has to stop at the number of reflections below the limit.
   for (long i = nbUsed; i < nbRefl; ++i)
   {
      EXPECT_EQ(data.GetFhklCalcReal()(i), 0);
      EXPECT_EQ(data.GetFhklCalcImag()(i), 0);
      EXPECT_EQ(after(i), before(i));
   }
   for (long i = 0; i < nbUsed; ++i)
      EXPECT_FLOAT_EQ(after(i), before(i));
}
