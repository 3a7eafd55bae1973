// Text input and output of DiffractionDataSingleCrystal: the two reflection-list
// importers, the console tables and the file of observed and calculated
// intensities.
#include "diffraction/DiffractionDataSingleCrystal.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "foundations/Debug.h"
#include "foundations/JoxStreamFormat.h"
#include "foundations/QuilmoreException.h"
#include "foundations/SafeFileWrite.h"
#include "model/Crystal.h"

namespace Quilmore
{
namespace
{
// Tables multiply a copy of the angles by this, so the stored ones stay in radians: 0.5 prints as
// about 28.65.
constexpr REAL kDegreesPerRadian = 57.29578f;
// Miller indices of a data file must be whole numbers within this.
constexpr double kMaxAbsImportedIndex = 1000;
// Longest piece of a refused token quoted in a message.
constexpr size_t kMaxQuotedTokenLength = 40;

// Blank-separated tokens of a text, read line by line so that a message can
// name the line of a token. A row of numbers may run over several lines.
class TokenReader
{
public:
   explicit TokenReader(std::istream& is) : mStream(is), mLineNumber(0), mPosition(0) {}
   // The next token, or false at the end of the text.
   bool Next(std::string_view& token)
   {
      // Each pass either returns a token of the current line or loads the next line. Empty and
      // all-blank lines just cause another pass.
      for (;;)
      {
         while (mPosition < mLine.size() && IsBlank(mLine[mPosition]))
            ++mPosition;
         if (mPosition < mLine.size())
         {
            const size_t start = mPosition;
            while (mPosition < mLine.size() && !IsBlank(mLine[mPosition]))
               ++mPosition;
            // The view points into mLine, so it holds only until the next call of Next or SkipLine
            // overwrites that buffer. Parse or quote a token before asking for another.
            token = std::string_view(mLine).substr(start, mPosition - start);
            return true;
         }
         // A last line without a newline is still delivered. The line number grows only after a
         // successful read, so at the end of the text it names the last line that exists.
         if (!std::getline(mStream, mLine)) return false;
         ++mLineNumber;
         mPosition = 0;
      }
   }
   // Skips one whole line, whatever its length; false at the end of the text.
   bool SkipLine()
   {
      if (!std::getline(mStream, mLine)) return false;
      ++mLineNumber;
      // Marks the skipped line as used up. With position 0 instead, Next would hand out the header
      // text as data.
      mPosition = mLine.size();
      return true;
   }
   long GetLineNumber() const { return mLineNumber; }

private:
   static bool IsBlank(char c)
   {
      // Counting '\r' as blank lets files with Windows line endings parse: the last token of a
      // line is "12", not "12\r".
      return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
   }
   std::istream& mStream;
   std::string mLine;
   long mLineNumber;
   size_t mPosition;
};

// The number a whole token spells (a leading '+' allowed), read without the
// locale; false when it is no number or beyond double range.
bool ParseWholeToken(std::string_view token, double& value)
{
   // std::from_chars takes a leading minus but no plus, so one plus is dropped here. "+5" reads as
   // 5, while "+", "++5" and "+-5" keep their plus and are refused.
   if (token.size() > 1 && token[0] == '+' && token[1] != '-' && token[1] != '+')
      token.remove_prefix(1);
   const char* end = token.data() + token.size();
   const std::from_chars_result result =
       std::from_chars(token.data(), end, value, std::chars_format::general);
   // The end test refuses tokens that only begin with a number: "12abc" stops at 'a' and "1,5" at
   // the comma. "inf" and "nan" do pass, which is why the callers test for finite values.
   return result.ec == std::errc() && result.ptr == end;
}

std::string Quoted(std::string_view token)
{
   std::string text(token.substr(0, kMaxQuotedTokenLength));
   if (token.size() > kMaxQuotedTokenLength) text += "...";
   return "\"" + text + "\"";
}

// The reflection rows of a file, read and checked, before anything changes.
struct ImportedRows
{
   // All filled columns have one entry per row, in file order. sigma stays empty when the rows
   // were read without it.
   QuilVector<long> h, k, l;
   QuilVector<REAL> iobs, sigma;
};

// Turns the token stream into checked columns. Every problem ends in Refuse, which throws, so a
// caller that gets rows back has a complete set. The stream and the source name are held by
// reference and must outlive the parser.
class ReflectionRowParser
{
public:
   ReflectionRowParser(std::istream& is, const char* operation, const std::string& sourceName)
       : mReader(is), mOperation(operation), mSourceName(sourceName)
   {
   }

   // Call before ReadRows, which carries on at the line after the last one skipped. Skipped lines
   // count in the line numbers of later messages, so these match the file as an editor shows it.
   void SkipHeaderLines(long nbHeaderLines)
   {
      for (long i = 0; i < nbHeaderLines; ++i)
         if (!mReader.SkipLine())
            Refuse("the file ends within its " + std::to_string(nbHeaderLines) + " header lines");
   }

   // nbRefl rows of h k l Iobs (and sigma).
   ImportedRows ReadRows(long nbRefl, bool withSigma)
   {
      // The rows grow as they are read: a huge announced count in a short
      // file costs nothing.
      std::vector<long> h, k, l;
      std::vector<REAL> iobs, sigma;
      // Rows count from 1 for the messages. Reading stops after row nbRefl, and whatever follows
      // in the text is neither read nor checked.
      for (long row = 1; row <= nbRefl; ++row)
      {
         // Set before the first token of the row is read, because the messages of NextToken and
         // RefuseToken quote them.
         mRow = row;
         mNbRefl = nbRefl;
         // The order of these calls is the column order of the file. Line ends do not separate
         // rows, so each row must supply exactly its 4 or 5 numbers: after a short row "1 0 0",
         // the next line's first number would be taken as Iobs.
         h.push_back(ReadIndex("h"));
         k.push_back(ReadIndex("k"));
         l.push_back(ReadIndex("l"));
         iobs.push_back(ReadValue("Iobs"));
         if (withSigma) sigma.push_back(ReadValue("sigma"));
      }
      ImportedRows rows;
      rows.h = ToVector(h);
      rows.k = ToVector(k);
      rows.l = ToVector(l);
      rows.iobs = ToVector(iobs);
      if (withSigma) rows.sigma = ToVector(sigma);
      return rows;
   }

private:
   template <class T> static QuilVector<T> ToVector(const std::vector<T>& values)
   {
      QuilVector<T> vector(static_cast<long>(values.size()));
      std::copy(values.begin(), values.end(), vector.rawData());
      return vector;
   }

   // Returns only when there is a token, since Refuse throws at the end of the text. The readers
   // therefore need no check for an empty result.
   std::string_view NextToken(const char* what)
   {
      std::string_view token;
      if (!mReader.Next(token))
         Refuse("the file ends at reflection row " + std::to_string(mRow) + " of " +
                std::to_string(mNbRefl) + " (no " + what + ", after line " +
                std::to_string(mReader.GetLineNumber()) + ")");
      return token;
   }

   // The index is parsed as a floating-point number and then tested for being whole, so "3.0" and
   // "1e1" are accepted as 3 and 10 while "2.5" is refused.
   long ReadIndex(const char* what)
   {
      const std::string_view token = NextToken(what);
      double value = 0;
      if (!ParseWholeToken(token, value) || !std::isfinite(value))
         RefuseToken(what, "is not a number", token);
      if (value != std::floor(value) || std::fabs(value) > kMaxAbsImportedIndex)
         RefuseToken(what, "is not a whole number within +-1000", token);
      // Exact, because the value is known to be whole and at most 1000 in size.
      return static_cast<long>(value);
   }

   REAL ReadValue(const char* what)
   {
      const std::string_view token = NextToken(what);
      double value = 0;
      if (!ParseWholeToken(token, value)) RefuseToken(what, "is not a number", token);
      // The range is tested while the value is still a double. 1e39 is a valid double but exceeds
      // the largest float, about 3.4e38, so it must be refused before the conversion below.
      if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
         RefuseToken(what, "is not a finite single-precision number", token);
      return static_cast<REAL>(value);
   }

   // Being [[noreturn]], this lets the readers use the value right after their checks without an
   // else branch.
   [[noreturn]] void RefuseToken(const char* what, const char* problem, std::string_view token)
   {
      Refuse("reflection row " + std::to_string(mRow) + " (line " +
             std::to_string(mReader.GetLineNumber()) + "): " + what + " " + Quoted(token) + " " +
             problem);
   }

   [[noreturn]] void Refuse(const std::string& problem)
   {
      throw QuilmoreException(std::string(mOperation) + " : " + mSourceName + ": " + problem);
   }

   TokenReader mReader;
   const char* mOperation;
   const std::string& mSourceName;
   long mRow = 0;
   long mNbRefl = 0;
};

// The weight of a reflection from its uncertainty u (sigma, or Iobs for
// Poisson counts): 1/u^p above a floor, else 1/floor^p; 1 for all when
// every u is 0 (no finite weight exists then).
QuilVector<REAL> FlooredInverseWeights(const QuilVector<REAL>& uncertainty, double relativeFloor,
                                       int power)
{
   const long n = uncertainty.elementCount();
   double largest = 0;
   // Absolute values are used throughout, so a negative Iobs weighs the same as a positive one of
   // equal size.
   for (long i = 0; i < n; ++i)
      largest = std::max(largest, std::fabs(double(uncertainty(i))));
   // The floor keeps tiny uncertainties from dominating. For sigmas 0, 2 and 10 with relative
   // floor 1e-3 and power 2, the floor is 0.01 and the weights are 10000, 0.25 and 0.01.
   const double floor = relativeFloor * largest;
   QuilVector<REAL> weight(n);
   for (long i = 0; i < n; ++i)
   {
      // True only when the largest value is 0, which would make every division below a division by
      // 0.
      if (!(floor > 0))
      {
         weight(i) = 1;
         continue;
      }
      // For Iobs 100, 0 and -25 with relative floor 1e-6 and power 1, u becomes 100, 0.0001 and
      // 25, giving weights 0.01, 10000 and 0.04.
      const double u = std::max(std::fabs(double(uncertainty(i))), floor);
      const double w = power == 1 ? 1 / u : 1 / (u * u);
      // Capped before narrowing: if all uncertainties are near 1e-25, 1/u^2 is about 1e50, which a
      // float cannot hold.
      weight(i) = static_cast<REAL>(std::min(w, double(FLT_MAX)));
   }
   return weight;
}

void WriteConsoleTable(const std::ostringstream& text)
{
   WriteConsoleText(text.str());
}

// A new stream takes the global locale, which may use a decimal comma or group digits. The classic
// locale keeps the tables the same everywhere.
std::ostringstream ConsoleStream()
{
   std::ostringstream os;
   os.imbue(std::locale::classic());
   return os;
}
} // namespace

// ---------------------------------------------------------------------------
// Import
// ---------------------------------------------------------------------------
void DiffractionDataSingleCrystal::CheckReadyForImport(const char* operation,
                                                       const std::string& sourceName) const
{
   // The list is sorted by s at the end: that needs the crystal's cell and
   // the wavelength, checked before anything changes.
   if (mpCrystal == nullptr)
      throw QuilmoreException(std::string(operation) + " : " + sourceName + ": " + mName +
                              " has no crystal to compute sin(theta)/lambda with");
   // Written as a negated comparison so that a NaN wavelength is refused as well as 0 and negative
   // ones.
   if (!(mRadiation.GetWavelength()(0) > 0))
      throw QuilmoreException(std::string(operation) + " : " + sourceName + ": " + mName +
                              " has no positive wavelength");
   // The result is not used. Calling it here means that an exception from it arrives before the
   // reflections are replaced.
   mpCrystal->GetBMatrix();
}

namespace
{
// Throws for a count of 0 or less and simply returns for a positive one.
void RefuseCount(const char* operation, const std::string& sourceName, long nbRefl)
{
   if (nbRefl <= 0)
      throw QuilmoreException(std::string(operation) + " : " + sourceName + ": " +
                              std::to_string(nbRefl) + " reflections to import (at least 1)");
}

// The file of an import, open; or QuilmoreException in the importer's words.
std::ifstream OpenImportFile(const char* operation, const std::string& fileName, long nbRefl)
{
   // The count is tested before the file is touched. The stream importers test it again, since
   // they can be called directly.
   RefuseCount(operation, fileName, nbRefl);
   WriteConsoleLine("inputing reflections from file : " + fileName);
   std::ifstream file(fileName);
   if (!file)
      throw QuilmoreException(std::string(operation) +
                              " : Error opening file for input:" + fileName);
   return file;
}

// The format must contain exactly one %ld, for nbRefl. Text beyond 99 characters is cut off.
void ReportImport(const char* format, long nbRefl)
{
   char message[100];
   std::snprintf(message, sizeof message, format, nbRefl);
   gInformUser(message);
   WriteConsoleLine("Finished storing data...");
}
} // namespace

void DiffractionDataSingleCrystal::ImportHklIobs(const std::string& fileName, long nbRefl)
{
   std::ifstream file =
       OpenImportFile("DiffractionDataSingleCrystal::ImportHklIobs()", fileName, nbRefl);
   // The stream version does all the work. The file name goes along as the source name, so
   // messages about rows name the file.
   ImportHklIobs(file, fileName, nbRefl);
}

void DiffractionDataSingleCrystal::ImportHklIobs(std::istream& is, const std::string& sourceName,
                                                 long nbRefl)
{
   const char* operation = "DiffractionDataSingleCrystal::ImportHklIobs()";
   RefuseCount(operation, sourceName, nbRefl);
   CheckReadyForImport(operation, sourceName);
   WriteConsoleLine("Number of reflections to import : " + std::to_string(nbRefl));
   ReflectionRowParser parser(is, operation, sourceName);
   // Last step that can refuse the text. If it throws, the data set still has its former
   // reflections, because nothing is stored until all rows are in.
   const ImportedRows rows = parser.ReadRows(nbRefl, false);
   WriteConsoleLine("Finished reading data>");
   // The absolute value gives negative intensities a sigma too: Iobs -25 gets 5.
   QuilVector<REAL> sigma(nbRefl);
   for (long i = 0; i < nbRefl; ++i)
      sigma(i) = std::sqrt(std::fabs(rows.iobs(i)));
   // Counting statistics: the weight 1/sigma^2 = 1/|Iobs|.
   const QuilVector<REAL> weight = FlooredInverseWeights(rows.iobs, 1e-6, 1);
   StoreObservedReflections(rows.h, rows.k, rows.l, rows.iobs, sigma, weight);
   // Must come after the store: until now the columns are in file order, and the sort moves the
   // observed values along with their reflections.
   SortReflectionByTheta(-1);
   ReportImport("Imported HKLIobs, with %ld reflections", nbRefl);
}

void DiffractionDataSingleCrystal::ImportHklIobsSigma(const std::string& fileName, long nbRefl,
                                                      long nbHeaderLines)
{
   std::ifstream file =
       OpenImportFile("DiffractionDataSingleCrystal::ImportHklIobsSigma()", fileName, nbRefl);
   ImportHklIobsSigma(file, fileName, nbRefl, nbHeaderLines);
}

void DiffractionDataSingleCrystal::ImportHklIobsSigma(std::istream& is,
                                                      const std::string& sourceName, long nbRefl,
                                                      long nbHeaderLines)
{
   const char* operation = "DiffractionDataSingleCrystal::ImportHklIobsSigma()";
   RefuseCount(operation, sourceName, nbRefl);
   // Zero is allowed and means that the rows start on the first line.
   if (nbHeaderLines < 0)
      throw QuilmoreException(std::string(operation) + " : " + sourceName + ": " +
                              std::to_string(nbHeaderLines) + " header lines to skip");
   CheckReadyForImport(operation, sourceName);
   WriteConsoleLine("Number of reflections to import : " + std::to_string(nbRefl));
   ReflectionRowParser parser(is, operation, sourceName);
   parser.SkipHeaderLines(nbHeaderLines);
   const ImportedRows rows = parser.ReadRows(nbRefl, true);
   WriteConsoleLine("Finished reading data>");
   // Small sigmas get the weight of the floor here, whereas SetWeightToInvSigmaSq gives
   // reflections below its limit the weight 0.
   const QuilVector<REAL> weight = FlooredInverseWeights(rows.sigma, 1e-3, 2);
   StoreObservedReflections(rows.h, rows.k, rows.l, rows.iobs, rows.sigma, weight);
   SortReflectionByTheta(-1);
   ReportImport("Imported HKLIobsSigma, with %ld reflections", nbRefl);
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------
void DiffractionDataSingleCrystal::PrintObsData() const
{
   CalcSinThetaLambda();
   std::ostringstream os = ConsoleStream();
   os << "DiffractionData : " << mName << std::endl;
   os << "Number of observed reflections : " << mNbRefl << std::endl;
   os << "       H        K        L     Iobs        Sigma       sin(theta)/lambda)" << std::endl;
   // The lengths of the six columns come first, one per line, in the order in which the table
   // shows them.
   os << mH.elementCount() << std::endl
      << mK.elementCount() << std::endl
      << mL.elementCount() << std::endl
      << mIobs.elementCount() << std::endl
      << mSigma.elementCount() << std::endl
      << mSinThetaLambda.elementCount() << std::endl;
   os << FormatVertVectorHKLFloats<REAL>(mH, mK, mL, mIobs, mSigma, mSinThetaLambda, 12, 4);
   WriteConsoleTable(os);
}

void DiffractionDataSingleCrystal::PrintObsCalcData() const
{
   // Has to run before the table is built, which reads mIcalc directly.
   CalcIcalc();
   QuilVector<REAL> thetaDegrees(mTheta);
   thetaDegrees *= kDegreesPerRadian;
   const QuilVector<REAL> multiplicity = FloatCopy(mMultiplicity);
   std::ostringstream os = ConsoleStream();
   os << "DiffractionData : " << mName << std::endl;
   os << " Scale Factor : " << mScaleFactor << std::endl;
   os << "Number of observed reflections : " << mNbRefl << std::endl;
   os << "       H        K        L     Iobs        Sigma       Icalc  "
      << "      multiplicity     Theta      SiThSL       Re(F)     Im(F)    Weight" << std::endl;
   // The order of the arguments must match the headings written above, as nothing else ties a
   // column to its title.
   os << FormatVertVectorHKLFloats<REAL>(mH, mK, mL, mIobs, mSigma, mIcalc, multiplicity,
                                         thetaDegrees, mSinThetaLambda, mFhklCalcReal,
                                         mFhklCalcImag, mWeight, 12, 4);
   WriteConsoleTable(os);
}

void DiffractionDataSingleCrystal::SaveHKLIobsIcalc(const std::string& fileName)
{
   DebugMessage(5, "DiffractionDataSingleCrystal::SaveHKLIobsIcalc");
   // Called for its calculation; the returned reference is not needed. Doing it before
   // SafeFileWrite means that a failing calculation throws before any writing starts.
   GetIcalc();
   const std::string failure =
       SafeFileWrite(fileName,
                     [this](std::ostream& os)
                     {
                        QuilVector<REAL> thetaDegrees(mTheta);
                        thetaDegrees *= kDegreesPerRadian;
                        // Without observed data the Iobs column is left out, so a row has 8
                        // columns instead of 9. A program reading the file can tell the two
                        // layouts apart by the heading line.
                        if (mHasObservedData)
                        {
                           os << "#    H        K        L      Iobs   Icalc    theta"
                              << " sin(theta)/lambda  Re(F)   Im(F)" << std::endl;
                           os << FormatVertVectorHKLFloats<REAL>(
                               mH, mK, mL, mIobs, mIcalc, thetaDegrees, mSinThetaLambda,
                               mFhklCalcReal, mFhklCalcImag, 12, 4);
                        }
                        else
                        {
                           os << "#    H        K        L      Icalc    theta  sin(theta)/lambda"
                              << "  Re(F)   Im(F)" << std::endl;
                           os << FormatVertVectorHKLFloats<REAL>(mH, mK, mL, mIcalc, thetaDegrees,
                                                                 mSinThetaLambda, mFhklCalcReal,
                                                                 mFhklCalcImag, 12, 4);
                        }
                     });
   // An empty string means success; otherwise the text gives the reason, which is passed on in the
   // exception.
   if (!failure.empty())
      throw QuilmoreException("DiffractionDataSingleCrystal::SaveHKLIobsIcalc(): cannot save \"" +
                              fileName + "\": " + failure);
   DebugMessage(3, "DiffractionDataSingleCrystal::SaveHKLIobsIcalc:End");
}
} // namespace Quilmore
