/*
 * Shows a refinable object and edits it in place. A refresh takes two steps: QuilUpdate() copies
 * model values into caches guarded by mCacheLock, and UpdateUI() writes them to the controls, so a
 * worker thread can do the first and the GUI thread the second. User input goes the other way,
 * from the control to the cache and the model. WXRefinableObj has stale parameter fields rebuilt
 * before refreshing its children, because the object may delete the parameters they point to. The
 * destructors read the model, which must therefore outlive its windows, except for a parameter
 * dropped with ForgetRefPar().
 */
#include "gui/wxRefinableObj.h"

#include "foundations/Debug.h"
#include "gui/WXControlWrites.h"
#include "gui/WXQuilDialogs.h"
#include "gui/WXStringConversion.h"
#include "gui/WXTypedNumber.h"
#include "gui/wxQuilIds.h"
#include "gui/wxQuilMenuBar.h"
#include "refinable/RefObjOpt.h"
#include "refinable/RefinableObj.h"
#include "refinable/RefinablePar.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace Quilmore
{
// Searches in list order, so the first of several parameters with the same name wins. The pointer
// refers to the object's own parameter and must not be used after the object rebuilds its list.
RefinablePar* FindParNamed(RefinableObj& obj, const std::string& name)
{
   for (long i = 0; i < obj.GetNbPar(); ++i)
      if (obj.GetPar(i).GetName() == name) return &obj.GetPar(i);
   return nullptr;
}

//------------------------------------------------------------------------------
// WXRefinableObj

WXRefinableObj::WXRefinableObj(wxWindow* parent, RefinableObj* obj)
    : WXQuilObj(parent, wxHORIZONTAL, true), mpRefinableObj(obj), mpMenuBar(nullptr)
{
   DebugMessage(6, "WXRefinableObj::WXRefinableObj()");
   mpWXTitle->SetLabel(obj->GetClassName());
   mpWXTitle->Layout();
   // The title's size with its new label becomes the sizer's minimum for it, so later layouts
   // leave room for the class name.
   mpSizer->SetItemMinSize(mpWXTitle, mpWXTitle->GetSize());
   mpWXTitle->Layout();

   mpMenuBar = new WXQuilMenuBar(this, this);
   mpSizer->Add(mpMenuBar, 0, 0, 0);
   mList.Add(mpMenuBar);

   for (long i = 0; i < obj->GetNbOption(); ++i)
   {
      WXFieldOption* option = new WXFieldOption(this, -1, &obj->GetOption(i));
      mpSizer->Add(option, 0, 0, 0);
      mList.Add(option);
   }

   Bind(wxEVT_MENU, &WXRefinableObj::OnMenuFixAllPar, this, ID_REFOBJ_MENU_PAR_FIXALL);
   Bind(wxEVT_MENU, &WXRefinableObj::OnMenuUnFixAllPar, this, ID_REFOBJ_MENU_PAR_UNFIXALL);
   Bind(wxEVT_UPDATE_UI, &WXRefinableObj::OnUpdateUIEvent, this, ID_WXOBJ_UPDATEUI);
   // During construction a virtual call stops at this class: a derived window's overrides do not
   // run here, and the fields it adds afterwards are not filled by this call.
   QuilUpdate();
   Layout();
}

WXRefinableObj::~WXRefinableObj()
{
   DebugMessage(6, "WXRefinableObj::~WXRefinableObj()");
   if (mpRefinableObj->WXGet() == static_cast<QuilPeer*>(this)) mpRefinableObj->WXNotifyDelete();
}

bool WXRefinableObj::Layout()
{
   DebugMessage(6, "WXRefinableObj::Layout()");
   if (mpMenuBar != nullptr)
   {
      mpMenuBar->Layout();
      // The bar has just fitted itself to its buttons. Recording that size as the minimum gives
      // room to menus that were added after the bar entered the sizer.
      mpSizer->SetItemMinSize(mpMenuBar, mpMenuBar->GetSize());
   }
   return WXQuilObj::Layout();
}

void WXRefinableObj::QuilUpdate()
{
   DebugMessage(6, "WXRefinableObj::QuilUpdate()");
   if (!AreParameterFieldsCurrent())
   {
      if (!IsGuiThread())
      {
         // Windows may be created only on the GUI thread, so nothing is rebuilt or read here. The
         // posted event comes back through UpdateUI(), whose FollowParameterList() does the
         // rebuild.
         PostUpdateUI();
         return;
      }
      FollowParameterList();
   }
   WXQuilObj::QuilUpdate();
   UpdateUINowOrPost();
}

void WXRefinableObj::FollowParameterList()
{
   // UpdateUI() calls this at each refresh, so current fields must cost no more than this test. It
   // also keeps the deferred Layout() from being queued without a rebuild.
   if (AreParameterFieldsCurrent()) return;
   DebugMessage(6, "WXRefinableObj::FollowParameterList(): the parameter list was rebuilt");
   RebuildParameterFields();
   Layout();
   // Inside an enclosing window's layout, this window's new size is not
   // taken into account: it is laid out again once that layout is over.
   CallAfter([this]() { Layout(); });
}

void WXRefinableObj::UpdateUI()
{
   DebugMessage(6, "WXRefinableObj::UpdateUI()");
   // Has to precede the base UpdateUI(), which refreshes the children: by then the stale fields
   // must have been replaced.
   FollowParameterList();
   mpWXTitle->SetValue(mpRefinableObj->GetName());
   mpWXTitle->UpdateUI();
   WXQuilObj::UpdateUI();
}

bool WXRefinableObj::OnChangeName(int id)
{
   DebugMessage(6, "WXRefinableObj::OnChangeName()");
   if (id != ID_WXOBJ_NAME) return false;
   mpRefinableObj->SetName(mpWXTitle->GetValue());
   return true;
}

void WXRefinableObj::OnUpdateUI()
{
   DebugMessage(6, "WXRefinableObj::OnUpdateUI()");
   UpdateUI();
}

void WXRefinableObj::OnMenuFixAllPar(wxCommandEvent&)
{
   DebugMessage(6, "WXRefinableObj::OnMenuFixAllPar()");
   mpRefinableObj->FixAllPar();
   // The flags were changed in the model, not through the fix boxes, so the fields have to reread
   // them.
   QuilUpdate();
}

void WXRefinableObj::OnMenuUnFixAllPar(wxCommandEvent&)
{
   DebugMessage(6, "WXRefinableObj::OnMenuUnFixAllPar()");
   mpRefinableObj->UnFixAllPar();
   QuilUpdate();
}

// The constructor does not bind this handler, unlike the two above: a derived window that offers
// the command binds it to its own menu id.
void WXRefinableObj::OnMenuRandomizeConfiguration(wxCommandEvent&)
{
   DebugMessage(6, "WXRefinableObj::OnMenuRandomizeConfiguration()");
   mpRefinableObj->RandomizeConfiguration();
   // The qualified name bypasses virtual dispatch: RefinableObj's own Print() runs even if the
   // object's class overrides it.
   mpRefinableObj->RefinableObj::Print();
   QuilUpdate();
}

void WXRefinableObj::LetUpdateUIClimb()
{
   // The arguments must match those of the Bind() in the constructor, or the handler is not found
   // and the event keeps stopping here.
   Unbind(wxEVT_UPDATE_UI, &WXRefinableObj::OnUpdateUIEvent, this, ID_WXOBJ_UPDATEUI);
}

void WXRefinableObj::OnUpdateUIEvent(wxUpdateUIEvent&)
{
   OnUpdateUI();
}

//------------------------------------------------------------------------------
// WXFieldRefPar

namespace
{
// Fixed notation with six decimals: 1.5 gives 1.500000, and 0.0000004 shows as 0.000000.
wxString FormatHumanValue(REAL value)
{
   return wxString::Format("%f", static_cast<double>(value));
}
} // namespace

WXFieldRefPar::WXFieldRefPar(wxWindow* parent, const std::string& label, RefinablePar* par,
                             int width)
    : WXField(parent, label, ID_WXFIELD_REFPAR), mpRefPar(par), mValue(0), mValueOld(0),
      mIsFixed(par->IsFixed()), mIsUsed(par->IsUsed()), mIsFixedShown(false), mIsUsedShown(true),
      mpButtonFix(nullptr), mpField(nullptr), mpPopUpMenu(nullptr)
{
   DebugMessage(6, "WXFieldRefPar::WXFieldRefPar():" << label);
   mpButtonFix = new wxCheckBox(this, ID_WXFIELD_REFPAR_FIXBUTTON, "");
   mpSizer->Add(mpButtonFix, 0, wxALIGN_CENTER_VERTICAL);
   mpField = AddTextControl(width, true, TypedNumberCharacters());

   mpPopUpMenu = new wxMenu("Refinable Parameter");
   mpPopUpMenu->Append(ID_WXFIELD_REFPAR_POPUP_SETLIMITS, "Set Limits");
   mpPopUpMenu->Append(ID_WXFIELD_REFPAR_POPUP_REMOVELIMITS, "Remove Limits");
   SetToolTip("right-click label to change limits");

   Bind(wxEVT_CHECKBOX, &WXFieldRefPar::OnToggleFix, this, ID_WXFIELD_REFPAR_FIXBUTTON);
   // The right click is bound on the label itself too: mouse events do not
   // climb from a control to its parent.
   Bind(wxEVT_RIGHT_DOWN, &WXFieldRefPar::OnPopupMenu, this);
   mpLabel->Bind(wxEVT_RIGHT_DOWN, &WXFieldRefPar::OnPopupMenu, this);
   // Bound as a range of ids, so the set-limits id must not be greater than the remove-limits id.
   Bind(wxEVT_MENU, &WXFieldRefPar::OnPopupMenuChoice, this, ID_WXFIELD_REFPAR_POPUP_SETLIMITS,
        ID_WXFIELD_REFPAR_POPUP_REMOVELIMITS);
   Layout();
}

WXFieldRefPar::~WXFieldRefPar()
{
   DebugMessage(6, "WXFieldRefPar::~WXFieldRefPar()");
   // The menu is not a child window, so wxWidgets does not destroy it along with the field.
   delete mpPopUpMenu;
   if (mpRefPar != nullptr && mpRefPar->WXGet() == static_cast<QuilPeer*>(this))
      mpRefPar->WXNotifyDelete();
}

void WXFieldRefPar::QuilUpdate()
{
   DebugMessage(3, "WXFieldRefPar::QuilUpdate()");
   if (mpRefPar == nullptr) return;
   // The parameter is read before the lock is taken, so the mutex covers just the cache and is not
   // held during calls into the model.
   const REAL humanValue = mpRefPar->GetHumanValue();
   const bool isFixed = mpRefPar->IsFixed();
   const bool isUsed = mpRefPar->IsUsed();
   std::lock_guard<std::mutex> guard(mCacheLock);
   if (humanValue == mValue && isFixed == mIsFixedShown && isUsed == mIsUsedShown) return;
   mValueOld = mValue;
   mValue = humanValue;
   mIsFixed = isFixed;
   mIsUsed = isUsed;
   mNeedUpdateUI = true;
}

void WXFieldRefPar::UpdateUI()
{
   REAL value;
   bool isFixed;
   bool isUsed;
   {
      // The cache is copied under the lock and the controls are written after it is released,
      // since an event raised by a control could lead back to code that takes the same
      // non-recursive mutex. The flag is cleared before the writing, so a QuilUpdate() from
      // another thread in the meantime sets it again and is not lost.
      std::lock_guard<std::mutex> guard(mCacheLock);
      if (!mNeedUpdateUI) return;
      value = mValue;
      isFixed = mIsFixed;
      isUsed = mIsUsed;
      mIsFixedShown = isFixed;
      mIsUsedShown = isUsed;
      mNeedUpdateUI = false;
   }
   DebugMessage(3, "WXFieldRefPar::UpdateUI()");
   WriteShown(*this, isUsed);
   WriteOwnText(*mpField, FormatHumanValue(value));
   WriteCheckBox(*mpButtonFix, !isFixed);
}

// Restores the cached value only: the parameter is not written, and the control changes at the
// next UpdateUI(). mValueOld stays as it is, so a second call gives the same result.
void WXFieldRefPar::Revert()
{
   DebugMessage(3, "WXFieldRefPar::Revert()");
   std::lock_guard<std::mutex> guard(mCacheLock);
   mValue = mValueOld;
   mNeedUpdateUI = true;
}

void WXFieldRefPar::ValidateUserInput()
{
   DebugMessage(6, "WXFieldRefPar::ValidateUserInput()");
   if (mpRefPar == nullptr) return;
   const std::string text = ReadControlText(*mpField);
   REAL typed = 0;
   std::string whyRefused;
   if (ReadTypedNumber(text, typed, whyRefused))
   {
      {
         // The lock ends with this block, before the parameter is written, so SetHumanValue() runs
         // without the mutex that QuilUpdate() also takes. With limits of 0 and 1 and a typed 1.5,
         // mValue becomes 1 below and mValueOld keeps the value from before the edit.
         std::lock_guard<std::mutex> guard(mCacheLock);
         mValueOld = mValue;
      }
      mpRefPar->SetHumanValue(typed);
      // The field shows at once the value the parameter kept (clamped into
      // its limits or wrapped by its period).
      const REAL kept = mpRefPar->GetHumanValue();
      std::lock_guard<std::mutex> guard(mCacheLock);
      mValue = kept;
   }
   else
   {
      // mValue is untouched on this path, so the UpdateUI() below replaces the refused text with
      // the last cached value.
      ReportRefusedText(text, whyRefused);
   }
   {
      std::lock_guard<std::mutex> guard(mCacheLock);
      // Set even when the cached value did not change, because the control's text can still differ
      // from it: a typed 2 has to become 2.000000. Without the flag UpdateUI() would return at
      // once. The block closes first, as UpdateUI() takes the same lock.
      mNeedUpdateUI = true;
   }
   UpdateUI();
}

void WXFieldRefPar::OnToggleFix(wxCommandEvent&)
{
   DebugMessage(6, "WXFieldRefPar::OnToggleFix()");
   // A ticked box means free, hence the negation. The flag is then read back from the parameter
   // into both copies, so the next QuilUpdate() sees no difference in it and asks for no redraw on
   // its account.
   mpRefPar->SetIsFixed(!mpButtonFix->GetValue());
   {
      std::lock_guard<std::mutex> guard(mCacheLock);
      mIsFixed = mIsFixedShown = mpRefPar->IsFixed();
   }
   mpRefPar->Print();
}

void WXFieldRefPar::OnPopupMenu(wxMouseEvent&)
{
   DebugMessage(7, "WXFieldRefPar::OnPopupMenu()");
   GetQuilDialogs().PopupMenu(*this, *mpPopUpMenu, wxPoint(0, 0));
}

void WXFieldRefPar::OnPopupMenuChoice(wxCommandEvent& event)
{
   DebugMessageEnter(7, "WXFieldRefPar::OnPopupMenuChoice()");
   if (event.GetId() == ID_WXFIELD_REFPAR_POPUP_SETLIMITS) SetLimits();
   if (event.GetId() == ID_WXFIELD_REFPAR_POPUP_REMOVELIMITS) RemoveLimits();
   DebugMessageLeave(7, "WXFieldRefPar::OnPopupMenuChoice()");
}

bool WXFieldRefPar::AskLimit(const std::string& caption, const std::string& message, REAL current,
                             REAL& limit)
{
   return AskNumber(this, message, caption, FromWXString(FormatHumanValue(current)), limit);
}

// Both limits are asked for before either is written, so cancelling the second question leaves the
// parameter as it was.
void WXFieldRefPar::SetLimits()
{
   REAL min = 0;
   REAL max = 0;
   if (!AskLimit("Minimum", "Enter the minimum value", mpRefPar->GetHumanMin(), min)) return;
   if (!AskLimit("Maximum", "Enter the maximum value", mpRefPar->GetHumanMax(), max)) return;
   // Written as a negation so that a NaN is refused too, since comparisons with it are false.
   // Equal limits, such as 2 and 2, are also refused.
   if (!(max > min))
   {
      ShowWhooops(this, "max <= min !!!");
      return;
   }
   mpRefPar->SetHumanMin(min);
   mpRefPar->SetHumanMax(max);
   // Limiting is switched on last, once both bounds are in place.
   mpRefPar->SetIsLimited(true);
   mpRefPar->Print();
}

// Clears the flag without writing the bounds themselves. A later SetLimits() offers whatever
// bounds the parameter then reports.
void WXFieldRefPar::RemoveLimits()
{
   mpRefPar->SetIsLimited(false);
   mpRefPar->Print();
}

//------------------------------------------------------------------------------
// WXFieldOption

WXFieldOption::WXFieldOption(wxWindow* parent, int id, RefObjOpt* option)
    : WXField(parent, option->GetName(), id), mpOption(option), mChoice(-1), mChoiceOld(-1),
      mpList(nullptr)
{
   DebugMessage(6, "WXFieldOption::WXFieldOption():" << option->GetName());
   wxArrayString choices;
   // Names are added in the option's own order, so an index in the control is the option's choice
   // number and needs no translation. The names are read just once, here: UpdateUI() changes the
   // selection, not the list.
   for (int i = 0; i < option->GetNbChoice(); ++i)
      choices.Add(ToWXString(option->GetChoiceName(i)));
   mpList = new wxChoice(this, ID_WXFIELD, wxDefaultPosition, wxDefaultSize, choices);
   mpSizer->Add(mpList, 0, wxALIGN_CENTER_VERTICAL);
   Bind(wxEVT_CHOICE, &WXFieldOption::OnChoice, this, ID_WXFIELD);
   Layout();
}

WXFieldOption::~WXFieldOption()
{
   if (mpOption->WXGet() == static_cast<QuilPeer*>(this)) mpOption->WXNotifyDelete();
}

void WXFieldOption::QuilUpdate()
{
   DebugMessage(3, "WXFieldOption::QuilUpdate()");
   const int choice = mpOption->GetChoice();
   std::lock_guard<std::mutex> guard(mCacheLock);
   // mChoice starts at -1, which is no valid choice index, so the first call gets past this test
   // and marks the field for drawing.
   if (choice == mChoice) return;
   mChoice = choice;
   mNeedUpdateUI = true;
}

void WXFieldOption::UpdateUI()
{
   int choice;
   {
      std::lock_guard<std::mutex> guard(mCacheLock);
      if (!mNeedUpdateUI) return;
      choice = mChoice;
      mNeedUpdateUI = false;
   }
   WriteChoiceSelection(*mpList, choice);
}

void WXFieldOption::Revert()
{
   std::lock_guard<std::mutex> guard(mCacheLock);
   // mChoiceOld is recorded by OnChoice() alone: a change that QuilUpdate() takes from the model
   // does not move it.
   mChoice = mChoiceOld;
   mNeedUpdateUI = true;
}

void WXFieldOption::OnChoice(wxCommandEvent&)
{
   DebugMessage(6, "WXFieldOption::OnChoice()");
   std::string whyRefused;
   if (IsUserInputRefused(*this, whyRefused))
   {
      // The control already displays the new selection, so it is put back to the cached choice
      // before the message appears. Neither the cache nor the option has changed.
      ShowCachedValue();
      ShowUserInputRefused(this, whyRefused);
      return;
   }
   const int selected = mpList->GetSelection();
   {
      std::lock_guard<std::mutex> guard(mCacheLock);
      // Picking the current entry again must not overwrite mChoiceOld. After a change from 0 to 1,
      // a second pick of 1 leaves 0 as the choice to revert to.
      if (selected == mChoice) return;
      mChoiceOld = mChoice;
      mChoice = selected;
   }
   // Called with the lock released and the cache already up to date, so a QuilUpdate() that
   // follows finds the same choice and requests no redraw.
   mpOption->SetChoice(selected);
}

//------------------------------------------------------------------------------
// WXCostFunction

WXCostFunction::WXCostFunction(wxWindow* parent, RefinableObj* obj, int costIndex, REAL* weight)
    : WXField(parent, obj->GetName() + ":" + obj->GetCostFunctionName(costIndex) + "=", -1),
      mpRefinableObj(obj), mCostIndex(costIndex), mValue(0), mpValue(nullptr), mpWeight(nullptr)
{
   mpValue = AddTextControl(-1, false, "");
   mpWeight = new WXFieldPar<REAL>(this, ",weight=", -1, weight, 50);
   mpSizer->Add(mpWeight, 0, wxALIGN_CENTER_VERTICAL);
   // Computes the cost during construction. If the object is already being refined and this is the
   // GUI thread, the value stays 0 until a worker's QuilUpdate() supplies one.
   QuilUpdate();
   Layout();
}

void WXCostFunction::QuilUpdate()
{
   // While a worker moves the object, the GUI thread shows the value the
   // worker last computed and computes none itself.
   if (!(IsGuiThread() && mpRefinableObj->IsBeingRefined()))
   {
      // The cost is computed before the lock is taken, so UpdateUI() and GetShownValue() do not
      // wait for a long calculation.
      const REAL value = mpRefinableObj->GetCostFunctionValue(mCostIndex);
      std::lock_guard<std::mutex> guard(mCacheLock);
      mValue = value;
   }
   mpWeight->QuilUpdate();
}

void WXCostFunction::UpdateUI()
{
   REAL value;
   {
      std::lock_guard<std::mutex> guard(mCacheLock);
      value = mValue;
   }
   WriteOwnText(*mpValue, FormatHumanValue(value));
   mpWeight->UpdateUI();
}
} // namespace Quilmore
