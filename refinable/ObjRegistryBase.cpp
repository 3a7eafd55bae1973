/*
 * Stores untyped addresses and leaves typed access to a derived class. Appending, removing and
 * clearing each end with a click of the registry clock, so that code holding something built from
 * the list can tell it is out of date.
 */
#include "refinable/ObjRegistryBase.h"

#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "refinable/QuilPeerFactory.h"
#include "refinable/QuilRegistryPeer.h"

namespace Quilmore
{
namespace
{
// Growth step of the item array, in entries.
constexpr long kRegistryGrowthStep = 32;
} // namespace

ObjRegistryBase::ObjRegistryBase(const std::string& name)
    : mName(name), mCapacity(0), mpWXRegistry(nullptr)
{
}

ObjRegistryBase::~ObjRegistryBase()
{
   DebugMessage(5, "ObjRegistry::~ObjRegistry():" << mName);
   WXDelete();
}

void ObjRegistryBase::WXDelete()
{
   // The pointer is not reset here: the window's destructor does it through WXNotifyDelete, so a
   // second call finds null.
   if (mpWXRegistry != nullptr)
   {
      DebugMessage(2, "ObjRegistry<T>::WXDelete()");
      DeletePeer(mpWXRegistry);
   }
}

void ObjRegistryBase::WXNotifyDelete()
{
   DebugMessage(2, "ObjRegistry<T>::WXNotifyDelete()");
   mpWXRegistry = nullptr;
}

long ObjRegistryBase::FindAddress(const void* item) const
{
   for (long i = GetNb() - 1; i >= 0; --i)
      if (mItems[static_cast<size_t>(i)] == item) return i;
   return -1;
}

void ObjRegistryBase::AppendAddress(void* item)
{
   // At 32 entries and capacity 32, the next append first raises the capacity to 64. Removals
   // leave mCapacity alone, so freed places are refilled without growing.
   if (GetNb() == mCapacity)
   {
      mCapacity += kRegistryGrowthStep;
      mItems.reserve(static_cast<size_t>(mCapacity));
   }
   mItems.push_back(item);
   mRegistryClock.Click();
}

// The index must be valid, as nothing is tested here. Removing 1 from A, B, C, D gives A, D, C: a
// loop going upwards must visit the same index again.
void ObjRegistryBase::RemoveAt(long index)
{
   mItems[static_cast<size_t>(index)] = mItems.back();
   mItems.pop_back();
   mRegistryClock.Click();
}

void ObjRegistryBase::ClearAddresses()
{
   mItems.clear();
   mRegistryClock.Click();
}

void ObjRegistryBase::RefuseIndex(long index) const
{
   DebugMessageStream text;
   text << "ObjRegistry(" << mName << ")::GetObj(" << index << "): index out of range (0 to "
        << GetNb() - 1 << ") !";
   WriteConsoleLine(text.str());
   throw QuilmoreException(text.str());
}

void ObjRegistryBase::ThrowNotFound(const std::string& message) const
{
   throw QuilmoreException(message);
}

QuilRegistryPeer* ObjRegistryBase::CreateWindowPeer(wxWindow* parent)
{
   QuilPeerFactory* factory = GetQuilPeerFactory();
   if (factory == nullptr) return nullptr;
   return factory->CreateRegistryWindow(parent, *this);
}

void ObjRegistryBase::PrintHeader() const
{
   DebugMessageStream text;
   text << mName << " :" << GetNb() << " object registered:";
   WriteConsoleLine(text.str());
}

} // namespace Quilmore
