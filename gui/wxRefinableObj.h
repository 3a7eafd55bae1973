#ifndef QUILMORE_GUI_WXREFINABLEOBJ_H
#define QUILMORE_GUI_WXREFINABLEOBJ_H

// The window of any refinable object (WXRefinableObj), the base of every
// object window, and the fields of the framework's values: a parameter
// (WXFieldRefPar: value, fix box and limits pop-up), an option
// (WXFieldOption) and one cost function with its weight (WXCostFunction).

#include <string>

#include "foundations/General.h"
#include "gui/wxField.h"
#include "gui/wxQuil.h"

class wxCheckBox;
class wxChoice;
class wxMenu;
class wxMouseEvent;
class wxTextCtrl;
class wxUpdateUIEvent;

namespace Quilmore
{
class RefinableObj;
class RefinablePar;
class RefObjOpt;
class WXQuilMenuBar;

// The object's parameter of that name, or null (the windows bind their
// fields to parameters by name).
RefinablePar* FindParNamed(RefinableObj& obj, const std::string& name);

// A panel with the object's name (titled with its class name), a menu bar
// that derived windows fill, and one choice field per option.
class WXRefinableObj : public WXQuilObj
{
public:
   WXRefinableObj(wxWindow* parent, RefinableObj* obj);
   // Tells the object, if it still points to this window.
   ~WXRefinableObj() override;
   bool Layout() override;
   // The fields take the model's values; then UpdateUI at once on the GUI
   // thread, or the update-UI event posted from another thread. Fields on
   // a parameter list that the object has rebuilt are not read: from
   // another thread the update is handed to the GUI thread, which rebuilds
   // them first.
   void QuilUpdate() override;
   void UpdateUI() override;
   bool OnChangeName(int id) override;
   // Handles the update-UI event: UpdateUI.
   virtual void OnUpdateUI();

   void OnMenuFixAllPar(wxCommandEvent& event);
   void OnMenuUnFixAllPar(wxCommandEvent& event);
   void OnMenuRandomizeConfiguration(wxCommandEvent& event);

   RefinableObj* GetRefinableObj() const { return mpRefinableObj; }
   WXQuilMenuBar* GetMenuBar() const { return mpMenuBar; }

protected:
   // For a window inside another object's window (an atom in its crystal's
   // window): its update-UI event then climbs to the enclosing window,
   // whose UpdateUI refreshes everything below it.
   void LetUpdateUIClimb();

   // A window whose parameter fields must stay bound to live parameters
   // (the object may rebuild its parameter list, deleting the parameters)
   // overrides these two: whether its fields were made after the last
   // rebuild, and how to make them again (GUI thread).
   virtual bool AreParameterFieldsCurrent() const { return true; }
   virtual void RebuildParameterFields() {}
   // Rebuilds stale fields and lays the window out again (GUI thread).
   void FollowParameterList();

   RefinableObj* mpRefinableObj;
   WXQuilMenuBar* mpMenuBar;

private:
   void OnUpdateUIEvent(wxUpdateUIEvent& event);
};

// The field of a parameter: its name, a fix box (ticked = free), the human
// value, and a pop-up on the name to set or remove its limits.
class WXFieldRefPar : public WXField
{
public:
   WXFieldRefPar(wxWindow* parent, const std::string& label, RefinablePar* par, int width);
   // Tells the parameter, if it still points to this field.
   ~WXFieldRefPar() override;
   // Any thread: the human value, and the fixed and used flags, compared
   // with what the field shows.
   void QuilUpdate() override;
   void UpdateUI() override;
   void Revert() override;
   void ValidateUserInput() override;

   void OnToggleFix(wxCommandEvent& event);
   void OnPopupMenu(wxMouseEvent& event);
   void OnPopupMenuChoice(wxCommandEvent& event);

   RefinablePar* GetRefPar() const { return mpRefPar; }
   // The parameter is gone, or about to go (its object rebuilt its
   // parameter list): the field never touches it again, its destruction
   // included. The window that holds the field then destroys it.
   void ForgetRefPar() { mpRefPar = nullptr; }

private:
   // Asks for one limit; false when cancelled or refused.
   bool AskLimit(const std::string& caption, const std::string& message, REAL current, REAL& limit);
   void SetLimits();
   void RemoveLimits();

   RefinablePar* mpRefPar;
   // The cache: human value and flags as last taken from the parameter.
   REAL mValue;
   REAL mValueOld;
   bool mIsFixed;
   bool mIsUsed;
   // The flags the controls show (written by UpdateUI and the fix box).
   bool mIsFixedShown;
   bool mIsUsedShown;
   wxCheckBox* mpButtonFix;
   wxTextCtrl* mpField;
   wxMenu* mpPopUpMenu;
};

// The choice field of an option; a choice applies at once.
class WXFieldOption : public WXField
{
public:
   WXFieldOption(wxWindow* parent, int id, RefObjOpt* option);
   // Tells the option, if it still points to this field.
   ~WXFieldOption() override;
   void QuilUpdate() override;
   void UpdateUI() override;
   // Shows the previous choice; the option is not changed.
   void Revert() override;
   void ValidateUserInput() override {}
   void OnChoice(wxCommandEvent& event);

   wxChoice* GetChoiceControl() const { return mpList; }

private:
   RefObjOpt* mpOption;
   int mChoice;
   int mChoiceOld;
   wxChoice* mpList;
};

// One cost function of an object: its value, read-only and rewritten at
// every UpdateUI, and its weight in a number field.
class WXCostFunction : public WXField
{
public:
   WXCostFunction(wxWindow* parent, RefinableObj* obj, int costIndex, REAL* weight);
   // Computes the cost on the calling thread, unless that is the GUI
   // thread while the object is being refined.
   void QuilUpdate() override;
   REAL GetShownValue() const
   {
      std::lock_guard<std::mutex> guard(CacheLock());
      return mValue;
   }
   void UpdateUI() override;
   void Revert() override {}
   void ValidateUserInput() override {}

private:
   RefinableObj* mpRefinableObj;
   int mCostIndex;
   REAL mValue;
   wxTextCtrl* mpValue;
   WXFieldPar<REAL>* mpWeight;
};
} // namespace Quilmore

#endif
