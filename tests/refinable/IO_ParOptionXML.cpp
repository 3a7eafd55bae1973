// The "Par" and "Option" elements: their exact text, what reading them sets,
// exact round trips of random parameters and of every option choice, and
// the handling of bad files (numbers that are not numbers, choices out of
// range, files cut at every byte).

#include <cmath>
#include <locale>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundations/QuilmoreException.h"
#include "refinable/IO.h"
#include "refinable/RefObjOpt.h"
#include "refinable/RefParType.h"
#include "refinable/RefinableObjClock.h"
#include "refinable/RefinablePar.h"
#include "support/CaptureStdout.h"
#include "support/DecimalCommaLocale.h"
#include "support/TempDir.h"
#include "support/TestSeed.h"
#include "support/TimeLimit.h"

using namespace Quilmore;

namespace
{
// 180 / pi, as the model classes give it to their angles.
const REAL kDegreesPerRadian = 57.29578f;
// Its square: the powder profile's width parameters.
const REAL kSquareDegreesPerSquareRadian = 3282.8064f;
// As a single-precision value this is slightly above the true 2 pi, which is why its text in
// degrees needs more digits than "360".
const REAL kTwoPi = 6.28318530718f;

// The type is built at the first call, not during static initialisation, when the global root type
// of another source file might not be set yet. Parameters keep its address, and the static object
// outlives them.
const RefParType& TestParType()
{
   static const RefParType type(gpRefParTypeQuilmore, "XML test parameters");
   return type;
}

// A parameter built as the owners build theirs: Biso of a scattering power.
struct BisoOwner
{
   // The parameter works on this variable through a pointer. Members are initialised in the order
   // of declaration, so the value and the clock exist before the parameter and are destroyed after
   // it.
   REAL biso = 1.5f;
   RefinableObjClock clock;
   RefinablePar par{
       "Biso", &biso, 0.1f, 5.f, &TestParType(), REFPAR_DERIV_STEP_ABSOLUTE, true, false,
       true,   false, 1.f,  1.f};
   // Only with a clock assigned can a test see that a read changed the parameter.
   BisoOwner() { par.AssignClock(clock); }
};

// An angle shown in degrees, wrapping at 2 pi.
struct AngleOwner
{
   REAL angle = 0.5f;
   RefinableObjClock clock;
   // The value, the limits and the period are stored in radians; the scale before the period
   // converts them for the file. The start value of 0.5 is therefore about 28.65 in degrees. The
   // parameter starts free, without active limits, and periodic.
   RefinablePar par{"Phi", &angle, 0.f,  kTwoPi, &TestParType(),    REFPAR_DERIV_STEP_ABSOLUTE,
                    false, false,  true, true,   kDegreesPerRadian, kTwoPi};
   AngleOwner() { par.AssignClock(clock); }
};

// The element is written without a newline at its end, so a caller that writes several parameters
// has to add the line breaks itself.
std::string ParText(const RefinablePar& par, const int indent)
{
   std::ostringstream os;
   par.XMLOutput(os, indent);
   return os.str();
}

// Reads one "Par" element (start tag, then the parameter's reader).
void ReadParElement(RefinablePar& par, const std::string& text)
{
   // A failed ASSERT leaves only this helper, not the test that called it. It also requires a
   // function that returns void, so the helper cannot return a result.
   std::istringstream is(text);
   const XMLQuilTag start(is);
   ASSERT_EQ(start.GetName(), "Par");
   par.XMLInput(is, start);
}

// Stdout lines written while the work runs (console lines of the readers).
template <class Work> std::string ConsoleOutputOf(Work work)
{
   // The text is fetched while the capture is still alive; the capture ends on return, so failure
   // messages printed later are not swallowed.
   QuilmoreTest::CaptureStdout console;
   work();
   return console.text();
}

// Counts line ends, not lines: "a\nb" gives 1. A message without its closing newline would
// therefore count as none.
int LineCount(const std::string& text)
{
   int count = 0;
   for (const char c : text)
      if (c == '\n') ++count;
   return count;
}

// Init gets the addresses of this name and of the choices, so they stand at namespace scope and
// outlive every option in the tests that use them.
const std::string kOptionName = "Use Dynamical Occupancy Correction";
const std::string kNoYes[] = {"No", "Yes"};
} // namespace

//######################################################################
// Writing
//######################################################################
TEST(ParXMLOutput, LimitedFreeBisoAtLevelThree)
{
   BisoOwner owner;
   EXPECT_EQ(
       ParText(owner.par, 3),
       "      <Par Refined=\"1\" Limited=\"1\" Min=\"0.1\" Max=\"5\" Name=\"Biso\">1.5</Par>");
   // "Refined" is the opposite of fixed, so fixing the parameter writes 0. The bounds are written
   // even when the limits are off, so they are still there when the limits are turned on again
   // after a load.
   owner.par.SetIsFixed(true);
   owner.par.SetIsLimited(false);
   EXPECT_EQ(ParText(owner.par, 0),
             "<Par Refined=\"0\" Limited=\"0\" Min=\"0.1\" Max=\"5\" Name=\"Biso\">1.5</Par>");
}

TEST(ParXMLOutput, UnderAnotherName)
{
   BisoOwner owner;
   std::ostringstream os;
   // This overload replaces the name in the element only. An owner can thus tell several
   // parameters called "Biso" apart in one file, and characters special to XML are escaped on the
   // way out.
   owner.par.XMLOutput(os, "Biso of \"Cu\" & <O>", 1);
   EXPECT_EQ(os.str(), "  <Par Refined=\"1\" Limited=\"1\" Min=\"0.1\" Max=\"5\" "
                       "Name=\"Biso of &quot;Cu&quot; &amp; &lt;O&gt;\">1.5</Par>");
}

// 2 pi as a REAL is 360.0000129 degrees: "360" would load back one unit in
// the last place below it, so the bound gets the digits it needs.
TEST(ParXMLOutput, AngleIsWrittenInDegrees)
{
   AngleOwner owner;
   owner.par.SetIsLimited(true);
   owner.par.SetHumanValue(90.f);
   EXPECT_EQ(ParText(owner.par, 0),
             "<Par Refined=\"1\" Limited=\"1\" Min=\"0\" Max=\"360.00001\" Name=\"Phi\">90</Par>");
}

TEST(ParXMLOutput, SameTextWhateverTheStreamFormatAndLocale)
{
   BisoOwner owner;
   // Needs eight digits to come back exactly, so rounding by the stream's precision of 2 would
   // show at once.
   owner.biso = 1.2345678f;
   const std::string plain = ParText(owner.par, 2);
   std::ostringstream os;
   // What a fixed-width formatter leaves behind, and a decimal comma.
   os.imbue(std::locale(std::locale::classic(), new QuilmoreTest::DecimalCommaFacet));
   os.setf(std::ios::fixed | std::ios::showpoint | std::ios::right | std::ios::showpos);
   os.precision(2);
   os.fill('#');
   // A width applies to the next formatted output only. Left to act, it would pad the first piece
   // of the element with "#".
   os.width(25);
   owner.par.XMLOutput(os, 2);
   EXPECT_EQ(os.str(), plain);
   // The comparison above would also hold if both texts were rounded in the same way, so the
   // digits are checked on their own.
   EXPECT_NE(plain.find(">1.2345678<"), std::string::npos) << plain;
}

TEST(OptionXMLOutput, NameChoiceAndChoiceName)
{
   RefObjOpt option;
   option.Init(2, &kOptionName, kNoYes);
   option.SetChoice(1);
   std::ostringstream os;
   option.XMLOutput(os, 2);
   EXPECT_EQ(os.str(), "    <Option Name=\"Use Dynamical Occupancy Correction\" Choice=\"1\" "
                       "ChoiceName=\"Yes\"/>");
}

//######################################################################
// Reading
//######################################################################
TEST(ParXMLInput, RefinedFlagFixesOrFrees)
{
   BisoOwner owner;
   // The parameter is built free, so the first read must change the flag and the second must
   // change it back; a reader that ignored the attribute would fail the first check.
   ReadParElement(owner.par, "<Par Refined=\"0\" Name=\"Biso\">1.5</Par>");
   EXPECT_TRUE(owner.par.IsFixed());
   ReadParElement(owner.par, "<Par Refined=\"1\" Name=\"Biso\">1.5</Par>");
   EXPECT_FALSE(owner.par.IsFixed());
}

// What one "Par" element makes of the Biso built free, limited to 0.1..5,
// with the value 1.5.
struct BisoSettings
{
   // Holds the opposite of the "Refined" attribute: a case with Refined="0" expects true here.
   bool isFixed;
   bool isLimited;
   REAL min;
   REAL max;
   REAL value;
};

void ExpectBisoSettings(const BisoOwner& owner, const BisoSettings& expected)
{
   EXPECT_EQ(owner.par.IsFixed(), expected.isFixed);
   EXPECT_EQ(owner.par.IsLimited(), expected.isLimited);
   EXPECT_EQ(owner.par.GetMin(), expected.min);
   EXPECT_EQ(owner.par.GetMax(), expected.max);
   // Reads the owner's variable instead of asking the parameter, which shows that the value
   // reached the place the model works with. The comparison is exact, since both sides are the
   // nearest REAL to the same decimal text.
   EXPECT_EQ(owner.biso, expected.value);
}

// The element is a std::string because one case puts its text together at run time. The label
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct ParReadCase
{
   const char* label;
   std::string element;
   BisoSettings expected;
};

// GoogleTest uses this operator to print the case when it fails; without it the message would show
// the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ParReadCase& c)
{
   return out << c.label << ": " << c.element;
}

class ParXMLInputCases : public ::testing::TestWithParam<ParReadCase>
{
};

TEST_P(ParXMLInputCases, SetFlagsBoundsAndValue)
{
   BisoOwner owner;
   // Every case starts from a new owner, so an attribute that the element lacks must leave the
   // built setting: free, limited, 0.1 to 5, value 1.5.
   ReadParElement(owner.par, GetParam().element);
   ExpectBisoSettings(owner, GetParam().expected);
}

// Each row ends with the expected fixed flag, limited flag, minimum, maximum and value. In the
// last one, " 0 " fixes the parameter, "+0.2" and "4E0" give the bounds 0.2 and 4, and the value
// is found between a newline, a tab and another newline.
INSTANTIATE_TEST_SUITE_P(
    Elements, ParXMLInputCases,
    ::testing::Values(
        // A value is read back as it was saved, also outside its limits (a
        // power's Biso of 0 or 8, a new molecule's first bond length of 0
        // between 1 and 5 A): a save and a load change nothing.
        ParReadCase{
            "AboveTheMaxJustReadKeptAsWritten",
            "<Par Refined=\"1\" Limited=\"1\" Min=\"0.5\" Max=\"2\" Name=\"Biso\">7.25</Par>",
            {false, true, 0.5f, 2.f, 7.25f}},
        ParReadCase{"BelowTheMinJustReadKeptAsWritten",
                    "<Par Min=\"0.5\" Max=\"2\" Name=\"Biso\">-3</Par>",
                    {false, true, 0.5f, 2.f, -3.f}},
        // An empty element holds no value: only its attributes count.
        ParReadCase{"EmptyElementSetsItsAttributesOnly",
                    "<Par Refined=\"0\" Min=\"0.5\" Name=\"Biso\"/>",
                    {true, true, 0.5f, 5.f, 1.5f}},
        ParReadCase{"NotLimitedNotClamped",
                    "<Par Limited=\"0\" Name=\"Biso\">7.25</Par>",
                    {false, false, 0.1f, 5.f, 7.25f}},
        // A file of a later version may carry more attributes.
        ParReadCase{"MissingAndUnknownAttributes",
                    "<Par Name=\"Biso\" FromALaterVersion=\"7\">2.5</Par>",
                    {false, true, 0.1f, 5.f, 2.5f}},
        ParReadCase{"DeeplyIndentedValue",
                    "<Par Name=\"Biso\">\n" + std::string(300, ' ') + "2.5\n</Par>",
                    {false, true, 0.1f, 5.f, 2.5f}},
        ParReadCase{"BlanksAndPlusSigns",
                    "<Par Refined=\" 0 \" Min=\"+0.2\" Max=\"4E0\" Name=\"Biso\">\n\t+2.5\n</Par>",
                    {true, true, 0.2f, 4.f, 2.5f}}),
    [](const ::testing::TestParamInfo<ParReadCase>& info)
    { return std::string(info.param.label); });

TEST(ParXMLInput, AngleBoundsAndValueInDegrees)
{
   AngleOwner owner;
   ReadParElement(owner.par,
                  "<Par Refined=\"1\" Limited=\"1\" Min=\"0\" Max=\"360\" Name=\"Phi\">90</Par>");
   EXPECT_TRUE(owner.par.IsLimited());
   EXPECT_EQ(owner.par.GetMin(), 0.f);
   // Dividing 360 by the rounded scale need not give exactly the REAL 2 pi, hence the tolerance.
   // The value 90 must become about 1.5708 radians.
   EXPECT_NEAR(owner.par.GetMax(), kTwoPi, 1e-6);
   EXPECT_NEAR(owner.angle, kTwoPi / 4, 1e-6);
}

TEST(ParXMLInput, PeriodicSetsOnlyTheFlag)
{
   AngleOwner owner;
   // Turns the flag off but leaves the period at 2 pi, so the read has to turn it on again without
   // taking the "1" of the attribute for a period.
   owner.par.SetIsPeriodic(false, kTwoPi);
   ReadParElement(owner.par, "<Par Limited=\"0\" Periodic=\"1\" Name=\"Phi\">400</Par>");
   EXPECT_TRUE(owner.par.IsPeriodic());
   EXPECT_EQ(owner.par.GetPeriod(), kTwoPi);
   // The value is kept as written; the next move wraps it at 360 degrees,
   // not at 1 radian.
   EXPECT_NEAR(owner.par.GetHumanValue(), 400.f, 1e-3);
   // A move by zero still applies the bounds rule, so 400 degrees becomes 400 - 360 = 40 without
   // any other change.
   owner.par.Mutate(0);
   EXPECT_NEAR(owner.par.GetHumanValue(), 40.f, 1e-3);
   ReadParElement(owner.par, "<Par Periodic=\"0\" Name=\"Phi\">10</Par>");
   EXPECT_FALSE(owner.par.IsPeriodic());
   // Switching the flag off leaves the period alone, so it can be switched on again later with the
   // right period.
   EXPECT_EQ(owner.par.GetPeriod(), kTwoPi);
}

TEST(ParXMLInput, ClicksTheClockAndReadsTheNextTagAsItsEnd)
{
   BisoOwner owner;
   RefinableObjClock before;
   // Clicked after the owner was built, so this clock is later than anything the construction did.
   // Only a click during the read can make the owner's clock later still.
   before.Click();
   std::istringstream is("<Par Name=\"Biso\">\n  3\n</Par><Next/>");
   const XMLQuilTag start(is);
   owner.par.XMLInput(is, start);
   EXPECT_EQ(owner.biso, 3.f);
   EXPECT_TRUE(owner.clock > before);
   // The reader must have consumed the end tag of the parameter and nothing more, or another tag
   // would come here.
   EXPECT_EQ(XMLQuilTag(is).GetName(), "Next");
}

TEST(ParXMLInput, ReadsWhateverTheStreamLocale)
{
   BisoOwner owner;
   std::istringstream is("<Par Min=\"0.25\" Name=\"Biso\">1.75</Par>");
   // With this facet the stream's own number reading would stop at the point and take 1.75 as 1,
   // so the reader must convert independently of the stream's locale.
   is.imbue(std::locale(std::locale::classic(), new QuilmoreTest::DecimalCommaFacet));
   const XMLQuilTag start(is);
   owner.par.XMLInput(is, start);
   EXPECT_EQ(owner.par.GetMin(), 0.25f);
   EXPECT_EQ(owner.biso, 1.75f);
}

// Texts that are not numbers: the old setting stays, one console line says
// so, and the file goes on reading.
struct BadNumberCase
{
   const char* label;
   const char* element;
};

std::ostream& operator<<(std::ostream& out, const BadNumberCase& c)
{
   return out << c.label << ": " << c.element;
}

class ParXMLInputBadNumbers : public ::testing::TestWithParam<BadNumberCase>
{
};

TEST_P(ParXMLInputBadNumbers, KeepTheOldSettingWithOneConsoleLine)
{
   BisoOwner owner;
   // Fixed differs from the built state, so a bad "Refined" that was taken as true would free the
   // parameter and be noticed. It also lets all the cases share one expected result.
   owner.par.SetIsFixed(true);
   // A sound element follows the bad one on the same stream, to show that the reader stops at the
   // right place and leaves the stream usable.
   std::istringstream is(std::string(GetParam().element) + "<Par Name=\"Biso\">4</Par>");
   const std::string console = ConsoleOutputOf(
       [&]()
       {
          const XMLQuilTag start(is);
          owner.par.XMLInput(is, start);
       });
   EXPECT_EQ(LineCount(console), 1) << console;
   EXPECT_NE(console.find("Biso"), std::string::npos) << console;
   // In the cases with a bad attribute the element's value is 1.5, the value the owner already
   // has, so the same expectation holds whether the reader takes that value or not.
   ExpectBisoSettings(owner, {true, true, 0.1f, 5.f, 1.5f});
   // The stream is sound: the next element reads.
   EXPECT_FALSE(is.fail());
   const XMLQuilTag next(is);
   owner.par.XMLInput(is, next);
   EXPECT_EQ(owner.biso, 4.f);
}

// Several texts begin with a valid number, such as "2.5x", "2,5" and the two values on separate
// lines; the whole text has to be one number. 1e39 is beyond the single-precision maximum of about
// 3.4e38. An empty value between two tags is an error, unlike the element closed by "/>", which
// only sets its attributes.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParXMLInputBadNumbers,
    ::testing::Values(BadNumberCase{"Value", "<Par Name=\"Biso\">abc</Par>"},
                      BadNumberCase{"EmptyValue", "<Par Name=\"Biso\"></Par>"},
                      BadNumberCase{"ValueOnSeveralLines",
                                    "<Par Name=\"Biso\">\n  1.5\n  2.5\n</Par>"},
                      BadNumberCase{"TrailingJunk", "<Par Name=\"Biso\">2.5x</Par>"},
                      BadNumberCase{"DecimalComma", "<Par Name=\"Biso\">2,5</Par>"},
                      BadNumberCase{"NotANumberText", "<Par Name=\"Biso\">nan</Par>"},
                      BadNumberCase{"Infinity", "<Par Name=\"Biso\">inf</Par>"},
                      BadNumberCase{"BeyondAREAL", "<Par Name=\"Biso\">1e39</Par>"},
                      BadNumberCase{"VeryLongText",
                                    "<Par Name=\"Biso\">"
                                    "11111111111111111111111111111111111111111111111111111111111111"
                                    "11111111111111111111111111111111111111111111111111111111111111"
                                    "111111111111111111111111111111111</Par>"},
                      BadNumberCase{"Min", "<Par Min=\"low\" Name=\"Biso\">1.5</Par>"},
                      BadNumberCase{"Max", "<Par Max=\"\" Name=\"Biso\">1.5</Par>"},
                      BadNumberCase{"Refined", "<Par Refined=\"yes\" Name=\"Biso\">1.5</Par>"},
                      BadNumberCase{"Limited", "<Par Limited=\"1.0\" Name=\"Biso\">1.5</Par>"}),
    [](const ::testing::TestParamInfo<BadNumberCase>& info)
    { return std::string(info.param.label); });

TEST(OptionXMLInput, SameChoiceClicksNothingOtherChoiceClicks)
{
   RefObjOpt option;
   option.Init(2, &kOptionName, kNoYes);
   // A copy, because the option's own clock moves on with the next change and could not serve as
   // the earlier time.
   const RefinableObjClock atInit = option.GetClock();
   std::istringstream same("<Option Name=\"x\" Choice=\"0\" ChoiceName=\"No\"/>");
   option.XMLInput(same, XMLQuilTag(same));
   EXPECT_EQ(option.GetChoice(), 0);
   EXPECT_FALSE(option.GetClock() > atInit);
   // The index decides: the choice name says "No", yet choice 1 is set. The option's name is not
   // compared either, since "x" is not the name given to Init; the caller has to pick the option
   // for a tag.
   std::istringstream other("<Option Name=\"x\" Choice=\"1\" ChoiceName=\"No\"/>");
   option.XMLInput(other, XMLQuilTag(other));
   EXPECT_EQ(option.GetChoice(), 1);
   EXPECT_TRUE(option.GetClock() > atInit);
}

TEST(OptionXMLInput, BadChoiceIsRefusedWithOneConsoleLine)
{
   // With two choices, -1 and 2 lie just outside the valid range. 2147483648 is one more than a
   // 32-bit int can hold. "1.5" would become the current choice 1 if it were cut at the point, so
   // there the console line is what shows the refusal.
   for (const char* choiceText : {"-1", "2", "99", "2147483648", "one", "", "1.5"})
   {
      RefObjOpt option;
      option.Init(2, &kOptionName, kNoYes);
      // Starts at 1, so that a bad text read as 0 would change the choice and be caught.
      option.SetChoice(1);
      const RefinableObjClock before = option.GetClock();
      std::istringstream is(std::string("<Option Name=\"x\" Choice=\"") + choiceText + "\"/>");
      const XMLQuilTag tag(is);
      const std::string console = ConsoleOutputOf([&]() { option.XMLInput(is, tag); });
      EXPECT_EQ(LineCount(console), 1) << choiceText << ": " << console;
      EXPECT_EQ(option.GetChoice(), 1) << choiceText;
      EXPECT_FALSE(option.GetClock() > before) << choiceText;
   }
}

//######################################################################
// Round trips
//######################################################################

// A hundred random parameters written as one file, with odd flags left on
// the stream, and read back into parameters built by their owners with
// other settings: value, fixed, limits and bounds come back exactly.
TEST(ParXMLRoundTrip, HundredRandomParametersComeBackExactly)
{
   const unsigned int seed = QuilmoreTest::TestSeed("ParXMLRoundTrip");
   // Adds the seed to every failure message of this test, so that a failing set of parameters can
   // be generated again.
   SCOPED_TRACE("seed " + std::to_string(seed));
   std::mt19937 generator(seed);
   std::uniform_real_distribution<REAL> uniform(-1.f, 1.f);
   std::bernoulli_distribution coin(0.5);
   const REAL scales[] = {1.f, kDegreesPerRadian, kSquareDegreesPerSquareRadian};

   const int kNbPar = 100;
   // Both value vectors get their full size at once, because the parameters keep pointers to the
   // elements and growth would move them. The parameter vectors may grow, since the values they
   // point to stay where they are.
   std::vector<REAL> values(kNbPar), readValues(kNbPar);
   std::vector<RefinablePar> written, read;
   for (int i = 0; i < kNbPar; ++i)
   {
      const REAL scale = scales[generator() % 3];
      const bool isPeriodic = coin(generator);
      // A periodic parameter gets a period between pi and 3 pi, so the tests do not depend on 2
      // pi; a parameter that is not periodic gets 1.
      const REAL period = isPeriodic ? kTwoPi * (1 + uniform(generator) / 2) : 1.f;
      // Magnitudes run from 0.0001 to 10000, which brings in texts with exponents and texts with
      // many digits.
      const REAL magnitude = std::pow(10.f, 4 * uniform(generator));
      REAL minimum = magnitude * uniform(generator);
      // The added width lies between 0 and twice the magnitude, so the maximum is never below the
      // minimum.
      REAL maximum = minimum + magnitude * (uniform(generator) + 1);
      const std::string name = "p" + std::to_string(i) + (coin(generator) ? " \"<&>\"" : "");
      written.emplace_back(name, &values[i], minimum, maximum, &TestParType(),
                           REFPAR_DERIV_STEP_ABSOLUTE, coin(generator), coin(generator), true,
                           isPeriodic, scale, period);
      // Inside one period, so that the bounds rule leaves the value as it is.
      values[i] = isPeriodic ? period * (uniform(generator) + 1) / 2
                             : minimum + (maximum - minimum) * 1.5f * (uniform(generator) + 1) / 2;
      // What SetValue leaves in values[i] is the reference for the comparison below, so a value
      // changed by the parameter's own rules does not count as a difference.
      written.back().SetValue(values[i]);
      // The owner builds the parameter with the same scale and period, and
      // other settings that the file must override.
      read.emplace_back(name, &readValues[i], -1.f, 1.f, &TestParType(), REFPAR_DERIV_STEP_ABSOLUTE,
                        !written.back().IsLimited(), !written.back().IsFixed(), true, isPeriodic,
                        scale, period);
      readValues[i] = 0.125f;
   }
   std::ostringstream file;
   // Fixed notation with three decimals would round most of these numbers, so an exact round trip
   // also proves that the writer ignores the flags.
   file.setf(std::ios::fixed | std::ios::showpoint);
   file.precision(3);
   for (const RefinablePar& par : written)
   {
      par.XMLOutput(file, 1);
      file << "\n";
   }
   std::istringstream is(file.str());
   for (int i = 0; i < kNbPar; ++i)
   {
      const XMLQuilTag start(is);
      ASSERT_EQ(start.GetName(), "Par");
      // Attributes are counted from 0, and the name stands behind Refined, Limited, Min and Max.
      // The comparison also shows that the tag has undone the escapes, as about half of the names
      // hold quotes, angle brackets and an ampersand.
      ASSERT_EQ(start.GetAttributeValue(4), written[i].GetName());
      read[i].XMLInput(is, start);
      const RefinablePar& w = written[i];
      const RefinablePar& r = read[i];
      SCOPED_TRACE(w.GetName());
      EXPECT_EQ(readValues[i], values[i]);
      EXPECT_EQ(r.IsFixed(), w.IsFixed());
      EXPECT_EQ(r.IsLimited(), w.IsLimited());
      EXPECT_EQ(r.GetMin(), w.GetMin());
      EXPECT_EQ(r.GetMax(), w.GetMax());
      EXPECT_EQ(r.IsPeriodic(), w.IsPeriodic());
      EXPECT_EQ(r.GetPeriod(), w.GetPeriod());
   }
   // Only the last newline is left by now, so one more tag must run into the end of the input.
   // Text left behind by a reader would show here.
   XMLQuilTag end;
   is >> end;
   EXPECT_TRUE(is.eof());
}

TEST(OptionXMLRoundTrip, EveryChoiceOfEveryOptionComesBack)
{
   const std::string saveName = "Save Best Config Regularly";
   // Not const, because one choice is renamed further down.
   std::string saveChoices[] = {"No", "Every day", "Every hour", "Every 10mn",
                                "Every new best config (a lot ! Not Recommended !)"};
   const std::string radiationName = "Radiation";
   const std::string radiationChoices[] = {"Neutron", "X-Ray"};
   struct OptionKind
   {
      int nbChoice;
      const std::string* name;
      const std::string* choiceNames;
   };
   const OptionKind kinds[] = {{2, &kOptionName, kNoYes},
                               {2, &radiationName, radiationChoices},
                               {5, &saveName, saveChoices}};
   for (const OptionKind& kind : kinds)
      for (int choice = 0; choice < kind.nbChoice; ++choice)
      {
         RefObjOpt written, read;
         written.Init(kind.nbChoice, kind.name, kind.choiceNames);
         read.Init(kind.nbChoice, kind.name, kind.choiceNames);
         written.SetChoice(choice);
         // Starts at the next choice, wrapping from the last to 0, so the expected choice can only
         // come from the element.
         read.SetChoice((choice + 1) % kind.nbChoice);
         std::ostringstream os;
         written.XMLOutput(os, 1);
         EXPECT_NE(os.str().find("ChoiceName=\"" + kind.choiceNames[choice] + "\""),
                   std::string::npos)
             << os.str();
         std::istringstream is(os.str());
         const XMLQuilTag tag(is);
         ASSERT_EQ(tag.GetName(), "Option");
         EXPECT_EQ(tag.GetAttributeValue(0), *kind.name);
         read.XMLInput(is, tag);
         EXPECT_EQ(read.GetChoice(), choice) << os.str();
      }
   // A renamed choice still reads by its index.
   RefObjOpt option;
   option.Init(5, &saveName, saveChoices);
   option.SetChoice(3);
   std::ostringstream os;
   option.XMLOutput(os, 0);
   // The text was written with the old name, and the second option is set up with the new one. A
   // reader that searched for the choice by name would find no match.
   saveChoices[3] = "Every 10 minutes";
   RefObjOpt reread;
   reread.Init(5, &saveName, saveChoices);
   std::istringstream is(os.str());
   reread.XMLInput(is, XMLQuilTag(is));
   EXPECT_EQ(reread.GetChoice(), 3);
}

//######################################################################
// Cut files
//######################################################################

// A "Par" element cut at every byte: reading it ends with the end of the
// input before its start tag, or with an error, and never hangs; a value
// that may be cut is never taken.
TEST(ParXMLInputCutFile, EveryCutEndsWithAnError)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   const std::string element =
       "  <Par Refined=\"0\" Limited=\"1\" Min=\"0.1\" Max=\"5\" Name=\"Biso\">1.25</Par>";
   QuilmoreTest::RunWithTimeLimit(
       [&element]()
       {
          for (std::string::size_type cut = 0; cut <= element.size(); ++cut)
          {
             // A new owner for each cut, so that a value taken at one length cannot show up in the
             // check of the next.
             BisoOwner owner;
             std::istringstream is(element.substr(0, cut));
             bool threw = false;
             try
             {
                const XMLQuilTag start(is);
                // A cut within the two leading blanks leaves no tag to read: the stream is at its
                // end, which is the normal end of a file and not an error, so the parameter's
                // reader is not called.
                if (!is.eof()) owner.par.XMLInput(is, start);
             }
             catch (const QuilmoreException&)
             {
                threw = true;
             }
             // The "<" is at index 2, so the cuts 0, 1 and 2 hold blanks at most and must not
             // throw. From cut 3 on the tag has begun, and each text short of the full length must
             // throw.
             const bool beforeTheTag = cut <= element.find('<');
             EXPECT_EQ(threw, !beforeTheTag && cut < element.size()) << "cut at byte " << cut;
             // The value is taken only once it stands whole before "<".
             const bool valueWhole = cut > element.find("</");
             EXPECT_EQ(owner.biso, valueWhole ? 1.25f : 1.5f) << "cut at byte " << cut;
          }
       },
       "Reading a cut Par element");
}

TEST(OptionXMLInputCutFile, EveryCutEndsWithAnError)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   const std::string element = "<Option Name=\"o\" Choice=\"1\" ChoiceName=\"Yes\"/>";
   QuilmoreTest::RunWithTimeLimit(
       [&element]()
       {
          // The full element is left out of the loop, so each pass sees an incomplete text.
          for (std::string::size_type cut = 0; cut < element.size(); ++cut)
          {
             RefObjOpt option;
             option.Init(2, &kOptionName, kNoYes);
             std::istringstream is(element.substr(0, cut));
             bool threw = false;
             try
             {
                const XMLQuilTag tag(is);
                if (!is.eof()) option.XMLInput(is, tag);
             }
             catch (const QuilmoreException&)
             {
                threw = true;
             }
             // The element starts with "<" at index 0, so only the empty text counts as a normal
             // end of input.
             EXPECT_EQ(threw, cut > 0) << "cut at byte " << cut;
             // The choice must stay at 0 even when Choice="1" is already complete in the cut text,
             // because a tag without its closing bracket is refused before the option sees it.
             EXPECT_EQ(option.GetChoice(), 0) << "cut at byte " << cut;
          }
       },
       "Reading a cut Option element");
}
