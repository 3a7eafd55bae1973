/*
 * Passes writes to controls through a check of the calling thread. The check only counts and
 * reports: the write that follows is made on whatever thread called.
 */
#include "gui/WXControlWrites.h"

#include "foundations/Debug.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/window.h>

#include <atomic>

namespace Quilmore
{
namespace
{
std::atomic<long> gNbControlWritesOffGuiThread{0};
} // namespace

bool IsGuiThread()
{
   return wxThread::IsMain();
}

long GetNbControlWritesOffGuiThread()
{
   return gNbControlWritesOffGuiThread.load();
}

void CheckControlWriteThread(const char* what)
{
   if (IsGuiThread()) return;
   // fetch_add returns the count before the addition, so exactly one caller sees 0 and prints,
   // even when several threads write at once; later writes only raise the count.
   if (gNbControlWritesOffGuiThread.fetch_add(1) == 0)
      WriteConsoleLine(std::string("A control was written off the GUI thread: ") + what);
}

void WriteTextControl(wxTextCtrl& control, const wxString& text)
{
   CheckControlWriteThread("text control");
   control.ChangeValue(text);
}

void WriteCheckBox(wxCheckBox& box, bool ticked)
{
   CheckControlWriteThread("check box");
   box.SetValue(ticked);
}

void WriteChoiceSelection(wxChoice& choice, int index)
{
   CheckControlWriteThread("choice");
   choice.SetSelection(index);
}

void WriteShown(wxWindow& window, bool shown)
{
   CheckControlWriteThread("window shown or hidden");
   window.Show(shown);
}
} // namespace Quilmore
