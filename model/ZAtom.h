#ifndef QUILMORE_MODEL_ZATOM_H
#define QUILMORE_MODEL_ZATOM_H

#include <iosfwd>
#include <string>

#include "foundations/General.h"
#include "refinable/QuilPeer.h"

namespace Quilmore
{
class ScatteringPower;
class XMLQuilTag;
class ZScatterer;

// One row of a Z-matrix molecule: an atom placed by its distance from an
// earlier row (the bond atom), the angle it makes with a second one (the
// angle atom) and the dihedral angle it makes with a third (the dihedral
// atom). Lengths in Angstrom, angles in radians. A row without scattering
// power is a dummy row: it takes part in the geometry but does not scatter.
//
// Rows are made by ZScatterer::AddAtom and owned by the molecule, which
// also owns their parameters (they point at the row's numbers).
class ZAtom
{
public:
   ZAtom(ZScatterer* owner, const ScatteringPower* power, long bondAtom, REAL bondLength,
         long angleAtom, REAL angle, long dihedAtom, REAL dihed, REAL occupancy,
         const std::string& name);
   ZAtom(const ZAtom&) = delete;
   ZAtom& operator=(const ZAtom&) = delete;
   // The row's window, if any, belongs to the registry's window: left alone.
   ~ZAtom();

   const std::string& GetClassName() const;
   const std::string& GetName() const { return mName; }
   void SetName(const std::string& name) { mName = name; }
   ZScatterer& GetZScatterer() { return *mpZScatt; }
   const ZScatterer& GetZScatterer() const { return *mpZScatt; }

   long GetZBondAtom() const { return mAtomBond; }
   long GetZAngleAtom() const { return mAtomAngle; }
   long GetZDihedralAngleAtom() const { return mAtomDihed; }
   REAL GetZBondLength() const { return mBondLength; } // Angstrom
   REAL GetZAngle() const { return mAngle; }           // radians
   REAL GetZDihedralAngle() const { return mDihed; }   // radians
   REAL GetOccupancy() const { return mOccupancy; }
   // Null for a dummy row.
   const ScatteringPower* GetScatteringPower() const { return mpScattPow; }
   // Also rebuilds the molecule's components, so that a row turned dummy
   // (or back) stops (or starts) scattering at once.
   void SetScatteringPower(const ScatteringPower* power);

   // The "ZAtom" element (persistence/ZAtomXML.cpp); the molecule's own
   // element calls them. References are written as row names and read back
   // as the last row of that name read so far (the row itself included);
   // a later row, or a power the crystal does not hold, raises
   // QuilmoreException.
   void XMLOutput(std::ostream& os, int indent) const;
   void XMLInput(std::istream& is, const XMLQuilTag& tag);

   // The row's window (null without a GUI).
   QuilPeer* WXCreate(wxWindow* parent);
   QuilPeer* WXGet() const { return mpWXZAtom; }
   // Forgets the window (called by the window's destructor).
   void WXNotifyDelete();

private:
   // The molecule makes the parameters that point at the row's numbers.
   friend class ZScatterer;

   const ScatteringPower* mpScattPow; // not owned; null for a dummy row
   long mAtomBond;
   long mAtomAngle;
   long mAtomDihed;
   REAL mBondLength; // Angstrom
   REAL mAngle;      // radians
   REAL mDihed;      // radians
   REAL mOccupancy;
   std::string mName;
   ZScatterer* mpZScatt; // not owned
   QuilPeer* mpWXZAtom;  // not owned
};
} // namespace Quilmore

#endif
