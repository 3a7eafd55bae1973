#ifndef KEM_APP_MYAPP_H
#define KEM_APP_MYAPP_H

#include <wx/app.h>

#include "gui/WXQuilPeerFactory.h"

namespace Quilmore
{
// The application: it starts the GUI (OnInit), receives what other threads
// ask of the windows (it is the peers' dispatcher), and shows an error that
// stopped a command instead of ending the program.
class MyApp : public wxApp
{
public:
   MyApp();
   ~MyApp() override;
   // Numeric locale "C", the peer factory, the main window, then the
   // inform-user hook on the main window's status bar.
   bool OnInit() override;
   // Shows the error being handled and goes on with the event loop.
   bool OnExceptionInMainLoop() override;

private:
   WXQuilPeerFactory mPeerFactory;
};
} // namespace Quilmore

#endif
