#ifndef QUILMORE_GUI_WXPEERDISPATCHER_H
#define QUILMORE_GUI_WXPEERDISPATCHER_H

#include <cstdint>
#include <functional>

class wxEvtHandler;

namespace Quilmore
{
class WXQuilObjBasic;

// Carries what another thread (an optimisation's worker) asks of the
// windows to the GUI thread. Requests are queued to one long-lived event
// handler, the application, and name their peer by a serial number, never
// by address: when the GUI thread takes a request whose peer has been
// destroyed meanwhile, it drops it.
//
// - an update request delivers the update-UI event (ID_WXOBJ_UPDATEUI) to
//   the peer, from where it climbs to the first window that binds it;
// - enable requests reach the peer's Enable in the order they were made;
// - a call runs a function on the GUI thread (the status-bar text);
// - a call to a peer runs a function on the peer, if it still lives (the
//   rebuild of a crystal's 3D view that a worker asks for).
//
// Without an attached application (a program or test that starts no GUI)
// requests from other threads are dropped. A call that is dropped (its
// peer gone, no application, the program ending) is destroyed without
// running, which releases what it holds.
class WXPeerDispatcher
{
public:
   typedef std::uint64_t PeerSerial;

   // Attaches the application that receives the requests (null detaches;
   // requests still queued are then dropped when they arrive).
   static void AttachTo(wxEvtHandler* application);
   static bool IsAttached();

   // Peers enter at construction and leave at destruction (GUI thread).
   static PeerSerial RegisterPeer(WXQuilObjBasic& peer);
   static void UnregisterPeer(PeerSerial serial);

   // Any thread.
   static void PostUpdateUI(PeerSerial serial);
   static void RequestEnable(PeerSerial serial, bool enable);
   static void PostCall(std::function<void()> call);
   static void PostCallToPeer(PeerSerial serial, std::function<void(WXQuilObjBasic&)> call);

private:
   static void DeliverUpdateUI(PeerSerial serial);
   static void DeliverEnable(PeerSerial serial, bool enable);
};
} // namespace Quilmore

#endif
