/*
 * Shows and edits an atom type in one row of fields, with a menu for its colour. The symbol field
 * is plain text that the window copies from the power at each update and hands back when the user
 * changes it, while the Biso field is bound to a parameter and follows the parameter list through
 * the shared field row. Edits arrive through OnChangeName or the menu event.
 */
#include "gui/wxScatteringPower.h"

#include "foundations/Debug.h"
#include "gui/WXQuilDialogs.h"
#include "gui/WXQuilErrorReport.h"
#include "gui/wxField.h"
#include "gui/wxQuilIds.h"
#include "gui/wxQuilMenuBar.h"
#include "model/ScatteringPowerAtom.h"

#include <wx/sizer.h>

#include <cstdio>

namespace Quilmore
{
namespace
{
const wxColour kPowerNameColour(0, 200, 0);
constexpr int kFieldWidth = 50;

// Gives the text a colour dialog starts with: %g drops trailing zeros, so 0.5 reads "0.5" and 1
// reads "1".
std::string FormatColourComponent(REAL component)
{
   char text[32];
   std::snprintf(text, sizeof text, "%g", static_cast<double>(component));
   return text;
}
} // namespace

WXScatteringPowerAtom::WXScatteringPowerAtom(wxWindow* parent, ScatteringPowerAtom* power)
    : WXRefinableObj(parent, power), mpPower(power), mpFieldSymbol(nullptr),
      mpRowSizer(new wxBoxSizer(wxHORIZONTAL)),
      mBisoField(*this, *mpRowSizer, mList, *power, kFieldWidth)
{
   DebugMessage(6, "WXScatteringPowerAtom::WXScatteringPowerAtom()");
   mpWXTitle->SetForegroundColour(kPowerNameColour);
   mpMenuBar->AddMenu("Colour", ID_WXSCATTPOWATOM_MENU_COLOUR);
   mpMenuBar->AddMenuItem(ID_WXSCATTPOWATOM_MENU_COLOUR, ID_WXSCATTPOWATOM_MENU_COLOUR_SETRGB,
                          "Set RGB Colour", "", false);
   mpFieldSymbol = new WXFieldName(this, "Symbol:", this, ID_WXSCATTPOWATOM_SYMBOL, kFieldWidth);
   mpRowSizer->Add(mpFieldSymbol, 0, wxALIGN_CENTER_VERTICAL);
   mList.Add(mpFieldSymbol);
   // Called after the symbol field is in the sizer, because Rebuild appends: the Biso field
   // therefore stands to its right.
   RebuildParameterFields();
   mpSizer->Add(mpRowSizer, 0, 0, 0);
   Bind(wxEVT_MENU, &WXScatteringPowerAtom::OnChangeColour, this,
        ID_WXSCATTPOWATOM_MENU_COLOUR_SETRGB);
   QuilUpdate();
   Layout();
}

WXScatteringPowerAtom::~WXScatteringPowerAtom()
{
   mBisoField.ForgetParametersIfStale();
}

// Null when the power had no isotropic parameter at the last rebuild, as Rebuild skips specs
// without a parameter.
WXFieldRefPar* WXScatteringPowerAtom::GetBisoField() const
{
   return mBisoField.GetFields().empty() ? nullptr : mBisoField.GetFields().front();
}

bool WXScatteringPowerAtom::AreParameterFieldsCurrent() const
{
   return mBisoField.IsCurrent();
}

void WXScatteringPowerAtom::RebuildParameterFields()
{
   mBisoField.Rebuild({{"Biso:", gpRefParTypeIsotropic, 0}});
}

void WXScatteringPowerAtom::UpdateUI()
{
   mpFieldSymbol->SetValue(mpPower->GetSymbol());
   WXRefinableObj::UpdateUI();
}

bool WXScatteringPowerAtom::OnChangeName(int id)
{
   DebugMessage(6, "WXScatteringPowerAtom::OnChangeName()");
   // The base class gets the first chance at the id. Only the symbol's id is handled here, and
   // false tells the caller that nobody took the event.
   if (WXRefinableObj::OnChangeName(id)) return true;
   if (id != ID_WXSCATTPOWATOM_SYMBOL) return false;
   ChangeSymbol();
   return true;
}

void WXScatteringPowerAtom::ChangeSymbol()
{
   // Biso is read before Init and passed back to it, so that changing the element does not reset
   // the value.
   const REAL biso = static_cast<const ScatteringPowerAtom*>(mpPower)->GetBiso();
   try
   {
      mpPower->Init(mpPower->GetName(), mpFieldSymbol->GetValue(), biso);
   }
   catch (...)
   {
      ShowCurrentException(this);
      // The field shows again the symbol that the power kept.
      UpdateUI();
   }
}

bool WXScatteringPowerAtom::AskColourComponent(const char* prompt, const char* title,
                                               REAL& component)
{
   return AskNumber(this, prompt, title, FormatColourComponent(component), component);
}

void WXScatteringPowerAtom::OnChangeColour(wxCommandEvent&)
{
   DebugMessageEnter(6, "WXScatteringPowerAtom::OnChangeColour()");
   const REAL* colour = mpPower->GetColourRGB();
   // The dialogs work on copies. The || chain stops at the first one cancelled, so cancelling at
   // Blue also discards the Red and Green already typed, and the power's colour changes only after
   // three answers.
   REAL red = colour[0], green = colour[1], blue = colour[2];
   if (!AskColourComponent("Red", "Enter Red component (0.<r<1.)", red) ||
       !AskColourComponent("Green", "Enter Green component (0.<g<1.)", green) ||
       !AskColourComponent("Blue", "Enter Blue component (0.<b<1.)", blue))
   {
      DebugMessageLeave(6, "WXScatteringPowerAtom::OnChangeColour():Cancelled");
      return;
   }
   mpPower->SetColourRGB(red, green, blue);
   DebugMessageLeave(6, "WXScatteringPowerAtom::OnChangeColour()");
}
} // namespace Quilmore
