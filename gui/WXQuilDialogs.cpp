/*
 * Sends the program's dialogs through one replaceable object, so that another implementation can
 * answer in place of the screen. GetQuilDialogs picks the installed object, or the wxWidgets one
 * if none is installed. AskNumber and ShowWhooops go through it too, so a replacement also governs
 * them.
 */
#include "gui/WXQuilDialogs.h"

#include "foundations/Debug.h"
#include "gui/WXStringConversion.h"
#include "gui/WXTypedNumber.h"

#include <wx/choicdlg.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/window.h>

namespace Quilmore
{
namespace
{
// The GUI library's own dialogs.
class LibraryDialogs : public WXQuilDialogs
{
public:
   void ShowMessage(wxWindow* parent, const std::string& message, const std::string& caption,
                    long style) override
   {
      wxMessageDialog dialog(parent, ToWXString(message), ToWXString(caption), style);
      dialog.ShowModal();
   }

   bool AskText(wxWindow* parent, const std::string& message, const std::string& caption,
                std::string& text) override
   {
      wxTextEntryDialog dialog(parent, ToWXString(message), ToWXString(caption), ToWXString(text),
                               wxOK | wxCANCEL);
      // On cancel, text keeps what the caller put in it, which was also the dialog's starting
      // text.
      if (dialog.ShowModal() != wxID_OK) return false;
      text = FromWXString(dialog.GetValue());
      return true;
   }

   int ChooseOne(wxWindow* parent, const std::string& message, const std::string& caption,
                 const std::vector<std::string>& choices, const wxSize& size) override
   {
      wxArrayString entries;
      for (const std::string& choice : choices)
         entries.Add(ToWXString(choice));
      wxSingleChoiceDialog dialog(parent, ToWXString(message), ToWXString(caption), entries,
                                  static_cast<void**>(nullptr), wxCHOICEDLG_STYLE);
      // wxDefaultSize leaves the size that the dialog chose for itself.
      if (size != wxDefaultSize) dialog.SetSize(size);
      // -1 cannot be mistaken for an answer, since a selection is an index into choices and starts
      // at 0.
      if (dialog.ShowModal() != wxID_OK) return -1;
      return dialog.GetSelection();
   }

   bool ChooseFile(wxWindow* parent, const std::string& message, const std::string& wildcard,
                   long style, std::string& path) override
   {
      // path is only written: the dialog gets an empty folder and file name whatever it holds, and
      // a cancel leaves it as it was.
      wxFileDialog dialog(parent, ToWXString(message), "", "", ToWXString(wildcard), style);
      if (dialog.ShowModal() != wxID_OK) return false;
      path = FromWXString(dialog.GetPath());
      return true;
   }

   void PopupMenu(wxWindow& window, wxMenu& menu, const wxPoint& position) override
   {
      window.PopupMenu(&menu, position);
   }
};

WXQuilDialogs* gpInstalledDialogs = nullptr;
} // namespace

WXQuilDialogs::~WXQuilDialogs() = default;

WXQuilDialogs& GetQuilDialogs()
{
   // Built at the first call, whether or not another object is installed.
   static LibraryDialogs libraryDialogs;
   return gpInstalledDialogs != nullptr ? *gpInstalledDialogs : libraryDialogs;
}

void SetQuilDialogs(WXQuilDialogs* dialogs)
{
   // The object is not owned: it must live until another one, or null for the library's dialogs,
   // is set.
   gpInstalledDialogs = dialogs;
}

bool AskNumber(wxWindow* parent, const std::string& message, const std::string& caption,
               const std::string& defaultText, REAL& value)
{
   // A copy, because AskText replaces the starting text with the answer.
   std::string text = defaultText;
   if (!GetQuilDialogs().AskText(parent, message, caption, text)) return false;
   std::string whyRefused;
   if (ReadTypedNumber(text, value, whyRefused)) return true;
   // False covers both a cancel and a refused text, but only the refusal is reported, with the
   // typed text quoted: for "abc" the message reads caption: "abc" refused, then the reason. The
   // question is not asked again.
   gInformUser(caption + ": \"" + text + "\" refused: " + whyRefused + "; nothing was changed");
   return false;
}

void ShowWhooops(wxWindow* parent, const std::string& message)
{
   GetQuilDialogs().ShowMessage(parent, message, "Whooops", wxOK | wxICON_EXCLAMATION);
}
} // namespace Quilmore
