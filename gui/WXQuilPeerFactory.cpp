/*
 * Makes the GUI window for each kind of model object and returns it to the model through the two
 * factory interfaces. CreateRefinableObjPeer picks the window at run time, by class name and then
 * by type, while the other Create methods each make one fixed window class. All of them return
 * null without a parent, so callers must be ready for that. Install puts the factory in two
 * separate global slots and Remove clears them, so the factory has to stay alive in between.
 */
#include "gui/WXQuilPeerFactory.h"

#include "diffraction/DiffractionDataSingleCrystal.h"
#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "diffraction/Radiation.h"
#include "diffraction/TextureMarchDollase.h"
#include "foundations/Debug.h"
#include "gui/wxAtom.h"
#include "gui/wxCrystal.h"
#include "gui/wxDiffractionSingleCrystal.h"
#include "gui/wxGlobalOptimObj.h"
#include "gui/wxPowderPattern.h"
#include "gui/wxPowderPatternComponents.h"
#include "gui/wxRadiation.h"
#include "gui/wxRefinableObj.h"
#include "gui/wxRegistry.h"
#include "gui/wxScatterer.h"
#include "gui/wxScatteringPower.h"
#include "gui/wxZScatterer.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZScatterer.h"

#include <map>

namespace Quilmore
{
namespace
{
// Makes the window class Window for an object of the model class Model.
template <class Window, class Model>
WXQuilObjBasic* MakeObjectWindow(wxWindow* parent, RefinableObj& object)
{
   // The cast to a reference throws std::bad_cast when the object is not a Model, so a table entry
   // pairing a class name with the wrong type fails instead of giving a wrong window.
   return new Window(parent, &dynamic_cast<Model&>(object));
}

// The classes whose windows are their own, by class name (GetClassName). A
// window class joins the program with one entry here. A polyhedron's class
// name is "ZScatterer": it gets the molecule's window.
const std::map<std::string, WXQuilPeerFactory::ObjectWindowMaker>& ObjectWindowMakers()
{
   // Built at the first call and constant afterwards; being local to the function, it does not
   // depend on the order in which static objects are initialised.
   static const std::map<std::string, WXQuilPeerFactory::ObjectWindowMaker> makers = {
       {"Crystal", &MakeObjectWindow<WXCrystal, Crystal>},
       {"Atom", &MakeObjectWindow<WXAtom, Atom>},
       {"ZScatterer", &MakeObjectWindow<WXZScatterer, ZScatterer>},
       {"ScatteringPowerAtom", &MakeObjectWindow<WXScatteringPowerAtom, ScatteringPowerAtom>},
       {"Radiation", &MakeObjectWindow<WXRadiation, Radiation>},
       {"PowderPattern", &MakeObjectWindow<WXPowderPattern, PowderPattern>},
       {"PowderPatternBackground",
        &MakeObjectWindow<WXPowderPatternBackground, PowderPatternBackground>},
       {"PowderPatternDiffraction",
        &MakeObjectWindow<WXPowderPatternDiffraction, PowderPatternDiffraction>},
       {"TextureMarchDollase", &MakeObjectWindow<WXTextureMarchDollase, TextureMarchDollase>},
       {"DiffractionDataSingleCrystal",
        &MakeObjectWindow<WXDiffractionSingleCrystal, DiffractionDataSingleCrystal>},
   };
   return makers;
}
} // namespace

WXQuilPeerFactory::ObjectWindowMaker
WXQuilPeerFactory::FindObjectWindowMaker(const std::string& className)
{
   // The match is exact, case included. Both calls return the same map by reference, so the two
   // iterators can be compared.
   const auto found = ObjectWindowMakers().find(className);
   return found == ObjectWindowMakers().end() ? nullptr : found->second;
}

QuilPeer* WXQuilPeerFactory::CreateRefinableObjPeer(wxWindow* parent, RefinableObj& object)
{
   // The table is asked before the cast because its scatterer classes would pass the cast too: an
   // Atom has to reach WXAtom, not the plain WXScatterer. A subclass that keeps its parent's class
   // name gets the parent's window.
   if (parent == nullptr) return nullptr;
   if (ObjectWindowMaker maker = FindObjectWindowMaker(object.GetClassName()))
      return maker(parent, object);
   // Any other scatterer shows its position and occupancy.
   if (Scatterer* scatterer = dynamic_cast<Scatterer*>(&object))
      return new WXScatterer(parent, scatterer);
   return new WXRefinableObj(parent, &object);
}

QuilPeer* WXQuilPeerFactory::CreateZAtomPeer(wxWindow* parent, ZAtom& row)
{
   if (parent == nullptr) return nullptr;
   return new WXZAtom(parent, &row);
}

QuilPeer* WXQuilPeerFactory::CreateTexturePhasePeer(wxWindow* parent,
                                                    TexturePhaseMarchDollase& phase)
{
   if (parent == nullptr) return nullptr;
   return new WXTexturePhaseMarchDollase(parent, &phase, phase.mpTextureMarchDollase);
}

// Every optimizer gets a WXMonteCarloObj here; the table by class name is not consulted.
QuilMonteCarloObjPeer* WXQuilPeerFactory::CreateMonteCarloObjPeer(wxWindow* parent,
                                                                  MonteCarloObj& optimizer)
{
   if (parent == nullptr) return nullptr;
   return new WXMonteCarloObj(parent, &optimizer);
}

QuilPeer* WXQuilPeerFactory::CreateRefParField(wxWindow* parent, RefinablePar& parameter,
                                               const std::string& label, int valueWidthPixels)
{
   if (parent == nullptr) return nullptr;
   return new WXFieldRefPar(parent, label, &parameter, valueWidthPixels);
}

QuilPeer* WXQuilPeerFactory::CreateOptionField(wxWindow* parent, int fieldId, RefObjOpt& option)
{
   if (parent == nullptr) return nullptr;
   return new WXFieldOption(parent, fieldId, &option);
}

QuilRegistryPeer* WXQuilPeerFactory::CreateRegistryWindow(wxWindow* parent,
                                                          ObjRegistryBase& registry)
{
   if (parent == nullptr) return nullptr;
   return new WXRegistry(parent, &registry);
}

void WXQuilPeerFactory::Install()
{
   DebugMessage(6, "WXQuilPeerFactory::Install()");
   SetQuilPeerFactory(this);
   SetQuilOptimizationObjPeerFactory(this);
}

void WXQuilPeerFactory::Remove()
{
   DebugMessage(6, "WXQuilPeerFactory::Remove()");
   // Each slot is cleared only while it still points to this factory. If another one was installed
   // in a slot since, that one stays in force.
   if (GetQuilPeerFactory() == this) SetQuilPeerFactory(nullptr);
   if (GetQuilOptimizationObjPeerFactory() == this) SetQuilOptimizationObjPeerFactory(nullptr);
}
} // namespace Quilmore
