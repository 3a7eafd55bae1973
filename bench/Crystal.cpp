// One optimisation trial's model work on a crystal: the random move (with
// its occasional swap of two scatterers), the rebuild of the component list
// with the dynamical occupancy correction, and the anti-bump cost. This
// work sits on every trial of every run, beside the structure factors. The
// counter "allocations" is the number of heap allocations per trial.
#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"

#include "foundations/Debug.h"
#include "foundations/Random.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"

using namespace Quilmore;

namespace
{
struct BenchCrystal
{
   const char* symbol;
   REAL cell[6]; // A and degrees
};

// Cells of a realistic density for the number of atoms: about 18 A^3 per
// atom of the whole cell.
const BenchCrystal kP21c = {"P21/c", {9.5f, 10.5f, 15.0f, 90, 102, 90}};
const BenchCrystal kP1bar = {"P-1", {11.0f, 12.0f, 14.0f, 85, 95, 100}};
const BenchCrystal kFm3m = {"Fm-3m", {40.0f, 40.0f, 40.0f, 90, 90, 90}};

std::unique_ptr<Crystal> MakeCrystal(const BenchCrystal& setup, int nbAtom)
{
   const REAL degree = static_cast<REAL>(M_PI / 180);
   std::unique_ptr<Crystal> crystal(new Crystal(setup.cell[0], setup.cell[1], setup.cell[2],
                                                setup.cell[3] * degree, setup.cell[4] * degree,
                                                setup.cell[5] * degree, setup.symbol));
   auto* carbon = new ScatteringPowerAtom("C", "C", 1.0f);
   auto* oxygen = new ScatteringPowerAtom("O", "O", 1.0f);
   crystal->AddScatteringPower(carbon);
   crystal->AddScatteringPower(oxygen);
   std::mt19937 random(12345);
   std::uniform_real_distribution<REAL> fraction(0, 1);
   for (int k = 0; k < nbAtom; ++k)
      crystal->AddScatterer(new Atom(fraction(random), fraction(random), fraction(random),
                                     "A" + std::to_string(k), k % 3 ? carbon : oxygen));
   crystal->SetBumpMergeDistance(*carbon, *carbon, 1.3f);
   crystal->SetBumpMergeDistance(*carbon, *oxygen, 1.2f);
   crystal->SetBumpMergeDistance(*oxygen, *oxygen, 2.5f);
   for (long i = 0; i < crystal->GetNbScatterer(); ++i)
      crystal->GetScatterer(i).PrepareForRefinement();
   crystal->BeginOptimization(true, false);
   return crystal;
}

void OneTrial(benchmark::State& state, const BenchCrystal& setup)
{
   const int nbAtom = static_cast<int>(state.range(0));
   gDebugLevel = 11;
   QuilSeedRandom(1);
   std::unique_ptr<Crystal> crystal = MakeCrystal(setup, nbAtom);
   const long long allocationsBefore = QuilmoreBench::AllocationCount().load();
   for (auto _ : state)
   {
      crystal->ClearRandomMoveFlag();
      crystal->GlobalOptRandomMove(1.0f);
      benchmark::DoNotOptimize(crystal->GetScatteringComponentList()(0).mDynPopCorr);
      benchmark::DoNotOptimize(crystal->GetBumpMergeCostFunction());
   }
   // Heap allocations per trial: the component list and the tables are
   // rebuilt in place.
   state.counters["allocations"] = benchmark::Counter(
       static_cast<double>(QuilmoreBench::AllocationCount().load() - allocationsBefore),
       benchmark::Counter::kAvgIterations);
   state.counters["atoms"] = nbAtom;
   state.counters["rows"] = static_cast<double>(crystal->GetDistanceTable().GetNbRow());
   // Seconds per atom and trial.
   state.counters["per_atom"] = benchmark::Counter(
       nbAtom, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
   crystal->EndOptimization();
}
} // namespace

static void BM_CrystalTrial_P21c(benchmark::State& state)
{
   OneTrial(state, kP21c);
}
static void BM_CrystalTrial_P1bar(benchmark::State& state)
{
   OneTrial(state, kP1bar);
}
static void BM_CrystalTrial_Fm3m(benchmark::State& state)
{
   OneTrial(state, kFm3m);
}

BENCHMARK(BM_CrystalTrial_P21c)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrystalTrial_P1bar)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrystalTrial_Fm3m)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);
