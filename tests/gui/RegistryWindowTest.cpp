// Registry windows following their registries, the choice of one object,
// and the child list of the panels.
#include "gui/wxDialogChooseFromRegistry.h"
#include "gui/wxQuil.h"
#include "gui/wxRefinableObj.h"
#include "gui/wxRegistry.h"

#include "GuiTestObjects.h"
#include "support/CaptureStdout.h"
#include "support/GuiTestWindows.h"
#include "support/ScriptedDialogs.h"
#include "support/WxTestSupport.h"

#include <gtest/gtest.h>

#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

using namespace Quilmore;
using namespace QuilmoreTest;

namespace
{
// Checks that a registry window keeps one object window per registered object, through additions,
// removals, batches and deletion from either side, and tests the choice dialog and the peer list
// as well. Registering an object makes the open registry window create a window for it, and
// deregistering removes that window and clears the object's link. Two orders exist side by side:
// the screen follows the registry, while the child list fills a hole with its last entry.
// Positions are therefore compared, not list indexes, wherever the order on screen matters.
class RegistryWindowTest : public ::testing::Test
{
protected:
   RegistryWindowTest() : registry("List of test objects") {}

   WXRegistry& RegistryWindow()
   {
      WXRegistry* window = dynamic_cast<WXRegistry*>(registry.WXCreate(page.page));
      EXPECT_NE(window, nullptr);
      page.Hold(*window);
      return *window;
   }
   // Stores the object first and registers it by reference afterwards. Holding unique pointers
   // keeps each address fixed when the vector grows, which the registry and the windows rely on.
   WindowTestObject& NewObject(const std::string& name)
   {
      objects.push_back(std::make_unique<WindowTestObject>(name));
      registry.Register(*objects.back());
      return *objects.back();
   }
   // The names shown by the registry window's object windows, top to bottom.
   std::vector<std::string> NamesShownTopToBottom(WXRegistry& window)
   {
      // Pairs each window's y with its name, so that sorting gives the order on screen whatever
      // the order of the child list.
      std::vector<std::pair<int, std::string>> byHeight;
      for (long i = 0; i < window.GetChildList().GetNb(); ++i)
      {
         WXRefinableObj* child = dynamic_cast<WXRefinableObj*>(window.GetChildList().Get(i));
         byHeight.push_back(
             {child->GetPosition().y, TextOf(*FindChild<wxTextCtrl>(*child->GetNameField()))});
      }
      std::sort(byHeight.begin(), byHeight.end());
      std::vector<std::string> names;
      for (const auto& entry : byHeight)
         names.push_back(entry.second);
      return names;
   }

   ScopedPeerFactory factory;
   TestPage page;
   ObjRegistry<WindowTestObject> registry;
   // Declared after the registry and so destroyed before it: the objects go while the registry
   // still exists.
   std::vector<std::unique_ptr<WindowTestObject>> objects;
};
} // namespace

TEST_F(RegistryWindowTest, TheTitleIsTheRegistryNameInItsColours)
{
   WXRegistry& window = RegistryWindow();
   EXPECT_EQ(window.GetTitle()->GetLabel(), "List of test objects");
   EXPECT_EQ(window.GetTitle()->GetForegroundColour(), wxColour(0, 0, 255));
   EXPECT_EQ(window.GetTitlePanel()->GetBackgroundColour(), wxColour(250, 250, 200));
   // A registry window has a title in place of the editable name that object windows carry.
   EXPECT_EQ(window.GetNameField(), nullptr);
   EXPECT_EQ(window.GetChildList().GetNb(), 0);
}

TEST_F(RegistryWindowTest, ObjectWindowsComeAndGoInRegistryOrder)
{
   NewObject("A");
   WXRegistry& window = RegistryWindow(); // built with the objects already listed
   NewObject("B");
   NewObject("C");
   EXPECT_EQ(NamesShownTopToBottom(window), (std::vector<std::string>{"A", "B", "C"}));
   registry.Register(*objects[1]);
   EXPECT_EQ(window.GetChildList().GetNb(), 3) << "a second registration adds no window";

   // Taken with three windows in place, so that the shrinking after a removal can be measured.
   const int heightWithThree = window.GetSize().y;
   // A is at index 0 of the child list, so C moves from index 2 into its place. The list then
   // reads C, B while the screen must still read B, C.
   registry.DeRegister(*objects[0]);
   EXPECT_EQ(objects[0]->WXGet(), nullptr) << "the removed window told its object";
   EXPECT_EQ(NamesShownTopToBottom(window), (std::vector<std::string>{"B", "C"}));
   EXPECT_LT(window.GetSize().y, heightWithThree);
   // The child list took the last entry into the hole.
   EXPECT_EQ(window.GetChildList().Get(0), objects[2]->WXGet());
}

TEST_F(RegistryWindowTest, ThePageScrollAreaFollowsTheRegistryWindow)
{
   WXRegistry& window = RegistryWindow();
   // Enough objects to outgrow the page, which is confirmed below; otherwise the scroll area could
   // be large enough by chance.
   for (int i = 0; i < 12; ++i)
      NewObject("Object " + std::to_string(i));
   EXPECT_GE(page.page->GetVirtualSize().y, window.GetSize().y);
   EXPECT_GT(window.GetSize().y, page.page->GetClientSize().y) << "more than the page shows";
   // Finds the lowest edge among the object windows, measured in the registry window's own
   // coordinates, so it compares directly with that window's height.
   int maxBottom = 0;
   for (long i = 0; i < window.GetChildList().GetNb(); ++i)
      maxBottom = std::max(maxBottom, window.GetChildList().Get(i)->GetRect().GetBottom());
   EXPECT_LE(maxBottom, window.GetSize().y) << "no object window is cut off";
}

TEST_F(RegistryWindowTest, ABatchLaysEverythingOutOnceAtItsEnd)
{
   WXRegistry& window = RegistryWindow();
   const int emptyHeight = window.GetSize().y;
   {
      // The batch ends with this inner scope, and its destructor triggers the layout. The height
      // must be read inside the braces to see the delayed state and after them to see the result.
      WXQuilLayoutBatch batch;
      for (int i = 0; i < 5; ++i)
         NewObject("Loaded " + std::to_string(i));
      EXPECT_EQ(window.GetSize().y, emptyHeight) << "nothing is laid out during the batch";
   }
   // A cautious lower bound: five windows must add more than 100 pixels, 20 for each, without
   // fixing their real height.
   EXPECT_GT(window.GetSize().y, emptyHeight + 5 * 20);
   EXPECT_EQ(
       NamesShownTopToBottom(window),
       (std::vector<std::string>{"Loaded 0", "Loaded 1", "Loaded 2", "Loaded 3", "Loaded 4"}));
   EXPECT_GE(page.page->GetVirtualSize().y, window.GetSize().y);
}

TEST_F(RegistryWindowTest, DeleteAllAndTheDeathOfTheWindow)
{
   WXRegistry& window = RegistryWindow();
   NewObject("A");
   NewObject("B");
   ASSERT_EQ(window.GetChildList().GetNb(), 2);
   // Takes the object windows along as children. Both the registry and the objects must lose their
   // links, or the calls below would reach destroyed windows.
   delete &window; // as the GUI library does with its parent
   EXPECT_EQ(registry.WXGet(), nullptr);
   EXPECT_EQ(objects[0]->WXGet(), nullptr);
   EXPECT_EQ(objects[1]->WXGet(), nullptr);
   objects[0]->UpdateDisplay(); // nothing to refresh any more
   NewObject("C");
   EXPECT_EQ(objects[2]->WXGet(), nullptr) << "no registry window, no object window";
}

TEST_F(RegistryWindowTest, ARegistryDyingBeforeItsWindowTakesItAlong)
{
   // Held by pointer so that it can be destroyed in mid-test, while the page is still there to be
   // searched.
   std::unique_ptr<ObjRegistry<WindowTestObject>> shortLived(
       new ObjRegistry<WindowTestObject>("Short-lived"));
   QuilRegistryPeer* window = shortLived->WXCreate(page.page);
   ASSERT_NE(window, nullptr);
   shortLived.reset();
   // Searches the page instead of using the returned pointer, which is dangling once the window
   // has gone.
   EXPECT_EQ(FindChild<WXRegistry>(*page.page), nullptr);
}

TEST_F(RegistryWindowTest, TheChoiceListsClassAndNameOfEveryObject)
{
   ObjRegistry<WindowTestObject> many("many");
   // Declared after the registry, so the objects are destroyed first.
   std::vector<std::unique_ptr<WindowTestObject>> sixty;
   for (int i = 0; i < 60; ++i)
   {
      sixty.push_back(std::make_unique<WindowTestObject>("O" + std::to_string(i)));
      many.Register(*sixty.back());
   }
   ScriptedDialogs dialogs;
   // The last of sixty entries, index 59, so an error by one in the list would miss it or run past
   // the end.
   dialogs.AnswerChoice(59);
   // Starts at a value that is no valid index, so the 59 found later must have been written by the
   // call.
   int choice = -1;
   WindowTestObject* chosen = WXDialogChooseFromRegistry(many, page.frame, "Pick one:", choice);
   EXPECT_EQ(chosen, sixty[59].get());
   EXPECT_EQ(choice, 59);
   ASSERT_EQ(dialogs.shown.size(), 1u);
   EXPECT_EQ(dialogs.shown[0].caption, "Choose");
   EXPECT_EQ(dialogs.shown[0].message, "Pick one:");
   ASSERT_EQ(dialogs.shown[0].choices.size(), 60u);
   EXPECT_EQ(dialogs.shown[0].choices[0], "WindowTestObject:O0");
   EXPECT_EQ(dialogs.shown[0].choices[59], "WindowTestObject:O59");
   EXPECT_EQ(dialogs.shown[0].size, wxSize(300, 300));
}

TEST_F(RegistryWindowTest, NoChoiceGivesNullAndKeepsTheIndex)
{
   // Out of range for both the empty registry and the one with a single object, so any write to
   // the index would be noticed.
   int choice = 4;
   {
      ScriptedDialogs dialogs; // an empty registry shows no dialog
      EXPECT_EQ(WXDialogChooseFromRegistry(registry, page.frame, "Pick:", choice), nullptr);
   }
   NewObject("A");
   {
      ScriptedDialogs dialogs;
      dialogs.CancelChoice();
      EXPECT_EQ(WXDialogChooseFromRegistry(registry, page.frame, "Pick:", choice), nullptr);
   }
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerChoice(-1); // OK with nothing selected
      EXPECT_EQ(WXDialogChooseFromRegistry(registry, page.frame, "Pick:", choice), nullptr);
   }
   EXPECT_EQ(choice, 4);
   {
      ScriptedDialogs dialogs;
      dialogs.AnswerChoice(0);
      // The const reference selects the read-only overload, which differs visibly in the size of
      // its dialog.
      const ObjRegistry<WindowTestObject>& readOnly = registry;
      EXPECT_EQ(WXDialogChooseFromRegistry(readOnly, page.frame, "Pick:", choice),
                objects[0].get());
      EXPECT_EQ(dialogs.shown[0].size, wxDefaultSize)
          << "the read-only form keeps the default size";
   }
   // Of the four calls, the successful one alone replaces the 4.
   EXPECT_EQ(choice, 0);
}

TEST(PeerListTest, GrowsBySixteenAndKeepsItsOrder)
{
   TestPage page;
   std::vector<WXFieldChoice*> peers;
   WXQuilObjBasicList list;
   EXPECT_EQ(list.GetCapacity(), 32);
   // Starts with room for 32. The 33rd entry, i = 32, raises that to 48 and the 49th, i = 48, to
   // 64.
   for (int i = 0; i < 49; ++i)
   {
      peers.push_back(new WXFieldChoice(page.page, -1, std::to_string(i), 60));
      list.Add(peers.back());
      if (i == 31) EXPECT_EQ(list.GetCapacity(), 32);
      if (i == 32) EXPECT_EQ(list.GetCapacity(), 48);
   }
   EXPECT_EQ(list.GetCapacity(), 64);
   for (long i = 0; i < 49; ++i)
      EXPECT_EQ(list.Get(i), peers[static_cast<size_t>(i)]);
   // The last entry leaves no hole, so nothing moves. This also makes peers[47] the last one for
   // the next removal.
   list.Remove(peers[48]);
   EXPECT_EQ(list.GetNb(), 48);
   list.Remove(peers[3]);
   EXPECT_EQ(list.Get(3), peers[47]) << "the last entry takes the hole";
   EXPECT_EQ(list.GetNb(), 47);
   CaptureStdout console;
   // With 47 entries left the valid indexes are 0 to 46, so 47 is the first one refused. The list
   // throws a plain int after printing its message.
   EXPECT_THROW(list.Get(47), int);
   EXPECT_EQ(console.lines().back(), "WXQuilObjBasicList::Get(i): i out of range !");
}

TEST(PeerListTest, RemovingAnUnknownPeerIsReportedAndChangesNothing)
{
   TestPage page;
   WXFieldChoice* listed = new WXFieldChoice(page.page, -1, "listed", 60);
   WXFieldChoice* stranger = new WXFieldChoice(page.page, -1, "stranger", 60);
   WXQuilObjBasicList list;
   list.Add(listed);
   // Static because the handler below is passed as a plain function pointer, and a lambda can
   // convert to one only if it captures nothing.
   static int nbAssertions = 0;
   // The static keeps its value between runs in one process, so it is cleared for repeated runs.
   nbAssertions = 0;
   wxAssertHandler_t previous =
       wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&,
                             const wxString&) { ++nbAssertions; });
   CaptureStdout console;
   list.Remove(stranger);
   // Puts the former handler back before the checks, so a failing ASSERT that leaves the test
   // early cannot leave the counting handler installed.
   wxSetAssertHandler(previous);
   EXPECT_EQ(nbAssertions, 1) << "the fault fails a test run";
   ASSERT_EQ(console.lines().size(), 2u);
   EXPECT_EQ(console.lines()[0], "Trying to remove a non-existing window...aborting");
   // rfind with start position 0 can match only at the beginning, so this asks whether the line
   // starts with "0:".
   EXPECT_EQ(console.lines()[1].rfind("0:", 0), 0u);
   EXPECT_EQ(list.GetNb(), 1);
}
