#ifndef QUILMORE_GUI_WXFIELD_H
#define QUILMORE_GUI_WXFIELD_H

// Fields: the small peers that show one value in a row, a label then a
// control. WXField is the base; WXFieldString and WXFieldName show texts,
// WXFieldPar<REAL> and WXFieldPar<long> numbers, WXFieldChoice a button
// that its owner window handles.

#include <wx/string.h>

#include <functional>
#include <string>

#include "foundations/General.h"
#include "gui/wxQuil.h"

class wxBoxSizer;
class wxButton;
class wxColour;
class wxCommandEvent;
class wxStaticText;
class wxTextCtrl;

namespace Quilmore
{
class WXField : public WXQuilObjBasic
{
public:
   WXField(wxWindow* parent, const std::string& label, int id);
   // A field that is pending when it dies stops being pending; its edited
   // text is dropped.
   ~WXField() override;
   // Shows again the value before the last change.
   virtual void Revert() = 0;
   // Writes the control again from the cache (a typed text that was not
   // taken disappears); the model is not read.
   virtual void ShowCachedValue();
   // Reads the control's text into the model.
   virtual void ValidateUserInput() = 0;
   // The title takes the colour too (object windows colour their titles).
   bool SetForegroundColour(const wxColour& colour) override;
   bool Layout() override;
   void SetLabel(const std::string& label);
   // The id given at construction (the window's own id is -1).
   int GetFieldId() const { return mId; }
   wxStaticText* GetTitle() const { return mpLabel; }

protected:
   // The text control of a text or number field: id ID_WXFIELD, the width
   // given, the Enter key processed when editable (read-only otherwise),
   // appended to the sizer; its typing follows the pending rule.
   wxTextCtrl* AddTextControl(int width, bool editable, const wxString& allowedCharacters);
   // Writes the control as this field's own update: no text event of it
   // makes the field pending.
   void WriteOwnText(wxTextCtrl& control, const wxString& text);
   // The field's cache lock, for read-only accessors.
   std::mutex& CacheLock() const { return const_cast<std::mutex&>(mCacheLock); }
   // The typed text of the field's control, for the model.
   std::string ReadControlText(const wxTextCtrl& control) const;
   // Says on the status bar why a typed text was refused.
   void ReportRefusedText(const std::string& text, const std::string& whyRefused) const;

   wxBoxSizer* mpSizer;
   wxStaticText* mpLabel;
   int mId;
   bool mIsSelfUpdating;

private:
   void OnText(wxCommandEvent& event);
   void OnEnter(wxCommandEvent& event);
};

// The part that the string and name fields share: a text cache, its
// previous value, and the text control they write.
class WXFieldText : public WXField
{
public:
   // The cache: when the text equals it, nothing; else it takes the text
   // and the control is written at the next UpdateUI.
   void SetValue(const std::string& text);
   void UpdateUI() override;
   // The cache takes back its previous value (the display only).
   void Revert() override;

protected:
   WXFieldText(wxWindow* parent, const std::string& label, int id, int width, bool editable,
               const wxString& initialText);
   // Previous value := cache; cache := the control's text, returned for the
   // model.
   std::string TakeControlText();

   wxString mValue;
   wxString mValueOld;
   wxTextCtrl* mpField;
};

// Shows and edits a model string.
class WXFieldString : public WXFieldText
{
public:
   WXFieldString(wxWindow* parent, std::string& boundString, int id, int width,
                 bool editable = true);
   void QuilUpdate() override;
   void ValidateUserInput() override;

private:
   std::string& mrString;
};

// Shows a name that its owner sets, and passes edits to the owner.
class WXFieldName : public WXFieldText
{
public:
   WXFieldName(wxWindow* parent, const std::string& label, WXQuilObj* owner, int id, int width,
               bool editable = true);
   // The cache (not the control's text).
   std::string GetValue() const;
   // Nothing: the owner sets the value.
   void QuilUpdate() override {}
   void ValidateUserInput() override;

private:
   WXQuilObj* mpWXObj;
};

// A numeric text field.
class WXFieldParBase : public WXField
{
public:
   WXFieldParBase(wxWindow* parent, const std::string& label, int id, int width);
   void ValidateUserInput() override;
   // Reads the typed number into the model.
   virtual void ReadNewValue() = 0;

protected:
   wxTextCtrl* mpField;
};

// Shows and edits one model number (T = REAL, shown "%f", or long, "%ld").
template <class T> class WXFieldPar : public WXFieldParBase
{
public:
   WXFieldPar(wxWindow* parent, const std::string& label, int id, T* value, int width);
   void QuilUpdate() override;
   void UpdateUI() override;
   // The model takes back the value before the last change, and shows it.
   void Revert() override;
   void ReadNewValue() override;

private:
   T* mpValue;
   T mValue;
   T mValueOld;
};

// A number field that runs an action after each text typed into it has been
// read (taken or refused), on the GUI thread: a model whose number the field
// writes in place may have to note the change (a clock to click, a value
// to check).
template <class T> class WXFieldParThen : public WXFieldPar<T>
{
public:
   WXFieldParThen(wxWindow* parent, const std::string& label, int id, T* value, int width,
                  std::function<void()> afterRead)
       : WXFieldPar<T>(parent, label, id, value, width), mAfterRead(std::move(afterRead))
   {
   }
   void ReadNewValue() override
   {
      WXFieldPar<T>::ReadNewValue();
      mAfterRead();
   }

private:
   std::function<void()> mAfterRead;
};

// A label and a push button with the field's id; a press climbs to the
// owner window as a button command of that id.
class WXFieldChoice : public WXField
{
public:
   WXFieldChoice(wxWindow* parent, int id, const std::string& label, int width);
   bool Layout() override;
   // The button's label (GUI thread).
   void SetValue(const std::string& text);
   std::string GetValue() const;
   void QuilUpdate() override {}
   void UpdateUI() override {}
   void Revert() override {}
   void ValidateUserInput() override {}

private:
   wxButton* mpButton;
};
} // namespace Quilmore

#endif
