#include "spacegroup/AtomicData.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace Quilmore
{
namespace
{
// Characters of the normalised label each table compares: the element
// table and the neutron table key on the element symbol alone.
constexpr unsigned int kElementLabelChars = 2;
constexpr unsigned int kFormFactorLabelChars = 5;
constexpr unsigned int kRadiusLabelChars = 4;
constexpr unsigned int kNeutronLabelChars = 2;
constexpr unsigned int kAnomalousLabelChars = 4;

bool IsBlank(char c)
{
   return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c)
{
   return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
bool IsLetter(char c)
{
   return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool IsSign(char c)
{
   return c == '+' || c == '-';
}
char Upper(char c)
{
   return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Number of leading characters of the normalised label equal to the row
// label upper-cased; exactMatch tells whether both ended together.
unsigned int MatchLength(const std::string& normalised, const char* rowLabel, bool& exactMatch)
{
   unsigned int length = 0;
   while (length < normalised.size() && rowLabel[length] != '\0' &&
          normalised[length] == Upper(rowLabel[length]))
      ++length;
   exactMatch = (length == normalised.size() && rowLabel[length] == '\0');
   return length;
}

// Length with which a non-exact match competes: a one-letter match of a
// two-letter symbol ("Cx" against "Ca") and, except for the element table,
// a match ending on a digit of the row label ("Fe3+" against "Fe2+") count
// as no match.
unsigned int CandidateLength(unsigned int length, const char* rowLabel, bool digitRule)
{
   if (length == 1 && IsLetter(rowLabel[1])) return 0;
   if (digitRule && length > 0 && IsDigit(rowLabel[length - 1])) return 0;
   return length;
}

template <class Row> bool IsAllZero(const Row& row)
{
   if (row.c != 0.f) return false;
   for (float a : row.a)
      if (a != 0.f) return false;
   for (float b : row.b)
      if (b != 0.f) return false;
   return true;
}

template <class Row> bool RefusesExactMatch(const Row&)
{
   return false;
}
bool RefusesExactMatch(const AtomDataGauss4Row& row)
{
   return IsAllZero(row);
}
bool RefusesExactMatch(const AtomDataGauss5Row& row)
{
   return IsAllZero(row);
}

const char* RowLabel(const AtomDataElementRow& row)
{
   return row.symbol;
}
template <class Row> const char* RowLabel(const Row& row)
{
   return row.label;
}

template <class Row>
const Row* FindRow(const Row* table, const std::string& normalised, int strict, bool digitRule)
{
   if (normalised.empty()) return nullptr;
   const Row* best = nullptr;
   unsigned int bestLength = 0;
   for (const Row* row = table; RowLabel(*row) != nullptr; ++row)
   {
      bool exactMatch = false;
      const unsigned int length = MatchLength(normalised, RowLabel(*row), exactMatch);
      if (exactMatch) return RefusesExactMatch(*row) ? nullptr : row;
      const unsigned int candidate = CandidateLength(length, RowLabel(*row), digitRule);
      if (candidate > bestLength)
      {
         best = row;
         bestLength = candidate;
      }
   }
   return strict ? nullptr : best;
}

template <class Row>
const Row* FindRow(const Row* table, const char* label, unsigned int maxChars, int strict,
                   bool digitRule = true)
{
   return FindRow(table, AtomDataNormaliseLabel(label, maxChars, strict), strict, digitRule);
}

float Interpolate(float energy, float energyLow, float valueLow, float energyHigh, float valueHigh)
{
   if (valueLow == kAtomDataNoValue || valueHigh == kAtomDataNoValue) return kAtomDataNoValue;
   return valueLow + (valueHigh - valueLow) * (energy - energyLow) / (energyHigh - energyLow);
}

bool IsAnomalousRowOfElement(const AtomDataAnomalousRow& row, const AtomDataElementRow& element)
{
   // Deuterium has the electrons of hydrogen.
   const char* symbol = (std::strcmp(element.symbol, "D") == 0) ? "H" : element.symbol;
   return std::strcmp(row.label, symbol) == 0;
}

template <unsigned int N>
float GaussValue(const float (&a)[N], const float (&b)[N], float c, float sinThetaOverLambdaSquared)
{
   float value = c;
   for (unsigned int i = 0; i < N; ++i)
      value += a[i] * std::exp(-b[i] * sinThetaOverLambdaSquared);
   return value;
}
} // namespace

std::string AtomDataNormaliseLabel(const char* label, unsigned int maxChars, int strict)
{
   std::string normalised;
   if (label == nullptr) return normalised;
   const char* next = label;
   while (*next != '\0' && IsBlank(*next))
      ++next;
   char heldDigit = '\0';
   while (normalised.size() < maxChars && *next != '\0' && !IsBlank(*next))
   {
      const char c = *next;
      if (IsDigit(c))
      {
         if (heldDigit != '\0') break; // a second digit ends the label
         heldDigit = c;
         ++next;
      }
      else if (IsSign(c))
      {
         if (normalised.size() + 2 <= maxChars) normalised += (heldDigit != '\0') ? heldDigit : '1';
         normalised += c;
         ++next;
         break;
      }
      else
      {
         if (heldDigit != '\0') break; // a letter after the charge digit ends the label
         normalised += Upper(c);
         ++next;
      }
   }
   if (strict && *next != '\0' && !IsBlank(*next)) normalised.clear();
   return normalised;
}

const AtomDataElementRow* AtomDataFindElement(const char* label, int strict)
{
   return FindRow(gAtomDataElements, label, kElementLabelChars, strict, false);
}

const AtomDataGauss4Row* AtomDataFindGauss4(const char* label, int strict)
{
   return FindRow(gAtomDataGauss4, label, kFormFactorLabelChars, strict);
}

const AtomDataGauss5Row* AtomDataFindGauss5(const char* label, int strict)
{
   return FindRow(gAtomDataGauss5, label, kFormFactorLabelChars, strict);
}

const AtomDataRadiusRow* AtomDataFindRadius(const char* label, int strict)
{
   return FindRow(gAtomDataRadii, label, kRadiusLabelChars, strict);
}

const AtomDataNeutronRow* AtomDataFindNeutron(const char* label, int strict)
{
   return FindRow(gAtomDataNeutron, label, kNeutronLabelChars, strict);
}

const AtomDataAnomalousRow* AtomDataFindAnomalous(const char* label, int strict)
{
   std::string normalised = AtomDataNormaliseLabel(label, kAnomalousLabelChars, strict);
   // Deuterium has the electrons of hydrogen.
   if (normalised == "D") normalised = "H";
   return FindRow(gAtomDataAnomalous, normalised, strict, true);
}

const AtomDataTubeRow* AtomDataFindTubeWavelength(const char* name)
{
   if (name == nullptr) return nullptr;
   for (const AtomDataTubeRow* row = gAtomDataTubes; row->label != nullptr; ++row)
   {
      const char* a = row->label;
      const char* b = name;
      while (*a != '\0' && *b != '\0' && Upper(*a) == Upper(*b))
      {
         ++a;
         ++b;
      }
      if (*a == '\0' && *b == '\0') return row;
   }
   return nullptr;
}

void AtomDataAnomalousAt(const char* label, float energy, float& fPrime, float& fSecond)
{
   fPrime = kAtomDataNoValue;
   fSecond = kAtomDataNoValue;
   const AtomDataAnomalousRow* row = AtomDataFindAnomalous(label, 0);
   const AtomDataElementRow* element = AtomDataFindElement(label, 0);
   if (row == nullptr || element == nullptr || row->points[0].energy <= 0.f) return;
   // f' = f1 - Z only makes sense when both rows are of one element: the
   // prefix rule would give "Np" the factors of N and subtract Z = 93.
   if (!IsAnomalousRowOfElement(*row, *element)) return;
   // The first interval also extrapolates energies below the first point.
   const AtomDataAnomalousPoint* low = row->points;
   const AtomDataAnomalousPoint* high = low + 1;
   while (high->energy > 0.1f && high->energy < energy)
   {
      ++low;
      ++high;
   }
   if (high->energy <= 0.1f) return; // above the last point
   const float f1 = Interpolate(energy, low->energy, low->f1, high->energy, high->f1);
   if (f1 != kAtomDataNoValue) fPrime = f1 - static_cast<float>(element->atomicNumber);
   fSecond = Interpolate(energy, low->energy, low->f2, high->energy, high->f2);
}

float AtomDataGauss4Value(const AtomDataGauss4Row& row, float sinThetaOverLambdaSquared)
{
   return GaussValue(row.a, row.b, row.c, sinThetaOverLambdaSquared);
}

float AtomDataGauss5Value(const AtomDataGauss5Row& row, float sinThetaOverLambdaSquared)
{
   return GaussValue(row.a, row.b, row.c, sinThetaOverLambdaSquared);
}
} // namespace Quilmore
