#include "diffraction/ScatteringData.h"

#include "foundations/Debug.h"

namespace Quilmore
{
ScatteringData::ScatteringData() : mNbRefl(0)
{
   DebugMessage(5, "ScatteringData::ScatteringData()");
}

ScatteringData::~ScatteringData()
{
   DebugMessage(5, "ScatteringData::~ScatteringData()");
}
} // namespace Quilmore
