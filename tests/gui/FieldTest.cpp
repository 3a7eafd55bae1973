// Text and number fields driven as a user types into them.
#include "gui/WXControlWrites.h"
#include "gui/wxField.h"
#include "gui/wxQuil.h"

#include "support/GuiTestWindows.h"
#include "support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <limits>

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// The text control inside a field.
wxTextCtrl& ControlOf(WXField& field)
{
   wxTextCtrl* control = FindChild<wxTextCtrl>(field);
   EXPECT_NE(control, nullptr);
   return *control;
}

// One typed text and its outcome, shared by the real and integer tables. The model value is cast
// to the field's own type before comparing, and a null shown text means the display is not
// compared.
struct TypedCase
{
   const char* typed;
   bool accepted;
   double modelValue; // the value after Enter (the old one when refused)
   const char* shown;
};

class NumberFieldTest : public ::testing::Test
{
protected:
   TestPage window;
   CapturedUserMessages userMessages;
};
} // namespace

// The longest leading number counts: "3.2e1xyz" gives 32, while an empty text or "abc" gives 0 and
// is still accepted. Values that are not finite are refused, and so is 1e39, which lies beyond the
// largest float of about 3.4028e38, whereas 3.4e38 just fits.
TEST_F(NumberFieldTest, TypedTextsOfARealField)
{
   const TypedCase cases[] = {
       {"2.5", true, 2.5, "2.500000"},        {"3.2e1xyz", true, 32, "32.000000"},
       {"-0.125", true, -0.125, "-0.125000"}, {"", true, 0, "0.000000"},
       {"abc", true, 0, "0.000000"},          {"nan", false, 7.75, "7.750000"},
       {"inf", false, 7.75, "7.750000"},      {"-infinity", false, 7.75, "7.750000"},
       {"1e39", false, 7.75, "7.750000"},     {"3.4e38", true, 3.4e38, nullptr},
   };
   for (const TypedCase& typedCase : cases)
   {
      SCOPED_TRACE(typedCase.typed);
      // Each case starts again from 7.75, so a refused text is recognised by the old value coming
      // back in both model and display.
      REAL value = 7.75;
      WXFieldPar<REAL>* field = new WXFieldPar<REAL>(window.page, "x:", -1, &value, 80);
      field->UpdateUI();
      ASSERT_EQ(TextOf(ControlOf(*field)), "7.750000");
      // The captured messages belong to the fixture and pile up over the loop, so the test
      // compares against the count before this entry.
      const size_t nbMessagesBefore = userMessages.messages().size();
      TypeAndEnter(ControlOf(*field), typedCase.typed);
      EXPECT_FLOAT_EQ(value, static_cast<REAL>(typedCase.modelValue));
      if (typedCase.shown != nullptr) EXPECT_EQ(TextOf(ControlOf(*field)), typedCase.shown);
      // Enter ends the edit whether the text was accepted or refused, so nothing may stay pending.
      EXPECT_EQ(gpPendingInputField, nullptr);
      if (typedCase.accepted)
         EXPECT_EQ(userMessages.messages().size(), nbMessagesBefore);
      else
      {
         ASSERT_EQ(userMessages.messages().size(), nbMessagesBefore + 1);
         EXPECT_NE(userMessages.messages().back().find("refused"), std::string::npos);
         EXPECT_NE(userMessages.messages().back().find(typedCase.typed), std::string::npos);
      }
      // The field holds a pointer to the loop's local value, so it has to go before that value
      // does.
      delete field;
   }
}

// A fraction is cut off, not rounded: "12.9" gives 12. The twenty nines exceed even a 64-bit long,
// whose largest value is about 9.2e18, and are refused like nan and inf, leaving 5.
TEST_F(NumberFieldTest, TypedTextsOfAnIntegerField)
{
   const TypedCase cases[] = {
       {"7", true, 7, "7"},       {"12.9", true, 12, "12"},
       {"-3abc", true, -3, "-3"}, {"", true, 0, "0"},
       {"abc", true, 0, "0"},     {"nan", false, 5, "5"},
       {"inf", false, 5, "5"},    {"99999999999999999999", false, 5, "5"},
   };
   for (const TypedCase& typedCase : cases)
   {
      SCOPED_TRACE(typedCase.typed);
      long value = 5;
      WXFieldPar<long>* field = new WXFieldPar<long>(window.page, "n:", -1, &value, 80);
      field->UpdateUI();
      ASSERT_EQ(TextOf(ControlOf(*field)), "5");
      TypeAndEnter(ControlOf(*field), typedCase.typed);
      EXPECT_EQ(value, static_cast<long>(typedCase.modelValue));
      EXPECT_EQ(TextOf(ControlOf(*field)), typedCase.shown);
      delete field;
   }
}

// Entering 4 makes 1.5 the value to go back to. If the update in between recorded the current 4 as
// the previous value, Revert would give 4. For a number field, Revert changes the model as well as
// the display.
TEST_F(NumberFieldTest, RevertGivesBackTheValueBeforeTheEdit)
{
   REAL value = 1.5;
   WXFieldPar<REAL>* field = new WXFieldPar<REAL>(window.page, "x:", -1, &value, 80);
   field->UpdateUI();
   TypeAndEnter(ControlOf(*field), "4");
   ASSERT_FLOAT_EQ(value, 4);
   // An unchanged model leaves the previous value alone.
   field->QuilUpdate();
   field->Revert();
   EXPECT_FLOAT_EQ(value, 1.5);
   EXPECT_EQ(TextOf(ControlOf(*field)), "1.500000");
   delete field;
}

// The field is not told when the bound variable changes, so the control goes on showing 3 until
// QuilUpdate compares and writes 11.
TEST_F(NumberFieldTest, ModelChangesShowAtQuilUpdateOnly)
{
   long value = 3;
   WXFieldPar<long>* field = new WXFieldPar<long>(window.page, "n:", -1, &value, 80);
   field->UpdateUI();
   value = 11;
   EXPECT_EQ(TextOf(ControlOf(*field)), "3");
   field->QuilUpdate(); // on the GUI thread it writes at once
   EXPECT_EQ(TextOf(ControlOf(*field)), "11");
   EXPECT_EQ(gpPendingInputField, nullptr) << "a field's own write never makes it pending";
   delete field;
}

// One global pointer names the field whose text is not yet committed. Typing 10 in A leaves a at
// 1, and the first key in B commits A and moves the pointer to B. WXQuilValidateAllUserInput
// commits whatever is pending without an Enter.
TEST_F(NumberFieldTest, TypingInAnotherFieldCommitsThePendingOne)
{
   REAL a = 1;
   REAL b = 2;
   WXFieldPar<REAL>* fieldA = new WXFieldPar<REAL>(window.page, "a:", -1, &a, 80);
   WXFieldPar<REAL>* fieldB = new WXFieldPar<REAL>(window.page, "b:", -1, &b, 80);
   Type(ControlOf(*fieldA), "10");
   EXPECT_EQ(gpPendingInputField, fieldA);
   EXPECT_FLOAT_EQ(a, 1) << "typing alone changes nothing";
   Type(ControlOf(*fieldB), "20");
   EXPECT_FLOAT_EQ(a, 10) << "the first keystroke in B commits A";
   EXPECT_EQ(gpPendingInputField, fieldB);
   PressEnter(ControlOf(*fieldB));
   EXPECT_FLOAT_EQ(b, 20);
   EXPECT_EQ(gpPendingInputField, nullptr);
   Type(ControlOf(*fieldA), "30");
   EXPECT_EQ(gpPendingInputField, fieldA) << "typing in A again makes A pending again";
   WXQuilValidateAllUserInput();
   EXPECT_FLOAT_EQ(a, 30);
   WXQuilValidateAllUserInput(); // nothing pending: nothing happens
   EXPECT_FLOAT_EQ(a, 30);
   delete fieldA;
   delete fieldB;
}

// The destructor must clear the global pointer, or the validation that follows would call into a
// deleted field.
TEST_F(NumberFieldTest, APendingFieldThatDiesIsNoLongerPending)
{
   REAL value = 1;
   WXFieldPar<REAL>* field = new WXFieldPar<REAL>(window.page, "x:", -1, &value, 80);
   Type(ControlOf(*field), "9");
   ASSERT_EQ(gpPendingInputField, field);
   delete field;
   EXPECT_EQ(gpPendingInputField, nullptr);
   WXQuilValidateAllUserInput();
   EXPECT_FLOAT_EQ(value, 1) << "the edited text is dropped";
}

TEST_F(NumberFieldTest, TheKeyboardFilterRefusesCommasAndLettersOnTheScreen)
{
   REAL value = 0;
   WXFieldPar<REAL>* field = new WXFieldPar<REAL>(window.page, "x:", -1, &value, 120);
   // Simulated keys go to whatever has the keyboard focus, so the window is raised and the focus
   // awaited before typing.
   window.frame->Raise();
   ControlOf(*field).SetFocus();
   ASSERT_TRUE(PumpUntil([&] { return ControlOf(*field).HasFocus(); }));
   // ChangeValue sends no text event, so emptying the control does not count as user input.
   ControlOf(*field).ChangeValue("");
   wxUIActionSimulator keyboard;
   keyboard.Text("1,5e1x");
   keyboard.Char(WXK_RETURN);
   // The keys arrive as events, and a value other than 0 shows that Enter was handled. Without ','
   // and 'x' the text is "15e1", which is 150; with the comma kept, the leading number would be 1.
   ASSERT_TRUE(PumpUntil([&] { return value != 0; }));
   EXPECT_FLOAT_EQ(value, 150) << "',' and 'x' never reach the control";
   delete field;
}

TEST(TextFieldTest, AStringFieldEditsTheModelString)
{
   TestPage window;
   std::string bound = "first";
   WXFieldString* field = new WXFieldString(window.page, bound, -1, 200, true);
   EXPECT_EQ(TextOf(ControlOf(*field)), "first");
   TypeAndEnter(ControlOf(*field), "Fe\xe2\x82\x82O\xe2\x82\x83 \xce\xb1");
   EXPECT_EQ(bound, "Fe\xe2\x82\x82O\xe2\x82\x83 \xce\xb1") << "UTF-8 survives the round trip";
   bound = "second";
   field->QuilUpdate();
   EXPECT_EQ(TextOf(ControlOf(*field)), "second");
   // The update to "second" made the typed text the previous one, and Revert brings that back.
   // Unlike a number field, it leaves the bound string alone.
   field->Revert();
   field->UpdateUI();
   EXPECT_EQ(TextOf(ControlOf(*field)), "Fe\xe2\x82\x82O\xe2\x82\x83 \xce\xb1");
   EXPECT_EQ(bound, "second") << "Revert restores the display only";
   delete field;
}

TEST(TextFieldTest, ALatin1ModelTextIsShownNotLost)
{
   TestPage window;
   // The literal is split because 'c' and 'e' are hexadecimal digits and would otherwise be read
   // as part of the escape before them.
   std::string bound = "Ni\xe8"
                       "ce"; // Latin-1 e-grave, not UTF-8
   WXFieldString* field = new WXFieldString(window.page, bound, -1, 200, true);
   // Bytes that are not valid UTF-8 are taken as Latin-1, so the single byte e8 comes back as the
   // UTF-8 pair c3 a8.
   EXPECT_EQ(TextOf(ControlOf(*field)), "Ni\xc3\xa8"
                                        "ce");
   delete field;
}

TEST(TextFieldTest, AReadOnlyFieldNeverBecomesPending)
{
   TestPage window;
   std::string bound = "fixed";
   WXFieldString* field = new WXFieldString(window.page, bound, -1, 200, false);
   // The last constructor argument, false, makes the field read-only. Text that reaches its
   // control must not be queued for a commit to the model.
   Type(ControlOf(*field), "typed");
   EXPECT_EQ(gpPendingInputField, nullptr);
   delete field;
}

TEST(TextFieldTest, AButtonFieldShowsItsValueAtOnce)
{
   TestPage window;
   WXFieldChoice* field = new WXFieldChoice(window.page, 37, "Type:", 80);
   // No UpdateUI is needed for the label to change, and the one made later must not alter it. The
   // id given to the field is the button's, so its clicks carry that id.
   field->SetValue("Fe");
   wxButton* button = FindChild<wxButton>(*field);
   ASSERT_NE(button, nullptr);
   EXPECT_EQ(button->GetLabel(), "Fe");
   EXPECT_EQ(button->GetId(), 37);
   field->UpdateUI();
   EXPECT_EQ(button->GetLabel(), "Fe");
   delete field;
}
