#ifndef QUILMORE_GUI_WXPOWDERPATTERN_H
#define QUILMORE_GUI_WXPOWDERPATTERN_H

#include <atomic>
#include <string>

#include "gui/wxPowderPatternGraph.h"
#include "gui/wxRefinableObj.h"

class wxFrame;

namespace Quilmore
{
class PowderPattern;
class WXRadiation;

// The window of a powder pattern: its radiation, its 2theta corrections and
// resolution limit, the windows of its components, and the menus that
// import or simulate data, save them as text, add components, set the
// radiation, fit the scale factors, exclude 2theta regions and open the
// graph.
//
// Every refresh (QuilUpdate, also by the worker of a run at a new best
// configuration) computes the calculated pattern when the graph is open and
// hands both curves to the window's copy; the graph takes them on the GUI
// thread.
class WXPowderPattern : public WXRefinableObj
{
public:
   WXPowderPattern(wxWindow* parent, PowderPattern* pattern);
   // Closes the graph.
   ~WXPowderPattern() override;

   void QuilUpdate() override;
   void UpdateUI() override;

   void OnMenuAddCompBackgd(wxCommandEvent& event);
   void OnMenuAddCompCrystal(wxCommandEvent& event);
   void OnMenuShowGraph(wxCommandEvent& event);
   void OnMenuSaveText(wxCommandEvent& event);
   void OnMenuSimulate(wxCommandEvent& event);
   void OnMenuImport(wxCommandEvent& event);
   void OnMenuFitScaleForR(wxCommandEvent& event);
   void OnMenuFitScaleForRw(wxCommandEvent& event);
   void OnMenuSetWavelength(wxCommandEvent& event);
   void OnMenuAdd2ThetaExclude(wxCommandEvent& event);

   PowderPattern& GetPowderPattern() const { return *mpPowderPattern; }
   // Called by the graph when it dies.
   void NotifyDeleteGraph();
   // The graph, or null while none is open; and its frame.
   WXPowderPatternGraph* GetGraph() const { return mpGraph; }
   wxFrame* GetGraphFrame() const { return mpGraphFrame; }
   WXRadiation* GetRadiationWindow() const { return mpRadiationWindow; }
   WXQuilObj* GetComponentRegistryWindow() const { return mpComponentRegistryWindow; }
   const std::vector<WXFieldRefPar*>& GetTwoThetaCorrectionFields() const
   {
      return mTwoThetaCorrectionFields;
   }

private:
   void AddMenus();
   void AddFields();
   // The curves into the window's copy, and to the graph (on the GUI
   // thread at once; from another thread one hand-over pending at a time).
   void HandCurvesToGraph();
   void ShowCurvesInGraph();
   void CloseGraph();
   // A command that computes the pattern on the GUI thread waits while a
   // run moves the pattern or one of its crystals: true, with a message.
   bool RefuseWhileItsObjectsMove(const std::string& command);
   void FitScale(void (PowderPattern::*fit)(), const std::string& command);

   PowderPattern* mpPowderPattern;
   WXRadiation* mpRadiationWindow;
   WXQuilObj* mpComponentRegistryWindow;
   std::vector<WXFieldRefPar*> mTwoThetaCorrectionFields;
   wxFrame* mpGraphFrame;
   WXPowderPatternGraph* mpGraph;
   // Whether a graph is open, for the worker (which never reads mpGraph).
   std::atomic<bool> mIsGraphOpen;
   std::atomic<bool> mIsCurveHandOverPending;
   PowderPatternCurveStore mCurves;
};
} // namespace Quilmore

#endif
