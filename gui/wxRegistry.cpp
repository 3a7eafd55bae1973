/*
 * Shows a registry as a coloured title followed by the windows of its objects. AddWXQuilObj() puts
 * an object's window into both the sizer and the child list, and RemoveWXQuilObj() takes it out of
 * both and deletes it. The destructor reads the registry, which must therefore outlive this
 * window.
 */
#include "gui/wxRegistry.h"

#include "foundations/Debug.h"
#include "gui/WXStringConversion.h"
#include "gui/wxField.h"
#include "gui/wxQuilIds.h"
#include "refinable/ObjRegistryBase.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace Quilmore
{
namespace
{
const wxColour kTitleBackground(250, 250, 200);
const wxColour kTitleText(0, 0, 255);
} // namespace

WXRegistry::WXRegistry(wxWindow* parent, ObjRegistryBase* registry)
    : WXQuilObj(parent, wxHORIZONTAL, false), mpRegistry(registry), mpTitlePanel(nullptr),
      mpTitle(nullptr)
{
   DebugMessage(6, "WXRegistry::WXRegistry():" << registry->GetName());
   mpTitlePanel = new wxPanel(this, wxID_ANY);
   mpTitlePanel->SetBackgroundColour(kTitleBackground);
   mpTitle = new wxStaticText(mpTitlePanel, wxID_ANY, ToWXString(registry->GetName()),
                              wxDefaultPosition, wxDefaultSize, 0);
   mpTitle->SetBackgroundColour(kTitleBackground);
   mpTitle->SetForegroundColour(kTitleText);
   wxBoxSizer* titleSizer = new wxBoxSizer(wxHORIZONTAL);
   titleSizer->Add(mpTitle, 0, 0, 0);
   mpTitlePanel->SetSizerAndFit(titleSizer);
   mpSizer->Add(mpTitlePanel, 0, 0, 0);
   Layout();
}

WXRegistry::~WXRegistry()
{
   DebugMessage(6, "WXRegistry::~WXRegistry()");
   if (mpRegistry->WXGet() == static_cast<QuilRegistryPeer*>(this)) mpRegistry->WXNotifyDelete();
}

void WXRegistry::AddWXQuilObj(QuilPeer* objectPeer)
{
   WXQuilObjBasic* window = dynamic_cast<WXQuilObjBasic*>(objectPeer);
   // The cast gives null both for a null peer and for one that is not a window: there is nothing
   // to place, so the call is ignored.
   if (window == nullptr) return;
   DebugMessage(6, "WXRegistry::AddWXQuilObj()");
   mpSizer->Add(window, 0, 0, 0);
   mList.Add(window);
   // A window added while the registry is collapsed must start hidden like its siblings.
   window->Show(mIsExpanded);
   Layout();
}

void WXRegistry::RemoveWXQuilObj(QuilPeer* objectPeer)
{
   WXQuilObjBasic* window = dynamic_cast<WXQuilObjBasic*>(objectPeer);
   if (window == nullptr) return;
   DebugMessage(6, "WXRegistry::RemoveWXQuilObj()");
   // The list must forget the window before it is deleted, or a later refresh would reach a
   // destroyed object. Detach() only takes it out of the sizer, so the deletion is still to be
   // done here.
   mList.Remove(window);
   mpSizer->Detach(window);
   delete window; // its destruction tells its object
   Layout();
}

bool WXRegistry::OnChangeName(int id)
{
   // The title control can be null, so it is tested before its text is read. Returning false
   // reports the change as not handled.
   if (id != ID_WXOBJ_NAME || mpWXTitle == nullptr) return false;
   mpRegistry->SetName(mpWXTitle->GetValue());
   return true;
}
} // namespace Quilmore
