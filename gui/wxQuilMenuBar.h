#ifndef QUILMORE_GUI_WXQUILMENUBAR_H
#define QUILMORE_GUI_WXQUILMENUBAR_H

#include <string>

#include "gui/wxQuil.h"

class wxBoxSizer;
class wxButton;
class wxCommandEvent;
class wxMenu;

namespace Quilmore
{
// The menu bar of an object window: a row of push buttons, one per menu,
// each popping its menu up at its own position. The items' commands go to
// the bar, which binds only its buttons, so they climb to the window that
// holds the bar.
class WXQuilMenuBar : public WXQuilObjBasic
{
public:
   // The owner is not kept: the commands reach it because it is the parent.
   WXQuilMenuBar(wxWindow* parent, WXQuilObj* owner);
   ~WXQuilMenuBar() override;
   // Adds a menu and its button (at most kMaxNbMenu menus).
   void AddMenu(const std::string& name, int menuId);
   // Appends an item to the first menu added under menuId.
   void AddMenuItem(int menuId, int id, const std::string& text, const std::string& help = "",
                    bool checkable = false);
   bool Layout() override;
   void QuilUpdate() override {}
   void UpdateUI() override {}
   void OnPopupMenu(wxCommandEvent& event);

   int GetNbMenu() const { return mNbMenu; }
   wxMenu* GetMenu(int i) const { return mMenus[i]; }
   wxButton* GetButton(int i) const { return mButtons[i]; }

   static constexpr int kMaxNbMenu = 16;

private:
   wxBoxSizer* mpSizer;
   int mMenuIds[kMaxNbMenu];
   int mNbMenu;
   wxMenu* mMenus[kMaxNbMenu];
   wxButton* mButtons[kMaxNbMenu];
};
} // namespace Quilmore

#endif
