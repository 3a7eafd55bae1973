/*
 * Turns a space-group symbol into an exact integer record of operations and answers geometric
 * questions from it. Building goes through InitSpaceGroup, which fills the record and table entry
 * and then derives the name, the inversion flags, the asymmetric unit and the unique axis before
 * clicking the clock. The position and reflection queries read that shared record without changing
 * it, converting its twelfths to cell fractions or cycles as they go. Positions use rotation and
 * translation together, reflection equivalence uses the rotations alone, and the absence test
 * needs both again. Floating-point results are compared through the tolerances below.
 */
#include "spacegroup/SpaceGroup.h"

#include <cmath>
#include <cstring>

#include "foundations/Debug.h"
#include "spacegroup/sgerror.h"
#include "spacegroup/sghall.h" // SgOpsParseHall
#include "spacegroup/sgltr.h"  // SgOpsClear

namespace Quilmore
{
namespace
{
// The library's translations are in twelfths of the cell edge.
constexpr REAL kTwelfths = 12;
// Two positions closer than this in every coordinate (cell fractions) are one.
constexpr REAL kSamePositionTolerance = 1e-5f;
// Two reflections whose indices differ by less than this in sum are one.
constexpr REAL kSameReflectionTolerance = 0.001f;
// A phase shift (cycles) further than this from a whole number extinguishes.
constexpr REAL kPhaseTolerance = 0.001f;

// Distance of v from the nearest whole number.
REAL DistanceToInteger(const REAL v)
{
   return std::fabs(v - std::round(v));
}

// Fractional part in [0, 1) (1 only through rounding of a tiny negative).
REAL IntoCell(const REAL v)
{
   // fmod keeps the sign of v, so -0.25 stays -0.25 here and becomes 0.75 on the next line, while
   // 1.25 gives 0.25.
   const REAL fraction = std::fmod(v, REAL(1));
   return fraction < 0 ? fraction + 1 : fraction;
}

// (h, k, l).R: reflections transform as row vectors.
void ReflectionImage(const int R[9], const REAL h, const REAL k, const REAL l, REAL image[3])
{
   // R is stored row by row, so column j is R[j], R[3 + j], R[6 + j]. Reading along the rows
   // instead would apply the transpose, which is a different operation for a threefold axis, for
   // example.
   for (int j = 0; j < 3; ++j)
      image[j] = h * R[j] + k * R[3 + j] + l * R[6 + j];
}

REAL SumOfAbsoluteDifferences(const REAL a[3], const REAL b[3])
{
   return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

REAL SumOfAbsoluteSums(const REAL a[3], const REAL b[3])
{
   return std::fabs(a[0] + b[0]) + std::fabs(a[1] + b[1]) + std::fabs(a[2] + b[2]);
}

// Whether (h, k, l).t, t in twelfths, is a whole number of cycles.
bool PhaseIsWhole(const REAL h, const REAL k, const REAL l, const int t[3])
{
   // With h = 1 and t = (6, 0, 0) the phase is 6 / 12 = 0.5 cycle, not whole; with h = 2 it is 1
   // and passes. kTwelfths is a REAL, so the division keeps the fraction.
   const REAL phaseCycles = (h * t[0] + k * t[1] + l * t[2]) / kTwelfths;
   return DistanceToInteger(phaseCycles) <= kPhaseTolerance;
}

// Same position modulo whole cell translations, for coordinates brought
// into [0, 1]: two copies may sit on either side of a cell face.
bool SamePositionInCell(const REAL* a, const REAL* b)
{
   for (int i = 0; i < 3; ++i)
   {
      // A difference close to 1 counts as a match as well: 0.000002 and 0.999999 lie on opposite
      // faces but differ by 0.999997, which is above 1 - 0.00001.
      const REAL difference = std::fabs(a[i] - b[i]);
      if (difference >= kSamePositionTolerance && difference <= 1 - kSamePositionTolerance)
         return false;
   }
   return true;
}
} // namespace

// mName is given a symbol before anything is built because ReportUnreadableSymbol falls back on
// it; it must hold a symbol that can be built.
SpaceGroup::SpaceGroup()
    : mName("P1"), mIsCentric(false), mIsInversionAtOrigin(true), mUniqueAxis(0)
{
   SgOpsClear(mSgOps);
   SgTableEntryClear(mSgTableEntry);
   InitSpaceGroup(mName);
}

SpaceGroup::~SpaceGroup() {}

void SpaceGroup::ChangeSpaceGroup(const std::string& symbol)
{
   DebugMessage(5, "SpaceGroup::ChangeSpaceGroup():" << symbol);
   InitSpaceGroup(symbol);
}

const std::string& SpaceGroup::GetName() const
{
   return mName;
}

const AsymmetricUnit& SpaceGroup::GetAsymUnit() const
{
   return mAsymUnit;
}

int SpaceGroup::GetSpaceGroupNumber() const
{
   return mSgTableEntry.number;
}

bool SpaceGroup::IsCentrosymmetric() const
{
   return mIsCentric;
}

bool SpaceGroup::HasInversionCenter() const
{
   return mIsCentric;
}

bool SpaceGroup::IsInversionCenterAtOrigin() const
{
   return mIsInversionAtOrigin;
}

int SpaceGroup::GetNbTranslationVectors() const
{
   return mSgOps.nLTr;
}

QuilMatrix<REAL> SpaceGroup::GetTranslationVectors() const
{
   QuilMatrix<REAL> translations(mSgOps.nLTr, 3);
   for (int i = 0; i < mSgOps.nLTr; ++i)
      for (int j = 0; j < 3; ++j)
         translations(i, j) = mSgOps.LTr[i][j] / kTwelfths;
   return translations;
}

const SgOps& SpaceGroup::GetSgOps() const
{
   return mSgOps;
}

const RefinableObjClock& SpaceGroup::GetClockSpaceGroup() const
{
   return mClock;
}

const SgTableEntry& SpaceGroup::GetSgTableEntry() const
{
   return mSgTableEntry;
}

int SpaceGroup::GetUniqueAxis() const
{
   return mUniqueAxis;
}

void SpaceGroup::InitSpaceGroup(const std::string& symbol)
{
   DebugMessage(5, "SpaceGroup::InitSpaceGroup():" << symbol);
   (*gInformUser)("Initializing spacegroup: " + symbol);
   if (!BuildOperations(symbol))
   {
      ReportUnreadableSymbol(symbol);
      return;
   }
   // Assigned once the build has succeeded, so mName stays the last symbol that worked and can
   // serve as the fallback after a failure.
   mName = symbol;
   mIsCentric = mSgOps.centricCode == 2;
   // An acentric group passes without inversionT being looked at, since that field has a meaning
   // only when centricCode is 2.
   mIsInversionAtOrigin = !mIsCentric || (mSgOps.inversionT[0] == 0 && mSgOps.inversionT[1] == 0 &&
                                          mSgOps.inversionT[2] == 0);
   // The asymmetric unit receives this object itself, so the name, record, table entry and both
   // inversion flags have to be set by now. The unique axis and the clock are still those of the
   // previous build during this call.
   mAsymUnit.SetSpaceGroup(*this);
   SetUniqueAxis();
   mClock.Click();
   (*gInformUser)("Initializing spacegroup: " + symbol + "... Done");
   DebugMessage(4, "SpaceGroup::InitSpaceGroup():End");
}

bool SpaceGroup::BuildOperations(const std::string& symbol)
{
   // The old operations are wiped before the symbol is known to be readable. A false return
   // therefore leaves no usable group behind, and the caller has to rebuild one.
   SgOpsClear(mSgOps);
   // "Hall: P 4 2" is a Hall symbol and nothing else.
   if (const char* hall = SgTextAfterHallMarker(symbol.c_str())) return BuildFromHallSymbol(hall);
   if (SgLookupSymbol('A', symbol.c_str(), &mSgTableEntry) > 0)
   {
      SgOpsParseHall(mSgTableEntry.hall, mSgOps, SgHall_Strict);
      InformIfTheHallReadingDiffers(symbol);
      return true;
   }
   return BuildFromHallSymbol(symbol.c_str());
}

bool SpaceGroup::BuildFromHallSymbol(const char* hall)
{
   // A result below 1 counts as unreadable and leaves before the table match, so mSgTableEntry is
   // not rematched for a failed parse.
   if (SgOpsParseHall(hall, mSgOps, SgHall_Strict) < 1) return false;
   SgMatchTableEntry(mSgOps, &mSgTableEntry);
   return true;
}

namespace
{
// "group 89 (P 4 2 2)", or the words for a group no table row holds.
std::string GroupDescription(const SgTableEntry& entry)
{
   if (entry.number <= 0 || entry.hermannMauguin == nullptr)
      return "a group of no setting in the table";
   return "group " + std::to_string(entry.number) + " (" + entry.hermannMauguin + ")";
}

// The number alone is not enough, as one group number can have several settings; the Hall texts
// tell them apart. Requiring a number above 0 keeps two unmatched entries from passing as the same
// setting.
bool SameSetting(const SgTableEntry& a, const SgTableEntry& b)
{
   return a.number > 0 && a.number == b.number && a.hall != nullptr && b.hall != nullptr &&
          std::strcmp(a.hall, b.hall) == 0;
}
} // namespace

void SpaceGroup::InformIfTheHallReadingDiffers(const std::string& symbol) const
{
   // The trial leaves the process-wide error text as it found it: a text
   // that is no Hall symbol is not an error here.
   const bool hadError = SgHasError();
   // The second reading goes into local objects, so the group just built from the table is not
   // disturbed.
   SgOps hallOps;
   SgOpsClear(hallOps);
   SgTableEntry hallEntry;
   SgTableEntryClear(hallEntry);
   const bool isHallSymbol = SgOpsParseHall(symbol.c_str(), hallOps, SgHall_Strict) >= 1;
   if (isHallSymbol) SgMatchTableEntry(hallOps, &hallEntry);
   if (!hadError) SgClearError();
   // A Hall reading that matches no table row has number 0, never compares as the same setting,
   // and so is still reported.
   if (!isHallSymbol || SameSetting(hallEntry, mSgTableEntry)) return;
   (*gInformUser)("Space group symbol \"" + symbol + "\": built as a Hermann-Mauguin symbol, " +
                  GroupDescription(mSgTableEntry) + "; as a Hall symbol it is " +
                  GroupDescription(hallEntry) + ": type \"Hall:" + symbol + "\" for that one");
}

void SpaceGroup::ReportUnreadableSymbol(const std::string& symbol)
{
   WriteConsoleLine("An Error occured ! Cannot build SpaceGroup Info :"
                    "Cannot understand Spacegroup Symbol !");
   // Rebuilding from the last symbol that worked restores the previous state.
   InitSpaceGroup(mName);
   (*gInformUser)("Could not understand spacegroup symbol: " + symbol);
}

void SpaceGroup::SetUniqueAxis()
{
   // Reset first so that changing from a monoclinic group to another system does not keep the old
   // axis.
   mUniqueAxis = 0;
   const int number = mSgTableEntry.number;
   if (number < 3 || number > 15) return;
   // z is the answer when the Hall text names no axis letter; otherwise the first lower-case x, y
   // or z decides, 'y' - 'x' giving 1.
   mUniqueAxis = 2;
   for (const char* c = mSgTableEntry.hall; c != nullptr && *c != '\0'; ++c)
      if (*c == 'x' || *c == 'y' || *c == 'z')
      {
         mUniqueAxis = *c - 'x';
         return;
      }
}

// With 4 stored operations, 2 lattice translations and an inversion the count is 4 * 2 * 2 = 16;
// noCenter makes it 8, and noTransl as well makes it 4. GetAllSymmetrics sizes its matrix from
// this, so both must use the same factors.
int SpaceGroup::GetNbSymmetrics(const bool noCenter, const bool noTransl) const
{
   const int nbTranslations = noTransl ? 1 : mSgOps.nLTr;
   const int centreFactor = (mIsCentric && !noCenter) ? 2 : 1;
   return mSgOps.nSeitz * nbTranslations * centreFactor;
}

QuilMatrix<REAL> SpaceGroup::GetAllSymmetrics(const REAL x, const REAL y, const REAL z,
                                              const bool noCenter, const bool noTransl,
                                              const bool noIdentical) const
{
   DebugMessage(0, "SpaceGroup::GetAllSymmetrics()");
   const int nbTranslations = noTransl ? 1 : mSgOps.nLTr;
   const int nbRows = GetNbSymmetrics(noCenter, noTransl);
   QuilMatrix<REAL> positions(nbRows, 3);
   REAL* row = positions.rawData();
   // Row t * nSeitz + s holds operation s with translation t. Translation 0 is zero and operation
   // 0 the identity, so row 0 is the given position itself.
   for (int t = 0; t < nbTranslations; ++t)
   {
      const int* translation = mSgOps.LTr[t];
      for (int s = 0; s < mSgOps.nSeitz; ++s, row += 3)
      {
         const int* R = mSgOps.Seitz[s].R;
         const int* T = mSgOps.Seitz[s].T;
         row[0] = R[0] * x + R[1] * y + R[2] * z + T[0] / kTwelfths + translation[0] / kTwelfths;
         row[1] = R[3] * x + R[4] * y + R[5] * z + T[1] / kTwelfths + translation[1] / kTwelfths;
         row[2] = R[6] * x + R[7] * y + R[8] * z + T[2] / kTwelfths + translation[2] / kTwelfths;
      }
   }
   const int nbFirstHalf = mSgOps.nSeitz * nbTranslations;
   // The count is doubled exactly when the inversion is wanted, so this test stands for the
   // centric and noCenter conditions together.
   if (nbRows == 2 * nbFirstHalf)
   {
      REAL* data = positions.rawData();
      // Row nbFirstHalf + i is the inversion partner of row i, inversionT - x: with inversionT 6 a
      // coordinate of 0.1 becomes 0.5 - 0.1 = 0.4. The first half must be complete before this
      // runs.
      for (int i = 0; i < nbFirstHalf; ++i)
         for (int j = 0; j < 3; ++j)
            data[3 * (nbFirstHalf + i) + j] = mSgOps.inversionT[j] / kTwelfths - data[3 * i + j];
   }
   if (!noIdentical)
   {
      DebugMessage(0, "SpaceGroup::GetAllSymmetrics():End");
      return positions;
   }
   DebugMessage(5, "SpaceGroup::GetAllSymmetrics():Removing identical atoms");
   REAL* data = positions.rawData();
   // SamePositionInCell expects coordinates in [0, 1], so every row is reduced before any are
   // compared.
   for (long i = 0; i < positions.elementCount(); ++i)
      data[i] = IntoCell(data[i]);
   // Keep the first of every set of rows that repeat one position.
   QuilMatrix<REAL> distinct(nbRows, 3);
   long nbDistinct = 0;
   for (int i = 0; i < nbRows; ++i)
   {
      bool repeated = false;
      // Compares with all earlier rows, dropped ones included, not just with those kept. The cost
      // grows with the square of the row count.
      for (int j = 0; j < i && !repeated; ++j)
         repeated = SamePositionInCell(data + 3 * i, data + 3 * j);
      if (repeated) continue;
      for (int j = 0; j < 3; ++j)
         distinct(nbDistinct, j) = data[3 * i + j];
      ++nbDistinct;
   }
   distinct.resizeKeep(nbDistinct, 3);
   return distinct;
}

int SpaceGroup::AreReflectionsEquivalent(const REAL h1, const REAL k1, const REAL l1, const REAL h2,
                                         const REAL k2, const REAL l2) const
{
   const REAL first[3] = {h1, k1, l1};
   // A match with the opposite is remembered but does not end the loop, because a later operation
   // may still give a direct match, which takes precedence.
   int result = 0;
   for (int s = 0; s < mSgOps.nSeitz; ++s)
   {
      REAL image[3];
      ReflectionImage(mSgOps.Seitz[s].R, h2, k2, l2, image);
      if (SumOfAbsoluteDifferences(image, first) < kSameReflectionTolerance) return 1;
      if (SumOfAbsoluteSums(image, first) < kSameReflectionTolerance) result = 2;
   }
   // In a centric group the inversion itself relates a reflection to its opposite, so Friedel's
   // law is not needed. With the identity alone, (1, 2, 3) and (-1, -2, -3) give 2; adding an
   // inversion gives 1.
   if (result == 2 && mIsCentric) result = 1;
   return result;
}

QuilMatrix<REAL> SpaceGroup::GetEquivalentReflections(const REAL h, const REAL k, const REAL l,
                                                      const bool excludeFriedel,
                                                      const bool forceFriedel) const
{
   QuilMatrix<REAL> images(mSgOps.nSeitz, 3);
   long nbImages = 0;
   for (int s = 0; s < mSgOps.nSeitz; ++s)
   {
      REAL image[3];
      ReflectionImage(mSgOps.Seitz[s].R, h, k, l, image);
      bool known = false;
      for (long i = 0; i < nbImages && !known; ++i)
      {
         const REAL* stored = images.rawData() + 3 * i;
         // Treating an opposite as known keeps the Friedel step below from producing duplicates. A
         // twofold axis along z sends (1, 2, 0) to (-1, -2, 0), so one row is stored for the pair.
         known = SumOfAbsoluteDifferences(image, stored) < kSameReflectionTolerance ||
                 SumOfAbsoluteSums(image, stored) < kSameReflectionTolerance;
      }
      if (known) continue;
      for (int j = 0; j < 3; ++j)
         images(nbImages, j) = image[j];
      ++nbImages;
   }
   // excludeFriedel wins over both a centric group and forceFriedel.
   if (!(mIsCentric || forceFriedel) || excludeFriedel)
   {
      images.resizeKeep(nbImages, 3);
      return images;
   }
   WriteConsoleLine("Adding Friedels !");
   // Row nbImages + i is the opposite of row i, so the two halves pair up by index.
   QuilMatrix<REAL> withFriedelMates(2 * nbImages, 3);
   for (long i = 0; i < nbImages; ++i)
      for (int j = 0; j < 3; ++j)
      {
         withFriedelMates(i, j) = images(i, j);
         withFriedelMates(nbImages + i, j) = -images(i, j);
      }
   return withFriedelMates;
}

bool SpaceGroup::IsSystematicallyAbsent(const REAL h, const REAL k, const REAL l) const
{
   const REAL reflection[3] = {h, k, l};
   // Operation 0, the identity, maps every reflection onto itself, so its pass tests the centring
   // alone: translation (6, 6, 6) makes (1, 0, 0) absent with phase 0.5, while (1, 1, 0) gives 1
   // and passes.
   for (int s = 0; s < mSgOps.nSeitz; ++s)
   {
      const SgSeitzOp& op = mSgOps.Seitz[s];
      REAL image[3];
      ReflectionImage(op.R, h, k, l, image);
      const bool mapsOntoItself =
          SumOfAbsoluteDifferences(image, reflection) < kSameReflectionTolerance;
      // (-R, inversionT - T) maps h onto itself when R maps it onto -h.
      const bool inversionPartnerMapsOntoItself =
          mIsCentric && SumOfAbsoluteSums(image, reflection) < kSameReflectionTolerance;
      // An operation that moves the reflection elsewhere relates two different reflections and
      // puts no condition on this one.
      if (!mapsOntoItself && !inversionPartnerMapsOntoItself) continue;
      // Every lattice translation combines with the operation.
      for (int t = 0; t < mSgOps.nLTr; ++t)
      {
         const int* centring = mSgOps.LTr[t];
         if (mapsOntoItself)
         {
            // A twofold screw along z has T = (0, 0, 6): (0, 0, 1) gets 0.5 cycle and is absent,
            // (0, 0, 2) gets 1 and is not. The sum may exceed 11 without harm, since 12 more
            // twelfths add a whole number of cycles for whole indices.
            const int translation[3] = {op.T[0] + centring[0], op.T[1] + centring[1],
                                        op.T[2] + centring[2]};
            if (!PhaseIsWhole(h, k, l, translation)) return true;
         }
         if (inversionPartnerMapsOntoItself)
         {
            // Applying the inversion after the operation gives -(R.x + T) + inversionT, hence the
            // translation inversionT - T. It may be negative, which the whole-number test accepts.
            const int translation[3] = {mSgOps.inversionT[0] - op.T[0] + centring[0],
                                        mSgOps.inversionT[1] - op.T[1] + centring[1],
                                        mSgOps.inversionT[2] - op.T[2] + centring[2]};
            if (!PhaseIsWhole(h, k, l, translation)) return true;
         }
      }
   }
   return false;
}
} // namespace Quilmore
