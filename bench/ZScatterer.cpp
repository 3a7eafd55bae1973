// The molecule's hot path: the coordinate update and the component list at
// every trial that moves a molecule, and one random move with its
// occasional conformation jump.
#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "foundations/Random.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "model/ZScatterer.h"

using namespace Quilmore;

namespace
{
// Only the crystal is held by an owning pointer; molecule is a plain pointer to the scatterer
// added to it. It stays valid when the struct is returned, because the objects themselves do not
// move.
struct BenchMolecule
{
   std::unique_ptr<Crystal> crystal;
   ZScatterer* molecule = nullptr;
};

// A chain of nbRow rows (1.5 Angstrom, tetrahedral angles, staggered).
BenchMolecule MakeChain(long nbRow)
{
   BenchMolecule bench;
   bench.crystal = std::make_unique<Crystal>(10.f, 11.f, 12.f, 1.5f, 1.6f, 1.7f, "P1");
   auto* carbon = new ScatteringPowerAtom("C", "C", 1.0);
   bench.crystal->AddScatteringPower(carbon);
   bench.molecule =
       new ZScatterer("chain", bench.crystal.get(), 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f);
   bench.crystal->AddScatterer(bench.molecule);
   // AddAtom writes one console line per row.
   std::streambuf* console = std::cout.rdbuf(nullptr);
   const REAL tetrahedral = static_cast<REAL>(109.47 * M_PI / 180);
   // Each row refers to the three before it where they exist: row 5 is bonded to 4, with its angle
   // to 3 and its dihedral to 2. Rows 0 to 2 have fewer predecessors and pass 0 for what they
   // lack.
   for (long i = 0; i < nbRow; ++i)
      bench.molecule->AddAtom("C" + std::to_string(i), carbon, i > 0 ? i - 1 : 0, i > 0 ? 1.5f : 0,
                              i > 1 ? i - 2 : 0, i > 1 ? tetrahedral : 0, i > 2 ? i - 3 : 0,
                              i > 2 ? static_cast<REAL>(M_PI) : 0, 1);
   // Writing with a null buffer leaves the stream in a failed state; setting the buffer back also
   // clears that state.
   std::cout.rdbuf(console);
   return bench;
}

void BM_UpdateCoordinatesAndComponents(benchmark::State& state)
{
   BenchMolecule bench = MakeChain(state.range(0));
   RefinablePar& phi = bench.molecule->GetPar(4);
   for (auto _ : state)
   {
      // The parameter changes before every read, so no iteration can be served by coordinates of
      // the one before.
      phi.Mutate(0.01f);
      benchmark::DoNotOptimize(bench.molecule->GetScatteringComponentList()(0).mX);
   }
   // Items are rows, which makes the rates of the 10, 30 and 100 row chains comparable.
   state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateCoordinatesAndComponents)->Arg(10)->Arg(30)->Arg(100);

void BM_RandomMoveWithJumps(benchmark::State& state)
{
   BenchMolecule bench = MakeChain(state.range(0));
   // A fixed seed gives every run the same sequence of moves.
   QuilSeedRandom(12345);
   bench.molecule->PrepareForRefinement();
   std::streambuf* console = std::cout.rdbuf(nullptr);
   for (auto _ : state)
   {
      bench.molecule->ClearRandomMoveFlag();
      bench.molecule->GlobalOptRandomMove(1);
      benchmark::DoNotOptimize(bench.molecule->GetScatteringComponentList()(0).mX);
   }
   std::cout.rdbuf(console);
   bench.molecule->EndOptimization();
}
BENCHMARK(BM_RandomMoveWithJumps)->Arg(10)->Arg(30)->Arg(100);
} // namespace
