// Fenske-Hall Z-matrix text: an optional title line, the number of atoms,
// then one line per atom with its element, its reference atoms (numbered
// from 1) and its bond length (Angstrom), bond angle and dihedral angle
// (degrees).
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/ConsoleLine.h"
#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZScatterer.h"
#include "spacegroup/AtomicData.h"

namespace Quilmore
{
// "X" is the usual mark of a dummy atom in Z-matrices and no element.
const char* const ZScatterer::FenskeHallDummySymbol = "X";

namespace
{
const double kDegreeToRadian = 0.017453292519943295;
const double kRadianToDegree = 57.29577951308232;
// No bond is longer than this (Angstrom, larger than any cell): a longer
// one is a broken file, and lengths near the REAL range would put rows at
// infinite coordinates.
const REAL kLongestBondLength = 1000;
// Longest piece of a bad line quoted in an error message.
const std::size_t kQuotedLineLength = 80;

// One atom line as read: references numbered from 1, angles in degrees.
struct FenskeHallRow
{
   std::string symbol;
   long bondAtom = 0;
   REAL bondLength = 0;
   long angleAtom = 0;
   REAL angle = 0;
   long dihedAtom = 0;
   REAL dihed = 0;
};

// Reads the text line by line, keeping the line number for the messages.
class FenskeHallReader
{
public:
   explicit FenskeHallReader(std::istream& is) : mStream(is) {}

   bool HasTitle()
   {
      const int first = mStream.peek();
      return first == std::char_traits<char>::eof() || !std::isdigit(first);
   }
   // The next line that is not blank; false at the end of the text.
   bool NextLine(std::vector<std::string>& fields)
   {
      while (std::getline(mStream, mLine))
      {
         ++mLineNumber;
         fields = SplitFields(mLine);
         if (!fields.empty()) return true;
      }
      return false;
   }
   void SkipLine()
   {
      // Whatever its length: a title is text, not data.
      if (std::getline(mStream, mLine)) ++mLineNumber;
   }
   [[noreturn]] void Fail(const std::string& problem) const
   {
      std::string quoted = mLine.substr(0, kQuotedLineLength);
      for (char& c : quoted)
         if (!std::isprint(static_cast<unsigned char>(c))) c = '?';
      throw QuilmoreException("ZScatterer::ImportFenskeHallZMatrix(): line " +
                              std::to_string(mLineNumber) + ": " + problem + ": \"" + quoted +
                              "\"");
   }
   long ReadInteger(const std::string& field, const char* what) const
   {
      return ReadNumber<long>(field, what, "is not an integer");
   }
   REAL ReadReal(const std::string& field, const char* what) const
   {
      return ReadNumber<REAL>(field, what, "is not a number");
   }
   // A reference of atom k must be one of the atoms 1 to k-1 before it.
   long ReadReference(const std::string& field, const char* what, long k) const
   {
      const long reference = ReadInteger(field, what);
      if (reference < 1 || reference > k - 1)
         Fail(std::string("the ") + what + " " + std::to_string(reference) +
              " is not one of the atoms 1 to " + std::to_string(k - 1) + " before atom " +
              std::to_string(k));
      return reference;
   }

private:
   // The whole field as one number (a leading '+' allowed), finite.
   template <class Number>
   Number ReadNumber(const std::string& field, const char* what, const char* problem) const
   {
      Number value = 0;
      const char* begin = field.data();
      const char* end = begin + field.size();
      if (begin != end && *begin == '+') ++begin;
      const std::from_chars_result result = std::from_chars(begin, end, value);
      if (result.ec != std::errc() || result.ptr != end || !std::isfinite(double(value)))
         Fail(std::string("the ") + what + " \"" + field.substr(0, 20) + "\" " + problem);
      return value;
   }
   static std::vector<std::string> SplitFields(const std::string& line)
   {
      std::vector<std::string> fields;
      std::size_t position = 0;
      while (position < line.size())
      {
         while (position < line.size() && std::isspace(static_cast<unsigned char>(line[position])))
            ++position;
         const std::size_t start = position;
         while (position < line.size() && !std::isspace(static_cast<unsigned char>(line[position])))
            ++position;
         if (position > start) fields.push_back(line.substr(start, position - start));
      }
      return fields;
   }

   std::istream& mStream;
   std::string mLine;
   long mLineNumber = 0;
};

// The fields an atom line k holds after its symbol.
std::size_t ExpectedFieldCount(long k)
{
   if (k == 1) return 2;
   if (k == 2) return 3;
   if (k == 3) return 5;
   return 7;
}

// The power of that name and class already in the crystal, or null.
ScatteringPower* FindAtomPower(Crystal& crystal, const std::string& symbol)
{
   ObjRegistry<ScatteringPower>& powers = crystal.GetScatteringPowerRegistry();
   for (long i = powers.GetNb() - 1; i >= 0; --i)
      if (powers.GetObj(i).GetName() == symbol &&
          powers.GetObj(i).GetClassName() == "ScatteringPowerAtom")
         return &powers.GetObj(i);
   return nullptr;
}

// Whether a new ScatteringPowerAtom of this symbol can be made: the tables
// hold every row that the power loads.
bool HasAtomicData(const std::string& symbol)
{
   const AtomDataElementRow* element = AtomDataFindElement(symbol.c_str(), 0);
   const AtomDataNeutronRow* neutron = AtomDataFindNeutron(symbol.c_str(), 0);
   return element != nullptr && AtomDataFindGauss5(symbol.c_str(), 0) != nullptr &&
          AtomDataFindRadius(symbol.c_str(), 0) != nullptr && neutron != nullptr &&
          std::strcmp(neutron->label, element->symbol) == 0;
}

FenskeHallRow ReadAtomLine(FenskeHallReader& reader, const std::vector<std::string>& fields, long k,
                           Crystal& crystal)
{
   if (fields.size() != ExpectedFieldCount(k))
      reader.Fail("atom " + std::to_string(k) + " needs " + std::to_string(ExpectedFieldCount(k)) +
                  " fields, not " + std::to_string(fields.size()));
   FenskeHallRow row;
   row.symbol = fields[0];
   if (row.symbol != ZScatterer::FenskeHallDummySymbol &&
       FindAtomPower(crystal, row.symbol) == nullptr && !HasAtomicData(row.symbol))
      reader.Fail("\"" + row.symbol.substr(0, 20) + "\" is no element symbol");
   if (k == 1)
   {
      reader.ReadInteger(fields[1], "atom number");
      return row;
   }
   row.bondAtom = reader.ReadReference(fields[1], "bond atom", k);
   row.bondLength = reader.ReadReal(fields[2], "bond length");
   if (!(row.bondLength > 0 && row.bondLength <= kLongestBondLength))
      reader.Fail("the bond length must be above 0 and at most " +
                  std::to_string(static_cast<int>(kLongestBondLength)) + " Angstrom");
   if (k == 2) return row;
   row.angleAtom = reader.ReadReference(fields[3], "angle atom", k);
   row.angle = reader.ReadReal(fields[4], "bond angle");
   if (k == 3) return row;
   row.dihedAtom = reader.ReadReference(fields[5], "dihedral atom", k);
   row.dihed = reader.ReadReal(fields[6], "dihedral angle");
   return row;
}

std::vector<FenskeHallRow> ReadFenskeHallRows(std::istream& is, Crystal& crystal)
{
   FenskeHallReader reader(is);
   if (reader.HasTitle())
   {
      WriteConsoleLine("ZScatterer::ImportFenskeHallZMatrix():getting rid of first line...");
      reader.SkipLine();
   }
   std::vector<std::string> fields;
   if (!reader.NextLine(fields)) reader.Fail("the number of atoms is missing");
   if (fields.size() != 1) reader.Fail("the number of atoms must stand alone on its line");
   const long nbAtom = reader.ReadInteger(fields[0], "number of atoms");
   if (nbAtom < 0) reader.Fail("the number of atoms is negative");
   std::vector<FenskeHallRow> rows;
   for (long k = 1; k <= nbAtom; ++k)
   {
      if (!reader.NextLine(fields))
         reader.Fail("the text ends after " + std::to_string(k - 1) + " of " +
                     std::to_string(nbAtom) + " atoms");
      rows.push_back(ReadAtomLine(reader, fields, k, crystal));
   }
   if (reader.NextLine(fields))
      reader.Fail("more atom lines than the " + std::to_string(nbAtom) + " announced");
   return rows;
}

// The power of every row (null for a dummy row), creating the missing ones
// in the crystal. Made before any row is added: should a power fail (the
// table of all powers is full), those made here are removed again and the
// molecule is left as it was.
std::vector<const ScatteringPower*> FindOrCreateRowPowers(const std::vector<FenskeHallRow>& rows,
                                                          Crystal& crystal)
{
   ObjRegistry<ScatteringPower>& powers = crystal.GetScatteringPowerRegistry();
   std::vector<const ScatteringPower*> rowPowers;
   std::vector<ScatteringPower*> created;
   try
   {
      for (const FenskeHallRow& row : rows)
      {
         if (row.symbol == ZScatterer::FenskeHallDummySymbol)
         {
            rowPowers.push_back(nullptr);
            continue;
         }
         if (powers.Find(row.symbol, "ScatteringPowerAtom", true) == -1)
         {
            WriteConsoleLine("Scattering power" + row.symbol + "not found, creating it...");
            ScatteringPowerAtom* power = new ScatteringPowerAtom(row.symbol, row.symbol, 1.0);
            crystal.AddScatteringPower(power);
            created.push_back(power);
         }
         rowPowers.push_back(&powers.GetObj(powers.Find(row.symbol, "ScatteringPowerAtom", false)));
      }
   }
   catch (...)
   {
      for (ScatteringPower* power : created)
         crystal.RemoveScatteringPower(power);
      throw;
   }
   return rowPowers;
}
} // namespace

void ZScatterer::ImportFenskeHallZMatrix(std::istream& is)
{
   if (mpCryst == nullptr)
      throw QuilmoreException("ZScatterer::ImportFenskeHallZMatrix(): " + mName +
                              " belongs to no crystal");
   if (mUseGlobalScattPow)
      throw QuilmoreException("ZScatterer::AddAtom(() Cannot add an atom ! You are using the "
                              "Global ScatteringPower approximation !!");
   // Everything is read and checked before the molecule or the crystal
   // changes.
   const std::vector<FenskeHallRow> rows = ReadFenskeHallRows(is, *mpCryst);
   const std::vector<const ScatteringPower*> rowPowers = FindOrCreateRowPowers(rows, *mpCryst);
   // The rows are appended: atom k of the file becomes row firstRow + k - 1,
   // and so do its references. What the file leaves without a reference
   // (atom 1, and the angle and dihedral atoms of atoms 2 and 3) refers to
   // row 0, so the new rows start at the molecule's first row.
   const long firstRow = mNbAtom;
   for (std::size_t index = 0; index < rows.size(); ++index)
   {
      const FenskeHallRow& row = rows[index];
      const long k = static_cast<long>(index) + 1;
      {
         ConsoleLine line;
         line << row.symbol << " " << row.bondAtom << " " << row.bondLength << " " << row.angleAtom
              << " " << row.angle << " " << row.dihedAtom << " " << row.dihed;
      }
      // Every reference is an earlier atom of the text, so an earlier row.
      const long bondAtom = k >= 2 ? firstRow + row.bondAtom - 1 : 0;
      const long angleAtom = k >= 3 ? firstRow + row.angleAtom - 1 : 0;
      const long dihedAtom = k >= 4 ? firstRow + row.dihedAtom - 1 : 0;
      AddAtom(row.symbol + std::to_string(k), rowPowers[index], bondAtom, row.bondLength, angleAtom,
              static_cast<REAL>(row.angle * kDegreeToRadian), dihedAtom,
              static_cast<REAL>(row.dihed * kDegreeToRadian), 1);
   }
   SetLimitsRelative(gpRefParTypeBondLengths, -0.03f, 0.03f);
   SetLimitsRelative(gpRefParTypeBondAngles, -0.01f, 0.01f);
   SetLimitsRelative(gpRefParTypeDihedralAngles, -0.01f, 0.01f);
}

void ZScatterer::ExportFenskeHallZMatrix(std::ostream& os) const
{
   if (mNbAtom < 1) return;
   // Built apart, so that the caller's locale never changes a number.
   std::ostringstream text;
   text.imbue(std::locale::classic());
   text << mNbAtom << "\n";
   for (long j = 0; j < mNbAtom; ++j)
   {
      const ZAtom& row = Row(j);
      const ScatteringPower* power = row.GetScatteringPower();
      text << (power != nullptr ? power->GetName() : std::string(FenskeHallDummySymbol));
      if (j == 0) text << " 1";
      if (j >= 1) text << " " << row.mAtomBond + 1 << " " << row.mBondLength;
      if (j >= 2) text << " " << row.mAtomAngle + 1 << " " << row.mAngle * kRadianToDegree;
      if (j >= 3) text << " " << row.mAtomDihed + 1 << " " << row.mDihed * kRadianToDegree;
      text << "\n";
   }
   os << text.str();
}
} // namespace Quilmore
