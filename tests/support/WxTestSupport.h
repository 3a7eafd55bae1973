#ifndef QUILMORE_TESTS_SUPPORT_WXTESTSUPPORT_H
#define QUILMORE_TESTS_SUPPORT_WXTESTSUPPORT_H

// Driving real windows in a test, the way clicks and typing do:
//    QuilmoreTest::PostMenu(*frame, ID_MENU_OBJECT_NEW_CRYSTAL);
//    ASSERT_TRUE(QuilmoreTest::PumpUntil([&] { return registry.GetNb() == 1; }));
//    QuilmoreTest::TypeAndEnter(*textControl, "2.5");
// Each event goes to the window that owns it the way the GUI library hands
// it over for a click or a key (HandleWindowEvent: an error that escapes a
// handler reaches the application's OnExceptionInMainLoop); then the event
// loop runs once. PumpUntil runs the loop until a condition holds, within a
// time limit.

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <functional>
#include <string>

namespace QuilmoreTest
{
// Runs the GUI library's event loop once: native events, posted events,
// idle handlers and pending deletions.
inline void PumpEvents()
{
   for (int i = 0; i < 3; ++i)
      wxTheApp->Yield(true);
}

// Runs the event loop until done() holds; false when the time ran out.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20))
{
   const auto end = std::chrono::steady_clock::now() + limit;
   while (true)
   {
      PumpEvents();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      wxMilliSleep(2);
   }
}

// A menu command, as the menu bar sends it to its window.
inline void PostMenu(wxWindow& window, int id)
{
   wxCommandEvent command(wxEVT_MENU, id);
   command.SetEventObject(&window);
   window.HandleWindowEvent(command);
   PumpEvents();
}

// A press of a button.
inline void PressButton(wxWindow& button)
{
   wxCommandEvent press(wxEVT_BUTTON, button.GetId());
   press.SetEventObject(&button);
   button.HandleWindowEvent(press);
   PumpEvents();
}

// A click on a check box, which changes its state.
inline void ClickCheckBox(wxCheckBox& box)
{
   box.SetValue(!box.GetValue());
   wxCommandEvent click(wxEVT_CHECKBOX, box.GetId());
   click.SetInt(box.GetValue() ? 1 : 0);
   click.SetEventObject(&box);
   box.HandleWindowEvent(click);
   PumpEvents();
}

// A choice picked from a choice control.
inline void PickChoice(wxChoice& choice, int index)
{
   choice.SetSelection(index);
   wxCommandEvent pick(wxEVT_CHOICE, choice.GetId());
   pick.SetInt(index);
   pick.SetEventObject(&choice);
   choice.HandleWindowEvent(pick);
   PumpEvents();
}

// Typing a text (the control sends its text-changed event), without Enter.
inline void Type(wxTextCtrl& control, const std::string& text)
{
   control.SetValue(wxString::FromUTF8(text));
   PumpEvents();
}

// The Enter key in a text control.
inline void PressEnter(wxTextCtrl& control)
{
   wxCommandEvent enter(wxEVT_TEXT_ENTER, control.GetId());
   enter.SetString(control.GetValue());
   enter.SetEventObject(&control);
   control.HandleWindowEvent(enter);
   PumpEvents();
}

inline void TypeAndEnter(wxTextCtrl& control, const std::string& text)
{
   Type(control, text);
   PressEnter(control);
}

inline std::string TextOf(const wxTextCtrl& control)
{
   return std::string(control.GetValue().utf8_str());
}

// The first child window (depth first) of that class, or null.
template <class Window> Window* FindChild(wxWindow& parent)
{
   for (wxWindow* child : parent.GetChildren())
   {
      if (Window* found = dynamic_cast<Window*>(child)) return found;
      if (Window* found = FindChild<Window>(*child)) return found;
   }
   return nullptr;
}
} // namespace QuilmoreTest

#endif
