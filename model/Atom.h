#ifndef QUILMORE_MODEL_ATOM_H
#define QUILMORE_MODEL_ATOM_H

#include <ostream>
#include <string>

#include "foundations/General.h"
#include "model/Scatterer.h"
#include "model/ScatteringComponentList.h"
#include "model/ScatteringPowerAtom.h"

namespace Quilmore
{
// The simplest scatterer: one atom at a fractional position with an
// occupancy and the ScatteringPowerAtom of its element. Its component list
// holds exactly one component. An atom without a power is a dummy atom: it
// keeps its place in the structure, scatters nothing, is not drawn and has
// the parameters "x", "y", "z" but no occupancy parameter.
//
// The atom is a client of its power (not owned: the crystal owns powers)
// for as long as it uses it.
class Atom : public Scatterer
{
public:
   // A dummy atom at 0, 0, 0 with occupancy 1 and the parameters x, y, z.
   Atom();
   // pow null makes a dummy atom (occupancy 0).
   Atom(REAL x, REAL y, REAL z, const std::string& name, const ScatteringPowerAtom* pow);
   Atom(const Atom& old);
   Atom* CreateCopy() const override;
   ~Atom() override;
   Atom& operator=(const Atom& old);
   const std::string& GetClassName() const override;

   // Name, power, position and occupancy; with a power the parameter list is
   // rebuilt (new x, y, z and occupancy parameters). A dummy atom keeps the
   // parameters it had (x, y, z at least) and gets occupancy 0.
   void Init(REAL x, REAL y, REAL z, const std::string& name, const ScatteringPowerAtom* pow,
             REAL popu = 1.0);

   long GetNbComponent() const override { return 1; }
   const ScatteringComponentList& GetScatteringComponentList() const override;
   std::string GetComponentName(long i) const override;
   // null for a dummy atom.
   const ScatteringPowerAtom* GetScatteringPower() const { return mpScattPowAtom; }
   bool IsDummy() const;
   // Angstrom; 0.5 for a dummy atom.
   REAL GetRadius() const;
   void Print() const override;
   // x, y, z share one gene group; every other parameter has its own.
   void GetGeneGroup(const RefinableObj& list, QuilVector<unsigned int>& groups,
                     unsigned int& firstGroup) const override;
   void InitRefParList() override;
   // The "Atom" element: name, power (none for a dummy atom), position and
   // occupancy (persistence/AtomXML.cpp). The reader needs the atom's
   // crystal, whose power of the name given must already be there.
   void XMLOutput(std::ostream& os, int indent = 0) const override;
   void XMLInput(std::istream& is, const XMLQuilTag& tag) override;
   std::ostream& POVRayDescription(std::ostream& os, bool onlyIndependentAtoms) const override;
   void GLInitDisplayList(bool onlyIndependentAtoms, REAL xMin, REAL xMax, REAL yMin, REAL yMax,
                          REAL zMin, REAL zMax, bool displayEnantiomer) const override;

private:
   // Stops being a client of the current power, if it still exists.
   void WithdrawFromPower();
   // The attributes of old's x, y, z and occupancy parameters onto this
   // atom's, for the parameters both atoms have.
   void CopyParameterAttributes(const Atom& old);

   mutable ScatteringComponentList mScattCompList;
   const ScatteringPowerAtom* mpScattPowAtom; // not owned; null for a dummy atom
};
} // namespace Quilmore

#endif
