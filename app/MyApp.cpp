#include "app/MyApp.h"

#include "app/WXQuilMainFrame.h"
#include "foundations/Debug.h"
#include "gui/WXPeerDispatcher.h"
#include "gui/WXQuilErrorReport.h"
#include "gui/WXStringConversion.h"

#include <clocale>

namespace Quilmore
{
namespace
{
// A failed assertion of the GUI library is a line on the console; the
// program goes on.
void WriteAssertionToConsole(const wxString& file, int line, const wxString& function,
                             const wxString& condition, const wxString& message)
{
   WriteConsoleLine("GUI library assertion failed in " + FromWXString(function) + " (" +
                    FromWXString(file) + ":" + std::to_string(line) +
                    "): " + FromWXString(condition) + " " + FromWXString(message));
}
} // namespace

MyApp::MyApp()
{
   wxSetAssertHandler(&WriteAssertionToConsole);
   WXPeerDispatcher::AttachTo(this);
}

MyApp::~MyApp()
{
   WXPeerDispatcher::AttachTo(nullptr);
   mPeerFactory.Remove();
}

bool MyApp::OnInit()
{
   // Numbers are read and written with a point, whatever the user's locale.
   std::setlocale(LC_NUMERIC, "C");
   mPeerFactory.Install();
   gpMainFrame = new WXQuilMainFrame("KEM: Moravane v1.2", wxPoint(50, 50), wxSize(550, 400));
   gInformUser = &InformUserToStatusBar;
   return true;
}

bool MyApp::OnExceptionInMainLoop()
{
   ShowCurrentException(gpMainFrame);
   return true;
}
} // namespace Quilmore
