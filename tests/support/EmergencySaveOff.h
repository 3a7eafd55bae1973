#ifndef QUILMORE_TESTS_SUPPORT_EMERGENCYSAVEOFF_H
#define QUILMORE_TESTS_SUPPORT_EMERGENCYSAVEOFF_H

// The test-only switch of the emergency save: for the scope, the
// whole-file save that QuilmoreException calls writes nothing and reports
// success, so that tests raising thousands of errors (a file cut at every
// byte, fuzzed input) stay fast. XMLQuilFileSaveGlobal itself still writes.
//    QuilmoreTest::ScopedEmergencySaveOff noEmergencySave;

#include <string>

#include "foundations/WholeFileSave.h"

namespace QuilmoreTest
{
class ScopedEmergencySaveOff
{
public:
   ScopedEmergencySaveOff() : previous(Quilmore::SetWholeFileSave(&SaveNothing)) {}
   ScopedEmergencySaveOff(const ScopedEmergencySaveOff&) = delete;
   ScopedEmergencySaveOff& operator=(const ScopedEmergencySaveOff&) = delete;
   ~ScopedEmergencySaveOff() { Quilmore::SetWholeFileSave(previous); }

private:
   static std::string SaveNothing(const std::string&) { return std::string(); }
   Quilmore::WholeFileSaveFunction previous;
};
} // namespace QuilmoreTest

#endif
