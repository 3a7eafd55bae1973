// The reflection list: indices, sin(theta)/lambda and theta, sorting, the
// count in use, and the full list of a crystal with and without merging.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/ScatteringData.h"
#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"
#include "tests/diffraction/DiffractionTestHelpers.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TempDir.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Ordered element by element, so it can be the key of the maps and sets below.
typedef std::tuple<int, int, int> HKL;

// The data set stores indices as REAL. They are whole numbers, so the conversion to int loses
// nothing and makes exact comparisons possible.
HKL HKLOf(const ScatteringData& data, long i)
{
   return HKL(int(data.GetH()(i)), int(data.GetK()(i)), int(data.GetL()(i)));
}

// A data set that counts the index triples handed to SetHKL.
class CountingData : public DiffractionDataSingleCrystal
{
public:
   explicit CountingData(Crystal& crystal) : DiffractionDataSingleCrystal(crystal) {}
   // The full-list generator passes its triples through this virtual method, so the count is taken
   // before sorting and merging shorten the list. The base class still does the work.
   void SetHKL(const QuilVector<REAL>& h, const QuilVector<REAL>& k,
               const QuilVector<REAL>& l) override
   {
      lastSetHKLCount = h.elementCount();
      DiffractionDataSingleCrystal::SetHKL(h, k, l);
   }
   // Stays at -1 until the first SetHKL, which tells "not called" from "called with an empty
   // list".
   long lastSetHKLCount = -1;
};
} // namespace

TEST(ReflectionList, SetHKLRefusesIndexVectorsOfUnequalLength)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   DataScene scene = MakeScene({"P1", {5, 6, 7, 90, 90, 90}}, 1.5);
   // A valid list to begin with, so the test can see that a refused call leaves it alone.
   SetReflections(*scene.data, {{1, 0, 0}, {0, 1, 0}});
   // Just k is too short. Passing it first as k and then as l checks both positions.
   QuilVector<REAL> h(3), k(2), l(3);
   h = 1;
   k = 1;
   l = 1;
   EXPECT_THROW(scene.data->SetHKL(h, k, l), QuilmoreException);
   EXPECT_THROW(scene.data->SetHKL(h, h, k), QuilmoreException);
   EXPECT_EQ(scene.data->GetNbRefl(), 2);
   EXPECT_EQ(scene.data->GetH().elementCount(), 2);
   // The second reflection is still 0 1 0; the refused vectors would have put their own values
   // here.
   EXPECT_EQ(scene.data->GetK()(1), 1);
}

TEST(ReflectionList, EveryCountChangeLeavesOneMultiplicityPerReflection)
{
   CaptureStdout quiet;
   // With a = 5, s is sqrt(h^2 + k^2 + l^2) / 10. A limit of 0.5 rad at 1.5 A allows s up to 0.32,
   // so the merged list ends at index sums of 10 and has 10 reflections.
   DataScene scene = MakeScene({"P m -3 m", {5, 5, 5, 90, 90, 90}}, 1.5);
   ScatteringData& data = *scene.data;
   data.GenHKLFullSpace(0.5f, true);
   ASSERT_GT(data.GetNbRefl(), 3);
   EXPECT_EQ(data.GetMultiplicity().elementCount(), data.GetNbRefl());
   // The six are 1 0 0, 0 1 0, 0 0 1 and their negatives.
   EXPECT_EQ(data.GetMultiplicity()(0), 6); // 1 0 0
   // A longer list: the new reflections have multiplicity 1.
   SetReflections(data, {{1, 0, 0},
                         {1, 1, 0},
                         {1, 1, 1},
                         {2, 0, 0},
                         {2, 1, 0},
                         {2, 1, 1},
                         {2, 2, 0},
                         {2, 2, 1},
                         {3, 0, 0},
                         {3, 1, 0},
                         {3, 1, 1},
                         {2, 2, 2},
                         {3, 2, 0},
                         {3, 2, 1},
                         {4, 0, 0},
                         {4, 1, 0},
                         {4, 1, 1},
                         {3, 3, 0}});
   ASSERT_EQ(data.GetMultiplicity().elementCount(), 18);
   // Position 17 did not exist in the merged list of 10, so its multiplicity must have been added
   // when the list grew to 18.
   EXPECT_EQ(data.GetMultiplicity()(17), 1);
   SetReflections(data, {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}});
   EXPECT_EQ(data.GetMultiplicity().elementCount(), 3);
   // A negative angle means no limit, so just the origin goes and 3 reflections become 2. The
   // multiplicities must shrink together with the indices.
   data.SortReflectionByTheta(-1);
   EXPECT_EQ(data.GetNbRefl(), 2);
   EXPECT_EQ(data.GetMultiplicity().elementCount(), 2);
   data.EliminateExtinctReflections();
   // The group is primitive without glide planes or screw axes, so the count need not change; what
   // is checked is that both lengths still agree.
   EXPECT_EQ(data.GetMultiplicity().elementCount(), data.GetNbRefl());
}

TEST(ReflectionList, SinThetaOverLambdaOfATriclinicCellIsGemmis)
{
   if (!PythonHasModules({"gemmi"})) GTEST_SKIP() << "python3-gemmi is not installed";
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   const double cell[6] = {5.31, 7.42, 9.17, 77.3, 101.9, 113.6};
   DataScene scene = MakeScene({"P1", {cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]}}, 0.8);
   std::vector<Miller> reflections;
   // The uneven steps thin the grid out to 9 * 4 * 4 = 144 triples but keep both signs of each
   // index, which matters in a cell without right angles.
   for (int h = -4; h <= 4; ++h)
      for (int k = -3; k <= 3; k += 2)
         for (int l = -5; l <= 5; l += 3)
            if (h != 0 || k != 0 || l != 0) reflections.push_back({h, k, l});
   SetReflections(*scene.data, reflections);
   {
      // The braces close the file before the script is started.
      std::ofstream os("cell.txt");
      os.imbue(std::locale::classic());
      os.precision(10);
      os << "cell";
      for (double value : cell)
         os << " " << value;
      os << "\n";
      for (const Miller& m : reflections)
         os << "hkl " << m.h << " " << m.k << " " << m.l << "\n";
   }
   const std::vector<std::vector<double>> s =
       TaggedNumbers(RunReferenceScript("reflections.py", {"s", "cell.txt"}), "s");
   // Results are matched by position, so the script has to answer once per reflection, in the
   // order written.
   ASSERT_EQ(s.size(), reflections.size());
   const QuilVector<REAL>& ours = scene.data->GetSinThetaOverLambda();
   const QuilVector<REAL>& theta = scene.data->GetTheta();
   for (size_t i = 0; i < reflections.size(); ++i)
   {
      // The tolerance is relative, one part in a million, so small and large values of s are held
      // to the same precision.
      EXPECT_NEAR(ours(i), s[i][0], 1e-6 * s[i][0]) << i;
      // Bragg's law with the scene's wavelength of 0.8: sin(theta) = s * lambda.
      EXPECT_NEAR(theta(i), std::asin(s[i][0] * 0.8), 1e-6 * std::asin(s[i][0] * 0.8)) << i;
   }
}

TEST(ReflectionList, ThetaAtAndBeyondTheSphereOfReflection)
{
   CaptureStdout quiet;
   // a = 2 A cubic: s(1 0 0) = 0.25; lambda 4 A puts it at s lambda = 1.
   DataScene scene = MakeScene({"P1", {2, 2, 2, 90, 90, 90}}, 4.0);
   SetReflections(*scene.data, {{1, 0, 0}, {1, 1, 0}});
   // asin(1) is a quarter turn: the reflection sits exactly on the sphere and still has a real
   // angle.
   EXPECT_FLOAT_EQ(scene.data->GetTheta()(0), float(kPi / 2));
   // For 1 1 0, s * lambda is 1.41 and no angle exists. The list gives pi instead of a NaN, which
   // is larger than any real theta, so such a reflection sorts last.
   EXPECT_FLOAT_EQ(scene.data->GetTheta()(1), 3.1415927f);
}

TEST(ReflectionList, SortingDropsOriginAndWhatLiesBeyondTheMaximumAngle)
{
   CaptureStdout quiet;
   DataScene scene = MakeScene({"P1", {4, 4, 4, 90, 90, 90}}, 1.5);
   ScatteringData& data = *scene.data;
   // The order is mixed and the origin stands in the middle, so a sort that only cuts at the ends
   // would leave it in.
   SetReflections(data, {{2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}});
   QuilVector<long> former = data.SortReflectionByTheta(-1);
   ASSERT_EQ(data.GetNbRefl(), 4);
   EXPECT_EQ(HKLOf(data, 3), HKL(2, 0, 0));
   // The returned vector gives for each new position the former one: 2 0 0 is now last and came
   // from position 0.
   EXPECT_EQ(former(3), 0);
   // Both have the same s, so either may come first; the sum of h and k is 1 for both.
   EXPECT_EQ(data.GetH()(0) + data.GetK()(0), 1); // 1 0 0 or 0 1 0
   // s(1 1 1) = 0.2165, theta = 18.95 degrees: a limit of 15 degrees keeps
   // the two at 10.8.
   former = data.SortReflectionByTheta(static_cast<REAL>(15 * kPi / 180));
   // 1 1 1 is cut, and so is 2 0 0 at 22.0 degrees.
   EXPECT_EQ(data.GetNbRefl(), 2);
   EXPECT_EQ(former.elementCount(), 2);
}

TEST(ReflectionList, AMaximumAngleOfAQuarterTurnOrMoreCutsNothingWithinTheSphere)
{
   CaptureStdout quiet;
   // lambda = 1.5 A, a = 1.6 A: s lambda of 1 0 0, 1 1 0 and 1 1 1 are
   // 0.47, 0.66 and 0.81; 2 0 0 reaches 0.94 and 2 1 0 1.05 (beyond).
   for (double maxTheta : {kPi / 2, 2.0, kPi})
   {
      DataScene scene = MakeScene({"P1", {1.6, 1.6, 1.6, 90, 90, 90}}, 1.5);
      SetReflections(*scene.data, {{2, 1, 0}, {1, 1, 1}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}});
      scene.data->SortReflectionByTheta(static_cast<REAL>(maxTheta));
      // Just 2 1 0 is lost, because it lies outside the sphere whatever the limit is.
      EXPECT_EQ(scene.data->GetNbRefl(), 4) << maxTheta;

      DataScene full = MakeScene({"P1", {1.6, 1.6, 1.6, 90, 90, 90}}, 1.5);
      full.data->GenHKLFullSpace(static_cast<REAL>(maxTheta), false);
      // Every triple with s lambda <= 1: 6 + 12 + 8 + 6 faces and edges.
      long nbWithin = 0;
      // A box of 3 is large enough: s * lambda <= 1 needs h^2 + k^2 + l^2 <= 4.55, so no index
      // exceeds 2. The count is 6 + 12 + 8 + 6 = 32.
      for (int h = -3; h <= 3; ++h)
         for (int k = -3; k <= 3; ++k)
            for (int l = -3; l <= 3; ++l)
            {
               const double sLambda = 0.5 * std::sqrt(double(h * h + k * k + l * l)) / 1.6 * 1.5;
               if ((h || k || l) && sLambda <= 1) ++nbWithin;
            }
      EXPECT_EQ(full.data->GetNbRefl(), nbWithin) << maxTheta;
   }
}

TEST(ReflectionList, CountBelowTheLimitAndItsClock)
{
   CaptureStdout quiet;
   DataScene scene = MakeScene({"P1", {4, 4, 4, 90, 90, 90}}, 1.5);
   ScatteringData& data = *scene.data;
   // Given in order of rising s: 0.125, 0.177, 0.217 and 0.25.
   SetReflections(data, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 0, 0}});
   EXPECT_EQ(data.GetNbReflBelowMaxSinThetaOvLambda(), 4);
   // Below the first s of 0.125, so no reflection is left in use; an empty range is a valid state
   // and not an error.
   data.SetMaxSinThetaOvLambda(0.01f);
   EXPECT_EQ(data.GetNbReflBelowMaxSinThetaOvLambda(), 0);
   // Copied after the count was asked for, so that the clock already includes the change from 4 to
   // 0.
   const RefinableObjClock afterZero = data.GetClockNbReflBelowMaxSinThetaOvLambda();
   data.SetMaxSinThetaOvLambda(0.02f);
   EXPECT_EQ(data.GetNbReflBelowMaxSinThetaOvLambda(), 0);
   // The limit moved but the count stayed 0, so the clock stays too. Whatever depends on it need
   // not be computed again for a limit that changes nothing.
   EXPECT_FALSE(data.GetClockNbReflBelowMaxSinThetaOvLambda() > afterZero);
   // Exactly at the limit counts: s(1 1 0) in single precision.
   data.SetMaxSinThetaOvLambda(data.GetSinThetaOverLambda()(1));
   EXPECT_EQ(data.GetNbReflBelowMaxSinThetaOvLambda(), 2);
   // The clock moves as soon as the count itself does, here from 0 to 2.
   EXPECT_TRUE(data.GetClockNbReflBelowMaxSinThetaOvLambda() > afterZero);
}

TEST(ReflectionList, FullListChecksWavelengthFirstThenCrystal)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout console;
   DiffractionDataSingleCrystal noCrystal;
   // This object has no crystal either, so both conditions fail at once and the message shows
   // which is tested first. A wavelength of 0.01 is treated as none.
   noCrystal.SetWavelength(0.01f);
   EXPECT_THROW(noCrystal.GenHKLFullSpace(0.5f, false), QuilmoreException);
   EXPECT_NE(console.text().find("no wavelength assigned yet"), std::string::npos);
   noCrystal.SetWavelength(1.5f);
   // Empties the capture, so the next message is not looked for in text left from the first call.
   console.clear();
   EXPECT_THROW(noCrystal.GenHKLFullSpace(0.5f, false), QuilmoreException);
   EXPECT_NE(console.text().find("no crystal assigned yet"), std::string::npos);
   EXPECT_EQ(noCrystal.GetNbRefl(), 0);
   EXPECT_THROW(noCrystal.GetCrystal(), QuilmoreException);
}

TEST(ReflectionList, AFullListTooLargeToHoldIsRefused)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout console;
   // 100 A edges at 0.05 A up to a quarter turn: |h| up to 4001, 5e11
   // triples.
   DataScene scene = MakeScene({"P1", {100, 100, 100, 90, 90, 90}}, 0.05);
   // A short list whose survival shows that the refusal comes before anything is replaced.
   SetReflections(*scene.data, {{1, 0, 0}, {0, 1, 0}});
   // The size has to be judged before memory is requested: the box has 8003 values per index, and
   // their cube is about 5.1e11.
   EXPECT_THROW(scene.data->GenHKLFullSpace(static_cast<REAL>(kPi / 2), false), QuilmoreException);
   EXPECT_NE(console.text().find("are too many for a reflection list"), std::string::npos);
   EXPECT_EQ(scene.data->GetNbRefl(), 2);
}

TEST(ReflectionList, FullListOfACubicCellListsItsBoxThenSortsAndMerges)
{
   CaptureStdout quiet;
   std::unique_ptr<Crystal> crystal = NewCrystal({"P m -3 m", {10, 10, 10, 90, 90, 90}});
   // The data set refers to the crystal, which is declared first and is therefore destroyed last.
   CountingData data(*crystal);
   data.SetWavelength(1.5f);
   data.GenHKLFullSpace(0.2f, false);
   // The largest index is 2 * a * sin(0.2) / lambda = 2.65, cut to 2 and raised by 1 to 3. The box
   // from -3 to 3 has 7^3 = 343 triples, handed over whole, with the origin and the corners beyond
   // the angle.
   EXPECT_EQ(data.lastSetHKLCount, 343);
   // 0 0 0 is gone, and the first reflection has the smallest s.
   for (long i = 0; i < data.GetNbRefl(); ++i)
      EXPECT_NE(HKLOf(data, i), HKL(0, 0, 0));
   // s(1 0 0) = 1 / (2 * 10) = 0.05.
   EXPECT_FLOAT_EQ(data.GetSinThetaOverLambda()(0), 0.05f);
   // Without merging each reflection stands for itself.
   EXPECT_EQ(data.GetMultiplicity()(0), 1);

   // Generating again replaces the list. Each class now appears once, under the member without
   // negative indices, and its multiplicity counts the members: 6 faces, 12 edges and 8 corners of
   // a cube.
   data.GenHKLFullSpace(0.2f, true);
   EXPECT_EQ(HKLOf(data, 0), HKL(1, 0, 0));
   EXPECT_EQ(data.GetMultiplicity()(0), 6);
   EXPECT_EQ(HKLOf(data, 1), HKL(1, 1, 0));
   EXPECT_EQ(data.GetMultiplicity()(1), 12);
   EXPECT_EQ(HKLOf(data, 2), HKL(1, 1, 1));
   EXPECT_EQ(data.GetMultiplicity()(2), 8);
}

TEST(ReflectionList, HexagonalRepresentativeAndFriedelMatesOfAnAcentricGroup)
{
   CaptureStdout quiet;
   DataScene hexagonal = MakeScene({"P 6/m m m", {4, 4, 6, 90, 90, 120}}, 1.5);
   hexagonal.data->GenHKLFullSpace(0.3f, true);
   std::map<HKL, int> merged;
   for (long i = 0; i < hexagonal.data->GetNbRefl(); ++i)
      merged[HKLOf(*hexagonal.data, i)] = hexagonal.data->GetMultiplicity()(i);
   ASSERT_TRUE(merged.count(HKL(1, 0, 0)));
   // The six-fold axis turns 1 0 0 into 0 1 0 and -1 1 0, and with the negatives that makes six. 1
   // -1 0 is one of them, so it must not appear as a reflection of its own.
   EXPECT_EQ(merged[HKL(1, 0, 0)], 6);
   EXPECT_FALSE(merged.count(HKL(1, -1, 0)));

   // P 1 21 1: h k l and -h -k -l are equivalent only through Friedel's law.
   for (const bool ignoreFSecond : {false, true})
   {
      DataScene monoclinic = MakeScene({"P 1 21 1", {5, 6, 7, 90, 100, 90}}, 1.5);
      // Has to be set before the list is generated, because it decides whether Friedel mates are
      // merged.
      monoclinic.data->SetIgnoreImagScattFact(ignoreFSecond);
      monoclinic.data->GenHKLFullSpace(0.35f, true);
      std::set<HKL> reflections;
      for (long i = 0; i < monoclinic.data->GetNbRefl(); ++i)
         reflections.insert(HKLOf(*monoclinic.data, i));
      // 1 1 1 and 1 -1 1 are equivalent by the 2-fold about b; -1 -1 -1 by
      // Friedel only.
      const bool bothFriedelMates =
          (reflections.count(HKL(1, 1, 1)) || reflections.count(HKL(-1, 1, -1))) &&
          (reflections.count(HKL(-1, -1, -1)) || reflections.count(HKL(1, -1, 1)));
      // The 2-fold about b takes h k l to -h k -l, so each bracket above asks for one class in
      // either of its two forms. With the imaginary part in use the mates differ in intensity and
      // both classes must be listed; when it is ignored they become one.
      EXPECT_EQ(bothFriedelMates, !ignoreFSecond);
      long totalMultiplicity = 0;
      for (long i = 0; i < monoclinic.data->GetNbRefl(); ++i)
         totalMultiplicity += monoclinic.data->GetMultiplicity()(i);
      DataScene unmerged = MakeScene({"P 1 21 1", {5, 6, 7, 90, 100, 90}}, 1.5);
      unmerged.data->GenHKLFullSpace(0.35f, false);
      // Merging may neither lose nor double a reflection, so the multiplicities add up to the
      // length of the unmerged list, with or without Friedel's law.
      EXPECT_EQ(totalMultiplicity, unmerged.data->GetNbRefl());
   }
}

namespace
{
struct MergeCase
{
   const char* group;
   int number; // 0: not compared with pymatgen
   // Edges in Angstrom, then angles in degrees.
   double cell[6];
};

// Ten groups of all crystal systems, centric and acentric, centred and
// primitive, with origin and axis choices.
const MergeCase kMergeCases[] = {
    {"P -1", 2, {5.1, 6.2, 7.3, 81, 97, 104}},
    {"P 1 21/c 1", 14, {5.3, 6.7, 8.1, 90, 104.5, 90}},
    {"C 1 2/c 1", 15, {9.3, 5.2, 8.8, 90, 112.2, 90}},
    {"P n m a", 62, {8.48, 5.398, 6.958, 90, 90, 90}},
    {"P 4 21 2", 90, {6.3, 6.3, 4.9, 90, 90, 90}},
    {"I 41/a m d:2", 141, {5.2, 5.2, 11.7, 90, 90, 90}},
    // pymatgen's XRDCalculator counts the reflections of a peak that are
    // permutations of each other's indices: the Laue multiplicity of every
    // class but the trigonal ones, which it overcounts.
    {"R -3 c:H", 0, {4.76, 4.76, 12.99, 90, 90, 120}},
    {"P 32 2 1", 0, {4.91, 4.91, 5.41, 90, 90, 120}},
    {"P 63/m m c", 194, {3.21, 3.21, 5.21, 90, 90, 120}},
    {"F d -3 m:1", 227, {5.43, 5.43, 5.43, 90, 90, 90}},
};
} // namespace

TEST(ReflectionList, MergedListsHoldGemmisClassesWithLaueMultiplicitiesAndPymatgens)
{
   if (!PythonHasModules({"gemmi", "pymatgen.analysis.diffraction.xrd"}))
      GTEST_SKIP() << "python3-gemmi or python3-pymatgen is not installed";
   const ScopedTempWorkingDir workingDir;
   const double wavelength = 1.0;
   const double maxTheta = 35 * kPi / 180;
   // Bragg's law turns the angle limit into the smallest lattice spacing: 1 / (2 * sin 35 degrees)
   // = 0.872 A. The script gets the limit in this form.
   const double dmin = wavelength / (2 * std::sin(maxTheta));
   // Every group's list, then one run of the reference for all of them.
   std::vector<DataScene> scenes;
   std::vector<std::string> caseFiles;
   for (const MergeCase& c : kMergeCases)
   {
      CaptureStdout quiet;
      // The scenes are kept, because their lists are compared in the second loop, after the script
      // has run.
      scenes.push_back(
          MakeScene({c.group, {c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]}},
                    wavelength));
      // With the imaginary part ignored, acentric groups merge Friedel mates too and so give the
      // Laue multiplicities the reference uses.
      scenes.back().data->SetIgnoreImagScattFact(true);
      scenes.back().data->GenHKLFullSpace(static_cast<REAL>(maxTheta), true);
      const ScatteringData& data = *scenes.back().data;
      // The name uses the size before the new entry is added, so the files are classes0.txt,
      // classes1.txt and so on, in the order of the cases.
      caseFiles.push_back("classes" + std::to_string(caseFiles.size()) + ".txt");
      // Closed at the end of each turn of the loop, so all files are complete before the script
      // reads them.
      std::ofstream os(caseFiles.back());
      os.imbue(std::locale::classic());
      os.precision(10);
      os << "group " << c.group << "\n";
      // The space group number is written just for the groups that are to be compared with
      // pymatgen.
      if (c.number > 0) os << "number " << c.number << "\n";
      os << "cell";
      for (double value : c.cell)
         os << " " << value;
      os << "\ndmin " << dmin << "\n";
      for (long i = 0; i < data.GetNbRefl(); ++i)
         os << "refl " << data.GetH()(i) << " " << data.GetK()(i) << " " << data.GetL()(i) << " "
            << data.GetMultiplicity()(i) << "\n";
   }
   std::vector<std::string> arguments = {"classes"};
   arguments.insert(arguments.end(), caseFiles.begin(), caseFiles.end());
   const std::vector<std::string> allLines = RunReferenceScript("reflections.py", arguments);
   std::vector<std::vector<std::string>> caseLines;
   // A line "case" opens the block of the next file, and the lines after it belong to that block;
   // anything before the first one is dropped.
   for (const std::string& line : allLines)
      if (line == "case")
         caseLines.emplace_back();
      else if (!caseLines.empty())
         caseLines.back().push_back(line);
   // Blocks and scenes are paired by position below, so their numbers must agree first.
   ASSERT_EQ(caseLines.size(), scenes.size());
   for (size_t n = 0; n < scenes.size(); ++n)
   {
      const MergeCase& c = kMergeCases[n];
      const ScatteringData& data = *scenes[n].data;
      const std::vector<std::string>& lines = caseLines[n];
      const std::vector<std::vector<double>> ours = TaggedNumbers(lines, "ours");
      const std::vector<std::vector<double>> gemmi = TaggedNumbers(lines, "gemmi");
      const std::vector<std::vector<double>> pymatgen = TaggedNumbers(lines, "pmg");
      // One "ours" line per reflection, in the order written, which allows both to be read with
      // the same index.
      ASSERT_EQ(ours.size(), static_cast<size_t>(data.GetNbRefl())) << c.group;
      std::map<HKL, int> ourClasses;
      for (size_t i = 0; i < ours.size(); ++i)
      {
         // The script maps each of our reflections to a common representative, three indices
         // followed by the multiplicity. This makes the comparison independent of which member the
         // merged list chose.
         const HKL rep{int(ours[i][0]), int(ours[i][1]), int(ours[i][2])};
         // If the representative is already in the map, merging has left two members of one class
         // apart.
         EXPECT_EQ(ourClasses.count(rep), 0u) << c.group << ": two reflections of one class";
         ourClasses[rep] = data.GetMultiplicity()(long(i));
         EXPECT_EQ(data.GetMultiplicity()(long(i)), int(ours[i][3]))
             << c.group << ": multiplicity of reflection " << i;
      }
      std::set<HKL> gemmiClasses;
      for (const std::vector<double>& row : gemmi)
         // A class at the very edge of the sphere is left to either side.
         if (std::fabs(row[3] - dmin) > 1e-6 * dmin)
            gemmiClasses.insert(HKL(int(row[0]), int(row[1]), int(row[2])));
      for (const HKL& rep : gemmiClasses)
         EXPECT_EQ(ourClasses.count(rep), 1u)
             << c.group << ": gemmi's " << std::get<0>(rep) << " " << std::get<1>(rep) << " "
             << std::get<2>(rep) << " is missing";
      // All of gemmi's classes were found above, so equal sizes mean there are no extra ones on
      // our side and the two sets are the same.
      EXPECT_EQ(ourClasses.size(), gemmiClasses.size()) << c.group;
      // Guards against an empty answer, with which the loop below would pass without comparing
      // anything.
      if (c.number > 0) EXPECT_GT(pymatgen.size(), 5u) << c.group;
      for (const std::vector<double>& row : pymatgen)
      {
         const HKL rep{int(row[0]), int(row[1]), int(row[2])};
         // Asserted before the lookup, since operator[] would add a missing family with
         // multiplicity 0.
         ASSERT_EQ(ourClasses.count(rep), 1u)
             << c.group << ": pymatgen's family " << std::get<0>(rep) << " " << std::get<1>(rep)
             << " " << std::get<2>(rep);
         EXPECT_EQ(ourClasses[rep], int(row[3])) << c.group << ": pymatgen's multiplicity";
      }
   }
}
