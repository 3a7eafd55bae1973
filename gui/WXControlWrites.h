#ifndef QUILMORE_GUI_WXCONTROLWRITES_H
#define QUILMORE_GUI_WXCONTROLWRITES_H

#include <wx/string.h>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;
class wxWindow;

namespace Quilmore
{
// The only ways the peers write their controls. Each write belongs on the
// GUI thread; one made from another thread is counted (and reported once on
// the console), so that a test can prove that the worker never touches a
// control.

// Writes the text without sending a text-changed event (ChangeValue).
void WriteTextControl(wxTextCtrl& control, const wxString& text);
void WriteCheckBox(wxCheckBox& box, bool ticked);
void WriteChoiceSelection(wxChoice& choice, int index);
void WriteShown(wxWindow& window, bool shown);

// True on the thread that runs the GUI library's event loop.
bool IsGuiThread();
// Number of control writes made off the GUI thread since the start.
long GetNbControlWritesOffGuiThread();
// Counts (and reports) a write off the GUI thread; the helpers above call it.
void CheckControlWriteThread(const char* what);
} // namespace Quilmore

#endif
