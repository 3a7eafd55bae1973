/*
 * Binds rows of parameter fields to the live parameters of a refinable object, and builds on them
 * the window of a scatterer's position and occupancy. Parameters are found by type and rank; each
 * rebuild stamps a clock, which is later compared with the clock of the object's parameter list.
 * Stale fields must be rebuilt before anything reads them, and a window's destructor must make
 * them forget their parameters, because the child fields are destroyed after it.
 */
#include "gui/wxScatterer.h"

#include "foundations/Debug.h"
#include "model/Scatterer.h"
#include "model/ScatteringPower.h"
#include "refinable/RefinablePar.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace Quilmore
{
namespace
{
const wxColour kScattererNameColour(0, 100, 0);
constexpr int kParameterFieldWidth = 50;
} // namespace

std::string ScatteringPowerLabel(const ScatteringPower* power)
{
   return power != nullptr ? power->GetName() : "Dummy";
}

// The rank counts down on each parameter of the right type: with rank 2, two matches lower it to 0
// and the third is returned. Too few matches give null.
RefinablePar* FindParOfType(RefinableObj& object, const RefParType* type, long rank)
{
   for (long i = 0; i < object.GetNbPar(); ++i)
   {
      RefinablePar& parameter = object.GetPar(i);
      if (parameter.GetType() != type) continue;
      if (rank-- == 0) return &parameter;
   }
   return nullptr;
}

//------------------------------------------------------------------------------
// WXRefParFieldRow

WXRefParFieldRow::WXRefParFieldRow(wxWindow& owner, wxBoxSizer& sizer, WXQuilObjBasicList& list,
                                   RefinableObj& object, int fieldWidth)
    : mOwner(owner), mSizer(sizer), mList(list), mObject(object), mFieldWidth(fieldWidth)
{
}

bool WXRefParFieldRow::IsCurrent() const
{
   return !(mObject.GetRefParListClock() > mClockFields);
}

void WXRefParFieldRow::Rebuild(const std::vector<FieldSpec>& specs)
{
   std::vector<std::pair<const FieldSpec*, RefinablePar*>> found;
   for (const FieldSpec& spec : specs)
      if (RefinablePar* parameter = FindParOfType(mObject, spec.type, spec.rank))
         found.push_back({&spec, parameter});
   // Stamped before the comparison, so that when the list changed around the same parameters the
   // kept fields count as current again and no further rebuild is asked for.
   mClockFields.Click();
   if (AreTheFieldsOf(found)) return; // the list grew, these parameters stayed
   DebugMessage(6, "WXRefParFieldRow::Rebuild()");
   for (WXFieldRefPar* field : mFields)
      field->ForgetRefPar();
   DestroyFields();
   for (const auto& entry : found)
   {
      WXFieldRefPar* field =
          new WXFieldRefPar(&mOwner, entry.first->label, entry.second, mFieldWidth);
      mSizer.Add(field, 0, wxALIGN_CENTER_VERTICAL);
      mList.Add(field);
      mFields.push_back(field);
      field->QuilUpdate();
   }
}

bool WXRefParFieldRow::AreTheFieldsOf(
    const std::vector<std::pair<const FieldSpec*, RefinablePar*>>& found) const
{
   // Sizes are compared first, so one index serves both vectors. Labels count as well as
   // parameters, since a label may name another row.
   if (found.size() != mFields.size()) return false;
   for (size_t i = 0; i < found.size(); ++i)
      if (mFields[i]->GetRefPar() != found[i].second ||
          mFields[i]->GetTitle()->GetLabel() != wxString::FromUTF8(found[i].first->label))
         return false;
   return true;
}

void WXRefParFieldRow::ForgetParametersIfStale()
{
   if (IsCurrent()) return;
   for (WXFieldRefPar* field : mFields)
      field->ForgetRefPar();
}

// Each field leaves the list before it is destroyed; otherwise the list's next update would reach
// a deleted window.
void WXRefParFieldRow::DestroyFields()
{
   for (WXFieldRefPar* field : mFields)
   {
      mList.Remove(field);
      mSizer.Detach(field);
      field->Destroy();
   }
   mFields.clear();
}

//------------------------------------------------------------------------------
// WXScatterer

WXScatterer::WXScatterer(wxWindow* parent, Scatterer* scatterer)
    : WXRefinableObj(parent, scatterer), mpScatterer(scatterer),
      mpPositionSizer(new wxBoxSizer(wxHORIZONTAL)),
      mPositionFields(*this, *mpPositionSizer, mList, *scatterer, kParameterFieldWidth)
{
   DebugMessage(6, "WXScatterer::WXScatterer()");
   mpWXTitle->SetForegroundColour(kScattererNameColour);
   scatterer->RefinableObj::Print();
   mpSizer->Add(mpPositionSizer, 0, 0, 0);
   // During construction this virtual call stops at this class, even for a derived window, so a
   // derived constructor must fill its own extra rows.
   RebuildParameterFields();
   // Fitted before it is laid out: laid out in its old, smaller size, the
   // new row would be squeezed to nothing.
   Layout();
   QuilUpdate();
}

WXScatterer::~WXScatterer()
{
   DebugMessage(6, "WXScatterer::~WXScatterer()");
   mPositionFields.ForgetParametersIfStale();
}

bool WXScatterer::AreParameterFieldsCurrent() const
{
   return mPositionFields.IsCurrent();
}

void WXScatterer::RebuildParameterFields()
{
   mPositionFields.Rebuild({{"x:", gpRefParTypeTranslationAlongX, 0},
                            {"y:", gpRefParTypeTranslationAlongY, 0},
                            {"z:", gpRefParTypeTranslationAlongZ, 0},
                            {"Occup:", gpRefParTypeOccupancy, 0}});
}

} // namespace Quilmore
