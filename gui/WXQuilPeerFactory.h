#ifndef QUILMORE_GUI_WXQUILPEERFACTORY_H
#define QUILMORE_GUI_WXQUILPEERFACTORY_H

#include <string>

#include "refinable/GlobalOptimObj.h"
#include "refinable/QuilPeerFactory.h"

namespace Quilmore
{
class WXQuilObjBasic;

// The factory through which the model makes its windows in the program:
// each object gets the window of its class from a table by class name, and
// the generic WXRefinableObj when its class has none; parameters get a
// WXFieldRefPar, options a WXFieldOption and registries a WXRegistry.
// The application installs it (Install) before the first window is made and
// removes it (Remove) when the main window dies. Nothing is made without a
// parent window.
//
// Windows of their own join in three places: an object window class takes an
// entry in the table by class name (WXQuilPeerFactory.cpp); the row of a
// Z-matrix gets its window from CreateZAtomPeer, and an optimiser by
// overriding CreateMonteCarloObjPeer (which makes no window until then).
// Scatterers without an entry get the generic scatterer window.
class WXQuilPeerFactory : public QuilPeerFactory, public QuilOptimizationObjPeerFactory
{
public:
   typedef WXQuilObjBasic* (*ObjectWindowMaker)(wxWindow* parent, RefinableObj& object);

   QuilPeer* CreateRefinableObjPeer(wxWindow* parent, RefinableObj& object) override;
   QuilPeer* CreateRefParField(wxWindow* parent, RefinablePar& parameter, const std::string& label,
                               int valueWidthPixels) override;
   QuilPeer* CreateOptionField(wxWindow* parent, int fieldId, RefObjOpt& option) override;
   QuilRegistryPeer* CreateRegistryWindow(wxWindow* parent, ObjRegistryBase& registry) override;
   QuilPeer* CreateZAtomPeer(wxWindow* parent, ZAtom& row) override;
   QuilPeer* CreateTexturePhasePeer(wxWindow* parent, TexturePhaseMarchDollase& phase) override;
   QuilMonteCarloObjPeer* CreateMonteCarloObjPeer(wxWindow* parent,
                                                  MonteCarloObj& optimizer) override;

   // The maker of the window of a class, or null (the generic window).
   static ObjectWindowMaker FindObjectWindowMaker(const std::string& className);

   // Installs this factory for the model's objects and for the optimisers.
   void Install();
   // Removes it, if installed: from then on the model makes no window.
   void Remove();
};
} // namespace Quilmore

#endif
