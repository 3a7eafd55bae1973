/*
 * Holds the placement numbers of one Z-matrix row and tells the owning molecule when its
 * scattering power changes. The constructor only stores its arguments, without checking the row
 * references. The owner must be non-null and outlive the row, because SetScatteringPower calls it.
 */
#include "model/ZAtom.h"

#include "foundations/Debug.h"
#include "model/ZScatterer.h"
#include "refinable/QuilPeerFactory.h"

namespace Quilmore
{
ZAtom::ZAtom(ZScatterer* owner, const ScatteringPower* power, long bondAtom, REAL bondLength,
             long angleAtom, REAL angle, long dihedAtom, REAL dihed, REAL occupancy,
             const std::string& name)
    : mpScattPow(power), mAtomBond(bondAtom), mAtomAngle(angleAtom), mAtomDihed(dihedAtom),
      mBondLength(bondLength), mAngle(angle), mDihed(dihed), mOccupancy(occupancy), mName(name),
      mpZScatt(owner), mpWXZAtom(nullptr)
{
   DebugMessage(5, "ZAtom::ZAtom():(" << name << ")");
}

ZAtom::~ZAtom()
{
   DebugMessage(5, "ZAtom::~ZAtom():(" << mName << ")");
}

const std::string& ZAtom::GetClassName() const
{
   // Never deleted, so the returned reference stays valid while other statics are destroyed at
   // exit.
   static const std::string* const className = new std::string("ZAtom");
   return *className;
}

void ZAtom::SetScatteringPower(const ScatteringPower* power)
{
   // Stored before the rebuild, so that the components are made from the new power.
   mpScattPow = power;
   mpZScatt->RebuildComponentIndex();
}

QuilPeer* ZAtom::WXCreate(wxWindow* parent)
{
   DebugMessage(7, "ZAtom::WXCreate()");
   // Without a GUI there is no factory and the row shows no window.
   QuilPeerFactory* factory = GetQuilPeerFactory();
   if (factory != nullptr) mpWXZAtom = factory->CreateZAtomPeer(parent, *this);
   DebugMessage(7, "ZAtom::WXCreate():End");
   return mpWXZAtom;
}

void ZAtom::WXNotifyDelete()
{
   DebugMessage(5, "ZAtom::WXNotifyDelete():(" << mName << ")");
   mpWXZAtom = nullptr;
}
} // namespace Quilmore
