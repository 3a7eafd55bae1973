#ifndef QUILMORE_GUI_WXQUIL_H
#define QUILMORE_GUI_WXQUIL_H

// The base classes of every GUI peer: the window that shows a model item
// (WXQuilObjBasic), the list of child peers of a panel (WXQuilObjBasicList)
// and the panel of every object and registry window (WXQuilObj), with the
// rule by which typed text reaches the model (one pending field, committed
// by WXQuilValidateAllUserInput).

#include <wx/window.h>

#include <mutex>
#include <string>
#include <vector>

#include "gui/WXPeerDispatcher.h"
#include "refinable/QuilPeer.h"

class wxBoxSizer;
class wxButton;
class wxCommandEvent;

namespace Quilmore
{
class WXField;
class WXFieldName;

// The field whose edited text has not yet been read into the model, or
// null. State of the GUI thread.
extern WXField* gpPendingInputField;
// Commits the pending field, if any: it stops being pending, then reads its
// text into the model. GUI thread only; code that may run on another thread
// calls it only when IsGuiThread(). A field inside a panel that refuses
// user input (RefusesUserInput) shows its value again instead, and the user
// is told why.
void WXQuilValidateAllUserInput();
// True, with the reason, when a panel enclosing the window refuses typed
// values and choices now (GUI thread).
bool IsUserInputRefused(const wxWindow& window, std::string& whyRefused);
// Tells the user why a typed value or a choice was not taken.
void ShowUserInputRefused(wxWindow* parent, const std::string& whyRefused);

// A window of the GUI library that is the peer of one model item.
//
// Threads: QuilUpdate may run on any thread and only fills the peer's cache
// under mCacheLock; UpdateUI runs on the GUI thread and writes the controls
// from the cache. The lock is held only while the cache, its previous value
// and the needs-UI flag are written or read, never around a control.
class WXQuilObjBasic : public wxWindow, public virtual QuilPeer
{
public:
   explicit WXQuilObjBasic(wxWindow* parent);
   ~WXQuilObjBasic() override;

   void QuilUpdate() override = 0;
   // Writes the cache into the controls (GUI thread).
   virtual void UpdateUI() = 0;
   // Reaches Enable on the GUI thread, in the order of the calls.
   void QuilEnable(bool enable) override;
   wxWindow* GetParentWindowForChildren() override { return this; }

   // The parent given at construction; the layout cascade climbs through it.
   wxWindow* GetWXParent() const { return mWXParent; }
   WXPeerDispatcher::PeerSerial GetPeerSerial() const { return mPeerSerial; }

protected:
   // The end of a window's QuilUpdate: UpdateUI at once on the GUI thread;
   // from another thread, the update-UI event is posted to this window.
   void UpdateUINowOrPost();
   // Posts the update-UI event to this window (any thread).
   void PostUpdateUI();

   // Guards the cache, its previous value and mNeedUpdateUI.
   std::mutex mCacheLock;
   bool mNeedUpdateUI;
   wxWindow* mWXParent;

private:
   WXPeerDispatcher::PeerSerial mPeerSerial;
};

// The ordered list of a panel's child peers. It neither owns the peers nor
// checks for duplicates. Capacity 32, grown by 16 when full.
class WXQuilObjBasicList
{
public:
   WXQuilObjBasicList();
   void Add(WXQuilObjBasic* peer);
   // Removes the peer, the last entry taking its place. A peer that is not
   // listed is a fault of the caller: it is reported (console, then the GUI
   // library's assertion) and the list is left as it was.
   void Remove(WXQuilObjBasic* peer);
   // Entry i; out of range: a console line and the integer 0 thrown.
   WXQuilObjBasic* Get(long i) const;
   long GetNb() const { return static_cast<long>(mEntries.size()); }
   long GetCapacity() const { return mCapacity; }
   void QuilUpdate();
   void UpdateUI();

private:
   std::vector<WXQuilObjBasic*> mEntries;
   long mCapacity;
};

// The panel of every object window and registry window: a "-" button, then
// a vertical column (the child sizer) holding the name field, if any, and
// whatever the derived window shows.
//
// Layout: Layout() is the cascade by which a change of size climbs up to
// the first ancestor that is not a panel (a notebook page, whose scroll area
// then follows its content, or a frame). The panels turn the GUI library's
// own layout on resize off, so the library's layout calls never re-enter the
// cascade; within a WXQuilLayoutBatch the cascade waits for the batch's end.
class WXQuilObj : public WXQuilObjBasic
{
public:
   WXQuilObj(wxWindow* parent, int orientation, bool showName);
   ~WXQuilObj() override;

   bool Layout() override;
   void QuilUpdate() override;
   void UpdateUI() override;
   // Called by a name field of this panel once its text has been validated;
   // true when the id was one of this panel's name fields.
   virtual bool OnChangeName(int id) = 0;
   // Does nothing: panels are never collapsed.
   void OnToggleCollapse(wxCommandEvent& event);
   // Whether the panel's fields (and those of the panels inside it) must
   // not change the model now, and why. None refuses by default.
   virtual bool RefusesUserInput(std::string& whyRefused) const;

   // Lays out every panel of the child list (deepest first) and this one,
   // then climbs once to the parents: the one cascade at the end of a batch.
   void LayoutSubtree();

   const WXQuilObjBasicList& GetChildList() const { return mList; }
   WXFieldName* GetNameField() const { return mpWXTitle; }
   // True while this panel's Layout runs (its UpdateUI included).
   bool IsInLayout() const { return mIsInLayout; }

protected:
   wxBoxSizer* mpTopSizer;
   // The column of everything the derived window shows.
   wxBoxSizer* mpSizer;
   wxButton* mpButtonFold;
   WXFieldName* mpWXTitle;
   bool mIsExpanded;
   WXQuilObjBasicList mList;

private:
   // Steps of the cascade: this panel's own sizers, then the parents.
   void LayoutThisPanel();
   void ClimbToParent();

   bool mIsInLayout;
};

// While one lives, panels' Layout() calls are gathered; at its end every
// panel touched is laid out once, from the deepest up (as after loading a
// file, where many windows are built one after the other). GUI thread only;
// batches nest.
class WXQuilLayoutBatch
{
public:
   WXQuilLayoutBatch();
   ~WXQuilLayoutBatch();
   WXQuilLayoutBatch(const WXQuilLayoutBatch&) = delete;
   WXQuilLayoutBatch& operator=(const WXQuilLayoutBatch&) = delete;

   static bool IsActive();
   // Called by WXQuilObj: the panel waits for the end of the batch.
   static void Defer(WXQuilObj& panel);
   // Called by a dying panel.
   static void Forget(WXQuilObj& panel);
};
} // namespace Quilmore

#endif
