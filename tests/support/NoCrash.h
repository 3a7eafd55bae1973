#ifndef QUILMORE_TESTS_SUPPORT_NOCRASH_H
#define QUILMORE_TESTS_SUPPORT_NOCRASH_H

// Runs a statement first in a child process (a GoogleTest death test), so
// that a regression which crashes there (a null or freed pointer read)
// shows as a failed assertion of the test, not as the end of the whole test
// program. Put it before the checks of the statement's result:
//    ASSERT_NO_CRASH(crystal.GetScatteringComponentList());
// What the statement throws is the parent's to see when it runs it again.

#include <cstdlib>

#include <gtest/gtest.h>

#define ASSERT_NO_CRASH(statement)                                                                 \
   ASSERT_EXIT(                                                                                    \
       {                                                                                           \
          try                                                                                      \
          {                                                                                        \
             statement;                                                                            \
          }                                                                                        \
          catch (...)                                                                              \
          {                                                                                        \
          }                                                                                        \
          std::exit(0);                                                                            \
       },                                                                                          \
       ::testing::ExitedWithCode(0), "")                                                           \
       << "crashed: " #statement

#endif
