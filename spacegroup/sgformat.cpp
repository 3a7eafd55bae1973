/*
 * Turns integer fractions and scaled rotation-translation matrices into text. RowText joins signed
 * terms made with FractionText and AppendSigned, and both public functions hand the finished
 * string to CopyOut, which checks its length before anything is written to the buffer. When the
 * caller passes no buffer, the result lives in a thread-local one that the next such call of the
 * same function on that thread overwrites.
 */
#include "spacegroup/sgformat.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "spacegroup/sgerror.h"
#include "spacegroup/sgmath.h"

namespace Quilmore
{
namespace
{
// Per-thread buffers: the optimiser's worker may format while the GUI
// thread does.
constexpr int fractionBufferSize = 40;
constexpr int xyzBufferSize = 80;

std::string FractionText(int n, int d, bool decimal)
{
   if (decimal)
   {
      char digits[32];
      const double value = static_cast<double>(n) / d;
      const std::to_chars_result written =
          std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::general, 6);
      // 6/12 arrives here as "0.5" and leaves as ".5"; zero has no point and stays "0".
      std::string text(digits, written.ptr);
      if (text.rfind("0.", 0) == 0)
         text.erase(0, 1);
      else if (text.rfind("-0.", 0) == 0)
         text.erase(1, 1);
      return text;
   }
   // 8/12 reduces to "2/3" and 12/12 to plain "1". The sign is moved to the numerator, so the text
   // never has a negative denominator.
   const int gcd = SgGcd(n, d);
   long long numerator = n / gcd;
   long long denominator = d / gcd;
   if (denominator < 0)
   {
      numerator = -numerator;
      denominator = -denominator;
   }
   if (denominator == 1) return std::to_string(numerator);
   return std::to_string(numerator) + "/" + std::to_string(denominator);
}

const char* CopyOut(const std::string& text, char* buffer, int bufferSize,
                    const char* overflowMessage)
{
   // A text as long as the buffer is already too long, because the terminating null needs a place
   // too.
   if (bufferSize <= 0 || static_cast<int>(text.size()) >= bufferSize)
   {
      SgSetError(overflowMessage);
      return nullptr;
   }
   std::memcpy(buffer, text.c_str(), text.size() + 1);
   return buffer;
}

void AppendSigned(std::string& row, bool negative, const std::string& magnitude)
{
   if (negative)
      row += "-";
   else if (!row.empty())
      row += "+";
   row += magnitude;
}

// With bases 12 and 72, R = {-12, 12, 0} and T = 24 give "-x+y+1/3", or "1/3-x+y" with the
// translation first. A coefficient of 6 is written as "1/2*x".
std::string RowText(const int R[3], int T, int rotBase, int transBase, const char* letters,
                    bool translationFirst, bool decimal)
{
   std::string row;
   const bool hasTranslation = T != 0;
   if (hasTranslation && translationFirst)
      AppendSigned(row, T < 0, FractionText(std::abs(T), transBase, decimal));
   for (int k = 0; k < 3; k++)
   {
      if (R[k] == 0) continue;
      std::string term;
      if (std::abs(R[k]) != rotBase) term = FractionText(std::abs(R[k]), rotBase, decimal) + "*";
      term += letters[k];
      AppendSigned(row, R[k] < 0, term);
   }
   if (hasTranslation && !translationFirst)
      AppendSigned(row, T < 0, FractionText(std::abs(T), transBase, decimal));
   return row.empty() ? "0" : row;
}
} // namespace

const char* FormatFraction(int n, int d, bool decimal, char* buffer, int bufferSize)
{
   thread_local char ownBuffer[fractionBufferSize];
   if (!buffer)
   {
      buffer = ownBuffer;
      bufferSize = fractionBufferSize;
   }
   // Returns null without storing an error text, unlike a result that does not fit.
   if (d == 0) return nullptr;
   return CopyOut(FractionText(n, d, decimal), buffer, bufferSize,
                  "Internal Error: FormatFraction(): Buffer too small");
}

const char* RTMx2XYZ(const int R[9], const int T[3], int rotBase, int transBase, bool upperCase,
                     bool translationFirst, bool decimal, char* buffer, int bufferSize)
{
   thread_local char ownBuffer[xyzBufferSize];
   if (!buffer)
   {
      buffer = ownBuffer;
      bufferSize = xyzBufferSize;
   }
   if (rotBase == 0 || transBase == 0) return nullptr;
   const char* letters = upperCase ? "XYZ" : "xyz";
   std::string text;
   for (int row = 0; row < 3; row++)
   {
      if (row > 0) text += ",";
      text += RowText(R + 3 * row, T[row], rotBase, transBase, letters, translationFirst, decimal);
   }
   return CopyOut(text, buffer, bufferSize, "Internal Error: RTMx2XYZ(): BufferXYZ too small");
}
} // namespace Quilmore
