// The crystal's 3D view: camera, trackball, keys, menu and the paint that
// plays the crystal window's display list.
#include "gui/wxCrystal.h"

#include "foundations/Debug.h"
#include "gui/Trackball.h"
#include "gui/WXQuilDialogs.h"
#include "gui/wxQuilIds.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <cstdio>

namespace Quilmore
{
namespace
{
// One context for every view: display lists belong to a context, so a
// crystal window's list stays valid when its view is closed and opened
// again (while the crystal is refined, a reopened view shows the last
// list at once). Made with the first view, it lives to the end of the
// program.
wxGLContext& SharedCrystalGLContext(wxGLCanvas& canvas)
{
   // The canvas matters on the first call alone; later calls get the same context whatever canvas
   // they pass. The pointer is never deleted, so no destructor runs at program exit.
   static wxGLContext* const context = new wxGLContext(&canvas);
   return *context;
}

// The step of a rotation key, in normalised view coordinates.
constexpr REAL kKeyTurnStep = 0.05f;

std::string FormatLimit(REAL value)
{
   char text[32];
   // snprintf() cuts the text at 31 characters plus the terminator, so a huge value cannot overrun
   // the buffer.
   std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
   return text;
}

struct LimitPrompt
{
   const char* prompt;
   const char* title;
};

// The order is tied to the values array in AskDisplayLimits(): minimum then maximum, for x, y and
// z. An even index is a minimum and the odd index after it is the matching maximum.
const LimitPrompt kLimitPrompts[6] = {
    {"Enter the minimum x value (reduced coords)", "x min"},
    {"Enter the maximum x value (reduced coords)", "x max"},
    {"Enter the minimum y value (reduced coords)", "y min"},
    {"Enter the maximum y value (reduced coords)", "y max"},
    {"Enter the minimum z value (reduced coords)", "z min"},
    {"Enter the maximum z value (reduced coords)", "z max"},
};
} // namespace

const int* WXGLCrystalCanvas::GetGLAttributes()
{
   // A list of attributes closed by 0, in which 16 is the value for WX_GL_DEPTH_SIZE. It is static
   // because the pointer is used after the function returns.
   static const int attributes[] = {WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_DEPTH_SIZE, 16, 0};
   return attributes;
}

WXGLCrystalCanvas::WXGLCrystalCanvas(WXCrystal* wxcrystal, wxFrame* parent, wxWindowID id,
                                     const wxPoint& pos, const wxSize& size)
    : wxGLCanvas(parent, id, GetGLAttributes(), pos, size, wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS,
                 "GLCanvas"),
      mpWXCrystal(wxcrystal), mIsGLInitialized(false), mQuat{0, 0, 0, 1}, mTrackBallLastX(0),
      mTrackBallLastY(0), mProjection(mCamera.ProjectionAfterResize(0, 0)),
      mpPopUpMenu(new wxMenu("Crystal")), mLimits(DefaultDisplayBox())
{
   DebugMessage(6, "WXGLCrystalCanvas::WXGLCrystalCanvas()");
   SharedCrystalGLContext(*this);
   mpPopUpMenu->Append(ID_GLCRYSTAL_MENU_UPDATE, "&Update", "");
   mpPopUpMenu->Append(ID_GLCRYSTAL_MENU_CHANGELIMITS, "Change display &Limits", "");

   Bind(wxEVT_SIZE, &WXGLCrystalCanvas::OnSize, this);
   Bind(wxEVT_PAINT, &WXGLCrystalCanvas::OnPaint, this);
   Bind(wxEVT_ERASE_BACKGROUND, &WXGLCrystalCanvas::OnEraseBackground, this);
   // One handler takes the whole set, including plain motion and entering the window, because
   // OnMouse() must keep the last pointer position up to date even when no button is down.
   for (const wxEventTypeTag<wxMouseEvent>& type :
        {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
         wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOTION,
         wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW})
      Bind(type, &WXGLCrystalCanvas::OnMouse, this);
   Bind(wxEVT_MENU, &WXGLCrystalCanvas::OnUpdate, this, ID_GLCRYSTAL_MENU_UPDATE);
   Bind(wxEVT_MENU, &WXGLCrystalCanvas::OnChangeLimits, this, ID_GLCRYSTAL_MENU_CHANGELIMITS);
   Bind(wxEVT_KEY_DOWN, &WXGLCrystalCanvas::OnKeyDown, this);
   Bind(wxEVT_CHAR, &WXGLCrystalCanvas::OnChar, this);
   Bind(wxEVT_KEY_UP, &WXGLCrystalCanvas::OnKeyUp, this);
   Bind(wxEVT_UPDATE_UI, &WXGLCrystalCanvas::OnUpdateUI, this, ID_GLCRYSTAL_UPDATEUI);
}

WXGLCrystalCanvas::~WXGLCrystalCanvas()
{
   DebugMessage(6, "WXGLCrystalCanvas::~WXGLCrystalCanvas()");
   // The crystal window is told first, so that it stops using this view. The menu is deleted here
   // because a popup menu that is not attached to a menu bar has no other owner.
   if (mpWXCrystal != nullptr) mpWXCrystal->NotifyCrystalGLDelete();
   delete mpPopUpMenu;
}

// The visibility test comes first, since a context cannot be made current on a window that is not
// on screen. On false the callers make no OpenGL call.
bool WXGLCrystalCanvas::MakeCurrent()
{
   return IsShownOnScreen() && SetCurrent(SharedCrystalGLContext(*this));
}

// Posts an event instead of calling Refresh() directly, so that a worker thread can ask for a
// redraw too. wxPostEvent() queues a copy, and OnUpdateUI() does the refresh on the GUI thread.
void WXGLCrystalCanvas::QuilUpdate()
{
   wxUpdateUIEvent event(ID_GLCRYSTAL_UPDATEUI);
   event.SetEventObject(this);
   wxPostEvent(this, event);
}

void WXGLCrystalCanvas::OnUpdateUI(wxUpdateUIEvent&)
{
   Refresh(false);
}

// Needs the context to be current. DrawScene() calls it once for each canvas, at the first drawing
// that gets a current context, because OpenGL state cannot be set before the window is shown.
void WXGLCrystalCanvas::InitGL()
{
   DebugMessage(6, "WXGLCrystalCanvas::InitGL()");
   glEnable(GL_DEPTH_TEST);
   glEnable(GL_LIGHTING);
   const GLfloat ambient[] = {0.3f, 0.3f, 0.3f, 1.0f};
   const GLfloat diffuse[] = {0.6f, 0.6f, 0.6f, 1.0f};
   const GLfloat specular[] = {0.8f, 0.8f, 0.8f, 1.0f};
   glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
   glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
   glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
   glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 1.0f);
   glEnable(GL_LIGHT0);
   // Normals are brought back to unit length after the modelview transform, so that scaling in the
   // scene does not change the lighting.
   glEnable(GL_NORMALIZE);
   glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
   glHint(GL_POLYGON_SMOOTH_HINT, GL_FASTEST);
   TrackballRotation(mQuat, 0, 0, 0, 0);
   const wxSize size = GetClientSize();
   mProjection = mCamera.ProjectionAfterResize(size.x, size.y);
   ApplyProjection();
   // A rebuild that had to wait for a usable context can run here, as the context is current. The
   // update posted next then brings the result to the screen with a fresh paint.
   if (mpWXCrystal != nullptr) mpWXCrystal->RunPendingRebuild();
   QuilUpdate();
}

// Needs the context to be current. Without a perspective the projection stays the identity. The
// matrix mode is set back to GL_MODELVIEW because the code that follows moves and turns the scene.
void WXGLCrystalCanvas::ApplyProjection()
{
   glViewport(0, 0, mProjection.viewportWidth, mProjection.viewportHeight);
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   if (mProjection.hasPerspective)
      gluPerspective(mProjection.fieldOfViewDegrees, mProjection.aspect, mProjection.zNear,
                     mProjection.zFar);
   glMatrixMode(GL_MODELVIEW);
}

// Returns true only when a complete frame is in the back buffer, which is what OnPaint() needs to
// know before it swaps. The other exits leave the swap out, so no half-drawn frame appears.
bool WXGLCrystalCanvas::DrawScene()
{
   if (mpWXCrystal == nullptr || mpWXCrystal->IsCrystalGLDisplayListLocked()) return false;
   if (!MakeCurrent()) return false;
   if (!mIsGLInitialized)
   {
      // Set before the call, so that a drawing started from inside InitGL() would not initialise a
      // second time.
      mIsGLInitialized = true;
      InitGL();
   }
   // The views share one context: each sets its own projection.
   ApplyProjection();
   glMatrixMode(GL_MODELVIEW);
   glClearColor(0, 0, 0, 1);
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   glLoadIdentity();
   // OpenGL applies the last matrix to the vertices first: the crystal is turned about its own
   // origin and then pushed back by the camera distance. Swapping the two calls would swing it
   // around the eye.
   glTranslatef(0, 0, -mCamera.GetDistance());
   GLfloat rotation[16];
   QuaternionToMatrix(mQuat, rotation);
   glMultMatrixf(rotation);
   // A try, not a wait: if the list is in use, this frame is given up instead of blocking the GUI
   // thread. Once grabbed, the list has to be released, so no return may be put between here and
   // the release.
   if (!mpWXCrystal->TryGrabCrystalGLDisplayList()) return false;
   const unsigned int list = mpWXCrystal->GetCrystalGLDisplayListName();
   // Zero is not a valid display list name; the view then shows the cleared background.
   if (list != 0) glCallList(list);
   mpWXCrystal->ReleaseCrystalGLDisplayList();
   glFlush();
   return true;
}

void WXGLCrystalCanvas::OnPaint(wxPaintEvent&)
{
   DebugMessage(7, "WXGLCrystalCanvas::OnPaint()");
   // A paint event must always have its paint device context.
   wxPaintDC paintDC(this);
   if (DrawScene()) SwapBuffers();
}

// Left empty on purpose: DrawScene() clears the whole canvas itself, and erasing the background
// first would make it flicker.
void WXGLCrystalCanvas::OnEraseBackground(wxEraseEvent&) {}

void WXGLCrystalCanvas::OnSize(wxSizeEvent& event)
{
   const wxSize size = GetClientSize();
   mProjection = mCamera.ProjectionAfterResize(size.x, size.y);
   // The projection is stored in any case. If the context cannot be used yet, DrawScene() applies
   // the stored one later.
   if (mIsGLInitialized && MakeCurrent()) ApplyProjection();
   event.Skip();
}

// Callers change mCamera first; this turns the new camera state into a projection and asks for a
// repaint.
void WXGLCrystalCanvas::ApplyZoom()
{
   const wxSize size = GetClientSize();
   mProjection = mCamera.ProjectionAfterZoom(size.x, size.y);
   if (mIsGLInitialized && MakeCurrent()) ApplyProjection();
   Refresh(false);
}

// Takes a drag between two points in view coordinates, about -1 to 1 with y upwards. Its rotation
// is composed onto mQuat, so each turn continues from the present orientation.
void WXGLCrystalCanvas::Turn(REAL p1x, REAL p1y, REAL p2x, REAL p2y)
{
   REAL spin[4];
   TrackballRotation(spin, p1x, p1y, p2x, p2y);
   QuaternionCompose(spin, mQuat, mQuat);
   Refresh(false);
}

void WXGLCrystalCanvas::OnMouse(wxMouseEvent& event)
{
   const REAL x = event.GetX();
   const REAL y = event.GetY();
   if (event.Dragging())
   {
      const wxSize size = GetClientSize();
      const REAL w = size.x, h = size.y;
      // Pixels become view coordinates: in a window 200 wide, x = 150 gives (300 - 200) / 200.001,
      // about 0.5. The y term is reversed because pixel rows count downwards. The added 0.001
      // keeps the division defined for a window of size zero.
      if (event.LeftIsDown())
         Turn((2 * mTrackBallLastX - w) / (w + 0.001f), (h - 2 * mTrackBallLastY) / (h + 0.001f),
              (2 * x - w) / (w + 0.001f), (h - 2 * y) / (h + 0.001f));
      if (event.MiddleIsDown())
      {
         mCamera.DragZoom((mTrackBallLastX - x) / w, (mTrackBallLastY - y) / h);
         ApplyZoom();
         DebugMessage(2, "WXGLCrystalCanvas::OnMouse(): view angle "
                             << mCamera.GetViewAngle() << ", distance " << mCamera.GetDistance());
      }
   }
   if (event.ButtonDown()) SetFocus(); // so that the keys turn the crystal
   if (event.RightDown())
      GetQuilDialogs().PopupMenu(*this, *mpPopUpMenu, wxPoint(event.GetX(), event.GetY()));
   // Recorded at every mouse event, pressed or not, so that a drag starts from where the button
   // went down and each step covers the movement since the last event.
   mTrackBallLastX = x;
   mTrackBallLastY = y;
   event.Skip();
}

namespace
{
// The keys that turn the crystal: a letter (at key-down) and a digit (as a
// character, from either row of the keyboard), and where they drag the
// centre of the trackball.
struct TurnKey
{
   int letter, digit;
   REAL dx, dy;
};
// 'R' at key-down or '8' as a character drags the centre up by 0.05, and 'D' or '4' drags it to
// the left. Letters are upper case because key-down codes are.
const TurnKey kTurnKeys[] = {{'R', '8', 0, kKeyTurnStep},
                             {'C', '2', 0, -kKeyTurnStep},
                             {'D', '4', -kKeyTurnStep, 0},
                             {'F', '6', kKeyTurnStep, 0}};
} // namespace

// Letters arrive at the key-down event (in upper case). With key-down
// handled, the GUI library sends no character event, so the other keys are
// passed on: "+" arrives only as a character ("=" at key-down).
void WXGLCrystalCanvas::OnKeyDown(wxKeyEvent& event)
{
   for (const TurnKey& key : kTurnKeys)
      if (event.GetKeyCode() == key.letter)
      {
         Turn(0, 0, key.dx, key.dy);
         return;
      }
   event.Skip();
}

void WXGLCrystalCanvas::OnChar(wxKeyEvent& event)
{
   const int code = event.GetKeyCode();
   if (code == '+' || code == '-')
   {
      if (code == '+')
         mCamera.ZoomIn();
      else
         mCamera.ZoomOut();
      ApplyZoom();
      return;
   }
   for (const TurnKey& key : kTurnKeys)
      if (code == key.digit)
      {
         Turn(0, 0, key.dx, key.dy);
         return;
      }
   event.Skip();
}

void WXGLCrystalCanvas::OnKeyUp(wxKeyEvent& event)
{
   DebugMessage(2, "WXGLCrystalCanvas::OnKeyUp(): key " << event.GetKeyCode());
   event.Skip();
}

void WXGLCrystalCanvas::OnUpdate(wxCommandEvent&)
{
   DebugMessage(6, "WXGLCrystalCanvas::OnUpdate()");
   if (mpWXCrystal == nullptr) return;
   mpWXCrystal->UpdateGL(false, mLimits.xMin, mLimits.xMax, mLimits.yMin, mLimits.yMax,
                         mLimits.zMin, mLimits.zMax);
}

// Writes the answers into limits one at a time, so after a false return it may hold a mix of old
// and new values. The caller must pass a copy.
bool WXGLCrystalCanvas::AskDisplayLimits(DisplayBox& limits)
{
   REAL* const values[6] = {&limits.xMin, &limits.xMax, &limits.yMin,
                            &limits.yMax, &limits.zMin, &limits.zMax};
   for (int i = 0; i < 6; ++i)
   {
      if (!AskNumber(this, kLimitPrompts[i].prompt, kLimitPrompts[i].title, FormatLimit(*values[i]),
                     *values[i]))
         return false;
      // A range can be checked once its maximum is known: i = 1 compares entries 0 and 1, i = 3
      // entries 2 and 3. A refused range ends the questions.
      if (i % 2 == 0) continue;
      const std::string whyRefused = WhyDisplayRangeIsRefused(*values[i - 1], *values[i]);
      if (!whyRefused.empty())
      {
         ShowWhooops(this, whyRefused);
         return false;
      }
   }
   return true;
}

void WXGLCrystalCanvas::OnChangeLimits(wxCommandEvent&)
{
   DebugMessage(6, "WXGLCrystalCanvas::OnChangeLimits()");
   // Edited as a copy, so that cancelling at the fourth question leaves the present limits whole.
   DisplayBox limits = mLimits;
   if (!AskDisplayLimits(limits)) return;
   mLimits = limits;
   if (mpWXCrystal != nullptr)
      mpWXCrystal->UpdateGL(false, mLimits.xMin, mLimits.xMax, mLimits.yMin, mLimits.yMax,
                            mLimits.zMin, mLimits.zMax);
   QuilUpdate();
}
} // namespace Quilmore
