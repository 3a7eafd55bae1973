// The kem program: the GUI library creates the application and runs it.
#include "app/MyApp.h"

wxIMPLEMENT_APP(Quilmore::MyApp);
