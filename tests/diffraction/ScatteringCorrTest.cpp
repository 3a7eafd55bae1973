// The intensity corrections: Lorentz, polarisation and slit aperture, their
// values against numpy and pymatgen's Lorentz-polarisation factor, and when
// they are recomputed.
#include "diffraction/ScatteringCorr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <locale>
#include <string>
#include <vector>

#include "diffraction/Radiation.h"
#include "foundations/QuilmoreException.h"
#include "tests/diffraction/DiffractionTestHelpers.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TempDir.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// The limit of 70 degrees is converted to radians. Staying well under 90 degrees keeps sin and cos
// of theta away from zero, so the factors divided by them stay finite.
DataScene CorrectionScene()
{
   DataScene scene = MakeScene({"P 1 21/c 1", {5.3, 6.7, 8.1, 90, 104.5, 90}}, 1.54056);
   scene.data->GenHKLFullSpace(static_cast<REAL>(70 * kPi / 180), true);
   return scene;
}

// Hands the thetas and the rate to a Python script and returns its rows tagged "corr", one per
// reflection. Columns 0 to 2 are compared with the Lorentz, slit and polarisation factors, column
// 3 with their product. The file goes into the current directory, so the caller needs a temporary
// working directory first.
std::vector<std::vector<double>> ReferenceCorrections(const ScatteringData& data, double rate)
{
   {
      // The inner block destroys the stream, which flushes and closes the file before the script
      // opens it.
      std::ofstream os("theta.txt");
      // The classic locale keeps the decimal point a dot, whatever global locale is set.
      os.imbue(std::locale::classic());
      // Ten significant digits keep the rounding of the text far below the relative tolerance of
      // 1e-6 used in the comparison.
      os.precision(10);
      os << "rate " << rate << "\n";
      for (long i = 0; i < data.GetNbRefl(); ++i)
         os << "theta " << data.GetTheta()(i) << "\n";
   }
   return TaggedNumbers(RunReferenceScript("corrections.py", {"theta.txt"}), "corr");
}

// A radiation whose polarisation rate is written as it comes, as a file or a
// window might write the field.
class RawRadiation : public Radiation
{
public:
   // Assigns the inherited field without going through SetLinearPolarRate, so nothing in that
   // setter runs.
   void WriteRate(REAL rate) { mLinearPolarRate = rate; }
};
} // namespace

TEST(ScatteringCorr, FactorsEqualNumpyAndLPIsPymatgensToAConstant)
{
   // The skip returns from the test, so it stands before the directory and the console are
   // touched.
   if (!PythonHasModules({"numpy"})) GTEST_SKIP() << "python3-numpy is not installed";
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   DataScene scene = CorrectionScene();
   // The three corrections are built once, outside the loop. Each new rate must therefore reach
   // the polarisation factor through its own GetCorr().
   const LorentzCorr lorentz(*scene.data);
   const PolarizationCorr polarisation(*scene.data);
   const PowderSlitApertureCorr slit(*scene.data);
   EXPECT_EQ(lorentz.GetName(), "LorentzCorr");
   EXPECT_EQ(polarisation.GetClassName(), "PolarizationCorr");
   EXPECT_EQ(slit.GetName(), "PowderSlitApertureCorr");
   // With A = (1 - rate) / (1 + rate), these rates give A = 1, 1/3 and about 1.86, so both sides
   // of the unpolarised beam are covered.
   for (const double rate : {0.0, 0.5, -0.3})
   {
      scene.data->GetRadiation().SetLinearPolarRate(static_cast<REAL>(rate));
      const std::vector<std::vector<double>> reference = ReferenceCorrections(*scene.data, rate);
      const long n = scene.data->GetNbRefl();
      // Both sizes are asserted before element 0 is read below, since a failed script could leave
      // the reference empty.
      ASSERT_EQ(reference.size(), static_cast<size_t>(n));
      ASSERT_EQ(lorentz.GetCorr().elementCount(), n);
      const double firstRatio =
          lorentz.GetCorr()(0) * slit.GetCorr()(0) * polarisation.GetCorr()(0) / reference[0][3];
      for (long i = 0; i < n; ++i)
      {
         // Lorentz and slit factors grow steeply at small theta, so their tolerance is relative.
         // The polarisation factor stays at or below 1 and takes an absolute one.
         EXPECT_NEAR(lorentz.GetCorr()(i), reference[i][0], 1e-6 * reference[i][0]) << i;
         EXPECT_NEAR(slit.GetCorr()(i), reference[i][1], 1e-6 * reference[i][1]) << i;
         EXPECT_NEAR(polarisation.GetCorr()(i), reference[i][2], 1e-6) << rate << " " << i;
         // The reference product is for an unpolarised beam, so it is compared at rate 0 alone.
         if (rate == 0)
         {
            // L x S x P = (1 + cos^2 2theta) / (4 sin^2 theta cos theta).
            const double ratio = lorentz.GetCorr()(i) * slit.GetCorr()(i) *
                                 polarisation.GetCorr()(i) / reference[i][3];
            EXPECT_NEAR(ratio, firstRatio, 1e-5 * firstRatio) << i;
         }
      }
      // The reference lacks the constant 1/4: L = 1 / (2 sin cos), S = 1 / sin and P = (1 + cos^2
      // 2theta) / 2 multiply to a denominator of 4 sin^2 cos.
      if (rate == 0) EXPECT_NEAR(firstRatio, 0.25, 1e-6);
   }
}

TEST(ScatteringCorr, ComputedAtFirstUseThenOnlyWhenThetaChanges)
{
   CaptureStdout quiet;
   DataScene scene = CorrectionScene();
   scene.data->GetTheta(); // long before the correction exists
   const LorentzCorr lorentz(*scene.data);
   const PowderSlitApertureCorr slit(*scene.data);
   const QuilVector<REAL>& first = lorentz.GetCorr();
   EXPECT_EQ(first.elementCount(), scene.data->GetNbRefl());
   // The clock is kept as a value to compare with: a second GetCorr() on unchanged data must not
   // move it.
   const RefinableObjClock clock = lorentz.GetClockCorr();
   lorentz.GetCorr();
   EXPECT_FALSE(lorentz.GetClockCorr() > clock);
   slit.GetCorr();
   const RefinableObjClock slitClock = slit.GetClockCorr();
   // A shorter list: new theta, a shorter vector.
   SetReflections(*scene.data, {{1, 0, 0}, {0, 1, 1}, {2, 1, 0}});
   EXPECT_EQ(lorentz.GetCorr().elementCount(), 3);
   EXPECT_TRUE(lorentz.GetClockCorr() > clock);
   EXPECT_EQ(slit.GetCorr().elementCount(), 3);
   EXPECT_TRUE(slit.GetClockCorr() > slitClock);
   // A new wavelength moves theta.
   const RefinableObjClock beforeWavelength = lorentz.GetClockCorr();
   const REAL oldFactor = lorentz.GetCorr()(0);
   // Since sin(theta) = wavelength x s, the shorter wavelength gives a smaller theta for the same
   // reflection.
   scene.data->SetWavelength(0.71073f);
   EXPECT_NE(lorentz.GetCorr()(0), oldFactor);
   EXPECT_TRUE(lorentz.GetClockCorr() > beforeWavelength);
}

TEST(ScatteringCorr, PolarisationFollowsTheRateOfTheBeam)
{
   CaptureStdout quiet;
   DataScene scene = CorrectionScene();
   Radiation& radiation = scene.data->GetRadiation();
   const PolarizationCorr polarisation(*scene.data);
   polarisation.GetCorr();
   RefinableObjClock clock = polarisation.GetClockCorr();
   struct Step
   {
      float rate;
      bool recomputes;
   };
   // A from 1 to 1/3 and back; then a change of A below 1e-4 of it.
   for (const Step& step :
        {Step{0.5f, true}, Step{0.0f, true}, Step{0.00001f, false}, Step{1.0f, true}})
   {
      radiation.SetLinearPolarRate(step.rate);
      polarisation.GetCorr();
      EXPECT_EQ(polarisation.GetClockCorr() > clock, step.recomputes) << step.rate;
      // Taking the clock anew makes each step answer for its own change and not for an earlier
      // one.
      clock = polarisation.GetClockCorr();
   }
   // Fully polarised: every factor 1.
   for (long i = 0; i < scene.data->GetNbRefl(); ++i)
      EXPECT_FLOAT_EQ(polarisation.GetCorr()(i), 1.f);
}

// At a rate of -1 the denominator 1 + rate of A is zero. The refusal has to come from the
// correction itself, because the field is written past the setter.
TEST(ScatteringCorr, ARateOfMinusOneInTheFieldHasNoPolarisationFactor)
{
   const ScopedTempWorkingDir workingDir;
   CaptureStdout quiet;
   std::unique_ptr<Crystal> crystal = NewCrystal({"P1", {5, 6, 7, 90, 90, 90}});
   // A data set whose radiation lets the field be written directly.
   class DataWithRawRadiation : public DiffractionDataSingleCrystal
   {
   public:
      explicit DataWithRawRadiation(Crystal& c) : DiffractionDataSingleCrystal(c) {}
      // The correction asks for the radiation through this virtual accessor, so it sees the raw
      // member and not the one in the base class.
      const Radiation& GetRadiation() const override { return raw; }
      RawRadiation raw;
   } data(*crystal);
   data.raw.SetWavelength(1.5f);
   SetReflections(data, {{1, 0, 0}, {1, 1, 0}});
   const PolarizationCorr polarisation(data);
   data.raw.WriteRate(-1);
   EXPECT_THROW(polarisation.GetCorr(), QuilmoreException);
   // The same correction object must work again after the refusal. At rate 0, A is 1 and the
   // factor is (1 + cos^2 2theta) / 2.
   data.raw.WriteRate(0);
   EXPECT_FLOAT_EQ(polarisation.GetCorr()(0),
                   float((1 + std::pow(std::cos(2 * data.GetTheta()(0)), 2)) / 2));
}
