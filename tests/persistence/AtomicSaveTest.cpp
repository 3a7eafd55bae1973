// A program killed (SIGKILL) at random moments of large saves leaves the
// target as the old file or a whole new one, never a part of one.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "ObjectFileFixtures.h"
#include "support/TempDir.h"
#include "support/TestSeed.h"
#include "support/XmlCheck.h"

using namespace QuilmoreTest;

namespace
{
const int kNbAtom = 2000;

// The helper saving a crystal of kNbAtom atoms to fileName again and again;
// what it prints goes to printed.
pid_t StartSavingForever(const std::string& fileName, const std::string& printed)
{
   const pid_t pid = fork();
   if (pid == 0)
   {
      if (freopen(printed.c_str(), "w", stdout) == nullptr) _exit(126);
      execl(QUILMORE_PERSISTENCE_HELPER, QUILMORE_PERSISTENCE_HELPER, "save-forever",
            fileName.c_str(), std::to_string(kNbAtom).c_str(), static_cast<char*>(nullptr));
      _exit(127);
   }
   return pid;
}

// Waits until the helper says its first save is in place.
bool WaitForTheFirstSave(const std::string& printed)
{
   const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
   while (FileText(printed).find("saved\n") == std::string::npos)
   {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
   }
   return true;
}

long CountOf(const std::string& text, const std::string& piece)
{
   long count = 0;
   for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
      ++count;
   return count;
}
} // namespace

TEST(AtomicSave, KilledAtRandomMomentsLeavesTheOldFileOrAWholeNewOne)
{
   TempDir directory;
   const std::string target = directory.file("work.xml");
   const std::string old = "<Quilmore Date=\"old\">\n</Quilmore>";
   WriteFileText(target, old);
   std::mt19937 random(TestSeed("AtomicSave.KilledAtRandomMoments"));
   std::uniform_int_distribution<int> delayMs(0, 400);
   const std::string printed = directory.file("helper.out");
   int nbNew = 0;
   for (int kill = 0; kill < 12; ++kill)
   {
      const pid_t pid = StartSavingForever(target, printed);
      ASSERT_GT(pid, 0);
      // Every other kill comes after a first save: a kill at any moment may
      // find the old file, and a slow machine may never get further.
      if (kill % 2 == 1) EXPECT_TRUE(WaitForTheFirstSave(printed));
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
      ASSERT_EQ(::kill(pid, SIGKILL), 0);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the helper ended by itself: " << status;
      // A kill leaves the temporary file it was writing: out of the way.
      for (const std::string& entry : directory.entries())
         if (entry != "work.xml" && entry != "helper.out")
            std::remove(directory.file(entry).c_str());
      const std::string text = FileText(target);
      if (text == old) continue;
      ++nbNew;
      ASSERT_TRUE(IsWellFormedXml(target)) << "kill " << kill << ": " << text.size() << " bytes";
      EXPECT_EQ(CountOf(text, "\n    <Atom Name=\"C"), kNbAtom) << "kill " << kill;
      EXPECT_EQ(text.substr(text.size() - 11), "</Quilmore>") << "kill " << kill;
   }
   EXPECT_GE(nbNew, 6);
}
