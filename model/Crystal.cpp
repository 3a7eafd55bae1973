#include "model/Crystal.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "foundations/CubicSpline.h"
#include "foundations/Debug.h"
#include "foundations/JoxStreamFormat.h"
#include "foundations/QuilmoreException.h"
#include "foundations/Random.h"
#include "model/Scatterer.h"
#include "model/ScatteringPower.h"

namespace Quilmore
{
// ---------------------------------------------------------------------------
// Module statics
// ---------------------------------------------------------------------------
namespace
{
RefParType gRefParTypeCrystalObject(gpRefParTypeQuilmore, "Crystal");
RefParType gRefParTypeUnitCellObject(&gRefParTypeCrystalObject, "Unit Cell");
RefParType gRefParTypeUnitCellLengthObject(&gRefParTypeUnitCellObject, "Length");
RefParType gRefParTypeUnitCellAngleObject(&gRefParTypeUnitCellObject, "Angle");
} // namespace

extern RefParType* const gpRefParTypeCrystal = &gRefParTypeCrystalObject;
extern RefParType* const gpRefParTypeUnitCell = &gRefParTypeUnitCellObject;
extern RefParType* const gpRefParTypeUnitCellLength = &gRefParTypeUnitCellLengthObject;
extern RefParType* const gpRefParTypeUnitCellAngle = &gRefParTypeUnitCellAngleObject;

ObjRegistry<Crystal>& GetCrystalRegistry()
{
   static ObjRegistry<Crystal> registry("List of all Crystals");
   return registry;
}
ObjRegistry<Crystal>& gCrystalRegistry = GetCrystalRegistry();

namespace
{
// The process-wide texts that every crystal's options and cost function
// refer to.
struct CrystalTexts
{
   std::string className{"Crystal"};
   std::string useDynPopCorrName{"Use Dynamical Occupancy Correction"};
   std::string displayEnantiomerName{"Display Enantiomer"};
   std::string noYesChoices[2]{"No", "Yes"};
   std::string costFunctionName{"BumpMergeCost()"};
   std::string costFunctionDescription{"Anti-bump, pro-merge cost function"};
};

const CrystalTexts& GetCrystalTexts()
{
   static const CrystalTexts texts;
   return texts;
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

const REAL kDegreesPerRadian = 57.29577951308232f;
// The cell of a new crystal: 10, 11, 12 A and pi/2 + 0.1, 0.2, 0.3 radians.
const REAL kDefaultCell[6] = {10, 11, 12, 1.6707963f, 1.7707963f, 1.8707963f};
// Neighbour range and full-merge distance (A) of the correction that the
// component list applies.
const REAL kDynPopCorrOverlapDistance = 1.0f;
const REAL kDynPopCorrMergeDistance = 0.1f;
// Margin (A) of the minimum-distance table.
const REAL kMinDistanceTableMargin = 4.0f;
// The rhombohedral groups, whose rhombohedral-axes settings have a single
// lattice translation (their hexagonal settings have three).
bool IsRhombohedralGroupNumber(const long number)
{
   return number == 146 || number == 148 || number == 155 || number == 160 || number == 161 ||
          number == 166 || number == 167;
}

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

void ApplyMatrix(const QuilMatrix<REAL>& m, REAL& x, REAL& y, REAL& z)
{
   const REAL* e = m.rawData();
   const REAL x0 = x, y0 = y, z0 = z;
   x = e[0] * x0 + e[1] * y0 + e[2] * z0;
   y = e[3] * x0 + e[4] * y0 + e[5] * z0;
   z = e[6] * x0 + e[7] * y0 + e[8] * z0;
}
} // namespace

// ---------------------------------------------------------------------------
// Construction, ownership and destruction
// ---------------------------------------------------------------------------
Crystal::Crystal()
    : mCellDim(6), mScattererRegistry("List of Crystal Scatterers"), mBMatrix(3, 3),
      mOrthMatrix(3, 3), mOrthMatrixInvert(3, 3), mBumpMergeMaxDistance(0),
      mScatteringPowerRegistry("List of Crystal ScatteringPowers")
{
   DebugMessage(10, "Crystal::Crystal()");
   ConstructMembers();
   const REAL* cell = kDefaultCell;
   Init(cell[0], cell[1], cell[2], cell[3], cell[4], cell[5], "P1", "");
   GetCrystalRegistry().Register(*this);
   GetTopRefinableObjRegistry().Register(*this);
}

Crystal::Crystal(const REAL a, const REAL b, const REAL c, const REAL alpha, const REAL beta,
                 const REAL gamma, const std::string& sg)
    : mCellDim(6), mScattererRegistry("List of Crystal Scatterers"), mBMatrix(3, 3),
      mOrthMatrix(3, 3), mOrthMatrixInvert(3, 3), mBumpMergeMaxDistance(0),
      mScatteringPowerRegistry("List of Crystal ScatteringPowers")
{
   DebugMessage(10, "Crystal::Crystal(a,b,c,alpha,beta,gamma,Sg)");
   ConstructMembers();
   Init(a, b, c, alpha, beta, gamma, sg, "");
   GetCrystalRegistry().Register(*this);
   GetTopRefinableObjRegistry().Register(*this);
}

Crystal::Crystal(const REAL a, const REAL b, const REAL c, const REAL alpha, const REAL beta,
                 const REAL gamma, const std::string& sg, InternalUse)
    : RefinableObj(true), mCellDim(6), mScattererRegistry("List of Crystal Scatterers"),
      mBMatrix(3, 3), mOrthMatrix(3, 3), mOrthMatrixInvert(3, 3), mBumpMergeMaxDistance(0),
      mScatteringPowerRegistry("List of Crystal ScatteringPowers")
{
   DebugMessage(10, "Crystal::Crystal(a,b,c,alpha,beta,gamma,Sg,internal)");
   ConstructMembers();
   Init(a, b, c, alpha, beta, gamma, sg, "");
}

void Crystal::ConstructMembers()
{
   // The fallback of an impossible first cell: the default crystal's.
   std::copy(kDefaultCell, kDefaultCell + 6, mLastPossibleCell);
   mCellDim = 0;
}

Crystal::~Crystal()
{
   DebugMessageEnter(5, "Crystal::~Crystal()");
   for (long i = 0; i < mScattererRegistry.GetNb(); ++i)
   {
      DebugMessage(5, "Crystal::~Crystal(&scatt):1:" << i);
      Scatterer& scatt = mScattererRegistry.GetObj(i);
      RemoveSubRefObj(scatt);
      scatt.DeRegisterClient(*this);
   }
   mScattererRegistry.DeleteAll();
   for (long i = 0; i < mScatteringPowerRegistry.GetNb(); ++i)
   {
      DebugMessage(5, "Crystal::~Crystal(&scatt):2:" << i);
      ScatteringPower& scattPow = mScatteringPowerRegistry.GetObj(i);
      RemoveSubRefObj(scattPow);
      scattPow.DeRegisterClient(*this);
   }
   mScatteringPowerRegistry.DeleteAll();
   GetCrystalRegistry().DeRegister(*this);
   GetTopRefinableObjRegistry().DeRegister(*this);
   DebugMessageLeave(5, "Crystal::~Crystal()");
}

const std::string& Crystal::GetClassName() const
{
   return GetCrystalTexts().className;
}

void Crystal::Init(const REAL a, const REAL b, const REAL c, const REAL alpha, const REAL beta,
                   const REAL gamma, const std::string& sg, const std::string& name)
{
   DebugMessageEnter(10, "Crystal::Init(a,b,c,alpha,beta,gamma,Sg,name)");
   mSpaceGroup.ChangeSpaceGroup(sg);
   const REAL cell[6] = {a, b, c, alpha, beta, gamma};
   std::copy(cell, cell + 6, mCellDim.rawData());
   mClockMetricMatrix.Reset();
   mClockScattCompList.Reset();
   mClockDistTable.Reset();
   mClockLatticeParUpdate.Reset();
   mClockDynPopCorr.Reset();
   mClockLatticePar.Click();

   const CrystalTexts& texts = GetCrystalTexts();
   mUseDynPopCorr.Init(2, &texts.useDynPopCorrName, texts.noYesChoices);
   mUseDynPopCorr.SetChoice(1);
   AddOption(&mUseDynPopCorr);
   mDisplayEnantiomer.Init(2, &texts.displayEnantiomerName, texts.noYesChoices);
   mDisplayEnantiomer.SetChoice(0);
   AddOption(&mDisplayEnantiomer);

   InitRefParList();
   InitMatrices();
   SetName(name);
   DebugMessageLeave(10, "Crystal::Init(a,b,c,alpha,beta,gamma,Sg,name):End");
}

void Crystal::AddScatterer(Scatterer* scatt)
{
   DebugMessageEnter(5, "Crystal::AddScatterer(&scatt)");
   mScattererRegistry.Register(*scatt);
   scatt->RegisterClient(*this);
   AddSubRefObj(*scatt);
   scatt->SetCrystal(this);
   mClockScattererList.Click();
   DebugMessageLeave(5, "Crystal::AddScatterer(&scatt):Finished");
}

void Crystal::RemoveScatterer(Scatterer* scatt)
{
   DebugMessageEnter(5, "Crystal::RemoveScatterer(&scatt)");
   mScattererRegistry.DeRegister(*scatt);
   scatt->DeRegisterClient(*this);
   RemoveSubRefObj(*scatt);
   delete scatt;
   mClockScattererList.Click();
   DebugMessageLeave(5, "Crystal::RemoveScatterer(&scatt):Finished");
}

long Crystal::GetNbScatterer() const
{
   return mScattererRegistry.GetNb();
}
Scatterer& Crystal::GetScatterer(const long i)
{
   return mScattererRegistry.GetObj(i);
}
const Scatterer& Crystal::GetScatterer(const long i) const
{
   return mScattererRegistry.GetObj(i);
}
ObjRegistry<Scatterer>& Crystal::GetScattererRegistry()
{
   return mScattererRegistry;
}
const ObjRegistry<Scatterer>& Crystal::GetScattererRegistry() const
{
   return mScattererRegistry;
}

void Crystal::AddScatteringPower(ScatteringPower* scattPow)
{
   mScatteringPowerRegistry.Register(*scattPow);
   scattPow->RegisterClient(*this);
   AddSubRefObj(*scattPow);
}

bool Crystal::IsScatteringPowerInUse(const ScatteringPower& scattPow) const
{
   for (long s = 0; s < mScattererRegistry.GetNb(); ++s)
   {
      const ScatteringComponentList& list =
          mScattererRegistry.GetObj(s).GetScatteringComponentList();
      for (long k = 0; k < list.GetNbComponent(); ++k)
         if (list(k).mpScattPow == &scattPow) return true;
   }
   return false;
}

void Crystal::RemoveScatteringPower(ScatteringPower* scattPow)
{
   DebugMessage(2, "Crystal::RemoveScatteringPower()");
   // The atoms, rows and components of the crystal hold bare pointers to
   // their power: deleting it under them would leave them dangling.
   if (IsScatteringPowerInUse(*scattPow))
      throw QuilmoreException("Crystal::RemoveScatteringPower(): the scattering power \"" +
                              scattPow->GetName() +
                              "\" is still used by a scatterer of the crystal \"" + GetName() +
                              "\": remove or change those scatterers first.");
   mScatteringPowerRegistry.DeRegister(*scattPow);
   scattPow->DeRegisterClient(*this);
   RemoveSubRefObj(*scattPow);
   delete scattPow;
}

ObjRegistry<ScatteringPower>& Crystal::GetScatteringPowerRegistry()
{
   return mScatteringPowerRegistry;
}
const ObjRegistry<ScatteringPower>& Crystal::GetScatteringPowerRegistry() const
{
   return mScatteringPowerRegistry;
}

SpaceGroup& Crystal::GetSpaceGroup()
{
   return mSpaceGroup;
}
const SpaceGroup& Crystal::GetSpaceGroup() const
{
   return mSpaceGroup;
}

QuilPeer* Crystal::WXCreate(wxWindow* parent)
{
   DebugMessage(10, "Crystal::WXCreate()");
   // The factory picks the crystal window from the class name.
   return RefinableObj::WXCreate(parent);
}

// ---------------------------------------------------------------------------
// Unit cell and metric matrices
// ---------------------------------------------------------------------------
CellTieKey Crystal::GetCellTieKey() const
{
   CellTieKey key;
   key.spaceGroupNumber = mSpaceGroup.GetSpaceGroupNumber();
   key.uniqueAxis = mSpaceGroup.GetUniqueAxis();
   key.rhombohedralAxes = IsRhombohedralGroupNumber(key.spaceGroupNumber) &&
                          mSpaceGroup.GetNbTranslationVectors() == 1;
   return key;
}

bool Crystal::AreStoredTiesCurrent() const
{
   return mClockLatticeParUpdate > mClockLatticePar &&
          mClockLatticeParUpdate > mSpaceGroup.GetClockSpaceGroup();
}

REAL Crystal::LatticePar(const int i) const
{
   DebugMessage(0, "Crystal::LatticePar(i)");
   if (i < 0 || i > 5)
      throw QuilmoreException("Crystal::LatticePar(int) :trying to access parameter>5!");
   if (AreStoredTiesCurrent()) return mCellDim(i);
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
   mClockLatticeParUpdate.Click();
}

void Crystal::InitMatrices() const
{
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
              << "\": alpha=" << cell[3] * kDegreesPerRadian
              << " beta=" << cell[4] * kDegreesPerRadian << " gamma=" << cell[5] * kDegreesPerRadian
              << " degrees; the previous cell is kept.";
      std::copy(mLastPossibleCell, mLastPossibleCell + 6, mCellDim.rawData());
      DebugMessageLeave(5, "Crystal::InitMatrices():End.");
      throw QuilmoreException(message.str());
   }
   UnitCell::ComputeMatrices(cell, mBMatrix.rawData(), mOrthMatrix.rawData());
   mOrthMatrixInvert = InvertMatrix(mOrthMatrix);
   mBMatrixInvert = InvertMatrix(mBMatrix);
   std::copy(mCellDim.rawData(), mCellDim.rawData() + 6, mLastPossibleCell);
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
   if (GetNbPar() == 0)
   {
      for (int i = 0; i < 6; ++i)
      {
         const bool isLength = i < 3;
         RefinablePar par(names[i], cell + i, isLength ? 1.0f : 0.5f, isLength ? 100.0f : 3.0f,
                          isLength ? gpRefParTypeUnitCellLength : gpRefParTypeUnitCellAngle,
                          REFPAR_DERIV_STEP_ABSOLUTE, true, true, used[i], false,
                          isLength ? 1.0f : kDegreesPerRadian, 1.0f);
         par.SetDerivStep(0.0001f);
         par.AssignClock(mClockLatticePar);
         AddPar(par);
      }
   }
   else
   {
      for (int i = 0; i < 6; ++i)
         GetPar(cell + i).SetIsUsed(used[i]);
   }
   DebugMessageLeave(5, "Crystal::InitRefParList():Finished");
}

// ---------------------------------------------------------------------------
// Component list and dynamical occupancy correction
// ---------------------------------------------------------------------------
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
      if (mUseDynPopCorr.GetChoice() == 1)
         CalcDynPopCorr(kDynPopCorrOverlapDistance, kDynPopCorrMergeDistance);
      else
         ResetDynPopCorr();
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

// ---------------------------------------------------------------------------
// Distance tables
// ---------------------------------------------------------------------------
void Crystal::FillDistanceTableInput(DistanceTableInput& input) const
{
   const long nbComponent = mScattCompList.GetNbComponent();
   mComponentXYZ.resize(3 * nbComponent);
   for (long i = 0; i < nbComponent; ++i)
   {
      const ScatteringComponent& component = mScattCompList(i);
      mComponentXYZ[3 * i] = component.mX;
      mComponentXYZ[3 * i + 1] = component.mY;
      mComponentXYZ[3 * i + 2] = component.mZ;
   }
   input.componentXYZ = mComponentXYZ.data();
   input.nbComponent = nbComponent;
   input.ops = &mSpaceGroup.GetSgOps();
   input.applyInversion = mSpaceGroup.IsCentrosymmetric();
   const AsymmetricUnit& unit = mSpaceGroup.GetAsymUnit();
   input.asymUnitMax[0] = unit.GetMaxX();
   input.asymUnitMax[1] = unit.GetMaxY();
   input.asymUnitMax[2] = unit.GetMaxZ();
   std::copy(mOrthMatrix.rawData(), mOrthMatrix.rawData() + 9, input.orthMatrix);
   // The reciprocal axes are the columns of B.
   const REAL* b = mBMatrix.rawData();
   for (int axis = 0; axis < 3; ++axis)
      input.reciprocalLength[axis] =
          std::sqrt(b[axis] * b[axis] + b[3 + axis] * b[3 + axis] + b[6 + axis] * b[6 + axis]);
}

void Crystal::CalcDistTable(const bool fast, const REAL margin) const
{
   GetScatteringComponentList();
   InitMatrices();
   const bool isCurrent = mClockDistTable > mClockScattCompList &&
                          mClockDistTable > mClockMetricMatrix && mDistTable.IsFast() == fast &&
                          !(margin > mDistTable.GetMargin());
   if (isCurrent) return;
   DistanceTableInput input;
   FillDistanceTableInput(input);
   if (fast)
      mDistTable.BuildFast(input, margin);
   else
      mDistTable.BuildFull(input);
   mClockDistTable.Click();
   DebugMessage(3, "Crystal::CalcDistTable():End");
}

const DistanceTable& Crystal::GetDistanceTable() const
{
   return mDistTable;
}

QuilMatrix<REAL> Crystal::MinDistanceTable(const REAL minDistance) const
{
   DebugMessage(5, "Crystal::MinDistanceTable()");
   CalcDistTable(true, kMinDistanceTableMargin);
   const long nbComponent = mScattCompList.GetNbComponent();
   QuilMatrix<REAL> table(nbComponent, nbComponent);
   table = 10000.0f;
   const REAL minDistance2 = minDistance * minDistance;
   const long nbRow = mDistTable.GetNbRow();
   const long* rowComponent = mDistTable.GetRowComponent();
   for (long i = 0; i < nbComponent; ++i)
      for (long j = 0; j < nbRow; ++j)
      {
         const REAL d2 = mDistTable.GetSquaredDistance(j, i);
         const long c = rowComponent[j];
         if (d2 < table(i, c) && (d2 > minDistance2 || c != i)) table(i, c) = d2;
      }
   for (long i = 0; i < nbComponent; ++i)
      for (long j = 0; j <= i; ++j)
      {
         if (table(i, j) > 9999.0f) table(i, j) = 0;
         table(i, j) = std::sqrt(table(i, j));
         table(j, i) = table(i, j);
      }
   DebugMessage(3, "Crystal::MinDistanceTable():End");
   return table;
}

void Crystal::PrintMinDistanceTable(const REAL minDistance, std::ostream& os) const
{
   DebugMessage(5, "Crystal::PrintMinDistanceTable()");
   const QuilMatrix<REAL> table = MinDistanceTable(minDistance);
   DebugMessage(5, "Crystal::PrintMinDistanceTable():0");
   os << "Table of minimal distances between all components (atoms)" << std::endl;
   os << "               ";
   for (long s = 0; s < mScattererRegistry.GetNb(); ++s)
   {
      DebugMessage(3, "Crystal::PrintMinDistanceTable()1:Scatt:" << s);
      const Scatterer& scatt = mScattererRegistry.GetObj(s);
      for (long k = 0; k < scatt.GetNbComponent(); ++k)
         os << FormatString(scatt.GetComponentName(k), 7);
   }
   os << std::endl;
   long row = 0;
   for (long s = 0; s < mScattererRegistry.GetNb(); ++s)
   {
      const Scatterer& scatt = mScattererRegistry.GetObj(s);
      for (long k = 0; k < scatt.GetNbComponent(); ++k, ++row)
      {
         DebugMessage(3, "Crystal::PrintMinDistanceTable()2:Scatt,comp:" << s << "," << k);
         os << FormatString(scatt.GetComponentName(k), 14);
         for (long l = 0; l < table.columnCount(); ++l)
            os << FormatFloat(table(row, l), 6, 3);
         os << std::endl;
      }
   }
   DebugMessage(3, "Crystal::PrintMinDistanceTable():End");
}

// ---------------------------------------------------------------------------
// Anti-bump and pro-merge cost
// ---------------------------------------------------------------------------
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
   CalcDistTable(true, std::max(GetBumpMergeMargin(), kDynPopCorrOverlapDistance));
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
   if (id == 0) return GetCrystalTexts().costFunctionName;
   WriteConsoleLine("Crystal::GetCostFunctionName(): Not Found !");
   throw 0;
}

const std::string& Crystal::GetCostFunctionDescription(unsigned int id) const
{
   if (id == 0) return GetCrystalTexts().costFunctionDescription;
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

// ---------------------------------------------------------------------------
// Optimisation
// ---------------------------------------------------------------------------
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

// ---------------------------------------------------------------------------
// Text description and CIF
// ---------------------------------------------------------------------------
namespace
{
// Written where a component has no scattering power (a dummy atom).
const char* const kNoScatteringPowerName = "(none)";

// The program named on the CIF's structure-solution line. Kem has no public
// web address, so the line names the program alone rather than point
// readers at an address that would lead nowhere.
const char* const kProgramReference = "KEM";

// A CIF data-block name: the crystal's name with its blanks replaced, so
// that the block name stays one word.
std::string CIFDataBlockName(const std::string& name)
{
   std::string blockName = name.empty() ? std::string("crystal") : name;
   for (char& character : blockName)
      if (character == ' ' || character == '\t') character = '_';
   return blockName;
}

// A CIF value: quoted when a reader would otherwise split it or read it as
// a reserved word, else as it stands.
std::string CIFValue(const std::string& text)
{
   bool needsQuotes = text.empty() || text[0] == '_' || text[0] == '#' || text[0] == '$' ||
                      text[0] == '\'' || text[0] == '"' || text[0] == ';' || text[0] == '[' ||
                      text[0] == ']';
   for (const char character : text)
      if (character == ' ' || character == '\t') needsQuotes = true;
   if (!needsQuotes) return text;
   // A quote inside is harmless unless followed by a blank.
   return "'" + text + "'";
}

// A text column of the atom-site loop: cut to the width first, then quoted
// if needed, then padded so that the columns stay aligned; a quoted text
// that fills the width is followed by a blank to keep it apart.
std::string CIFColumn(const std::string& text, const size_t width)
{
   std::string column = CIFValue(text.substr(0, width));
   if (column.size() < width)
      column.append(width - column.size(), ' ');
   else if (column.size() > width)
      column += ' ';
   return column;
}

void WriteCell(std::ostream& os, const char* separator, const REAL* cell)
{
   for (int i = 0; i < 6; ++i)
   {
      const REAL value = i < 3 ? cell[i] : cell[i] * kDegreesPerRadian;
      os << FormatFloat(value, 8, 5);
      if (i < 5) os << separator;
   }
}
} // namespace

void Crystal::Print(std::ostream& os) const
{
   DebugMessageEnter(5, "Crystal::Print()");
   InitMatrices();
   os << "crystal : " << GetName() << "(" << mSpaceGroup.GetName() << ")" << std::endl;
   os << "    Cell dimensions : ";
   WriteCell(os, "  ", mCellDim.rawData());
   os << std::endl;
   const ScatteringComponentList& components = GetScatteringComponentList();
   os << "List of scattering components (atoms): " << components.GetNbComponent() << std::endl;
   long index = 0;
   for (long s = 0; s < mScattererRegistry.GetNb(); ++s)
   {
      const Scatterer& scatt = mScattererRegistry.GetObj(s);
      const ScatteringComponentList& own = scatt.GetScatteringComponentList();
      for (long k = 0; k < own.GetNbComponent(); ++k, ++index)
      {
         const ScatteringComponent& component = own(k);
         os << FormatString(scatt.GetComponentName(k), 16)
            << " at : " << FormatFloat(component.mX, 7, 4) << FormatFloat(component.mY, 7, 4)
            << FormatFloat(component.mZ, 7, 4)
            << ", Occup=" << FormatFloat(component.mOccupancy, 6, 4) << " * "
            << FormatFloat(components(index).mDynPopCorr, 6, 4) << " ,ScattPow:";
         if (component.mpScattPow == nullptr)
            os << FormatString(kNoScatteringPowerName, 16) << ", Biso=" << FormatString("", 11);
         else
            os << FormatString(component.mpScattPow->GetName(), 16)
               << ", Biso=" << FormatFloat(component.mpScattPow->GetBiso(), 10, 4);
         os << std::endl;
      }
   }
   os << std::endl
      << "Occupancy = occ * dyn, where:" << std::endl
      << "        - occ is the 'real' occupancy" << std::endl
      << "        - dyn is the dynamical occupancy correction, indicating  either" << std::endl
      << "          an atom on a special position, or several identical atoms " << std::endl
      << "          overlapping (dyn=0.5 -> atom on a symetry plane / 2fold axis.." << std::endl
      << "                               -> OR 2 atoms strictly overlapping)" << std::endl
      << std::endl;
   const REAL nbSymmetric = static_cast<REAL>(mSpaceGroup.GetNbSymmetrics(false, false));
   REAL nbAtomPerCell = 0;
   for (long i = 0; i < components.GetNbComponent(); ++i)
      nbAtomPerCell += components(i).mOccupancy * nbSymmetric * components(i).mDynPopCorr;
   os << " Total number of components (atoms) in one unit cell : " << nbAtomPerCell << std::endl
      << std::endl;
   DebugMessageLeave(5, "Crystal::Print():End");
}

void Crystal::OutputCIF(std::ostream& os) const
{
   DebugMessageEnter(5, "Crystal::OutputCIF()");
   InitMatrices();
   os << "data_" << CIFDataBlockName(GetName()) << std::endl;
   os << "_computing_structure_solution     '" << kProgramReference << "'" << std::endl
      << std::endl;
   os << "loop_" << std::endl
      << "    _atom_type_symbol" << std::endl
      << "    _atom_type_description" << std::endl
      << "    _atom_type_scat_source" << std::endl;
   for (long p = 0; p < mScatteringPowerRegistry.GetNb(); ++p)
   {
      const ScatteringPower& scattPow = mScatteringPowerRegistry.GetObj(p);
      os << "    " << CIFValue(scattPow.GetName()) << " " << CIFValue(scattPow.GetSymbol()) << " "
         << "'International Tables for Crystallography (Vol. IV)'" << std::endl;
   }
   os << std::endl;
   const SgTableEntry& entry = mSpaceGroup.GetSgTableEntry();
   const std::string hermannMauguin = entry.hermannMauguin != nullptr ? entry.hermannMauguin : "?";
   const std::string hall = entry.hall != nullptr ? entry.hall : "?";
   os << "_symmetry_space_group_name_H-M    '" << hermannMauguin << "'" << std::endl;
   os << "_symmetry_space_group_name_Hall   '" << hall << "'" << std::endl;
   os << std::endl;
   static const char* const cellTags[6] = {"_cell_length_a ",   "_cell_length_b ",
                                           "_cell_length_c ",   "_cell_angle_alpha ",
                                           "_cell_angle_beta ", "_cell_angle_gamma "};
   for (int i = 0; i < 6; ++i)
   {
      const REAL value = i < 3 ? mCellDim(i) : mCellDim(i) * kDegreesPerRadian;
      os << cellTags[i] << FormatFloat(value, 8, 5) << std::endl;
   }
   os << std::endl;
   const ScatteringComponentList& components = GetScatteringComponentList();
   os << "loop_" << std::endl
      << "    _atom_site_label" << std::endl
      << "    _atom_site_fract_x" << std::endl
      << "    _atom_site_fract_y" << std::endl
      << "    _atom_site_fract_z" << std::endl
      << "    _atom_site_U_iso_or_equiv" << std::endl
      << "    _atom_site_thermal_displace_type" << std::endl
      << "    _atom_site_occupancy" << std::endl
      << "    _atom_site_type_symbol" << std::endl;
   const REAL oneOverPi = static_cast<REAL>(1.0 / M_PI);
   for (long s = 0; s < mScattererRegistry.GetNb(); ++s)
   {
      const Scatterer& scatt = mScattererRegistry.GetObj(s);
      const ScatteringComponentList& own = scatt.GetScatteringComponentList();
      for (long k = 0; k < own.GetNbComponent(); ++k)
      {
         const ScatteringComponent& component = own(k);
         os << "    " << CIFColumn(scatt.GetComponentName(k), 16) << FormatFloat(component.mX, 7, 4)
            << FormatFloat(component.mY, 7, 4) << FormatFloat(component.mZ, 7, 4);
         // CIF's unknown value '?' stands for what a dummy atom lacks.
         if (component.mpScattPow == nullptr)
            os << FormatString("         ?", 11);
         else
            os << FormatFloat(component.mpScattPow->GetBiso() * 0.125f * oneOverPi * oneOverPi, 10,
                              4);
         os << " 1 " << FormatFloat(component.mOccupancy, 6, 4)
            << (component.mpScattPow == nullptr ? CIFColumn("?", 16)
                                                : CIFColumn(component.mpScattPow->GetName(), 16))
            << std::endl;
      }
   }
   os << std::endl;
   if (mUseDynPopCorr.GetChoice() == 1)
   {
      // Comment lines, not a text field: a text field here would be read
      // as a value of the atom-site loop.
      os << "#  Dynamical occupancy corrections found by Quilmore++:" << std::endl
         << "#   values below 1. (100%) indicate a correction," << std::endl
         << "#   which means either that the atom is on a special position," << std::endl
         << "#   or that it is overlapping with another identical atom." << std::endl;
      long index = 0;
      for (long s = 0; s < mScattererRegistry.GetNb(); ++s)
      {
         const Scatterer& scatt = mScattererRegistry.GetObj(s);
         for (long k = 0; k < scatt.GetNbComponent(); ++k, ++index)
            os << "#   " << FormatString(scatt.GetComponentName(k), 16) << " : "
               << FormatFloat(components(index).mDynPopCorr, 6, 4) << std::endl;
      }
      os << "#" << std::endl;
   }
   DebugMessageLeave(5, "Crystal::OutputCIF()");
}

} // namespace Quilmore
