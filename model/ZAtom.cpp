#include "model/ZAtom.h"

#include "foundations/Debug.h"
#include "model/ZScatterer.h"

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
   static const std::string* const className = new std::string("ZAtom");
   return *className;
}

void ZAtom::SetScatteringPower(const ScatteringPower* power)
{
   mpScattPow = power;
   mpZScatt->RebuildComponentIndex();
}

QuilPeer* ZAtom::WXCreate(wxWindow*)
{
   DebugMessage(7, "ZAtom::WXCreate()");
   // The peer factory has no window for a row yet: the row shows no window.
   DebugMessage(7, "ZAtom::WXCreate()");
   return mpWXZAtom;
}
} // namespace Quilmore
