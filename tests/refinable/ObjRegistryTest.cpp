/*
 * Pins down how an ObjRegistry behaves as an ordered list of objects it refers to but does not
 * own: registration without duplicates, removal that moves the last entry into the gap, stepwise
 * capacity, and lookup by index, name or identity. Plain Item objects drive the list tests, while
 * RefinableObj serves where objects are deleted or shown in a window. The window tests compare a
 * log of peer events, so the order of creation, adding, removal and deletion counts as much as the
 * events themselves. DeleteAll is the exception to non-ownership: it deletes the listed objects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/QuilmoreException.h"
#include "refinable/ObjRegistry.h"
#include "refinable/RefinableObj.h"
#include "support/CaptureStdout.h"
#include "support/RecordingPeerFactory.h"
#include "support/TempDir.h"

using namespace Quilmore;

namespace
{
// A named item with a class name and a peer slot, as the registry needs.
struct Item
{
   std::string name;
   std::string className = "Item";
   QuilPeer* peer = nullptr;
   explicit Item(const std::string& itemName) : name(itemName) {}
   const std::string& GetName() const { return name; }
   const std::string& GetClassName() const { return className; }
   // Returns null, and peer is not set anywhere here, so registries of Item work without entry
   // peers.
   QuilPeer* WXCreate(wxWindow*) { return nullptr; }
   QuilPeer* WXGet() const { return peer; }
};

// Reads entries in index order, so a comparison checks positions as well as membership.
std::vector<std::string> NamesOf(const ObjRegistry<Item>& registry)
{
   std::vector<std::string> names;
   for (long i = 0; i < registry.GetNb(); ++i)
      names.push_back(registry.GetObj(i).GetName());
   return names;
}

// A refinable object that leaves a registry when it dies, as scatterers
// leave their class's list.
struct SelfRemovingObj : RefinableObj
{
   // Held by reference: the registry must outlive the object, because the destructor still uses
   // it.
   ObjRegistry<RefinableObj>& list;
   int* deletions;
   SelfRemovingObj(ObjRegistry<RefinableObj>& registry, int* counter)
       : list(registry), deletions(counter)
   {
      list.Register(*this);
   }
   ~SelfRemovingObj() override
   {
      // Changes the list while DeleteAll may be working through it, which is the situation the
      // DeleteAll test needs.
      list.DeRegister(*this);
      ++*deletions;
   }
};
} // namespace

TEST(ObjRegistry, RegisterTwiceKeepsOneEntryAndClicksOnce)
{
   ObjRegistry<Item> registry("items");
   Item a("A");
   registry.Register(a);
   const RefinableObjClock afterFirst = registry.GetRegistryClock();
   registry.Register(a);
   EXPECT_EQ(registry.GetNb(), 1);
   EXPECT_FALSE(registry.GetRegistryClock() > afterFirst);
   EXPECT_EQ(registry.GetName(), "items");
}

TEST(ObjRegistry, RemovalMovesTheLastEntryIntoTheGap)
{
   struct Case
   {
      const char* removed;
      std::vector<std::string> expected;
   };
   const Case cases[] = {
       {"B", {"A", "D", "C"}},
       {"D", {"A", "B", "C"}},
       {"A", {"D", "B", "C"}},
       {"X", {"A", "B", "C", "D"}}, // not listed: ignored
   };
   for (const Case& c : cases)
   {
      // Fresh objects and a fresh registry for each case, because a removal reorders the list.
      // Taking B out of A, B, C, D moves D from index 3 to index 1 and gives A, D, C; taking out
      // D, the last entry, moves nothing.
      Item a("A"), b("B"), cc("C"), d("D"), x("X");
      Item* byName[] = {&a, &b, &cc, &d, &x};
      ObjRegistry<Item> registry;
      for (int i = 0; i < 4; ++i)
         registry.Register(*byName[i]);
      const RefinableObjClock before = registry.GetRegistryClock();
      for (Item* item : byName)
         if (item->name == c.removed) registry.DeRegister(*item);
      EXPECT_EQ(NamesOf(registry), c.expected) << "removing " << c.removed;
      // The clock must advance exactly when an entry was removed. X is passed to DeRegister
      // without having been registered, so its case expects no click.
      EXPECT_EQ(registry.GetRegistryClock() > before, std::string(c.removed) != "X");
   }
}

TEST(ObjRegistry, CapacityGrowsBy32AndNeverShrinks)
{
   // All 33 items are built before the first registration: a later emplace_back could move them
   // and invalidate the addresses the registry holds.
   std::vector<Item> items;
   for (int i = 0; i < 33; ++i)
      items.emplace_back("item" + std::to_string(i));
   ObjRegistry<Item> registry;
   EXPECT_EQ(registry.GetCapacity(), 0);
   for (int i = 0; i < 32; ++i)
      registry.Register(items[i]);
   EXPECT_EQ(registry.GetCapacity(), 32);
   // The 33rd entry no longer fits in 32 slots, so the capacity takes one more step of 32 to 64.
   // The loop below checks that the entries survived that growth.
   registry.Register(items[32]);
   EXPECT_EQ(registry.GetCapacity(), 64);
   for (int i = 0; i < 33; ++i)
      EXPECT_EQ(&registry.GetObj(i), &items[i]);
   for (int i = 0; i < 20; ++i)
      registry.DeRegister(items[i]);
   EXPECT_EQ(registry.GetCapacity(), 64);
   registry.DeRegisterAll();
   EXPECT_EQ(registry.GetNb(), 0);
   EXPECT_EQ(registry.GetCapacity(), 64);
}

TEST(ObjRegistry, SearchByNameFindsTheLastMatch)
{
   Item first("Cu1"), other("O1"), second("Cu1");
   second.className = "Other";
   ObjRegistry<Item> registry("atoms");
   registry.Register(first);
   registry.Register(other);
   registry.Register(second);
   EXPECT_EQ(registry.Find("Cu1"), 2);
   EXPECT_EQ(&registry.GetObj("Cu1"), &second);
   // The class name narrows the search: index 2 has class Other, so the match falls back to index
   // 0.
   EXPECT_EQ(registry.Find("Cu1", "Item", false), 0);
   EXPECT_EQ(&registry.GetObj("Cu1", "Other"), &second);
   registry.DeRegister(second);
   EXPECT_EQ(registry.Find("Cu1"), 0);
   EXPECT_EQ(registry.Find(other), 1);
   // Lookup by object goes by identity, so an unlisted item that shares the name Cu1 gives -1.
   Item stranger("Cu1");
   EXPECT_EQ(registry.Find(stranger), -1);
   EXPECT_EQ(registry.GetNb(), 2);
}

TEST(ObjRegistry, PrintListsIndexAndName)
{
   Item cu("Cu1"), o("O1");
   ObjRegistry<Item> registry("List of Crystal Scatterers");
   registry.Register(cu);
   registry.Register(o);
   QuilmoreTest::CaptureStdout console;
   registry.Print();
   EXPECT_EQ(console.linesWithoutTracker(),
             (std::vector<std::string>{"List of Crystal Scatterers :2 object registered:", "0(Cu1)",
                                       "1(O1)"}));
}

TEST(ObjRegistry, MissesWriteTheLineAndTheListing)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   ObjRegistry<Item> registry("empty");
   {
      // Each capture has its own block, so the second one starts with no lines from the first
      // lookup.
      QuilmoreTest::CaptureStdout console;
      EXPECT_THROW(registry.Find("Zn"), QuilmoreException);
      const std::vector<std::string> lines = console.linesWithoutTracker();
      // Must be an ASSERT: the next two checks index the vector and would read past its end if
      // fewer lines came out.
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[0], "ObjRegistry<T>::Find(Zn): Not found !!");
      EXPECT_EQ(lines[1], "empty :0 object registered:");
   }
   {
      QuilmoreTest::CaptureStdout console;
      // With true as third argument a miss returns -1 instead of throwing, but the message and the
      // listing are still printed.
      EXPECT_EQ(registry.Find("Zn", "ScatteringPowerAtom", true), -1);
      EXPECT_EQ(
          console.linesWithoutTracker(),
          (std::vector<std::string>{"ObjRegistry<T>::Find(Zn,ScatteringPowerAtom): Not found !!",
                                    "empty :0 object registered:"}));
   }
   QuilmoreTest::CaptureStdout console;
   EXPECT_THROW(registry.Find("Zn", "ScatteringPowerAtom", false), QuilmoreException);
   EXPECT_THROW(registry.GetObj("Zn"), QuilmoreException);
   // An index outside the list is refused, not read.
   Item a("A");
   registry.Register(a);
   EXPECT_THROW(registry.GetObj(1), QuilmoreException);
   EXPECT_THROW(registry.GetObj(-1), QuilmoreException);
}

TEST(ObjRegistry, DeleteAllSurvivesObjectsThatDeregisterThemselves)
{
   int deletions = 0;
   ObjRegistry<RefinableObj> registry("owned");
   // No pointer is kept: the constructor registers each object, and DeleteAll is what frees them.
   for (int i = 0; i < 5; ++i)
      new SelfRemovingObj(registry, &deletions);
   const long capacity = registry.GetCapacity();
   registry.DeleteAll();
   EXPECT_EQ(deletions, 5);
   EXPECT_EQ(registry.GetNb(), 0);
   EXPECT_EQ(registry.GetCapacity(), capacity);
}

TEST(ObjRegistry, DestroyingARegistryLeavesItsObjectsAlive)
{
   RefinableObj obj;
   {
      ObjRegistry<RefinableObj> registry("short-lived");
      registry.Register(obj);
   }
   // The object entered the global registry on construction. Still finding it there shows that the
   // short-lived registry dropped its reference without destroying it.
   EXPECT_NE(gRefinableObjRegistry.Find(obj), -1);
}

TEST(ObjRegistry, WindowFollowsMembership)
{
   // Declared before the objects, so it is destroyed after them and the factory stays in place for
   // their whole life.
   QuilmoreTest::ScopedRecordingPeerFactory peers;
   RefinableObj a, b, c;
   a.SetName("A");
   b.SetName("B");
   c.SetName("C");
   {
      ObjRegistry<RefinableObj> registry("reg");
      registry.Register(a);
      // No window yet: WXDelete does nothing.
      registry.WXDelete();
      // A is already listed, so opening the window also creates and adds A's peer; B and C get
      // theirs when they register.
      QuilRegistryPeer* window = registry.WXCreate(nullptr);
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(registry.WXCreate(nullptr), window) << "one window per registry";
      registry.Register(b);
      registry.DeRegister(a);
      EXPECT_EQ(a.WXGet(), nullptr) << "the removed peer told its object";
      registry.Register(c);
      registry.DeRegisterAll();
      registry.Register(a);
   } // the registry deletes its window, which destroys the remaining peers
   EXPECT_EQ(a.WXGet(), nullptr);
   // Removal by DeRegister logs "remove" and then "delete" for a peer. When the registry itself
   // dies, the window goes first and the last peer follows with no "remove" entry.
   EXPECT_EQ(peers.log,
             (QuilmoreTest::PeerLog{
                 "create registry:reg", "create obj:A", "add obj:A to registry:reg", "create obj:B",
                 "add obj:B to registry:reg", "remove obj:A from registry:reg", "delete obj:A",
                 "create obj:C", "add obj:C to registry:reg", "remove obj:B from registry:reg",
                 "delete obj:B", "remove obj:C from registry:reg", "delete obj:C", "create obj:A",
                 "add obj:A to registry:reg", "delete registry:reg", "delete obj:A"}));
}

TEST(ObjRegistry, DeleteAllRemovesEachPeerBeforeDeletingItsObject)
{
   QuilmoreTest::ScopedRecordingPeerFactory peers;
   ObjRegistry<RefinableObj> registry("reg");
   registry.WXCreate(nullptr);
   RefinableObj* obj = new RefinableObj;
   obj->SetName("X");
   registry.Register(*obj);
   registry.DeleteAll();
   EXPECT_EQ(registry.GetNb(), 0);
   EXPECT_EQ(peers.log, (QuilmoreTest::PeerLog{"create registry:reg", "create obj:X",
                                               "add obj:X to registry:reg",
                                               "remove obj:X from registry:reg", "delete obj:X"}));
   // Placed after the log comparison, so the window's own deletion is not part of the expected
   // events.
   registry.WXDelete();
}
