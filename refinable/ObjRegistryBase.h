#ifndef QUILMORE_REFINABLE_OBJREGISTRYBASE_H
#define QUILMORE_REFINABLE_OBJREGISTRYBASE_H

#include <string>
#include <vector>

#include "refinable/QuilPeer.h"
#include "refinable/RefinableObjClock.h"

namespace Quilmore
{
class QuilRegistryPeer;

// The part of a registry that does not depend on the element type: the
// name, the membership clock, the ordered list of addresses and the link to
// the registry's window. The GUI's registry window works on this view;
// ObjRegistry<T> adds the typed access.
//
// The list grows in steps of 32 entries and never shrinks; a removal moves
// the last entry into the freed place.
class ObjRegistryBase
{
public:
   const std::string& GetName() const { return mName; }
   void SetName(const std::string& name) { mName = name; }
   // Clicked at every change of membership.
   const RefinableObjClock& GetRegistryClock() const { return mRegistryClock; }
   // Number of registered objects.
   long GetNb() const { return static_cast<long>(mItems.size()); }
   // Length of the item array: 0 at first, then multiples of 32.
   long GetCapacity() const { return mCapacity; }
   // The registry's window, or null.
   QuilRegistryPeer* WXGet() const { return mpWXRegistry; }
   // Deletes the window, if any (its destructor calls WXNotifyDelete).
   void WXDelete();
   // Forgets the window (called by the window's destructor); the registry
   // keeps its objects.
   void WXNotifyDelete();

protected:
   explicit ObjRegistryBase(const std::string& name);
   // Frees the list (never the objects), then deletes the window.
   ~ObjRegistryBase();
   ObjRegistryBase(const ObjRegistryBase&) = delete;
   ObjRegistryBase& operator=(const ObjRegistryBase&) = delete;

   // Index of an address, searched from the last entry down; -1 if absent.
   long FindAddress(const void* item) const;
   // Appends (growing by 32 when full) and clicks the clock.
   void AppendAddress(void* item);
   // Removes entry index (the last entry moves there) and clicks the clock.
   void RemoveAt(long index);
   // Empties the list (capacity kept) and clicks the clock.
   void ClearAddresses();
   void* AddressAt(long index) const { return mItems[static_cast<size_t>(index)]; }
   // Refuses an index outside 0 to GetNb()-1: console line, then
   // QuilmoreException. Inline: the optimiser's trial loops read their
   // registries through it.
   void CheckIndex(long index) const
   {
      if (index < 0 || index >= GetNb()) RefuseIndex(index);
   }
   [[noreturn]] void RefuseIndex(long index) const;
   // Writes the not-found line and throws QuilmoreException with it.
   [[noreturn]] void ThrowNotFound(const std::string& message) const;
   // Makes the window through the peer factory (null without a GUI).
   QuilRegistryPeer* CreateWindowPeer(wxWindow* parent);
   // The header line of Print: name + " :" + count + " object registered:".
   void PrintHeader() const;

   std::string mName;
   std::vector<void*> mItems;
   long mCapacity;
   RefinableObjClock mRegistryClock;
   QuilRegistryPeer* mpWXRegistry;
};

} // namespace Quilmore

#endif
