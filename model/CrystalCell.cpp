// The crystal's unit cell: the ties of its crystal system, the metric
// matrices and the coordinate conversions.
#include <algorithm>
#include <sstream>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"

namespace Quilmore
{
namespace
{
// The rhombohedral groups, whose rhombohedral-axes settings have a single
// lattice translation (their hexagonal settings have three).
bool IsRhombohedralGroupNumber(const long number)
{
   return number == 146 || number == 148 || number == 155 || number == 160 || number == 161 ||
          number == 166 || number == 167;
}

// Row-major product of a 3 x 3 matrix with the column (x, y, z), written back into the arguments.
void ApplyMatrix(const QuilMatrix<REAL>& m, REAL& x, REAL& y, REAL& z)
{
   const REAL* e = m.rawData();
   // All three inputs are copied first, because y and z still need the old x after it has been
   // overwritten.
   const REAL x0 = x, y0 = y, z0 = z;
   x = e[0] * x0 + e[1] * y0 + e[2] * z0;
   y = e[3] * x0 + e[4] * y0 + e[5] * z0;
   z = e[6] * x0 + e[7] * y0 + e[8] * z0;
}
} // namespace

CellTieKey Crystal::GetCellTieKey() const
{
   CellTieKey key;
   key.spaceGroupNumber = mSpaceGroup.GetSpaceGroupNumber();
   key.uniqueAxis = mSpaceGroup.GetUniqueAxis();
   // Number 148 with one lattice translation gives true; 148 with three, or a number outside the
   // list, gives false.
   key.rhombohedralAxes = IsRhombohedralGroupNumber(key.spaceGroupNumber) &&
                          mSpaceGroup.GetNbTranslationVectors() == 1;
   return key;
}

bool Crystal::AreStoredTiesCurrent() const
{
   // Both comparisons are needed: a new cell value and a new space group can each break the ties.
   return mClockLatticeParUpdate > mClockLatticePar &&
          mClockLatticeParUpdate > mSpaceGroup.GetClockSpaceGroup();
}

REAL Crystal::LatticePar(const int i) const
{
   DebugMessage(0, "Crystal::LatticePar(i)");
   if (i < 0 || i > 5)
      throw QuilmoreException("Crystal::LatticePar(int) :trying to access parameter>5!");
   if (AreStoredTiesCurrent()) return mCellDim(i);
   // The ties go into a local copy, so reading a parameter leaves the stored cell as it was; only
   // UpdateLatticePar() writes them back.
   REAL tied[6];
   std::copy(mCellDim.rawData(), mCellDim.rawData() + 6, tied);
   UnitCell::ApplyTies(GetCellTieKey(), tied);
   return tied[i];
}

void Crystal::UpdateLatticePar()
{
   if (AreStoredTiesCurrent()) return;
   DebugMessage(3, "Crystal::UpdateLatticePar().");
   UnitCell::ApplyTies(GetCellTieKey(), mCellDim.rawData());
   // Only the tie clock is clicked. The matrices stay valid, since InitMatrices() already built
   // them from tied values.
   mClockLatticeParUpdate.Click();
}

void Crystal::InitMatrices() const
{
   // The space group counts as an input because the ties depend on it, even when no stored number
   // changed.
   if (mClockMetricMatrix > mClockLatticePar &&
       mClockMetricMatrix > mSpaceGroup.GetClockSpaceGroup())
      return;
   DebugMessageEnter(5, "Crystal::InitMatrices() for crystal : " << GetName());
   REAL cell[6];
   for (int i = 0; i < 6; ++i)
      cell[i] = LatticePar(i);
   if (!UnitCell::AreAnglesPossible(cell[3], cell[4], cell[5]))
   {
      // The angles were accepted by the parameters' limits, but no cell has
      // them: every coordinate and structure factor would be a non-number.
      std::ostringstream message;
      message.imbue(std::locale::classic());
      message << "Crystal::InitMatrices(): impossible cell angles for crystal \"" << GetName()
              << "\": alpha=" << cell[3] * UnitCell::DegreesPerRadian
              << " beta=" << cell[4] * UnitCell::DegreesPerRadian
              << " gamma=" << cell[5] * UnitCell::DegreesPerRadian
              << " degrees; the previous cell is kept.";
      // The metric clock is not clicked here, so the matrices are rebuilt from the restored cell
      // at the next call.
      std::copy(mLastPossibleCell, mLastPossibleCell + 6, mCellDim.rawData());
      DebugMessageLeave(5, "Crystal::InitMatrices():End.");
      throw QuilmoreException(message.str());
   }
   UnitCell::ComputeMatrices(cell, mBMatrix.rawData(), mOrthMatrix.rawData());
   mOrthMatrixInvert = InvertMatrix(mOrthMatrix);
   mBMatrixInvert = InvertMatrix(mBMatrix);
   // Keeps the stored values, not the tied ones in cell, so that a fallback restores exactly what
   // the parameters held.
   std::copy(mCellDim.rawData(), mCellDim.rawData() + 6, mLastPossibleCell);
   // Clicked last, so that an exception on the way leaves the matrices marked as out of date.
   mClockMetricMatrix.Click();
   DebugMessageLeave(5, "Crystal::InitMatrices():End.");
}

const QuilMatrix<REAL>& Crystal::GetBMatrix() const
{
   DebugMessage(0, "Crystal::GetBMatrix()");
   InitMatrices();
   return mBMatrix;
}

void Crystal::FracToOrth(REAL& x, REAL& y, REAL& z) const
{
   // Runs before the arguments are touched: if the cell is impossible it throws and x, y and z
   // keep their values.
   InitMatrices();
   ApplyMatrix(mOrthMatrix, x, y, z);
}

void Crystal::OrthToFrac(REAL& x, REAL& y, REAL& z) const
{
   InitMatrices();
   ApplyMatrix(mOrthMatrixInvert, x, y, z);
}

void Crystal::MillerToOrth(REAL& x, REAL& y, REAL& z) const
{
   InitMatrices();
   ApplyMatrix(mBMatrix, x, y, z);
}

void Crystal::OrthToMiller(REAL& x, REAL& y, REAL& z) const
{
   InitMatrices();
   ApplyMatrix(mBMatrixInvert, x, y, z);
}

const RefinableObjClock& Crystal::GetClockLatticePar() const
{
   return mClockLatticePar;
}

void Crystal::InitRefParList()
{
   DebugMessageEnter(5, "Crystal::InitRefParList()");
   bool used[6];
   UnitCell::GetUsedFlags(GetCellTieKey(), used);
   static const char* const names[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
   REAL* cell = mCellDim.rawData();
   // The parameters are created once and point into the storage of mCellDim, which must therefore
   // stay where it is.
   if (GetNbPar() == 0)
   {
      for (int i = 0; i < 6; ++i)
      {
         const bool isLength = i < 3;
         // Lengths may run from 1 to 100 A and angles from 0.5 to 3 radians, about 28.6 to 171.9
         // degrees. Angles each within these limits can still form no cell, which InitMatrices()
         // checks.
         RefinablePar par(names[i], cell + i, isLength ? 1.0f : 0.5f, isLength ? 100.0f : 3.0f,
                          isLength ? gpRefParTypeUnitCellLength : gpRefParTypeUnitCellAngle,
                          REFPAR_DERIV_STEP_ABSOLUTE, true, true, used[i], false,
                          isLength ? 1.0f : UnitCell::DegreesPerRadian, 1.0f);
         par.SetDerivStep(0.0001f);
         // Links the parameter to the clock that the ties, matrices and component list compare
         // against.
         par.AssignClock(mClockLatticePar);
         AddPar(par);
      }
   }
   else
   {
      // Later calls find each parameter by the address of its value and change only its used flag,
      // so limits and other settings survive a change of space group.
      for (int i = 0; i < 6; ++i)
         GetPar(cell + i).SetIsUsed(used[i]);
   }
   DebugMessageLeave(5, "Crystal::InitRefParList():Finished");
}

} // namespace Quilmore
