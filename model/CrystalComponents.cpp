// The crystal's component list and its dynamical occupancy correction.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "foundations/Debug.h"
#include "foundations/JoxStreamFormat.h"
#include "model/Crystal.h"
#include "model/Scatterer.h"
#include "model/ScatteringPower.h"

namespace Quilmore
{
namespace
{
// Weight of a same-kind neighbour d A away in the occupancy correction: 1
// up to the merge distance, then falling linearly to 0 at the overlap
// distance. Up to the merge distance the weight is 1 without a division, so
// that equal overlap and merge distances give 1 rather than 0/0.
REAL NeighbourWeight(const REAL distance, const REAL overlapDist, const REAL mergeDist)
{
   const REAL excess = distance - mergeDist;
   if (!(excess > 0)) return 1.0f;
   return std::fabs((overlapDist - excess - mergeDist) / (overlapDist - mergeDist));
}
} // namespace

bool Crystal::IsComponentListCurrent() const
{
   // A scatterer added with an older clock, or a removed one, shows only in
   // the registry: its own clock says nothing.
   if (mClockScattererList > mClockScattCompList) return false;
   if (mScattererRegistry.GetRegistryClock() > mClockScattCompList) return false;
   if (mSpaceGroup.GetClockSpaceGroup() > mClockScattCompList) return false;
   // Z-matrix molecules place their atoms in Å: their fractional positions
   // change with the cell although the molecule did not move.
   if (mClockLatticePar > mClockScattCompList) return false;
   // The correction is stored in the list's components.
   if (mUseDynPopCorr.GetClock() > mClockScattCompList) return false;
   for (long i = 0; i < mScattererRegistry.GetNb(); ++i)
      if (mScattererRegistry.GetObj(i).GetClockScatterer() > mClockScattCompList) return false;
   return true;
}

void Crystal::CollectComponents() const
{
   mScattCompList.Reset();
   for (long i = 0; i < mScattererRegistry.GetNb(); ++i)
      mScattCompList += mScattererRegistry.GetObj(i).GetScatteringComponentList();
}

const ScatteringComponentList& Crystal::GetScatteringComponentList() const
{
   if (!IsComponentListCurrent())
   {
      DebugMessageEnter(2, "Crystal::GetScatteringComponentList()");
      CollectComponents();
      // Before the correction: it asks for the distance table, which asks
      // for this list again and must find it current.
      mClockScattCompList.Click();
      try
      {
         if (mUseDynPopCorr.GetChoice() == 1)
            CalcDynPopCorr(DynPopCorrOverlapDistance, DynPopCorrMergeDistance);
         else
            ResetDynPopCorr();
      }
      catch (...)
      {
         // Without its correction the list is not current: the next call
         // builds it again (and meets the same error) rather than hand it
         // out half made.
         mClockScattCompList.Reset();
         DebugMessageLeave(2, "Crystal::GetScatteringComponentList():Failed");
         throw;
      }
      DebugMessageLeave(2, "Crystal::GetScatteringComponentList():End");
   }
   if (gDebugLevel < 2) mScattCompList.Print();
   return mScattCompList;
}

void Crystal::FillComponentKinds() const
{
   const long nbComponent = mScattCompList.GetNbComponent();
   mComponentKind.resize(nbComponent);
   mComponentBumpKind.resize(nbComponent);
   for (long i = 0; i < nbComponent; ++i)
   {
      const ScatteringPower* scattPow = mScattCompList(i).mpScattPow;
      // A dummy atom (no power) is of no kind; a whole molecule's power
      // (kind 200 or more) has a kind but no anti-bump entry.
      const long kind = scattPow == nullptr ? -1 : scattPow->GetDynPopCorrIndex();
      mComponentKind[i] = kind;
      mComponentBumpKind[i] = (kind >= 0 && kind < NbBumpMergeKind) ? kind : -1;
   }
}

void Crystal::CalcDynPopCorr(const REAL overlapDist, const REAL mergeDist) const
{
   DebugMessage(4, "Crystal::CalcDynPopCorr(REAL)");
   // One table serves the correction and the anti-bump cost of this trial.
   CalcDistTable(true, std::max(overlapDist, GetBumpMergeMargin()));
   if (mClockDynPopCorr > mClockDistTable) return;
   FillComponentKinds();
   const long nbComponent = mScattCompList.GetNbComponent();
   const long nbRow = mDistTable.GetNbRow();
   const REAL* distance2 = mDistTable.GetSquaredDistances();
   const long* rowComponent = mDistTable.GetRowComponent();
   const REAL overlapDist2 = overlapDist * overlapDist;
   for (long i = 0; i < nbComponent; ++i)
   {
      const long kind = mComponentKind[i];
      if (kind < 0)
      {
         mScattCompList(i).mDynPopCorr = 1.0f;
         continue;
      }
      long nbNeighbour = 0;
      REAL weightSum = 0;
      for (long j = 0; j < nbRow; ++j)
      {
         if (mComponentKind[rowComponent[j]] != kind) continue;
         const REAL d2 = distance2[j * nbComponent + i];
         if (!(d2 < overlapDist2)) continue;
         ++nbNeighbour;
         weightSum += NeighbourWeight(std::sqrt(d2), overlapDist, mergeDist);
      }
      if (nbNeighbour == 0) ReportComponentWithoutNeighbour(i, overlapDist);
      // Without a weight to divide by, the component counts as a lone atom.
      mScattCompList(i).mDynPopCorr = weightSum > 0 ? 1.0f / weightSum : 1.0f;
   }
   mClockDynPopCorr.Click();
   DebugMessage(3, "Crystal::CalcDynPopCorr(REAL):End.");
}

void Crystal::ReportComponentWithoutNeighbour(const long component, const REAL overlapDist) const
{
   std::ostringstream text;
   text.imbue(std::locale::classic());
   text << "Crystal::CalcDynPopCorr():no neighbors !" << component << ":" << overlapDist
        << std::endl;
   const long nbRow = mDistTable.GetNbRow();
   const long nbColumn = mDistTable.GetNbColumn();
   for (long j = 0; j < nbRow; ++j)
   {
      for (long i = 0; i < nbColumn; ++i)
         text << FormatFloat(mDistTable.GetSquaredDistance(j, i), 10, 4);
      text << std::endl;
   }
   text << std::endl << std::endl;
   const long kind = mComponentKind[component];
   const REAL overlapDist2 = overlapDist * overlapDist;
   for (long j = 0; j < nbRow; ++j)
   {
      if (mComponentKind[mDistTable.GetRowComponent()[j]] != kind) continue;
      const REAL d2 = mDistTable.GetSquaredDistance(j, component);
      text << std::sqrt(d2) << " " << (d2 < overlapDist2 ? 1 : 0) << std::endl;
   }
   WriteConsoleText(text.str());
}

void Crystal::ResetDynPopCorr() const
{
   mClockDynPopCorr.Reset();
   for (long i = 0; i < mScattCompList.GetNbComponent(); ++i)
      mScattCompList(i).mDynPopCorr = 1.0f;
}

void Crystal::SetUseDynPopCorr(const int choice)
{
   DebugMessage(1, "Crystal::SetUseDynPopCorr()");
   mUseDynPopCorr.SetChoice(choice);
   mClockDynPopCorr.Reset();
}

} // namespace Quilmore
