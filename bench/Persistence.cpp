// The object file: save and load of a 1000-atom crystal in P 21/c (0.35 MB),
// beside a plain read of the same file and xmllint's streaming parse of
// it, all in MB/s of the file. The load should take at most twice as long
// as xmllint. Medians of five repetitions:
//    bench_Persistence --benchmark_counters_tabular=true
// Files go to /dev/shm where it exists, so that the save's final sync to
// disk does not hide the writer (QUILMORE_BENCH_DIR chooses another place).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "foundations/Debug.h"
#include "foundations/WholeFileSave.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"
#include "persistence/IO.h"

using namespace Quilmore;

namespace
{
constexpr int kNbAtom = 1000;
// A process makes at most 1000 scattering powers; each load makes one.
constexpr int kNbLoadPerRepetition = 40;

std::string BenchDirectory()
{
   if (const char* chosen = std::getenv("QUILMORE_BENCH_DIR")) return chosen;
   struct stat info;
   return stat("/dev/shm", &info) == 0 ? "/dev/shm" : "/tmp";
}

const std::string& CrystalFile()
{
   static const std::string name =
       BenchDirectory() + "/quilmore-bench-crystal-" + std::to_string(getpid()) + ".xml";
   return name;
}

// The crystal of the file: 1000 carbon atoms at random places in P 21/c.
Crystal& BenchCrystal()
{
   static Crystal* crystal = []
   {
      const REAL degree = static_cast<REAL>(M_PI / 180);
      Crystal* made = new Crystal(19, 21, 30, 90 * degree, 102 * degree, 90 * degree, "P 21/c");
      made->SetName("bench");
      ScatteringPowerAtom* carbon = new ScatteringPowerAtom("C", "C", 1.2f);
      made->AddScatteringPower(carbon);
      std::mt19937 random(12345);
      std::uniform_real_distribution<REAL> fraction(0, 1);
      for (int k = 0; k < kNbAtom; ++k)
         made->AddScatterer(new Atom(fraction(random), fraction(random), fraction(random),
                                     "C" + std::to_string(k), carbon));
      return made;
   }();
   return *crystal;
}

long FileSize(const std::string& fileName)
{
   struct stat info;
   return stat(fileName.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

// The file exists and holds the crystal alone.
void PrepareCrystalFile()
{
   static const bool prepared = []
   {
      gDebugLevel = 11;
      // Errors during the benchmark must not write emergency files.
      SetWholeFileSave(nullptr);
      BenchCrystal();
      XMLQuilFileSaveGlobal(CrystalFile());
      std::atexit([] { std::remove(CrystalFile().c_str()); });
      return true;
   }();
   (void)prepared;
}

void SetFileRate(benchmark::State& state)
{
   state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FileSize(CrystalFile()));
}

void BM_SaveCrystal(benchmark::State& state)
{
   PrepareCrystalFile();
   for (auto _ : state)
      XMLQuilFileSaveGlobal(CrystalFile());
   SetFileRate(state);
}

void BM_LoadCrystal(benchmark::State& state)
{
   PrepareCrystalFile();
   for (auto _ : state)
   {
      XMLQuilFileLoadAllObject(CrystalFile());
      state.PauseTiming();
      ObjRegistry<Crystal>& crystals = GetCrystalRegistry();
      delete &crystals.GetObj(crystals.GetNb() - 1);
      state.ResumeTiming();
   }
   SetFileRate(state);
}

void BM_PlainRead(benchmark::State& state)
{
   PrepareCrystalFile();
   for (auto _ : state)
   {
      std::ifstream file(CrystalFile(), std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      benchmark::DoNotOptimize(text);
   }
   SetFileRate(state);
}

void BM_XmllintStream(benchmark::State& state)
{
   PrepareCrystalFile();
   const std::string command = "xmllint --stream --noout '" + CrystalFile() + "'";
   for (auto _ : state)
      if (std::system(command.c_str()) != 0) state.SkipWithError("xmllint failed");
   SetFileRate(state);
}

void FiveMedians(benchmark::internal::Benchmark* benchmark)
{
   // Wall-clock time: xmllint runs in a process of its own.
   benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(
       true);
}
} // namespace

BENCHMARK(BM_SaveCrystal)->Apply(FiveMedians)->Iterations(20);
BENCHMARK(BM_LoadCrystal)->Apply(FiveMedians)->Iterations(kNbLoadPerRepetition);
BENCHMARK(BM_PlainRead)->Apply(FiveMedians);
BENCHMARK(BM_XmllintStream)->Apply(FiveMedians)->Iterations(20);
