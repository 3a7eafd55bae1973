#include "model/ZMoveMinimizer.h"

#include <algorithm>

#include "foundations/Debug.h"
#include "model/ZScatterer.h"

namespace Quilmore
{
namespace
{
// Below this largest weight no row is meant to stay in place.
const REAL kMinimumUsefulWeight = 0.001f;
} // namespace

ZMoveMinimizer::ZMoveMinimizer(ZScatterer& scatt)
    : RefinableObj(true), mpZScatt(&scatt), mOptimObj(true)
{
   // A short, cool annealing: the molecule is already close to where it
   // should be. No retry, no return to the best configuration.
   mOptimObj.SetAlgorithmSimulAnnealing(ANNEALING_EXPONENTIAL, 0.1f, 0.001f, ANNEALING_EXPONENTIAL,
                                        16, 0.25f, 0, 0, 0);
   mOptimObj.AddRefinableObj(*this);
   mOptimObj.AddGetCostFunctionValue(*this, 0, 1);
}

ZMoveMinimizer::~ZMoveMinimizer() = default;

const std::string& ZMoveMinimizer::GetCostFunctionName(unsigned int) const
{
   static const std::string* const name = new std::string("Conformation change");
   return *name;
}

const std::string& ZMoveMinimizer::GetCostFunctionDescription(unsigned int) const
{
   static const std::string* const description =
       new std::string("Conformation change distances squared");
   return *description;
}

REAL ZMoveMinimizer::GetCostFunctionValue(unsigned int)
{
   const REAL* x = mpZScatt->GetXCoord().rawData();
   const REAL* y = mpZScatt->GetYCoord().rawData();
   const REAL* z = mpZScatt->GetZCoord().rawData();
   const REAL* x0 = mXCoord0.rawData();
   const REAL* y0 = mYCoord0.rawData();
   const REAL* z0 = mZCoord0.rawData();
   const REAL* weight = mAtomWeight.rawData();
   // The molecule takes no rows during a run, but never read past either.
   const long nbRow = std::min(
       {mXCoord0.elementCount(), mpZScatt->GetXCoord().elementCount(), mAtomWeight.elementCount()});
   REAL weightedSum = 0, weightSum = 0;
   for (long i = 0; i < nbRow; ++i)
   {
      const REAL dx = x[i] - x0[i], dy = y[i] - y0[i], dz = z[i] - z0[i];
      weightedSum += weight[i] * (dx * dx + dy * dy + dz * dz);
      weightSum += weight[i];
   }
   if (weightSum == 0) return 0;
   return weightedSum / weightSum;
}

void ZMoveMinimizer::RecordConformation()
{
   mXCoord0 = mpZScatt->GetXCoord();
   mYCoord0 = mpZScatt->GetYCoord();
   mZCoord0 = mpZScatt->GetZCoord();
   if (mAtomWeight.elementCount() != mXCoord0.elementCount())
   {
      mAtomWeight.resize(mXCoord0.elementCount());
      mAtomWeight = 1;
   }
}

void ZMoveMinimizer::SetZAtomWeight(const QuilVector<REAL>& weights)
{
   mAtomWeight = weights;
}

void ZMoveMinimizer::MinimizeConfigChange(long nbTrial)
{
   if (mAtomWeight.elementCount() == 0 || mAtomWeight.max() < kMinimumUsefulWeight) return;
   mOptimObj.Optimize(nbTrial, true, 0);
}
} // namespace Quilmore
