// Construction of space groups (symbol lookup, Hall parse, table match and
// box search) and the symmetric positions of a general point.
#include <benchmark/benchmark.h>

#include <string>

#include "foundations/Debug.h"
#include "spacegroup/SpaceGroup.h"

namespace
{
using Quilmore::SpaceGroup;

void IgnoreMessage(const std::string&) {}

// No console output in the timed loops.
void Quiet()
{
   Quilmore::gDebugLevel = 11;
   Quilmore::gInformUser = IgnoreMessage;
}

void BM_Construction(benchmark::State& state, const char* symbol)
{
   Quiet();
   for (auto _ : state)
   {
      SpaceGroup group;
      group.ChangeSpaceGroup(symbol);
      benchmark::DoNotOptimize(group.GetSgOps());
   }
}
BENCHMARK_CAPTURE(BM_Construction, P1, "P1");
BENCHMARK_CAPTURE(BM_Construction, P21c, "P 21/c");
BENCHMARK_CAPTURE(BM_Construction, Fm3m, "Fm-3m");

void BM_GetAllSymmetrics(benchmark::State& state, const char* symbol, bool noIdentical)
{
   Quiet();
   SpaceGroup group;
   group.ChangeSpaceGroup(symbol);
   for (auto _ : state)
   {
      auto positions = group.GetAllSymmetrics(0.1234f, 0.3456f, 0.7891f, false, false, noIdentical);
      benchmark::DoNotOptimize(positions.rawData());
   }
}
BENCHMARK_CAPTURE(BM_GetAllSymmetrics, P21c, "P 21/c", false);
BENCHMARK_CAPTURE(BM_GetAllSymmetrics, P21cNoIdentical, "P 21/c", true);
BENCHMARK_CAPTURE(BM_GetAllSymmetrics, Fm3m, "Fm-3m", false);
BENCHMARK_CAPTURE(BM_GetAllSymmetrics, Fm3mNoIdentical, "Fm-3m", true);
} // namespace
