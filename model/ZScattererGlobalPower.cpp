// The molecule's switch to one GlobalScatteringPower. That power averages
// the molecule's structure factor over orientations and so needs the
// structure-factor code; until it joins the library, the switch is refused
// and the molecule keeps one component per row. This file is replaced by
// the one that builds, holds and deletes the power.
#include "foundations/QuilmoreException.h"
#include "model/ZScatterer.h"

namespace Quilmore
{
void ZScatterer::CreateGlobalScatteringPower()
{
   throw QuilmoreException("ZScatterer::SetUseGlobalScatteringPower(): " + mName +
                           ": the global scattering power is not available in this build");
}

void ZScatterer::DeleteGlobalScatteringPower()
{
   // No power is ever made here.
   mpGlobalScattPow = nullptr;
}

const ScatteringPower* ZScatterer::GetGlobalScatteringPowerAsPower() const
{
   return nullptr;
}
} // namespace Quilmore
