#ifndef QUILMORE_TESTS_SUPPORT_SCRIPTEDDIALOGS_H
#define QUILMORE_TESTS_SUPPORT_SCRIPTEDDIALOGS_H

// Dialogs that answer as a user would, in the order a test scripts them,
// installed for the scope:
//    QuilmoreTest::ScriptedDialogs dialogs;
//    dialogs.AnswerText("1");            // "Minimum"
//    dialogs.AnswerText("1");            // "Maximum"
//    dialogs.AcknowledgeMessage();       // "Whooops"
//    ... the command ...
//    EXPECT_EQ(dialogs.shown.back().caption, "Whooops");
// A dialog that the script does not expect (none left, or another kind)
// fails the test and is cancelled. Every dialog shown is recorded.

#include <gtest/gtest.h>

#include <wx/event.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <deque>
#include <string>
#include <vector>

#include "gui/WXQuilDialogs.h"

namespace QuilmoreTest
{
class ScriptedDialogs : public Quilmore::WXQuilDialogs
{
public:
   enum class Kind
   {
      Message,
      Text,
      Choice,
      File,
      Menu
   };
   // One dialog as the program showed it.
   struct Shown
   {
      Kind kind;
      std::string caption;
      std::string message;
      std::vector<std::string> choices; // single choice, or the menu's items
      wxSize size;
      long style = 0;
   };

   ScriptedDialogs() : mPrevious(&Quilmore::GetQuilDialogs()) { Quilmore::SetQuilDialogs(this); }
   ~ScriptedDialogs() override
   {
      Quilmore::SetQuilDialogs(mPrevious);
      EXPECT_TRUE(mScript.empty()) << mScript.size() << " scripted dialog(s) never shown";
   }

   void AcknowledgeMessage() { mScript.push_back({Kind::Message, true, "", -1}); }
   void AnswerText(const std::string& typed) { mScript.push_back({Kind::Text, true, typed, -1}); }
   void CancelText() { mScript.push_back({Kind::Text, false, "", -1}); }
   void AnswerChoice(int index) { mScript.push_back({Kind::Choice, true, "", index}); }
   void CancelChoice() { mScript.push_back({Kind::Choice, false, "", -1}); }
   void AnswerFile(const std::string& path) { mScript.push_back({Kind::File, true, path, -1}); }
   void CancelFile() { mScript.push_back({Kind::File, false, "", -1}); }
   // The item of that id is chosen from the next pop-up menu.
   void ChooseMenuItem(int id) { mScript.push_back({Kind::Menu, true, "", id}); }

   bool ScriptDone() const { return mScript.empty(); }

   void ShowMessage(wxWindow*, const std::string& message, const std::string& caption,
                    long style) override
   {
      Record(Kind::Message, caption, message).style = style;
      Next(Kind::Message);
   }
   bool AskText(wxWindow*, const std::string& message, const std::string& caption,
                std::string& text) override
   {
      Record(Kind::Text, caption, message).choices = {text};
      const Step step = Next(Kind::Text);
      if (step.accept) text = step.text;
      return step.accept;
   }
   int ChooseOne(wxWindow*, const std::string& message, const std::string& caption,
                 const std::vector<std::string>& choices, const wxSize& size) override
   {
      Shown& shownDialog = Record(Kind::Choice, caption, message);
      shownDialog.choices = choices;
      shownDialog.size = size;
      const Step step = Next(Kind::Choice);
      return step.accept ? step.index : -1;
   }
   bool ChooseFile(wxWindow*, const std::string& message, const std::string& wildcard, long style,
                   std::string& path) override
   {
      Record(Kind::File, wildcard, message).style = style;
      const Step step = Next(Kind::File);
      if (step.accept) path = step.text;
      return step.accept;
   }
   void PopupMenu(wxWindow& window, wxMenu& menu, const wxPoint&) override
   {
      Shown& shownMenu = Record(Kind::Menu, std::string(menu.GetTitle().utf8_str()), "");
      // GTK shows a menu's title as its first item, then a separator.
      for (const wxMenuItem* item : menu.GetMenuItems())
         if (!item->IsSeparator() && item->GetItemLabelText() != menu.GetTitle())
            shownMenu.choices.push_back(std::string(item->GetItemLabelText().utf8_str()));
      const Step step = Next(Kind::Menu);
      if (!step.accept) return;
      // As the GUI library does for a chosen item: its command goes to the
      // window that popped the menu up.
      wxCommandEvent command(wxEVT_MENU, step.index);
      command.SetEventObject(&window);
      window.GetEventHandler()->ProcessEvent(command);
   }

   std::vector<Shown> shown;

private:
   struct Step
   {
      Kind kind;
      bool accept;
      std::string text;
      int index;
   };
   Shown& Record(Kind kind, const std::string& caption, const std::string& message)
   {
      shown.push_back(Shown{kind, caption, message, {}, wxDefaultSize, 0});
      return shown.back();
   }
   Step Next(Kind kind)
   {
      if (mScript.empty() || mScript.front().kind != kind)
      {
         ADD_FAILURE() << "unexpected dialog \"" << shown.back().caption
                       << "\": " << shown.back().message;
         return Step{kind, false, "", -1};
      }
      const Step step = mScript.front();
      mScript.pop_front();
      return step;
   }

   Quilmore::WXQuilDialogs* mPrevious;
   std::deque<Step> mScript;
};
} // namespace QuilmoreTest

#endif
