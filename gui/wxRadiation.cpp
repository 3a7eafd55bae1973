/*
 * Lays out in one row the fields bound directly to a Radiation's members, and keeps them in mList,
 * through which QuilUpdate() and UpdateUI() pass refreshes on. An edit of the polarisation rate or
 * of a tube value runs a callback once the field has written the radiation, and both callbacks end
 * by clicking mClockWavelength. The destructor reads the radiation, so the radiation must outlive
 * this window.
 */
#include "gui/wxRadiation.h"

#include "diffraction/Radiation.h"
#include "foundations/Debug.h"
#include "foundations/QuilmoreException.h"
#include "gui/WXQuilErrorReport.h"
#include "gui/wxField.h"
#include "gui/wxQuilIds.h"
#include "gui/wxRefinableObj.h"
#include "refinable/RefinablePar.h"

#include <wx/sizer.h>

namespace Quilmore
{
namespace
{
constexpr int kNumberFieldWidth = 50;
} // namespace

WXRadiation::WXRadiation(wxWindow* parent, Radiation* radiation)
    : WXQuilObjBasic(parent), mpRadiation(radiation), mpSizer(new wxBoxSizer(wxHORIZONTAL)),
      mpFieldRadiationType(nullptr), mpFieldSpectrum(nullptr), mpFieldPolarRate(nullptr)
{
   DebugMessage(6, "WXRadiation::WXRadiation()");
   // A field has to be in both: the sizer gives it its place in the row, while mList brings it the
   // refreshes. One missing from mList would keep showing an old value.
   auto add = [this](WXQuilObjBasic* field)
   {
      mpSizer->Add(field, 0, wxALIGN_CENTER_VERTICAL);
      mList.Add(field);
   };
   mpFieldRadiationType = new WXFieldOption(this, -1, &radiation->mRadiationType);
   add(mpFieldRadiationType);
   mpFieldSpectrum = new WXFieldOption(this, -1, &radiation->mWavelengthType);
   add(mpFieldSpectrum);
   add(new WXFieldRefPar(this, "Wavelength:", &radiation->GetPar(&radiation->mWavelength(0)),
                         kNumberFieldWidth));
   mpFieldPolarRate =
       new WXFieldParThen<REAL>(this, "Linear Polar Rate:", -1, &radiation->mLinearPolarRate,
                                kNumberFieldWidth, [this] { AfterPolarRateEdit(); });
   add(mpFieldPolarRate);
   add(new WXFieldParThen<REAL>(this, "Tube-DeltaLambda:", -1, &radiation->mXRayTubeDeltaLambda,
                                kNumberFieldWidth, [this] { AfterTubeEdit(); }));
   add(new WXFieldParThen<REAL>(this, "Tube-Alpha2/Alpha1:", -1,
                                &radiation->mXRayTubeAlpha2Alpha1Ratio, kNumberFieldWidth,
                                [this] { AfterTubeEdit(); }));
   Bind(
       wxEVT_UPDATE_UI, [this](wxUpdateUIEvent&) { OnUpdateUI(); }, ID_WXOBJ_UPDATEUI);
   QuilUpdate();
   SetSizer(mpSizer);
   mpSizer->Layout();
   mpSizer->Fit(this);
}

WXRadiation::~WXRadiation()
{
   DebugMessage(6, "WXRadiation::~WXRadiation()");
   if (mpRadiation->WXGet() == static_cast<QuilPeer*>(this)) mpRadiation->WXNotifyDelete();
}

void WXRadiation::QuilUpdate()
{
   DebugMessage(6, "WXRadiation::QuilUpdate()");
   mList.QuilUpdate();
   UpdateUINowOrPost();
}

void WXRadiation::UpdateUI()
{
   mList.UpdateUI();
}

void WXRadiation::OnUpdateUI()
{
   UpdateUI();
}

void WXRadiation::AfterPolarRateEdit()
{
   // The typed rate goes through the radiation's own check (-1 makes the
   // polarisation factor infinite): the field's write is undone first.
   const REAL typed = mpRadiation->mLinearPolarRate;
   mpFieldPolarRate->Revert();
   try
   {
      // A refused rate arrives as an exception. It is reported here and goes no further, so the
      // reread below still runs and shows whatever rate the radiation then holds.
      mpRadiation->SetLinearPolarRate(typed);
   }
   catch (...)
   {
      ShowCurrentException(this);
   }
   mpFieldPolarRate->QuilUpdate();
   // Reached whether the rate was accepted or refused, so the clock is clicked in both cases.
   AfterTubeEdit();
}

void WXRadiation::AfterTubeEdit()
{
   mpRadiation->mClockWavelength.Click();
}
} // namespace Quilmore
