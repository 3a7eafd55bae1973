#ifndef QUILMORE_GUI_WXATOM_H
#define QUILMORE_GUI_WXATOM_H

#include "gui/wxScatterer.h"

class wxCommandEvent;

namespace Quilmore
{
class Atom;
class WXFieldChoice;

// The window of an atom: that of a scatterer, and a button that shows the
// atom's scattering power ("Dummy" for a dummy atom) and lets the user pick
// another. Its update-UI event climbs to the enclosing crystal window.
class WXAtom : public WXScatterer
{
public:
   WXAtom(wxWindow* parent, Atom* atom);
   void UpdateUI() override;
   void OnChangeScattPow(wxCommandEvent& event);

   WXFieldChoice* GetScatteringPowerField() const { return mpFieldScattPower; }

private:
   Atom* mpAtom;
   WXFieldChoice* mpFieldScattPower;
};
} // namespace Quilmore

#endif
