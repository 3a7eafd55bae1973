/*
 * Moves each request through its states under the request's own mutex and wakes the waiting worker
 * through a condition variable. The first call to take the state out of Waiting decides the
 * outcome, because the others test for Waiting before they change it. The list holds weak
 * pointers, so it can release pending requests without keeping them alive.
 */
#include "gui/GLRebuildRequest.h"

#include <algorithm>

namespace Quilmore
{
bool GLRebuildRequest::BeginRebuild()
{
   std::lock_guard<std::mutex> guard(mLock);
   if (mState != State::Waiting) return false;
   // No notification is needed: when the time limit runs out, wait_for tests its predicate once
   // more, sees Rebuilding and goes on to the second wait.
   mState = State::Rebuilding;
   return true;
}

void GLRebuildRequest::Finish()
{
   {
      std::lock_guard<std::mutex> guard(mLock);
      mState = State::Rebuilt;
   }
   mChanged.notify_all();
}

void GLRebuildRequest::Release()
{
   {
      std::lock_guard<std::mutex> guard(mLock);
      // A ticket that dies after Finish also comes here; the state stays Rebuilt.
      if (mState != State::Waiting) return;
      mState = State::Released;
   }
   mChanged.notify_all();
}

GLRebuildRequest::Outcome GLRebuildRequest::Wait(std::chrono::milliseconds timeLimit)
{
   std::unique_lock<std::mutex> lock(mLock);
   const auto isTaken = [this] { return mState != State::Waiting; };
   if (!mChanged.wait_for(lock, timeLimit, isTaken))
   {
      mState = State::Abandoned;
      return Outcome::TimedOut;
   }
   // A rebuild that has begun is waited for to its end.
   mChanged.wait(lock, [this] { return mState != State::Rebuilding; });
   return mState == State::Rebuilt ? Outcome::Rebuilt : Outcome::Released;
}

bool GLRebuildRequest::IsWaiting() const
{
   std::lock_guard<std::mutex> guard(mLock);
   return mState == State::Waiting;
}

void GLRebuildRequestList::Add(const std::shared_ptr<GLRebuildRequest>& request)
{
   std::lock_guard<std::mutex> guard(mLock);
   mRequests.erase(std::remove_if(mRequests.begin(), mRequests.end(),
                                  [](const std::weak_ptr<GLRebuildRequest>& entry)
                                  { return entry.expired(); }),
                   mRequests.end());
   mRequests.push_back(request);
}

void GLRebuildRequestList::ReleaseAll()
{
   std::vector<std::weak_ptr<GLRebuildRequest>> requests;
   {
      std::lock_guard<std::mutex> guard(mLock);
      // Emptying the list first lets Release take each request's lock without the list's lock
      // held.
      requests.swap(mRequests);
   }
   for (const std::weak_ptr<GLRebuildRequest>& entry : requests)
      if (std::shared_ptr<GLRebuildRequest> request = entry.lock()) request->Release();
}

long GLRebuildRequestList::GetNbWaiting() const
{
   std::lock_guard<std::mutex> guard(mLock);
   long nbWaiting = 0;
   for (const std::weak_ptr<GLRebuildRequest>& entry : mRequests)
      if (std::shared_ptr<GLRebuildRequest> request = entry.lock())
         if (request->IsWaiting()) ++nbWaiting;
   return nbWaiting;
}
} // namespace Quilmore
