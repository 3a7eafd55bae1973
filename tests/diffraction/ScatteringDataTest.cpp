// The reflection list as the scattering powers read it.
#include "diffraction/ScatteringData.h"

#include <gtest/gtest.h>

#include "tests/support/TestScatteringData.h"

using namespace Quilmore;
using QuilmoreTest::TestScatteringData;

TEST(ScatteringData, ReflectionsRadiationAndWavelengthOfADataSet)
{
   // Each row holds h, k, l and sin(theta)/lambda, the last given directly and not derived from a
   // cell.
   const TestScatteringData data(RADIATION_NEUTRON, 1.2f, {{1, 0, 0, 0.1f}, {2, -1, 3, 0.45f}});
   // Reading through the base reference tests the interface that the scattering powers use.
   const ScatteringData& base = data;
   EXPECT_EQ(base.GetNbRefl(), 2);
   EXPECT_EQ(base.GetH()(1), 2.f);
   EXPECT_EQ(base.GetK()(1), -1.f);
   EXPECT_EQ(base.GetL()(1), 3.f);
   EXPECT_FLOAT_EQ(base.GetSinThetaOverLambda()(0), 0.1f);
   EXPECT_EQ(base.GetRadiationType(), RADIATION_NEUTRON);
   EXPECT_FLOAT_EQ(base.GetWavelength()(0), 1.2f);
   // The numeric values are pinned, so reordering the enumerators fails here.
   EXPECT_EQ(RADIATION_NEUTRON, 0);
   EXPECT_EQ(RADIATION_XRAY, 1);
   EXPECT_EQ(RADIATION_ELECTRON, 2);
}

// An empty list must give vectors of length 0, so that loops over them do nothing.
TEST(ScatteringData, EmptyDataSet)
{
   const TestScatteringData data(RADIATION_XRAY, 1.54056f, {});
   EXPECT_EQ(data.GetNbRefl(), 0);
   EXPECT_EQ(data.GetSinThetaOverLambda().elementCount(), 0);
}
