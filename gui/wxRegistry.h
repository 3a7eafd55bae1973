#ifndef QUILMORE_GUI_WXREGISTRY_H
#define QUILMORE_GUI_WXREGISTRY_H

#include "gui/wxQuil.h"
#include "refinable/QuilRegistryPeer.h"

class wxPanel;
class wxStaticText;

namespace Quilmore
{
class ObjRegistryBase;

// The window of a registry: the registry's name as a coloured title, then
// the windows of the registry's objects, one under the other, in the order
// they were added. The registry drives it (AddWXQuilObj when an object
// registers, RemoveWXQuilObj before one leaves), so it works on the
// registry's element-independent part and serves every kind of registry.
class WXRegistry : public WXQuilObj, public QuilRegistryPeer
{
public:
   WXRegistry(wxWindow* parent, ObjRegistryBase* registry);
   // The registry forgets its window; the object windows die with it.
   ~WXRegistry() override;

   void AddWXQuilObj(QuilPeer* objectPeer) override;
   void RemoveWXQuilObj(QuilPeer* objectPeer) override;
   // Renames the registry (registry windows are built without a name
   // field, so nothing calls it).
   bool OnChangeName(int id) override;

   ObjRegistryBase* GetRegistry() const { return mpRegistry; }
   wxStaticText* GetTitle() const { return mpTitle; }
   wxPanel* GetTitlePanel() const { return mpTitlePanel; }

private:
   ObjRegistryBase* mpRegistry;
   // GTK 3 paints no background behind a static text: the title sits on a
   // panel of the title's background colour.
   wxPanel* mpTitlePanel;
   wxStaticText* mpTitle;
};
} // namespace Quilmore

#endif
