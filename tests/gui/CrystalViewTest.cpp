// The 3D view of a crystal, read back in pixels (llvmpipe under Xvfb), as
// the mouse and the keys turn it and zoom it.
#include "gui/Trackball.h"
#include "gui/wxCrystal.h"

#include "CrystalWindowTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <cmath>

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
class CrystalViewTest : public TwoAtomViewTest
{
protected:
   // A key press as the GUI library delivers it: the key-down event, then,
   // unless it was handled, the character.
   void PressKey(int keyDownCode, int character)
   {
      wxKeyEvent down(wxEVT_KEY_DOWN);
      down.m_keyCode = keyDownCode;
      down.SetEventObject(view);
      view->HandleWindowEvent(down);
      if (!down.GetSkipped()) return;
      wxKeyEvent typed(wxEVT_CHAR);
      typed.m_keyCode = character;
      typed.m_uniChar = character;
      typed.SetEventObject(view);
      view->HandleWindowEvent(typed);
   }

   void Mouse(wxEventType type, int x, int y, bool leftDown = false, bool middleDown = false)
   {
      wxMouseEvent event(type);
      event.m_x = x;
      event.m_y = y;
      event.m_leftDown = leftDown;
      event.m_middleDown = middleDown;
      event.SetEventObject(view);
      view->HandleWindowEvent(event);
   }

   // The angle (radians) between the points of the trackball's ball under
   // two pointer positions (pixels), the ball of radius 0.8 over the view
   // scaled to -1..1 across its width and height, y up.
   double BallAngle(double x1, double y1, double x2, double y2) const
   {
      const wxSize size = view->GetClientSize();
      const double w = size.x, h = size.y;
      auto onBall = [&](double x, double y, double* v)
      {
         v[0] = (2 * x - w) / (w + 0.001);
         v[1] = (h - 2 * y) / (h + 0.001);
         v[2] = std::sqrt(0.64 - v[0] * v[0] - v[1] * v[1]);
      };
      double v1[3], v2[3];
      onBall(x1, y1, v1);
      onBall(x2, y2, v2);
      return std::acos((v1[0] * v2[0] + v1[1] * v2[1] + v1[2] * v2[2]) / 0.64);
   }

   // A turn to the right by phi about the view's vertical axis brings the
   // front of the crystal to the right: (X, Y, Z) goes to
   // (X cos phi + Z sin phi, Y, -X sin phi + Z cos phi). The green atom is
   // at (3, 3, 0) from the centre, the centre 60 A in front of the eye.
   void ExpectGreenTurnedRightBy(double phi)
   {
      ExpectGreenAt(3 * std::cos(phi), 3, -60 - 3 * std::sin(phi));
   }
};
} // namespace

TEST_F(CrystalViewTest, AFreshViewShowsTheCrystalWhereTheCameraPutsIt)
{
   EXPECT_EQ(view->GetCamera().GetDistance(), 60);
   EXPECT_EQ(view->GetCamera().GetViewAngle(), 15);
   const REAL* rotation = view->GetRotation();
   EXPECT_TRUE(rotation[0] == 0 && rotation[1] == 0 && rotation[2] == 0 && rotation[3] == 1);
   EXPECT_FLOAT_EQ(view->GetDisplayLimits().xMin, -0.1f);
   EXPECT_FLOAT_EQ(view->GetDisplayLimits().zMax, 1.1f);
   EXPECT_EQ(view->GetName(), "GLCanvas");

   const ViewImage image = DrawAndRead(*view);
   const Centroid red = CentroidOf(image, IsRed);
   ASSERT_GT(red.nbPixels, 50);
   EXPECT_NEAR(red.x, image.width / 2.0, 3);
   EXPECT_NEAR(red.y, image.height / 2.0, 3);
   ExpectGreenAt(3, 3, -60);
   EXPECT_FALSE(IsRed(image.At(2, 2)) || IsGreen(image.At(2, 2))) << "a black background";
}

TEST_F(CrystalViewTest, TwentyFivePressesOfSixTurnTheCrystalRightByAboutNinetyDegrees)
{
   for (int press = 0; press < 25; ++press)
      PressKey('6', '6');
   const REAL* rotation = view->GetRotation();
   // One press drags the ball's centre 0.05 to the right.
   const double perPress = 2 * std::asin(std::hypot(0.05, 0.8 - std::sqrt(0.64 - 0.0025)) / 1.6);
   EXPECT_NEAR(2 * std::acos(double(rotation[3])), 25 * perPress, 1e-4);
   ExpectGreenTurnedRightBy(25 * perPress);
}

TEST_F(CrystalViewTest, TheLettersTurnAtKeyDownAndTheOtherKeysAtTheirCharacter)
{
   // "F" is handled at key-down: no character follows, one step only.
   PressKey('F', 'f');
   const double oneStep = 2 * std::acos(double(view->GetRotation()[3]));
   EXPECT_GT(oneStep, 0.06);
   EXPECT_LT(oneStep, 0.07);
   // "D" turns back; "+" arrives at key-down as "=" and is skipped there.
   PressKey('D', 'd');
   EXPECT_NEAR(view->GetRotation()[3], 1, 1e-6);
   for (int press = 0; press < 3; ++press)
      PressKey('=', '+');
   EXPECT_NEAR(view->GetCamera().GetDistance(), 60 * 0.95 * 0.95 * 0.95, 1e-4);
   PressKey('-', '-');
   EXPECT_NEAR(view->GetCamera().GetDistance(), 60 * 0.95 * 0.95 * 0.95 * 1.05, 1e-4);
   // A key the view does not know changes nothing.
   PressKey('X', 'x');
   EXPECT_NEAR(view->GetRotation()[3], 1, 1e-6);
}

TEST_F(CrystalViewTest, PlusThreeTimesBringsTheCameraNearer)
{
   for (int press = 0; press < 3; ++press)
      PressKey('=', '+');
   const double distance = 60 * 0.95 * 0.95 * 0.95;
   EXPECT_NEAR(view->GetCamera().GetDistance(), distance, 1e-4);
   ExpectGreenAt(3, 3, -distance);
}

TEST_F(CrystalViewTest, ALeftDragTurnsTheCrystalUnderThePointer)
{
   const wxSize size = view->GetClientSize();
   const int x0 = size.x / 2, y0 = size.y / 2;
   Mouse(wxEVT_LEFT_DOWN, x0, y0, true);
   for (int x = x0 + 10; x <= x0 + 60; x += 10)
      Mouse(wxEVT_MOTION, x, y0, true);
   Mouse(wxEVT_LEFT_UP, x0 + 60, y0);
   // Along a great circle of the ball, the steps add up to one turn.
   ExpectGreenTurnedRightBy(BallAngle(x0, y0, x0 + 60, y0));
}

TEST_F(CrystalViewTest, AMiddleDragOfMoreThanTheViewsWidthKeepsTheCameraInFront)
{
   const wxSize size = view->GetClientSize();
   Mouse(wxEVT_MIDDLE_DOWN, 0, 0, false, true);
   Mouse(wxEVT_MOTION, 3 * size.x, 0, false, true); // dx = -3
   Mouse(wxEVT_MOTION, 0, 5 * size.y, false, true); // dy = -5
   EXPECT_GE(view->GetCamera().GetDistance(), 1);
   EXPECT_TRUE(std::isfinite(view->GetCamera().GetDistance()));
   EXPECT_GT(view->GetCamera().GetViewAngle(), 0);
   EXPECT_LT(view->GetCamera().GetViewAngle(), 180);
   EXPECT_TRUE(view->DrawScene());
}

TEST_F(CrystalViewTest, AReopenedViewDrawsAgain)
{
   const unsigned int list = window->GetCrystalGLDisplayListName();
   EXPECT_NE(list, 0u);
   CloseView(*window);
   view = &OpenView(*window);
   EXPECT_EQ(window->GetCrystalGLDisplayListName(), list) << "one list for the window's life";
   EXPECT_EQ(view->GetCamera().GetDistance(), 60) << "a new view starts afresh";
   const ViewImage image = DrawAndRead(*view);
   const Centroid red = CentroidOf(image, IsRed);
   ASSERT_GT(red.nbPixels, 50);
   EXPECT_NEAR(red.x, image.width / 2.0, 3);
}

TEST_F(CrystalViewTest, APaintWhileTheListIsBusyDrawsNothing)
{
   // Blue in the back buffer, then the list held as a rebuild holds it.
   ASSERT_TRUE(view->MakeCurrent());
   glClearColor(0, 0, 1, 1);
   glClear(GL_COLOR_BUFFER_BIT);
   ASSERT_TRUE(window->TryGrabCrystalGLDisplayList());
   EXPECT_FALSE(window->TryGrabCrystalGLDisplayList()) << "taken by exchange";
   EXPECT_FALSE(view->DrawScene());
   view->Refresh(false);
   view->Update(); // a real paint
   ASSERT_TRUE(view->MakeCurrent());
   unsigned char pixel[3];
   glReadBuffer(GL_BACK);
   glReadPixels(2, 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, pixel);
   EXPECT_EQ(pixel[2], 255) << "nothing was drawn over the blue";
   window->ReleaseCrystalGLDisplayList();
   const ViewImage image = DrawAndRead(*view);
   EXPECT_EQ(image.At(2, 2)[2], 0) << "the next paint draws";
   EXPECT_GT(CentroidOf(image, IsRed).nbPixels, 50);
}

TEST_F(CrystalViewTest, UpdateRebuildsWithTheNewPositionAndMovingTheAtomAloneChangesNothing)
{
   greenAtom->SetX(0.2f);    // 3 A left of the centre
   ExpectGreenAt(3, 3, -60); // the list still holds the old drawing
   ScriptedDialogs dialogs;
   dialogs.ChooseMenuItem(ID_GLCRYSTAL_MENU_UPDATE);
   Mouse(wxEVT_RIGHT_DOWN, 10, 10);
   ASSERT_EQ(dialogs.shown.size(), 1u);
   EXPECT_EQ(dialogs.shown[0].caption, "Crystal");
   EXPECT_EQ(dialogs.shown[0].choices,
             (std::vector<std::string>{"Update", "Change display Limits"}));
   ExpectGreenAt(-3, 3, -60);
}

TEST_F(CrystalViewTest, TheRightButtonOpensTheMenuOnlyWhenPressed)
{
   ScriptedDialogs noMenu; // a drag with the right button held opens nothing
   Mouse(wxEVT_MOTION, 20, 20);
   wxMouseEvent drag(wxEVT_MOTION);
   drag.m_rightDown = true;
   view->HandleWindowEvent(drag);
   Mouse(wxEVT_RIGHT_UP, 20, 20);
   EXPECT_TRUE(noMenu.shown.empty());
}

TEST_F(CrystalViewTest, ChangedLimitsRedrawTheBoxTheyDescribe)
{
   // x from 0.6 to 1.1: the red atom at x = 0.5 leaves the box, and the box
   // centre moves to x = 0.85 (3.5 A right of the cell's centre).
   ScriptedDialogs dialogs;
   dialogs.ChooseMenuItem(ID_GLCRYSTAL_MENU_CHANGELIMITS);
   for (const char* typed : {"0.6", "1.1", "-0.1", "1.1", "-0.1", "1.1"})
      dialogs.AnswerText(typed);
   Mouse(wxEVT_RIGHT_DOWN, 10, 10);
   ASSERT_EQ(dialogs.shown.size(), 7u);
   const char* const titles[6] = {"x min", "x max", "y min", "y max", "z min", "z max"};
   for (int i = 0; i < 6; ++i)
      EXPECT_EQ(dialogs.shown[i + 1].caption, titles[i]);
   EXPECT_EQ(dialogs.shown[1].message, "Enter the minimum x value (reduced coords)");
   EXPECT_EQ(dialogs.shown[6].message, "Enter the maximum z value (reduced coords)");
   EXPECT_EQ(dialogs.shown[1].choices[0], "-0.100000") << "the current value, \"%f\"";
   EXPECT_FLOAT_EQ(window->GetLastCompiledBox().xMin, 0.6f);
   EXPECT_FLOAT_EQ(view->GetDisplayLimits().xMin, 0.6f);
   const ViewImage image = DrawAndRead(*view);
   EXPECT_EQ(CentroidOf(image, IsRed).nbPixels, 0);
   ExpectGreenAt(8 - 8.5, 3, -60);
   // A later change of the model keeps the box the user chose.
   crystal.UpdateDisplay();
   EXPECT_FLOAT_EQ(window->GetLastCompiledBox().xMin, 0.6f);
   ExpectGreenAt(8 - 8.5, 3, -60);
}

TEST_F(CrystalViewTest, RefusedLimitsKeepAllSixOldOnes)
{
   struct Case
   {
      const char* what;
      std::vector<const char*> answers; // a null entry cancels
      const char* message;              // of the "Whooops" box, or null
   };
   const Case cases[] = {
       {"max = min", {"0.2", "0.2"}, "max <= min !!!"},
       {"max < min in z", {"0", "1", "0", "1", "0.5", "0.1"}, "max <= min !!!"},
       {"cancel in the fifth", {"0", "1", "0", "1", nullptr}, nullptr},
       {"twenty cells", {"-10", "10"}, "at most 10 cells"},
       {"not a finite number", {"nan"}, nullptr},
   };
   const long compiledBefore = window->GetNbCrystalGLCompilations();
   for (const Case& refused : cases)
   {
      SCOPED_TRACE(refused.what);
      ScriptedDialogs dialogs;
      dialogs.ChooseMenuItem(ID_GLCRYSTAL_MENU_CHANGELIMITS);
      for (const char* answer : refused.answers)
         if (answer == nullptr)
            dialogs.CancelText();
         else
            dialogs.AnswerText(answer);
      if (refused.message != nullptr) dialogs.AcknowledgeMessage();
      Mouse(wxEVT_RIGHT_DOWN, 10, 10);
      if (refused.message != nullptr)
      {
         EXPECT_EQ(dialogs.shown.back().caption, "Whooops");
         EXPECT_NE(dialogs.shown.back().message.find(refused.message), std::string::npos);
      }
      const DisplayBox& limits = view->GetDisplayLimits();
      EXPECT_FLOAT_EQ(limits.xMin, -0.1f);
      EXPECT_FLOAT_EQ(limits.xMax, 1.1f);
      EXPECT_FLOAT_EQ(limits.yMin, -0.1f);
      EXPECT_FLOAT_EQ(limits.yMax, 1.1f);
      EXPECT_FLOAT_EQ(limits.zMin, -0.1f);
      EXPECT_FLOAT_EQ(limits.zMax, 1.1f);
   }
   EXPECT_EQ(window->GetNbCrystalGLCompilations(), compiledBefore) << "nothing was rebuilt";
}

TEST_F(CrystalViewTest, WhileTheCrystalIsRefinedTheWindowOnlyRepaintsTheLastList)
{
   crystal.BeginOptimization();
   const long compiledBefore = window->GetNbCrystalGLCompilations();
   greenAtom->SetX(0.2f);
   window->QuilUpdate(); // on the GUI thread: the worker may be moving the crystal
   {
      ScriptedDialogs dialogs;
      dialogs.ChooseMenuItem(ID_GLCRYSTAL_MENU_CHANGELIMITS);
      for (const char* typed : {"-0.2", "1.2", "-0.1", "1.1", "-0.1", "1.1"})
         dialogs.AnswerText(typed);
      Mouse(wxEVT_RIGHT_DOWN, 10, 10);
   }
   EXPECT_EQ(window->GetNbCrystalGLCompilations(), compiledBefore);
   EXPECT_FLOAT_EQ(view->GetDisplayLimits().xMin, -0.2f) << "the new limits are kept";
   ExpectGreenAt(3, 3, -60);
   // A reopened view shows the last list at once.
   CloseView(*window);
   PostMenu(*window, ID_CRYSTAL_MENU_DISPLAY_3DVIEW);
   view = window->GetCrystalGL();
   ASSERT_TRUE(PumpUntil([&] { return view->MakeCurrent(); }));
   EXPECT_EQ(window->GetNbCrystalGLCompilations(), compiledBefore);
   ExpectGreenAt(3, 3, -60);
   crystal.EndOptimization(); // refreshes the window: now it draws the atom moved
   EXPECT_GT(window->GetNbCrystalGLCompilations(), compiledBefore);
   ExpectGreenAt(-3, 3, -60);
}

TEST_F(CrystalViewTest, RealKeysTurnAndZoomTheViewOnTheScreen)
{
   wxWindow* frame = view->GetParent();
   frame->Raise();
   view->SetFocus();
   ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == view; }));
   wxUIActionSimulator keyboard;
   keyboard.Text("+++");
   ASSERT_TRUE(
       PumpUntil([&] { return std::fabs(view->GetCamera().GetDistance() - 51.4425f) < 1e-3; }))
       << "distance " << view->GetCamera().GetDistance();
   keyboard.Text("f6");
   ASSERT_TRUE(PumpUntil([&] { return view->GetRotation()[3] < 0.9994f; }));
   PumpUntil([] { return false; }, std::chrono::milliseconds(100));
   // Two steps to the right, one action per press.
   const double perPress = 2 * std::asin(std::hypot(0.05, 0.8 - std::sqrt(0.64 - 0.0025)) / 1.6);
   EXPECT_NEAR(2 * std::acos(double(view->GetRotation()[3])), 2 * perPress, 1e-4);
}
