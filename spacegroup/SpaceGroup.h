#ifndef QUILMORE_SPACEGROUP_SPACEGROUP_H
#define QUILMORE_SPACEGROUP_SPACEGROUP_H

#include <string>

#include "foundations/General.h"
#include "foundations/QuilMatrix.h"
#include "refinable/RefinableObjClock.h"
#include "spacegroup/AsymmetricUnit.h"
#include "spacegroup/SgOps.h"
#include "spacegroup/sgsymbols.h" // SgTableEntry

namespace Quilmore
{
// The space group of one crystal, built from the symbol a user types
// (number, Hermann-Mauguin, Schoenflies or Hall symbol). It is always
// valid: a symbol that cannot be read leaves the previous group in place.
//
// A symbol is looked up in the table first and read as a Hall symbol only
// when the table has no such setting. A few texts read both ways into
// different groups (" P 4 2" is P 42, number 77, in the table and P 4 2 2,
// number 89, as a Hall symbol): the table's group is built, and
// gInformUser says so and how to ask for the other. The prefix "Hall:"
// ("Hall: P 4 2", any case, blanks allowed) makes the rest a Hall symbol
// and nothing else.
// Built and changed on the GUI thread; the optimiser's worker only calls
// the const operations, which change nothing.
//
// Coordinates are fractions of the cell edges. Reflections transform as
// row vectors: (h, k, l) maps to (h, k, l).R.
class SpaceGroup
{
public:
   // P1.
   SpaceGroup();
   ~SpaceGroup();
   // Rebuilds the group from a symbol; on failure the group is unchanged
   // apart from its clock (the failure is reported on the console and
   // through gInformUser).
   void ChangeSpaceGroup(const std::string& symbol);

   // The symbol as given when the group was last built.
   const std::string& GetName() const;
   const AsymmetricUnit& GetAsymUnit() const;
   // 1..230, or 0 for a Hall symbol that matches no table setting.
   int GetSpaceGroupNumber() const;
   bool IsCentrosymmetric() const;
   bool HasInversionCenter() const;
   // True for every acentric group.
   bool IsInversionCenterAtOrigin() const;
   // Lattice (centring) translations, the zero translation included.
   int GetNbTranslationVectors() const;
   // nLTr x 3, in fractions of the cell edges; row 0 is (0, 0, 0).
   QuilMatrix<REAL> GetTranslationVectors() const;
   const SgOps& GetSgOps() const;
   // Clicked every time the group is (re)built.
   const RefinableObjClock& GetClockSpaceGroup() const;
   // Table entry of the setting; all zero when no row matched.
   const SgTableEntry& GetSgTableEntry() const;
   // 0, 1 or 2 (x, y, z) for the monoclinic numbers 3..15, else 0.
   int GetUniqueAxis() const;

   // One row (x', y', z') per symmetric position of (x, y, z): for each
   // lattice translation (unless noTransl), each stored operation, and the
   // inversion-related half (unless noCenter or acentric). Not brought into
   // the cell, except with noIdentical, which brings every row into [0, 1)
   // and drops rows that repeat an earlier position.
   QuilMatrix<REAL> GetAllSymmetrics(const REAL x, const REAL y, const REAL z,
                                     const bool noCenter = false, const bool noTransl = false,
                                     const bool noIdentical = false) const;
   // The number of rows of GetAllSymmetrics without noIdentical.
   int GetNbSymmetrics(const bool noCenter = false, const bool noTransl = false) const;

   // 1 equivalent, 2 equivalent only through Friedel's law, 0 not.
   int AreReflectionsEquivalent(const REAL h1, const REAL k1, const REAL l1, const REAL h2,
                                const REAL k2, const REAL l2) const;
   // The distinct images of (h, k, l) under the rotations (an image and
   // its opposite count once), then, for a centric group or forceFriedel,
   // unless excludeFriedel, the opposites of all of them.
   QuilMatrix<REAL> GetEquivalentReflections(const REAL h, const REAL k, const REAL l,
                                             const bool excludeFriedel = false,
                                             const bool forceFriedel = false) const;
   // True when an operation of the whole group (centring and inversion
   // included) maps the reflection onto itself with a phase shift that is
   // not a whole number of cycles.
   bool IsSystematicallyAbsent(const REAL h, const REAL k, const REAL l) const;

private:
   void InitSpaceGroup(const std::string& symbol);
   // Builds mSgOps and mSgTableEntry from the symbol; false when the
   // symbol cannot be read.
   bool BuildOperations(const std::string& symbol);
   bool BuildFromHallSymbol(const char* hall);
   // The table built symbol's group: when the text also reads as a Hall
   // symbol of another group, gInformUser says which was built and how to
   // ask for the other.
   void InformIfTheHallReadingDiffers(const std::string& symbol) const;
   void ReportUnreadableSymbol(const std::string& symbol);
   void SetUniqueAxis();

   std::string mName;
   SgOps mSgOps;
   bool mIsCentric;
   bool mIsInversionAtOrigin;
   SgTableEntry mSgTableEntry;
   AsymmetricUnit mAsymUnit;
   RefinableObjClock mClock;
   int mUniqueAxis;
};
} // namespace Quilmore

#endif
