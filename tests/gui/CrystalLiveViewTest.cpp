// The 3D view while a worker thread (an optimisation's) moves the crystal:
// every compilation runs on the GUI thread with the view's own box, each
// request waits for its own rebuild, and a worker never waits for ever.
#include "gui/wxCrystal.h"

#include "CrystalWindowTestSupport.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Quilmore;
using namespace QuilmoreTest;
using Clock = std::chrono::steady_clock;

namespace
{
class CrystalLiveViewTest : public TwoAtomViewTest
{
protected:
   // Waits, without running the GUI thread's event loop, until the worker's
   // request has been posted.
   bool WaitForWaitingRequest()
   {
      const auto end = Clock::now() + std::chrono::seconds(5);
      while (window->GetNbWaitingGLRebuildRequests() == 0)
      {
         if (Clock::now() > end) return false;
         std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return true;
   }
};
} // namespace

TEST_F(CrystalLiveViewTest, EachOfTwoHundredMovesIsDrawnOnTheGuiThreadBeforeTheWorkerGoesOn)
{
   // A box of the user's, not the default one (its centre is the same).
   {
      ScriptedDialogs dialogs;
      dialogs.ChooseMenuItem(ID_GLCRYSTAL_MENU_CHANGELIMITS);
      for (const char* typed : {"-0.15", "1.15", "-0.15", "1.15", "-0.15", "1.15"})
         dialogs.AnswerText(typed);
      wxMouseEvent click(wxEVT_RIGHT_DOWN);
      view->HandleWindowEvent(click);
   }
   const long compiledBefore = window->GetNbCrystalGLCompilations();
   std::atomic<bool> done{false};
   std::atomic<int> nbOutOfStep{0};
   std::thread worker(
       [&]()
       {
          crystal.BeginOptimization();
          for (int move = 1; move <= 200; ++move)
          {
             greenAtom->SetX(0.8f - 0.003f * move); // to x = 0.2
             crystal.UpdateDisplay();
             if (window->GetNbCrystalGLCompilations() != compiledBefore + move) ++nbOutOfStep;
          }
          crystal.EndOptimization(); // the end of a run refreshes the window once more
          done = true;
       });
   const bool finished = PumpUntil([&] { return done.load(); }, std::chrono::seconds(60));
   worker.join();
   ASSERT_TRUE(finished);
   EXPECT_EQ(nbOutOfStep, 0) << "each move waited for its own rebuild";
   EXPECT_EQ(window->GetNbCrystalGLCompilations(), compiledBefore + 201);
   EXPECT_EQ(window->GetNbCrystalGLCompilationsOffGuiThread(), 0);
   const DisplayBox& box = window->GetLastCompiledBox();
   EXPECT_FLOAT_EQ(box.xMin, -0.15f) << "the view's box, not the default one";
   EXPECT_FLOAT_EQ(box.zMax, 1.15f);
   PumpEvents();
   ExpectGreenAt(-3, 3, -60);
}

TEST_F(CrystalLiveViewTest, ClosingTheViewWhileAWorkerWaitsFreesItAtOnce)
{
   const long compiledBefore = window->GetNbCrystalGLCompilations();
   std::atomic<bool> returned{false};
   std::thread worker(
       [&]()
       {
          greenAtom->SetX(0.3f);
          crystal.UpdateDisplay();
          returned = true;
       });
   ASSERT_TRUE(WaitForWaitingRequest());
   EXPECT_FALSE(returned) << "the worker waits for the GUI thread";
   const auto closedAt = Clock::now();
   view->GetParent()->Close(true);
   worker.join();
   EXPECT_LT(Clock::now() - closedAt, std::chrono::milliseconds(1000))
       << "freed by the view's closing, well within the time limit";
   EXPECT_EQ(window->GetCrystalGL(), nullptr);
   PumpEvents(); // the request, still queued, finds no view
   PumpEvents();
   EXPECT_EQ(window->GetNbCrystalGLCompilations(), compiledBefore);
}

TEST_F(CrystalLiveViewTest, AWorkerThatGetsNoRebuildInTimeGoesOnAndTheGuiLeavesTheCrystalAlone)
{
   const long compiledBefore = window->GetNbCrystalGLCompilations();
   std::atomic<bool> returned{false};
   const auto start = Clock::now();
   std::thread worker(
       [&]()
       {
          greenAtom->SetX(0.3f);
          crystal.UpdateDisplay();
          returned = true;
       });
   // The GUI thread is busy elsewhere for longer than the worker's limit.
   worker.join();
   const auto waited = Clock::now() - start;
   EXPECT_GE(waited, WXCrystal::kWorkerRebuildTimeLimit);
   EXPECT_LT(waited, WXCrystal::kWorkerRebuildTimeLimit + std::chrono::seconds(2));
   // Its request, served late, draws nothing: the worker may be moving the
   // crystal again by now.
   PumpEvents();
   PumpEvents();
   EXPECT_EQ(window->GetNbCrystalGLCompilations(), compiledBefore);
   ExpectGreenAt(3, 3, -60);
}

TEST_F(CrystalLiveViewTest, WithNoViewOpenAWorkerDoesNotWait)
{
   CloseView(*window);
   const auto start = Clock::now();
   std::thread worker(
       [&]()
       {
          for (int move = 0; move < 50; ++move)
             crystal.UpdateDisplay();
       });
   worker.join();
   EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
   EXPECT_EQ(window->GetNbWaitingGLRebuildRequests(), 0);
   PumpEvents();
}

TEST_F(CrystalLiveViewTest, DeletingTheCrystalWithItsViewOpenClosesTheView)
{
   wxWindow* frame = view->GetParent();
   const size_t nbTopLevelBefore = wxTopLevelWindows.GetCount();
   delete &crystal;
   PumpEvents();
   EXPECT_EQ(wxTopLevelWindows.GetCount(), nbTopLevelBefore - 1);
   EXPECT_EQ(wxTopLevelWindows.Find(frame), nullptr);
}
