/*
 * Adds a scattering power field to the scatterer window. A click on it reaches OnChangeScattPow,
 * which lets the user pick from the crystal's registry, initialises the atom again with the choice
 * and updates the window; UpdateUI writes the current power's label on the field.
 */
#include "gui/wxAtom.h"

#include "foundations/Debug.h"
#include "gui/wxDialogChooseFromRegistry.h"
#include "gui/wxField.h"
#include "gui/wxQuilIds.h"
#include "model/Atom.h"
#include "model/Crystal.h"

#include <wx/sizer.h>

namespace Quilmore
{
namespace
{
constexpr int kScattPowerButtonWidth = 80;
} // namespace

WXAtom::WXAtom(wxWindow* parent, Atom* atom)
    : WXScatterer(parent, atom), mpAtom(atom), mpFieldScattPower(nullptr)
{
   DebugMessage(6, "WXAtom::WXAtom()");
   mpFieldScattPower =
       new WXFieldChoice(this, ID_WXATOM_SCATTPOW, "Scattering Power:", kScattPowerButtonWidth);
   mpSizer->Add(mpFieldScattPower, 0, 0, 0);
   mList.Add(mpFieldScattPower);
   LetUpdateUIClimb();
   Bind(wxEVT_BUTTON, &WXAtom::OnChangeScattPow, this, ID_WXATOM_SCATTPOW);
   QuilUpdate();
   Layout();
}

void WXAtom::UpdateUI()
{
   mpFieldScattPower->SetValue(ScatteringPowerLabel(mpAtom->GetScatteringPower()));
   WXScatterer::UpdateUI();
}

void WXAtom::OnChangeScattPow(wxCommandEvent&)
{
   DebugMessageEnter(6, "WXAtom::OnChangeScattPow()");
   // A pending x, y, z or occupancy text is read now, into the parameters
   // that the change of power is about to replace.
   WXQuilValidateAllUserInput();
   const Crystal* crystal = mpAtom->GetCrystal();
   if (crystal == nullptr) return;
   int choice = 0;
   const ScatteringPower* chosen = WXDialogChooseFromRegistry(
       crystal->GetScatteringPowerRegistry(), this, "Choose a new Scattering Power", choice);
   const ScatteringPowerAtom* power = dynamic_cast<const ScatteringPowerAtom*>(chosen);
   // Null covers both a dialog left without a choice and a chosen power that is not a
   // ScatteringPowerAtom; the atom is unchanged in either case.
   if (power == nullptr)
   {
      DebugMessageLeave(6, "WXAtom::OnChangeScattPow():Cancelled");
      return;
   }
   // Init takes the whole state, so the present position, name and occupancy are handed back and
   // only the power differs.
   mpAtom->Init(mpAtom->GetX(), mpAtom->GetY(), mpAtom->GetZ(), mpAtom->GetName(), power,
                mpAtom->GetOccupancy());
   QuilUpdate();
   DebugMessageLeave(6, "WXAtom::OnChangeScattPow()");
}
} // namespace Quilmore
