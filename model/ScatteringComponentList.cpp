/*
 * Keeps a growable array of components whose count and capacity are separate, so that a list can
 * be emptied and refilled without allocating. Assignment, += and ++ compare the count they need
 * with the capacity; += and ++ enlarge through GrowTo, which keeps the entries, while assignment
 * replaces an array that is too short. operator() tests its index against the count, not the
 * capacity, so leftover entries stay out of reach.
 */
#include "model/ScatteringComponentList.h"

#include <algorithm>
#include <string>

#include "foundations/ConsoleLine.h"
#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"

namespace Quilmore
{
ScatteringComponentList::ScatteringComponentList()
    : mNbComponent(0), mpComponent(nullptr), mCapacity(0)
{
}

ScatteringComponentList::ScatteringComponentList(long n)
    : mNbComponent(0), mpComponent(nullptr), mCapacity(0)
{
   if (n < 0) throw QuilmoreException("ScatteringComponentList::ScatteringComponentList(n): n<0!!");
   if (n > 0) mpComponent = new ScatteringComponent[n];
   mNbComponent = n;
   mCapacity = n;
}

// Takes over the capacity as well as the count: from a list of 4 components in an array of 10, the
// copy allocates 10, copies 4 and leaves the other 6 zero-filled.
ScatteringComponentList::ScatteringComponentList(const ScatteringComponentList& old)
    : mNbComponent(0), mpComponent(nullptr), mCapacity(0)
{
   if (old.mCapacity > 0) mpComponent = new ScatteringComponent[old.mCapacity];
   mCapacity = old.mCapacity;
   mNbComponent = old.mNbComponent;
   for (long i = 0; i < mNbComponent; ++i)
      mpComponent[i] = old(i);
}

ScatteringComponentList::~ScatteringComponentList()
{
   delete[] mpComponent;
}

void ScatteringComponentList::Reset()
{
   mNbComponent = 0;
}

void ScatteringComponentList::CheckIndex(long i, const char* operatorText) const
{
   DebugMessage(1, "ScatteringComponentList::" << operatorText << "(" << i << ")");
   if (i >= mNbComponent)
   {
      Print();
      throw QuilmoreException(std::string("ScatteringComponentList::") + operatorText +
                              "(i):: i>mNbComponent!!");
   }
   if (i < 0) throw QuilmoreException("ScatteringComponentList::operator()&(i):: i<0!!");
}

const ScatteringComponent& ScatteringComponentList::operator()(long i) const
{
   CheckIndex(i, "operator()");
   return mpComponent[i];
}

ScatteringComponent& ScatteringComponentList::operator()(long i)
{
   CheckIndex(i, "operator()&");
   return mpComponent[i];
}

ScatteringComponentList& ScatteringComponentList::operator=(const ScatteringComponentList& rhs)
{
   DebugMessage(1, "ScatteringComponentList::operator=()");
   // Without this test Reset would set the count of rhs to 0 as well, and the list would come out
   // empty.
   if (this == &rhs) return *this;
   Reset();
   const long n = rhs.GetNbComponent();
   if (mCapacity < n)
   {
      delete[] mpComponent;
      mpComponent = new ScatteringComponent[n];
      mCapacity = n;
   }
   mNbComponent = n;
   for (long i = 0; i < n; ++i)
   {
      DebugMessage(0, ".." << i);
      mpComponent[i] = rhs(i);
   }
   DebugMessage(0, "ScatteringComponentList::operator=():End");
   return *this;
}

// newCapacity must be at least the count, since that many entries are copied. The new array is
// allocated before the old one is deleted, so a failed allocation leaves the list as it was.
void ScatteringComponentList::GrowTo(long newCapacity)
{
   ScatteringComponent* grown = new ScatteringComponent[newCapacity];
   std::copy(mpComponent, mpComponent + mNbComponent, grown);
   delete[] mpComponent;
   mpComponent = grown;
   mCapacity = newCapacity;
}

void ScatteringComponentList::operator+=(const ScatteringComponentList& rhs)
{
   // Read rhs through its count taken first: rhs may be this list.
   const long nbAdded = rhs.GetNbComponent();
   const long end = mNbComponent + nbAdded;
   // A list rebuilt to the count it had before keeps its array: the crystal
   // rebuilds its list at every trial that moves a scatterer.
   if (end > mCapacity) GrowTo(end);
   // Read after GrowTo, which may have replaced the array. A list of 3 appended to itself gets end
   // 6, and entries 0 to 2 are copied to 3 to 5.
   const ScatteringComponent* source = (&rhs == this) ? mpComponent : nullptr;
   for (long j = 0; j < nbAdded; ++j)
      mpComponent[mNbComponent + j] = (source != nullptr) ? source[j] : rhs(j);
   mNbComponent = end;
}

// An entry reused after Reset still holds its old values, so the caller has to set every field.
void ScatteringComponentList::operator++()
{
   DebugMessage(1, "ScatteringComponentList::operator++()");
   const long n = mNbComponent + 1;
   if (n > mCapacity) GrowTo(n); // the new entry comes zero-filled
   mNbComponent = n;
}

void ScatteringComponentList::Print() const
{
   DebugMessage(5, "ScatteringComponentList::Print()");
   {
      ConsoleLine line;
      line << "Number of Scattering components:" << mNbComponent;
   }
   for (long i = 0; i < mNbComponent; ++i)
   {
      ConsoleLine line;
      line << i << ":";
      mpComponent[i].WriteLine(line);
   }
}
} // namespace Quilmore
