// The powder pattern's importers (five instrument layouts, two column
// layouts), the replacement of the observed intensities and the text table:
// the worked cases, real files against numpy.loadtxt, every layout written
// from the PbSO4 neutron data and read back, and malformed files refused.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "diffraction/PowderPattern.h"
#include "foundations/QuilmoreException.h"
#include "tests/diffraction/PowderTestHelpers.h"
#include "tests/support/CaptureStdout.h"
#include "tests/support/DecimalCommaLocale.h"
#include "tests/support/PythonReference.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPowderComponent.h"
#include "tests/support/TimeLimit.h"

using namespace Quilmore;
using QuilmoreTest::CaptureStdout;
using QuilmoreTest::kDegree;
using QuilmoreTest::PowderDataFile;
using QuilmoreTest::ScopedTempWorkingDir;
using QuilmoreTest::Values;

namespace
{
// Everything an import replaces.
struct PatternState
{
   // Values turns each array into a std::vector, so the snapshot can be compared with == and
   // printed by a failed check. Take it before the call under test: ExpectSame compares a later
   // state of the pattern with what was held here.
   explicit PatternState(const PowderPattern& p)
       : nbPoint(p.GetNbPoint()), min(p.Get2ThetaMin()), step(p.Get2ThetaStep()),
         obs(Values(p.GetPowderPatternObs())), sigma(Values(p.GetPowderPatternObsSigma())),
         weight(Values(p.GetPowderPatternWeight())), gridClock(p.GetClockPowderPatternPar())
   {
   }
   // The context goes to each check, because the callers loop over many cases and a bare mismatch
   // would not tell which input caused it.
   void ExpectSame(const PowderPattern& p, const std::string& context) const
   {
      // The comparisons are exact, without a tolerance: a refused import has to leave the stored
      // numbers untouched, not merely close.
      EXPECT_EQ(p.GetNbPoint(), nbPoint) << context;
      EXPECT_EQ(p.Get2ThetaMin(), min) << context;
      EXPECT_EQ(p.Get2ThetaStep(), step) << context;
      EXPECT_EQ(Values(p.GetPowderPatternObs()), obs) << context;
      EXPECT_EQ(Values(p.GetPowderPatternObsSigma()), sigma) << context;
      EXPECT_EQ(Values(p.GetPowderPatternWeight()), weight) << context;
      // The clock may not be later than in the snapshot. This catches an import that rewrites the
      // grid with equal values, which the value checks above let through, but which would make
      // anything depending on the grid look out of date.
      EXPECT_FALSE(p.GetClockPowderPatternPar() > gridClock) << context;
   }
   unsigned long nbPoint;
   REAL min, step;
   std::vector<REAL> obs, sigma, weight;
   RefinableObjClock gridClock;
};

// The first five layouts carry a header that describes the grid. The last two give an angle on
// each row, and the step follows from the rows. Code that switches on this type treats the two
// groups differently, so a new layout needs a case in Import and, if it has a header, in
// WriteLayout.
enum class Layout
{
   Fullprof,
   PSI_DMC,
   ILL_D1AD2B,
   Xdd,
   SietronicsCPI,
   TwoThetaObsSigma,
   TwoThetaObs
};

// The stream importer of a layout (the column layouts skip nbSkip lines).
void Import(PowderPattern& pattern, Layout layout, const std::string& text, int nbSkip = 0)
{
   // The text is read from memory under the name "test.dat". The malformed-file test looks for
   // that name at the head of the error message, so the two must change together.
   std::istringstream is(text);
   switch (layout)
   {
   case Layout::Fullprof:
      return pattern.ImportPowderPatternFullprof(is, "test.dat");
   case Layout::PSI_DMC:
      return pattern.ImportPowderPatternPSI_DMC(is, "test.dat");
   case Layout::ILL_D1AD2B:
      return pattern.ImportPowderPatternILL_D1AD2B(is, "test.dat");
   case Layout::Xdd:
      return pattern.ImportPowderPatternXdd(is, "test.dat");
   case Layout::SietronicsCPI:
      return pattern.ImportPowderPatternSietronicsCPI(is, "test.dat");
   case Layout::TwoThetaObsSigma:
      return pattern.ImportPowderPattern2ThetaObsSigma(is, "test.dat", nbSkip);
   case Layout::TwoThetaObs:
      return pattern.ImportPowderPattern2ThetaObs(is, "test.dat", nbSkip);
   }
}

// The informed line of an import.
std::string ImportMessage(PowderPattern& pattern, Layout layout, const std::string& text,
                          int nbSkip = 0)
{
   // The capture has to exist before the import starts, since the line is printed during the
   // import. Joining every captured line means that a comparison with one expected line also fails
   // when something extra is printed.
   CaptureStdout console;
   Import(pattern, layout, text, nbSkip);
   std::string message;
   for (const std::string& line : console.linesWithoutTracker())
      message += line + "\n";
   return message;
}

void ExpectGrid(const PowderPattern& pattern, unsigned long nbPoint, double firstDegrees,
                double stepDegrees, const std::string& context)
{
   EXPECT_EQ(pattern.GetNbPoint(), nbPoint) << context;
   EXPECT_NEAR(pattern.Get2ThetaMin() / kDegree, firstDegrees, 1e-5) << context;
   EXPECT_NEAR(pattern.Get2ThetaStep() / kDegree, stepDegrees, 1e-7) << context;
}

// Rows of the PbSO4 neutron data as the column importer reads them.
struct ColumnData
{
   // The numbers stay as text so that WriteLayout can repeat the same digits. Parsing and printing
   // them again could round them, and the exact comparison of intensities after the round trip
   // would then fail for the wrong reason.
   std::vector<std::string> twoTheta, obs, sigma; // the file's own texts
};

// A file that does not open gives empty columns instead of an error, so the caller must check the
// size before it passes the result on.
ColumnData ReadColumns(const std::string& fileName, int nbSkip)
{
   std::ifstream file(fileName);
   std::string line;
   for (int i = 0; i < nbSkip; ++i)
      std::getline(file, line);
   ColumnData data;
   std::string t, i, s;
   // A row counts only when all three fields are there; an incomplete last row is dropped. The
   // fields are strings, so words would be accepted as well, and the caller's check of the row
   // count is what would reveal them.
   while (file >> t >> i >> s)
   {
      data.twoTheta.push_back(t);
      data.obs.push_back(i);
      data.sigma.push_back(s);
   }
   return data;
}

// The PbSO4 neutron data written in an instrument layout.
std::string WriteLayout(Layout layout, const ColumnData& data)
{
   // The columns must not be empty, because front() and back() are undefined on an empty vector.
   const std::string& first = data.twoTheta.front();
   const std::string& last = data.twoTheta.back();
   // The step is written as a constant because the data rows hold only angles. It has to agree
   // with the spacing of the PbSO4 file, or the number of points worked out from min, step and max
   // would not match the intensities.
   const std::string step = "0.05";
   std::ostringstream os;
   // Ten values go on each line and the last line is closed afterwards: 2919 values give 291 full
   // lines and one of nine. The importers therefore have to read across line ends.
   auto values = [&os](const std::vector<std::string>& column)
   {
      for (std::size_t k = 0; k < column.size(); ++k)
         os << column[k] << ((k % 10 == 9) ? "\n" : " ");
      os << "\n";
   };
   // The order of the header numbers is what differs most. Fullprof, PSI DMC and Xdd give min,
   // step, max; Sietronics CPI gives min, max, step; ILL gives the number of points, then min and
   // step, with no max.
   switch (layout)
   {
   case Layout::Fullprof:
      os << first << " " << step << " " << last << "  PbSO4 neutron D1A 1.909 A\n";
      values(data.obs);
      break;
   case Layout::PSI_DMC:
      os << "PbSO4 CPD round robin\nneutron D1A 1.909 A, converted\n";
      os << first << " " << step << " " << last << " rest of the grid line\n";
      values(data.obs);
      values(data.sigma);
      break;
   case Layout::ILL_D1AD2B:
      os << "PbSO4 CPD round robin\nneutron D1A 1.909 A\nconverted\n";
      // The word after the count checks that the rest of that line is dropped and not taken for
      // the first angle.
      os << data.obs.size() << " points\n" << first << " " << step << "\n";
      values(data.obs);
      values(data.sigma);
      break;
   case Layout::Xdd:
      os << "PbSO4 neutron D1A 1.909 A\n" << first << " " << step << " " << last << "\n";
      // Xdd has one more line of three numbers before the intensities. Without it the first three
      // intensities would be consumed as header.
      os << "1.0 1.909 0\n";
      values(data.obs);
      break;
   case Layout::SietronicsCPI:
      os << "SIETRONICS XRD SCAN\n" << first << "\n" << last << "\n" << step << "\n";
      os << "Neutron\n1.909\n20-07-1989\nPbSO4 round robin\nSCANDATA\n";
      for (const std::string& value : data.obs)
         os << value << "\n";
      break;
   // The column layouts have no header to write and give an empty string; the round-trip test
   // leaves them out.
   default:
      break;
   }
   return os.str();
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. The texts serve only to name the layout in failure messages.
const std::vector<std::pair<Layout, const char*>>& AllLayouts()
{
   static const std::vector<std::pair<Layout, const char*>> layouts{
       {Layout::Fullprof, "Fullprof"},
       {Layout::PSI_DMC, "PSI DMC"},
       {Layout::ILL_D1AD2B, "ILL D1A/D2B"},
       {Layout::Xdd, "Xdd"},
       {Layout::SietronicsCPI, "Sietronics CPI"},
       {Layout::TwoThetaObsSigma, "2theta Iobs sigma"},
       {Layout::TwoThetaObs, "2theta Iobs"}};
   return layouts;
}
} // namespace

// Each text describes the same grid: (12 - 10) / 0.5 + 1 = 5 points. The intensities are perfect
// squares so that the uncertainties derived from them are exact whole numbers.
TEST(PowderPatternImport, HeaderOfTenByHalfToTwelveGivesFivePoints)
{
   struct Case
   {
      Layout layout;
      const char* text;
      // False for layouts without uncertainties, where sigma becomes the square root of the
      // intensity: 1 4 9 16 25 gives 1 2 3 4 5. The others supply 2 throughout, which could not
      // come from the square roots.
      bool readsSigma;
   } cases[] = {
       {Layout::Fullprof, "10 0.5 12 comment\n1 4 9 16 25\n", false},
       {Layout::PSI_DMC, "head 1\nhead 2\n10 0.5 12 rest\n1 4 9 16 25\n2 2 2 2 2\n", true},
       {Layout::Xdd, "head\n10 0.5 12\n1 1 1\n1 4 9 16 25\n", false},
       {Layout::ILL_D1AD2B, "h1\nh2\nh3\n5 points\n10 0.5\n1 4 9 16 25\n2 2 2 2 2\n", true},
       {Layout::SietronicsCPI, "head\n10\n12\n0.5\nCu\nSCANDATA\n1\n4\n9\n16\n25\n", false},
   };
   for (const Case& c : cases)
   {
      PowderPattern pattern;
      const std::string message = ImportMessage(pattern, c.layout, c.text);
      ExpectGrid(pattern, 5, 10, 0.5, c.text);
      EXPECT_EQ(Values(pattern.GetPowderPatternObs()), (std::vector<REAL>{1, 4, 9, 16, 25}));
      EXPECT_EQ(Values(pattern.GetPowderPatternObsSigma()),
                c.readsSigma ? std::vector<REAL>(5, 2.f) : (std::vector<REAL>{1, 2, 3, 4, 5}));
      // The last point is 2theta min + 4 steps.
      EXPECT_EQ(message,
                "Imported powder pattern: 5 points, 2theta= 10.000 ->  12.000, step= 0.500\n");
   }
}

TEST(PowderPatternImport, LayoutDetailsOfTheInstrumentFormats)
{
   // Intensities over several lines read as one per line.
   PowderPattern onePerLine, severalPerLine;
   Import(onePerLine, Layout::Fullprof, "10 0.5 12\n1\n2\n3\n4\n5\n");
   Import(severalPerLine, Layout::Fullprof, "10 0.5 12 x\n1 2\n3 4 5\n");
   EXPECT_EQ(Values(onePerLine.GetPowderPatternObs()),
             Values(severalPerLine.GetPowderPatternObs()));
   // Sietronics CPI: lines of other words, and "scandata" in lower case,
   // come before the intensities.
   PowderPattern cpi;
   // The numbers 77 and 3 stand on lines ahead of the real marker, so accepting the lower-case
   // word or any stray number would shift the intensities. The three grid numbers share a line
   // here, while the earlier case had one per line.
   Import(cpi, Layout::SietronicsCPI,
          "SIETRONICS\n10 12 0.5\nCu 1.5406\nscandata 77\nmore words 3\nSCANDATA\n1 2 3 4 5\n");
   EXPECT_EQ(Values(cpi.GetPowderPatternObs()), (std::vector<REAL>{1, 2, 3, 4, 5}));
   // In single precision 10 to 20 degrees by 0.05 is 200.99999 + 1 steps:
   // Xdd and CPI keep the last point, as Fullprof does.
   std::string intensities;
   // Exactly 201 values are supplied, one for each point from 10 to 20 by 0.05. An importer that
   // cut the quotient down to a whole number would stop at 200 points and lose the last value
   // without reporting an error.
   for (int i = 0; i < 201; ++i)
      intensities += std::to_string(i) + "\n";
   PowderPattern xdd, sietronics;
   Import(xdd, Layout::Xdd, "head\n10 0.05 20\n0 0 0\n" + intensities);
   Import(sietronics, Layout::SietronicsCPI, "head\n10 20 0.05\nSCANDATA\n" + intensities);
   EXPECT_EQ(xdd.GetNbPoint(), 201u);
   EXPECT_EQ(sietronics.GetNbPoint(), 201u);
   // A header line is dropped whole, whatever its length.
   PowderPattern longHeader;
   // The time limit turns very slow reading of the 1048576 characters into a failure. The point
   // count afterwards shows that the grid was still found on the next line.
   QuilmoreTest::RunWithTimeLimit(
       [&] {
          Import(longHeader, Layout::Xdd,
                 std::string(1 << 20, 'h') + "\n10 0.5 12\n0 0 0\n1 2 3 4 5\n");
       },
       "Reading a header line of 1 MB");
   EXPECT_EQ(longHeader.GetNbPoint(), 5u);
   // Numbers keep their point under a decimal-comma locale.
   QuilmoreTest::ScopedDecimalCommaLocale commaLocale;
   // The locale object stays in force until the end of the test, so this case comes last. A reader
   // that followed the locale would stop at the point in "10.5". The message is checked too,
   // because printing could go wrong in the same way.
   PowderPattern comma;
   const std::string message =
       ImportMessage(comma, Layout::Fullprof, "10.5 0.25 11.5\n1.5 2 3 4 5\n");
   EXPECT_EQ(comma.GetPowderPatternObs()(0), 1.5f);
   EXPECT_EQ(message,
             "Imported powder pattern: 5 points, 2theta= 10.500 ->  11.500, step= 0.250\n");
}

TEST(PowderPatternImport, ColumnFiles)
{
   PowderPattern pattern;
   // With no step in the file, it comes from the first and last angle: (11 - 10) / (3 - 1) = 0.5.
   // There is no third column either, so sigma is the square root of the intensity, 10 for 100.
   const std::string message =
       ImportMessage(pattern, Layout::TwoThetaObs, "10 100\n10.5 110\n11 120\n");
   ExpectGrid(pattern, 3, 10, 0.5, "three rows");
   EXPECT_EQ(Values(pattern.GetPowderPatternObs()), (std::vector<REAL>{100, 110, 120}));
   EXPECT_FLOAT_EQ(pattern.GetPowderPatternObsSigma()(0), 10);
   EXPECT_FLOAT_EQ(pattern.GetPowderPatternObsSigma()(2), std::sqrt(120.f));
   EXPECT_EQ(message,
             "Imported powder pattern: 3 points, 2theta= 10.000 ->  11.000, step= 0.500\n");
   // With or without a line end after the last row; 501 rows; header lines.
   for (const char* end : {"", "\n", "\n\n"})
   {
      // Without a line end the last number is closed by the end of the input, and that row must
      // still count. With two line ends the blank line must neither add a row nor cause a refusal.
      PowderPattern rows;
      Import(rows, Layout::TwoThetaObsSigma, std::string("10 1 1\n11 2 1\n12 3 1") + end);
      EXPECT_EQ(rows.GetNbPoint(), 3u);
   }
   std::string many = "a header\nand another\n";
   // The last angle is 10 + 0.02 * 500 = 20, so the step over 501 rows is 10 / 500 = 0.02. The two
   // header lines contain words, and the skip count of 2 passed below keeps them away from the
   // number reader.
   for (int i = 0; i < 501; ++i)
      many += std::to_string(10 + 0.02 * i) + " " + std::to_string(i) + " 1\n";
   PowderPattern large;
   Import(large, Layout::TwoThetaObsSigma, many, 2);
   EXPECT_EQ(large.GetNbPoint(), 501u);
   EXPECT_NEAR(large.Get2ThetaStep() / kDegree, 0.02, 1e-7);
   // A line of text after the rows ends them.
   PowderPattern footer;
   // Text is accepted here because no number row follows it. The malformed cases hold the
   // counterpart, where rows resume after the text and the file is refused.
   Import(footer, Layout::TwoThetaObsSigma, "10 1 1\n11 2 1\n12 3 1\nEND of data\n# more\n");
   EXPECT_EQ(footer.GetNbPoint(), 3u);
}

TEST(PowderPatternImport, RealColumnFilesEqualNumpyLoadtxt)
{
   // Without numpy there is nothing to compare with, so the test is reported as skipped, not as
   // passed.
   if (!QuilmoreTest::PythonHasModules({"numpy"})) GTEST_SKIP() << "python3-numpy is not installed";
   struct Case
   {
      const char* file;
      int nbSkip;
   } cases[] = {{"Tutorial_01.xye", 1}, {"pbso4_xray.xye", 1}, {"pbso4_neutron.xye", 1}};
   for (const Case& c : cases)
   {
      PowderPattern pattern;
      {
         CaptureStdout quiet;
         pattern.ImportPowderPattern2ThetaObsSigma(PowderDataFile(c.file), c.nbSkip);
      }
      const std::vector<std::string> lines = QuilmoreTest::RunReferenceScript(
          "powder_loadtxt.py", {PowderDataFile(c.file), std::to_string(c.nbSkip)});
      // The script's "grid" line holds the row count, first angle, last angle and step, in that
      // order; each "row" line holds the intensity and its uncertainty, without the angle.
      const auto grid = QuilmoreTest::TaggedNumbers(lines, "grid");
      const auto rows = QuilmoreTest::TaggedNumbers(lines, "row");
      // This has to stop the test on a mismatch, since the next lines index grid[0].
      ASSERT_EQ(grid.size(), 1u) << c.file;
      const unsigned long nbRow = static_cast<unsigned long>(grid[0][0]);
      const double first = grid[0][1], last = grid[0][2], step = grid[0][3];
      EXPECT_EQ(pattern.GetNbPoint(), nbRow) << c.file;
      EXPECT_NEAR(pattern.Get2ThetaMin() / kDegree, first, 1e-5) << c.file;
      // The last angle is rebuilt from min and step, which multiplies the rounding error of the
      // step by nbRow - 1. The tolerance is therefore a hundred times wider than for the first
      // angle.
      EXPECT_NEAR(
          (pattern.Get2ThetaMin() + (nbRow - 1) * static_cast<double>(pattern.Get2ThetaStep())) /
              kDegree,
          last, 1e-3)
          << c.file;
      EXPECT_NEAR(pattern.Get2ThetaStep() / kDegree, step, 1e-6 * step) << c.file;
      // A wrong row count ends the test here, before the loop could index past the rows of the
      // script.
      ASSERT_EQ(rows.size(), nbRow) << c.file;
      // Differences are counted so that a broken importer gives one failure for each file, not
      // thousands. The script's numbers are converted to float first, because the pattern's values
      // are in single precision; after that they must match exactly.
      long nbDifferent = 0;
      for (unsigned long i = 0; i < nbRow; ++i)
         if (static_cast<float>(rows[i][0]) !=
                 pattern.GetPowderPatternObs()(static_cast<long>(i)) ||
             static_cast<float>(rows[i][1]) !=
                 pattern.GetPowderPatternObsSigma()(static_cast<long>(i)))
            ++nbDifferent;
      EXPECT_EQ(nbDifferent, 0) << c.file;
   }
}

TEST(PowderPatternImport, EveryLayoutOfThePbSO4NeutronDataReadsBackAsTheColumns)
{
   const ColumnData data = ReadColumns(PowderDataFile("pbso4_neutron.xye"), 1);
   // Also guards WriteLayout, which needs at least one row, and the sampling loop below, which
   // relies on 2919 points.
   ASSERT_EQ(data.obs.size(), 2919u);
   PowderPattern columns;
   {
      CaptureStdout quiet;
      columns.ImportPowderPattern2ThetaObsSigma(PowderDataFile("pbso4_neutron.xye"), 1);
   }
   for (const auto& layout : AllLayouts())
   {
      if (layout.first == Layout::TwoThetaObsSigma || layout.first == Layout::TwoThetaObs) continue;
      QuilmoreTest::TempDir directory;
      const std::string file = directory.file("pbso4.dat");
      // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
      // the file before the importer opens it.
      std::ofstream(file) << WriteLayout(layout.first, data);
      PowderPattern pattern;
      {
         CaptureStdout quiet;
         // These are the overloads that take a file name, which Import does not exercise. The
         // column layouts were skipped above, so the default case can only be Sietronics CPI.
         switch (layout.first)
         {
         case Layout::Fullprof:
            pattern.ImportPowderPatternFullprof(file);
            break;
         case Layout::PSI_DMC:
            pattern.ImportPowderPatternPSI_DMC(file);
            break;
         case Layout::ILL_D1AD2B:
            pattern.ImportPowderPatternILL_D1AD2B(file);
            break;
         case Layout::Xdd:
            pattern.ImportPowderPatternXdd(file);
            break;
         default:
            pattern.ImportPowderPatternSietronicsCPI(file);
            break;
         }
      }
      EXPECT_EQ(pattern.GetNbPoint(), columns.GetNbPoint()) << layout.second;
      EXPECT_EQ(pattern.Get2ThetaMin(), columns.Get2ThetaMin()) << layout.second;
      // The steps come by different routes: 0.05 from the header on one side, the span divided by
      // the number of intervals on the other. They may thus round differently, and the tolerance
      // admits about one unit in the last place of a float.
      EXPECT_NEAR(pattern.Get2ThetaStep(), columns.Get2ThetaStep(), 1e-7 * columns.Get2ThetaStep())
          << layout.second;
      EXPECT_EQ(Values(pattern.GetPowderPatternObs()), Values(columns.GetPowderPatternObs()))
          << layout.second;
      const bool readsSigma = layout.first == Layout::PSI_DMC || layout.first == Layout::ILL_D1AD2B;
      if (readsSigma)
         EXPECT_EQ(Values(pattern.GetPowderPatternObsSigma()),
                   Values(columns.GetPowderPatternObsSigma()))
             << layout.second;
      else
         for (long i = 0; i < 2919; i += 97)
            EXPECT_EQ(pattern.GetPowderPatternObsSigma()(i),
                      std::sqrt(std::fabs(columns.GetPowderPatternObs()(i))))
                << layout.second;
   }
}

TEST(PowderPatternImport, MalformedFilesAreRefusedAndThePatternKept)
{
   ScopedTempWorkingDir workingDir;
   struct Case
   {
      // The cases fix the limits between accepted and refused input. A float ends near 3.4e38, so
      // 1e39 is no number. Rows at 10, 10.2, 11.5 and 12 give a step of 0.6667; the second belongs
      // at 10.6667 and is off by 0.4667, more than the 0.3333 allowed. A range of 100 by 1e-10
      // asks for about 10^12 points; the message shows 999999986649 because 1e-10 is rounded in
      // single precision.
      Layout layout;
      std::string text;
      std::string messagePart; // in the exception's text
   } cases[] = {
       {Layout::Fullprof, "10 0.5 12\n1 2 3 4\n", "the input ends before intensity 5 of 5"},
       {Layout::Fullprof, "10 0.5", "the input ends before 2theta max"},
       {Layout::Fullprof, "10 0 12\n1 2 3\n", "the 2theta step 0 (degrees) is not positive"},
       {Layout::Fullprof, "10 -0.5 12\n1 2 3\n", "the 2theta step -0.5 (degrees) is not positive"},
       {Layout::Fullprof, "12 0.5 10\n1 2 3\n", "2theta max 10 is not above 2theta min 12"},
       {Layout::Fullprof, "10 0.5 12\n1 2 abc 4 5\n",
        "\"abc\" on line 2 is not a number (intensity 3 of 5)"},
       {Layout::Fullprof, "10 nan 12\n1 2 3 4 5\n", "\"nan\" on line 1 is not a number"},
       {Layout::Fullprof, "10 0.5 inf\n1 2 3 4 5\n", "\"inf\" on line 1 is not a number"},
       {Layout::Fullprof, "0 1e-10 100\n1\n",
        "the header announces 999999986649 points (from 1 to 10000000 are read)"},
       {Layout::Fullprof, "10 0.5 12\n1 2 3 4 1e39\n", "\"1e39\" on line 2 is not a number"},
       {Layout::PSI_DMC, "h\nh\n10 0.5 12\n1 2 3 4 5\n1 1 1\n", "before uncertainty 4 of 5"},
       {Layout::ILL_D1AD2B, "h\nh\nh\n0\n10 0.5\n", "the header announces 0 points"},
       {Layout::ILL_D1AD2B, "h\nh\nh\n1000000000000\n10 0.5\n",
        "the header announces 1000000000000 points"},
       {Layout::ILL_D1AD2B, "h\nh\nh\n2.5\n10 0.5\n1 2\n1 1\n",
        "\"2.5\" on line 4 is not a whole number"},
       {Layout::ILL_D1AD2B, "h\nh\nh\n2\n10 -0.5\n1 2\n1 1\n", "the 2theta step -0.5"},
       {Layout::Xdd, "h\n10 0.5 12\n1 1\n", "the input ends before header number 3"},
       {Layout::SietronicsCPI, "h\n10 12 0.5\nCu scandata\n1 2 3 4 5\n",
        "without the word SCANDATA"},
       {Layout::SietronicsCPI, "", "the input ends before 2theta min"},
       {Layout::TwoThetaObsSigma, "", "0 rows of numbers: a pattern needs 2 rows or more"},
       {Layout::TwoThetaObsSigma, "10 1 1\n", "1 rows of numbers"},
       {Layout::TwoThetaObsSigma, "10 1 1\n11 2\n",
        "the input ends before the uncertainty of row 2"},
       {Layout::TwoThetaObsSigma, "10 1 1\n11 x 1\n",
        "\"x\" on line 2 is not a number (the intensity of row 2)"},
       {Layout::TwoThetaObsSigma, "10 1 1\n11 2 1\nsome text\n12 3 1\n",
        "the text \"some\" on line 3 lies among the numbers: line 4 starts with a number again"},
       {Layout::TwoThetaObsSigma, "12 1 1\n11 2 1\n10 3 1\n", "row 2 (line 2) is not above"},
       {Layout::TwoThetaObsSigma, "10 1 1\n10 2 1\n10 3 1\n", "row 2 (line 2) is not above"},
       {Layout::TwoThetaObsSigma, "10 1 1\n10.2 2 1\n11.5 3 1\n12 4 1\n",
        "2theta 10.2 of row 2 (line 2) lies more than half a step from its grid point 10.6667"},
       {Layout::TwoThetaObs, "1.1294\n5.0 81.96 10.952\n5.004 71.25 10.284\n5.008 70 10\n",
        "lies more than half a step"},
   };
   for (const Case& c : cases)
   {
      PowderPattern pattern;
      // The pattern is filled first, with different intensities and uncertainties, so that one
      // cleared or partly overwritten by the refused import can be told from one left alone.
      Import(pattern, Layout::TwoThetaObsSigma, "5 1 1\n6 2 2\n7 3 3\n");
      const PatternState before(pattern);
      // Opened after the valid import, so the captured text holds only what the refused one
      // printed.
      CaptureStdout console;
      // The limit matters for headers that announce up to 10^12 points: they have to be refused
      // from the header, without working through such a count.
      QuilmoreTest::RunWithTimeLimit(
          [&] { EXPECT_THROW(Import(pattern, c.layout, c.text), QuilmoreException) << c.text; },
          "A refused import");
      EXPECT_NE(console.text().find(c.messagePart), std::string::npos)
          << c.text << "\n--- console:\n"
          << console.text();
      EXPECT_NE(console.text().find("test.dat: "), std::string::npos) << console.text();
      before.ExpectSame(pattern, c.text);
   }
}

TEST(PowderPatternImport, FilesThatCannotBeOpened)
{
   // The missing path is relative, so a fresh working directory makes sure that it leads nowhere.
   ScopedTempWorkingDir workingDir;
   const std::string missing = "no/such/file.dat";
   PowderPattern pattern;
   const PatternState before(pattern);
   struct Case
   {
      // The calls are wrapped because the signatures differ: the column importers also take the
      // number of lines to skip. The lambdas hold references to the pattern and the path, which
      // are declared earlier and outlive the array.
      std::function<void()> call;
      std::string text;
   } cases[] = {
       {[&] { pattern.ImportPowderPatternFullprof(missing); },
        "PowderPattern::ImportPowderPatternFullprof() : Error opening file for input:"},
       {[&] { pattern.ImportPowderPatternPSI_DMC(missing); },
        "PowderPattern::ImportPowderPatternPSI_DMC() : Error opening file for input:"},
       {[&] { pattern.ImportPowderPatternILL_D1AD2B(missing); },
        "PowderPattern::ImportPowderPatternILL_D1AD2B() : Error opening file for input:"},
       {[&] { pattern.ImportPowderPatternXdd(missing); },
        "PowderPattern::ImportPowderPatternXdd() : Error opening file for input:"},
       {[&] { pattern.ImportPowderPatternSietronicsCPI(missing); },
        "PowderPattern::ImportPowderPatternSietronicsCPI() : Error opening file for input:"},
       {[&] { pattern.ImportPowderPattern2ThetaObsSigma(missing, 0); },
        "PowderPattern::ImportPowderPattern2ThetaObsSigma():Error opening file for input:"},
       {[&] { pattern.ImportPowderPattern2ThetaObs(missing, 0); },
        "PowderPattern::ImportPowderPattern2ThetaObs():Error opening file for input:"},
   };
   for (const Case& c : cases)
   {
      CaptureStdout console;
      EXPECT_THROW(c.call(), QuilmoreException);
      const std::vector<std::string> lines = console.linesWithoutTracker();
      // Stops the test when the report is too short, since the message is read from the second
      // line. That line is compared whole, including the path at its end.
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[1], "  Message: " + c.text + missing);
   }
   // One comparison after the loop is enough: all calls act on the same pattern, so a change made
   // by any of them would still show here.
   before.ExpectSame(pattern, "missing files");
}

TEST(PowderPatternImport, SetPowderPatternObs)
{
   ScopedTempWorkingDir workingDir;
   PowderPattern pattern;
   // The grid must be set first, because the vector is checked against its number of points. The
   // last of 1000 points lies at 10 + 999 * 0.01 = 19.99 degrees, not at 20.
   pattern.SetPowderPatternPar(static_cast<REAL>(10 * kDegree), static_cast<REAL>(0.01 * kDegree),
                               1000);
   QuilVector<REAL> ones(1000);
   ones = 1;
   {
      CaptureStdout console;
      pattern.SetPowderPatternObs(ones);
      EXPECT_EQ(console.linesWithoutTracker(),
                std::vector<std::string>{
                    "Changed powder pattern: 1000 points, 2theta= 10.000 ->  19.990, step= 0.010"});
   }
   // Setting the intensities also replaces the uncertainties and weights: sigma is sqrt(1) = 1 and
   // the weight 1 / sigma^2 = 1.
   EXPECT_EQ(Values(pattern.GetPowderPatternObsSigma()), std::vector<REAL>(1000, 1.f));
   EXPECT_EQ(Values(pattern.GetPowderPatternWeight()), std::vector<REAL>(1000, 1.f));
   QuilVector<REAL> shorter(999);
   shorter = 2;
   CaptureStdout console;
   EXPECT_THROW(pattern.SetPowderPatternObs(shorter), QuilmoreException);
   const std::vector<std::string> lines = console.linesWithoutTracker();
   ASSERT_GE(lines.size(), 3u);
   // Only the start of the line is compared, the supplied and expected sizes, because the address
   // after them changes from run to run.
   EXPECT_EQ(lines[0].rfind("999 1000 0x", 0), 0u) << lines[0];
   EXPECT_EQ(lines[2], "  Message: PowderPattern::SetPowderPatternObs(vect): The supplied vector "
                       "of observed intensities does not have the expected number of points!");
   // The refused vector was filled with 2, so finding 1 everywhere shows that nothing was copied
   // before the size check.
   EXPECT_EQ(Values(pattern.GetPowderPatternObs()), std::vector<REAL>(1000, 1.f));
}

TEST(PowderPatternImport, PrintObsCalcData)
{
   PowderPattern pattern;
   pattern.SetName("P");
   {
      CaptureStdout quiet;
      // The uncertainties give weights that are easy to recognise in the table: 1 / 10^2 = 0.01
      // and 1 / 2^2 = 0.25.
      Import(pattern, Layout::TwoThetaObsSigma, "10 100 10\n10.5 4 2\n");
   }
   // Before any computation the calculated column shows 0 (it is empty).
   std::ostringstream table;
   pattern.PrintObsCalcData(table);
   EXPECT_EQ(table.str(), "PowderPattern : P\n"
                          "      2Theta      Obs          Sigma        Calc        Weight\n"
                          "     10.0000     100.0000      10.0000       0.0000       0.0100 \n"
                          "     10.5000       4.0000       2.0000       0.0000       0.2500 \n");
   pattern.AddPowderPatternComponent(new QuilmoreTest::TestPowderComponent("p", true, {3, 4}));
   // Called for its effect, the computation of the calculated pattern; the returned array is not
   // needed. Without a computed pattern the column would show 0, as in the first table.
   pattern.GetPowderPatternCalc();
   std::ostringstream computed;
   pattern.PrintObsCalcData(computed);
   // The fragment joins the Calc and Weight columns of the first row, so it also checks that the 3
   // stands beside the weight 0.01 of that row and not in some other column.
   EXPECT_NE(computed.str().find("       3.0000       0.0100 \n"), std::string::npos)
       << computed.str();
}
