// Single-crystal data: identity and registries, observed values and their
// weights, the two importers and what they refuse, scale fits, agreement
// factors, twinning groups and the text output.
#include "diffraction/DiffractionDataSingleCrystal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/QuilmoreException.h"
#include "refinable/RefinableObj.h"
#include "tests/diffraction/DiffractionTestHelpers.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TempDir.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Oxygen at the origin of a 5 A cubic P1 cell, Mo K-alpha.
DataScene OxygenScene()
{
   // The cubic cell makes s easy to work out by hand: s(h 0 0) = h / (2 x 5), so 0.1 for 1 0 0.
   DataScene scene = MakeScene({"P1", {5, 5, 5, 90, 90, 90}}, 0.71073);
   ScatteringPowerAtom* oxygen = AddPower(*scene.crystal, "O", "O", 0.5);
   // With a single atom in P1 the position changes the phase of F but not F^2, so the calculated
   // intensities do not depend on it.
   AddAtom(*scene.crystal, oxygen, 0.1, 0.2, 0.3, "O1");
   return scene;
}

// Replaces a file of the same name. The stream closes on return, so the importer called next finds
// the whole text on disk.
void WriteFile(const std::string& path, const std::string& text)
{
   std::ofstream os(path);
   os << text;
}

QuilVector<long> Longs(std::initializer_list<long> values)
{
   QuilVector<long> v(static_cast<long>(values.size()));
   long i = 0;
   for (long value : values)
      v(i++) = value;
   return v;
}

// Takes doubles so that tests can write plain literals, then narrows each to REAL. Expected values
// have to allow for that rounding.
QuilVector<REAL> Reals(std::initializer_list<double> values)
{
   QuilVector<REAL> v(static_cast<long>(values.size()));
   long i = 0;
   for (double value : values)
      v(i++) = static_cast<REAL>(value);
   return v;
}

// Everything a refused call must leave as it was.
struct ObservedState
{
   // Reads the columns through the public getters at construction, so it has to be made just
   // before the calls that should be refused. The scale factor is not part of it.
   explicit ObservedState(const DiffractionDataSingleCrystal& d)
       : nbRefl(d.GetNbRefl()), h(d.GetH()), k(d.GetK()), l(d.GetL()), iobs(d.GetIobs()),
         sigma(d.GetSigma()), weight(d.GetWeight()), hasObserved(d.HasObservedData())
   {
   }
   // Values are compared exactly, since a refused call has no reason to touch them. The count is
   // asserted first: on a mismatch the helper returns before it indexes vectors of another length.
   void ExpectSame(const DiffractionDataSingleCrystal& d, const std::string& context) const
   {
      ASSERT_EQ(d.GetNbRefl(), nbRefl) << context;
      EXPECT_EQ(d.HasObservedData(), hasObserved) << context;
      for (long i = 0; i < nbRefl; ++i)
      {
         EXPECT_EQ(d.GetH()(i), h(i)) << context;
         EXPECT_EQ(d.GetK()(i), k(i)) << context;
         EXPECT_EQ(d.GetL()(i), l(i)) << context;
         EXPECT_EQ(d.GetIobs()(i), iobs(i)) << context;
         EXPECT_EQ(d.GetSigma()(i), sigma(i)) << context;
         EXPECT_EQ(d.GetWeight()(i), weight(i)) << context;
      }
   }
   long nbRefl;
   QuilVector<REAL> h, k, l, iobs, sigma, weight;
   bool hasObserved;
};

// Compares addresses only and never reads through the pointer it is given, so it can also be asked
// about an object that has been destroyed. The address must be that of the T part of the object.
template <class T> bool IsListed(const ObjRegistry<T>& registry, const void* object)
{
   for (long i = 0; i < registry.GetNb(); ++i)
      if (static_cast<const void*>(&registry.GetObj(i)) == object) return true;
   return false;
}

bool Contains(const std::string& text, const std::string& part)
{
   return text.find(part) != std::string::npos;
}
} // namespace

TEST(SingleCrystal, NewDataSetIdentityRegistriesAndTexts)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout console;
   // Held by pointer so that the test can destroy it midway and look at the registries afterwards.
   auto data = std::make_unique<DiffractionDataSingleCrystal>();
   EXPECT_TRUE(
       Contains(console.text(), "DiffractionDataSingleCrystal::InitRefParList():no parameters !"));
   EXPECT_EQ(data->GetClassName(), "DiffractionDataSingleCrystal");
   EXPECT_EQ(gDiffractionDataSingleCrystalRegistry.GetName(),
             "Global DiffractionDataSingleCrystal Registry");
   EXPECT_TRUE(IsListed(gDiffractionDataSingleCrystalRegistry, data.get()));
   EXPECT_TRUE(IsListed(gTopRefinableObjRegistry, static_cast<RefinableObj*>(data.get())));
   EXPECT_FALSE(data->HasObservedData());
   EXPECT_EQ(data->GetScaleFactor(), 1.f);
   ASSERT_EQ(data->GetNbPar(), 1);
   EXPECT_EQ(data->GetPar(0).GetName(), "Global Biso");
   EXPECT_FLOAT_EQ(data->GetPar(0).GetMin(), -1);
   EXPECT_FLOAT_EQ(data->GetPar(0).GetMax(), 1);
   EXPECT_TRUE(data->GetPar(0).IsFixed());
   ASSERT_EQ(data->GetNbOption(), 1);
   EXPECT_EQ(data->GetOption(0).GetName(), "Twinning correction");
   EXPECT_EQ(data->GetOption(0).GetChoiceName(0), "None");
   EXPECT_EQ(data->GetOption(0).GetChoiceName(1), "Sum metrically equivalent reflections");
   EXPECT_EQ(data->GetNbCostFunction(), 2u);
   EXPECT_EQ(data->GetCostFunctionName(0), "Best R()");
   EXPECT_EQ(data->GetCostFunctionName(1), "Best Rw()");
   EXPECT_EQ(data->GetCostFunctionDescription(0),
             "Crystallographic, unweighted R-factor with best scale");
   EXPECT_EQ(data->GetCostFunctionDescription(1),
             "Crystallographic, weigthed R-factor with best scale");
   EXPECT_EQ(data->GetNbLSQFunction(), 1u);
   // Drops the text printed so far, so that the message found next comes from the refused lookup.
   console.clear();
   // There are two cost functions, so index 2 is the first one out of range. The lookups throw an
   // int, not a QuilmoreException, and a handler has to catch that type.
   EXPECT_THROW(data->GetCostFunctionName(2), int);
   EXPECT_TRUE(Contains(console.text(),
                        "DiffractionDataSingleCrystal::GetCostFunctionName(): Not Found !"));
   EXPECT_THROW(data->GetCostFunctionDescription(2), int);
   EXPECT_THROW(data->GetCostFunctionValue(5), int);

   // Pairs a call on the empty data set with the text it must print. The calls are lambdas, so
   // nothing runs until the loop invokes them.
   struct Refusal
   {
      std::function<void()> call;
      const char* message;
   };
   const std::vector<Refusal> refusals = {
       {[&] { data->R(); },
        "DiffractionData::R() Cannot compute R !          There is no observed data !"},
       {[&] { data->Rw(); },
        "DiffractionData::Rw() Cannot compute Rw !          There is no observed data !"},
       {[&] { data->Chi2(); },
        "DiffractionData::Chi2() Cannot compute Chi^2 !          There is no observed data !"},
       {[&] { data->FitScaleFactorForR(); },
        "DiffractionData::FitScaleFactorForR() Cannot compute R          or scale factor: there is "
        "no observed data !"},
       {[&] { data->FitScaleFactorForRw(); },
        "DiffractionData::FitScaleFactorForRw() Cannot compute Rw          or scale factor: there "
        "is no observed data !"},
       {[&] { data->GetBestRFactor(); }, "DiffractionData::GetBestRFactor() Cannot compute R       "
                                         "   or scale factor: there is no observed data !"},
       {[&] { data->SetUseOnlyLowAngleData(true, 0.5f); },
        "DiffractionDataSingleCrystal::SetUseOnlyLowAngleData() : not yet implemented for "
        "DiffractionDataSingleCrystal."},
   };
   for (const Refusal& refusal : refusals)
   {
      // Cleared for each call, otherwise the message of an earlier refusal could satisfy a later
      // one.
      console.clear();
      EXPECT_THROW(refusal.call(), QuilmoreException) << refusal.message;
      EXPECT_TRUE(Contains(console.text(), refusal.message)) << console.text();
   }
   // Both addresses are taken while the object lives. The two registries hold different static
   // types, and a base part need not start at the same address as the whole object.
   const void* address = data.get();
   const void* asRefinable = static_cast<RefinableObj*>(data.get());
   // Destruction alone must remove the object from both registries. No explicit deregistration is
   // called.
   data.reset();
   EXPECT_FALSE(IsListed(gDiffractionDataSingleCrystalRegistry, address));
   EXPECT_FALSE(IsListed(gTopRefinableObjRegistry, asRefinable));
}

TEST(SingleCrystal, SetHklIobsCopiesAndRefusesUnequalOrNonFiniteColumns)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout console;
   DataScene scene = OxygenScene();
   DiffractionDataSingleCrystal& data = *scene.data;
   // The columns are given out of order in s on purpose or not, but the checks below rely on their
   // staying in the order passed: L of the third row is still -1.
   data.SetHklIobs(Longs({1, 0, 2}), Longs({0, 1, 1}), Longs({0, 0, -1}), Reals({10, 20, 30}),
                   Reals({1, 2, 3}));
   EXPECT_TRUE(Contains(console.text(), "Changed HKL list, with 3 reflections"));
   EXPECT_TRUE(data.HasObservedData());
   ASSERT_EQ(data.GetNbRefl(), 3);
   EXPECT_EQ(data.GetL()(2), -1);
   EXPECT_EQ(data.GetIobs()(1), 20);
   EXPECT_EQ(data.GetSigma()(2), 3);
   // SetHklIobs fills intensities and sigmas but leaves the weights at 0. A weighted factor needs
   // SetWeight or one of the weight rules first.
   EXPECT_EQ(data.GetWeight()(0), 0);
   EXPECT_EQ(data.GetMultiplicity()(2), 1);
   EXPECT_FLOAT_EQ(data.GetSinThetaOverLambda()(0), 0.1f);
   // The refused calls below carry other indices and intensities than these, so a column written
   // before its check would show up.
   const ObservedState before(data);
   const float nan = std::numeric_limits<float>::quiet_NaN();
   // Here h is one short; the next call has a short sigma column, and the one after it a NaN in a
   // column of the right length.
   EXPECT_THROW(data.SetHklIobs(Longs({1, 2}), Longs({0, 1, 1}), Longs({0, 0, 1}), Reals({1, 2, 3}),
                                Reals({1, 1, 1})),
                QuilmoreException);
   EXPECT_THROW(data.SetHklIobs(Longs({1, 2, 3}), Longs({0, 1, 1}), Longs({0, 0, 1}),
                                Reals({1, 2, 3}), Reals({1, 1})),
                QuilmoreException);
   QuilVector<REAL> withNaN = Reals({1, 2, 3});
   withNaN(1) = nan;
   EXPECT_THROW(data.SetHklIobs(Longs({1, 2, 3}), Longs({0, 1, 1}), Longs({0, 0, 1}), withNaN,
                                Reals({1, 1, 1})),
                QuilmoreException);
   EXPECT_THROW(data.SetIobs(Reals({1, 2})), QuilmoreException);
   EXPECT_THROW(data.SetIobs(withNaN), QuilmoreException);
   EXPECT_THROW(data.SetWeight(withNaN), QuilmoreException);
   before.ExpectSame(data, "refused columns");
   data.SetWeight(Reals({0.5, 0.25, 0.125}));
   // The least-squares view takes its weights and observations from the same columns: function 0
   // returns the weights just set and Iobs, with one calculated value per reflection.
   EXPECT_EQ(data.GetLSQWeight(0)(2), 0.125f);
   EXPECT_EQ(data.GetLSQObs(0)(1), 20.f);
   EXPECT_EQ(data.GetLSQCalc(0).elementCount(), 3);
}

TEST(SingleCrystal, ImportsGiveSigmasAndFlooredWeights)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout console;
   DataScene scene = OxygenScene();
   DiffractionDataSingleCrystal& data = *scene.data;
   // Rows in decreasing s, so that the sort reverses them.
   WriteFile("iobs.hkl", "3 0 0 100\n2 0 0 1e-5\n  1 0\n 0 400\n");
   // The row of 1 0 0 is spread over two lines, so the reader must go by numbers and not by lines.
   data.ImportHklIobs("iobs.hkl", 3);
   for (const char* line : {"inputing reflections from file : iobs.hkl",
                            "Number of reflections to import : 3", "Finished reading data>",
                            "Imported HKLIobs, with 3 reflections", "Finished storing data..."})
      EXPECT_TRUE(Contains(console.text(), line)) << line;
   ASSERT_EQ(data.GetNbRefl(), 3);
   EXPECT_EQ(data.GetH()(0), 1); // sorted by s
   EXPECT_EQ(data.GetIobs()(0), 400);
   // This file has no sigma column, so sigma is the square root of Iobs: sqrt(400) = 20.
   EXPECT_FLOAT_EQ(data.GetSigma()(0), 20);
   EXPECT_FLOAT_EQ(data.GetSigma()(1), std::sqrt(1e-5f));
   EXPECT_FLOAT_EQ(data.GetWeight()(2), 1 / 100.f);
   // The largest Iobs is 400, so no intensity counts as less than 1e-6 x 400 = 4e-4. The 1e-5 of
   // this reflection is raised to that, which gives a weight of 2500 instead of 100000.
   EXPECT_FLOAT_EQ(data.GetWeight()(1), 1 / (1e-6f * 400)); // the floor
   EXPECT_FLOAT_EQ(data.GetWeight()(0), 1 / 400.f);
   EXPECT_TRUE(data.HasObservedData());

   WriteFile("sigma.hkl",
             "title line\nsecond header, longer than the 149 characters the header"
             " reader of old took: ........................................................"
             "........................................\n"
             "1 0 0 10 2\n2 0 0 20 0.001\n3 0 0 30 4\n");
   // The two header lines are skipped whole, whatever their length or content, before the first
   // row is read.
   data.ImportHklIobsSigma("sigma.hkl", 3, 2);
   EXPECT_TRUE(Contains(console.text(), "Imported HKLIobsSigma, with 3 reflections"));
   ASSERT_EQ(data.GetNbRefl(), 3);
   EXPECT_FLOAT_EQ(data.GetWeight()(0), 1 / 4.f);
   // The largest sigma is 4 and the floor a thousandth of it, 0.004. The sigma of 0.001 is raised
   // to that for the weight, giving 62500 and not 1000000.
   EXPECT_FLOAT_EQ(data.GetWeight()(1), 1 / (0.004f * 0.004f));
   EXPECT_FLOAT_EQ(data.GetWeight()(2), 1 / 16.f);

   // Negative intensities: sigma from |Iobs|, weight 1/|Iobs|. All zero:
   // no finite inverse, weight 1.
   WriteFile("negative.hkl", "1 0 0 -36\n2 0 0 16\n3 0 0 0\n");
   data.ImportHklIobs("negative.hkl", 3);
   EXPECT_FLOAT_EQ(data.GetSigma()(0), 6);
   EXPECT_FLOAT_EQ(data.GetWeight()(0), 1 / 36.f);
   // The floor comes from the largest |Iobs|, here the 36 of the negative reflection: 1e-6 x 36 =
   // 3.6e-5, which replaces the intensity of 0.
   EXPECT_FLOAT_EQ(data.GetWeight()(2), 1 / (1e-6f * 36));
   WriteFile("zero.hkl", "1 0 0 0\n2 0 0 0\n");
   data.ImportHklIobs("zero.hkl", 2);
   // With every intensity 0 the floor is 0 as well, so it cannot keep 1 / Iobs finite.
   EXPECT_EQ(data.GetWeight()(0), 1.f);
   EXPECT_EQ(data.GetWeight()(1), 1.f);
   data.SetSigmaToSqrtIobs();
   EXPECT_EQ(data.GetSigma()(0), 0.f);
}

TEST(SingleCrystal, ImportsRefuseBadFilesNamingFileAndRowAndChangeNothing)
{
   const ScopedTempWorkingDir workingDir;
   DataScene scene = OxygenScene();
   DiffractionDataSingleCrystal& data = *scene.data;
   {
      CaptureStdout quiet;
      WriteFile("good.hkl", "1 0 0 10 1\n0 1 0 20 2\n");
      data.ImportHklIobsSigma("good.hkl", 2, 0);
   }
   const ObservedState before(data);
   // One faulty input and a part of the message it must produce. Because an nbHeader of -1 selects
   // the other importer, the case of a negative header count uses -2.
   struct Case
   {
      const char* text;
      long nbRefl;
      long nbHeader; // -1: ImportHklIobs
      const char* expected;
   };
   // The cases go from bad counts to files that end early and then to fields that do not parse.
   // 1e39 is a valid number but exceeds the single-precision maximum of about 3.4e38. The last
   // case shows that commas do not separate fields: the whole line is read as h.
   const Case cases[] = {
       {"1 0 0 10 1\n", 0, 0, "0 reflections to import"},
       {"1 0 0 10 1\n", -3, -1, "-3 reflections to import"},
       {"1 0 0 10 1\n2 0 0 20", 2, 0, "reflection row 2 of 2 (no sigma"},
       {"1 0 0 10\n", 3, -1, "reflection row 2 of 3 (no h"},
       {"1 0 0 10 1\n2 0 0 nan 1\n", 2, 0, "reflection row 2 (line 2): Iobs \"nan\""},
       {"1 0 0 10 1\n2 0 0 10 inf\n", 2, 0, "reflection row 2 (line 2): sigma \"inf\""},
       {"1 0 0 1e39 1\n", 1, 0, "Iobs \"1e39\" is not a finite single-precision number"},
       {"1 0 0 10 1\n2 0 0 1O 1\n", 2, 0, "Iobs \"1O\" is not a number"},
       {"1 0 0 10 1\n2 0.5 0 10 1\n", 2, 0, "reflection row 2 (line 2): k \"0.5\" is not a whole"},
       {"1 0 0 10 1\n1001 0 0 10 1\n", 2, 0, "h \"1001\" is not a whole number within +-1000"},
       {"header\n1 0 0 10 1\n", 1, 3, "the file ends within its 3 header lines"},
       {"1 0 0 10 1\n", 1, -2, "-2 header lines"},
       {"1,0,0,10,1\n", 1, 0, "reflection row 1 (line 1): h \"1,0,0,10,1\""},
   };
   for (const Case& c : cases)
   {
      WriteFile("bad.hkl", c.text);
      // A fresh capture for each case, so the message and the file name must both come from this
      // import.
      CaptureStdout console;
      if (c.nbHeader == -1)
         EXPECT_THROW(data.ImportHklIobs("bad.hkl", c.nbRefl), QuilmoreException) << c.text;
      else
         EXPECT_THROW(data.ImportHklIobsSigma("bad.hkl", c.nbRefl, c.nbHeader), QuilmoreException)
             << c.text;
      EXPECT_TRUE(Contains(console.text(), c.expected)) << console.text();
      EXPECT_TRUE(Contains(console.text(), "bad.hkl")) << console.text();
      // Run after every case, so a fault in the last row must not leave the earlier rows stored.
      before.ExpectSame(data, c.text);
   }
   CaptureStdout console;
   EXPECT_THROW(data.ImportHklIobs("missing.hkl", 2), QuilmoreException);
   EXPECT_TRUE(Contains(console.text(), "DiffractionDataSingleCrystal::ImportHklIobs() : Error "
                                        "opening file for input:missing.hkl"));
   EXPECT_THROW(data.ImportHklIobsSigma("missing.hkl", 2, 0), QuilmoreException);
   before.ExpectSame(data, "missing file");

   // Without a crystal or a wavelength the list cannot be sorted: refused
   // before anything changes.
   DiffractionDataSingleCrystal lonely;
   // The file is valid, so the missing crystal is the only ground for the refusal.
   WriteFile("good.hkl", "1 0 0 10 1\n");
   EXPECT_THROW(lonely.ImportHklIobsSigma("good.hkl", 1, 0), QuilmoreException);
   EXPECT_EQ(lonely.GetNbRefl(), 0);
   EXPECT_FALSE(lonely.HasObservedData());
   // This data set does have a crystal, which isolates the wavelength. Setting it to 0 is itself
   // accepted; the import is what refuses.
   data.SetWavelength(0);
   EXPECT_THROW(data.ImportHklIobsSigma("good.hkl", 1, 0), QuilmoreException);
   before.ExpectSame(data, "no wavelength");
}

TEST(SingleCrystal, SigmaAndWeightRules)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   DataScene scene = OxygenScene();
   DiffractionDataSingleCrystal& data = *scene.data;
   data.SetHklIobs(Longs({1, 2, 3}), Longs({0, 0, 0}), Longs({0, 0, 0}), Reals({-9, 4, 16}),
                   Reals({1, 2, 4}));
   // The threshold is relative to the largest sigma: 0.5 x 4 = 2. The sigma of 1 lies below and
   // gets weight 0, while 2 and 4 get 1/4 and 1/16.
   data.SetWeightToInvSigmaSq(0.5f);
   EXPECT_EQ(data.GetWeight()(0), 0);
   EXPECT_FLOAT_EQ(data.GetWeight()(1), 0.25f);
   EXPECT_FLOAT_EQ(data.GetWeight()(2), 0.0625f);
   data.SetSigmaToSqrtIobs();
   EXPECT_FLOAT_EQ(data.GetSigma()(0), 3); // sqrt |Iobs|
   // A sigma of 0 gets no weight, even with no threshold.
   data.SetHklIobs(Longs({1, 2}), Longs({0, 0}), Longs({0, 0}), Reals({1, 4}), Reals({0, 2}));
   // With a threshold of 0 no sigma lies below the cut, so the zero sigma has to be excluded
   // separately, or 1 / sigma^2 would be infinite.
   data.SetWeightToInvSigmaSq(0);
   EXPECT_EQ(data.GetWeight()(0), 0);
   EXPECT_FLOAT_EQ(data.GetWeight()(1), 0.25f);
}

TEST(SingleCrystal, ScaleFitsAgreementFactorsAndCostFunctions)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   DataScene scene = OxygenScene();
   DiffractionDataSingleCrystal& data = *scene.data;
   SetReflections(data, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 0, 1}, {2, 2, 1}});
   // The calculated F^2 serve as the source of the observed values, so the right scale is known in
   // advance.
   const QuilVector<REAL> fSquared = data.GetFhklCalcSq();
   QuilVector<REAL> h(5), k(5), l(5), twice(fSquared);
   twice *= 2;
   data.SetHklIobs(Longs({1, 1, 1, 2, 2}), Longs({0, 1, 1, 0, 2}), Longs({0, 0, 1, 1, 1}), twice,
                   Reals({1, 1, 2, 1, 1}));
   // The smallest sigma, 1, is far above 1e-4 x 2, so all five reflections keep a weight.
   data.SetWeightToInvSigmaSq(1e-4f);
   data.CalcIcalc();
   // At scale 1 each Iobs is twice Icalc, so R = sqrt(sum F^4 / sum 4 F^4) = 0.5.
   EXPECT_GT(data.R(), 0.4f);
   data.FitScaleFactorForR();
   EXPECT_FLOAT_EQ(data.GetScaleFactor(), 2);
   // The fit also rescales Icalc: no CalcIcalc() is called between the fit and this check.
   EXPECT_FLOAT_EQ(data.GetIcalc()(3), twice(3));
   EXPECT_NEAR(data.R(), 0, 1e-6);
   EXPECT_NEAR(data.Rw(), 0, 1e-6);
   EXPECT_NEAR(data.Chi2(), 0, 1e-6);
   // Iobs three times F^2: the fits go from the current scale.
   QuilVector<REAL> thrice(fSquared);
   thrice *= 3;
   data.SetIobs(thrice);
   // Asking for a cost function fits the scale before the factor is evaluated, so this read
   // changes the data set: the scale goes from 2 to 3.
   EXPECT_NEAR(data.GetCostFunctionValue(1), 0, 1e-6);
   EXPECT_FLOAT_EQ(data.GetScaleFactor(), 3);
   // A hand computation with one Iobs changed.
   thrice(0) += 10;
   data.SetIobs(thrice);
   // Sums in double, so that the reference is not limited by single-precision accumulation.
   double cross = 0, calc2 = 0, obs2 = 0;
   for (long i = 0; i < 5; ++i)
   {
      cross += thrice(i) * fSquared(i);
      calc2 += double(fSquared(i)) * fSquared(i);
      obs2 += double(thrice(i)) * thrice(i);
   }
   // Setting the derivative of sum (scale x F^2 - Iobs)^2 to zero gives scale = sum(Iobs x F^2) /
   // sum(F^4).
   const double scale = cross / calc2;
   double residual = 0;
   for (long i = 0; i < 5; ++i)
      residual += std::pow(scale * fSquared(i) - thrice(i), 2);
   // R is the root of the squared residual over the sum of Iobs^2, with no weights in it.
   EXPECT_NEAR(data.GetCostFunctionValue(0), std::sqrt(residual / obs2), 1e-6);
   EXPECT_NEAR(data.GetScaleFactor(), scale, 1e-5 * scale);
   EXPECT_NEAR(data.GetBestRFactor(), std::sqrt(residual / obs2), 1e-6);
}

TEST(SingleCrystal, ZeroDenominatorsGiveFiniteFactorsAndKeepTheScale)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   DataScene scene = OxygenScene();
   DiffractionDataSingleCrystal& data = *scene.data;
   data.SetHklIobs(Longs({1, 2}), Longs({0, 0}), Longs({0, 0}), Reals({0, 0}), Reals({0, 0}));
   // No Iobs, no weights: R with a numerator is 1, Rw without one is 0.
   EXPECT_EQ(data.GetCostFunctionValue(0), 1.f);
   EXPECT_EQ(data.GetCostFunctionValue(1), 0.f);
   // The fit for R has a numerator of 0 and the one for Rw is 0 / 0. Neither may replace the
   // scale, since a scale of 0 or NaN would spoil every later Icalc.
   EXPECT_EQ(data.GetScaleFactor(), 1.f);
   EXPECT_TRUE(std::isfinite(data.Chi2()));
   // Nothing calculated: an atom of occupancy 0.
   scene.crystal->GetScatterer(0).SetOccupancy(0);
   data.SetIobs(Reals({5, 7}));
   data.SetWeight(Reals({1, 1}));
   // With every F at 0 both fits divide by a zero sum of Icalc^2, whatever the observed values
   // are.
   data.FitScaleFactorForR();
   data.FitScaleFactorForRw();
   EXPECT_EQ(data.GetScaleFactor(), 1.f);
   EXPECT_EQ(data.R(), 1.f);
   EXPECT_EQ(data.Rw(), 1.f);
   // Icalc is 0 and the weights are 1, so Chi2 is 5^2 + 7^2 = 74.
   EXPECT_FLOAT_EQ(data.Chi2(), 74);
   // Twinning groups without sigmas weigh 1.
   data.GetOption(0).SetChoice(1);
   scene.crystal->GetScatterer(0).SetOccupancy(1);
   // Both sigmas are still 0, so the inverse of a group's summed sigma^2 would be infinite.
   EXPECT_TRUE(std::isfinite(data.GetCostFunctionValue(1)));
   EXPECT_TRUE(std::isfinite(data.Chi2()));
}

namespace
{
// A data set whose reflections have chosen sin(theta)/lambda.
class ChosenSData : public DiffractionDataSingleCrystal
{
public:
   // The list of s must have an entry for each reflection set later, in the same order, because it
   // is indexed by position.
   ChosenSData(Crystal& crystal, const std::vector<REAL>& s)
       : DiffractionDataSingleCrystal(crystal), chosen(s)
   {
   }
   // Fills both s and theta in place of the values the cell would give, so near-equal s can be set
   // to the digit. Nothing here checks the indices against the values.
   void CalcSinThetaLambda() const override
   {
      // The values are reused as long as they are newer than the reflection list. A change of
      // wavelength alone does not refresh theta here, so the wavelength must be set before theta
      // is first computed.
      if (mClockTheta > mClockHKL) return;
      mSinThetaLambda.resize(mNbRefl);
      mTheta.resize(mNbRefl);
      for (long i = 0; i < mNbRefl; ++i)
      {
         mSinThetaLambda(i) = chosen[static_cast<size_t>(i)];
         mTheta(i) = std::asin(mSinThetaLambda(i) * GetRadiation().GetWavelength()(0));
      }
      // Clicked after both vectors are filled, which marks them as current for the test at the
      // top.
      mClockTheta.Click();
   }
   std::vector<REAL> chosen;
};
} // namespace

TEST(SingleCrystal, TwinningSumsGroupsOfNearlyEqualS)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   std::unique_ptr<Crystal> crystal = NewCrystal({"P1", {5, 6, 7, 90, 90, 90}});
   AddAtom(*crystal, AddPower(*crystal, "O", "O", 0.5), 0.1, 0.2, 0.3, "O1");
   // s, s + 0.8e-4 and s + 1.5e-4: the third exceeds the first by more than
   // 1e-4, so the groups end at 2 and 3.
   ChosenSData data(*crystal, {0.2f, 0.20008f, 0.20015f});
   data.SetWavelength(0.71073f);
   data.SetHklIobs(Longs({1, 0, 0}), Longs({0, 1, 0}), Longs({0, 0, 1}), Reals({1, 1, 1}),
                   Reals({1, 2, 2}));
   const QuilVector<REAL> ic = data.GetFhklCalcSq();
   // Observed values whose sums over those groups are the calculated sums.
   data.SetIobs(Reals({ic(0) + ic(1), 0, ic(2)}));
   data.SetWeight(Reals({1, 1, 1}));
   data.CalcIcalc();
   // Reflection by reflection the values disagree, since the second Iobs is 0 and the first holds
   // the sum of two. Only summing by group can bring R to zero.
   EXPECT_GT(data.R(), 0.1f);
   data.GetOption(0).SetChoice(1);
   EXPECT_NEAR(data.GetCostFunctionValue(0), 0, 1e-6);
   EXPECT_NEAR(data.GetCostFunctionValue(1), 0, 1e-6);
   EXPECT_FLOAT_EQ(data.GetScaleFactor(), 1);
   // Group weights 1 / sum sigma^2: 1/5 and 1/4.
   data.SetIobs(Reals({ic(0) + ic(1) + 2, 0, ic(2) + 1}));
   data.CalcIcalc();
   EXPECT_NEAR(data.Chi2(), 4.f / 5 + 1.f / 4, 1e-4);
   // New sigmas, sqrt(Iobs), rebuild the groups at the next use: weights
   // 1 / sum Iobs.
   data.SetSigmaToSqrtIobs();
   // Each sigma^2 is now the Iobs itself. The reflection with Iobs 0 adds nothing to its group,
   // and the residuals stay 2 and 1.
   EXPECT_NEAR(data.Chi2(), 4 / (ic(0) + ic(1) + 2) + 1 / (ic(2) + 1), 1e-6);
}

TEST(SingleCrystal, SortingKeepsOneObservedValuePerReflection)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   DataScene scene = OxygenScene();
   DiffractionDataSingleCrystal& data = *scene.data;
   data.SetHklIobs(Longs({3, 1, 2}), Longs({0, 0, 0}), Longs({0, 0, 0}), Reals({30, 10, 20}),
                   Reals({3, 1, 2}));
   // The result maps new positions to old ones: the first reflection now was at index 1 before.
   // The limit of -1 drops none of the three.
   const QuilVector<long> former = data.SortReflectionByTheta(-1);
   EXPECT_EQ(former(0), 1);
   EXPECT_EQ(data.GetIobs()(0), 10);
   EXPECT_EQ(data.GetIobs()(2), 30);
   EXPECT_EQ(data.GetSigma()(1), 2);
   // The simulation's way: a new full list for observed columns of 3.
   data.GenHKLFullSpace(static_cast<REAL>(25 * kPi / 180), false);
   const long n = data.GetNbRefl();
   ASSERT_GT(n, 3);
   EXPECT_EQ(data.GetIobs().elementCount(), n);
   EXPECT_EQ(data.GetSigma().elementCount(), n);
   EXPECT_EQ(data.GetWeight().elementCount(), n);
   // A new list: no observed value belongs to it yet.
   for (long i = 0; i < n; ++i)
   {
      EXPECT_EQ(data.GetIobs()(i), 0) << i;
      EXPECT_EQ(data.GetSigma()(i), 0) << i;
      EXPECT_EQ(data.GetWeight()(i), 0) << i;
   }
   QuilVector<REAL> simulated(n);
   // Assigning a single number fills every element.
   simulated = 100;
   data.SetIobs(simulated);
   // Only Iobs has been set, and the weights were 0 just above. The weighted factor must still
   // come out finite.
   EXPECT_TRUE(std::isfinite(data.GetCostFunctionValue(1)));
}

TEST(SingleCrystal, CopyKeepsObservedDataScaleRadiationAndTwinning)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   DataScene scene = OxygenScene();
   DiffractionDataSingleCrystal& data = *scene.data;
   data.SetHklIobs(Longs({1, 2}), Longs({0, 1}), Longs({0, 0}), Reals({5, 7}), Reals({1, 2}));
   data.SetWeightToInvSigmaSq(0);
   data.GetOption(0).SetChoice(1);
   data.SetRadiationType(RADIATION_NEUTRON);
   // CreateCopy() returns a bare pointer that the caller owns, and the copy must enter the
   // registry like any other data set.
   std::unique_ptr<DiffractionDataSingleCrystal> copy(data.CreateCopy());
   EXPECT_TRUE(IsListed(gDiffractionDataSingleCrystalRegistry, copy.get()));
   EXPECT_TRUE(copy->HasObservedData());
   EXPECT_EQ(copy->GetIobs()(1), 7);
   EXPECT_EQ(copy->GetWeight()(1), 0.25f);
   EXPECT_EQ(copy->GetOption(0).GetChoice(), 1);
   EXPECT_EQ(copy->GetRadiationType(), RADIATION_NEUTRON);
   // The copy has a radiation object of its own, so changing the beam of one does not change the
   // other.
   EXPECT_NE(&copy->GetRadiation(), &data.GetRadiation());
   EXPECT_EQ(copy->GetNbRefl(), 2);
}

TEST(SingleCrystal, SavedTableOfObservedAndCalculatedIntensities)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   // Neutrons on oxygen at the origin of a 2 A cubic cell, lambda 1 A: F is
   // the scattering length b, Icalc b^2, s(1 0 0) = 0.25 and
   // s(1 1 0) = 0.3536.
   DataScene scene = MakeScene({"P1", {2, 2, 2, 90, 90, 90}}, 1.0);
   // A temperature factor of 0 removes the decay with s, and at the origin the phase is 0. F is
   // therefore real and the same for both reflections.
   ScatteringPowerAtom* oxygen = AddPower(*scene.crystal, "O", "O", 0.0);
   AddAtom(*scene.crystal, oxygen, 0, 0, 0, "O1");
   scene.data->SetRadiationType(RADIATION_NEUTRON);
   const double b = oxygen->GetForwardScatteringFactor(RADIATION_NEUTRON);
   ASSERT_NEAR(b, 5.803, 0.01); // Sears: 5.803 fm
   SetReflections(*scene.data, {{1, 0, 0}, {1, 1, 0}});
   // Saved before any observed value is set, so this table has no Iobs column: 8 columns against
   // the 9 of the second one.
   scene.data->SaveHKLIobsIcalc("calc.txt");
   scene.data->SetHklIobs(Longs({1, 1}), Longs({0, 1}), Longs({0, 0}), Reals({30, 31.5}),
                          Reals({1, 1}));
   scene.data->SaveHKLIobsIcalc("obs.txt");

   const double s[2] = {0.25, std::sqrt(2.) / 4};
   std::string expectedCalc = "#    H        K        L      Icalc    theta  sin(theta)/lambda"
                              "  Re(F)   Im(F)\n";
   std::string expectedObs = "#    H        K        L      Iobs   Icalc    theta"
                             " sin(theta)/lambda  Re(F)   Im(F)\n";
   const int h[2] = {1, 1}, k[2] = {0, 1};
   const double iobs[2] = {30, 31.5};
   for (int i = 0; i < 2; ++i)
   {
      // From sin(theta) = lambda x s with lambda = 1, converted to degrees: s = 0.25 gives
      // 14.4775.
      const double theta = std::asin(s[i]) * 57.29578;
      char row[200];
      std::snprintf(row, sizeof row, "%8d %8d %8d %12.4f %12.4f %12.4f %12.4f %12.4f \n", h[i],
                    k[i], 0, b * b, theta, s[i], b, 0.0);
      // The rows are built with fixed widths and compared as whole text, so a change in spacing,
      // in decimals or in the blank before the line end fails.
      expectedCalc += row;
      std::snprintf(row, sizeof row, "%8d %8d %8d %12.4f %12.4f %12.4f %12.4f %12.4f %12.4f \n",
                    h[i], k[i], 0, iobs[i], b * b, theta, s[i], b, 0.0);
      expectedObs += row;
   }
   auto read = [](const char* path)
   {
      std::ifstream is(path);
      std::stringstream text;
      text << is.rdbuf();
      return text.str();
   };
   EXPECT_EQ(read("calc.txt"), expectedCalc);
   EXPECT_EQ(read("obs.txt"), expectedObs);

   // An extra check that another reader can load the table. Without numpy it is left out and the
   // rest of the test still runs.
   if (PythonHasModules({"numpy"}))
   {
      WriteFile("load.py", "import sys, numpy\n"
                           "t = numpy.loadtxt(sys.argv[1])\n"
                           "print('shape', *t.shape)\n"
                           "print('row', *t[1])\n");
      // Error output goes into the same file, so a failing script shows its traceback in the
      // assertion message.
      std::string command = "/usr/bin/python3 load.py obs.txt > loaded.txt 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0) << read("loaded.txt");
      std::istringstream loaded(read("loaded.txt"));
      loaded.imbue(std::locale::classic());
      std::string word;
      int rows = 0, columns = 0;
      // The header starts with #, which loadtxt takes as a comment, so only the two reflections
      // count as rows.
      loaded >> word >> rows >> columns;
      EXPECT_EQ(rows, 2);
      EXPECT_EQ(columns, 9);
      loaded >> word;
      double value = 0;
      for (int c = 0; c < 9 && loaded >> value; ++c)
         if (c == 3) EXPECT_DOUBLE_EQ(value, 31.5);
   }

   // A second capture inside the first, so that the error text can be searched apart from what was
   // printed before.
   CaptureStdout console;
   // Opening a file for output does not create its directory, so this path cannot be opened. The
   // message has to name it.
   EXPECT_THROW(scene.data->SaveHKLIobsIcalc("no-such-directory/obs.txt"), QuilmoreException);
   EXPECT_TRUE(Contains(console.text(), "no-such-directory/obs.txt"));
}

TEST(SingleCrystal, ConsoleTablesOfObservedAndCalculatedData)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout console;
   DataScene scene = OxygenScene();
   scene.data->SetName("oxygen data");
   scene.data->SetHklIobs(Longs({1, 2}), Longs({0, 0}), Longs({0, 0}), Reals({5, 7}),
                          Reals({1, 2}));
   // Drops the text from building the scene and setting the list, so the table is searched on its
   // own.
   console.clear();
   scene.data->PrintObsData();
   EXPECT_TRUE(Contains(console.text(), "DiffractionData : oxygen data\n"
                                        "Number of observed reflections : 2\n"
                                        "       H        K        L     Iobs        Sigma       "
                                        "sin(theta)/lambda)\n2\n2\n2\n2\n2\n2\n"));
   // The last column is s = 1 / (2 x 5) = 0.1, and the numbers are right-aligned with four
   // decimals.
   EXPECT_TRUE(Contains(console.text(), "       1        0        0       5.0000       1.0000 "
                                        "      0.1000 \n"));
   console.clear();
   scene.data->PrintObsCalcData();
   // No fit has been run, so the scale is still its initial 1.
   EXPECT_TRUE(Contains(console.text(), " Scale Factor : 1\n"));
   EXPECT_TRUE(Contains(console.text(),
                        "       H        K        L     Iobs        Sigma       Icalc        "
                        "multiplicity     Theta      SiThSL       Re(F)     Im(F)    Weight\n"));
}
