// Costs that sit on every optimisation trial: one random move of all free
// parameters, and saving then restoring a parameter set. Both should grow
// linearly with the number of free parameters (10, 100, 1000).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "foundations/Random.h"
#include "refinable/RefinableObj.h"

using namespace Quilmore;

namespace
{
// An object with nbPar free, limited parameters over its own numbers.
class BenchObj : public RefinableObj
{
public:
   explicit BenchObj(long nbPar) : mValues(static_cast<size_t>(nbPar), 0.5f)
   {
      for (long i = 0; i < nbPar; ++i)
      {
         RefinablePar par("p", &mValues[static_cast<size_t>(i)], 0, 1, gpRefParTypeQuilmore);
         par.AssignClock(mClock);
         par.SetGlobalOptimStep(0.01f);
         AddPar(par);
      }
      PrepareForRefinement();
   }

private:
   std::vector<REAL> mValues;
   RefinableObjClock mClock;
};

void BM_GlobalOptRandomMove(benchmark::State& state)
{
   QuilSeedRandom(1);
   BenchObj obj(state.range(0));
   for (auto _ : state)
   {
      obj.ClearRandomMoveFlag();
      obj.GlobalOptRandomMove(1);
   }
   state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GlobalOptRandomMove)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

void BM_SaveAndRestoreParamSet(benchmark::State& state)
{
   BenchObj obj(state.range(0));
   const long set = obj.CreateParamSet("bench");
   for (auto _ : state)
   {
      obj.SaveRefParSet(set);
      obj.RestoreRefParSet(set);
   }
   state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SaveAndRestoreParamSet)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);
} // namespace
