// The crystal window's commands that build the structure: atom types,
// atoms, Z-matrix molecules and regular polyhedra, their removal and copy,
// and the anti-bump distances.
#include "gui/wxCrystal.h"

#include "foundations/Debug.h"
#include "gui/WXQuilDialogs.h"
#include "gui/wxDialogChooseFromRegistry.h"
#include "gui/wxQuilIds.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZPolyhedron.h"
#include "model/ZScatterer.h"

#include <locale>
#include <sstream>

namespace Quilmore
{
namespace
{
// Anti-bump distances are contact distances of a few Angstroems. The
// crystal keeps the longest one it was ever given as the reach of its
// distance table, so a typing slip such as 1000 would make every later
// rebuild of the table fail.
constexpr REAL kLongestAntiBumpDistance = 10; // A

// What every object made from nothing is called; the user renames it.
const char* const kNewObjectName = "Change Me!";

// Ties one menu command to the shape it builds. NewPolyhedron searches the table below by menu id,
// so a new shape needs a row there: without one its command yields null, which OnMenuAddScatterer
// handles like a cancelled dialog.
struct PolyhedronCommand
{
   int menuId;
   PolyhedronType type;
};

// The menu's order is not that of the type codes.
const PolyhedronCommand kPolyhedronCommands[] = {
    {ID_CRYSTAL_MENU_SCATT_ADDTETRAHEDRON, TETRAHEDRON},
    {ID_CRYSTAL_MENU_SCATT_ADDOCTAHEDRON, OCTAHEDRON},
    {ID_CRYSTAL_MENU_SCATT_ADDTRIANGLEPLANE, TRIANGLE_PLANE},
    {ID_CRYSTAL_MENU_SCATT_ADDSQUAREPLANE, SQUARE_PLANE},
    {ID_CRYSTAL_MENU_SCATT_ADDCUBE, CUBE},
    {ID_CRYSTAL_MENU_SCATT_ADDANTIPRISMTETRAGONAL, ANTIPRISM_TETRAGONAL},
    {ID_CRYSTAL_MENU_SCATT_ADDPRISMTRIGONAL, PRISM_TRIGONAL},
    {ID_CRYSTAL_MENU_SCATT_ADDICOSAHEDRON, ICOSAHEDRON},
};

// Compares powers by address, not by name, so two atom types that share a name stay distinct. The
// component list is searched first, then the rows of a molecule, because a row can point to a
// power that the component list does not mention.
bool UsesPower(const Scatterer& scatterer, const ScatteringPower& power)
{
   const ScatteringComponentList& components = scatterer.GetScatteringComponentList();
   for (long i = 0; i < components.GetNbComponent(); ++i)
      if (components(i).mpScattPow == &power) return true;
   // A molecule's rows point to their powers even when the molecule
   // scatters as a whole.
   if (const ZScatterer* molecule = dynamic_cast<const ZScatterer*>(&scatterer))
      for (long i = 0; i < molecule->GetNbZAtom(); ++i)
         if (molecule->GetZAtomRegistry().GetObj(i).GetScatteringPower() == &power) return true;
   return false;
}
} // namespace

// Null means that there was nothing to choose from (no dialog appears), that the user cancelled,
// or that nothing was selected. Otherwise the result points to the registry's own object, not to a
// copy, which is what the address comparison in UsesPower needs. The index is not used by the
// callers and is dropped.
ScatteringPower* WXCrystal::ChooseScatteringPower(const std::string& message)
{
   int choice = 0;
   return WXDialogChooseFromRegistry(mpCrystal->GetScatteringPowerRegistry(), this, message,
                                     choice);
}

// Follows the same rules as ChooseScatteringPower: null for an empty registry or no choice,
// otherwise the crystal's own scatterer, which can be passed straight to RemoveScatterer.
Scatterer* WXCrystal::ChooseScatterer(const std::string& message)
{
   int choice = 0;
   return WXDialogChooseFromRegistry(mpCrystal->GetScattererRegistry(), this, message, choice);
}

// An empty result is the sign that the power is free, and OnButtonRemoveScattPow relies on it
// before removing anything. The separator goes in front of each name but the first, so users A and
// B give "A, B".
std::string WXCrystal::ScatterersUsing(const ScatteringPower& power) const
{
   std::string names;
   const ObjRegistry<Scatterer>& scatterers = mpCrystal->GetScattererRegistry();
   for (long i = 0; i < scatterers.GetNb(); ++i)
      if (UsesPower(scatterers.GetObj(i), power))
         names += (names.empty() ? "" : ", ") + scatterers.GetObj(i).GetName();
   return names;
}

void WXCrystal::OnMenuAddScattPowAtom(wxCommandEvent&)
{
   DebugMessage(6, "WXCrystal::OnMenuAddScattPowAtom()");
   mpCrystal->AddScatteringPower(new ScatteringPowerAtom("Change me", "H", 1.0));
   Layout();
}

// Removes an atom type only when no scatterer refers to it, then writes the crystal's XML to the
// console. Each way out calls DebugMessageLeave to match the DebugMessageEnter at the top; a new
// early return must do the same.
void WXCrystal::OnButtonRemoveScattPow(wxCommandEvent&)
{
   DebugMessageEnter(6, "WXCrystal::OnButtonRemoveScattPow()");
   WXQuilValidateAllUserInput();
   ScatteringPower* power = ChooseScatteringPower("Choose Scattering Power to remove:");
   if (power == nullptr)
   {
      DebugMessageLeave(6, "WXCrystal::OnButtonRemoveScattPow():Cancelled");
      return;
   }
   // The crystal would refuse (with an emergency save): say why instead.
   const std::string users = ScatterersUsing(*power);
   if (!users.empty())
   {
      ShowWhooops(this, "The scattering power \"" + power->GetName() + "\" is used by " + users +
                            ": remove them, or give them another scattering power, first.");
      DebugMessageLeave(6, "WXCrystal::OnButtonRemoveScattPow():In use");
      return;
   }
   // The pointer is not used after this call; the power's name, needed for the refusal message, is
   // read before it.
   mpCrystal->RemoveScatteringPower(power);
   std::ostringstream xml;
   // A new stream takes the program's global locale, which may write 1.5 as "1,5". The classic
   // locale keeps the decimal point in the XML.
   xml.imbue(std::locale::classic());
   mpCrystal->XMLOutput(xml, 0);
   WriteConsoleText(xml.str());
   Layout();
   DebugMessageLeave(6, "WXCrystal::OnButtonRemoveScattPow()");
}

void WXCrystal::OnMenuAddScatterer(wxCommandEvent& event)
{
   DebugMessageEnter(6, "WXCrystal::OnMenuAddScatterer()");
   WXQuilValidateAllUserInput();
   // Every question is asked in here, before the crystal is touched, so a null result leaves the
   // structure as it was.
   Scatterer* scatterer = NewScatterer(event.GetId());
   if (scatterer == nullptr)
   {
      DebugMessageLeave(6, "WXCrystal::OnMenuAddScatterer():Cancelled");
      return;
   }
   {
      // A molecule's rows each bring a window: one layout at the end.
      WXQuilLayoutBatch oneLayoutAtTheEnd;
      // Adding and updating both happen while the batch object lives; it ends at the closing
      // brace, so moving either call below the brace would take it out of the single layout.
      mpCrystal->AddScatterer(scatterer);
      QuilUpdate();
   }
   DebugMessageLeave(6, "WXCrystal::OnMenuAddScatterer()");
}

// Returns a new object that is not yet among the crystal's scatterers: the caller has to pass it
// to AddScatterer. Ids other than the atom and Z-matrix commands go on to NewPolyhedron, which
// returns null for one it does not know.
Scatterer* WXCrystal::NewScatterer(int menuId)
{
   if (menuId == ID_CRYSTAL_MENU_SCATT_ADDATOM)
   {
      // The cast of a null pointer is null, so the single test below covers both a cancelled
      // choice and a power that is not a ScatteringPowerAtom.
      const ScatteringPowerAtom* power = dynamic_cast<const ScatteringPowerAtom*>(
          ChooseScatteringPower("Choose an atom type (ScatteringPower):"));
      if (power == nullptr) return nullptr;
      return new Atom(0, 0, 0, kNewObjectName, power);
   }
   if (menuId == ID_CRYSTAL_MENU_SCATT_ADDZSCATTERER)
      return new ZScatterer(kNewObjectName, mpCrystal, 0, 0, 0, 0, 0, 0);
   return NewPolyhedron(menuId);
}

// The id is looked up first, so an unknown one opens no dialog. The object is allocated only after
// all answers have been accepted, which lets every earlier return leave without anything to free.
Scatterer* WXCrystal::NewPolyhedron(int menuId)
{
   const PolyhedronCommand* command = nullptr;
   for (const PolyhedronCommand& candidate : kPolyhedronCommands)
      if (candidate.menuId == menuId) command = &candidate;
   if (command == nullptr) return nullptr;
   const ScatteringPower* central = ChooseScatteringPower("Central atom type (ScatteringPower):");
   if (central == nullptr) return nullptr;
   const ScatteringPower* corner = ChooseScatteringPower("Corner atom type (ScatteringPower):");
   if (corner == nullptr) return nullptr;
   REAL bondLength = 0;
   if (!AskNumber(this, "Bond length", "Enter bond length (Angstroems)", "1", bondLength))
      return nullptr;
   // Written as a negation so that NaN is refused along with 0 and negative lengths: NaN > 0 is
   // false. The default answer "1" passes.
   if (!(bondLength > 0))
   {
      ShowWhooops(this, "The bond length must be > 0 !");
      return nullptr;
   }
   return new ZPolyhedron(command->type, mpCrystal, 0, 0, 0, kNewObjectName, central, corner,
                          bondLength, 1.0, 0, 0, 0);
}

void WXCrystal::OnButtonRemoveScatterer(wxCommandEvent&)
{
   DebugMessageEnter(6, "WXCrystal::OnButtonRemoveScatterer()");
   WXQuilValidateAllUserInput();
   Scatterer* scatterer = ChooseScatterer("Select the Scatterer to remove:");
   if (scatterer == nullptr)
   {
      DebugMessageLeave(6, "WXCrystal::OnButtonRemoveScatterer():Cancelled");
      return;
   }
   // The pointer must not be used after this call. The update that follows has to come after it,
   // so that the display list is rebuilt from the scatterers that remain.
   mpCrystal->RemoveScatterer(scatterer);
   // The 3D view no longer shows it.
   QuilUpdate();
   Layout();
   DebugMessageLeave(6, "WXCrystal::OnButtonRemoveScatterer()");
}

void WXCrystal::OnMenuDuplicateScatterer(wxCommandEvent&)
{
   DebugMessageEnter(6, "WXCrystal::OnMenuDuplicateScatterer()");
   WXQuilValidateAllUserInput();
   const Scatterer* original = ChooseScatterer("Select the Scatterer to duplicate:");
   if (original == nullptr)
   {
      DebugMessageLeave(6, "WXCrystal::OnMenuDuplicateScatterer():Cancelled");
      return;
   }
   // The object makes its own copy, so this command needs no case for atoms, molecules or
   // polyhedra.
   Scatterer* copy = original->CreateCopy();
   // Named before it is added, so the crystal does not receive it under the original's name. "Si1"
   // becomes "Si1(copy)"; duplicating "Si1" again gives that same name a second time.
   copy->SetName(original->GetName() + "(copy)");
   {
      WXQuilLayoutBatch oneLayoutAtTheEnd;
      mpCrystal->AddScatterer(copy);
      QuilUpdate();
   }
   Layout();
   DebugMessageLeave(6, "WXCrystal::OnMenuDuplicateScatterer()");
}

// Asks for two atom types and a distance, and changes the crystal only once all three are known
// and the distance is in range. The same type may be chosen twice, for the distance between atoms
// of one kind.
void WXCrystal::OnMenuAddAntiBumpDist(wxCommandEvent&)
{
   DebugMessageEnter(6, "WXCrystal::OnMenuAddAntiBumpDist()");
   WXQuilValidateAllUserInput();
   const ScatteringPower* first = ChooseScatteringPower("Atom type (ScatteringPower) #1");
   // The second dialog is shown only if the first gave a power. The test below then needs to look
   // at second alone, and its short circuit skips the distance question too.
   const ScatteringPower* second =
       first != nullptr ? ChooseScatteringPower("Atom type (ScatteringPower) #2") : nullptr;
   REAL distance = 0;
   if (second == nullptr ||
       !AskNumber(this, "Antibump Distance", "Enter antibmup distance (<bond length) (Angstroems)",
                  "1.2", distance))
   {
      DebugMessageLeave(6, "WXCrystal::OnMenuAddAntiBumpDist():Cancelled");
      return;
   }
   // Accepts values above 0 up to and including 10: 1.2 and 10 pass, while 0, -1 and 1000 are
   // refused. NaN is refused by the negated first test. The message repeats the limit as text, so
   // it must be changed together with kLongestAntiBumpDistance.
   if (!(distance > 0) || distance > kLongestAntiBumpDistance)
   {
      ShowWhooops(this, "The antibump distance must be > 0 and at most 10 Angstroems !");
      DebugMessageLeave(6, "WXCrystal::OnMenuAddAntiBumpDist()");
      return;
   }
   mpCrystal->SetBumpMergeDistance(*first, *second, distance);
   DebugMessageLeave(6, "WXCrystal::OnMenuAddAntiBumpDist()");
}
} // namespace Quilmore
