// The anti-bump, pro-merge cost of the crystal: a penalty for components
// that come closer than the distance set for their pair of kinds.
#include <algorithm>
#include <cmath>

#include "foundations/CubicSpline.h"
#include "foundations/Debug.h"
#include "model/Crystal.h"
#include "model/ScatteringPower.h"

namespace Quilmore
{
namespace
{
// The cost function's process-wide name and description.
const std::string& CostFunctionName()
{
   static const std::string name("BumpMergeCost()");
   return name;
}

const std::string& CostFunctionDescription()
{
   static const std::string description("Anti-bump, pro-merge cost function");
   return description;
}

// The two profiles of the anti-bump cost, in t = distance / anti-bump
// distance: the merge profile rises from 0 at full overlap to 0.5 at half
// the distance and falls back to 0; the anti-bump profile is 1 up to half
// the distance and falls to 0 at the distance.
CubicSpline MakeSpline(const long nbKnot, const REAL* knots, const REAL* values)
{
   QuilVector<REAL> x(nbKnot), y(nbKnot);
   std::copy(knots, knots + nbKnot, x.rawData());
   std::copy(values, values + nbKnot, y.rawData());
   return CubicSpline(x, y, 0, 0);
}

struct BumpMergeProfiles
{
   static constexpr REAL mergeKnots[3] = {0, 0.5f, 1.0f};
   static constexpr REAL mergeValues[3] = {0, 0.5f, 0};
   static constexpr REAL antiBumpKnots[2] = {0.5f, 1.0f};
   static constexpr REAL antiBumpValues[2] = {1.0f, 0};
   CubicSpline merge = MakeSpline(3, mergeKnots, mergeValues);
   CubicSpline antiBump = MakeSpline(2, antiBumpKnots, antiBumpValues);
};

const BumpMergeProfiles& GetBumpMergeProfiles()
{
   static const BumpMergeProfiles profiles;
   return profiles;
}
} // namespace

void Crystal::SetBumpMergeDistance(const ScatteringPower& pow1, const ScatteringPower& pow2,
                                   const REAL dist)
{
   DebugMessage(5, "Crystal::SetBumpMergeDistance()");
   SetBumpMergeDistance(pow1, pow2, dist, pow1.GetDynPopCorrIndex() == pow2.GetDynPopCorrIndex());
}

void Crystal::SetBumpMergeDistance(const ScatteringPower& pow1, const ScatteringPower& pow2,
                                   const REAL dist, const bool allowMerge)
{
   DebugMessage(5, "Crystal::SetBumpMergeDistance()");
   const long k1 = pow1.GetDynPopCorrIndex();
   const long k2 = pow2.GetDynPopCorrIndex();
   // A whole molecule's power has a kind beyond the table: it takes no
   // part in the anti-bump cost.
   if (k1 < 0 || k1 >= NbBumpMergeKind || k2 < 0 || k2 >= NbBumpMergeKind)
   {
      DebugMessage(8, "Crystal::SetBumpMergeDistance(): kind " << k1 << "," << k2
                                                               << " outside the table: ignored");
      return;
   }
   if (mBumpMergeDistance2.elementCount() == 0)
   {
      mBumpMergeDistance2.resize(NbBumpMergeKind, NbBumpMergeKind);
      mBumpMergeDistance2 = 0.0f;
      mAllowMerge.resize(NbBumpMergeKind, NbBumpMergeKind);
      mAllowMerge = false;
   }
   DebugMessage(8, "Crystal::SetBumpMergeDistance():" << k1 << "," << k2);
   mBumpMergeDistance2(k1, k2) = dist * dist;
   mBumpMergeDistance2(k2, k1) = dist * dist;
   mAllowMerge(k1, k2) = allowMerge;
   mAllowMerge(k2, k1) = allowMerge;
   mBumpMergeMaxDistance = std::max(mBumpMergeMaxDistance, std::fabs(dist));
}

REAL Crystal::GetBumpMergeMargin() const
{
   return mBumpMergeMaxDistance;
}

const QuilMatrix<REAL>& Crystal::GetBumpMergeDistanceTable() const
{
   return mBumpMergeDistance2;
}
const QuilMatrix<bool>& Crystal::GetBumpMergeAllowTable() const
{
   return mAllowMerge;
}

REAL Crystal::GetBumpMergeCostFunction() const
{
   DebugMessageEnter(2, "Crystal::GetBumpMergeCostFunction()");
   if (mBumpMergeDistance2.elementCount() == 0)
   {
      DebugMessageLeave(2, "Crystal::GetBumpMergeCostFunction():End");
      return 0;
   }
   GetScatteringComponentList();
   // The list rebuild made the table only when the correction is on, and
   // with the correction's margin; the cost needs its own distances.
   CalcDistTable(true, std::max(GetBumpMergeMargin(), DynPopCorrOverlapDistance));
   FillComponentKinds();
   const long nbComponent = mScattCompList.GetNbComponent();
   if (nbComponent == 0)
   {
      DebugMessageLeave(2, "Crystal::GetBumpMergeCostFunction():End");
      return 0;
   }
   const BumpMergeProfiles& profiles = GetBumpMergeProfiles();
   const long nbRow = mDistTable.GetNbRow();
   const REAL* distance2 = mDistTable.GetSquaredDistances();
   const long* rowComponent = mDistTable.GetRowComponent();
   const REAL* bump2 = mBumpMergeDistance2.rawData();
   const bool* allowMerge = mAllowMerge.rawData();
   REAL cost = 0;
   for (long i = 0; i < nbComponent; ++i)
   {
      const long kind = mComponentBumpKind[i];
      if (kind < 0) continue;
      const REAL* bump2Row = bump2 + kind * NbBumpMergeKind;
      const bool* allowMergeRow = allowMerge + kind * NbBumpMergeKind;
      for (long j = 0; j < nbRow; ++j)
      {
         const long rowKind = mComponentBumpKind[rowComponent[j]];
         if (rowKind < 0) continue;
         const REAL b2 = bump2Row[rowKind];
         if (b2 < 0.1f) continue;
         const REAL ratio = distance2[j * nbComponent + i] / b2;
         if (ratio >= 1.0f) continue;
         const REAL t = std::sqrt(ratio);
         cost += allowMergeRow[rowKind] ? profiles.merge(t) : profiles.antiBump(t);
      }
   }
   cost /= static_cast<REAL>(nbComponent) * static_cast<REAL>(nbComponent);
   DebugMessageLeave(2, "Crystal::GetBumpMergeCostFunction():End");
   return cost;
}

unsigned int Crystal::GetNbCostFunction() const
{
   return 1;
}

const std::string& Crystal::GetCostFunctionName(unsigned int id) const
{
   if (id == 0) return CostFunctionName();
   WriteConsoleLine("Crystal::GetCostFunctionName(): Not Found !");
   throw 0;
}

const std::string& Crystal::GetCostFunctionDescription(unsigned int id) const
{
   if (id == 0) return CostFunctionDescription();
   WriteConsoleLine("Crystal::GetCostFunctionDescription(): Not Found !");
   throw 0;
}

REAL Crystal::GetCostFunctionValue(unsigned int id)
{
   DebugMessage(4, "Crystal::GetCostFunctionValue():" << GetName());
   if (id == 0) return GetBumpMergeCostFunction();
   WriteConsoleLine("Crystal::GetCostFunctionValue(): Not Found !");
   throw 0;
}

} // namespace Quilmore
