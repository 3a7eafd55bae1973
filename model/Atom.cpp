#include "model/Atom.h"

#include "foundations/ConsoleLine.h"
#include "foundations/Debug.h"
#include "foundations/JoxStreamFormat.h"
#include "refinable/RefinablePar.h"

namespace Quilmore
{
namespace
{
// Printed in place of the power's symbol for a dummy atom.
const char* const kDummySymbol = "-";
} // namespace

Atom::Atom() : RefinableObj(), Scatterer(), mScattCompList(1), mpScattPowAtom(nullptr)
{
   DebugMessage(5, "Atom::Atom()");
   InitRefParList();
   mScattCompList(0).mpScattPow = nullptr;
}

Atom::Atom(REAL x, REAL y, REAL z, const std::string& name, const ScatteringPowerAtom* pow)
    : RefinableObj(), Scatterer(), mScattCompList(1), mpScattPowAtom(nullptr)
{
   DebugMessage(5, "Atom::Atom(x,y,z,name,ScatteringPower):" << name);
   Init(x, y, z, name, pow, 1.0);
}

Atom::Atom(const Atom& old)
    : RefinableObj(), Scatterer(old), mScattCompList(1), mpScattPowAtom(nullptr)
{
   DebugMessage(5, "Atom::Atom(&old):/Name=" << old.GetName());
   Init(old.GetX(), old.GetY(), old.GetZ(), old.GetName(), old.mpScattPowAtom, old.GetOccupancy());
   CopyParameterAttributes(old);
}

Atom* Atom::CreateCopy() const
{
   DebugMessage(10, "Atom::CreateCopy():/Name=" << mName);
   return new Atom(*this);
}

Atom::~Atom()
{
   DebugMessage(5, "Atom::~Atom():(" << mName << ")");
   WithdrawFromPower();
}

Atom& Atom::operator=(const Atom& old)
{
   DebugMessage(5, "Atom::operator=():/Name=" << old.GetName());
   if (this == &old) return *this;
   mScattCompList.Reset();
   ++mScattCompList;
   Init(old.GetX(), old.GetY(), old.GetZ(), old.GetName(), old.mpScattPowAtom, old.GetOccupancy());
   CopyParameterAttributes(old);
   return *this;
}

const std::string& Atom::GetClassName() const
{
   static const std::string* const className = new std::string("Atom");
   return *className;
}

void Atom::WithdrawFromPower()
{
   // The crystal may have deleted the power first; a power that is no longer
   // alive has no client list left to clean.
   if (mpScattPowAtom != nullptr && GetScatteringPowerAtomRegistry().Find(*mpScattPowAtom) >= 0)
      mpScattPowAtom->DeRegisterClient(*this);
}

void Atom::CopyParameterAttributes(const Atom& old)
{
   const REAL* oldValues[4] = {old.mXYZ.rawData(), old.mXYZ.rawData() + 1, old.mXYZ.rawData() + 2,
                               &old.mOccupancy};
   const REAL* newValues[4] = {mXYZ.rawData(), mXYZ.rawData() + 1, mXYZ.rawData() + 2, &mOccupancy};
   for (int i = 0; i < 4; ++i)
   {
      // A dummy atom has no occupancy parameter to copy from or to.
      if (old.FindPar(oldValues[i]) < 0 || FindPar(newValues[i]) < 0) continue;
      GetPar(newValues[i]).CopyAttributes(old.GetPar(oldValues[i]));
   }
}

void Atom::Init(REAL x, REAL y, REAL z, const std::string& name, const ScatteringPowerAtom* pow,
                REAL popu)
{
   DebugMessage(3, "Atom::Init():" << name);
   mName = name;
   if (pow != mpScattPowAtom) WithdrawFromPower();
   mpScattPowAtom = pow;
   mScattCompList(0).mpScattPow = pow;
   mXYZ(0) = x;
   mXYZ(1) = y;
   mXYZ(2) = z;
   if (pow != nullptr)
   {
      pow->RegisterClient(*this);
      mOccupancy = popu;
      InitRefParList();
      mClockScatterer.Click();
      DebugMessage(5, "Atom::Init():End.");
      return;
   }
   DebugMessage(5, "Atom::Init()Dummy Atom:/Name=" << name);
   mOccupancy = 0;
   // A dummy atom still has a position to move and to set.
   if (FindPar(mXYZ.rawData()) < 0) InitRefParList();
   // Its crystal must see the power go: the component list it built last
   // still points at it.
   mClockScatterer.Click();
}

const ScatteringComponentList& Atom::GetScatteringComponentList() const
{
   ScatteringComponent& component = mScattCompList(0);
   component.mX = mXYZ(0);
   component.mY = mXYZ(1);
   component.mZ = mXYZ(2);
   component.mOccupancy = mOccupancy;
   mClockScattCompList.Click();
   return mScattCompList;
}

std::string Atom::GetComponentName(long) const
{
   return GetName();
}

bool Atom::IsDummy() const
{
   return mScattCompList(0).mpScattPow == nullptr;
}

REAL Atom::GetRadius() const
{
   if (IsDummy()) return 0.5;
   return mpScattPowAtom->GetRadius();
}

void Atom::Print() const
{
   DebugMessage(1, "Atom::Print()");
   const std::string symbol = IsDummy() ? kDummySymbol : mpScattPowAtom->GetSymbol();
   ConsoleLine line;
   line << "Atom (" << FormatString(symbol, 4) << ") :" << FormatString(GetName(), 16)
        << " at : " << FormatFloat(GetX(), 10, 4) << FormatFloat(GetY(), 10, 4)
        << FormatFloat(GetZ(), 10, 4);
   if (IsDummy())
      line << " DUMMY! ";
   else
      line << ", Biso=" << FormatFloat(mpScattPowAtom->GetBiso(), 10, 4)
           << ", Popu=" << FormatFloat(GetOccupancy(), 10, 4);
}

void Atom::GetGeneGroup(const RefinableObj& list, QuilVector<unsigned int>& groups,
                        unsigned int& firstGroup) const
{
   DebugMessage(4, "Atom::GetGeneGroup()");
   bool hasTranslationGroup = false;
   unsigned int translationGroup = 0;
   for (long i = 0; i < list.GetNbPar(); ++i)
      for (long j = 0; j < GetNbPar(); ++j)
      {
         if (&list.GetPar(i) != &GetPar(j)) continue;
         if (GetPar(j).GetType()->IsDescendantFromOrSameAs(gpRefParTypeTranslation))
         {
            if (!hasTranslationGroup)
            {
               translationGroup = firstGroup++;
               hasTranslationGroup = true;
            }
            groups(i) = translationGroup;
         }
         else
            groups(i) = firstGroup++;
      }
}

void Atom::InitRefParList()
{
   mClockScatterer.Click();
   DebugMessage(5, "Atom::InitRefParList()");
   ResetParList();
   AddTranslationParameters();
   if (IsDummy()) return;
   RefinablePar occupancy(GetName() + "occup", &mOccupancy, 0.01, 1., gpRefParTypeOccupancy,
                          REFPAR_DERIV_STEP_ABSOLUTE, true, true, true, false, 1., 1.);
   occupancy.AssignClock(mClockScatterer);
   occupancy.SetGlobalOptimStep(0.2);
   occupancy.SetSigma(0.1);
   AddPar(occupancy);
}
} // namespace Quilmore
