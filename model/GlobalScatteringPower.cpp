#include "model/GlobalScatteringPower.h"

#include <cmath>

#include "foundations/Debug.h"
#include "model/Crystal.h"
#include "model/ScatteringComponentList.h"
#include "model/ZScatterer.h"

namespace Quilmore
{
namespace
{
// The private copy of the molecule: a ZScatterer that stays out of the
// registries of all objects and of all scatterers.
class PrivateMolecule : public ZScatterer
{
public:
   explicit PrivateMolecule(const ZScatterer& old) : RefinableObj(true), ZScatterer(old)
   {
      // The scatterer base lists every scatterer it builds.
      GetScattererRegistry().DeRegister(*this);
   }
};

// The cell of a crystal that no molecule was in yet: the default crystal's.
const REAL kDefaultPrivateCell[6] = {10, 11, 12, 1.6707963f, 1.7707963f, 1.8707963f};
} // namespace

GlobalScatteringPower::GlobalScatteringPower(const ZScatterer& scatt) : mpScatt(nullptr)
{
   DebugMessage(5, "GlobalScatteringPower::GlobalScatteringPower(&scatt):" << scatt.GetName());
   REAL cell[6];
   for (int i = 0; i < 6; ++i)
      cell[i] = scatt.GetCrystal() != nullptr ? scatt.GetCrystal()->LatticePar(i)
                                              : kDefaultPrivateCell[i];
   mpPrivateCrystal.reset(new Crystal(cell[0], cell[1], cell[2], cell[3], cell[4], cell[5], "P1",
                                      Crystal::InternalUse()));
   mpPrivateCrystal->SetUseDynPopCorr(0);
   Init(scatt);
}

GlobalScatteringPower::~GlobalScatteringPower()
{
   DebugMessage(5, "GlobalScatteringPower::~GlobalScatteringPower():" << mName);
   // The private crystal deletes the private molecule.
}

void GlobalScatteringPower::Init(const ZScatterer& scatt)
{
   SetName(scatt.GetName() + "_Global");
   DebugMessage(5, "GlobalScatteringPower::Init(&Scatt):" << mName);
   std::unique_ptr<PrivateMolecule> copy(new PrivateMolecule(scatt));
   copy->SetUseGlobalScatteringPower(false);
   copy->SetName(scatt.GetName() + "_GlobalCopy");
   if (mpScatt != nullptr) mpPrivateCrystal->RemoveScatterer(mpScatt);
   mpScatt = copy.release();
   mpPrivateCrystal->AddScatterer(mpScatt);
   mDynPopCorrIndex = 0;
   const ScatteringComponentList& components = mpScatt->GetScatteringComponentList();
   for (long i = 0; i < components.GetNbComponent(); ++i)
      if (components(i).mpScattPow != nullptr)
         mDynPopCorrIndex += components(i).mpScattPow->GetDynPopCorrIndex();
}

REAL GlobalScatteringPower::GetForwardScatteringFactor(RadiationType type) const
{
   const ScatteringComponentList& components = mpScatt->GetScatteringComponentList();
   REAL forward = 0;
   for (long i = 0; i < components.GetNbComponent(); ++i)
      if (components(i).mpScattPow != nullptr)
         forward += components(i).mpScattPow->GetForwardScatteringFactor(type);
   return forward;
}

namespace
{
QuilMatrix<REAL> OneByOneZero()
{
   QuilMatrix<REAL> zero(1, 1);
   zero(0, 0) = 0;
   return zero;
}
} // namespace

QuilMatrix<REAL> GlobalScatteringPower::GetResonantScattFactReal(const ScatteringData&, int) const
{
   DebugMessage(5, "GlobalScatteringPower::GetResonantScattFactReal(data):" << mName);
   return OneByOneZero();
}

QuilMatrix<REAL> GlobalScatteringPower::GetResonantScattFactImag(const ScatteringData&, int) const
{
   DebugMessage(5, "GlobalScatteringPower::GetResonantScattFactImag(data):" << mName);
   return OneByOneZero();
}

REAL GlobalScatteringPower::GetRadius() const
{
   return 3.0f;
}

void GlobalScatteringPower::InitRefParList() {}
} // namespace Quilmore
