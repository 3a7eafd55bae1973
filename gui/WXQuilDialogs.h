#ifndef QUILMORE_GUI_WXQUILDIALOGS_H
#define QUILMORE_GUI_WXQUILDIALOGS_H

#include <wx/gdicmn.h>

#include <string>
#include <vector>

#include "foundations/General.h"

class wxMenu;
class wxWindow;

namespace Quilmore
{
// Every modal dialog and pop-up menu of the program goes through this one
// interface (GUI thread only). The program uses the GUI library's dialogs;
// tests install a scripted set that answers as the user would and fails the
// test on a dialog it did not expect.
class WXQuilDialogs
{
public:
   virtual ~WXQuilDialogs();
   // A message box with the GUI library's style flags (wxOK, wxICON_...).
   virtual void ShowMessage(wxWindow* parent, const std::string& message,
                            const std::string& caption, long style) = 0;
   // A text-entry dialog with OK and Cancel, showing text at first. OK:
   // text takes the typed text and the result is true.
   virtual bool AskText(wxWindow* parent, const std::string& message, const std::string& caption,
                        std::string& text) = 0;
   // A single-choice dialog with OK and Cancel (size wxDefaultSize keeps
   // the library's size). The index chosen, or -1 (cancelled, or OK with
   // nothing selected).
   virtual int ChooseOne(wxWindow* parent, const std::string& message, const std::string& caption,
                         const std::vector<std::string>& choices, const wxSize& size) = 0;
   // A file dialog (wxFD_OPEN or wxFD_SAVE flags). OK: path takes the chosen
   // path and the result is true.
   virtual bool ChooseFile(wxWindow* parent, const std::string& message,
                           const std::string& wildcard, long style, std::string& path) = 0;
   // Pops the menu up over the window at the position (window coordinates);
   // the chosen item's command goes to the window.
   virtual void PopupMenu(wxWindow& window, wxMenu& menu, const wxPoint& position) = 0;
};

// The dialogs in force: the GUI library's, unless others are installed.
WXQuilDialogs& GetQuilDialogs();
// Installs other dialogs (not owned); null goes back to the library's.
void SetQuilDialogs(WXQuilDialogs* dialogs);

// Asks for a number in a text-entry dialog showing defaultText at first,
// read with the C library's rules (the leading number counts; a text
// without one gives 0). False when cancelled, or when the text is refused
// ("nan", "inf", beyond the range of REAL): the status bar then says why
// and value is left alone.
bool AskNumber(wxWindow* parent, const std::string& message, const std::string& caption,
               const std::string& defaultText, REAL& value);
// The message box of the windows' own checks of what the user entered:
// caption "Whooops", an OK button and the exclamation icon.
void ShowWhooops(wxWindow* parent, const std::string& message);
} // namespace Quilmore

#endif
