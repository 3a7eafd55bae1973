/*
 * Carries calls from any thread to the GUI thread through the application's event queue. A posted
 * request holds a serial, which is looked up in the table of live peers only when the GUI thread
 * runs it, so a peer destroyed in between is simply not found. One mutex guards the application
 * pointer, the table and the counts of queued enables, and it is released before any peer is
 * called.
 */
#include "gui/WXPeerDispatcher.h"

#include "gui/WXControlWrites.h"
#include "gui/WXQuilErrorReport.h"
#include "gui/wxQuil.h"
#include "gui/wxQuilIds.h"

#include <wx/event.h>

#include <mutex>
#include <unordered_map>

namespace Quilmore
{
namespace
{
struct LivePeer
{
   WXQuilObjBasic* peer;
   // Enable requests queued and not yet delivered: while there are some, an
   // enable made on the GUI thread queues too, to keep the order of calls.
   int nbQueuedEnables;
};

// The process-wide state, guarded by one mutex. Never destroyed, so that a
// worker that outlives the GUI still finds it.
struct DispatcherState
{
   std::mutex lock;
   wxEvtHandler* application = nullptr;
   // Serials only count up and are not reused, so a late request cannot reach a newer peer.
   WXPeerDispatcher::PeerSerial nextSerial = 1;
   std::unordered_map<WXPeerDispatcher::PeerSerial, LivePeer> livePeers;
};

DispatcherState& State()
{
   // The language makes this initialisation run once, even if two threads arrive together.
   static DispatcherState* const state = new DispatcherState;
   return *state;
}

// Queues the call to the application; false when none is attached. The lock
// is held, so the application cannot be detached in between.
bool QueueLocked(DispatcherState& state, std::function<void()> call)
{
   if (state.application == nullptr) return false;
   state.application->CallAfter(std::move(call));
   return true;
}

WXQuilObjBasic* FindPeer(WXPeerDispatcher::PeerSerial serial)
{
   DispatcherState& state = State();
   std::lock_guard<std::mutex> guard(state.lock);
   const auto found = state.livePeers.find(serial);
   // The pointer outlives the lock. It stays valid for the delivery because peers are destroyed on
   // the GUI thread, the same thread that runs the delivery.
   return found == state.livePeers.end() ? nullptr : found->second.peer;
}
} // namespace

void WXPeerDispatcher::AttachTo(wxEvtHandler* application)
{
   DispatcherState& state = State();
   std::lock_guard<std::mutex> guard(state.lock);
   state.application = application;
}

bool WXPeerDispatcher::IsAttached()
{
   DispatcherState& state = State();
   std::lock_guard<std::mutex> guard(state.lock);
   return state.application != nullptr;
}

WXPeerDispatcher::PeerSerial WXPeerDispatcher::RegisterPeer(WXQuilObjBasic& peer)
{
   DispatcherState& state = State();
   std::lock_guard<std::mutex> guard(state.lock);
   const PeerSerial serial = state.nextSerial++;
   state.livePeers[serial] = LivePeer{&peer, 0};
   return serial;
}

void WXPeerDispatcher::UnregisterPeer(PeerSerial serial)
{
   DispatcherState& state = State();
   std::lock_guard<std::mutex> guard(state.lock);
   state.livePeers.erase(serial);
}

void WXPeerDispatcher::PostUpdateUI(PeerSerial serial)
{
   DispatcherState& state = State();
   std::lock_guard<std::mutex> guard(state.lock);
   QueueLocked(state, [serial]() { DeliverUpdateUI(serial); });
}

void WXPeerDispatcher::RequestEnable(PeerSerial serial, bool enable)
{
   DispatcherState& state = State();
   WXQuilObjBasic* enableNow = nullptr;
   {
      std::lock_guard<std::mutex> guard(state.lock);
      const auto found = state.livePeers.find(serial);
      if (found == state.livePeers.end()) return;
      LivePeer& live = found->second;
      // If a worker has queued a disable and the GUI thread then enables, running the enable at
      // once would let the older disable arrive last and win. The count of 1 sends the enable
      // through the queue behind it.
      if (IsGuiThread() && live.nbQueuedEnables == 0)
         enableNow = live.peer;
      else if (QueueLocked(state, [serial, enable]() { DeliverEnable(serial, enable); }))
         ++live.nbQueuedEnables;
   }
   // Called without the lock: Enable may run code that comes back to the dispatcher, and the mutex
   // cannot be locked twice by one thread.
   if (enableNow != nullptr) enableNow->Enable(enable);
}

void WXPeerDispatcher::PostCall(std::function<void()> call)
{
   DispatcherState& state = State();
   std::lock_guard<std::mutex> guard(state.lock);
   // Without an application the call is destroyed here while the lock is held, so nothing it owns
   // may call the dispatcher from its destructor.
   QueueLocked(state, std::move(call));
}

void WXPeerDispatcher::PostCallToPeer(PeerSerial serial, std::function<void(WXQuilObjBasic&)> call)
{
   PostCall(
       [serial, call = std::move(call)]()
       {
          if (WXQuilObjBasic* peer = FindPeer(serial)) call(*peer);
       });
}

void WXPeerDispatcher::DeliverUpdateUI(PeerSerial serial)
{
   WXQuilObjBasic* peer = FindPeer(serial);
   if (peer == nullptr) return;
   wxUpdateUIEvent event(ID_WXOBJ_UPDATEUI);
   event.SetEventObject(peer);
   try
   {
      // Going through GetEventHandler lets handlers pushed onto the window see the event first.
      peer->GetEventHandler()->ProcessEvent(event);
   }
   catch (...)
   {
      // The exception is dealt with here so that it does not escape from the queued call into the
      // event loop.
      ShowCurrentException(peer);
   }
}

void WXPeerDispatcher::DeliverEnable(PeerSerial serial, bool enable)
{
   WXQuilObjBasic* peer = nullptr;
   {
      DispatcherState& state = State();
      std::lock_guard<std::mutex> guard(state.lock);
      const auto found = state.livePeers.find(serial);
      if (found == state.livePeers.end()) return;
      // The count drops before Enable runs, so once the last queued request is taken, an enable on
      // the GUI thread acts directly again.
      --found->second.nbQueuedEnables;
      peer = found->second.peer;
   }
   peer->Enable(enable);
}
} // namespace Quilmore
