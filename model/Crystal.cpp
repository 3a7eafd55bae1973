// The crystal itself: its parameter types and registry, construction and
// Init, and the ownership of its scatterers and scattering powers. The other
// concerns live in model/Crystal<Concern>.cpp.
#include "model/Crystal.h"

#include <algorithm>

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "model/Scatterer.h"
#include "model/ScatteringPower.h"

namespace Quilmore
{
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
// The process-wide texts that every crystal's options refer to.
struct CrystalTexts
{
   std::string className{"Crystal"};
   std::string useDynPopCorrName{"Use Dynamical Occupancy Correction"};
   std::string displayEnantiomerName{"Display Enantiomer"};
   std::string noYesChoices[2]{"No", "Yes"};
};

const CrystalTexts& GetCrystalTexts()
{
   static const CrystalTexts texts;
   return texts;
}

// The cell of a new crystal: 10, 11, 12 A and pi/2 + 0.1, 0.2, 0.3 radians.
const REAL kDefaultCell[6] = {10, 11, 12, 1.6707963f, 1.7707963f, 1.8707963f};
} // namespace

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
   // The crystal leaves the registry of all crystals first, which takes its
   // window out of that registry's window; then a window made elsewhere
   // dies too, while the options, registries and scatterers it shows live.
   GetCrystalRegistry().DeRegister(*this);
   GetTopRefinableObjRegistry().DeRegister(*this);
   WXDelete();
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
   // Another owner, or none, would be left with a dangling pointer.
   if (scatt == nullptr || mScattererRegistry.Find(*scatt) < 0)
   {
      DebugMessageLeave(5, "Crystal::RemoveScatterer(&scatt):Refused");
      throw QuilmoreException("Crystal::RemoveScatterer(): the scatterer \"" +
                              (scatt == nullptr ? std::string("(null)") : scatt->GetName()) +
                              "\" is not one of the crystal \"" + GetName() +
                              "\": nothing is removed.");
   }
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

bool Crystal::IsScatteringPowerInComponentList(const ScatteringPower& scattPow) const
{
   for (long k = 0; k < mScattCompList.GetNbComponent(); ++k)
      if (mScattCompList(k).mpScattPow == &scattPow) return true;
   return false;
}

void Crystal::RemoveScatteringPower(ScatteringPower* scattPow)
{
   DebugMessage(2, "Crystal::RemoveScatteringPower()");
   if (scattPow == nullptr || mScatteringPowerRegistry.Find(*scattPow) < 0)
      throw QuilmoreException("Crystal::RemoveScatteringPower(): the scattering power \"" +
                              (scattPow == nullptr ? std::string("(null)") : scattPow->GetName()) +
                              "\" is not one of the crystal \"" + GetName() +
                              "\": nothing is removed.");
   // The atoms, rows and components of the crystal hold bare pointers to
   // their power: deleting it under them would leave them dangling.
   if (IsScatteringPowerInUse(*scattPow))
      throw QuilmoreException("Crystal::RemoveScatteringPower(): the scattering power \"" +
                              scattPow->GetName() +
                              "\" is still used by a scatterer of the crystal \"" + GetName() +
                              "\": remove or change those scatterers first.");
   // No scatterer uses it, but the list of the last rebuild still may: it is
   // built again before anything reads it.
   if (IsScatteringPowerInComponentList(*scattPow)) mClockScattCompList.Reset();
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
} // namespace Quilmore
