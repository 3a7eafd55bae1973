/*
 * Builds a horizontal row of buttons and keeps a wxMenu for each, filled item by item. AddMenu()
 * must run before AddMenuItem() for the same menuId, since items are looked up among the menus
 * already added. Three parallel arrays share one index, which is also the offset of the button's
 * id, so OnPopupMenu() can get from a click back to its menu.
 */
#include "gui/wxQuilMenuBar.h"

#include "foundations/Debug.h"
#include "gui/WXQuilDialogs.h"
#include "gui/WXStringConversion.h"
#include "gui/wxQuilIds.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>

namespace Quilmore
{
WXQuilMenuBar::WXQuilMenuBar(wxWindow* parent, WXQuilObj*)
    : WXQuilObjBasic(parent), mpSizer(new wxBoxSizer(wxHORIZONTAL)), mMenuIds(), mNbMenu(0),
      mMenus(), mButtons()
{
   DebugMessage(6, "WXQuilMenuBar::WXQuilMenuBar()");
   SetSizer(mpSizer);
   SetAutoLayout(false);
   // Every button the bar can hold is bound.
   Bind(wxEVT_BUTTON, &WXQuilMenuBar::OnPopupMenu, this, ID_WXOBJ_MENUBAR_BUTTON0,
        ID_WXOBJ_MENUBAR_BUTTON0 + kMaxNbMenu - 1);
   Layout();
}

WXQuilMenuBar::~WXQuilMenuBar()
{
   // The menus are not windows: the bar owns them.
   for (int i = 0; i < mNbMenu; ++i)
      delete mMenus[i];
}

void WXQuilMenuBar::AddMenu(const std::string& name, int menuId)
{
   DebugMessage(6, "WXQuilMenuBar::AddMenu():" << name);
   wxASSERT_MSG(mNbMenu < kMaxNbMenu, "WXQuilMenuBar::AddMenu(): too many menus");
   // The assertion may be disabled or continued past, so this test is what keeps a 17th menu from
   // being written beyond the arrays.
   if (mNbMenu >= kMaxNbMenu) return;
   mMenus[mNbMenu] = new wxMenu(ToWXString(name));
   // The id carries the index: the third menu gets ID_WXOBJ_MENUBAR_BUTTON0 + 2, and OnPopupMenu()
   // subtracts the base to find 2 again.
   mButtons[mNbMenu] = new wxButton(this, ID_WXOBJ_MENUBAR_BUTTON0 + mNbMenu, ToWXString(name));
   mpSizer->Add(mButtons[mNbMenu], 0, 0, 0);
   mMenuIds[mNbMenu] = menuId;
   ++mNbMenu;
   Layout();
}

void WXQuilMenuBar::AddMenuItem(int menuId, int id, const std::string& text,
                                const std::string& help, bool checkable)
{
   DebugMessage(6, "WXQuilMenuBar::AddMenuItem():" << text);
   for (int i = 0; i < mNbMenu; ++i)
      if (mMenuIds[i] == menuId)
      {
         mMenus[i]->Append(id, ToWXString(text), ToWXString(help),
                           checkable ? wxITEM_CHECK : wxITEM_NORMAL);
         return;
      }
   wxFAIL_MSG("WXQuilMenuBar::AddMenuItem(): no menu of that id");
}

bool WXQuilMenuBar::Layout()
{
   mpSizer->Layout();
   mpSizer->Fit(this);
   return wxWindow::Layout();
}

void WXQuilMenuBar::OnPopupMenu(wxCommandEvent& event)
{
   const int i = event.GetId() - ID_WXOBJ_MENUBAR_BUTTON0;
   DebugMessage(6, "WXQuilMenuBar::OnPopupMenu():" << i);
   if (i < 0 || i >= mNbMenu) return;
   GetQuilDialogs().PopupMenu(*this, *mMenus[i], mButtons[i]->GetPosition());
}
} // namespace Quilmore
