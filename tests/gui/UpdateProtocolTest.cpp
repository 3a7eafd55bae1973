// The refresh of windows from another thread: caches filled there, the
// controls written on the GUI thread, posts to dead windows dropped, enable
// requests in order, and the update-UI event climbing to the window that
// binds it.
#include "gui/WXControlWrites.h"
#include "gui/WXPeerDispatcher.h"
#include "gui/wxQuilIds.h"
#include "gui/wxRefinableObj.h"

#include "GuiTestObjects.h"
#include "support/GuiTestWindows.h"
#include "support/ScriptedDialogs.h"
#include "support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/textctrl.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// An object window that, like the windows of the model classes, adds a
// parameter field, and counts its refreshes.
class CountingWindow : public WXRefinableObj
{
public:
   CountingWindow(wxWindow* parent, WindowTestObject* obj, bool letUpdateClimb = false)
       : WXRefinableObj(parent, obj)
   {
      length = new WXFieldRefPar(this, "Length", &obj->LengthPar(), 80);
      mpSizer->Add(length, 0, 0, 0);
      mList.Add(length);
      if (letUpdateClimb) LetUpdateUIClimb();
      Layout();
   }
   void OnUpdateUI() override
   {
      ++nbUpdateUIEvents;
      WXRefinableObj::OnUpdateUI();
   }
   // A sub-window, as a crystal window holds its atoms' windows.
   void AddInner(WXQuilObjBasic* inner)
   {
      mpSizer->Add(inner, 0, 0, 0);
      mList.Add(inner);
      Layout();
   }
   void RemoveInner(WXQuilObjBasic* inner)
   {
      mList.Remove(inner);
      delete inner;
   }
   std::string LengthShown() const { return TextOf(*FindChild<wxTextCtrl>(*length)); }

   WXFieldRefPar* length;
   int nbUpdateUIEvents = 0;
};

class UpdateProtocolTest : public ::testing::Test
{
protected:
   UpdateProtocolTest() : object("Moving")
   {
      window = new CountingWindow(page.page, &object);
      object.WXNotifyDelete(); // the test owns the window's life here
      page.Hold(*window);
   }
   ~UpdateProtocolTest() override { delete window; }

   TestPage page;
   WindowTestObject object;
   CountingWindow* window;
};
} // namespace

TEST_F(UpdateProtocolTest, OnTheGuiThreadTheWindowShowsNewValuesAtOnce)
{
   object.length = 6;
   window->QuilUpdate();
   EXPECT_EQ(window->LengthShown(), "6.000000");
   EXPECT_EQ(window->nbUpdateUIEvents, 0) << "nothing is posted on the GUI thread";
}

TEST_F(UpdateProtocolTest, TenThousandUpdatesFromAWorkerShowTheLastValue)
{
   const long writesOffGuiThreadBefore = GetNbControlWritesOffGuiThread();
   std::thread worker(
       [this]()
       {
          for (int i = 1; i <= 10000; ++i)
          {
             object.LengthPar().SetValue(1 + (i % 9));
             window->QuilUpdate();
          }
          object.LengthPar().SetValue(8.5);
          window->QuilUpdate();
       });
   worker.join();
   EXPECT_NE(window->LengthShown(), "8.500000") << "the worker writes no control";
   ASSERT_TRUE(PumpUntil([&] { return window->nbUpdateUIEvents == 10001; }));
   EXPECT_EQ(window->LengthShown(), "8.500000");
   EXPECT_EQ(GetNbControlWritesOffGuiThread(), writesOffGuiThreadBefore);
}

TEST_F(UpdateProtocolTest, TwoPostsGiveTwoRefreshesAndTheSecondWritesNothing)
{
   std::thread worker(
       [this]()
       {
          object.length = 3;
          window->QuilUpdate();
          window->QuilUpdate();
       });
   worker.join();
   ASSERT_TRUE(PumpUntil([&] { return window->nbUpdateUIEvents == 2; }));
   EXPECT_EQ(window->LengthShown(), "3.000000");
   // A text typed after the last write stays: the second refresh wrote
   // nothing, and a later one with nothing new writes nothing either.
   FindChild<wxTextCtrl>(*window->length)->ChangeValue("typed");
   window->UpdateUI();
   EXPECT_EQ(window->LengthShown(), "typed");
}

TEST_F(UpdateProtocolTest, APostArrivingAfterItsWindowDiedIsDropped)
{
   std::thread worker([this]() { window->QuilUpdate(); });
   worker.join();
   delete window;
   window = nullptr;
   PumpEvents(); // the queued request finds no window
   EXPECT_EQ(FindChild<CountingWindow>(*page.page), nullptr);
}

TEST_F(UpdateProtocolTest, EnableRequestsReachTheWindowInOrder)
{
   std::thread worker(
       [this]()
       {
          window->QuilEnable(false);
          window->QuilEnable(true);
          window->QuilEnable(false);
       });
   worker.join();
   EXPECT_TRUE(window->IsEnabled()) << "the worker never touches the window";
   window->QuilEnable(true); // queued behind the worker's, not applied now
   PumpUntil([&] { return false; }, std::chrono::milliseconds(100));
   EXPECT_TRUE(window->IsEnabled());
   std::thread last([this]() { window->QuilEnable(false); });
   last.join();
   ASSERT_TRUE(PumpUntil([&] { return !window->IsEnabled(); }));
   window->QuilEnable(true); // nothing queued: at once
   EXPECT_TRUE(window->IsEnabled());
}

TEST_F(UpdateProtocolTest, AnInnerWindowsUpdateClimbsToTheEnclosingWindow)
{
   WindowTestObject inner("Inner");
   CountingWindow* innerWindow = new CountingWindow(window, &inner, true);
   inner.WXNotifyDelete();
   window->AddInner(innerWindow);
   std::thread worker(
       [&]()
       {
          inner.length = 9;
          innerWindow->QuilUpdate();
       });
   worker.join();
   ASSERT_TRUE(PumpUntil([&] { return window->nbUpdateUIEvents == 1; }));
   EXPECT_EQ(innerWindow->nbUpdateUIEvents, 0) << "the inner window does not bind the event";
   EXPECT_EQ(innerWindow->LengthShown(), "9.000000") << "the enclosing window refreshed it";
   window->RemoveInner(innerWindow);
}
