// A wxWidgets program with a data race in its own code, on purpose: a
// worker and the GUI thread, the latter inside the GUI library's event
// loop (GLib and GTK further out on its stack), write one counter without
// a lock. Run under ThreadSanitizer with the suppressions of Debian's
// libraries, it must still be reported: the suppressions hide no race of
// the program's own code.
#include <wx/app.h>
#include <wx/frame.h>

#include <thread>

namespace
{
int gUnguardedCount = 0;

void CountAThousand()
{
   for (int i = 0; i < 1000; ++i)
      ++gUnguardedCount;
}

class RacingApp : public wxApp
{
public:
   bool OnInit() override
   {
      wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Race probe");
      frame->Show();
      mWorker = std::thread(&CountAThousand);
      CallAfter(
          [this, frame]
          {
             CountAThousand();
             mWorker.join();
             frame->Destroy();
          });
      return true;
   }

private:
   std::thread mWorker;
};
} // namespace

wxIMPLEMENT_APP(RacingApp);
