#ifndef QUILMORE_MODEL_SCATTERINGCOMPONENTLIST_H
#define QUILMORE_MODEL_SCATTERINGCOMPONENTLIST_H

#include "model/ScatteringComponent.h"

namespace Quilmore
{
// The components a scatterer (or a whole crystal) hands to the
// structure-factor code. Owners rebuild it in place (Reset, then += or ++),
// so the array is reallocated only when the new count exceeds its length,
// and then to the exact new size: a rebuild to a count that fits allocates
// nothing. Entries past the count keep what they last held.
class ScatteringComponentList
{
public:
   ScatteringComponentList();
   // n zero-filled components.
   explicit ScatteringComponentList(long n);
   ScatteringComponentList(const ScatteringComponentList& old);
   ~ScatteringComponentList();
   // Count 0; the array and its contents stay.
   void Reset();
   long GetNbComponent() const { return mNbComponent; }
   // Component i; an index outside 0..count-1 throws QuilmoreException (an
   // index past the end prints the list first).
   const ScatteringComponent& operator()(long i) const;
   ScatteringComponent& operator()(long i);
   // Keeps its array when it is large enough.
   ScatteringComponentList& operator=(const ScatteringComponentList& rhs);
   // Appends all components of rhs.
   void operator+=(const ScatteringComponentList& rhs);
   // Appends one component (zero-filled when the array grows, else the
   // entry past the count as it was).
   void operator++();
   // The count, then one line per component.
   void Print() const;
   long GetCapacity() const { return mCapacity; }

private:
   // Replaces the array by a zero-filled one of newCapacity components and
   // copies the first count components over.
   void GrowTo(long newCapacity);
   void CheckIndex(long i, const char* operatorText) const;

   long mNbComponent;
   ScatteringComponent* mpComponent; // owned; null while the capacity is 0
   long mCapacity;
};
} // namespace Quilmore

#endif
