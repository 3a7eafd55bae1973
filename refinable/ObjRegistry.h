#ifndef QUILMORE_REFINABLE_OBJREGISTRY_H
#define QUILMORE_REFINABLE_OBJREGISTRY_H

#include <string>
#include <vector>

#include "foundations/Debug.h"
#include "refinable/ObjRegistryBase.h"
#include "refinable/QuilRegistryPeer.h"

namespace Quilmore
{
// A named, ordered list of pointers to objects of one kind, with a change
// clock and, optionally, a window that shows one peer per listed object.
// The registry lists objects without owning them: it deletes them only in
// DeleteAll.
//
// What it needs of T, operation by operation: GetName() (Register's message,
// the searches by name, Print); GetClassName() (the search by name and
// class); WXCreate(wxWindow*) returning the object's new peer (Register and
// WXCreate while a window exists); WXGet() returning the object's peer
// (the removals while a window exists); a public destructor (DeleteAll).
template <class T> class ObjRegistry : public ObjRegistryBase
{
public:
   ObjRegistry() : ObjRegistryBase("") { DebugMessage(5, "ObjRegistry::ObjRegistry()"); }
   explicit ObjRegistry(const std::string& name) : ObjRegistryBase(name)
   {
      DebugMessage(5, "ObjRegistry::ObjRegistry(name):" << name);
   }
   ~ObjRegistry() = default;

   // Adds an object; one that is already listed is ignored (no click).
   void Register(T& obj)
   {
      DebugMessage(2, "ObjRegistry(" << mName << ")::Register():" << obj.GetName());
      if (FindAddress(&obj) != -1) return;
      AppendAddress(&obj);
      if (mpWXRegistry != nullptr) ShowPeerOf(obj);
   }
   // Removes an object; one that is not listed is ignored.
   void DeRegister(T& obj)
   {
      DebugMessage(2, "ObjRegistry(" << mName << ")::Deregister(&obj):");
      const long index = FindAddress(&obj);
      if (index == -1) return;
      if (mpWXRegistry != nullptr) RemovePeerOf(obj);
      RemoveAt(index);
   }
   // The spelling of the other classes' operations.
   void Deregister(T& obj) { DeRegister(obj); }
   // Empties the list without deleting anything.
   void DeRegisterAll()
   {
      DebugMessageEnter(5, "ObjRegistry(" << mName << ")::DeRegisterAll():");
      if (mpWXRegistry != nullptr)
         for (long i = 0; i < GetNb(); ++i)
            RemovePeerOf(*Item(i));
      ClearAddresses();
      DebugMessageLeave(5, "ObjRegistry(" << mName << ")::DeRegisterAll():");
   }
   // Deletes every listed object, then empties the list. The objects are
   // deleted from a detached copy of the list: a destructor that removes its
   // object from this registry finds it already empty.
   void DeleteAll()
   {
      DebugMessageEnter(5, "ObjRegistry(" << mName << ")::DeleteAll():");
      const std::vector<void*> detached(mItems);
      ClearAddresses();
      for (void* address : detached)
      {
         T* obj = static_cast<T*>(address);
         if (mpWXRegistry != nullptr) RemovePeerOf(*obj);
         delete obj;
      }
      DebugMessageLeave(5, "ObjRegistry(" << mName << ")::DeleteAll():");
   }

   // Object i; an index outside 0 to GetNb()-1 throws QuilmoreException.
   T& GetObj(long i)
   {
      CheckIndex(i);
      return *Item(i);
   }
   const T& GetObj(long i) const
   {
      CheckIndex(i);
      return *Item(i);
   }
   // The last object of that name; a miss throws as Find(name) does.
   T& GetObj(const std::string& objName) { return *Item(Find(objName)); }
   const T& GetObj(const std::string& objName) const { return *Item(Find(objName)); }
   // The last object of that name and class; a miss throws.
   T& GetObj(const std::string& objName, const std::string& className)
   {
      return *Item(Find(objName, className, false));
   }
   const T& GetObj(const std::string& objName, const std::string& className) const
   {
      return *Item(Find(objName, className, false));
   }

   // Index of the last entry of that name (exact, case-sensitive). A miss
   // writes the not-found line and the listing, then throws
   // QuilmoreException.
   long Find(const std::string& objName) const
   {
      DebugMessage(2, "ObjRegistry::Find(objName)");
      for (long i = GetNb() - 1; i >= 0; --i)
         if (Item(i)->GetName() == objName) return i;
      ReportMiss("ObjRegistry<T>::Find(" + objName + "): Not found !!", false);
      return -1;
   }
   // Index of the last entry of that name and class name. A miss writes the
   // not-found line and the listing, then returns -1 if nothrow, else throws.
   long Find(const std::string& objName, const std::string& className, bool nothrow) const
   {
      DebugMessage(2, "ObjRegistry::Find(objName,className)");
      for (long i = GetNb() - 1; i >= 0; --i)
         if (Item(i)->GetName() == objName && Item(i)->GetClassName() == className) return i;
      ReportMiss("ObjRegistry<T>::Find(" + objName + "," + className + "): Not found !!", nothrow);
      return -1;
   }
   // Index of that object (by address), or -1.
   long Find(const T& obj) const
   {
      DebugMessage(2, "ObjRegistry::Find(&obj)");
      return FindAddress(&obj);
   }

   // The list on standard output: the header line, then i(name) per entry.
   void Print() const
   {
      DebugMessage(2, "ObjRegistry::Print():");
      PrintHeader();
      for (long i = 0; i < GetNb(); ++i)
      {
         DebugMessageStream line;
         line << i << "(" << Item(i)->GetName() << ")";
         WriteConsoleLine(line.str());
      }
   }

   // Builds the registry's window through the peer factory and the peers of
   // the listed objects; null without a GUI. A registry has one window: a
   // second call returns the existing one.
   QuilRegistryPeer* WXCreate(wxWindow* parent)
   {
      DebugMessage(2, "ObjRegistry<T>::WXCreate()");
      if (mpWXRegistry != nullptr) return mpWXRegistry;
      mpWXRegistry = CreateWindowPeer(parent);
      if (mpWXRegistry != nullptr)
         for (long i = 0; i < GetNb(); ++i)
            ShowPeerOf(*Item(i));
      return mpWXRegistry;
   }

private:
   T* Item(long i) const { return static_cast<T*>(AddressAt(i)); }
   void ShowPeerOf(T& obj)
   {
      QuilPeer* peer = obj.WXCreate(mpWXRegistry->GetParentWindowForChildren());
      if (peer != nullptr) mpWXRegistry->AddWXQuilObj(peer);
   }
   void RemovePeerOf(T& obj)
   {
      QuilPeer* peer = obj.WXGet();
      if (peer != nullptr) mpWXRegistry->RemoveWXQuilObj(peer);
   }
   void ReportMiss(const std::string& message, bool nothrow) const
   {
      WriteConsoleLine(message);
      Print();
      if (!nothrow) ThrowNotFound(message);
   }
};

} // namespace Quilmore

#endif
