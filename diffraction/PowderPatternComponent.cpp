/*
 * Holds what the components of a powder pattern share: membership in the global registry from
 * constructor to destructor, the grouping of their parameters, and checked access to the parent
 * pattern, which a derived class has to set before GetParent can succeed.
 */
#include "diffraction/PowderPatternComponent.h"

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"

namespace Quilmore
{
ObjRegistry<PowderPatternComponent>& GetPowderPatternComponentRegistry()
{
   static ObjRegistry<PowderPatternComponent>* const registry =
       new ObjRegistry<PowderPatternComponent>("List of all PowderPattern Components");
   return *registry;
}

// Bound during this file's own start-up, so the constructor and destructor use the accessor, which
// works before that.
ObjRegistry<PowderPatternComponent>& gPowderPatternComponentRegistry =
    GetPowderPatternComponentRegistry();

PowderPatternComponent::PowderPatternComponent()
    : mIsScalable(false), mpParentPowderPattern(nullptr)
{
   // The derived part does not exist yet, so a virtual call made from here would reach this
   // class's version or a base's.
   GetPowderPatternComponentRegistry().Register(*this);
}

PowderPatternComponent::~PowderPatternComponent()
{
   GetPowderPatternComponentRegistry().DeRegister(*this);
}

const std::string& PowderPatternComponent::GetClassName() const
{
   static const std::string* const className = new std::string("PowderPatternComponent");
   return *className;
}

void PowderPatternComponent::GetGeneGroup(const RefinableObj& list,
                                          QuilVector<unsigned int>& groups,
                                          unsigned int& firstGroup) const
{
   DebugMessage(4, GetClassName() << "::GetGeneGroup()");
   // 0 stands for no group taken yet, so firstGroup has to come in as 1 or more.
   unsigned int group = 0;
   for (long i = 0; i < list.GetNbPar(); ++i)
   {
      const RefinablePar* listPar = &list.GetPar(i);
      for (long p = 0; p < GetNbPar(); ++p)
      {
         // Parameters are matched by address: one with the same name in another object does not
         // count.
         if (listPar != &GetPar(p)) continue;
         // With firstGroup at 3 and two matches at 1 and 4, groups(1) and groups(4) become 3 and
         // firstGroup becomes 4. Without a match neither argument changes.
         if (group == 0) group = firstGroup++;
         groups(i) = group;
      }
   }
}

const PowderPattern& PowderPatternComponent::GetParent(const char* operation) const
{
   if (mpParentPowderPattern == nullptr)
      throw QuilmoreException(std::string(operation) + ": " + GetClassName() + " \"" + GetName() +
                              "\" belongs to no powder pattern yet");
   return *mpParentPowderPattern;
}
} // namespace Quilmore
