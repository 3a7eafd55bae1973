#ifndef QUILMORE_TESTS_SUPPORT_TESTSEED_H
#define QUILMORE_TESTS_SUPPORT_TESTSEED_H

// Seeds for randomised tests. Every randomised test prints its seed; set
// QUILMORE_TEST_SEED to replay a failure with the same seed:
//    QUILMORE_TEST_SEED=12345 ./test_foundations --gtest_filter=...

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

namespace QuilmoreTest
{
inline unsigned int TestSeed(const std::string& testName)
{
   unsigned int seed = 0;
   if (const char* fromEnvironment = std::getenv("QUILMORE_TEST_SEED"))
      seed = static_cast<unsigned int>(std::strtoul(fromEnvironment, nullptr, 10));
   else
      seed = static_cast<unsigned int>(std::chrono::steady_clock::now().time_since_epoch().count() &
                                       0x7fffffff);
   std::cerr << testName << ": seed " << seed << " (set QUILMORE_TEST_SEED=" << seed
             << " to replay)" << std::endl;
   return seed;
}
} // namespace QuilmoreTest

#endif
