#ifndef QUILMORE_GUI_WXCRYSTAL_H
#define QUILMORE_GUI_WXCRYSTAL_H

// The window of a crystal (WXCrystal: cell, space group, atom types and
// scatterers, and the commands that build the structure) and its live 3D
// view (WXGLCrystalCanvas, in a frame of its own).
//
// The crystal's drawing is one OpenGL display list that the crystal window
// owns and compiles on the GUI thread only; every paint of the view plays
// it. When an optimisation's worker has moved the crystal, it asks the GUI
// thread to compile the list and waits for that rebuild, at most
// kWorkerRebuildTimeLimit for the GUI thread to take the request; it never
// touches the view.

#include <atomic>
#include <chrono>
#include <string>

#include <wx/glcanvas.h>

#include "gui/CrystalViewCamera.h"
#include "gui/GLRebuildRequest.h"
#include "gui/wxRefinableObj.h"
#include "gui/wxScatterer.h"
#include "model/GLDrawing.h"

class wxBoxSizer;
class wxCloseEvent;
class wxFrame;
class wxMenu;

namespace Quilmore
{
class Crystal;
class QuilRegistryPeer;
class Scatterer;
class ScatteringPower;
class WXGLCrystalCanvas;

class WXCrystal : public WXRefinableObj
{
public:
   WXCrystal(wxWindow* parent, Crystal* crystal);
   // Closes the 3D view and frees the workers that wait for a rebuild.
   ~WXCrystal() override;

   // The fields take the crystal's values and the display list is rebuilt
   // (any thread): on the GUI thread at once, from another thread by the
   // GUI thread while the caller waits.
   void QuilUpdate() override;
   void UpdateUI() override;
   bool OnChangeName(int id) override;

   // Rebuilds the display list for the box (cell fractions). Nothing is
   // drawn without an open view. On the GUI thread while the crystal is
   // being refined, the view only repaints the last list: the worker moves
   // the crystal meanwhile. From another thread, see QuilUpdate (the box
   // is then the view's own).
   void UpdateGL(bool onlyIndependentAtoms, REAL xMin, REAL xMax, REAL yMin, REAL yMax, REAL zMin,
                 REAL zMax);

   // The busy flag of the display list, taken by exchange: true when this
   // caller took it (and must release it), false when it was busy.
   bool TryGrabCrystalGLDisplayList();
   void ReleaseCrystalGLDisplayList();
   bool IsCrystalGLDisplayListLocked() const;
   // 0 until the first compilation, then the same for the window's life.
   unsigned int GetCrystalGLDisplayListName() const { return mCrystalGLDisplayList; }

   // The 3D view, null when none is open.
   WXGLCrystalCanvas* GetCrystalGL() const { return mpCrystalGL; }
   // Called by the view when it closes or dies.
   void NotifyCrystalGLDelete();
   // Called by the view at its first paint: a rebuild asked before the view
   // could draw runs now, unless the crystal is being refined.
   void RunPendingRebuild();

   // What the compilations did, for those who watch them: how many, with
   // which box, and how many ran off the GUI thread (none should).
   long GetNbCrystalGLCompilations() const { return mNbCompilations.load(); }
   long GetNbCrystalGLCompilationsOffGuiThread() const { return mNbCompilationsOffGuiThread; }
   const DisplayBox& GetLastCompiledBox() const { return mLastCompiledBox; }
   // Workers waiting for the GUI thread to take their rebuild.
   long GetNbWaitingGLRebuildRequests() const { return mRebuildRequests.GetNbWaiting(); }

   // How long a worker waits for the GUI thread to take its request; then
   // it goes on without a picture.
   static constexpr std::chrono::milliseconds kWorkerRebuildTimeLimit{2000};

   // Menu commands of the "File", "Parameters" and "Display" menus.
   void OnMenuSaveText(wxCommandEvent& event);
   void OnMenuSaveCIF(wxCommandEvent& event);
   void OnMenuCrystalGL(wxCommandEvent& event);
   // The "Scatterers" menu and "Add Antibump distance".
   void OnMenuAddScattPowAtom(wxCommandEvent& event);
   void OnButtonRemoveScattPow(wxCommandEvent& event);
   void OnMenuAddScatterer(wxCommandEvent& event);
   void OnButtonRemoveScatterer(wxCommandEvent& event);
   void OnMenuDuplicateScatterer(wxCommandEvent& event);
   void OnMenuAddAntiBumpDist(wxCommandEvent& event);

   Crystal& GetCrystal() const { return *mpCrystal; }
   // a, b, c, alpha, beta, gamma (i = 0 to 5).
   WXFieldRefPar* GetLatticeField(int i) const { return mLatticeFields.GetFields().at(i); }
   WXFieldName* GetSpaceGroupField() const { return mpFieldSpacegroup; }
   WXQuilObj* GetScatteringPowerRegistryWindow() const { return mpWXScatteringPowerRegistry; }
   WXQuilObj* GetScattererRegistryWindow() const { return mpWXScattererRegistry; }

protected:
   bool AreParameterFieldsCurrent() const override;
   void RebuildParameterFields() override;

private:
   void AddMenus();
   WXQuilObj* AddRegistryWindow(QuilRegistryPeer* window);
   void ChangeSpaceGroup();
   // The file chosen with wildcard receives what write writes; a file that
   // cannot be written is reported.
   template <class Write> void SaveAsText(const char* wildcard, Write write);

   // Display list.
   void RebuildOnGuiThread(bool onlyIndependentAtoms, const DisplayBox& box);
   void AskGuiThreadToRebuild();
   void ServeRebuildRequest(GLRebuildRequest& request);
   void CompileDisplayList(bool onlyIndependentAtoms, const DisplayBox& box);
   void RecordCompilation(const DisplayBox& box);
   void OnCloseCrystalGL(wxCloseEvent& event);
   void CloseCrystalGL();

   // Scatterer commands.
   Scatterer* NewScatterer(int menuId);
   Scatterer* NewPolyhedron(int menuId);
   ScatteringPower* ChooseScatteringPower(const std::string& message);
   Scatterer* ChooseScatterer(const std::string& message);
   // The names of the scatterers that use the power, comma-separated.
   std::string ScatterersUsing(const ScatteringPower& power) const;

   Crystal* mpCrystal;
   wxBoxSizer* mpLatticeSizer;
   WXRefParFieldRow mLatticeFields;
   WXFieldName* mpFieldSpacegroup;
   WXQuilObj* mpWXScatteringPowerRegistry;
   WXQuilObj* mpWXScattererRegistry;

   unsigned int mCrystalGLDisplayList;
   std::atomic<bool> mCrystalGLListIsLocked;
   WXGLCrystalCanvas* mpCrystalGL;
   // Whether a view is open, for the worker (which never reads mpCrystalGL).
   std::atomic<bool> mIsCrystalGLOpen;
   GLRebuildRequestList mRebuildRequests;
   // A rebuild asked before the view could draw (GUI thread).
   bool mHasPendingRebuild;
   bool mPendingOnlyIndependentAtoms;
   DisplayBox mPendingBox;

   std::atomic<long> mNbCompilations;
   long mNbCompilationsOffGuiThread;
   DisplayBox mLastCompiledBox;
};

// The 3D view of one crystal. The left button turns the crystal (a virtual
// trackball), the middle one zooms; the keys "8", "2", "4", "6" (or "R",
// "C", "D", "F") turn it up, down, left and right, "+" and "-" move the
// camera nearer and farther; the right button opens the menu "Crystal".
class WXGLCrystalCanvas : public wxGLCanvas
{
public:
   WXGLCrystalCanvas(WXCrystal* wxcrystal, wxFrame* parent, wxWindowID id, const wxPoint& pos,
                     const wxSize& size);
   // Tells the crystal window.
   ~WXGLCrystalCanvas() override;

   // RGBA, double buffer, 16-bit depth.
   static const int* GetGLAttributes();

   // Makes the context of the views current on this one; false until the
   // view is shown on the screen.
   bool MakeCurrent();
   // Asks for a repaint (posts the view's update-UI event).
   void QuilUpdate();
   // Clears, places the camera and plays the crystal's list into the back
   // buffer; false, with nothing drawn, when the list is busy or the view
   // cannot draw yet. A paint then swaps the buffers.
   bool DrawScene();
   // The crystal window is going away: the view no longer calls it.
   void ForgetCrystalWindow() { mpWXCrystal = nullptr; }

   const CrystalViewCamera& GetCamera() const { return mCamera; }
   const REAL* GetRotation() const { return mQuat; }
   const DisplayBox& GetDisplayLimits() const { return mLimits; }
   wxMenu* GetPopupMenu() const { return mpPopUpMenu; }

   void OnPaint(wxPaintEvent& event);
   void OnSize(wxSizeEvent& event);
   void OnEraseBackground(wxEraseEvent& event);
   void OnMouse(wxMouseEvent& event);
   void OnKeyDown(wxKeyEvent& event);
   void OnChar(wxKeyEvent& event);
   void OnKeyUp(wxKeyEvent& event);
   void OnUpdate(wxCommandEvent& event);
   void OnChangeLimits(wxCommandEvent& event);
   void OnUpdateUI(wxUpdateUIEvent& event);

private:
   void InitGL();
   void ApplyProjection();
   // Drags the trackball from p1 to p2 (normalised view coordinates).
   void Turn(REAL p1x, REAL p1y, REAL p2x, REAL p2y);
   void ApplyZoom();
   // Asks the six limits in turn; false when cancelled or refused.
   bool AskDisplayLimits(DisplayBox& limits);

   WXCrystal* mpWXCrystal;
   bool mIsGLInitialized;
   REAL mQuat[4];
   REAL mTrackBallLastX, mTrackBallLastY;
   CrystalViewCamera mCamera;
   ViewProjection mProjection;
   wxMenu* mpPopUpMenu;
   DisplayBox mLimits;
};
} // namespace Quilmore

#endif
