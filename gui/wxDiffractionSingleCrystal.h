#ifndef QUILMORE_GUI_WXDIFFRACTIONSINGLECRYSTAL_H
#define QUILMORE_GUI_WXDIFFRACTIONSINGLECRYSTAL_H

#include "gui/wxRefinableObj.h"

namespace Quilmore
{
class DiffractionDataSingleCrystal;
class WXFieldChoice;
class WXRadiation;

// The window of a single-crystal data set: its options, its radiation, the
// crystal it is computed from and its sin(theta)/lambda limit, and the
// menus that import, simulate and save the reflections and set the
// radiation.
class WXDiffractionSingleCrystal : public WXRefinableObj
{
public:
   WXDiffractionSingleCrystal(wxWindow* parent, DiffractionDataSingleCrystal* data);
   // The crystal's name on the crystal button, then the fields.
   void UpdateUI() override;

   void OnMenuSaveHKLIobsIcalc(wxCommandEvent& event);
   void OnMenuSimulate(wxCommandEvent& event);
   void OnMenuImport(wxCommandEvent& event);
   void OnChangeCrystal(wxCommandEvent& event);
   void OnMenuSetWavelength(wxCommandEvent& event);

   DiffractionDataSingleCrystal& GetData() const { return *mpData; }
   WXFieldChoice* GetCrystalField() const { return mpFieldCrystal; }
   WXRadiation* GetRadiationWindow() const { return mpRadiationWindow; }

private:
   void AddMenus();

   DiffractionDataSingleCrystal* mpData;
   WXRadiation* mpRadiationWindow;
   WXFieldChoice* mpFieldCrystal;
};
} // namespace Quilmore

#endif
