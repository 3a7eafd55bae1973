/*
 * Implements rows that pair a label with one control and carry a value between the model and the
 * screen. For texts and numbers, a refresh puts the model's value in a cache under mCacheLock and
 * sets mNeedUpdateUI; UpdateUI() then copies the cache out and writes the control after the lock
 * is released. Typing goes the other way: the first text event makes the field the pending one in
 * gpPendingInputField, and ValidateUserInput() later moves the control's text to the model or to
 * the owner. Writes made by the field itself are marked by mIsSelfUpdating so that they do not
 * count as typing. The button field has no cache and leaves those steps empty.
 */
#include "gui/wxField.h"

#include "foundations/Debug.h"
#include "gui/WXControlWrites.h"
#include "gui/WXStringConversion.h"
#include "gui/WXTypedNumber.h"
#include "gui/wxQuilIds.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace Quilmore
{
//------------------------------------------------------------------------------
// WXField

WXField::WXField(wxWindow* parent, const std::string& label, int id)
    : WXQuilObjBasic(parent), mpSizer(new wxBoxSizer(wxHORIZONTAL)), mpLabel(nullptr), mId(id),
      mIsSelfUpdating(false)
{
   DebugMessage(6, "WXField::WXField()");
   SetSizer(mpSizer);
   // SetSizer() turns automatic layout on. It is switched off again because Layout() resizes this
   // window through Fit(), so layout runs when the field asks for it and not on each resize.
   SetAutoLayout(false);
   mpLabel =
       new wxStaticText(this, wxID_ANY, ToWXString(label), wxDefaultPosition, wxDefaultSize, 0);
   mpSizer->Add(mpLabel, 0, wxALIGN_CENTER_VERTICAL);
   // During construction this call reaches WXField's version, not an override, and sees the label
   // alone. The derived constructors call Layout() again once their control is in the sizer.
   Layout();
}

WXField::~WXField()
{
   // The global pointer must not outlive the field it names, or the next validation would call
   // into a destroyed window.
   if (gpPendingInputField == this) gpPendingInputField = nullptr;
}

// UpdateUI() of the cached fields returns at once when mNeedUpdateUI is false, so the flag is
// forced first. The guard's block must end before the call, since UpdateUI() locks the same
// non-recursive mutex.
void WXField::ShowCachedValue()
{
   {
      std::lock_guard<std::mutex> guard(mCacheLock);
      mNeedUpdateUI = true;
   }
   UpdateUI();
}

bool WXField::SetForegroundColour(const wxColour& colour)
{
   DebugMessage(3, "WXField::SetForegroundColour()");
   mpLabel->SetForegroundColour(colour);
   return wxWindow::SetForegroundColour(colour);
}

bool WXField::Layout()
{
   mpSizer->Layout();
   mpSizer->Fit(this);
   return wxWindow::Layout();
}

void WXField::SetLabel(const std::string& label)
{
   DebugMessage(3, "WXField::SetLabel()");
   mpLabel->SetLabel(ToWXString(label));
   // The label's best size for the new text becomes its minimum before Layout() fits the window,
   // so that the row follows a longer or shorter title.
   mpSizer->SetItemMinSize(mpLabel, mpLabel->GetBestSize());
   Layout();
}

wxTextCtrl* WXField::AddTextControl(int width, bool editable, const wxString& allowedCharacters)
{
   // Without wxTE_PROCESS_ENTER the control sends no wxEVT_TEXT_ENTER, and OnEnter() would not
   // run.
   const long style = editable ? wxTE_PROCESS_ENTER : wxTE_READONLY;
   wxTextCtrl* control =
       new wxTextCtrl(this, ID_WXFIELD, "", wxDefaultPosition, wxSize(width, -1), style);
   if (!allowedCharacters.empty())
   {
      wxTextValidator validator(wxFILTER_INCLUDE_CHAR_LIST);
      validator.SetCharIncludes(allowedCharacters);
      // SetValidator() stores a clone, so the local validator may go out of scope here.
      control->SetValidator(validator);
   }
   else
   {
      control->SetValidator(wxTextValidator(wxFILTER_ASCII));
   }
   mpSizer->Add(control, 0, wxALIGN_CENTER_VERTICAL);
   // The handlers are bound on the field, not on the control: command events climb from a child
   // window to its parent, and the id picks out this field's text control.
   Bind(wxEVT_TEXT, &WXField::OnText, this, ID_WXFIELD);
   Bind(wxEVT_TEXT_ENTER, &WXField::OnEnter, this, ID_WXFIELD);
   return control;
}

// A text event sent while the control is being written finds the flag set, and OnText() ignores
// it. Without the flag a refresh from the model would look like typing and make the field pending.
void WXField::WriteOwnText(wxTextCtrl& control, const wxString& text)
{
   mIsSelfUpdating = true;
   WriteTextControl(control, text);
   mIsSelfUpdating = false;
}

std::string WXField::ReadControlText(const wxTextCtrl& control) const
{
   return FromWXString(control.GetValue());
}

// With label "Max", text "1x" and reason "r" the message reads: Max "1x" refused: r; the value is
// kept. An empty label adds no leading space.
void WXField::ReportRefusedText(const std::string& text, const std::string& whyRefused) const
{
   const std::string label = FromWXString(mpLabel->GetLabel());
   gInformUser((label.empty() ? std::string() : label + " ") + "\"" + text +
               "\" refused: " + whyRefused + "; the value is kept");
}

void WXField::OnText(wxCommandEvent& event)
{
   if (mIsSelfUpdating) return;
   const wxTextCtrl* control = dynamic_cast<const wxTextCtrl*>(event.GetEventObject());
   if (control != nullptr && !control->IsEditable()) return;
   // The first keystroke of an edit does the work below; the following ones stop here until the
   // field is no longer pending.
   if (gpPendingInputField == this) return;
   DebugMessage(6, "WXField::OnText(): the field becomes pending");
   // Input pending elsewhere is dealt with before this field takes the slot. In the reverse order
   // the call would find this field pending with its text half typed.
   WXQuilValidateAllUserInput();
   gpPendingInputField = this;
}

void WXField::OnEnter(wxCommandEvent&)
{
   DebugMessage(6, "WXField::OnEnter()");
   WXQuilValidateAllUserInput();
}

//------------------------------------------------------------------------------
// Texts

WXFieldText::WXFieldText(wxWindow* parent, const std::string& label, int id, int width,
                         bool editable, const wxString& initialText)
    : WXField(parent, label, id), mValue(initialText), mpField(nullptr)
{
   mpField = AddTextControl(width, editable, "");
   WriteOwnText(*mpField, mValue);
   Layout();
}

// Marks the change without touching the control, so a caller that wants it on screen at once calls
// UpdateUI() next. mValueOld is left alone: Revert() goes back to the text before the last edit or
// model refresh, not to the one before this call.
void WXFieldText::SetValue(const std::string& text)
{
   DebugMessage(3, "WXFieldText::SetValue()");
   const wxString value = ToWXString(text);
   std::lock_guard<std::mutex> guard(mCacheLock);
   if (value == mValue) return;
   mValue = value;
   mNeedUpdateUI = true;
}

void WXFieldText::UpdateUI()
{
   wxString text;
   {
      std::lock_guard<std::mutex> guard(mCacheLock);
      if (!mNeedUpdateUI) return;
      text = mValue;
      // Cleared in the same locked step as the copy. A SetValue() that comes later sets the flag
      // again, so its text is not lost.
      mNeedUpdateUI = false;
   }
   DebugMessage(10, "WXFieldText::UpdateUI()");
   WriteOwnText(*mpField, text);
}

void WXFieldText::Revert()
{
   DebugMessage(3, "WXFieldText::Revert()");
   std::lock_guard<std::mutex> guard(mCacheLock);
   mValue = mValueOld;
   mNeedUpdateUI = true;
}

// With "a" in the cache and "b" in the control, mValueOld becomes "a", the cache "b", and "b" is
// returned. No redraw is requested, since the control already shows the text.
std::string WXFieldText::TakeControlText()
{
   const wxString typed = mpField->GetValue();
   std::lock_guard<std::mutex> guard(mCacheLock);
   mValueOld = mValue;
   mValue = typed;
   return FromWXString(typed);
}

WXFieldString::WXFieldString(wxWindow* parent, std::string& boundString, int id, int width,
                             bool editable)
    : WXFieldText(parent, "", id, width, editable, ToWXString(boundString)), mrString(boundString)
{
}

void WXFieldString::QuilUpdate()
{
   DebugMessage(3, "WXFieldString::QuilUpdate()");
   {
      const wxString bound = ToWXString(mrString);
      std::lock_guard<std::mutex> guard(mCacheLock);
      if (bound == mValue) return;
      mValueOld = mValue;
      mValue = bound;
      mNeedUpdateUI = true;
   }
   // Off the GUI thread the control may not be written; the flag stays set for the next
   // UpdateUI().
   if (IsGuiThread()) UpdateUI();
}

void WXFieldString::ValidateUserInput()
{
   DebugMessage(6, "WXFieldString::ValidateUserInput()");
   mrString = TakeControlText();
}

WXFieldName::WXFieldName(wxWindow* parent, const std::string& label, WXQuilObj* owner, int id,
                         int width, bool editable)
    : WXFieldText(parent, label, id, width, editable, ""), mpWXObj(owner)
{
}

std::string WXFieldName::GetValue() const
{
   std::lock_guard<std::mutex> guard(CacheLock());
   return FromWXString(mValue);
}

void WXFieldName::ValidateUserInput()
{
   DebugMessage(6, "WXFieldName::ValidateUserInput()");
   // Must come before OnChangeName(): the owner reads the new name through GetValue(), which
   // returns the cache. The returned text is not needed here.
   TakeControlText();
   mpWXObj->OnChangeName(mId);
}

//------------------------------------------------------------------------------
// Numbers

WXFieldParBase::WXFieldParBase(wxWindow* parent, const std::string& label, int id, int width)
    : WXField(parent, label, id), mpField(nullptr)
{
   mpField = AddTextControl(width, true, TypedNumberCharacters());
   Layout();
}

void WXFieldParBase::ValidateUserInput()
{
   DebugMessage(6, "WXFieldParBase::ValidateUserInput()");
   ReadNewValue();
}

namespace
{
// The overload is chosen by the field's T. "%f" gives six decimals, so 0.25 is shown as
// "0.250000".
wxString FormatFieldNumber(REAL value)
{
   return wxString::Format("%f", static_cast<double>(value));
}

wxString FormatFieldNumber(long value)
{
   return wxString::Format("%ld", value);
}
} // namespace

template <class T>
WXFieldPar<T>::WXFieldPar(wxWindow* parent, const std::string& label, int id, T* value, int width)
    : WXFieldParBase(parent, label, id, width), mpValue(value), mValue(*value), mValueOld(*value)
{
   QuilUpdate();
}

template <class T> void WXFieldPar<T>::QuilUpdate()
{
   DebugMessage(3, "WXFieldPar<T>::QuilUpdate()");
   {
      const T modelValue = *mpValue;
      std::lock_guard<std::mutex> guard(mCacheLock);
      if (modelValue == mValue) return;
      mValueOld = mValue;
      mValue = modelValue;
      mNeedUpdateUI = true;
   }
   if (IsGuiThread()) UpdateUI();
}

template <class T> void WXFieldPar<T>::UpdateUI()
{
   wxString text;
   {
      std::lock_guard<std::mutex> guard(mCacheLock);
      if (!mNeedUpdateUI) return;
      text = FormatFieldNumber(mValue);
      mNeedUpdateUI = false;
   }
   DebugMessage(10, "WXFieldPar<T>::UpdateUI()");
   WriteOwnText(*mpField, text);
}

// Unlike the text fields' Revert(), this writes the model as well as the cache. mValueOld is not
// changed, so a second call in a row gives the same value.
template <class T> void WXFieldPar<T>::Revert()
{
   DebugMessage(3, "WXFieldPar<T>::Revert()");
   {
      std::lock_guard<std::mutex> guard(mCacheLock);
      *mpValue = mValueOld;
      mValue = mValueOld;
      mNeedUpdateUI = true;
   }
   if (IsGuiThread()) UpdateUI();
}

// With 1.5 in the model and "2" typed, mValueOld becomes 1.5, model and cache become 2, and the
// control is rewritten as "2.000000". Refused text changes none of the three values; the control
// gets the cached number back and the reason is reported.
template <class T> void WXFieldPar<T>::ReadNewValue()
{
   const std::string text = ReadControlText(*mpField);
   T typed = 0;
   std::string whyRefused;
   const bool accepted = ReadTypedNumber(text, typed, whyRefused);
   {
      std::lock_guard<std::mutex> guard(mCacheLock);
      if (accepted)
      {
         // Taken from the model and not from the cache, because the model may have moved since the
         // last QuilUpdate().
         mValueOld = *mpValue;
         *mpValue = typed;
         mValue = *mpValue;
      }
      // The control shows what the model now holds, formatted, or again
      // the value kept.
      mNeedUpdateUI = true;
   }
   if (!accepted) ReportRefusedText(text, whyRefused);
   UpdateUI();
}

// The member templates are defined in this source file, so other files can link only against the
// types instantiated here. A field for a further number type needs a line here and a
// FormatFieldNumber() overload.
template class WXFieldPar<REAL>;
template class WXFieldPar<long>;

//------------------------------------------------------------------------------
// Button

WXFieldChoice::WXFieldChoice(wxWindow* parent, int id, const std::string& label, int width)
    : WXField(parent, label, id), mpButton(nullptr)
{
   mpButton = new wxButton(this, id, ToWXString(label), wxDefaultPosition, wxSize(width, -1), 0);
   mpSizer->Add(mpButton, 0, wxALIGN_CENTER_VERTICAL);
   Layout();
}

bool WXFieldChoice::Layout()
{
   // The button's present size becomes its minimum, so that fitting the row does not shrink the
   // button below the width it was given.
   if (mpButton != nullptr) mpSizer->SetItemMinSize(mpButton, mpButton->GetSize());
   return WXField::Layout();
}

void WXFieldChoice::SetValue(const std::string& text)
{
   CheckControlWriteThread("button label");
   const wxString label = ToWXString(text);
   if (mpButton->GetLabel() != label) mpButton->SetLabel(label);
}

std::string WXFieldChoice::GetValue() const
{
   return FromWXString(mpButton->GetLabel());
}
} // namespace Quilmore
