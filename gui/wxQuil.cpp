/*
 * Commits typed text, passes updates on to child windows and carries a change of panel size up to
 * the enclosing page or frame. A panel's Layout fits the panel to its children, refreshes its
 * controls and calls the parent's Layout, so each level reads sizes already settled below it.
 * While a WXQuilLayoutBatch lives, Layout only notes the panel in a shared list, and the end of
 * the outermost batch lays out each affected tree from the bottom up. The pending field, the batch
 * depth and that list are unguarded globals of the GUI thread.
 */
#include "gui/wxQuil.h"

#include "foundations/Debug.h"
#include "gui/WXControlWrites.h"
#include "gui/WXQuilDialogs.h"
#include "gui/wxField.h"
#include "gui/wxQuilIds.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace Quilmore
{
WXField* gpPendingInputField = nullptr;

void WXQuilValidateAllUserInput()
{
   if (gpPendingInputField == nullptr) return;
   DebugMessageEnter(6, "WXQuilValidateAllUserInput()");
   WXField* pending = gpPendingInputField;
   // Cleared before either branch, because validating or showing a message may lead back into this
   // function; the nested call then finds nothing pending and does not commit the field twice.
   gpPendingInputField = nullptr;
   std::string whyRefused;
   if (IsUserInputRefused(*pending, whyRefused))
   {
      pending->ShowCachedValue();
      ShowUserInputRefused(pending, whyRefused);
   }
   else
   {
      pending->ValidateUserInput();
   }
   DebugMessageLeave(6, "WXQuilValidateAllUserInput()");
}

bool IsUserInputRefused(const wxWindow& window, std::string& whyRefused)
{
   for (const wxWindow* above = &window; above != nullptr; above = above->GetParent())
      if (const WXQuilObj* panel = dynamic_cast<const WXQuilObj*>(above))
         if (panel->RefusesUserInput(whyRefused)) return true;
   return false;
}

void ShowUserInputRefused(wxWindow* parent, const std::string& whyRefused)
{
   gInformUser(whyRefused);
   GetQuilDialogs().ShowMessage(parent, whyRefused, "Not now", wxOK | wxICON_EXCLAMATION);
}

//------------------------------------------------------------------------------
// WXQuilObjBasic

WXQuilObjBasic::WXQuilObjBasic(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel"), mNeedUpdateUI(true),
      mWXParent(parent), mPeerSerial(WXPeerDispatcher::RegisterPeer(*this))
{
}

WXQuilObjBasic::~WXQuilObjBasic()
{
   WXPeerDispatcher::UnregisterPeer(mPeerSerial);
}

void WXQuilObjBasic::QuilEnable(bool enable)
{
   WXPeerDispatcher::RequestEnable(mPeerSerial, enable);
}

void WXQuilObjBasic::UpdateUINowOrPost()
{
   // The caller must have released mCacheLock: on the GUI thread UpdateUI runs inside this call,
   // and a std::mutex must not be locked twice by one thread.
   if (IsGuiThread())
      UpdateUI();
   else
      PostUpdateUI();
}

void WXQuilObjBasic::PostUpdateUI()
{
   WXPeerDispatcher::PostUpdateUI(mPeerSerial);
}

//------------------------------------------------------------------------------
// WXQuilObjBasicList

namespace
{
constexpr long kListFirstCapacity = 32;
constexpr long kListGrowthStep = 16;
} // namespace

WXQuilObjBasicList::WXQuilObjBasicList() : mCapacity(kListFirstCapacity)
{
   mEntries.reserve(static_cast<size_t>(mCapacity));
}

void WXQuilObjBasicList::Add(WXQuilObjBasic* peer)
{
   // The capacity is counted here because a vector may reserve more than asked. The 33rd entry
   // raises it from 32 to 48, the 49th to 64.
   if (GetNb() == mCapacity)
   {
      mCapacity += kListGrowthStep;
      mEntries.reserve(static_cast<size_t>(mCapacity));
   }
   mEntries.push_back(peer);
}

// Constant-time removal after the search, at the cost of order: taking B from A, B, C, D leaves A,
// D, C. Of a peer listed twice, only the first entry goes.
void WXQuilObjBasicList::Remove(WXQuilObjBasic* peer)
{
   const auto found = std::find(mEntries.begin(), mEntries.end(), peer);
   if (found == mEntries.end())
   {
      WriteConsoleLine("Trying to remove a non-existing window...aborting");
      for (long i = 0; i < GetNb(); ++i)
      {
         DebugMessageStream line;
         line << i << ":" << static_cast<const void*>(mEntries[static_cast<size_t>(i)]);
         WriteConsoleLine(line.str());
      }
      // A fault of the caller, not of the user: the list stays as it is and
      // the program goes on (a test fails on the assertion).
      wxFAIL_MSG("WXQuilObjBasicList::Remove(): the window is not in the list");
      return;
   }
   *found = mEntries.back();
   mEntries.pop_back();
}

WXQuilObjBasic* WXQuilObjBasicList::Get(long i) const
{
   if (i < 0 || i >= GetNb())
   {
      WriteConsoleLine("WXQuilObjBasicList::Get(i): i out of range !");
      throw 0;
   }
   return mEntries[static_cast<size_t>(i)];
}

// The loop walks the live vector, so a peer must not add to or remove from this list during its
// own update.
void WXQuilObjBasicList::QuilUpdate()
{
   DebugMessage(3, "WXQuilObjBasicList::QuilUpdate()");
   for (WXQuilObjBasic* peer : mEntries)
      peer->QuilUpdate();
}

void WXQuilObjBasicList::UpdateUI()
{
   DebugMessage(3, "WXQuilObjBasicList::UpdateUI()");
   for (WXQuilObjBasic* peer : mEntries)
      peer->UpdateUI();
}

//------------------------------------------------------------------------------
// WXQuilObj

WXQuilObj::WXQuilObj(wxWindow* parent, int orientation, bool showName)
    : WXQuilObjBasic(parent), mpTopSizer(new wxBoxSizer(orientation)),
      mpSizer(new wxBoxSizer(wxVERTICAL)), mpButtonFold(nullptr), mpWXTitle(nullptr),
      mIsExpanded(true), mIsInLayout(false)
{
   DebugMessage(6, "WXQuilObj::WXQuilObj()");
   // SetSizer switches automatic layout on, so the call that switches it off has to come after it.
   SetSizer(mpTopSizer);
   // The cascade lays the panel out; the library must not on each resize.
   SetAutoLayout(false);
   // As small as GTK 3 draws a button (below its minimum it warns at every
   // window and clips the label).
   mpButtonFold =
       new wxButton(this, ID_WXOBJ_COLLAPSE, "-", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
   mpTopSizer->Add(mpButtonFold, 0, 0, 0);
   mpTopSizer->Add(mpSizer, 0, 0, 0);
   if (showName)
   {
      mpWXTitle = new WXFieldName(this, "name:", this, ID_WXOBJ_NAME, 200, true);
      mpSizer->Add(mpWXTitle, 0, 0, 0);
   }
   Bind(wxEVT_BUTTON, &WXQuilObj::OnToggleCollapse, this, ID_WXOBJ_COLLAPSE);
   // Inside a constructor, virtual calls stop at this class: the UpdateUI reached from here is
   // WXQuilObj's own, not a derived window's. Within a batch the panel is only noted for later.
   Layout();
}

WXQuilObj::~WXQuilObj()
{
   // Without this, the end of a batch would follow a pointer to a destroyed panel.
   WXQuilLayoutBatch::Forget(*this);
}

bool WXQuilObj::Layout()
{
   // UpdateUI or a library call may ask for Layout again while this panel is being laid out; the
   // flag stops that recursion. Each panel has its own, so the climb to the parent is not blocked.
   if (mIsInLayout) return true;
   if (WXQuilLayoutBatch::IsActive())
   {
      WXQuilLayoutBatch::Defer(*this);
      return true;
   }
   DebugMessage(3, "WXQuilObj::Layout()");
   mIsInLayout = true;
   LayoutThisPanel();
   UpdateUI();
   ClimbToParent();
   mIsInLayout = false;
   return true;
}

void WXQuilObj::LayoutThisPanel()
{
   if (mpWXTitle != nullptr)
   {
      mpWXTitle->Layout();
      mpSizer->SetItemMinSize(mpWXTitle, mpWXTitle->GetSize());
   }
   for (long i = 0; i < mList.GetNb(); ++i)
   {
      WXQuilObjBasic* child = mList.Get(i);
      mpSizer->SetItemMinSize(child, child->GetSize());
   }
   // Fitted first, then laid out in the new size: a sizer laid out in the
   // old, smaller size squeezes the windows it holds.
   mpTopSizer->Fit(this);
   // Called by its qualified name, since the plain name would start this class's cascade again.
   wxWindow::Layout();
}

// A scrolled page keeps its size and only adjusts its scroll area, a plain inner window is fitted
// to its sizer, and a parent panel fits itself in the Layout call at the end. A top-level window
// is not resized here.
void WXQuilObj::ClimbToParent()
{
   wxWindow* parent = mWXParent;
   if (parent == nullptr) return;
   wxSizer* parentSizer = parent->GetSizer();
   if (parentSizer != nullptr)
   {
      parentSizer->SetItemMinSize(this, GetSize());
      if (wxScrolledWindow* page = dynamic_cast<wxScrolledWindow*>(parent))
         page->FitInside(); // the scroll area follows the content
      else if (dynamic_cast<WXQuilObj*>(parent) == nullptr && !parent->IsTopLevel())
         parentSizer->Fit(parent);
   }
   parent->Layout();
}

// Children come first because LayoutThisPanel reads their finished sizes. Nothing climbs from
// here: the flag turns away Layout calls made by UpdateUI, and the batch calls Layout on the
// outermost panel afterwards.
void WXQuilObj::LayoutSubtree()
{
   for (long i = 0; i < mList.GetNb(); ++i)
      if (WXQuilObj* panel = dynamic_cast<WXQuilObj*>(mList.Get(i))) panel->LayoutSubtree();
   mIsInLayout = true;
   LayoutThisPanel();
   UpdateUI();
   mIsInLayout = false;
}

void WXQuilObj::QuilUpdate()
{
   mList.QuilUpdate();
}

void WXQuilObj::UpdateUI()
{
   if (mpWXTitle != nullptr) mpWXTitle->UpdateUI();
   mList.UpdateUI();
}

void WXQuilObj::OnToggleCollapse(wxCommandEvent&)
{
   DebugMessage(6, "WXQuilObj::OnToggleCollapse()");
}

bool WXQuilObj::RefusesUserInput(std::string&) const
{
   return false;
}

//------------------------------------------------------------------------------
// WXQuilLayoutBatch

namespace
{
int gLayoutBatchDepth = 0;
std::vector<WXQuilObj*> gDeferredPanels;

// The outermost panel above this one: the cascade of the batch starts there.
WXQuilObj& OutermostPanel(WXQuilObj& panel)
{
   WXQuilObj* outermost = &panel;
   while (WXQuilObj* above = dynamic_cast<WXQuilObj*>(outermost->GetWXParent()))
      outermost = above;
   return *outermost;
}
} // namespace

WXQuilLayoutBatch::WXQuilLayoutBatch()
{
   ++gLayoutBatchDepth;
}

WXQuilLayoutBatch::~WXQuilLayoutBatch()
{
   // Only the outermost batch goes on. The depth is already 0 by then, so the Layout calls below
   // run instead of being deferred again.
   if (--gLayoutBatchDepth > 0) return;
   std::vector<WXQuilObj*> outermost;
   for (WXQuilObj* panel : gDeferredPanels)
   {
      WXQuilObj* top = &OutermostPanel(*panel);
      if (std::find(outermost.begin(), outermost.end(), top) == outermost.end())
         outermost.push_back(top);
   }
   // Emptied before any layout runs, so a batch opened during the loop below starts with its own
   // list.
   gDeferredPanels.clear();
   for (WXQuilObj* top : outermost)
   {
      top->LayoutSubtree();
      top->Layout(); // climbs once to the page or frame
   }
}

bool WXQuilLayoutBatch::IsActive()
{
   return gLayoutBatchDepth > 0;
}

void WXQuilLayoutBatch::Defer(WXQuilObj& panel)
{
   if (std::find(gDeferredPanels.begin(), gDeferredPanels.end(), &panel) == gDeferredPanels.end())
      gDeferredPanels.push_back(&panel);
}

void WXQuilLayoutBatch::Forget(WXQuilObj& panel)
{
   gDeferredPanels.erase(std::remove(gDeferredPanels.begin(), gDeferredPanels.end(), &panel),
                         gDeferredPanels.end());
}
} // namespace Quilmore
