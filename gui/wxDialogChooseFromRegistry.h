#ifndef QUILMORE_GUI_WXDIALOGCHOOSEFROMREGISTRY_H
#define QUILMORE_GUI_WXDIALOGCHOOSEFROMREGISTRY_H

#include <wx/gdicmn.h>

#include <string>
#include <type_traits>
#include <vector>

#include "gui/WXQuilDialogs.h"
#include "refinable/ObjRegistry.h"

class wxWindow;

namespace Quilmore
{
// Registries whose choice dialog keeps the GUI library's default size
// (specialised to true by the windows that choose among them, such as the
// rows of a Z-matrix); the others are shown 300 x 300 pixels.
template <class T> struct ChooseFromRegistryKeepsDefaultSize : std::false_type
{
};

namespace ChooseFromRegistryDetail
{
// "class name:object name" for every object, in registry order.
template <class Registry> std::vector<std::string> EntriesOf(const Registry& registry)
{
   std::vector<std::string> entries;
   for (long i = 0; i < registry.GetNb(); ++i)
      entries.push_back(registry.GetObj(i).GetClassName() + ":" + registry.GetObj(i).GetName());
   return entries;
}

// The index chosen, or -1: nothing to choose from (no dialog is shown),
// cancelled, or OK with nothing selected.
template <class Registry>
long AskIndex(const Registry& registry, wxWindow* parent, const std::string& message,
              bool keepDefaultSize)
{
   if (registry.GetNb() == 0) return -1;
   const wxSize size = keepDefaultSize ? wxDefaultSize : wxSize(300, 300);
   const long chosen =
       GetQuilDialogs().ChooseOne(parent, message, "Choose", EntriesOf(registry), size);
   return chosen >= 0 && chosen < registry.GetNb() ? chosen : -1;
}
} // namespace ChooseFromRegistryDetail

// Lets the user pick one object of the registry (GUI thread). Returns it and
// sets choice to its index, or returns null and leaves choice alone.
template <class T>
T* WXDialogChooseFromRegistry(ObjRegistry<T>& registry, wxWindow* parent,
                              const std::string& message, int& choice)
{
   const long chosen = ChooseFromRegistryDetail::AskIndex(
       registry, parent, message, ChooseFromRegistryKeepsDefaultSize<T>::value);
   if (chosen < 0) return nullptr;
   choice = static_cast<int>(chosen);
   return &registry.GetObj(chosen);
}

// The same among the objects of a read-only registry, in a dialog of the
// library's default size.
template <class T>
const T* WXDialogChooseFromRegistry(const ObjRegistry<T>& registry, wxWindow* parent,
                                    const std::string& message, int& choice)
{
   const long chosen = ChooseFromRegistryDetail::AskIndex(registry, parent, message, true);
   if (chosen < 0) return nullptr;
   choice = static_cast<int>(chosen);
   return &registry.GetObj(chosen);
}
} // namespace Quilmore

#endif
