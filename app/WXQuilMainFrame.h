#ifndef KEM_APP_WXQUILMAINFRAME_H
#define KEM_APP_WXQUILMAINFRAME_H

#include <wx/frame.h>

#include <string>

class wxCloseEvent;
class wxCommandEvent;
class wxNotebook;
class wxUpdateUIEvent;

namespace Quilmore
{
class Crystal;
class Scatterer;

// The main window's own command ids (apart from the object windows' ids).
enum
{
   ID_MENU_FILE_QUIT = 0,
   ID_MENU_HELP_ABOUT = 1,
   ID_MENU_HELP_TOGGLETOOLTIP = 2,
   ID_MENU_FILE_LOAD = 3,
   ID_MENU_FILE_SAVE = 5,
   ID_MENU_OBJECT_NEW_CRYSTAL = 6,
   ID_MENU_OBJECT_NEW_POWDERPATTERN = 7,
   ID_MENU_OBJECT_NEW_SINGLECRYSTALDATA = 8,
   ID_MENU_OBJECT_NEW_MONTECARLO = 9,
   // Debug level n: ID_MENU_DEBUG_LEVEL0 + n, n from 0 to 10.
   ID_MENU_DEBUG_LEVEL0 = 11,
   ID_MENU_DEBUG_TEST1 = 22,
   ID_MENU_DEBUG_TEST2 = 23,
   ID_MENU_DEBUG_TEST3 = 24
};

// The main window: the menus (files, new top-level objects, debug level and
// tests, help), the status bar, and a notebook with one page per registry of
// top-level objects, each page holding that registry's window.
//
// Its death ends the GUI side of the model: the inform-user hook goes back
// to the console and the model makes no more windows.
class WXQuilMainFrame : public wxFrame
{
public:
   // Builds and shows the window, then shows the About box (modal).
   WXQuilMainFrame(const wxString& title, const wxPoint& position, const wxSize& size);
   ~WXQuilMainFrame() override;

   void OnQuit(wxCommandEvent& event);
   // Stops the runs and saves their best configurations first.
   void OnClose(wxCloseEvent& event);
   void OnAbout(wxCommandEvent& event);
   void OnToggleTooltips(wxCommandEvent& event);
   void OnLoad(wxCommandEvent& event);
   void OnSave(wxCommandEvent& event);
   void OnAddCrystal(wxCommandEvent& event);
   void OnAddPowderPattern(wxCommandEvent& event);
   void OnAddDiffractionDataSingleCrystal(wxCommandEvent& event);
   void OnAddMonteCarloObj(wxCommandEvent& event);
   void OnDebugLevel(wxCommandEvent& event);
   void OnDebugTest(wxCommandEvent& event);
   void OnUpdateUI(wxUpdateUIEvent& event);

   wxNotebook* GetNotebook() const { return mpNotebook; }

   // The About box's text, line by line.
   static std::string AboutText();

private:
   void BuildMenus();
   void BuildPages();
   void BindCommands();
   // The single-crystal data set of a crystal chosen by the user.
   void CreateSingleCrystalData(Crystal& crystal);
   // Saves the first scatterer's values into one of the debug tests' sets,
   // made at its first use.
   void SaveDebugSet(Scatterer& scatterer, long& setIndex);
   void RunDebugTestMove(Scatterer& scatterer, Crystal& crystal);
   void RunDebugTestRestore(Scatterer& scatterer, Crystal& crystal, long setIndex);

   wxNotebook* mpNotebook;
};

// The main window while it lives, else null.
extern WXQuilMainFrame* gpMainFrame;
// Whether tool tips are enabled (Help menu); true at start.
extern bool gTooltipsEnabled;

// The inform-user hook of the GUI: the text goes to field 0 of the main
// window's status bar, on the GUI thread (a copy is posted from another
// thread). Without a main window, the text is dropped.
void InformUserToStatusBar(const std::string& message);
} // namespace Quilmore

#endif
