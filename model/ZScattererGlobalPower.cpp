// The molecule's switch to one GlobalScatteringPower, which averages the
// molecule's structure factor over orientations. The molecule owns it.
#include "model/GlobalScatteringPower.h"
#include "model/ZScatterer.h"

namespace Quilmore
{
void ZScatterer::CreateGlobalScatteringPower()
{
   mpGlobalScattPow = new GlobalScatteringPower(*this);
}

void ZScatterer::DeleteGlobalScatteringPower()
{
   delete mpGlobalScattPow;
   mpGlobalScattPow = nullptr;
}

const ScatteringPower* ZScatterer::GetGlobalScatteringPowerAsPower() const
{
   return mpGlobalScattPow;
}
} // namespace Quilmore
