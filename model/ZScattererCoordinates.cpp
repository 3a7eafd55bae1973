// The Z-matrix turned into orthonormal coordinates, and the coordinates into
// the molecule's scattering components.
#include <cmath>

#include "foundations/Debug.h"
#include "model/Crystal.h"
#include "model/ZScatterer.h"

namespace Quilmore
{
namespace
{
// A row whose bond angle is this close to 0 or pi lies on the line of its
// bond and angle atoms.
const double kColinearCosine = 0.999999;
// Below this distance (Angstrom) from the z axis the bond-angle line is
// taken as vertical and the frame turned, to keep the divisions sound.
const REAL kVerticalRho = 0.1f;
// Below this length (Angstrom) the dihedral atom lies on the bond-angle line.
const REAL kDihedralOnLine = 0.00001f;

bool IsFinite(REAL x, REAL y, REAL z)
{
   return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}
} // namespace

bool ZScatterer::IsNewerThanTheCrystalsCell(const RefinableObjClock& clock) const
{
   // The cell changes with its parameters and, through the ties of its
   // crystal system, with the space group.
   return mpCryst == nullptr || (clock > mpCryst->GetClockLatticePar() &&
                                 clock > mpCryst->GetSpaceGroup().GetClockSpaceGroup());
}

// The comparisons are strict, so a tie between clocks counts as stale and costs a rebuild rather
// than giving an old result.
bool ZScatterer::AreCoordinatesCurrent() const
{
   if (!(mClockCoord > mClockScatterer)) return false;
   // The pivot sits at a fractional position: a new cell moves every row.
   return IsNewerThanTheCrystalsCell(mClockCoord);
}

void ZScatterer::FracToOrthOfCrystal(REAL& x, REAL& y, REAL& z) const
{
   // Without a crystal the position is read as orthonormal Angstrom.
   if (mpCryst != nullptr) mpCryst->FracToOrth(x, y, z);
}

void ZScatterer::OrthToFracOfCrystal(REAL& x, REAL& y, REAL& z) const
{
   if (mpCryst != nullptr) mpCryst->OrthToFrac(x, y, z);
}

// Multiplies Rchi by Rphi, then by Rpsi, in double precision, and rounds only the finished
// elements. The signs in rChi turn x towards z: with Phi and Psi 0 and Chi pi/2, the point (1, 0,
// 0) goes to (0, 0, 1).
void ZScatterer::BuildOrientationMatrix() const
{
   const double cPhi = std::cos(mPhi), sPhi = std::sin(mPhi);
   const double cChi = std::cos(mChi), sChi = std::sin(mChi);
   const double cPsi = std::cos(mPsi), sPsi = std::sin(mPsi);
   const double rPhi[3][3] = {{cPhi, -sPhi, 0}, {sPhi, cPhi, 0}, {0, 0, 1}};
   const double rChi[3][3] = {{cChi, 0, -sChi}, {0, 1, 0}, {sChi, 0, cChi}};
   const double rPsi[3][3] = {{1, 0, 0}, {0, cPsi, -sPsi}, {0, sPsi, cPsi}};
   double chiPhi[3][3];
   for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
      {
         chiPhi[i][j] = 0;
         for (int k = 0; k < 3; ++k)
            chiPhi[i][j] += rChi[i][k] * rPhi[k][j];
      }
   for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
      {
         double sum = 0;
         for (int k = 0; k < 3; ++k)
            sum += chiPhi[i][k] * rPsi[k][j];
         mPhiChiPsiMatrix(i, j) = static_cast<REAL>(sum);
      }
}

// Builds the frame the later rows hang on: row 0 at the origin, row 1 along x, row 2 in the xy
// plane, then turned by the orientation matrix, which must be up to date. Later rows are placed
// relative to these and need no turning of their own.
void ZScatterer::PlaceFirstThreeRows() const
{
   REAL* x = mXCoord.rawData();
   REAL* y = mYCoord.rawData();
   REAL* z = mZCoord.rawData();
   x[0] = y[0] = z[0] = 0;
   if (mNbAtom >= 2)
   {
      x[1] = Row(1).mBondLength;
      y[1] = z[1] = 0;
   }
   if (mNbAtom >= 3)
   {
      const ZAtom& row = Row(2);
      const REAL lengthCos = static_cast<REAL>(row.mBondLength * std::cos(double(row.mAngle)));
      const REAL lengthSin = static_cast<REAL>(row.mBondLength * std::sin(double(row.mAngle)));
      // The angle is measured at the bond atom towards the other of rows 0 and 1. With row 1 at x
      // = 1.5, a length of 1 and an angle of 120 degrees (cosine -0.5), row 2 gets x = -0.5 when
      // bonded to row 0 and 1.5 + 0.5 = 2 when bonded to row 1.
      x[2] = row.mAtomBond == 0 ? lengthCos : x[1] - lengthCos;
      y[2] = lengthSin;
      z[2] = 0;
   }
   const REAL* r = mPhiChiPsiMatrix.rawData();
   for (long j = 1; j < 3 && j < mNbAtom; ++j)
   {
      const REAL x0 = x[j], y0 = y[j], z0 = z[j];
      x[j] = r[0] * x0 + r[1] * y0 + r[2] * z0;
      y[j] = r[3] * x0 + r[4] * y0 + r[5] * z0;
      z[j] = r[6] * x0 + r[7] * y0 + r[8] * z0;
   }
}

// Works out the offset from bond atom b in a frame whose axis runs from b to the angle atom a,
// then turns it back. With b at the origin, a at (1.5, 0, 0), d at (1.5, 1, 0), length 1 and a
// right angle, a dihedral of 0 gives (0, 1, 0), on the same side as d, and pi/2 gives (0, 0, -1).
// The three references must be placed already.
void ZScatterer::PlaceRowFromReferences(long j) const
{
   REAL* xs = mXCoord.rawData();
   REAL* ys = mYCoord.rawData();
   REAL* zs = mZCoord.rawData();
   const ZAtom& row = Row(j);
   const long b = row.mAtomBond, a = row.mAtomAngle, d = row.mAtomDihed;
   const REAL length = row.mBondLength;
   REAL ux = xs[a] - xs[b], uy = ys[a] - ys[b], uz = zs[a] - zs[b];
   const REAL uLength =
       static_cast<REAL>(std::sqrt(double(ux) * ux + double(uy) * uy + double(uz) * uz));
   const double cosTheta = std::cos(double(row.mAngle));
   REAL dx = 0, dy = 0, dz = 0;
   bool isPlaced = false;
   if (uLength > 0 && std::fabs(cosTheta) >= kColinearCosine)
   {
      // On the line the dihedral has no effect. Length 1 at angle pi, with the angle atom 2
      // Angstrom away, gives a scale of -0.5: the row lands on the far side of the bond atom.
      const REAL scale = static_cast<REAL>(length * cosTheta) / uLength;
      dx = scale * ux;
      dy = scale * uy;
      dz = scale * uz;
      isPlaced = true;
   }
   else if (uLength > 0)
   {
      REAL wx = xs[d] - xs[b], wy = ys[d] - ys[b], wz = zs[d] - zs[b];
      const double sinTheta = std::sin(double(row.mAngle));
      // p runs along the bond-angle line, q towards the dihedral atom's side and r across both.
      const REAL p = static_cast<REAL>(length * cosTheta);
      const REAL q = static_cast<REAL>(length * sinTheta * std::cos(double(row.mDihed)));
      const REAL r = static_cast<REAL>(-length * sinTheta * std::sin(double(row.mDihed)));
      REAL rho = static_cast<REAL>(std::sqrt(double(ux) * ux + double(uy) * uy));
      bool isTurned = false;
      // A short bond-angle line along x has no length left after the turn:
      // it keeps the frame, in which rho is its length.
      if (rho < kVerticalRho && std::fabs(uz) > 0)
      {
         // A quarter turn about y brings the old z component into rho, the divisor below. The
         // dihedral vector must turn with it, and the offset is turned back at the end.
         const REAL wxOld = wx, uxOld = ux;
         wx = wz;
         wz = -wxOld;
         ux = uz;
         uz = -uxOld;
         rho = static_cast<REAL>(std::sqrt(double(ux) * ux + double(uy) * uy));
         isTurned = true;
      }
      const REAL cAlpha = ux / rho, sAlpha = uy / rho;
      const REAL w1 = cAlpha * wx + sAlpha * wy;
      const REAL w2 = cAlpha * wy - sAlpha * wx;
      const REAL cBeta = uz / uLength;
      // Rounding can bring cBeta slightly beyond 1; the clamp keeps the root from becoming NaN.
      const REAL sBeta = static_cast<REAL>(std::sqrt(std::fmax(0., 1. - double(cBeta) * cBeta)));
      const REAL w3 = sBeta * wz - cBeta * w1;
      const REAL rho2 = static_cast<REAL>(std::sqrt(double(w2) * w2 + double(w3) * w3));
      REAL qTurned = q, rTurned = r;
      // w2 and w3 say in which direction the dihedral atom lies off the line, and q and r are
      // turned to match. An atom on the line gives no direction, so q and r stay on the frame's
      // own axes, which still keeps the length and bond angle.
      if (rho2 > kDihedralOnLine)
      {
         const REAL cGamma = w2 / rho2, sGamma = w3 / rho2;
         qTurned = cGamma * q - sGamma * r;
         rTurned = cGamma * r + sGamma * q;
      }
      const REAL t = sBeta * p - cBeta * rTurned;
      const REAL zOffset = sBeta * rTurned + cBeta * p;
      const REAL xOffset = cAlpha * t - sAlpha * qTurned;
      const REAL yOffset = cAlpha * qTurned + sAlpha * t;
      if (isTurned)
      {
         dx = -zOffset;
         dy = yOffset;
         dz = xOffset;
      }
      else
      {
         dx = xOffset;
         dy = yOffset;
         dz = zOffset;
      }
      // An offset that is not finite also goes to the fallback below.
      isPlaced = IsFinite(dx, dy, dz);
   }
   if (!isPlaced)
   {
      // The bond and angle atoms coincide: no angle or dihedral can be
      // measured. The row keeps its bond length along the molecule's first
      // axis (turned with the molecule), so no NaN reaches the crystal.
      const REAL* rot = mPhiChiPsiMatrix.rawData();
      dx = length * rot[0];
      dy = length * rot[3];
      dz = length * rot[6];
   }
   xs[j] = xs[b] + dx;
   ys[j] = ys[b] + dy;
   zs[j] = zs[b] + dz;
}

void ZScatterer::TranslatePivotToPosition() const
{
   REAL x = mXYZ(0), y = mXYZ(1), z = mXYZ(2);
   FracToOrthOfCrystal(x, y, z);
   // The shifts are taken before the loop, which moves the pivot row too. A pivot at x = 1.2 with
   // the position at 5 moves each row by 3.8.
   const REAL shiftX = x - mXCoord(mPivotAtomIndex);
   const REAL shiftY = y - mYCoord(mPivotAtomIndex);
   const REAL shiftZ = z - mZCoord(mPivotAtomIndex);
   REAL* xs = mXCoord.rawData();
   REAL* ys = mYCoord.rawData();
   REAL* zs = mZCoord.rawData();
   for (long j = 0; j < mNbAtom; ++j)
   {
      xs[j] += shiftX;
      ys[j] += shiftY;
      zs[j] += shiftZ;
   }
}

void ZScatterer::ReportPlacedRows() const
{
   for (long j = 0; j < mNbAtom; ++j)
   {
      const bool isColinear =
          j >= 3 && std::fabs(std::cos(double(Row(j).mAngle))) >= kColinearCosine;
      DebugMessage(1, "->Atom #" << j << ":" << mXCoord(j) << " : " << mYCoord(j) << " : "
                                 << mZCoord(j) << (isColinear ? "(colinear)" : ""));
   }
}

// The order matters: placement reads the matrix, each later row reads earlier ones, and the shift
// comes once all are placed. The clock is clicked last, when the coordinates are complete. An
// empty molecule returns early, as it has no row 0 to write.
void ZScatterer::UpdateCoordinates() const
{
   if (AreCoordinatesCurrent() || mNbAtom == 0) return;
   DebugMessage(3, "ZScatterer::UpdateCoordinates():" << mName);
   BuildOrientationMatrix();
   mXCoord.resize(mNbAtom);
   mYCoord.resize(mNbAtom);
   mZCoord.resize(mNbAtom);
   PlaceFirstThreeRows();
   for (long j = 3; j < mNbAtom; ++j)
      PlaceRowFromReferences(j);
   TranslatePivotToPosition();
   if (gDebugLevel <= 1) ReportPlacedRows();
   mClockCoord.Click();
   DebugMessage(3, "ZScatterer::UpdateCoordinates()" << mName);
}

const QuilVector<REAL>& ZScatterer::GetXCoord() const
{
   UpdateCoordinates();
   return mXCoord;
}

const QuilVector<REAL>& ZScatterer::GetYCoord() const
{
   UpdateCoordinates();
   return mYCoord;
}

const QuilVector<REAL>& ZScatterer::GetZCoord() const
{
   UpdateCoordinates();
   return mZCoord;
}

void ZScatterer::UpdateScattCompList() const
{
   DebugMessage(3, "ZScatterer::UpdateScattCompList()" << mName);
   UpdateCoordinates();
   // UpdateCoordinates clicks nothing for a molecule without rows, so the scatterer clock is
   // compared here as well.
   if (mClockScattCompList > mClockCoord && IsNewerThanTheCrystalsCell(mClockScattCompList) &&
       mClockScattCompList > mClockScatterer)
   {
      DebugMessage(3, "ZScatterer::UpdateScattCompList()" << mName);
      return;
   }
   // The position is already in fractions of the cell and needs no conversion; the occupancy is
   // the molecule's, not that of a row.
   if (mUseGlobalScattPow)
   {
      ScatteringComponent& component = mScattCompList(0);
      component.mX = mXYZ(0);
      component.mY = mXYZ(1);
      component.mZ = mXYZ(2);
      component.mOccupancy = mOccupancy;
      component.mpScattPow = GetGlobalScatteringPowerAsPower();
      mClockScattCompList.Click();
      DebugMessage(3, "ZScatterer::UpdateScattCompList()->Global Scatterer:End");
      return;
   }
   const long nbComponent = mScattCompList.GetNbComponent();
   for (long k = 0; k < nbComponent; ++k)
   {
      const long row = mComponentIndex(k);
      ScatteringComponent& component = mScattCompList(k);
      component.mX = mXCoord(row);
      component.mY = mYCoord(row);
      component.mZ = mZCoord(row);
      OrthToFracOfCrystal(component.mX, component.mY, component.mZ);
      component.mOccupancy = Row(row).mOccupancy;
   }
   if (gDebugLevel < 3) mScattCompList.Print();
   mClockScattCompList.Click();
   DebugMessage(3, "ZScatterer::UpdateScattCompList()" << mName);
}
} // namespace Quilmore
