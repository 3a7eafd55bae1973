// One evaluation of the structure factors as an optimisation trial makes it:
// every atom moved, then |F|^2 of every reflection, in exact and in fast
// (tabulated) mode. The cases match those of the reference kernel
// (../shared/perf/sf_reference.cpp): 24 atoms in P 21/c with 512
// reflections and 50 atoms with 1008; tools/compare_sf_reference.sh runs
// both side by side and prints the ratios.
//
// The dynamical occupancy correction is off: it is the crystal's work, timed
// in bench/Crystal.cpp. A counting operator new reports the allocations of
// an evaluation after warm-up ("allocs_per_eval").
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h" // replaces operator new: the program's count
#include "diffraction/DiffractionDataSingleCrystal.h"
#include "foundations/Debug.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"

using namespace Quilmore;

namespace
{
struct StructureFactorCase
{
   std::unique_ptr<Crystal> crystal;
   std::unique_ptr<DiffractionDataSingleCrystal> data;
   std::vector<Atom*> atoms;
   ~StructureFactorCase() { data.reset(); }
};

// nbAtom atoms (C, N, O) at random in P 21/c, and the first nbRefl
// reflections of the cell's merged list, at Mo K-alpha.
std::unique_ptr<StructureFactorCase> MakeCase(int nbAtom, long nbRefl)
{
   const REAL degree = static_cast<REAL>(M_PI / 180);
   auto c = std::make_unique<StructureFactorCase>();
   // About 18 A^3 per atom of the whole cell.
   const REAL edge = nbAtom > 30 ? 1.27f : 1.0f;
   c->crystal.reset(new Crystal(9.5f * edge, 10.5f * edge, 15.0f * edge, 90 * degree, 102 * degree,
                                90 * degree, "P21/c"));
   c->crystal->SetUseDynPopCorr(0);
   const char* symbols[3] = {"C", "N", "O"};
   ScatteringPowerAtom* powers[3];
   for (int p = 0; p < 3; ++p)
   {
      powers[p] = new ScatteringPowerAtom(symbols[p], symbols[p], 1.0f + 0.2f * p);
      c->crystal->AddScatteringPower(powers[p]);
   }
   std::mt19937 random(12345);
   std::uniform_real_distribution<REAL> fraction(0, 1);
   for (int k = 0; k < nbAtom; ++k)
   {
      c->atoms.push_back(new Atom(fraction(random), fraction(random), fraction(random),
                                  "A" + std::to_string(k), powers[k % 3]));
      c->crystal->AddScatterer(c->atoms.back());
   }
   c->data.reset(new DiffractionDataSingleCrystal(*c->crystal));
   c->data->SetWavelength(0.71073f);
   c->data->SetIgnoreImagScattFact(true);
   c->data->GenHKLFullSpace(static_cast<REAL>(40 * M_PI / 180), true);
   QuilVector<REAL> h(nbRefl), k(nbRefl), l(nbRefl);
   for (long i = 0; i < nbRefl; ++i)
   {
      h(i) = c->data->GetH()(i);
      k(i) = c->data->GetK()(i);
      l(i) = c->data->GetL()(i);
   }
   c->data->SetHKL(h, k, l);
   c->data->SetIgnoreImagScattFact(false);
   return c;
}

void MoveAllAtoms(StructureFactorCase& c, std::mt19937& random)
{
   std::uniform_real_distribution<REAL> step(-0.01f, 0.01f);
   for (Atom* atom : c.atoms)
   {
      atom->SetX(atom->GetX() + step(random));
      atom->SetY(atom->GetY() + step(random));
      atom->SetZ(atom->GetZ() + step(random));
   }
}

void EvaluateStructureFactors(benchmark::State& state)
{
   const int nbAtom = static_cast<int>(state.range(0));
   const long nbRefl = static_cast<long>(state.range(1));
   const bool fast = state.range(2) != 0;
   gDebugLevel = 11;
   const std::unique_ptr<StructureFactorCase> c = MakeCase(nbAtom, nbRefl);
   if (fast) c->data->BeginOptimization(true);
   std::mt19937 random(1);
   for (int warmUp = 0; warmUp < 3; ++warmUp)
   {
      MoveAllAtoms(*c, random);
      c->data->GetFhklCalcSq();
   }
   const long long allocationsBefore = QuilmoreBench::AllocationCount().load();
   for (auto _ : state)
   {
      MoveAllAtoms(*c, random);
      benchmark::DoNotOptimize(c->data->GetFhklCalcSq()(0));
   }
   const double allocations = double(QuilmoreBench::AllocationCount().load() - allocationsBefore);
   if (fast) c->data->EndOptimization();
   state.counters["evals_per_s"] =
       benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
   state.counters["allocs_per_eval"] = allocations / double(state.iterations());
   state.counters["atoms"] = nbAtom;
   state.counters["refl"] = double(nbRefl);
}
} // namespace

// atoms, reflections, fast mode
BENCHMARK(EvaluateStructureFactors)
    ->ArgNames({"atoms", "refl", "fast"})
    ->Args({24, 512, 0})
    ->Args({24, 512, 1})
    ->Args({50, 1008, 0})
    ->Args({50, 1008, 1});
