// A worker's wait for the GUI thread's rebuild of a display list: its own
// completion, released by the rebuild, by a release, or by the time limit.
#include "gui/GLRebuildRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Quilmore;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Runs the handshake between a waiting worker and the thread that rebuilds, with the test's main
// thread usually playing the worker. BeginRebuild claims the request and Finish completes it;
// Release or an expired limit ends the wait without a rebuild, and BeginRebuild then returns
// false. The ticket and the list are two further ways to release requests.
TEST(GLRebuildRequest, TheWorkerGoesOnAfterItsRebuild)
{
   GLRebuildRequest request;
   std::thread gui(
       [&]()
       {
          std::this_thread::sleep_for(milliseconds(20));
          // A failed ASSERT only leaves this lambda, so Finish would be skipped and the wait below
          // would end at its limit.
          ASSERT_TRUE(request.BeginRebuild());
          std::this_thread::sleep_for(milliseconds(20));
          request.Finish();
       });
   EXPECT_EQ(request.Wait(milliseconds(5000)), GLRebuildRequest::Outcome::Rebuilt);
   gui.join();
}

TEST(GLRebuildRequest, AReleasedRequestFreesTheWorkerAtOnce)
{
   GLRebuildRequest request;
   // Released before anyone waits: the request must remember it, as a notification alone would be
   // lost.
   request.Release();
   const auto start = Clock::now();
   EXPECT_EQ(request.Wait(milliseconds(5000)), GLRebuildRequest::Outcome::Released);
   EXPECT_LT(Clock::now() - start, milliseconds(1000));
   EXPECT_FALSE(request.BeginRebuild()) << "a released request is not rebuilt";
}

TEST(GLRebuildRequest, AfterTheTimeLimitTheGuiThreadNoLongerDraws)
{
   GLRebuildRequest request;
   const auto start = Clock::now();
   EXPECT_EQ(request.Wait(milliseconds(50)), GLRebuildRequest::Outcome::TimedOut);
   EXPECT_GE(Clock::now() - start, milliseconds(50));
   EXPECT_FALSE(request.BeginRebuild()) << "the worker moves the crystal again";
}

TEST(GLRebuildRequest, ARebuildBegunInTimeIsWaitedForToItsEnd)
{
   GLRebuildRequest request;
   std::atomic<bool> finished{false};
   ASSERT_TRUE(request.BeginRebuild());
   std::thread gui(
       [&]()
       {
          std::this_thread::sleep_for(milliseconds(200));
          // Set before Finish, so a Wait that returned at its 20 ms limit would find it still
          // false.
          finished = true;
          request.Finish();
       });
   // The limit is for the GUI thread to take the request, not to draw it.
   EXPECT_EQ(request.Wait(milliseconds(20)), GLRebuildRequest::Outcome::Rebuilt);
   EXPECT_TRUE(finished);
   gui.join();
   request.Release(); // after the rebuild: changes nothing
   EXPECT_FALSE(request.IsWaiting());
}

TEST(GLRebuildRequest, ADroppedTicketReleasesItsRequest)
{
   auto request = std::make_shared<GLRebuildRequest>();
   {
      // The test keeps its own shared pointer, so the request outlives the ticket and can still be
      // asked for its outcome.
      GLRebuildTicket ticket(request);
      EXPECT_TRUE(request->IsWaiting());
   }
   EXPECT_EQ(request->Wait(milliseconds(5000)), GLRebuildRequest::Outcome::Released);
}

TEST(GLRebuildRequestList, ReleasingAllFreesEveryWaitingWorker)
{
   GLRebuildRequestList list;
   std::vector<std::shared_ptr<GLRebuildRequest>> requests;
   std::vector<std::thread> workers;
   std::atomic<int> nbReleased{0};
   for (int i = 0; i < 3; ++i)
   {
      requests.push_back(std::make_shared<GLRebuildRequest>());
      list.Add(requests.back());
   }
   // Threads start only once the vector is full, since growing it could move elements they are
   // reading. The index is captured by value because the loop changes it.
   for (int i = 0; i < 3; ++i)
      workers.emplace_back(
          [&, i]()
          {
             if (requests[i]->Wait(milliseconds(10000)) == GLRebuildRequest::Outcome::Released)
                ++nbReleased;
          });
   EXPECT_EQ(list.GetNbWaiting(), 3);
   const auto start = Clock::now();
   // Some workers may not have reached Wait yet; they still get Released, because the outcome
   // stays in the request.
   list.ReleaseAll();
   for (std::thread& worker : workers)
      worker.join();
   EXPECT_EQ(nbReleased, 3);
   EXPECT_LT(Clock::now() - start, milliseconds(5000));
   EXPECT_EQ(list.GetNbWaiting(), 0);
}
