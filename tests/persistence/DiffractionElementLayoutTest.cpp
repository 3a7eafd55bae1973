// The diffraction elements' layouts, byte for byte, against texts written by
// hand from the format's rules: the radiation's last line left open for its
// owner, one "Par" per line, rows whose every number is followed by a
// blank, each component's element followed by the tag that attaches it and
// an empty line, the grid and excluded regions in degrees.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>

#include "ObjectFileFixtures.h"
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "diffraction/Radiation.h"
#include "model/Crystal.h"
#include "support/CaptureStdout.h"

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Naming T at the call lets one list mix integer and floating literals. The braces refuse
// narrowing, so an integer literal must be exactly representable in T, as 1234567 is in a float.
template <class T> QuilVector<T> VectorOf(std::initializer_list<T> values)
{
   QuilVector<T> vector(static_cast<long>(values.size()));
   std::copy(values.begin(), values.end(), vector.rawData());
   return vector;
}

// Each call writes to a fresh stream with default formatting, so a number with more than six
// digits comes out in full only if the writer asks for it: the stream's own default would turn
// 1234567 into 1.23457e+06.
std::string ElementOf(const RefinableObj& object, int level)
{
   std::ostringstream os;
   object.XMLOutput(os, level);
   return os.str();
}

// The default radiation's element at level n (two blanks per level), with
// its last line left open.
std::string DefaultRadiation(const std::string& indentation)
{
   // The text ends without a newline. An expectation that embeds it in a parent's element must add
   // "\n" itself before the parent's next line, as the single crystal and pattern tests do.
   return indentation + "<Radiation>\n" + indentation +
          "  <Option Name=\"Radiation\" Choice=\"1\" ChoiceName=\"X-Ray\"/>\n" + indentation +
          "  <Option Name=\"Spectrum\" Choice=\"0\" ChoiceName=\"Monochromatic\"/>\n" +
          indentation + "  <LinearPolarRate>0</LinearPolarRate>\n" + indentation +
          "  <Par Refined=\"0\" Limited=\"1\" Min=\"0.05\" Max=\"20\" "
          "Name=\"Wavelength\">1</Par>\n" +
          indentation + "</Radiation>";
}

// A crystalline phase with its default profile, at level n.
std::string DefaultPhase(const std::string& indentation, const std::string& crystal)
{
   const std::string in = indentation + "  ";
   // An empty crystal name leaves out the whole attribute instead of writing Crystal="", which is
   // what a phase without a crystal must give.
   return indentation + "<PowderPatternCrystal Name=\"phase\"" +
          (crystal.empty() ? "" : " Crystal=\"" + crystal + "\"") +
          " IgnoreImagScattFact=\"1\">\n" + in +
          "<Option Name=\"Profile Type\" Choice=\"2\" ChoiceName=\"Pseudo-Voigt\"/>\n" + in +
          "<Par Refined=\"0\" Limited=\"1\" Min=\"-1\" Max=\"1\" Name=\"U\">0</Par>\n" + in +
          "<Par Refined=\"0\" Limited=\"1\" Min=\"-1\" Max=\"1\" Name=\"V\">0</Par>\n" + in +
          // 3e-5 rad^2 in deg^2.
          "<Par Refined=\"0\" Limited=\"1\" Min=\"0\" Max=\"1\" Name=\"W\">0.09848419</Par>\n" +
          in + "<Par Refined=\"0\" Limited=\"1\" Min=\"0\" Max=\"1\" Name=\"Eta0\">0.5</Par>\n" +
          in + "<Par Refined=\"0\" Limited=\"1\" Min=\"-1\" Max=\"1\" Name=\"Eta1\">0</Par>\n" +
          in +
          "<Par Refined=\"0\" Limited=\"1\" Min=\"-1\" Max=\"1\" Name=\"globalBiso\">0</Par>\n" +
          indentation + "</PowderPatternCrystal>\n";
}

// Members are built in the order declared, so scope and console are in place before the crystal is
// constructed, and console is torn down before scope. Google Test builds a new fixture for each
// test, so every test gets its own crystal.
struct DiffractionElementLayout : public ::testing::Test
{
   ScopedObjectsMadeHere scope;
   CaptureStdout console; // the imports' and set-up lines
   Crystal* salt = []
   {
      Crystal* crystal =
          new Crystal(5.64f, 5.64f, 5.64f, Radians(90), Radians(90), Radians(90), "Fm-3m");
      // The expected texts refer to the crystal by this name, as Crystal="NaCl".
      crystal->SetName("NaCl");
      return crystal;
   }();
};
} // namespace

TEST_F(DiffractionElementLayout, DefaultRadiationLeavesItsLastLineOpen)
{
   const Radiation radiation;
   EXPECT_EQ(ElementOf(radiation, 1), DefaultRadiation("  "));
}

TEST_F(DiffractionElementLayout, TubeRadiationNamesItsTubeAndRatio)
{
   Radiation radiation;
   radiation.SetWavelength("Cu", 0.3f);
   const std::string text = ElementOf(radiation, 0);
   // Only the start tag is compared whole, up to the first newline. The lines after it include a
   // wavelength that comes from the tube and is not this test's concern.
   EXPECT_EQ(text.substr(0, text.find('\n')),
             "<Radiation XRayTube=\"Cu\" Alpha2Alpha1Ratio=\"0.3\">");
   EXPECT_NE(text.find("<Option Name=\"Spectrum\" Choice=\"1\" ChoiceName=\"X-Ray Tube\"/>"),
             std::string::npos);
}

TEST_F(DiffractionElementLayout, SingleCrystalDataWithThreeReflections)
{
   // The lists passed below are columns, not rows: read downwards they give 1 1 1, 2 0 0 and 2 2
   // 0. That is already the order of the expected rows, so the weights, set by a separate call,
   // line up with their reflections by position.
   DiffractionDataSingleCrystal* data = new DiffractionDataSingleCrystal(*salt);
   data->SetName("hkl");
   // 1234567 needs more than 6 digits.
   data->SetHklIobs(VectorOf<long>({1, 2, 2}), VectorOf<long>({1, 0, 2}), VectorOf<long>({1, 0, 0}),
                    VectorOf<REAL>({100, 250.5f, 1234567}), VectorOf<REAL>({10, 15.8f, 1111.11f}));
   data->SetWeight(VectorOf<REAL>({0.01f, 0.004f, 8.1e-7f}));
   // At level 1 the element is indented by two blanks, its children by four and the rows by six.
   // The "\n" after the radiation is written by the data set, which closes the line that the
   // radiation left open.
   EXPECT_EQ(ElementOf(*data, 1),
             "  <DiffractionDataSingleCrystal Name=\"hkl\" Crystal=\"NaCl\">\n" +
                 DefaultRadiation("    ") +
                 "\n"
                 "    <Par Refined=\"0\" Limited=\"1\" Min=\"-1\" Max=\"1\" "
                 "Name=\"globalBiso\">0</Par>\n"
                 "    <Option Name=\"Twinning correction\" Choice=\"0\" ChoiceName=\"None\"/>\n"
                 "    <MaxSinThetaOvLambda>10</MaxSinThetaOvLambda>\n"
                 "\n"
                 "    <HKLIobsSigmaWeightList>\n"
                 "      1 1 1 100 10 0.01 \n"
                 "      2 0 0 250.5 15.8 0.004 \n"
                 "      2 2 0 1234567 1111.11 8.1e-07 \n"
                 "    </HKLIobsSigmaWeightList>\n"
                 "  </DiffractionDataSingleCrystal>\n");
}

TEST_F(DiffractionElementLayout, BackgroundWithThreePointsTheSecondRefined)
{
   PowderPatternBackground* background = MakeBackground("10 100\n20.5 250.25\n30 1234567.5\n");
   background->SetName("bg");
   // Parameters count from 0, so this frees the second point. The third column is the inverse of
   // "fixed": 1 for this point, 0 for the two left fixed.
   background->GetPar(1L).SetIsFixed(false);
   EXPECT_EQ(ElementOf(*background, 2),
             "    <PowderPatternBackground Name=\"bg\" Interpolation=\"Linear\">\n"
             "      <TThetaIntensityList>\n"
             "        10 100 0 \n"
             "        20.5 250.25 1 \n"
             "        30 1234567.5 0 \n"
             "      </TThetaIntensityList>\n"
             "    </PowderPatternBackground>\n");
   // This background was never attached to a pattern, so the test deletes it itself.
   delete background;
}

TEST_F(DiffractionElementLayout, PhaseWithATexturePhase)
{
   PowderPatternDiffraction phase;
   phase.SetName("phase");
   phase.SetCrystal(*salt);
   // Checked before a texture phase is added, this also shows that an empty texture writes no
   // TextureMarchDollase element at all.
   EXPECT_EQ(ElementOf(phase, 1), DefaultPhase("  ", "NaCl"));
   // The arguments are the fraction, the March coefficient and then H, K and L, in the order of
   // the five Par lines expected below.
   phase.GetTexture().AddPhase(0.25f, 1.5f, 0, 0, 1);
   const std::string text = ElementOf(phase, 1);
   const std::string texture =
       "    <TextureMarchDollase>\n"
       "      <TexturePhaseMarchDollase>\n"
       "        <Par Refined=\"0\" Limited=\"1\" Min=\"0\" Max=\"1\" Name=\"Fraction\">0.25</Par>\n"
       "        <Par Refined=\"0\" Limited=\"1\" Min=\"0.1\" Max=\"10\" "
       "Name=\"MarchCoeff\">1.5</Par>\n"
       "        <Par Refined=\"0\" Limited=\"0\" Min=\"-10\" Max=\"10\" Name=\"H\">0</Par>\n"
       "        <Par Refined=\"0\" Limited=\"0\" Min=\"-10\" Max=\"10\" Name=\"K\">0</Par>\n"
       "        <Par Refined=\"0\" Limited=\"0\" Min=\"-10\" Max=\"10\" Name=\"L\">1</Par>\n"
       "      </TexturePhaseMarchDollase>\n"
       "    </TextureMarchDollase>\n"
       "  </PowderPatternCrystal>\n";
   // The sizes are unsigned: if the text were shorter than the expected tail, the subtraction
   // below would wrap round and substr would throw instead of showing the text.
   ASSERT_GE(text.size(), texture.size());
   EXPECT_EQ(text.substr(text.size() - texture.size()), texture) << text;
}

// A pattern with a background, one phase of scale 2.5, three points from 10
// degrees with a step of 0.5 degree and one excluded region.
TEST_F(DiffractionElementLayout, PatternWithBackgroundPhasePointsAndExcludedRegion)
{
   PowderPattern* pattern = new PowderPattern();
   pattern->SetName("P");
   // Start, step and number of points give 10, 10.5 and 11 degrees. The observed values set next
   // must match this count of three.
   pattern->SetPowderPatternPar(Radians(10), Radians(0.5), 3);
   // sigma = sqrt(Iobs) and weight = 1/sigma^2, exact in binary.
   pattern->SetPowderPatternObs(VectorOf<REAL>({0.25f, 4, 16}));
   pattern->Add2ThetaExcludedRegion(Radians(10.2), Radians(10.8));
   PowderPatternBackground* background = MakeBackground("10 100\n11 100\n");
   background->SetName("bg");
   pattern->AddPowderPatternComponent(background);
   PowderPatternDiffraction* phase = new PowderPatternDiffraction();
   phase->SetName("phase");
   phase->SetCrystal(*salt);
   pattern->AddPowderPatternComponent(phase);
   // The scale is found under "Scale_" followed by the component's name, so the phase has to be
   // named and attached before this line.
   ParNamed(*pattern, "Scale_phase").SetValue(2.5f);
   // The limits are 0.05 rad in degrees: 0.05 x 57.29578 = 2.864789. The text stops after "2Theta"
   // so that each of the three corrections can add its own ending.
   const std::string correction = "<Par Refined=\"0\" Limited=\"1\" Min=\"-2.864789\" "
                                  "Max=\"2.864789\" Name=\"2Theta";
   // Components appear in the order they were added. For the rows, Iobs 0.25 gives sigma 0.5 and
   // weight 1/0.25 = 4, and Iobs 16 gives sigma 4 and weight 1/16 = 0.0625.
   EXPECT_EQ(ElementOf(*pattern, 1),
             "  <PowderPattern Name=\"P\">\n"
             "    " +
                 correction + "Zero\">0</Par>\n    " + correction + "Displacement\">0</Par>\n    " +
                 correction + "Transparency\">0</Par>\n" + DefaultRadiation("    ") +
                 "\n"
                 "    <MaxSinThetaOvLambda>10</MaxSinThetaOvLambda>\n"
                 "\n"
                 "    <PowderPatternBackground Name=\"bg\" Interpolation=\"Linear\">\n"
                 "      <TThetaIntensityList>\n"
                 "        10 100 0 \n"
                 "        11 100 0 \n"
                 "      </TThetaIntensityList>\n"
                 "    </PowderPatternBackground>\n"
                 "    <PowderPatternComponent Scale=\"1\" Name=\"bg\"/>\n"
                 "\n" +
                 DefaultPhase("    ", "NaCl") +
                 "    <PowderPatternComponent Scale=\"2.5\" Name=\"phase\"/>\n"
                 "\n"
                 "    <IobsSigmaWeightList TThetaMin=\"10\" TThetaStep=\"0.5\">\n"
                 "      0.25 0.5 4 \n"
                 "      4 2 0.25 \n"
                 "      16 4 0.0625 \n"
                 "    </IobsSigmaWeightList>\n"
                 "    <Exclude2Theta>10.2 10.8</Exclude2Theta>\n"
                 "  </PowderPattern>\n");
}

// The writers run inside the emergency save, whatever state the GUI or a
// reader left: data and a phase without crystal, a tube spectrum chosen
// without a tube, a grid whose points were never given.
TEST_F(DiffractionElementLayout, WritersCopeWithEveryStateTheyMeet)
{
   DiffractionDataSingleCrystal* data = new DiffractionDataSingleCrystal();
   data->SetName("hkl");
   const std::string dataText = ElementOf(*data, 0);
   EXPECT_EQ(dataText.substr(0, dataText.find('\n')),
             "<DiffractionDataSingleCrystal Name=\"hkl\">");
   // A list without reflections is still written as an opening and a closing tag, each on its own
   // line, with no row between them.
   EXPECT_NE(dataText.find("  <HKLIobsSigmaWeightList>\n  </HKLIobsSigmaWeightList>\n"),
             std::string::npos)
       << dataText;

   PowderPatternDiffraction phase;
   phase.SetName("phase");
   EXPECT_EQ(ElementOf(phase, 0), DefaultPhase("", ""));

   Radiation radiation;
   // Option 1 is the spectrum, the second option in the element. Setting the choice directly
   // bypasses SetWavelength, so the spectrum says tube while no tube name was given.
   radiation.GetOption(1).SetChoice(WAVELENGTH_XRAY_TUBE);
   // Twelve characters are the tag's eleven and the newline, so an XRayTube attribute, even an
   // empty one, would fail here.
   EXPECT_EQ(ElementOf(radiation, 0).substr(0, 12), "<Radiation>\n");

   PowderPattern* pattern = new PowderPattern();
   // Five points are announced but no observed values follow. The grid's start and step must still
   // be written, with no rows, rather than five rows read from empty vectors.
   pattern->SetPowderPatternPar(Radians(10), Radians(0.5), 5);
   const std::string patternText = ElementOf(*pattern, 0);
   EXPECT_NE(patternText.find("  <IobsSigmaWeightList TThetaMin=\"10\" TThetaStep=\"0.5\">\n"
                              "  </IobsSigmaWeightList>\n"),
             std::string::npos)
       << patternText;
}
