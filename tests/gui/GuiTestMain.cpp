// The GUI library runs once around all the tests of gui/, with an
// application that, like the program's, is the peers' dispatcher and shows
// an error that stopped a command.
#include "gui/WXPeerDispatcher.h"
#include "gui/WXQuilErrorReport.h"

#include "support/WxTestMain.h"

namespace
{
class GuiTestApp : public wxApp
{
public:
   GuiTestApp() { Quilmore::WXPeerDispatcher::AttachTo(this); }
   ~GuiTestApp() override { Quilmore::WXPeerDispatcher::AttachTo(nullptr); }
   bool OnInit() override { return true; }
   bool OnExceptionInMainLoop() override
   {
      Quilmore::ShowCurrentException(nullptr);
      return true;
   }
};
} // namespace

int main(int argc, char** argv)
{
   return QuilmoreTest::RunGuiTests<GuiTestApp>(argc, argv);
}
