#ifndef QUILMORE_TESTS_SUPPORT_TIMELIMIT_H
#define QUILMORE_TESTS_SUPPORT_TIMELIMIT_H

// Runs a piece of test work with a time limit, for readers that could loop
// forever on bad input: a hang ends the test program with a message naming
// the work instead of stalling the whole suite.
//    QuilmoreTest::RunWithTimeLimit([&]() { ... }, "Reading a cut file");

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace QuilmoreTest
{
template <class Work>
void RunWithTimeLimit(Work work, const char* what,
                      const std::chrono::seconds limit = std::chrono::seconds(20))
{
   std::future<void> done = std::async(std::launch::async, work);
   if (done.wait_for(limit) != std::future_status::ready)
   {
      // The worker cannot be stopped, and the future's destructor would
      // wait for it: end the program.
      std::fprintf(stderr, "%s did not end within %lld s: it hangs\n", what,
                   static_cast<long long>(limit.count()));
      std::fflush(stderr);
      std::abort();
   }
   done.get(); // passes on what the work threw
}
} // namespace QuilmoreTest

#endif
