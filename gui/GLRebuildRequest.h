#ifndef QUILMORE_GUI_GLREBUILDREQUEST_H
#define QUILMORE_GUI_GLREBUILDREQUEST_H

// A rebuild of a crystal's display list that an optimisation's worker asks
// of the GUI thread, and the worker's wait for it. No GUI library here.
//
// The worker has moved the crystal and must not move it again while the
// GUI thread draws it; the GUI thread must not draw it once the worker has
// moved on. So each request goes through these states, under its own lock:
//
//    Waiting --BeginRebuild--> Rebuilding --Finish--> Done
//    Waiting --Release-------> Done          (no view, view closed, shutdown)
//    Waiting --worker's time limit--> Abandoned   (BeginRebuild then refuses)
//
// Once the GUI thread has begun a rebuild, the worker waits for its end
// however long it takes: the rebuild reads the crystal.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace Quilmore
{
class GLRebuildRequest
{
public:
   enum class Outcome
   {
      Rebuilt,  // the GUI thread rebuilt the list for this request
      Released, // no rebuild: no view, the view closed, or the GUI is gone
      TimedOut  // the GUI thread did not take the request in time
   };

   GLRebuildRequest() = default;
   GLRebuildRequest(const GLRebuildRequest&) = delete;
   GLRebuildRequest& operator=(const GLRebuildRequest&) = delete;

   // GUI thread: true when the worker still waits; the caller rebuilds,
   // then calls Finish.
   bool BeginRebuild();
   // GUI thread: the rebuild begun is over.
   void Finish();
   // Any thread: the request will get no rebuild. A rebuild under way is
   // not cut short: its Finish frees the worker.
   void Release();
   // Worker: waits for the rebuild or the release, at most timeLimit for
   // the GUI thread to take the request.
   Outcome Wait(std::chrono::milliseconds timeLimit);

   bool IsWaiting() const;

private:
   enum class State
   {
      Waiting,
      Rebuilding,
      Rebuilt,
      Released,
      Abandoned
   };
   mutable std::mutex mLock;
   std::condition_variable mChanged;
   State mState = State::Waiting;
};

// Releases its request when it dies, unless the request was served: the
// GUI thread's part of a request, held by the posted call, so that a call
// dropped without running (its window gone, the GUI shut down) still frees
// the worker.
class GLRebuildTicket
{
public:
   explicit GLRebuildTicket(std::shared_ptr<GLRebuildRequest> request)
       : mRequest(std::move(request))
   {
   }
   ~GLRebuildTicket() { mRequest->Release(); }
   GLRebuildTicket(const GLRebuildTicket&) = delete;
   GLRebuildTicket& operator=(const GLRebuildTicket&) = delete;
   GLRebuildRequest& Request() const { return *mRequest; }

private:
   std::shared_ptr<GLRebuildRequest> mRequest;
};

// The requests that wait on one crystal window, so that closing its view
// (or its own end) frees their workers at once. Any thread.
class GLRebuildRequestList
{
public:
   void Add(const std::shared_ptr<GLRebuildRequest>& request);
   void ReleaseAll();
   // Requests whose workers still wait for the GUI thread to take them.
   long GetNbWaiting() const;

private:
   mutable std::mutex mLock;
   std::vector<std::weak_ptr<GLRebuildRequest>> mRequests;
};
} // namespace Quilmore

#endif
