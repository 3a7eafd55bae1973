// The crystal's part in an optimisation: its random move (now and then a
// swap of two scatterers), its gene group and the translation steps.
#include "foundations/Debug.h"
#include "foundations/Random.h"
#include "model/Crystal.h"
#include "model/Scatterer.h"

namespace Quilmore
{
void Crystal::GlobalOptRandomMove(REAL mutationAmplitude, const RefParType* type)
{
   if (mRandomMoveIsDone) return;
   DebugMessageEnter(2, "Crystal::GlobalOptRandomMove()");
   const long nbScatterer = mScattererRegistry.GetNb();
   const REAL swapDraw = static_cast<REAL>(QuilRand()) / QUIL_RAND_MAX;
   // A swap exchanges two whole scatterers between their sites: a jump that
   // small moves would hardly ever make.
   const REAL swapProbability = 0.02f;
   if (swapDraw < swapProbability && nbScatterer >= 2)
   {
      const long i = QuilRand() % nbScatterer;
      const long j = (i + (QuilRand() % (nbScatterer - 1)) + 1) % nbScatterer;
      Scatterer& first = mScattererRegistry.GetObj(i);
      Scatterer& second = mScattererRegistry.GetObj(j);
      const REAL x1 = first.GetX(), y1 = first.GetY(), z1 = first.GetZ();
      const REAL x2 = second.GetX(), y2 = second.GetY(), z2 = second.GetZ();
      first.SetX(x2);
      first.SetY(y2);
      first.SetZ(z2);
      second.SetX(x1);
      second.SetY(y1);
      second.SetZ(z1);
   }
   else
   {
      RefinableObj::GlobalOptRandomMove(mutationAmplitude, type);
   }
   mRandomMoveIsDone = true;
   DebugMessageLeave(2, "Crystal::GlobalOptRandomMove()");
}

void Crystal::GetGeneGroup(const RefinableObj& list, QuilVector<unsigned int>& groups,
                           unsigned int& firstGroup) const
{
   DebugMessage(4, "Crystal::GetGeneGroup()");
   unsigned int group = 0;
   for (long i = 0; i < list.GetNbPar(); ++i)
   {
      const RefinablePar* listPar = &list.GetPar(i);
      for (long p = 0; p < GetNbPar(); ++p)
      {
         if (listPar != &GetPar(p)) continue;
         if (group == 0) group = firstGroup++;
         groups(i) = group;
      }
   }
}

void Crystal::BeginOptimization(bool allowApproximations, bool enableRestraints)
{
   // 0.1 A in cell fractions along each axis, whatever the cell.
   const REAL stepAngstrom = 0.1f;
   const REAL stepX = stepAngstrom / LatticePar(0);
   const REAL stepY = stepAngstrom / LatticePar(1);
   const REAL stepZ = stepAngstrom / LatticePar(2);
   for (long i = 0; i < mScattererRegistry.GetNb(); ++i)
   {
      Scatterer& scatt = mScattererRegistry.GetObj(i);
      scatt.SetGlobalOptimStep(gpRefParTypeTranslationAlongX, stepX);
      scatt.SetGlobalOptimStep(gpRefParTypeTranslationAlongY, stepY);
      scatt.SetGlobalOptimStep(gpRefParTypeTranslationAlongZ, stepZ);
   }
   RefinableObj::BeginOptimization(allowApproximations, enableRestraints);
}

} // namespace Quilmore
