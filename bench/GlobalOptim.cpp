// Trials per second of simulated annealing and parallel tempering over a
// cost that costs almost nothing (one parameter read), for 10, 100 and 1000
// free parameters: the optimiser's own work per trial (random move, cost
// sum, Metropolis test, saved-set copies), which must stay small beside a
// real cost function. The counter "allocations" is the number of heap
// allocations per trial.
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"

#include "foundations/Random.h"
#include "refinable/GlobalOptimObj.h"
#include "refinable/RefinableObj.h"

using namespace Quilmore;

namespace
{
// nbPar limited parameters in [-1, 1]; the cost is the first one's value.
class CheapCostObj : public RefinableObj
{
public:
   explicit CheapCostObj(int nbPar) : values(static_cast<std::size_t>(nbPar), 0.0f)
   {
      SetName("cheap");
      for (int i = 0; i < nbPar; ++i)
         AddPar(RefinablePar("p" + std::to_string(i), &values[static_cast<std::size_t>(i)], -1, 1,
                             gpRefParTypeQuilmore));
   }
   unsigned int GetNbCostFunction() const override { return 1; }
   const std::string& GetCostFunctionName(unsigned int) const override
   {
      static const std::string name("first value");
      return name;
   }
   REAL GetCostFunctionValue(unsigned int) override { return values[0]; }

private:
   std::vector<REAL> values;
};

// The tempering run lists its worlds and parameters even when silent.
class NullBuffer : public std::streambuf
{
protected:
   int overflow(int c) override { return traits_type::not_eof(c); }
   std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void BenchmarkRun(benchmark::State& state, int algorithm)
{
   const int nbPar = static_cast<int>(state.range(0));
   CheapCostObj obj(nbPar);
   MonteCarloObj optimizer(true);
   optimizer.GetAlgorithmOption().SetChoice(algorithm);
   optimizer.AddRefinableObj(obj);
   optimizer.AddGetCostFunctionValue(obj, 0, 1);
   NullBuffer silence;
   std::streambuf* console = std::cout.rdbuf(&silence);
   QuilSeedRandom(12345);
   constexpr long kTrialsPerRun = 3000;
   const long long allocationsBefore = QuilmoreBench::AllocationCount().load();
   for (auto _ : state)
   {
      long nbTrial = kTrialsPerRun;
      optimizer.Optimize(nbTrial, true, -1e30f);
   }
   const long long nbAllocation = QuilmoreBench::AllocationCount().load() - allocationsBefore;
   std::cout.rdbuf(console);
   state.SetItemsProcessed(state.iterations() * kTrialsPerRun);
   // Heap allocations per trial, those of each run's start and end (saved
   // sets, listings) shared out over its 3000 trials.
   state.counters["allocations"] =
       static_cast<double>(nbAllocation) / static_cast<double>(state.iterations() * kTrialsPerRun);
   state.counters["parameters"] = nbPar;
}

void BM_SimulatedAnnealingTrials(benchmark::State& state)
{
   BenchmarkRun(state, GLOBAL_OPTIM_SIMULATED_ANNEALING);
}

void BM_ParallelTemperingTrials(benchmark::State& state)
{
   BenchmarkRun(state, GLOBAL_OPTIM_PARALLEL_TEMPERING);
}
} // namespace

BENCHMARK(BM_SimulatedAnnealingTrials)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_ParallelTemperingTrials)->Arg(10)->Arg(100)->Arg(1000);
