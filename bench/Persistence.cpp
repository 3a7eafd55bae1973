// The object file: save and load of two files, beside a plain read of the
// same file and xmllint's streaming parse of it, all in MB/s of the file:
//  - Crystal: a 1000-atom crystal in P 21/c (0.35 MB);
//  - Pattern: a 100 000-point powder pattern with a background (3.4 MB).
// The load should take at most twice as long as xmllint. Medians of five
// repetitions, every benchmark in one run:
//    bench_Persistence --benchmark_counters_tabular=true
// Files go to /dev/shm where it exists, so that the save's final sync to
// disk does not hide the writer (QUILMORE_BENCH_DIR chooses another place).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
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
constexpr long kNbPoint = 100000;
// A process makes at most 1000 scattering powers; each crystal load makes
// one.
constexpr int kNbCrystalLoadPerRepetition = 40;
constexpr double kDegree = M_PI / 180;

std::string BenchDirectory()
{
   if (const char* chosen = std::getenv("QUILMORE_BENCH_DIR")) return chosen;
   struct stat info;
   return stat("/dev/shm", &info) == 0 ? "/dev/shm" : "/tmp";
}

long FileSize(const std::string& fileName)
{
   struct stat info;
   return stat(fileName.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

// The crystal of its file: 1000 carbon atoms at random places in P 21/c.
void MakeCrystal()
{
   Crystal* crystal =
       new Crystal(19, 21, 30, static_cast<REAL>(90 * kDegree), static_cast<REAL>(102 * kDegree),
                   static_cast<REAL>(90 * kDegree), "P 21/c");
   crystal->SetName("bench");
   ScatteringPowerAtom* carbon = new ScatteringPowerAtom("C", "C", 1.2f);
   crystal->AddScatteringPower(carbon);
   std::mt19937 random(12345);
   std::uniform_real_distribution<REAL> fraction(0, 1);
   for (int k = 0; k < kNbAtom; ++k)
      crystal->AddScatterer(new Atom(fraction(random), fraction(random), fraction(random),
                                     "C" + std::to_string(k), carbon));
}

// The pattern of its file: 100 000 points of counts with their sigmas and
// weights, and a background of 20 points.
void MakePattern()
{
   PowderPattern* pattern = new PowderPattern();
   pattern->SetName("bench");
   pattern->SetWavelength("Cu", 0.5f);
   pattern->SetPowderPatternPar(static_cast<REAL>(5 * kDegree), static_cast<REAL>(0.001 * kDegree),
                                kNbPoint);
   std::mt19937 random(12345);
   std::uniform_real_distribution<REAL> counts(100, 200000);
   QuilVector<REAL> obs(kNbPoint);
   for (long i = 0; i < kNbPoint; ++i)
      obs(i) = std::floor(counts(random));
   pattern->SetPowderPatternObs(obs);
   std::ostringstream points;
   for (int k = 0; k < 20; ++k)
      points << 5 + 5 * k << " " << 100 + k << "\n";
   std::istringstream pointsText(points.str());
   PowderPatternBackground* background = new PowderPatternBackground();
   background->SetName("background");
   background->ImportUserBackground(pointsText, "points");
   pattern->AddPowderPatternComponent(background);
}

// The two files, each saved alone from its objects, which then stay in
// memory for the save benchmarks.
struct BenchFiles
{
   std::string crystal;
   std::string pattern;
   Crystal* crystalObject = nullptr;
   PowderPattern* patternObject = nullptr;
};

// Never destroyed: the exit handler that removes the files reads their
// names after the static objects are gone.
const BenchFiles& Files()
{
   static const BenchFiles* const files = []
   {
      gDebugLevel = 11;
      // Errors during the benchmark must not write emergency files.
      SetWholeFileSave(nullptr);
      BenchFiles* made = new BenchFiles;
      const std::string prefix = BenchDirectory() + "/quilmore-bench-" + std::to_string(getpid());
      made->crystal = prefix + "-crystal.xml";
      made->pattern = prefix + "-pattern.xml";
      MakeCrystal();
      made->crystalObject = &GetCrystalRegistry().GetObj(0);
      XMLQuilFileSaveGlobal(made->crystal);
      GetCrystalRegistry().DeRegister(*made->crystalObject);
      MakePattern();
      made->patternObject = &GetPowderPatternRegistry().GetObj(0);
      XMLQuilFileSaveGlobal(made->pattern);
      GetPowderPatternRegistry().DeRegister(*made->patternObject);
      std::atexit(
          []
          {
             std::remove(Files().crystal.c_str());
             std::remove(Files().pattern.c_str());
          });
      return made;
   }();
   return *files;
}

void SetFileRate(benchmark::State& state, const std::string& fileName)
{
   state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FileSize(fileName));
}

// The objects of a file are saved alone: the other file's are out of the
// registries meanwhile.
template <class T>
void Save(benchmark::State& state, ObjRegistry<T>& registry, T& object, const std::string& fileName)
{
   registry.Register(object);
   for (auto _ : state)
      XMLQuilFileSaveGlobal(fileName);
   registry.DeRegister(object);
   SetFileRate(state, fileName);
}

template <class T>
void Load(benchmark::State& state, ObjRegistry<T>& registry, const std::string& fileName)
{
   for (auto _ : state)
   {
      XMLQuilFileLoadAllObject(fileName);
      state.PauseTiming();
      delete &registry.GetObj(registry.GetNb() - 1);
      state.ResumeTiming();
   }
   SetFileRate(state, fileName);
}

void PlainRead(benchmark::State& state, const std::string& fileName)
{
   for (auto _ : state)
   {
      std::ifstream file(fileName, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      benchmark::DoNotOptimize(text);
   }
   SetFileRate(state, fileName);
}

void XmllintStream(benchmark::State& state, const std::string& fileName)
{
   const std::string command = "xmllint --stream --noout '" + fileName + "'";
   for (auto _ : state)
      if (std::system(command.c_str()) != 0) state.SkipWithError("xmllint failed");
   SetFileRate(state, fileName);
}

void BM_SaveCrystal(benchmark::State& state)
{
   Save(state, GetCrystalRegistry(), *Files().crystalObject, Files().crystal);
}
void BM_LoadCrystal(benchmark::State& state)
{
   Load(state, GetCrystalRegistry(), Files().crystal);
}
void BM_PlainReadCrystal(benchmark::State& state)
{
   PlainRead(state, Files().crystal);
}
void BM_XmllintStreamCrystal(benchmark::State& state)
{
   XmllintStream(state, Files().crystal);
}
void BM_SavePattern(benchmark::State& state)
{
   Save(state, GetPowderPatternRegistry(), *Files().patternObject, Files().pattern);
}
void BM_LoadPattern(benchmark::State& state)
{
   Load(state, GetPowderPatternRegistry(), Files().pattern);
}
void BM_PlainReadPattern(benchmark::State& state)
{
   PlainRead(state, Files().pattern);
}
void BM_XmllintStreamPattern(benchmark::State& state)
{
   XmllintStream(state, Files().pattern);
}

void FiveMedians(benchmark::internal::Benchmark* benchmark)
{
   // Wall-clock time: xmllint runs in a process of its own.
   benchmark->Unit(benchmark::kMillisecond)
       ->UseRealTime()
       ->Repetitions(5)
       ->ReportAggregatesOnly(true);
}
} // namespace

BENCHMARK(BM_SaveCrystal)->Apply(FiveMedians)->Iterations(20);
BENCHMARK(BM_LoadCrystal)->Apply(FiveMedians)->Iterations(kNbCrystalLoadPerRepetition);
BENCHMARK(BM_PlainReadCrystal)->Apply(FiveMedians);
BENCHMARK(BM_XmllintStreamCrystal)->Apply(FiveMedians)->Iterations(20);
BENCHMARK(BM_SavePattern)->Apply(FiveMedians)->Iterations(5);
BENCHMARK(BM_LoadPattern)->Apply(FiveMedians)->Iterations(5);
BENCHMARK(BM_PlainReadPattern)->Apply(FiveMedians);
BENCHMARK(BM_XmllintStreamPattern)->Apply(FiveMedians)->Iterations(5);
