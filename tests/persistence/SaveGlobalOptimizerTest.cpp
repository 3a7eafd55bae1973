#include "persistence/IO.h"

#include "refinable/MonteCarloObj.h"
#include "support/TempDir.h"
#include "support/XmlCheck.h"

#include <gtest/gtest.h>

using namespace Quilmore;

// The whole-file save holds every optimisation object in memory, so that a
// periodic or emergency save can restart a search.
TEST(SaveGlobal, WritesEveryOptimizationObject)
{
   QuilmoreTest::ScopedTempWorkingDir workingDir;
   MonteCarloObj first("first search");
   MonteCarloObj second("second search");
   XMLQuilFileSaveGlobal("all.xml");
   const std::string contents = QuilmoreTest::FileContents("all.xml");
   EXPECT_TRUE(QuilmoreTest::IsWellFormedXml("all.xml"));
   const size_t firstAt = contents.find("<GlobalOptimObj Name=\"first search\"");
   const size_t secondAt = contents.find("<GlobalOptimObj Name=\"second search\"");
   ASSERT_NE(firstAt, std::string::npos) << contents;
   ASSERT_NE(secondAt, std::string::npos) << contents;
   EXPECT_LT(firstAt, secondAt);
}
