#ifndef QUILMORE_GUI_WXSCATTERINGPOWER_H
#define QUILMORE_GUI_WXSCATTERINGPOWER_H

#include "gui/wxScatterer.h"

class wxBoxSizer;
class wxCommandEvent;

namespace Quilmore
{
class ScatteringPowerAtom;

// The window of an atom type: its element symbol (editable), its Biso, and
// a "Colour" menu that sets its display colour in the 3D view.
class WXScatteringPowerAtom : public WXRefinableObj
{
public:
   WXScatteringPowerAtom(wxWindow* parent, ScatteringPowerAtom* power);
   ~WXScatteringPowerAtom() override;
   void UpdateUI() override;
   // The name field, or the symbol field: the power takes the new element.
   bool OnChangeName(int id) override;
   void OnChangeColour(wxCommandEvent& event);

   WXFieldName* GetSymbolField() const { return mpFieldSymbol; }
   WXFieldRefPar* GetBisoField() const;

protected:
   bool AreParameterFieldsCurrent() const override;
   void RebuildParameterFields() override;

private:
   // The new element's symbol; a symbol the tables lack is refused and the
   // power stays as it was.
   void ChangeSymbol();
   // One colour component from its dialog; false when cancelled.
   bool AskColourComponent(const char* prompt, const char* title, REAL& component);

   ScatteringPowerAtom* mpPower;
   WXFieldName* mpFieldSymbol;
   wxBoxSizer* mpRowSizer;
   WXRefParFieldRow mBisoField;
};
} // namespace Quilmore

#endif
