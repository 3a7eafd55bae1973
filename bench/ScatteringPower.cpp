// The factor operations of one atom power for 1000 reflections: they run
// whenever a data set's reflections or a power's Biso change.
#include <benchmark/benchmark.h>

#include "model/ScatteringPowerAtom.h"
#include "tests/support/TestScatteringData.h"

using namespace Quilmore;

namespace
{
// One fixed count serves both the test data and the item count below, so the reported rate stays
// per reflection if it is changed.
constexpr long kNbReflections = 1000;
constexpr REAL kMaxSinThetaOverLambda = 1.0f; // 1/Angstrom

// Times factorOperation(power, data) on an iron power and 1000 reflections.
template <class FactorOperation>
void TimeFactorOperation(benchmark::State& state, RadiationType radiation,
                         FactorOperation factorOperation)
{
   // Power and data are built before the loop, so their construction is not timed.
   ScatteringPowerAtom power("Fe", "Fe", 0.8f);
   const QuilmoreTest::TestScatteringData data(radiation, 1.54056f, kNbReflections,
                                               kMaxSinThetaOverLambda);
   for (auto _ : state)
      factorOperation(power, data);
   // Each iteration counts as 1000 items, so the report gives reflections per second: 200
   // iterations are 200000 items.
   state.SetItemsProcessed(state.iterations() * kNbReflections);
}

void BM_XRayScatteringFactor(benchmark::State& state)
{
   // The result goes to DoNotOptimize, since a value nobody reads would let the compiler drop the
   // call being timed.
   TimeFactorOperation(state, RADIATION_XRAY,
                       [](const ScatteringPowerAtom& power, const ScatteringData& data)
                       { benchmark::DoNotOptimize(power.GetScatteringFactor(data)); });
}
BENCHMARK(BM_XRayScatteringFactor);

void BM_NeutronScatteringFactor(benchmark::State& state)
{
   // Same power, wavelength and reflections as the X-ray case, so the two times differ only
   // through the radiation type.
   TimeFactorOperation(state, RADIATION_NEUTRON,
                       [](const ScatteringPowerAtom& power, const ScatteringData& data)
                       { benchmark::DoNotOptimize(power.GetScatteringFactor(data)); });
}
BENCHMARK(BM_NeutronScatteringFactor);

void BM_TemperatureFactor(benchmark::State& state)
{
   TimeFactorOperation(state, RADIATION_XRAY,
                       [](const ScatteringPowerAtom& power, const ScatteringData& data)
                       { benchmark::DoNotOptimize(power.GetTemperatureFactor(data)); });
}
BENCHMARK(BM_TemperatureFactor);

// One value for all reflections, from the anomalous table.
void BM_ResonantTerms(benchmark::State& state)
{
   TimeFactorOperation(state, RADIATION_XRAY,
                       [](const ScatteringPowerAtom& power, const ScatteringData& data)
                       {
                          // Both terms are fetched in one iteration, so the time is that of two
                          // calls. The item rate still counts 1000 reflections, although each term
                          // is a single value.
                          benchmark::DoNotOptimize(power.GetResonantScattFactReal(data));
                          benchmark::DoNotOptimize(power.GetResonantScattFactImag(data));
                       });
}
BENCHMARK(BM_ResonantTerms);
} // namespace
