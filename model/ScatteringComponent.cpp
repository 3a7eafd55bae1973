/*
 * Writes one component as a line of text; Print puts it on the console, while WriteLine takes any
 * stream so that ScatteringComponentList can set an index in front of it.
 */
#include "model/ScatteringComponent.h"

#include "foundations/ConsoleLine.h"
#include "model/ScatteringPower.h"

namespace Quilmore
{
ScatteringComponent::ScatteringComponent()
    : mX(0), mY(0), mZ(0), mOccupancy(0), mpScattPow(nullptr), mDynPopCorr(0)
{
}

void ScatteringComponent::Print() const
{
   ConsoleLine line;
   WriteLine(line);
}

void ScatteringComponent::WriteLine(std::ostream& line) const
{
   line << mX << " " << mY << " " << mZ << " " << mOccupancy << " " << mDynPopCorr << " "
        << static_cast<const void*>(mpScattPow) << " ";
   // A dummy atom's component has no power to name.
   if (mpScattPow == nullptr)
      line << "-1 Dummy";
   else
      line << mpScattPow->GetGlobalIndex() << " " << mpScattPow->GetName();
}
} // namespace Quilmore
