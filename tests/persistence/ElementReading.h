#ifndef QUILMORE_TESTS_PERSISTENCE_ELEMENTREADING_H
#define QUILMORE_TESTS_PERSISTENCE_ELEMENTREADING_H

// Reading one element as the loader reads it, and checking a refusal.

#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>

#include "foundations/QuilmoreException.h"
#include "refinable/IO.h"
#include "refinable/RefinableObj.h"
#include "support/CaptureStdout.h"
#include "support/EmergencySaveOff.h"

namespace QuilmoreTest
{
// Reads the element as the loader does: its start tag, then XMLInput;
// returns what follows the element in the text.
inline std::string ReadInto(Quilmore::RefinableObj& object, const std::string& text)
{
   std::istringstream is(text);
   const Quilmore::XMLQuilTag start(is);
   object.XMLInput(is, start);
   return std::string(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>());
}

// Raises QuilmoreException, whose message holds every piece.
template <class Work> void ExpectRefused(Work work, std::initializer_list<const char*> pieces)
{
   ScopedEmergencySaveOff noEmergencySave;
   CaptureStdout console;
   EXPECT_THROW(work(), Quilmore::QuilmoreException);
   for (const char* piece : pieces)
      EXPECT_NE(console.text().find(piece), std::string::npos) << piece << "\n" << console.text();
}
} // namespace QuilmoreTest

#endif
