// Random moves, conformation jumps and gene groups of a molecule.
#include <cmath>
#include <vector>

#include "foundations/Debug.h"
#include "foundations/Random.h"
#include "model/Crystal.h"
#include "model/ZMoveMinimizer.h"
#include "model/ZScatterer.h"
#include "refinable/RefinablePar.h"

namespace Quilmore
{
namespace
{
// Molecules smaller than this never jump: a few atoms are moved as well by
// the ordinary move.
const long kMinRowsForJump = 10;
// Share of the moves of a large molecule that are conformation jumps.
const REAL kJumpProbability = 0.02f;
// The weighted squared displacement (Angstrom^2) above which a jump is
// followed by the minimiser, and the trials it gets by size of the change.
const REAL kMinimizeAboveCost = 0.05f;
long MinimizerTrials(REAL cost)
{
   // Each bound belongs to the next step: a cost of 0.99 gets 100 trials, exactly 1 gets 200 and
   // exactly 5 gets 500.
   if (cost < 1) return 100;
   if (cost < 5) return 200;
   return 500;
}

// The values must stay 0, 1 and 2, because MakeConformationJump() draws the kind as a random
// integer modulo 3.
enum JumpKind
{
   MOVE_ONE_ATOM = 0,
   MOVE_BEFORE_BOND = 1,
   MOVE_AFTER_BOND = 2
};
const double kRadianToDegree = 57.29577951308232;
} // namespace

bool ZScatterer::IsConformationJumpDrawn(const RefParType* type) const
{
   if (mNbAtom < kMinRowsForJump) return false;
   if (QuilRandUniform() >= kJumpProbability) return false;
   // A jump changes the conformation, so the type asked for must be the conformation type or one
   // of its ancestors.
   return gpRefParTypeConformation->IsDescendantFromOrSameAs(type);
}

void ZScatterer::GlobalOptRandomMove(REAL mutationAmplitude, const RefParType* type)
{
   // Until the flag is reset, further calls leave the molecule alone, so it moves once however
   // often it is asked.
   if (mRandomMoveIsDone) return;
   DebugMessage(3, "ZScatterer::GlobalOptRandomMove()");
   if (IsConformationJumpDrawn(type))
      MakeConformationJump(mutationAmplitude);
   else
      RefinableObj::GlobalOptRandomMove(mutationAmplitude, type);
   mRandomMoveIsDone = true;
   DebugMessage(3, "ZScatterer::GlobalOptRandomMove():End");
}

// The address of the molecule's own value finds the parameter in both objects. One that is fixed
// in the molecule stays fixed in the minimiser. The minimiser must exist, and FixAllPar() must
// have run, or parameters freed for an earlier jump would still be free.
void ZScatterer::FreeInMinimizer(const REAL* value) const
{
   if (GetPar(value).IsFixed()) return;
   mpZMoveMinimizer->GetPar(value).SetIsFixed(false);
}

void ZScatterer::FreeRowConformationInMinimizer(long row, bool withDihedral) const
{
   const ZAtom& zatom = Row(row);
   FreeInMinimizer(&zatom.mBondLength);
   FreeInMinimizer(&zatom.mAngle);
   if (withDihedral) FreeInMinimizer(&zatom.mDihed);
}

void ZScatterer::FreeOrientationAndPositionInMinimizer(long turnedRow) const
{
   FreeInMinimizer(&mPhi);
   FreeInMinimizer(&mChi);
   // Psi is the torsion of row 2: turning it back would undo the jump.
   if (turnedRow != 2) FreeInMinimizer(&mPsi);
   for (int i = 0; i < 3; ++i)
      FreeInMinimizer(mXYZ.rawData() + i);
}

void ZScatterer::PrepareMoveOneAtom(long turnedRow, QuilVector<REAL>& weights) const
{
   DebugMessage(3, "ZScatterer::GlobalOptRandomMove():Move only one atom");
   // The turned row has no weight, so its displacement costs nothing, while the other rows are
   // held to their recorded places. For a turned row 5 with references 4, 3 and 2, the loop frees
   // rows 4, 3 and 2 and those that name row 5.
   weights = 1;
   weights(turnedRow) = 0;
   const ZAtom& turned = Row(turnedRow);
   for (long k = 0; k < mNbAtom; ++k)
   {
      const ZAtom& row = Row(k);
      const bool isReferenceOfTurned =
          k == turned.mAtomBond || k == turned.mAtomAngle || k == turned.mAtomDihed;
      const bool refersToTurned =
          row.mAtomBond == turnedRow || row.mAtomAngle == turnedRow || row.mAtomDihed == turnedRow;
      if (isReferenceOfTurned || refersToTurned) FreeRowConformationInMinimizer(k, true);
   }
   FreeOrientationAndPositionInMinimizer(turnedRow);
}

void ZScatterer::PrepareMoveBeforeBond(long turnedRow, QuilVector<REAL>& weights) const
{
   DebugMessage(3, "ZScatterer::GlobalOptRandomMove():Move before the rotated bond");
   const long bondAtom = Row(turnedRow).mAtomBond;
   const long angleAtom = Row(turnedRow).mAtomAngle;
   weights = 0;
   // One pass is enough when a row's bond atom comes before it. With each row bonded to the
   // previous one and row 4 turned about the bond 2-3, row 3 starts with weight 1, row 4 takes it
   // from row 3, and rows 0 and 1 keep 0, free to swing.
   weights(bondAtom) = 1;
   // The bond atom and every row hanging from it through bond atoms.
   for (long m = 0; m < mNbAtom; ++m)
      if (weights(Row(m).mAtomBond) > 0.1f) weights(m) = 1;
   // Set only after the pass: set earlier, it would spread to the rows bonded to the angle atom.
   // Its weight holds the second end of the rotated bond in place.
   weights(angleAtom) = 1;
   for (long p = 0; p < mNbAtom; ++p)
   {
      const ZAtom& row = Row(p);
      if (p != turnedRow && row.mAtomAngle == angleAtom && row.mAtomBond != bondAtom)
         FreeRowConformationInMinimizer(p, true);
   }
   FreeOrientationAndPositionInMinimizer(turnedRow);
   // The dihedral stays fixed, otherwise the minimiser could turn the torsion back.
   FreeRowConformationInMinimizer(turnedRow, false);
}

REAL ZScatterer::DrawTorsionChange(REAL step, REAL mutationAmplitude)
{
   // Four times in five a change of the size of an ordinary move, else one
   // of the turns that take a torsion between its usual minima.
   if (QuilRand() % 5 != 0) return (QuilRandUniform() - 0.5f) * 2 * step * mutationAmplitude * 16;
   // These turns ignore step and amplitude: 120 or 90 degrees either way, or 180 degrees.
   static const REAL fixedTurns[5] = {static_cast<REAL>(-2 * M_PI / 3),
                                      static_cast<REAL>(-M_PI / 2), static_cast<REAL>(M_PI / 2),
                                      static_cast<REAL>(2 * M_PI / 3), static_cast<REAL>(M_PI)};
   return fixedTurns[QuilRand() % 5];
}

// Turns one torsion, then limits how far the rest of the molecule is displaced, by the minimiser
// or by a translation. The order matters: the conformation is recorded and the parameters are
// fixed, then freed selectively, before the torsion changes.
void ZScatterer::MakeConformationJump(REAL mutationAmplitude)
{
   // The torsions that may turn: Psi (row 2) and every free dihedral.
   std::vector<long> candidates(1, 2);
   for (long j = 3; j < mNbAtom; ++j)
      if (!GetPar(&Row(j).mDihed).IsFixed()) candidates.push_back(j);
   // Psi is always a candidate, so fewer than two means that no dihedral is free.
   if (candidates.size() < 2)
   {
      RefinableObj::GlobalOptRandomMove(mutationAmplitude, gpRefParTypeQuilmore);
      return;
   }
   if (mpZMoveMinimizer == nullptr)
   {
      mpZMoveMinimizer = new ZMoveMinimizer(*this);
      for (long i = 0; i < GetNbPar(); ++i)
         mpZMoveMinimizer->AddPar(GetPar(i));
   }
   // Scales the draw to an index, which stays in range as long as QuilRand() is below 32768: with
   // 9 candidates, a draw of 16384 gives 4.5, hence position 4.
   const long position =
       static_cast<long>(QuilRand() / 32768.0 * static_cast<double>(candidates.size()));
   const long turnedRow = candidates[position];
   RefinablePar& turned = turnedRow == 2 ? GetPar(&mPsi) : GetPar(&Row(turnedRow).mDihed);
   DebugMessage(3, "ZScatterer::GlobalOptRandomMove(): Changing atom #" << turnedRow);
   DebugMessage(3, "ZScatterer::GlobalOptRandomMove(): initial value:" << turned.GetValue() *
                                                                              kRadianToDegree);

   mpZMoveMinimizer->RecordConformation();
   const int kind = QuilRand() % 3;
   mpZMoveMinimizer->FixAllPar();
   QuilVector<REAL> weights(mNbAtom);
   weights = 1;
   bool translateBack = false;
   REAL firstRowX = 0, firstRowY = 0, firstRowZ = 0;
   if (kind == MOVE_ONE_ATOM)
      PrepareMoveOneAtom(turnedRow, weights);
   else if (kind == MOVE_BEFORE_BOND)
      PrepareMoveBeforeBond(turnedRow, weights);
   else if (turnedRow <= mPivotAtomIndex)
   {
      DebugMessage(3, "ZScatterer::GlobalOptRandomMove():Move after the bond (translate)");
      translateBack = true;
      // Read before the torsion changes, since the shift back is measured from here.
      firstRowX = GetXCoord()(0);
      firstRowY = GetYCoord()(0);
      firstRowZ = GetZCoord()(0);
   }
   else
      DebugMessage(3, "ZScatterer::GlobalOptRandomMove():Move after the bond(nothing to do)");
   mpZMoveMinimizer->SetZAtomWeight(weights);

   const REAL change = DrawTorsionChange(turned.GetGlobalOptimStep(), mutationAmplitude);
   DebugMessage(3, "ZScatterer::GlobalOptRandomMove(): mutation:" << change * kRadianToDegree);
   turned.Mutate(change);

   if (kind != MOVE_AFTER_BOND)
   {
      const REAL cost = mpZMoveMinimizer->GetCostFunctionValue(0);
      // The cost is taken after the turn, against the recorded conformation. At 0.05 or less the
      // jump stands uncorrected.
      if (cost > kMinimizeAboveCost) mpZMoveMinimizer->MinimizeConfigChange(MinimizerTrials(cost));
   }
   else if (translateBack)
   {
      // Row 0 goes back to where it was: the molecule turns about it.
      REAL dx = firstRowX - GetXCoord()(0);
      REAL dy = firstRowY - GetYCoord()(0);
      REAL dz = firstRowZ - GetZCoord()(0);
      // The shift is in Angstrom but mXYZ is fractional. All three differences are taken before
      // the first Mutate(), which would itself move row 0.
      OrthToFracOfCrystal(dx, dy, dz);
      GetPar(mXYZ.rawData() + 0).Mutate(dx);
      GetPar(mXYZ.rawData() + 1).Mutate(dy);
      GetPar(mXYZ.rawData() + 2).Mutate(dz);
   }
   DebugMessage(3, "ZScatterer::GlobalOptRandomMove(): final value:" << turned.GetValue() *
                                                                            kRadianToDegree);
}

// Numbers the genes from firstGroup, which is left at the next unused number. Zero marks a group
// not yet numbered, so firstGroup must start at 1 or more. Starting at 1, three translations,
// three orientation angles and two other parameters, in that order, get 1, 1, 1, 2, 2, 2, 3 and 4,
// and firstGroup ends at 5.
void ZScatterer::GetGeneGroup(const RefinableObj& list, QuilVector<unsigned int>& groups,
                              unsigned int& firstGroup) const
{
   DebugMessage(4, "ZScatterer::GetGeneGroup()");
   unsigned int translationGroup = 0, orientationGroup = 0;
   for (long i = 0; i < list.GetNbPar(); ++i)
      for (long j = 0; j < GetNbPar(); ++j)
      {
         // Parameters are matched by identity, not by name or value; entries of other objects in
         // the list keep their group.
         if (&list.GetPar(i) != &GetPar(j)) continue;
         const RefParType* type = GetPar(j).GetType();
         if (type->IsDescendantFromOrSameAs(gpRefParTypeTranslation))
         {
            if (translationGroup == 0) translationGroup = firstGroup++;
            groups(i) = translationGroup;
         }
         else if (type->IsDescendantFromOrSameAs(gpRefParTypeOrientation))
         {
            if (orientationGroup == 0) orientationGroup = firstGroup++;
            groups(i) = orientationGroup;
         }
         else
            groups(i) = firstGroup++;
      }
}
} // namespace Quilmore
