#ifndef QUILMORE_REFINABLE_QUILPEER_H
#define QUILMORE_REFINABLE_QUILPEER_H

// The GUI library's window class. The model library never defines or uses
// it: it only passes parent windows through to the peer factory.
class wxWindow;

namespace Quilmore
{
// The model's view of a GUI peer: the window (or field) that shows one model
// object, parameter, option or registry. The GUI's WXQuilObjBasic derives
// from it; the library itself never includes a GUI header.
//
// Protocol:
// - a peer is made on the GUI thread by its model's WXCreate, through the
//   process-wide peer factory (QuilPeerFactory);
// - its model calls QuilUpdate (any thread) when its values change, and
//   QuilEnable (any thread) at the begin and end of an optimisation run;
// - it is deleted on the GUI thread, by its model's WXDelete, by a registry
//   window that removes it, or by the GUI library with its parent;
// - its destructor tells its model (WXNotifyDelete), which forgets it.
class QuilPeer
{
public:
   // Runs on the GUI thread. A concrete peer calls its model's
   // WXNotifyDelete from its own destructor.
   virtual ~QuilPeer();
   // Takes the model's current values. May run on any thread: off the GUI
   // thread the peer only fills its caches and hands the refresh of its
   // controls to the GUI thread.
   virtual void QuilUpdate() = 0;
   // Asks the peer to accept (true) or refuse (false) user input. May run on
   // any thread (the optimiser's worker begins and ends runs). Named apart
   // from the GUI library's own Enable so that a window class deriving from
   // both keeps the two.
   virtual void QuilEnable(bool enable) = 0;
   // The window under which this peer's children are built (a registry
   // window is the parent of its objects' peers); null when the peer is not
   // a window.
   virtual wxWindow* GetParentWindowForChildren();
};

// Deletes a peer that a model keeps and leaves the model's pointer null.
// The pointer is cleared before the deletion, so that the peer's call of
// WXNotifyDelete from its destructor finds it already forgotten.
template <class Peer> void DeletePeer(Peer*& peer)
{
   Peer* dying = peer;
   peer = nullptr;
   delete dying;
}

} // namespace Quilmore

#endif
