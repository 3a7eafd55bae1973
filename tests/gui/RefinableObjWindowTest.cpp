// The generic object window and the fields of parameters, options and cost
// functions, driven as a user clicks and types.
#include "gui/wxQuilIds.h"
#include "gui/wxQuilMenuBar.h"
#include "gui/wxRefinableObj.h"

#include "GuiTestObjects.h"
#include "support/CaptureStdout.h"
#include "support/GuiTestWindows.h"
#include "support/ScriptedDialogs.h"
#include "support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <thread>

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Drives a generic object window as a user would, by clicks, typing and scripted dialog answers,
// then checks both the model and what the controls show. Windows and fields are made through
// WXCreate, which also makes the model point back at them, so a model change can reach the screen
// and a deletion can clear the link. Changes to the model show after a refresh, either
// UpdateDisplay on the object or QuilUpdate followed by UpdateUI on a field. Dialog answers must
// be queued before the click that opens the dialog.
class RefinableObjWindowTest : public ::testing::Test
{
protected:
   RefinableObjWindowTest() : object("Quartz") {}

   // Goes through the object's own WXCreate rather than a constructor, so that WXGet on the object
   // returns this window and UpdateDisplay can refresh it.
   WXRefinableObj& WindowOf(RefinableObj& obj)
   {
      WXRefinableObj* window = dynamic_cast<WXRefinableObj*>(obj.WXCreate(page.page));
      EXPECT_NE(window, nullptr);
      page.Hold(*window);
      return *window;
   }
   // Links the field to its parameter through WXCreate. A field built with new shows the same
   // parameter but is not known to it, a difference the deletion tests depend on.
   WXFieldRefPar& FieldOf(RefinablePar& par, wxWindow& parent)
   {
      WXFieldRefPar* field = dynamic_cast<WXFieldRefPar*>(par.WXCreate(&parent));
      EXPECT_NE(field, nullptr);
      return *field;
   }
   static wxTextCtrl& ValueControl(WXFieldRefPar& field) { return *FindChild<wxTextCtrl>(field); }
   static wxCheckBox& FixBox(WXFieldRefPar& field) { return *FindChild<wxCheckBox>(field); }

   ScopedPeerFactory factory;
   TestPage page;
   CapturedUserMessages userMessages;
   // Declared last and so destroyed first: the object goes while the page holding its window and
   // the factory still exist.
   WindowTestObject object;
};
} // namespace

TEST_F(RefinableObjWindowTest, TheGenericWindowShowsNameMenuBarAndOptions)
{
   // Set before the window exists, and different from the other option's 0, so the selections
   // below show that each field starts from its own option.
   object.shape.SetChoice(1);
   WXRefinableObj& window = WindowOf(object);
   EXPECT_EQ(object.WXGet(), static_cast<QuilPeer*>(&window));
   // The title is the class name; the object's own name is the editable text beside it.
   EXPECT_EQ(window.GetNameField()->GetTitle()->GetLabel(), "WindowTestObject");
   EXPECT_EQ(TextOf(*FindChild<wxTextCtrl>(*window.GetNameField())), "Quartz");
   EXPECT_EQ(window.GetMenuBar()->GetNbMenu(), 0);
   const WXQuilObjBasicList& children = window.GetChildList();
   // The menu bar counts as a child even with no menu in it, so the two options start at index 1.
   ASSERT_EQ(children.GetNb(), 3);
   EXPECT_EQ(children.Get(0), window.GetMenuBar());
   WXFieldOption* colour = dynamic_cast<WXFieldOption*>(children.Get(1));
   WXFieldOption* shape = dynamic_cast<WXFieldOption*>(children.Get(2));
   ASSERT_NE(colour, nullptr);
   ASSERT_NE(shape, nullptr);
   EXPECT_EQ(colour->GetTitle()->GetLabel(), "Colour");
   EXPECT_EQ(shape->GetTitle()->GetLabel(), "Shape");
   EXPECT_EQ(colour->GetChoiceControl()->GetCount(), 3u);
   EXPECT_EQ(colour->GetChoiceControl()->GetSelection(), 0);
   EXPECT_EQ(shape->GetChoiceControl()->GetSelection(), 1);
   EXPECT_EQ(object.colour.WXGet(), nullptr) << "fields built by the window are not the option's";
}

TEST_F(RefinableObjWindowTest, TheCollapseButtonChangesNothing)
{
   WXRefinableObj& window = WindowOf(object);
   const wxSize before = window.GetSize();
   wxButton* collapse = dynamic_cast<wxButton*>(window.FindWindow(ID_WXOBJ_COLLAPSE));
   ASSERT_NE(collapse, nullptr);
   EXPECT_EQ(collapse->GetLabel(), "-");
   // The press is delivered, yet neither the window's size nor the visibility of its first option
   // may change.
   PressButton(*collapse);
   EXPECT_EQ(window.GetSize(), before);
   EXPECT_TRUE(window.GetChildList().Get(1)->IsShown());
}

TEST_F(RefinableObjWindowTest, RenamingThroughTheNameField)
{
   WXRefinableObj& window = WindowOf(object);
   wxTextCtrl& nameControl = *FindChild<wxTextCtrl>(*window.GetNameField());
   // The two escaped bytes are the UTF-8 form of a Greek alpha, so the name must survive the trip
   // through the control as UTF-8. The hyphen also ends the second escape, which would otherwise
   // swallow any hex digits after it.
   TypeAndEnter(nameControl, "\xce\xb1-Quartz");
   EXPECT_EQ(object.GetName(), "\xce\xb1-Quartz");
   object.SetName("Low quartz");
   // Renaming in the model is followed by an explicit refresh before the control is read.
   object.UpdateDisplay();
   EXPECT_EQ(TextOf(nameControl), "Low quartz");
}

TEST_F(RefinableObjWindowTest, OptionChoicesApplyAtOnceAndRevertShowsOnly)
{
   WXRefinableObj& window = WindowOf(object);
   WXFieldOption& colour = *dynamic_cast<WXFieldOption*>(window.GetChildList().Get(1));
   // The clock is the witness for the next pick: it would advance if choosing the selected item
   // again still set the option.
   const RefinableObjClock before = object.colour.GetClock();
   PickChoice(*colour.GetChoiceControl(), 0); // the item already selected
   EXPECT_FALSE(object.colour.GetClock() > before) << "no SetChoice for the same item";
   PickChoice(*colour.GetChoiceControl(), 2);
   EXPECT_EQ(object.colour.GetChoice(), 2);
   EXPECT_EQ(gpPendingInputField, nullptr) << "a choice is never pending";
   // The control showed 0 before the pick of 2. Revert goes back to that 0 and UpdateUI puts it in
   // the control, while the option keeps 2, so the two disagree until the next update from the
   // model.
   colour.Revert();
   colour.UpdateUI();
   EXPECT_EQ(colour.GetChoiceControl()->GetSelection(), 0);
   EXPECT_EQ(object.colour.GetChoice(), 2) << "Revert leaves the option alone";
   // A value that is neither the reverted 0 nor the picked 2, so seeing 1 in the control proves
   // that it came from the option.
   object.colour.SetChoice(1);
   object.UpdateDisplay();
   EXPECT_EQ(colour.GetChoiceControl()->GetSelection(), 1);
}

TEST_F(RefinableObjWindowTest, ParameterValuesAreClampedWrappedOrRefused)
{
   WXRefinableObj& window = WindowOf(object);
   WXFieldRefPar& length = FieldOf(object.LengthPar(), window);
   WXFieldRefPar& angle = FieldOf(object.AnglePar(), window);
   // Both halves of the refresh are run before the text is read, since nothing has been typed yet
   // that would fill the control.
   length.QuilUpdate();
   length.UpdateUI();
   EXPECT_EQ(TextOf(ValueControl(length)), "2.500000");

   struct Case
   {
      WXFieldRefPar* field;
      const char* typed;
      double humanValue;
      // Null where rounding makes the exact text unpredictable; the text is then parsed and
      // compared within 1e-3 instead.
      const char* shown;
   };
   // The order matters, as the cases share two parameters. With limits 1 and 10, 25 is clamped to
   // 10 and -3 to 1. Then nan and 1e39, which is beyond single precision, are refused and leave
   // that 1 in place. The angle wraps by 360 instead: 370 becomes 10 and -30 becomes 330.
   const Case cases[] = {
       {&length, "4.25", 4.25, "4.250000"},
       {&length, "25", 10, "10.000000"},
       {&length, "-3", 1, "1.000000"},
       {&length, "nan", 1, "1.000000"},
       {&length, "1e39", 1, "1.000000"},
       {&angle, "90", 90, "90.000000"},
       // Wrapped in single precision, in radians: shown within a few 1e-5 degree.
       {&angle, "370", 10, nullptr},
       {&angle, "-30", 330, nullptr},
   };
   for (const Case& typedCase : cases)
   {
      // Puts the typed text into any failure message of this pass, as the loop's line numbers
      // alone would not tell the cases apart.
      SCOPED_TRACE(typedCase.typed);
      TypeAndEnter(ValueControl(*typedCase.field), typedCase.typed);
      // The human value is in degrees for the angle, although the parameter itself holds radians.
      EXPECT_NEAR(typedCase.field->GetRefPar()->GetHumanValue(), typedCase.humanValue, 1e-3);
      if (typedCase.shown != nullptr)
         EXPECT_EQ(TextOf(ValueControl(*typedCase.field)), typedCase.shown);
      else
         EXPECT_NEAR(std::stod(TextOf(ValueControl(*typedCase.field))), typedCase.humanValue, 1e-3);
   }
   // Clamping and wrapping are silent: the other six entries add no message.
   EXPECT_EQ(userMessages.messages().size(), 2u) << "nan and 1e39 are refused with a reason";
}

TEST_F(RefinableObjWindowTest, TheFixBoxFixesAndFreesAndTheFieldFollowsTheModel)
{
   WXRefinableObj& window = WindowOf(object);
   WXFieldRefPar& length = FieldOf(object.LengthPar(), window);
   length.QuilUpdate();
   length.UpdateUI();
   ASSERT_TRUE(FixBox(length).GetValue()) << "ticked means free";
   CaptureStdout console;
   // The box starts ticked, so the first click unticks it and fixes the parameter; the second one
   // frees it again.
   ClickCheckBox(FixBox(length));
   EXPECT_TRUE(object.LengthPar().IsFixed());
   ClickCheckBox(FixBox(length));
   EXPECT_FALSE(object.LengthPar().IsFixed());
   EXPECT_EQ(console.linesWithoutTracker().size(), 2u) << "each toggle prints the parameter";

   // Fixed from the model: the next refresh shows it, the value unchanged.
   object.LengthPar().SetIsFixed(true);
   length.QuilUpdate();
   length.UpdateUI();
   EXPECT_FALSE(FixBox(length).GetValue());
   object.LengthPar().SetIsUsed(false);
   length.QuilUpdate();
   length.UpdateUI();
   EXPECT_FALSE(length.IsShown()) << "an unused parameter is hidden";
}

TEST_F(RefinableObjWindowTest, SetLimitsAndRemoveLimitsThroughThePopUp)
{
   WXRefinableObj& window = WindowOf(object);
   WXFieldRefPar& length = FieldOf(object.LengthPar(), window);
   CaptureStdout console;
   {
      ScriptedDialogs dialogs;
      // The answers are used in this order: the pop-up item, the minimum, the maximum, then the
      // message box. They are queued first because the click below runs the whole dialogue before
      // it returns.
      dialogs.ChooseMenuItem(ID_WXFIELD_REFPAR_POPUP_SETLIMITS);
      dialogs.AnswerText("1");
      // Equal limits are the boundary of the max <= min rule: 1 and 1 must be refused just as a
      // reversed pair would be.
      dialogs.AnswerText("1");
      dialogs.AcknowledgeMessage();
      // The right click on the label itself.
      wxMouseEvent click(wxEVT_RIGHT_DOWN);
      // Names the label as the source, because this click goes to the label's own handler. The
      // later clicks go to the field itself, and both routes must open the same pop-up.
      click.SetEventObject(length.GetTitle());
      length.GetTitle()->GetEventHandler()->ProcessEvent(click);
      // Stops the test here if a dialog is missing, since the checks below index up to entry 3.
      ASSERT_EQ(dialogs.shown.size(), 4u);
      EXPECT_EQ(dialogs.shown[0].caption, "Refinable Parameter");
      EXPECT_EQ(dialogs.shown[0].choices,
                (std::vector<std::string>{"Set Limits", "Remove Limits"}));
      EXPECT_EQ(dialogs.shown[1].caption, "Minimum");
      EXPECT_EQ(dialogs.shown[1].message, "Enter the minimum value");
      EXPECT_EQ(dialogs.shown[1].choices[0], "1.000000") << "the default text is the minimum";
      EXPECT_EQ(dialogs.shown[2].caption, "Maximum");
      EXPECT_EQ(dialogs.shown[2].choices[0], "10.000000");
      EXPECT_EQ(dialogs.shown[3].caption, "Whooops");
      EXPECT_EQ(dialogs.shown[3].message, "max <= min !!!");
   }
   // The refused pair leaves both old limits, 1 and 10, in force.
   EXPECT_FLOAT_EQ(object.LengthPar().GetMin(), 1);
   EXPECT_FLOAT_EQ(object.LengthPar().GetMax(), 10);
   {
      ScriptedDialogs dialogs;
      dialogs.ChooseMenuItem(ID_WXFIELD_REFPAR_POPUP_SETLIMITS);
      dialogs.AnswerText("0.5");
      // The minimum 0.5 has already been accepted when the maximum is cancelled. It must still not
      // be applied: both limits are collected before either is set.
      dialogs.CancelText();
      wxMouseEvent click(wxEVT_RIGHT_DOWN);
      length.GetEventHandler()->ProcessEvent(click);
   }
   EXPECT_FLOAT_EQ(object.LengthPar().GetMin(), 1) << "Cancel changes nothing";
   {
      ScriptedDialogs dialogs;
      dialogs.ChooseMenuItem(ID_WXFIELD_REFPAR_POPUP_SETLIMITS);
      dialogs.AnswerText("2");
      // Infinity is greater than 2, so the max <= min rule alone would let it pass; it needs a
      // refusal of its own.
      dialogs.AnswerText("inf");
      wxMouseEvent click(wxEVT_RIGHT_DOWN);
      length.GetEventHandler()->ProcessEvent(click);
   }
   EXPECT_FLOAT_EQ(object.LengthPar().GetMax(), 10) << "an infinite limit is refused";
   {
      ScriptedDialogs dialogs;
      dialogs.ChooseMenuItem(ID_WXFIELD_REFPAR_POPUP_SETLIMITS);
      dialogs.AnswerText("2");
      // The first valid pair, 2 and 3, replaces both limits together.
      dialogs.AnswerText("3");
      wxMouseEvent click(wxEVT_RIGHT_DOWN);
      length.GetEventHandler()->ProcessEvent(click);
   }
   EXPECT_FLOAT_EQ(object.LengthPar().GetMin(), 2);
   EXPECT_FLOAT_EQ(object.LengthPar().GetMax(), 3);
   EXPECT_TRUE(object.LengthPar().IsLimited());
   {
      ScriptedDialogs dialogs;
      dialogs.ChooseMenuItem(ID_WXFIELD_REFPAR_POPUP_REMOVELIMITS);
      wxMouseEvent click(wxEVT_RIGHT_DOWN);
      length.GetEventHandler()->ProcessEvent(click);
   }
   EXPECT_FALSE(object.LengthPar().IsLimited());
}

TEST_F(RefinableObjWindowTest, FixAllAndUnfixAllReachTheSubObjects)
{
   WindowTestObject part("Part");
   object.AddSubRefObj(part);
   WXRefinableObj& window = WindowOf(object);
   // The generic window starts with an empty menu bar, so the entries are added here. No handler
   // is bound in the test: the window itself must act on these two ids.
   window.GetMenuBar()->AddMenu("Parameters", ID_REFOBJ_MENU_PAR);
   window.GetMenuBar()->AddMenuItem(ID_REFOBJ_MENU_PAR, ID_REFOBJ_MENU_PAR_FIXALL, "Fix all");
   window.GetMenuBar()->AddMenuItem(ID_REFOBJ_MENU_PAR, ID_REFOBJ_MENU_PAR_UNFIXALL, "Unfix all");
   {
      ScriptedDialogs dialogs;
      dialogs.ChooseMenuItem(ID_REFOBJ_MENU_PAR_FIXALL);
      PressButton(*window.GetMenuBar()->GetButton(0));
   }
   EXPECT_TRUE(object.LengthPar().IsFixed());
   // The sub-object has no window of its own here, so its parameters can be reached only through
   // the parent object.
   EXPECT_TRUE(part.LengthPar().IsFixed());
   EXPECT_TRUE(part.AnglePar().IsFixed());
   {
      ScriptedDialogs dialogs;
      dialogs.ChooseMenuItem(ID_REFOBJ_MENU_PAR_UNFIXALL);
      PressButton(*window.GetMenuBar()->GetButton(0));
   }
   EXPECT_FALSE(object.AnglePar().IsFixed());
   EXPECT_FALSE(part.LengthPar().IsFixed());
   // The part is a local and dies on return, while the object belongs to the fixture and lives
   // longer. It is taken out first so that no reference to a dead part remains.
   object.RemoveSubRefObj(part);
}

TEST_F(RefinableObjWindowTest, EveryMenuButtonOfTheBarOpensItsMenu)
{
   WXRefinableObj& window = WindowOf(object);
   WXQuilMenuBar& bar = *window.GetMenuBar();
   for (int i = 0; i < WXQuilMenuBar::kMaxNbMenu; ++i)
   {
      // Fills the bar to its maximum. Menu i gets id 200 + i and its item 300 + i, so a press that
      // opens the wrong menu shows up as a wrong id or caption.
      bar.AddMenu("Menu " + std::to_string(i), 200 + i);
      bar.AddMenuItem(200 + i, 300 + i, "Item " + std::to_string(i));
   }
   // Added after the last menu but addressed to the first one, which shows that an item is placed
   // by its menu's id and not by the order of calls.
   bar.AddMenuItem(200, 399, "Second item of menu 0");
   for (int i = 0; i < WXQuilMenuBar::kMaxNbMenu; ++i)
   {
      SCOPED_TRACE(i);
      // Button ids run on without gaps from the first, so button i can be found from its index.
      EXPECT_EQ(bar.GetButton(i)->GetId(), ID_WXOBJ_MENUBAR_BUTTON0 + i);
      EXPECT_EQ(bar.GetButton(i)->GetLabel(), "Menu " + std::to_string(i));
      ScriptedDialogs dialogs;
      dialogs.ChooseMenuItem(300 + i);
      PressButton(*bar.GetButton(i));
      ASSERT_EQ(dialogs.shown.size(), 1u);
      EXPECT_EQ(dialogs.shown[0].caption, "Menu " + std::to_string(i));
      EXPECT_EQ(dialogs.shown[0].choices.size(), i == 0 ? 2u : 1u);
   }
}

TEST_F(RefinableObjWindowTest, AMenuCommandReachesTheWindowHoldingTheBar)
{
   WXRefinableObj& window = WindowOf(object);
   window.GetMenuBar()->AddMenu("File", ID_REFOBJ_MENU_OBJ);
   window.GetMenuBar()->AddMenuItem(ID_REFOBJ_MENU_OBJ, 500, "Do it");
   int nbCommands = 0;
   // Bound on the window and not on the bar, so a count of 1 means that the command travelled up
   // from the bar, and did so once.
   window.Bind(
       wxEVT_MENU, [&](wxCommandEvent&) { ++nbCommands; }, 500);
   ScriptedDialogs dialogs;
   dialogs.ChooseMenuItem(500);
   PressButton(*window.GetMenuBar()->GetButton(0));
   EXPECT_EQ(nbCommands, 1);
}

TEST_F(RefinableObjWindowTest, ACostFunctionRowShowsItsValueAtEveryRefresh)
{
   // An object with one cost function: its length.
   class CostObject : public WindowTestObject
   {
   public:
      CostObject() : WindowTestObject("Costly") {}
      unsigned int GetNbCostFunction() const override { return 1; }
      const std::string& GetCostFunctionName(unsigned int) const override
      {
         // Static because the function returns a reference, which must stay valid after the call.
         static const std::string name("Length cost");
         return name;
      }
      // Reads the member at each call, so setting length to 4 below changes the cost without
      // further notice.
      REAL GetCostFunctionValue(unsigned int) override { return length; }
   } costly;
   REAL weight = 1;
   WXCostFunction* row = new WXCostFunction(page.page, &costly, 0, &weight);
   page.Hold(*row);
   EXPECT_EQ(row->GetTitle()->GetLabel(), "Costly:Length cost=");
   row->UpdateUI();
   wxTextCtrl* value = FindChild<wxTextCtrl>(*row);
   EXPECT_EQ(TextOf(*value), "2.500000");
   // ChangeValue sends no text event, so the row cannot take this for user input; the next
   // UpdateUI simply overwrites it.
   value->ChangeValue("scribbled");
   row->UpdateUI();
   EXPECT_EQ(TextOf(*value), "2.500000") << "rewritten whether it changed or not";
   costly.length = 4;
   row->QuilUpdate();
   row->UpdateUI();
   EXPECT_EQ(TextOf(*value), "4.000000");
   // The row was given the addresses of two locals, the object and the weight, which die before
   // the fixture's page. It must go before they do.
   delete row;
}

TEST_F(RefinableObjWindowTest, AFieldTellsOnlyTheParameterThatPointsToIt)
{
   WXRefinableObj& window = WindowOf(object);
   // A field built by the window itself: the parameter does not know it.
   WXFieldRefPar* ownField = new WXFieldRefPar(&window, "own", &object.LengthPar(), 50);
   WXFieldRefPar& parameterField = FieldOf(object.LengthPar(), window);
   // Deleting the field that the parameter does not know must leave the parameter's link to the
   // other field alone; deleting the linked one below clears it.
   delete ownField;
   EXPECT_EQ(object.LengthPar().WXGet(), static_cast<QuilPeer*>(&parameterField));
   delete &parameterField;
   EXPECT_EQ(object.LengthPar().WXGet(), nullptr);
}

TEST_F(RefinableObjWindowTest, ARunOnAWorkerDisablesTheWindowThenRefreshesAndEnablesIt)
{
   WXRefinableObj& window = WindowOf(object);
   std::thread begin([this]() { object.BeginOptimization(true, false); });
   // Joined before any event is pumped: if BeginOptimization waited for the GUI thread, the test
   // would hang here. The window is disabled later, from the event loop.
   begin.join();
   ASSERT_TRUE(PumpUntil([&] { return !window.IsEnabled(); }));
   std::thread end(
       [this]()
       {
          // The new name is set before the end of the run, so finding it once the window is
          // enabled shows that the refresh did not come after the enabling.
          object.SetName("Refined");
          object.EndOptimization();
       });
   end.join();
   ASSERT_TRUE(PumpUntil([&] { return window.IsEnabled(); }));
   EXPECT_EQ(TextOf(*FindChild<wxTextCtrl>(*window.GetNameField())), "Refined");
}

TEST_F(RefinableObjWindowTest, DeletingTheObjectWithItsWindowOpen)
{
   WindowTestObject* doomed = new WindowTestObject("Doomed");
   WXRefinableObj& window = WindowOf(*doomed);
   WXFieldRefPar& field = FieldOf(doomed->LengthPar(), window);
   // Typed without Enter, so the edit stays pending and the global pointer refers to a field that
   // is about to be destroyed.
   Type(*FindChild<wxTextCtrl>(field), "3");
   ASSERT_EQ(gpPendingInputField, &field);
   delete doomed; // its window and the pending field go with it
   EXPECT_EQ(gpPendingInputField, nullptr);
   EXPECT_EQ(FindChild<WXRefinableObj>(*page.page), nullptr);
   // Lets events still queued for the destroyed windows surface inside this test rather than in a
   // later one.
   PumpEvents();
}
