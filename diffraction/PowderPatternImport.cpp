// The powder pattern's data importers, the replacement of its observed
// intensities and its text table.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <istream>
#include <locale>
#include <ostream>
#include <sstream>
#include <vector>

#include "diffraction/PowderDataReader.h"
#include "diffraction/PowderPattern.h"
#include "foundations/ConsoleLine.h"
#include "foundations/Debug.h"
#include "foundations/JoxStreamFormat.h"
#include "foundations/QuilmoreException.h"
#include "refinable/IO.h" // ParseXMLNumber: classic-format numbers, finite only

namespace Quilmore
{
namespace
{
// Both factors are double, so the degree values of an import are converted in double and narrowed
// to REAL only when CommitImportedPattern stores them.
constexpr double kDegreeToRadian = 0.017453292519943295;
constexpr double kRadianToDegree = 57.29577951308232;
// The largest pattern an importer accepts.
constexpr long kMaxNbPoint = 10000000;

// The file, open for reading, or QuilmoreException with the operation's
// text followed directly by the file name.
std::ifstream OpenForInput(const std::string& fileName, const std::string& failureText)
{
   // The stream is returned by value, so the calling importer owns it and must keep it alive while
   // the overload taking an istream reads from it.
   std::ifstream file(fileName.c_str());
   if (!file.is_open() || file.fail()) throw QuilmoreException(failureText + fileName);
   return file;
}

std::string NumberText(double value)
{
   // The classic locale keeps the decimal point in the message whatever the global locale is. The
   // stream's default of six significant digits also hides single-precision noise: 0.0500000007
   // prints as 0.05.
   std::ostringstream text;
   text.imbue(std::locale::classic());
   text << value;
   return text.str();
}

// The grid of an instrument file's header, in degrees.
struct HeaderGrid
{
   // All three stay in degrees while the header is checked and the points are counted; only
   // CommitImportedPattern turns min and step into radians, and max serves for the count alone.
   REAL min = 0;
   REAL step = 0;
   REAL max = 0;
};

void RefuseStepNotPositive(const PowderDataReader& reader, REAL step)
{
   // Written as a negated comparison so that a NaN is refused too, which step <= 0 would let
   // through. The Fullprof and PSI DMC point counts divide by this step, so the check has to come
   // before them.
   if (!(step > 0))
      reader.Refuse("the 2theta step " + NumberText(step) + " (degrees) is not positive");
}

void RefuseMaxNotAboveMin(const PowderDataReader& reader, const HeaderGrid& grid)
{
   if (!(grid.max > grid.min))
      reader.Refuse("2theta max " + NumberText(grid.max) + " is not above 2theta min " +
                    NumberText(grid.min) + " (degrees)");
}

// 2theta min, step, max in this order (Fullprof, PSI DMC, Xdd).
HeaderGrid ReadMinStepMax(PowderDataReader& reader)
{
   HeaderGrid grid;
   // The order of these three reads is the order of the numbers in the file. A Sietronics header
   // gives max before the step, which is why its importer reads the three itself.
   grid.min = reader.ReadNumber("2theta min");
   grid.step = reader.ReadNumber("the 2theta step");
   grid.max = reader.ReadNumber("2theta max");
   RefuseStepNotPositive(reader, grid.step);
   RefuseMaxNotAboveMin(reader, grid);
   return grid;
}

// A count of points computed in extended precision; outside 1 to 10^7 it
// is refused before anything is allocated.
long CheckedPointCount(const PowderDataReader& reader, long double count)
{
   // The range is tested while count is still a long double, because converting a value too large
   // for long would be undefined. The negated first half also refuses a NaN.
   if (!(count >= 1) || count > kMaxNbPoint)
   {
      // Fixed notation without decimals writes a large count in full, 20000000 rather than 2e+07.
      std::ostringstream text;
      text.imbue(std::locale::classic());
      text << "the header announces " << std::fixed << std::setprecision(0) << count
           << " points (from 1 to " << kMaxNbPoint << " are read)";
      reader.Refuse(text.str());
   }
   // The callers pass whole numbers, already truncated or read as a long, so this conversion drops
   // nothing.
   return static_cast<long>(count);
}

// trunc((max - min) / step + 1.001): the Fullprof count, whose tolerance of
// 0.001 point keeps the last point that rounding would drop (10 to 20 by
// 0.05 in single precision is 200.99999 + 1 steps).
long FullprofPointCount(const PowderDataReader& reader, const HeaderGrid& grid)
{
   // Widening before the subtraction keeps the difference and the quotient from being rounded to
   // REAL again. A max between two grid points is rounded down: 10 to 20.02 by 0.05 gives 200.4
   // steps, 201.401 after the addition, so 201 points, the last one at 20.
   const long double steps =
       (static_cast<long double>(grid.max) - grid.min) / static_cast<long double>(grid.step);
   return CheckedPointCount(reader, std::trunc(steps + 1.001L));
}

// count values into values, each named in a refusal as "<what> i of count".
// The vector grows as the values come, so that a short file announcing
// millions of points allocates nothing big.
void ReadValues(PowderDataReader& reader, QuilVector<REAL>& values, long count,
                const std::string& what)
{
   std::vector<REAL> read;
   // Room for at most 65536 values is reserved, whatever count announces; beyond that the vector
   // grows only with numbers really read.
   read.reserve(static_cast<std::size_t>(std::min<long>(count, 1L << 16)));
   std::string word;
   for (long i = 0; i < count; ++i)
   {
      REAL value = 0;
      // The name of the value is built only for a refusal.
      if (!reader.TryReadNumber(value, word))
         reader.RefuseWord(word,
                           what + " " + std::to_string(i + 1) + " of " + std::to_string(count));
      read.push_back(value);
   }
   // The caller's vector takes its size only here, once all count values have been read. Numbers
   // that follow the last one in the input are not looked at.
   values.resize(count);
   std::copy(read.begin(), read.end(), values.rawData());
}

// Rows of a column file: 2theta (degrees), Iobs and, when hasSigma, sigma.
struct ColumnRows
{
   std::vector<REAL> twoTheta;
   std::vector<REAL> obs;
   // Stays empty without hasSigma. The other vectors have one entry per row, so a single index
   // serves them all in CheckColumnGrid.
   std::vector<REAL> sigma;
   std::vector<long> line; // line of each row in the file
};

// Reads rows up to the end of the input or to a line that does not start
// with a number; after such a line no row may follow.
ColumnRows ReadColumnRows(PowderDataReader& reader, bool hasSigma)
{
   ColumnRows rows;
   std::string word;
   REAL twoTheta = 0;
   for (;;)
   {
      // Only the first column may end the loop. A row is two or three consecutive numbers, and
      // nothing in the loop skips the rest of a line, so the lines must hold exactly the expected
      // columns.
      if (!reader.TryReadNumber(twoTheta, word)) break;
      // Counted from 1, for the messages. Since the limit is tested before the row is stored, at
      // most kMaxNbPoint rows are ever kept.
      const long row = static_cast<long>(rows.twoTheta.size()) + 1;
      if (row > kMaxNbPoint)
         reader.Refuse("more than " + std::to_string(kMaxNbPoint) + " rows (at most " +
                       std::to_string(kMaxNbPoint) + " points are read)");
      // Taken right after 2theta was read and before the reads of the other columns, so that it is
      // the line on which the row starts.
      rows.line.push_back(reader.GetLineNumber());
      rows.twoTheta.push_back(twoTheta);
      REAL value = 0;
      // Once a 2theta has been read the row must be complete: a missing or unreadable intensity is
      // refused here instead of ending the table quietly.
      if (!reader.TryReadNumber(value, word))
         reader.RefuseWord(word, "the intensity of row " + std::to_string(row));
      rows.obs.push_back(value);
      if (!hasSigma) continue;
      if (!reader.TryReadNumber(value, word))
         reader.RefuseWord(word, "the uncertainty of row " + std::to_string(row));
      rows.sigma.push_back(value);
   }
   // An empty word means that the loop stopped at the end of the input; otherwise word holds the
   // text that was not a number.
   if (word.empty()) return rows;
   // Text after the rows ends them, as a footer would; numbers after that
   // text would be lost, so they are refused.
   const long textLine = reader.GetLineNumber();
   // Copied because the loop below reuses word, while the refusal has to quote the text that ended
   // the rows.
   const std::string text = word;
   // The rest of this line is dropped unread, and below only the first word of each line is
   // tested. A footer such as "Total 25" therefore passes, while a later line starting with 25 is
   // refused.
   reader.SkipRestOfLine();
   while (reader.NextWord(word))
   {
      REAL value = 0;
      // The parse serves only as a test; value is not used afterwards.
      if (ParseXMLNumber(word, value))
         reader.Refuse("the text \"" + text + "\" on line " + std::to_string(textLine) +
                       " lies among the numbers: line " + std::to_string(reader.GetLineNumber()) +
                       " starts with a number again");
      reader.SkipRestOfLine();
   }
   return rows;
}

// The rows as a regular grid: at least 2, increasing, each within half a
// step of its point. Returns the step (degrees).
double CheckColumnGrid(const PowderDataReader& reader, const ColumnRows& rows)
{
   const long nbRow = static_cast<long>(rows.twoTheta.size());
   // Must come before the next two statements: front() needs a row, and a single row would make
   // the divisor nbRow - 1 zero.
   if (nbRow < 2)
      reader.Refuse(std::to_string(nbRow) +
                    " rows of numbers: a pattern needs 2 rows or more to have a step");
   const double first = rows.twoTheta.front();
   // The step is the mean spacing, not the first difference, so angles rounded in the file do not
   // pile up an error. With 10.00, 10.01, 10.03 and 10.04 it is 0.04 / 3 = 0.01333, and the two
   // middle rows lie 0.0033 from their grid points, well within half a step.
   const double step = (static_cast<double>(rows.twoTheta.back()) - first) / (nbRow - 1);
   // Row 0 is the origin of the grid and needs no check.
   for (long i = 1; i < nbRow; ++i)
   {
      const double twoTheta = rows.twoTheta[static_cast<std::size_t>(i)];
      const std::string where = "row " + std::to_string(i + 1) + " (line " +
                                std::to_string(rows.line[static_cast<std::size_t>(i)]) + ")";
      // Equal angles are refused as well. When all rows pass, the last angle is above the first,
      // so the step returned is positive and the column importers need no check of their own.
      if (!(twoTheta > rows.twoTheta[static_cast<std::size_t>(i - 1)]))
         reader.Refuse("2theta " + NumberText(twoTheta) + " of " + where +
                       " is not above that of the row before: 2theta must increase");
      // Computed from the first angle by multiplication, because adding the step row after row
      // would accumulate rounding errors.
      const double gridPoint = first + static_cast<double>(i) * step;
      // For example 10, 10.1, 10.2 and 10.9 give a step of 0.3, so the second row is compared with
      // 10.3; it is 0.2 away, more than 0.15, and the file is refused.
      if (std::fabs(twoTheta - gridPoint) > 0.5 * step)
         reader.Refuse("2theta " + NumberText(twoTheta) + " of " + where +
                       " lies more than half a step from its grid point " + NumberText(gridPoint) +
                       " (step " + NumberText(step) + "): the rows are not equally spaced");
   }
   return step;
}

QuilVector<REAL> ToQuilVector(const std::vector<REAL>& values)
{
   QuilVector<REAL> vector(static_cast<long>(values.size()));
   std::copy(values.begin(), values.end(), vector.rawData());
   return vector;
}
} // namespace

//------------------------------------------------------------------------------
// Common ending of every importer

void PowderPattern::CommitImportedPattern(double tthetaMinDegrees, double tthetaStepDegrees,
                                          QuilVector<REAL>& obs, QuilVector<REAL>* sigma)
{
   // The number of points comes from obs alone. When sigma is given it must have the same length;
   // the importers ensure this by reading one uncertainty per intensity.
   const long nbPoint = obs.elementCount();
   mPowderPatternObs = obs;
   mPowderPatternObsSigma.resize(nbPoint);
   mPowderPatternWeight.resize(nbPoint);
   // Minimum, step and count must all be set before InformUserOfGrid, which computes its message
   // from these members.
   m2ThetaMin = static_cast<REAL>(tthetaMinDegrees * kDegreeToRadian);
   m2ThetaStep = static_cast<REAL>(tthetaStepDegrees * kDegreeToRadian);
   mNbPoint = static_cast<unsigned long>(nbPoint);
   // A format without uncertainties passes a null pointer, and sigma is then derived from the
   // intensities stored above.
   if (sigma != nullptr)
      mPowderPatternObsSigma = *sigma;
   else
      SetSigmaToSqrtIobs();
   // The weights are computed from sigma, so this has to follow both branches above.
   SetWeightToInvSigmaSq(0.001f);
   // The grid is new, so its clock moves. SetPowderPatternObs keeps the grid and leaves this clock
   // alone.
   mClockPowderPatternPar.Click();
   // Reset here and in SetPowderPatternObs, the two places that replace the observed intensities.
   mClockIntegratedFactorsPrep.Reset();
   InformUserOfGrid("Imported");
}

void PowderPattern::ReadIntensitiesAndCommit(PowderDataReader& reader, double tthetaMinDegrees,
                                             double tthetaStepDegrees, long nbPoint,
                                             bool readsSigma)
{
   // Everything is read into local vectors first; the pattern's own members are written only by
   // CommitImportedPattern, after the last number.
   QuilVector<REAL> obs, sigma;
   ReadValues(reader, obs, nbPoint, "intensity");
   // The uncertainties form a second block after all the intensities, unlike the column formats,
   // where each row holds its own.
   if (readsSigma) ReadValues(reader, sigma, nbPoint, "uncertainty");
   CommitImportedPattern(tthetaMinDegrees, tthetaStepDegrees, obs, readsSigma ? &sigma : nullptr);
}

void PowderPattern::InformUserOfGrid(const char* what) const
{
   // "%s powder pattern: %d points, 2theta=%7.3f -> %7.3f, step=%6.3f"
   const double first = m2ThetaMin * kRadianToDegree;
   // The last point lies nbPoint - 1 steps above the first: 201 points from 10 by 0.05 end at 20,
   // not at 20.05. The count is converted to double so that the arithmetic is not done on unsigned
   // integers.
   const double last = (m2ThetaMin + static_cast<double>(mNbPoint) * m2ThetaStep -
                        static_cast<double>(m2ThetaStep)) *
                       kRadianToDegree;
   std::ostringstream text;
   text.imbue(std::locale::classic());
   text << what << " powder pattern: " << mNbPoint << " points, 2theta=" << std::fixed
        << std::setprecision(3) << std::setw(7) << first << " -> " << std::setw(7) << last
        << ", step=" << std::setw(6) << m2ThetaStep * kRadianToDegree;
   gInformUser(text.str());
}

//------------------------------------------------------------------------------
// Instrument formats

void PowderPattern::ImportPowderPatternFullprof(const std::string& fileName)
{
   std::ifstream file = OpenForInput(
       fileName, "PowderPattern::ImportPowderPatternFullprof() : Error opening file for input:");
   ImportPowderPatternFullprof(file, fileName);
}

void PowderPattern::ImportPowderPatternFullprof(std::istream& is, const std::string& sourceName)
{
   DebugMessage(5, "PowderPattern::ImportPowderPatternFullprof():" << sourceName);
   PowderDataReader reader(is, "PowderPattern::ImportPowderPatternFullprof()", sourceName);
   // The header gives no count, so it is derived from min, step and max; exactly that many
   // intensities are then read.
   const HeaderGrid grid = ReadMinStepMax(reader);
   // Whatever follows the three numbers on the header line is dropped here; otherwise it would be
   // taken for the first intensity.
   reader.SkipRestOfLine();
   const long nbPoint = FullprofPointCount(reader, grid);
   ReadIntensitiesAndCommit(reader, grid.min, grid.step, nbPoint, false);
}

void PowderPattern::ImportPowderPatternPSI_DMC(const std::string& fileName)
{
   std::ifstream file = OpenForInput(
       fileName, "PowderPattern::ImportPowderPatternPSI_DMC() : Error opening file for input:");
   ImportPowderPatternPSI_DMC(file, fileName);
}

void PowderPattern::ImportPowderPatternPSI_DMC(std::istream& is, const std::string& sourceName)
{
   DebugMessage(5, "PowderPattern::ImportPowderPatternPSI_DMC():" << sourceName);
   PowderDataReader reader(is, "PowderPattern::ImportPowderPatternPSI_DMC()", sourceName);
   reader.SkipLines(2);
   const HeaderGrid grid = ReadMinStepMax(reader);
   reader.SkipRestOfLine();
   // The tolerance of this format is 0.001 degree, not 0.001 point.
   const long double steps = (static_cast<long double>(grid.max) - grid.min + 0.001L) /
                             static_cast<long double>(grid.step);
   // With 10 to 20 by 0.05 the quotient is 10.001 / 0.05 = 200.02, truncated to 200, and adding
   // the first point gives 201. The tolerance is already in the quotient, so exactly 1 is added
   // here.
   const long nbPoint = CheckedPointCount(reader, std::trunc(steps) + 1);
   ReadIntensitiesAndCommit(reader, grid.min, grid.step, nbPoint, true);
}

void PowderPattern::ImportPowderPatternILL_D1AD2B(const std::string& fileName)
{
   std::ifstream file = OpenForInput(
       fileName, "PowderPattern::ImportPowderPatternILL_D1AD2B() : Error opening file for input:");
   ImportPowderPatternILL_D1AD2B(file, fileName);
}

void PowderPattern::ImportPowderPatternILL_D1AD2B(std::istream& is, const std::string& sourceName)
{
   DebugMessage(5, "PowderPattern::ImportPowderPatternILL_D1AD2B():" << sourceName);
   PowderDataReader reader(is, "PowderPattern::ImportPowderPatternILL_D1AD2B()", sourceName);
   reader.SkipLines(3);
   // This header states the count itself and has no 2theta max, so neither the comparison of max
   // with min nor a computed count applies.
   const long announced = reader.ReadWholeNumber("the number of points");
   const long nbPoint = CheckedPointCount(reader, announced);
   reader.SkipRestOfLine();
   const REAL tthetaMin = reader.ReadNumber("2theta min");
   const REAL tthetaStep = reader.ReadNumber("the 2theta step");
   // The step does not enter the count here, but it still has to be positive for 2theta to
   // increase along the grid.
   RefuseStepNotPositive(reader, tthetaStep);
   // The rest of the line is not skipped after the step, so the intensities begin with the very
   // next word.
   ReadIntensitiesAndCommit(reader, tthetaMin, tthetaStep, nbPoint, true);
}

void PowderPattern::ImportPowderPatternXdd(const std::string& fileName)
{
   std::ifstream file = OpenForInput(
       fileName, "PowderPattern::ImportPowderPatternXdd() : Error opening file for input:");
   ImportPowderPatternXdd(file, fileName);
}

void PowderPattern::ImportPowderPatternXdd(std::istream& is, const std::string& sourceName)
{
   DebugMessage(5, "PowderPattern::ImportPowderPatternXdd():" << sourceName);
   PowderDataReader reader(is, "PowderPattern::ImportPowderPatternXdd()", sourceName);
   reader.SkipLines(1);
   const HeaderGrid grid = ReadMinStepMax(reader);
   // These three numbers are read only to move past them and their values are discarded, yet each
   // must be a number or the file is refused. The first intensity is the word after the third.
   for (int i = 1; i <= 3; ++i)
      reader.ReadNumber("header number " + std::to_string(i) + " after 2theta max");
   const long nbPoint = FullprofPointCount(reader, grid);
   ReadIntensitiesAndCommit(reader, grid.min, grid.step, nbPoint, false);
}

void PowderPattern::ImportPowderPatternSietronicsCPI(const std::string& fileName)
{
   std::ifstream file = OpenForInput(
       fileName,
       "PowderPattern::ImportPowderPatternSietronicsCPI() : Error opening file for input:");
   ImportPowderPatternSietronicsCPI(file, fileName);
}

void PowderPattern::ImportPowderPatternSietronicsCPI(std::istream& is,
                                                     const std::string& sourceName)
{
   DebugMessage(5, "PowderPattern::ImportPowderPatternSietronicsCPI():" << sourceName);
   PowderDataReader reader(is, "PowderPattern::ImportPowderPatternSietronicsCPI()", sourceName);
   reader.SkipLines(1);
   HeaderGrid grid;
   // Here max comes before the step, so ReadMinStepMax would swap the two.
   grid.min = reader.ReadNumber("2theta min");
   grid.max = reader.ReadNumber("2theta max");
   grid.step = reader.ReadNumber("the 2theta step");
   RefuseStepNotPositive(reader, grid.step);
   RefuseMaxNotAboveMin(reader, grid);
   // The intensities follow the word SCANDATA (upper case only).
   std::string word;
   // Words between the step and SCANDATA are skipped one at a time whatever they contain, numbers
   // included. Running out of words is the only other way out of the loop.
   for (;;)
   {
      if (!reader.NextWord(word))
         reader.Refuse("the input ends without the word SCANDATA before the intensities");
      if (word == "SCANDATA") break;
   }
   const long nbPoint = FullprofPointCount(reader, grid);
   // The reader now stands just behind SCANDATA, so the next word is the first intensity, on the
   // same line or a later one.
   ReadIntensitiesAndCommit(reader, grid.min, grid.step, nbPoint, false);
}

//------------------------------------------------------------------------------
// Column formats

void PowderPattern::ImportPowderPattern2ThetaObsSigma(const std::string& fileName, int nbSkip)
{
   std::ifstream file = OpenForInput(
       fileName,
       "PowderPattern::ImportPowderPattern2ThetaObsSigma():Error opening file for input:");
   ImportPowderPattern2ThetaObsSigma(file, fileName, nbSkip);
}

void PowderPattern::ImportPowderPattern2ThetaObsSigma(std::istream& is,
                                                      const std::string& sourceName, int nbSkip)
{
   DebugMessage(5, "PowderPattern::ImportPowderPattern2ThetaObsSigma():" << sourceName);
   PowderDataReader reader(is, "PowderPattern::ImportPowderPattern2ThetaObsSigma()", sourceName);
   reader.SkipLines(nbSkip);
   const ColumnRows rows = ReadColumnRows(reader, true);
   // The grid is checked before the columns are copied, and the step it returns is the one
   // committed.
   const double step = CheckColumnGrid(reader, rows);
   QuilVector<REAL> obs = ToQuilVector(rows.obs);
   QuilVector<REAL> sigma = ToQuilVector(rows.sigma);
   // Only the first angle and the mean step are kept. The angles of the other rows are dropped,
   // and each intensity belongs from now on to its regular grid point.
   CommitImportedPattern(rows.twoTheta.front(), step, obs, &sigma);
}

void PowderPattern::ImportPowderPattern2ThetaObs(const std::string& fileName, int nbSkip)
{
   std::ifstream file = OpenForInput(
       fileName, "PowderPattern::ImportPowderPattern2ThetaObs():Error opening file for input:");
   ImportPowderPattern2ThetaObs(file, fileName, nbSkip);
}

void PowderPattern::ImportPowderPattern2ThetaObs(std::istream& is, const std::string& sourceName,
                                                 int nbSkip)
{
   DebugMessage(5, "PowderPattern::ImportPowderPattern2ThetaObs():" << sourceName);
   PowderDataReader reader(is, "PowderPattern::ImportPowderPattern2ThetaObs()", sourceName);
   reader.SkipLines(nbSkip);
   // The file must have two columns only. Rows "10 100 5" and "10.05 120 6" would be read as the
   // pairs 10 100 and 5 10.05, and refused because 5 is not above 10.
   const ColumnRows rows = ReadColumnRows(reader, false);
   const double step = CheckColumnGrid(reader, rows);
   QuilVector<REAL> obs = ToQuilVector(rows.obs);
   CommitImportedPattern(rows.twoTheta.front(), step, obs, nullptr);
}

//------------------------------------------------------------------------------
// New observed intensities, and the text table

void PowderPattern::SetPowderPatternObs(const QuilVector<REAL>& obs)
{
   DebugMessage(5, "PowderPattern::SetPowderPatternObs()");
   // The new intensities are laid on the existing grid, so their number has to match it. The test
   // precedes the first assignment, and a wrong length leaves the pattern as it was.
   if (obs.elementCount() != static_cast<long>(mNbPoint))
   {
      ConsoleLine() << obs.elementCount() << " " << mNbPoint << " " << this;
      throw QuilmoreException("PowderPattern::SetPowderPatternObs(vect): The supplied vector of "
                              "observed intensities does not have the expected number of "
                              "points!");
   }
   mPowderPatternObs = obs;
   mPowderPatternObsSigma.resize(obs.elementCount());
   mPowderPatternWeight.resize(obs.elementCount());
   // Uncertainties that came with an earlier import are replaced here by values derived from the
   // new intensities; the weights follow from them, hence the order.
   SetSigmaToSqrtIobs();
   SetWeightToInvSigmaSq(0.001f);
   mClockIntegratedFactorsPrep.Reset();
   InformUserOfGrid("Changed");
}

void PowderPattern::PrintObsCalcData(std::ostream& os) const
{
   DebugMessage(5, "PowderPattern::PrintObsCalcData()");
   const long nbPoint = static_cast<long>(mNbPoint);
   // Every column padded with 0 to one value per point: the calculated
   // pattern is empty before its first computation.
   auto padded = [nbPoint](const QuilVector<REAL>& values)
   {
      QuilVector<REAL> column(nbPoint);
      // Filled with 0 first, because the copy below covers only the values that exist.
      column = 0;
      // The smaller count keeps the copy within both vectors: a shorter one leaves zeros at the
      // end, a longer one is cut at nbPoint.
      const long nbValue = std::min(nbPoint, values.elementCount());
      std::copy(values.rawData(), values.rawData() + nbValue, column.rawData());
      return column;
   };
   QuilVector<REAL> twoTheta(nbPoint);
   // Each angle is computed from the index rather than by repeated addition, so rounding does not
   // grow along the table.
   for (long i = 0; i < nbPoint; ++i)
      twoTheta(i) = (m2ThetaMin + static_cast<REAL>(i) * m2ThetaStep) * 57.29578f;
   const QuilVector<REAL> obs = padded(mPowderPatternObs);
   const QuilVector<REAL> sigma = padded(mPowderPatternObsSigma);
   const QuilVector<REAL> calc = padded(mPowderPatternCalc);
   const QuilVector<REAL> weight = padded(mPowderPatternWeight);
   os << "PowderPattern : " << mName << "\n";
   os << "      2Theta      Obs          Sigma        Calc        Weight\n";
   os << FormatVertVector<REAL>(twoTheta, obs, sigma, calc, weight, 12, 4);
}
} // namespace Quilmore
