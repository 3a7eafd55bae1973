// Reading the diffraction elements: what start tags and children set, what
// is passed over, what a list of rows gives, how names are resolved, and
// what raises (the object then keeps what it held).

#include <gtest/gtest.h>

#include <string>

#include "ElementReading.h"
#include "ObjectFileComparisons.h"
#include "ObjectFileFixtures.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "diffraction/Radiation.h"
#include "model/Crystal.h"
#include "persistence/IO.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// This crystal has the same name as the fixture's, so a file that contains it puts two crystals
// called "NaCl" in memory.
const std::string kCrystal = "<Crystal Name=\"NaCl\" SpaceGroup=\"Fm-3m\">"
                             "<Par Name=\"a\">5.64</Par></Crystal>";

// The aliases below give each element's tests a suite name of their own while all share this
// set-up. The crystal has to exist before a test reads an element that names it, because the
// readers look crystals up by name among those in memory.
struct Fixture : public ::testing::Test
{
   ScopedObjectsMadeHere scope;
   CaptureStdout console; // the readers' inform lines
   Crystal* salt = []
   {
      Crystal* crystal =
          new Crystal(5.64f, 5.64f, 5.64f, Radians(90), Radians(90), Radians(90), "Fm-3m");
      crystal->SetName("NaCl");
      return crystal;
   }();
};
using RadiationElementRead = Fixture;
using SingleCrystalElementRead = Fixture;
using BackgroundElementRead = Fixture;
using PhaseElementRead = Fixture;
using PatternElementRead = Fixture;

std::string Hkl(const std::string& rows)
{
   // The rows are inserted as they stand, line breaks included, so that a test controls their
   // layout. The Crystal attribute resolves to the fixture's crystal, and with a crystal the
   // reflections come out sorted.
   return "<DiffractionDataSingleCrystal Name=\"d\" Crystal=\"NaCl\"><HKLIobsSigmaWeightList>" +
          rows + "</HKLIobsSigmaWeightList></DiffractionDataSingleCrystal>";
}

std::string Pattern(const std::string& children)
{
   return "<PowderPattern Name=\"P\">" + children + "</PowderPattern>";
}

const PowderPatternBackground& BackgroundOf(const PowderPattern& pattern, long i)
{
   // The cast is to a reference, so a component of another kind throws std::bad_cast and fails the
   // test instead of yielding a null pointer.
   return dynamic_cast<const PowderPatternBackground&>(pattern.GetPowderPatternComponent(i));
}
} // namespace

TEST_F(RadiationElementRead, TubeComesBackWithItsRatioAndTheSavedValuesWin)
{
   Radiation radiation;
   // Children in another order than the writer's; the saved wavelength
   // replaces the tube's mean.
   ReadInto(radiation, "<Radiation XRayTube=\"Cu\" Alpha2Alpha1Ratio=\"0.3\">"
                       "<Par Name=\"Wavelength\">1.5</Par><LinearPolarRate>0.25</LinearPolarRate>"
                       "<Option Name=\"Future\" Choice=\"1\"/>"
                       "<Option Name=\"Spectrum\" Choice=\"1\"/></Radiation>");
   // The option "Future" is unknown to the radiation and is passed over without an error, whereas
   // a crystalline phase refuses an unknown option. Options are matched by name, and ChoiceName is
   // not needed.
   EXPECT_EQ(radiation.GetXRayTubeName(), "Cu");
   EXPECT_EQ(radiation.GetSpectrumType(), WAVELENGTH_XRAY_TUBE);
   EXPECT_EQ(radiation.GetXRayTubeAlpha2Alpha1Ratio(), 0.3f);
   Radiation copper;
   // The ratio differs on purpose from the 0.3 read above: the distance between the two lines
   // belongs to the tube and must not depend on their ratio.
   copper.SetWavelength("Cu", 0.5f);
   EXPECT_EQ(radiation.GetXRayTubeDeltaLambda(), copper.GetXRayTubeDeltaLambda());
   EXPECT_EQ(radiation.GetWavelength()(0), 1.5f);
   EXPECT_EQ(radiation.GetLinearPolarRate(), 0.25f);

   // A file without the ratio gets 0.5, whatever the radiation held.
   ReadInto(radiation, "<Radiation XRayTube=\"Mo\"></Radiation>");
   EXPECT_EQ(radiation.GetXRayTubeName(), "Mo");
   EXPECT_EQ(radiation.GetXRayTubeAlpha2Alpha1Ratio(), 0.5f);

   ReadInto(radiation, "<Radiation><Option Name=\"Radiation\" Choice=\"0\"/></Radiation>");
   EXPECT_EQ(radiation.GetRadiationType(), RADIATION_NEUTRON);
}

TEST_F(RadiationElementRead, UnknownTubeOrBadRatioIsRefused)
{
   Radiation radiation;
   ExpectRefused([&] { ReadInto(radiation, "<Radiation XRayTube=\"Xx\"/>"); },
                 {"unknown X-ray tube or line \"Xx\""});
   ExpectRefused([&]
                 { ReadInto(radiation, "<Radiation XRayTube=\"Cu\" Alpha2Alpha1Ratio=\"-1\"/>"); },
                 {"the K-alpha2/K-alpha1 ratio \"-1\""});
   // The second refusal names a known tube with a bad ratio. That the spectrum is still
   // monochromatic shows the ratio is judged before the tube is applied, so a refused tag changes
   // nothing.
   EXPECT_EQ(radiation.GetSpectrumType(), WAVELENGTH_MONOCHROMATIC);
}

TEST_F(SingleCrystalElementRead, RowsInAnyLayoutComeOutSortedWithTheirValues)
{
   DiffractionDataSingleCrystal* data = new DiffractionDataSingleCrystal();
   // Rows over several lines and several on one line; 2 2 0 before 1 1 1.
   ReadInto(*data, Hkl("\n 2 2 0 30 3\n 0.5 1 1\n1 10 1 0.01 2 0 0 20 2 0.25 "));
   // Rows are made by counting six numbers, not by lines: the first row's weight, 0.5, stands at
   // the start of the next line, and the last two rows share a line.
   EXPECT_EQ(data->GetName(), "d");
   EXPECT_EQ(&data->GetCrystal(), salt);
   ASSERT_EQ(data->GetNbRefl(), 3);
   // In this cubic cell the expected order is that of h² + k² + l²: 3 for 1 1 1, 4 for 2 0 0 and 8
   // for 2 2 0. Each row's intensity, sigma and weight must move with its indices.
   const double expected[3][6] = {
       {1, 1, 1, 10, 1, 0.01}, {2, 0, 0, 20, 2, 0.25}, {2, 2, 0, 30, 3, 0.5}};
   for (long i = 0; i < 3; ++i)
   {
      EXPECT_EQ(data->GetH()(i), expected[i][0]);
      EXPECT_EQ(data->GetK()(i), expected[i][1]);
      EXPECT_EQ(data->GetL()(i), expected[i][2]);
      // The table holds doubles, so each value is rounded to REAL before the exact comparison, as
      // 0.01 has no exact binary form.
      EXPECT_EQ(data->GetIobs()(i), static_cast<REAL>(expected[i][3]));
      EXPECT_EQ(data->GetSigma()(i), static_cast<REAL>(expected[i][4]));
      EXPECT_EQ(data->GetWeight()(i), static_cast<REAL>(expected[i][5]));
   }
   EXPECT_TRUE(data->HasObservedData());
}

TEST_F(SingleCrystalElementRead, EmptyListsOtherParsAndNoCrystal)
{
   DiffractionDataSingleCrystal* data = new DiffractionDataSingleCrystal();
   ReadInto(*data, "<DiffractionDataSingleCrystal Name=\"d\"><Par Name=\"Biso\">3</Par>"
                   "<HKLIobsSigmaWeightList>\n    </HKLIobsSigmaWeightList>"
                   "<Future>1</Future></DiffractionDataSingleCrystal>");
   // A missing Crystal attribute is no error, unlike a name that is not found.
   EXPECT_FALSE(data->HasCrystal());
   EXPECT_EQ(data->GetNbRefl(), 0);
   // The Par was called "Biso", not "globalBiso". Names have to match in full, so its value 3 is
   // passed over and the default stays.
   EXPECT_EQ(data->GetGlobalBiso(), 0.0f);
   // Without a crystal the rows keep the file's order.
   ReadInto(*data, "<DiffractionDataSingleCrystal><HKLIobsSigmaWeightList/>"
                   "<HKLIobsSigmaWeightList>2 0 0 1 1 1 1 1 1 1 1 1</HKLIobsSigmaWeightList>"
                   "</DiffractionDataSingleCrystal>");
   // The self-closing list gives no rows and does not disturb the one after it, whose twelve
   // numbers make two reflections.
   ASSERT_EQ(data->GetNbRefl(), 2);
   EXPECT_EQ(data->GetH()(0), 2.0f);
}

// A bad row raises naming the list and the row, and the data set keeps its
// reflections.
TEST_F(SingleCrystalElementRead, BadRowsAreRefusedAndTheReflectionsKept)
{
   DiffractionDataSingleCrystal* data = MakeSingleCrystalData(*salt, 5);
   // Taken before the refused reads, to be compared after each one.
   const QuilVector<REAL> iobs = data->GetIobs();
   // Each case pairs a list's rows with a part of the message it must raise. In the first two
   // cases row 1 is good and only row 2 fails, so they also show that no row is stored until the
   // whole list has been read. 1e39 is refused because it exceeds the largest float, about 3.4e38,
   // and 1.5 because an index is a whole number.
   const struct
   {
      const char* rows;
      const char* said;
   } cases[] = {
       {"1 1 1 10 1 1 2 0 0 x 1 1", "row 2 of the HKLIobsSigmaWeightList list (\"2 0 0 x 1 1\")"},
       {"1 1 1 10 1 1 2 0 0", "row 2 of the HKLIobsSigmaWeightList list (\"2 0 0\") is refused: "
                              "it holds 3 of its 6 numbers"},
       {"1 1 1 nan 1 1", "\"nan\" is not a number"},
       {"1 1 1 1e39 1 1", "\"1e39\" is not a number"},
       {"1.5 1 1 1 1 1", "\"1.5\" is not a number"},
       {"1001 1 1 1 1 1", "Miller indices lie within +-1000"},
   };
   for (const auto& bad : cases)
   {
      ExpectRefused([&] { ReadInto(*data, Hkl(bad.rows)); }, {bad.said});
      // The rows serve as the label, so a failure tells which case changed the data.
      ExpectSameValues(iobs, data->GetIobs(), bad.rows);
   }
   // Neither the list nor the element is closed here. Running out of input has its own message,
   // distinct from that for a row with too few numbers.
   ExpectRefused([&]
                 { ReadInto(*data, "<DiffractionDataSingleCrystal><HKLIobsSigmaWeightList>1 1"); },
                 {"the input ends inside the HKLIobsSigmaWeightList list: the file is cut"});
   // A crystal must be in memory before the element that names it is read, which is why a file has
   // to put its crystals first.
   ExpectRefused([&]
                 { ReadInto(*data, "<DiffractionDataSingleCrystal Name=\"d\" Crystal=\"KCl\"/>"); },
                 {"names the crystal \"KCl\", which is not in memory (yet)"});
}

TEST_F(BackgroundElementRead, PointsParametersAndInterpolation)
{
   PowderPatternBackground* background = MakeBackground("1 1\n2 2\n");
   // Points in any order come out sorted, each with its own flag.
   ReadInto(*background, "<PowderPatternBackground Name=\"b\" Interpolation=\"Spline\">"
                         "<TThetaIntensityList>20 200 1 10 100 0 30 300 0</TThetaIntensityList>"
                         "</PowderPatternBackground>");
   // The two points the background was made with are gone: a list replaces the points and does not
   // add to them.
   EXPECT_EQ(background->GetName(), "b");
   EXPECT_EQ(background->GetInterpolationType(), BACKGROUND_SPLINE);
   ASSERT_EQ(background->GetNbInterpPoint(), 3);
   ASSERT_EQ(background->GetNbPar(), 3);
   for (long i = 0; i < 3; ++i)
   {
      // The comparison is exact, so the expected angle is formed in the same way as the reader's,
      // by a product with the single-precision factor.
      EXPECT_EQ(background->GetInterpPoint2Theta()(i),
                static_cast<REAL>(10 * (i + 1)) * 0.017453292f);
      EXPECT_EQ(background->GetInterpPointIntensity()(i), static_cast<REAL>(100 * (i + 1)));
      EXPECT_EQ(background->GetPar(i).GetName(), "Background_Point_" + std::to_string(i));
      // The file gave the flag 1 to the row at 20 degrees, which came first there. After sorting
      // that point has index 1, and it alone must be free. The parameter names, in contrast,
      // follow the sorted position.
      EXPECT_EQ(background->GetPar(i).IsFixed(), i != 1) << i;
   }
   // Another word keeps the interpolation; an empty list empties it.
   ReadInto(*background, "<PowderPatternBackground Interpolation=\"Cubic\"><TThetaIntensityList>"
                         "\n  </TThetaIntensityList></PowderPatternBackground>");
   EXPECT_EQ(background->GetInterpolationType(), BACKGROUND_SPLINE);
   EXPECT_EQ(background->GetNbInterpPoint(), 0);
   // Each point has one parameter, so emptying the list has to remove the parameters as well.
   EXPECT_EQ(background->GetNbPar(), 0);
   delete background;
}

TEST_F(BackgroundElementRead, BadRowsAndRepeatedPointsAreRefused)
{
   PowderPatternBackground* background = MakeBackground("1 1\n2 2\n");
   // The first text has five numbers, so row 2 stops after two of its three. The second repeats 10
   // degrees with another intensity, which is refused because one angle cannot have two
   // intensities.
   for (const auto& bad : {std::make_pair("10 100 1 20 200", "it holds 2 of its 3 numbers"),
                           std::make_pair("10 100 1 10 200 0", "gives 2theta 10 (degrees) twice"),
                           std::make_pair("10 inf 1", "\"inf\" is not a number")})
   {
      ExpectRefused(
          [&]
          {
             ReadInto(*background, std::string("<PowderPatternBackground><TThetaIntensityList>") +
                                       bad.first +
                                       "</TThetaIntensityList></PowderPatternBackground>");
          },
          {bad.second});
      // The background began with two points and must still have two after each refusal, even
      // where the first row was good.
      EXPECT_EQ(background->GetNbInterpPoint(), 2) << bad.first;
   }
   delete background;
}

// Files of earlier versions carry correction flags on the phase: they read
// like files without them.
TEST_F(PhaseElementRead, OldAttributesTextureAndParameters)
{
   PowderPatternDiffraction phase;
   // One texture phase is put in before reading, to tell a reader that leaves or extends the
   // texture from one that replaces it.
   phase.GetTexture().AddPhase(0.5f, 2, 1, 0, 0);
   ReadInto(phase, "<PowderPatternCrystal Name=\"ph\" Crystal=\"NaCl\" NeedLorentzCorr=\"1\" "
                   "NeedPolarCorr=\"1\" Polar_AFactor=\"0.8\" NeedSlitApertureCorr=\"1\" "
                   "IgnoreImagScattFact=\"0\"><Par Name=\"Eta1\">-0.5</Par>"
                   "<Par Name=\"Scale\">3</Par><Option Name=\"Profile Type\" Choice=\"1\"/>"
                   "</PowderPatternCrystal>");
   EXPECT_EQ(phase.GetName(), "ph");
   EXPECT_EQ(&phase.GetCrystal(), salt);
   EXPECT_FALSE(phase.GetIgnoreImagScattFact());
   // Eta at 2theta 0 is Eta0 alone, which the element does not give and which keeps its default of
   // 0.5. The "Scale" parameter is not the phase's and is passed over.
   EXPECT_EQ(phase.GetEta(0), 0.5f);
   EXPECT_EQ(phase.GetEta(1), 0.0f); // 0.5 - 0.5 x 1 rad
   EXPECT_EQ(phase.GetProfileTypeOption().GetChoice(), PROFILE_LORENTZIAN);
   // No texture child leaves the texture; an empty one adds nothing; two
   // texture phases are added after it.
   EXPECT_EQ(phase.GetTexture().GetNbPhase(), 1u);
   ReadInto(phase, "<PowderPatternCrystal><TextureMarchDollase/><TextureMarchDollase>"
                   "<TexturePhaseMarchDollase><Par Name=\"Fraction\">0.25</Par>"
                   "</TexturePhaseMarchDollase><TexturePhaseMarchDollase>"
                   "<Par Name=\"L\">1</Par></TexturePhaseMarchDollase></TextureMarchDollase>"
                   "</PowderPatternCrystal>");
   // One phase was there before, the empty texture element adds none and the second adds two: 1 +
   // 0 + 2 = 3. The new ones therefore have the indices 1 and 2, in the file's order.
   ASSERT_EQ(phase.GetTexture().GetNbPhase(), 3u);
   EXPECT_EQ(phase.GetTexture().GetPhaseFraction(1), 0.25f);
   EXPECT_EQ(phase.GetTexture().GetPhaseL(2), 1.0f);
   // The message still says "ph" although this element has no Name attribute: a missing name
   // leaves the one read earlier.
   ExpectRefused(
       [&] { ReadInto(phase, "<PowderPatternCrystal><Option Name=\"Future\" Choice=\"0\"/>"); },
       {"crystalline phase \"ph\": there is no option \"Future\""});
}

TEST_F(PatternElementRead, ChildrenInAnyOrderAndAThousandPoints)
{
   PowderPattern* pattern = new PowderPattern();
   std::string rows;
   // The separators alternate between two blanks and, after every fourth row, a line break. The
   // weight is i modulo 3, so the last row, 999, ends with weight 0.
   for (int i = 0; i < 1000; ++i)
      rows += std::to_string(i) + " 1 " + std::to_string(i % 3) + (i % 4 == 0 ? "\n" : "  ");
   ReadInto(*pattern,
            Pattern("<Exclude2Theta>20 21</Exclude2Theta><IobsSigmaWeightList TThetaMin=\"10\" "
                    "TThetaStep=\"0.02\">" +
                    rows +
                    "</IobsSigmaWeightList><Future><Par Name=\"2ThetaZero\">0.5</Par></Future>"
                    "<Exclude2Theta>5 6</Exclude2Theta><Exclude2Theta>5 5.5</Exclude2Theta>"
                    "<MaxSinThetaOvLambda>0.4</MaxSinThetaOvLambda>"
                    "<Radiation XRayTube=\"Cu\"/><Par Name=\"Scale\">2</Par>"));
   EXPECT_EQ(pattern->GetName(), "P");
   ASSERT_EQ(pattern->GetNbPoint(), 1000u);
   ASSERT_EQ(pattern->GetPowderPatternObs().elementCount(), 1000);
   EXPECT_EQ(pattern->GetPowderPatternObs()(999), 999.0f);
   EXPECT_EQ(pattern->GetPowderPatternWeight()(999), 0.0f);
   // The grid's angles are converted in double precision and rounded to REAL once. Parameters such
   // as 2ThetaZero are instead divided by the single-precision 57.29578f. The expected values
   // repeat each path, since the comparisons are exact.
   EXPECT_EQ(pattern->Get2ThetaMin(), static_cast<REAL>(10 * 0.017453292519943295));
   EXPECT_EQ(pattern->Get2ThetaStep(), static_cast<REAL>(0.02 * 0.017453292519943295));
   EXPECT_EQ(pattern->GetMaxSinThetaOvLambda(), 0.4f);
   EXPECT_EQ(pattern->GetRadiation().GetXRayTubeName(), "Cu");
   // The Par inside the unknown element is met by the pattern's walk.
   EXPECT_EQ(pattern->Get2ThetaCorr(0), static_cast<REAL>(0.5 / 57.29578f));
   // Sorted by their start; regions of equal start keep the file's order.
   ASSERT_EQ(pattern->GetExcludedRegionMin2Theta().elementCount(), 3);
   // The file gives 20-21, 5-6 and 5-5.5. The order expected is 5-6, 5-5.5 and 20-21: a sort that
   // also looked at the end, or was not stable, could swap the first two.
   EXPECT_EQ(pattern->GetExcludedRegionMin2Theta()(0), Radians(5));
   EXPECT_EQ(pattern->GetExcludedRegionMax2Theta()(0), Radians(6));
   EXPECT_EQ(pattern->GetExcludedRegionMax2Theta()(1), Radians(5.5));
   EXPECT_EQ(pattern->GetExcludedRegionMax2Theta()(2), Radians(21));
}

TEST_F(PatternElementRead, GridsThatAreNoGridAreRefusedAndTheDataKept)
{
   PowderPattern* pattern = new PowderPattern();
   ReadInto(*pattern, Pattern("<IobsSigmaWeightList TThetaMin=\"10\" TThetaStep=\"0.5\">"
                              "1 1 1 2 1 1</IobsSigmaWeightList>"));
   // The third grid has no step attribute at all, which counts as no step. The fourth is above 0
   // as a double but becomes 0 in single precision, whose smallest value is about 1.4e-45, so the
   // check has to apply to the rounded step.
   for (const char* grid : {"TThetaStep=\"0\"", "TThetaStep=\"-0.5\"", "", "TThetaStep=\"1e-50\""})
   {
      ExpectRefused(
          [&]
          {
             ReadInto(*pattern, Pattern(std::string("<IobsSigmaWeightList TThetaMin=\"10\" ") +
                                        grid + ">1 1 1</IobsSigmaWeightList>"));
          },
          {"a grid's step is above 0; the list is not read"});
      EXPECT_EQ(pattern->GetNbPoint(), 2u) << grid;
      EXPECT_EQ(pattern->Get2ThetaStep(), Radians(0.5)) << grid;
   }
   // This tag gives no step either, yet the message concerns TThetaMin: the start is judged before
   // the step.
   ExpectRefused([&] { ReadInto(*pattern, Pattern("<IobsSigmaWeightList TThetaMin=\"inf\"/>")); },
                 {"TThetaMin \"inf\" of the IobsSigmaWeightList list is not an angle"});
   // A new pattern's grid: neither points nor step.
   ReadInto(*pattern, Pattern("<IobsSigmaWeightList TThetaMin=\"0\" TThetaStep=\"0\">\n"
                              "    </IobsSigmaWeightList>"));
   // A step of 0 is accepted here because the list holds no rows, and the two points read earlier
   // are gone.
   EXPECT_EQ(pattern->GetNbPoint(), 0u);
}

// "PowderPatternComponent" attaches a component that this element made,
// never one from elsewhere, even of the same name; a component that no
// such element attaches is dropped.
TEST_F(PatternElementRead, ComponentsResolveAmongThoseTheElementMade)
{
   PowderPatternBackground* elsewhere = MakeBackground("1 1\n");
   elsewhere->SetName("bg");
   // Counted after the outside background was made, so the sums below concern only what the
   // pattern elements leave behind.
   const long nbComponents = GetPowderPatternComponentRegistry().GetNb();
   PowderPattern* pattern = new PowderPattern();
   const std::string background =
       "<PowderPatternBackground Name=\"bg\"><TThetaIntensityList>5 50 0 6 60 1"
       "</TThetaIntensityList></PowderPatternBackground>";
   ReadInto(*pattern, Pattern(background + "<PowderPatternCrystal Name=\"ph\" Crystal=\"NaCl\"/>" +
                              "<PowderPatternComponent Name=\"ph\" Scale=\"2.5\"/>" +
                              "<PowderPatternComponent Name=\"bg\"/>" + background));
   // Three components are read but only two attached. The attaching tags set the order, so the
   // phase comes first although its element follows the first background's. The second background
   // comes after the last attaching tag and is dropped.
   ASSERT_EQ(pattern->GetNbPowderPatternComponent(), 2);
   EXPECT_EQ(pattern->GetPowderPatternComponent(0).GetName(), "ph");
   EXPECT_EQ(pattern->GetScaleFactor(0), 2.5f);
   EXPECT_EQ(ParNamed(*pattern, "Scale_ph").GetValue(), 2.5f);
   EXPECT_NE(&pattern->GetPowderPatternComponent(1), elsewhere);
   // Two points identify the background as the one read here, since the one made elsewhere has a
   // single point.
   EXPECT_EQ(BackgroundOf(*pattern, 1).GetNbInterpPoint(), 2);
   // An attaching tag without a Scale attribute gives a scale of 1.
   EXPECT_EQ(pattern->GetScaleFactor(1), 1.0f);
   EXPECT_NE(console.text().find("powder pattern \"P\": the PowderPatternBackground \"bg\" is "
                                 "attached by no PowderPatternComponent element; it is dropped"),
             std::string::npos)
       << console.text();
   // The phase and one background remain. The dropped background must also have left the registry,
   // or the count would be 3 higher.
   EXPECT_EQ(GetPowderPatternComponentRegistry().GetNb(), nbComponents + 2);

   PowderPattern* other = new PowderPattern();
   // Two backgrounds named "bg" are in memory by now, one outside and one in the first pattern,
   // and neither may be taken.
   ExpectRefused([&] { ReadInto(*other, Pattern("<PowderPatternComponent Name=\"bg\"/>")); },
                 {"a PowderPatternComponent element names the component \"bg\", which this "
                  "pattern's element has not read before it"});
   // The first tag attaches the background and uses it up, so the second finds nothing left under
   // that name.
   ExpectRefused(
       [&]
       {
          ReadInto(*other, Pattern(background + "<PowderPatternComponent Name=\"bg\"/>"
                                                "<PowderPatternComponent Name=\"bg\"/>"));
       },
       {"(or has attached already)"});
   // The background attached before the refusal stays with its pattern, which adds one to the two
   // counted before.
   EXPECT_EQ(GetPowderPatternComponentRegistry().GetNb(), nbComponents + 3);
   delete elsewhere;
}

// A file of six significant digits, as earlier versions wrote, with the
// phase's correction attributes of those versions.
TEST_F(PatternElementRead, SixDigitFileWithTheOldAttributesLoadsItsValues)
{
   // The file is written and loaded by a relative name, so the temporary directory has to be in
   // place first.
   ScopedTempWorkingDir workingDir;
   WriteFileText(
       "old.xml",
       "<Quilmore Date=\"2003-05-07T10:11:12UTC\">\n" + kCrystal +
           "\n  <PowderPattern Name=\"old\">\n"
           "    <Par Refined=\"1\" Limited=\"1\" Min=\"-2.86479\" Max=\"2.86479\" "
           "Name=\"2ThetaZero\">0.0166667</Par>\n"
           "    <Radiation XRayTube=\"Cu\">\n"
           "      <Option Name=\"Radiation\" Choice=\"1\" ChoiceName=\"X-Ray\"/>\n"
           "      <Option Name=\"Spectrum\" Choice=\"1\" ChoiceName=\"X-Ray Tube\"/>\n"
           "      <LinearPolarRate>0.95</LinearPolarRate>\n"
           "      <Par Refined=\"0\" Limited=\"1\" Min=\"0.05\" Max=\"20\" "
           "Name=\"Wavelength\">1.54184</Par>\n"
           "    </Radiation>\n"
           "    <MaxSinThetaOvLambda>0.4</MaxSinThetaOvLambda>\n\n"
           "    <PowderPatternCrystal Name=\"salt\" Crystal=\"NaCl\" NeedLorentzCorr=\"1\" "
           "NeedPolarCorr=\"1\" Polar_AFactor=\"0.8\" NeedSlitApertureCorr=\"1\" "
           "IgnoreImagScattFact=\"1\">\n"
           "      <Option Name=\"Profile Type\" Choice=\"0\" ChoiceName=\"Gaussian\"/>\n"
           "      <Par Refined=\"1\" Limited=\"1\" Min=\"0\" Max=\"1\" Name=\"W\">0.0123457</Par>\n"
           "    </PowderPatternCrystal>\n"
           "    <PowderPatternComponent Scale=\"1.23457e+06\" Name=\"salt\"/>\n\n"
           "    <IobsSigmaWeightList TThetaMin=\"10\" TThetaStep=\"0.0166667\">\n"
           "      1.23457e+06 1111.11 8.1e-07 \n"
           "      999999 999.999 1e-06 \n"
           "    </IobsSigmaWeightList>\n"
           "    <Exclude2Theta>10.0167 10.0333</Exclude2Theta>\n"
           "  </PowderPattern>\n"
           "</Quilmore>");
   XMLQuilFileLoadAllObject("old.xml");
   // An assertion that stops the test, because the next line takes the first element.
   ASSERT_EQ(scope.PowderPatterns().size(), 1u);
   PowderPattern& pattern = *scope.PowderPatterns()[0];
   auto& phase = dynamic_cast<PowderPatternDiffraction&>(pattern.GetPowderPatternComponent(0));
   // Two crystals are called "NaCl" here, the fixture's and the file's. The phase must refer to
   // the one made last, which is the file's.
   EXPECT_EQ(&phase.GetCrystal(), scope.Crystals().back());
   EXPECT_EQ(phase.GetProfileTypeOption().GetChoice(), PROFILE_GAUSSIAN);
   EXPECT_FALSE(ParNamed(phase, "W").IsFixed());
   // With U and V left at 0, the squared width is W itself, converted from square degrees to
   // square radians: 0.0123457 / 3282.8 is about 3.76e-6. Taking the root and squaring it again
   // rounds, so the comparison allows a few units in the last place.
   EXPECT_FLOAT_EQ(phase.GetFWHM(0) * phase.GetFWHM(0), 0.0123457f / (57.29578f * 57.29578f));
   EXPECT_EQ(pattern.GetScaleFactor(0), 1.23457e6f);
   // The file's own wavelength must survive, although the XRayTube attribute sets one from the
   // tube first.
   EXPECT_EQ(pattern.GetRadiation().GetWavelength()(0), 1.54184f);
   EXPECT_EQ(pattern.GetRadiation().GetLinearPolarRate(), 0.95f);
   // The tag has no Alpha2Alpha1Ratio, so the default of 0.5 applies.
   EXPECT_EQ(pattern.GetRadiation().GetXRayTubeAlpha2Alpha1Ratio(), 0.5f);
   EXPECT_EQ(pattern.Get2ThetaStep(), static_cast<REAL>(0.0166667 * 0.017453292519943295));
   ASSERT_EQ(pattern.GetNbPoint(), 2u);
   EXPECT_EQ(pattern.GetPowderPatternObs()(0), 1.23457e6f);
   EXPECT_EQ(pattern.GetPowderPatternObsSigma()(1), 999.999f);
   // The weight comes from the file as it stands and is not worked out again from sigma.
   EXPECT_EQ(pattern.GetPowderPatternWeight()(0), 8.1e-7f);
   EXPECT_EQ(pattern.GetExcludedRegionMax2Theta()(0),
             static_cast<REAL>(10.0333 * 0.017453292519943295));
}
