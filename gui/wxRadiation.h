#ifndef QUILMORE_GUI_WXRADIATION_H
#define QUILMORE_GUI_WXRADIATION_H

#include "foundations/General.h"
#include "gui/wxQuil.h"

class wxBoxSizer;

namespace Quilmore
{
class Radiation;
class WXFieldOption;
template <class T> class WXFieldPar;

// The one-row window of a radiation, inside the window of the data that
// own it: the kind of radiation, the spectrum, the wavelength, the linear
// polarisation rate and the X-ray tube's wavelength difference and
// intensity ratio. It handles its own update-UI event, so its refresh does
// not depend on the window that holds it.
class WXRadiation : public WXQuilObjBasic
{
public:
   WXRadiation(wxWindow* parent, Radiation* radiation);
   // Tells the radiation, if it still points to this window.
   ~WXRadiation() override;
   void QuilUpdate() override;
   void UpdateUI() override;
   virtual void OnUpdateUI();

   Radiation& GetRadiation() const { return *mpRadiation; }
   WXFieldOption* GetRadiationTypeField() const { return mpFieldRadiationType; }
   WXFieldOption* GetSpectrumField() const { return mpFieldSpectrum; }
   const WXQuilObjBasicList& GetChildList() const { return mList; }

private:
   // The number fields write the radiation in place: the wavelength clock
   // tells the calculations that the spectrum changed.
   void AfterPolarRateEdit();
   void AfterTubeEdit();

   Radiation* mpRadiation;
   wxBoxSizer* mpSizer;
   WXQuilObjBasicList mList;
   WXFieldOption* mpFieldRadiationType;
   WXFieldOption* mpFieldSpectrum;
   WXFieldPar<REAL>* mpFieldPolarRate;
};
} // namespace Quilmore

#endif
