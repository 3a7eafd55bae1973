#ifndef QUILMORE_REFINABLE_QUILPEERFACTORY_H
#define QUILMORE_REFINABLE_QUILPEERFACTORY_H

#include <string>

#include "refinable/QuilPeer.h"

namespace Quilmore
{
class RefinableObj;
class RefinablePar;
class RefObjOpt;
class ObjRegistryBase;
class QuilRegistryPeer;
class TexturePhaseMarchDollase;
class ZAtom;

// The process-wide hook through which the model makes its windows, in the
// way gInformUser reaches the status bar: the GUI installs its factory at
// start-up; with none installed (the library alone, the tests) every
// WXCreate returns null, registries have no window and UpdateDisplay does
// nothing.
//
// Each operation is called on the GUI thread and returns a new peer that the
// caller keeps (and deletes through its WXDelete), or null. The default
// bodies make no window, so that a factory overrides only what it shows.
class QuilPeerFactory
{
public:
   virtual ~QuilPeerFactory();
   // The window of a refinable object: the factory picks the window class
   // from the object's class (the crystal window for a Crystal, the generic
   // object window for a plain RefinableObj, ...). The window shows the
   // object's options through GetNbOption and GetOption.
   virtual QuilPeer* CreateRefinableObjPeer(wxWindow* parent, RefinableObj& object);
   // The field of a parameter: a fix box and a value box valueWidthPixels
   // wide, labelled with label.
   virtual QuilPeer* CreateRefParField(wxWindow* parent, RefinablePar& parameter,
                                       const std::string& label, int valueWidthPixels);
   // The choice field of an option (fieldId -1 for an option's own field).
   virtual QuilPeer* CreateOptionField(wxWindow* parent, int fieldId, RefObjOpt& option);
   // The window of a registry: shows the registry's name and the peers that
   // the registry adds to it.
   virtual QuilRegistryPeer* CreateRegistryWindow(wxWindow* parent, ObjRegistryBase& registry);
   // The window of one row of a Z-matrix molecule (its name, its power and
   // the fields of the bond length, angle and dihedral angle it uses). The
   // row keeps the pointer and never deletes the window, which belongs to
   // the molecule's window.
   virtual QuilPeer* CreateZAtomPeer(wxWindow* parent, ZAtom& row);
   // The row of one phase of a March-Dollase texture (its fraction, March
   // coefficient and direction), kept by the phase, which never deletes it
   // itself: it belongs to the texture's window.
   virtual QuilPeer* CreateTexturePhasePeer(wxWindow* parent, TexturePhaseMarchDollase& phase);
};

// The installed factory, or null (the default). Installed once by the GUI
// start-up before any window is made; the factory is not owned.
QuilPeerFactory* GetQuilPeerFactory();
void SetQuilPeerFactory(QuilPeerFactory* factory);

} // namespace Quilmore

#endif
