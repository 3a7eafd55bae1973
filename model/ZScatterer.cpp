/*
 * Keeps a Z-matrix molecule's rows, refinable parameters and scattering components in step. The
 * constructors register the parameters of the whole molecule; AddAtom then appends rows, giving
 * each four parameters and, when it has a power, a component. A parameter is found by the address
 * of the value it refines. Changes click the scatterer clock, which makes the cached coordinates
 * and components stale until they are next asked for. Rows must be added before the global
 * scattering power is switched on, and parameter attributes set after it, since the switch
 * rebuilds the parameter list.
 */
#include "model/ZScatterer.h"

#include <cmath>
#include <string>

#include "foundations/ConsoleLine.h"
#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "model/Crystal.h"
#include "model/ZMoveMinimizer.h"
#include "refinable/RefinablePar.h"

namespace Quilmore
{
namespace
{
// Single-precision 2 pi and the display scale of angles (radians to degrees).
const REAL kTwoPi = 6.2831855f;
const REAL kRadianToDegreeDisplay = 57.29578f;

// The count says how many references go into the name: for row 4 with references 2, 1 and 0, a
// count of 1 gives "Length4-2", 2 gives "Angle4-2-1" and 0 gives "Occupancy4" without reading the
// array.
std::string RowParameterName(const char* word, long i, const long* references, int nbReferences)
{
   std::string name = word + std::to_string(i);
   for (int r = 0; r < nbReferences; ++r)
      name += "-" + std::to_string(references[r]);
   return name;
}
} // namespace

ZScatterer::ZScatterer(const std::string& name, Crystal* crystal, REAL x, REAL y, REAL z, REAL phi,
                       REAL chi, REAL psi)
    : RefinableObj(), Scatterer(), mNbAtom(0), mNbDummyAtom(0), mPhi(phi), mChi(chi), mPsi(psi),
      mZAtomRegistry("List of ZAtoms"), mPivotAtomIndex(0), mPhiChiPsiMatrix(3, 3),
      mUseGlobalScattPow(false), mpGlobalScattPow(nullptr), mpZMoveMinimizer(nullptr)
{
   DebugMessage(5, "ZScatterer::ZScatterer():(" << mName << ")");
   mName = name;
   mXYZ(0) = x;
   mXYZ(1) = y;
   mXYZ(2) = z;
   SetCrystal(crystal);
   // No row exists yet, so only the molecule's own parameters are registered here. Inside a
   // constructor the virtual call reaches ZScatterer's version, even when a derived class is being
   // built.
   InitRefParList();
   DebugMessage(5, "ZScatterer::ZScatterer():(" << mName << ")");
}

// Starts without rows and adds them again through AddAtom, so the copy has its own ZAtom objects.
// The pivot is copied directly, since SetPivotAtomIndex would refuse it while there are no rows;
// it and the display faces stay valid because the rows keep their order.
ZScatterer::ZScatterer(const ZScatterer& old)
    : RefinableObj(), Scatterer(old), mDisplayFaceList(old.mDisplayFaceList), mNbAtom(0),
      mNbDummyAtom(0), mPhi(old.mPhi), mChi(old.mChi), mPsi(old.mPsi), mZAtomRegistry(),
      mPivotAtomIndex(old.mPivotAtomIndex), mPhiChiPsiMatrix(old.mPhiChiPsiMatrix),
      mUseGlobalScattPow(false), mpGlobalScattPow(nullptr), mpZMoveMinimizer(nullptr)
{
   DebugMessage(10, "ZScatterer::ZScatterer(&old):(" << old.GetName() << ")");
   mName = old.GetName();
   mXYZ(0) = old.GetX();
   mXYZ(1) = old.GetY();
   mXYZ(2) = old.GetZ();
   SetCrystal(old.GetCrystal());
   InitRefParList();
   DebugMessage(10, "Copying atoms");
   for (long i = 0; i < old.mNbAtom; ++i)
   {
      const ZAtom& row = old.Row(i);
      AddAtom(row.GetName(), row.GetScatteringPower(), row.GetZBondAtom(), row.GetZBondLength(),
              row.GetZAngleAtom(), row.GetZAngle(), row.GetZDihedralAngleAtom(),
              row.GetZDihedralAngle(), row.GetOccupancy());
   }
   // Only now can the global power be switched on, as AddAtom throws once it is in use. The
   // attributes come last: the switch calls InitRefParList, which would put back the defaults.
   SetUseGlobalScatteringPower(old.mUseGlobalScattPow);
   CopyParameterAttributes(old);
}

ZScatterer::~ZScatterer()
{
   DebugMessage(5, "ZScatterer::~ZScatterer():(" << mName << ")");
   // The window shows the rows and their parameters, which die first.
   WXDelete();
   DeleteGlobalScatteringPower();
   delete mpZMoveMinimizer;
   mZAtomRegistry.DeleteAll();
}

ZScatterer* ZScatterer::CreateCopy() const
{
   DebugMessage(5, "ZScatterer::CreateCopy()" << mName);
   return new ZScatterer(*this);
}

const std::string& ZScatterer::GetClassName() const
{
   static const std::string* const className = new std::string("ZScatterer");
   return *className;
}

// Pairs the parameters of the two molecules by their place in the two address arrays, which must
// list the values in the same order. The row loop needs old to have at least as many rows as this
// molecule.
void ZScatterer::CopyParameterAttributes(const ZScatterer& old)
{
   DebugMessage(10, "Copying param attributes");
   const REAL* oldValues[7] = {old.mXYZ.rawData(),
                               old.mXYZ.rawData() + 1,
                               old.mXYZ.rawData() + 2,
                               &old.mOccupancy,
                               &old.mPhi,
                               &old.mChi,
                               &old.mPsi};
   const REAL* newValues[7] = {
       mXYZ.rawData(), mXYZ.rawData() + 1, mXYZ.rawData() + 2, &mOccupancy, &mPhi, &mChi, &mPsi};
   for (int i = 0; i < 7; ++i)
      GetPar(newValues[i]).CopyAttributes(old.GetPar(oldValues[i]));
   DebugMessage(10, "Copying atoms param attributes");
   for (long i = 0; i < mNbAtom; ++i)
   {
      const ZAtom& oldRow = old.Row(i);
      ZAtom& newRow = Row(i);
      GetPar(&newRow.mBondLength).CopyAttributes(old.GetPar(&oldRow.mBondLength));
      GetPar(&newRow.mAngle).CopyAttributes(old.GetPar(&oldRow.mAngle));
      GetPar(&newRow.mDihed).CopyAttributes(old.GetPar(&oldRow.mDihed));
      GetPar(&newRow.mOccupancy).CopyAttributes(old.GetPar(&oldRow.mOccupancy));
   }
}

// Lets the coordinates be worked out in one pass: row 3 may refer to rows 0 to 2, but not to
// itself or a later row. Naming the same row twice is accepted; PlaceRowFromReferences has a
// fallback for bond and angle atoms that coincide.
void ZScatterer::CheckRowReferences(const std::string& name, long i, long bondAtom, long angleAtom,
                                    long dihedAtom) const
{
   // Row 0 has no earlier row: its references are stored as 0 and not read.
   const long lastValidReference = i > 0 ? i - 1 : 0;
   const long references[3] = {bondAtom, angleAtom, dihedAtom};
   const char* const roles[3] = {"bond", "angle", "dihedral"};
   for (int r = 0; r < 3; ++r)
   {
      if (references[r] >= 0 && references[r] <= lastValidReference) continue;
      throw QuilmoreException("ZScatterer::AddAtom(): row " + std::to_string(i) + " (" + name +
                              ") of " + mName + ": its " + roles[r] + " atom " +
                              std::to_string(references[r]) + " is not an earlier row (0 to " +
                              std::to_string(lastValidReference) + ")");
   }
}

void ZScatterer::AddAtom(const std::string& name, const ScatteringPower* power, long bondAtom,
                         REAL bondLength, long angleAtom, REAL angle, long dihedAtom, REAL dihed,
                         REAL occupancy)
{
   // Both checks come before the first change, so a refused row leaves the registry, parameters
   // and components untouched.
   if (mUseGlobalScattPow)
      throw QuilmoreException("ZScatterer::AddAtom(() Cannot add an atom ! You are using the "
                              "Global ScatteringPower approximation !!");
   const long i = mNbAtom;
   CheckRowReferences(name, i, bondAtom, angleAtom, dihedAtom);
   ZAtom* row = new ZAtom(this, power, bondAtom, bondLength, angleAtom, angle, dihedAtom, dihed,
                          occupancy, name);
   // The row must be in the registry before AddRowParameters, which fetches it by index.
   mZAtomRegistry.Register(*row);
   AddRowParameters(i, 1., 5.);
   if (power != nullptr)
   {
      ++mScattCompList;
      // Dummy rows take no component, so the component index is the row index less the dummies
      // before it: with one dummy among rows 0 to 3, row 4 becomes component 3.
      mScattCompList(i - mNbDummyAtom).mpScattPow = power;
      mComponentIndex.resizeKeep(mComponentIndex.elementCount() + 1);
      mComponentIndex(mComponentIndex.elementCount() - 1) = static_cast<int>(i);
   }
   else
      ++mNbDummyAtom;
   {
      ConsoleLine line;
      line << "Added atom:" << i << " : " << bondAtom << " : " << angleAtom << " : " << dihedAtom
           << " : " << bondLength << " : " << angle << " : " << dihed;
   }
   ++mNbAtom;
   mClockScatterer.Click();
}

void ZScatterer::AddMoleculeParameters()
{
   AddTranslationParameters();
   RefinablePar occupancy("Occupancy", &mOccupancy, 0., 1., gpRefParTypeOccupancy,
                          REFPAR_DERIV_STEP_ABSOLUTE, true, true, true, false, 1., 1.);
   occupancy.AssignClock(mClockScatterer);
   AddPar(occupancy);
   const char* const angleNames[3] = {"Phi", "Chi", "Psi"};
   REAL* const angles[3] = {&mPhi, &mChi, &mPsi};
   for (int i = 0; i < 3; ++i)
   {
      RefinablePar orientation(angleNames[i], angles[i], 0., kTwoPi, gpRefParTypeOrientation,
                               REFPAR_DERIV_STEP_ABSOLUTE, false, false, true, true,
                               kRadianToDegreeDisplay, kTwoPi);
      orientation.AssignClock(mClockScatterer);
      AddPar(orientation);
   }
}

// The i >= 1, i >= 2 and i >= 3 flags follow what placement reads: nothing for row 0, a length for
// row 1, an angle too for row 2, and the dihedral from row 3 on. The parameters refer to values
// inside the row, so the row has to outlive them.
void ZScatterer::AddRowParameters(long i, REAL minBondLength, REAL maxBondLength)
{
   ZAtom& row = Row(i);
   const long references[3] = {row.mAtomBond, row.mAtomAngle, row.mAtomDihed};
   RefinablePar length(RowParameterName("Length", i, references, 1), &row.mBondLength,
                       minBondLength, maxBondLength, gpRefParTypeBondLengths,
                       REFPAR_DERIV_STEP_ABSOLUTE, true, false, i >= 1, false, 1., 1.);
   RefinablePar angle(RowParameterName("Angle", i, references, 2), &row.mAngle, 0., kTwoPi,
                      gpRefParTypeBondAngles, REFPAR_DERIV_STEP_ABSOLUTE, false, false, i >= 2,
                      true, kRadianToDegreeDisplay, kTwoPi);
   RefinablePar dihed(RowParameterName("Dihed", i, references, 3), &row.mDihed, 0., kTwoPi,
                      gpRefParTypeDihedralAngles, REFPAR_DERIV_STEP_ABSOLUTE, false, false, i >= 3,
                      true, kRadianToDegreeDisplay, kTwoPi);
   RefinablePar occupancy(RowParameterName("Occupancy", i, references, 0), &row.mOccupancy, 0., 1.,
                          gpRefParTypeOccupancy, REFPAR_DERIV_STEP_ABSOLUTE, true, true, true,
                          false, 1., 1.);
   RefinablePar* const parameters[4] = {&length, &angle, &dihed, &occupancy};
   for (RefinablePar* parameter : parameters)
   {
      parameter->AssignClock(mClockScatterer);
      AddPar(*parameter);
   }
}

// Finds each parameter by address, so only its name changes. The occupancy is left out because its
// name carries no reference rows.
void ZScatterer::RenameRowParameters(long i)
{
   ZAtom& row = Row(i);
   const long references[3] = {row.mAtomBond, row.mAtomAngle, row.mAtomDihed};
   GetPar(&row.mBondLength).SetName(RowParameterName("Length", i, references, 1));
   GetPar(&row.mAngle).SetName(RowParameterName("Angle", i, references, 2));
   GetPar(&row.mDihed).SetName(RowParameterName("Dihed", i, references, 3));
}

// Discards the limits and other attributes set so far. A row's limits follow its length at the
// time of the call: 1.5 Angstrom gives 1.35 to 1.65, and a call after the length has moved shifts
// that window.
void ZScatterer::InitRefParList()
{
   DebugMessage(5, "ZScatterer::InitRefParList():");
   ResetParList();
   AddMoleculeParameters();
   for (long i = 0; i < mNbAtom; ++i)
   {
      const REAL bondLength = Row(i).mBondLength;
      AddRowParameters(i, 0.9f * bondLength, 1.1f * bondLength);
   }
}

// The dummies are counted first to give the index its size. Rows with powers A, none and B give
// the index {0, 2} in either mode, but the component list holds one entry under the global power
// and two otherwise.
void ZScatterer::RebuildComponentIndex()
{
   mNbDummyAtom = 0;
   for (long i = 0; i < mNbAtom; ++i)
      if (Row(i).GetScatteringPower() == nullptr) ++mNbDummyAtom;
   mComponentIndex.resize(mNbAtom - mNbDummyAtom);
   mScattCompList.Reset();
   if (mUseGlobalScattPow) ++mScattCompList;
   long component = 0;
   for (long i = 0; i < mNbAtom; ++i)
   {
      const ScatteringPower* power = Row(i).GetScatteringPower();
      if (power == nullptr) continue;
      mComponentIndex(component++) = static_cast<int>(i);
      if (mUseGlobalScattPow) continue;
      ++mScattCompList;
      // In the ordinary mode UpdateScattCompList refreshes just the position and occupancy, and
      // relies on the power stored here or in AddAtom.
      mScattCompList(mScattCompList.GetNbComponent() - 1).mpScattPow = power;
   }
   if (mUseGlobalScattPow) mScattCompList(0).mpScattPow = GetGlobalScatteringPowerAsPower();
   mClockScattCompList.Reset();
   mClockScatterer.Click();
}

void ZScatterer::SetUseGlobalScatteringPower(bool useGlobalScattPow)
{
   DebugMessage(5, "ZScatterer::SetUseGlobalScatteringPower(bool):" << mName << useGlobalScattPow);
   if (useGlobalScattPow == mUseGlobalScattPow) return;
   if (useGlobalScattPow)
   {
      // Made before anything changes: a failure leaves the molecule as it was.
      CreateGlobalScatteringPower();
      mUseGlobalScattPow = true;
   }
   else
   {
      // Component 0 still points to the deleted power until RebuildComponentIndex runs below, so
      // nothing may read the components in between.
      DeleteGlobalScatteringPower();
      mUseGlobalScattPow = false;
   }
   RebuildComponentIndex();
   InitRefParList();
   mClockScatterer.Click();
}

long ZScatterer::GetZBondAtom(long i) const
{
   return Row(i).GetZBondAtom();
}
long ZScatterer::GetZAngleAtom(long i) const
{
   return Row(i).GetZAngleAtom();
}
long ZScatterer::GetZDihedralAngleAtom(long i) const
{
   return Row(i).GetZDihedralAngleAtom();
}
REAL ZScatterer::GetZBondLength(long i) const
{
   return Row(i).GetZBondLength();
}
REAL ZScatterer::GetZAngle(long i) const
{
   return Row(i).GetZAngle();
}
REAL ZScatterer::GetZDihedralAngle(long i) const
{
   return Row(i).GetZDihedralAngle();
}

void ZScatterer::SetPhi(REAL phi)
{
   mClockScatterer.Click();
   mPhi = phi;
}
void ZScatterer::SetChi(REAL chi)
{
   mClockScatterer.Click();
   mChi = chi;
}
void ZScatterer::SetPsi(REAL psi)
{
   mClockScatterer.Click();
   mPsi = psi;
}

// The scatterer's position does not change: the whole molecule shifts so that the new pivot row
// lands on it.
void ZScatterer::SetPivotAtomIndex(long pivotAtomIndex)
{
   if (pivotAtomIndex < 0 || pivotAtomIndex >= mNbAtom)
      throw QuilmoreException("ZScatterer::SetPivotAtomIndex(): " + mName + " has no row " +
                              std::to_string(pivotAtomIndex) + " (it has " +
                              std::to_string(mNbAtom) + " rows)");
   mPivotAtomIndex = pivotAtomIndex;
   mClockScatterer.Click();
}

void ZScatterer::Print() const
{
   DebugMessage(5, "ZScatterer::Print()");
}

long ZScatterer::GetNbComponent() const
{
   if (mUseGlobalScattPow) return 1;
   return mNbAtom - mNbDummyAtom;
}

// The argument counts components, not rows: with a dummy in row 1, component 1 is row 2. Under the
// global power, component 0 takes the name of the first row that has a power.
std::string ZScatterer::GetComponentName(long i) const
{
   return Row(mComponentIndex(i)).GetName();
}

const ScatteringComponentList& ZScatterer::GetScatteringComponentList() const
{
   UpdateScattCompList();
   return mScattCompList;
}

void ZScatterer::EndOptimization()
{
   // Set to null as well as deleted, because the destructor deletes this pointer again.
   delete mpZMoveMinimizer;
   mpZMoveMinimizer = nullptr;
   RefinableObj::EndOptimization();
}
} // namespace Quilmore
