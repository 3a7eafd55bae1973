// The GUI library runs once around all the tests of app/, with the
// program's own application object (whose OnInit the tests call).
#include "app/MyApp.h"

#include "support/WxTestMain.h"

int main(int argc, char** argv)
{
   return QuilmoreTest::RunGuiTests<Quilmore::MyApp>(argc, argv);
}
