// The cost of one optimisation trial on a powder pattern against the cost
// of its structure factors alone, in the fast mode of an optimisation:
// 24 atoms in P 1 21/c 1, a pattern of 5000 points (Cu K-alpha1, 5 to 80
// degrees by 0.015, FWHM 0.1 degree) with one background.
//    trial:  every atom moved, then GetCostFunctionValue(1) (structure
//            factors, intensities, profile placement, sum, scale fit, Rw);
//    SF:     every atom moved, then GetFhklCalcSq.
// The program prints the reflections used, the profiles' half width in
// points, the profile matrix's memory, (trial - SF) / SF, and the
// allocations of a trial after warm-up, counted by the global operator new
// of bench/AllocationCounter.h.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h" // replaces operator new: the program's count

#include "diffraction/PowderPattern.h"
#include "diffraction/PowderPatternBackground.h"
#include "diffraction/PowderPatternDiffraction.h"
#include "foundations/Debug.h"
#include "model/Atom.h"
#include "model/Crystal.h"
#include "model/ScatteringPowerAtom.h"

using namespace Quilmore;

namespace
{
constexpr double kDegree = 3.141592653589793 / 180;
constexpr int kNbAtom = 24;

class NullBuffer : public std::streambuf
{
protected:
   int overflow(int c) override { return traits_type::not_eof(c); }
   std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The crystal, its pattern and the phase, built once.
struct Scene
{
   Scene()
   {
      gDebugLevel = 11;
      NullBuffer silence;
      std::streambuf* console = std::cout.rdbuf(&silence);
      crystal.reset(new Crystal(10.5f, 12.3f, 14.1f, static_cast<REAL>(90 * kDegree),
                                static_cast<REAL>(98 * kDegree), static_cast<REAL>(90 * kDegree),
                                "P 1 21/c 1"));
      const char* elements[] = {"C", "N", "O", "S"};
      std::vector<ScatteringPowerAtom*> powers;
      for (const char* element : elements)
      {
         powers.push_back(new ScatteringPowerAtom(element, element, 1.5f));
         crystal->AddScatteringPower(powers.back());
      }
      std::mt19937 generator(2024);
      std::uniform_real_distribution<REAL> unit(0, 1);
      for (int i = 0; i < kNbAtom; ++i)
      {
         Atom* atom = new Atom(unit(generator), unit(generator), unit(generator),
                               "A" + std::to_string(i), powers[static_cast<std::size_t>(i % 4)]);
         crystal->AddScatterer(atom);
         atoms.push_back(atom);
      }
      pattern.reset(new PowderPattern);
      pattern->SetPowderPatternPar(static_cast<REAL>(5 * kDegree),
                                   static_cast<REAL>(0.015 * kDegree), 5000);
      pattern->SetWavelength("CuA1", 0.5f);
      background = new PowderPatternBackground;
      QuilVector<REAL> twoTheta(10), intensity(10);
      for (long i = 0; i < 10; ++i)
      {
         twoTheta(i) = static_cast<REAL>((5 + 8.5 * i) * kDegree);
         intensity(i) = static_cast<REAL>(300 - 10 * i);
      }
      background->SetInterpPoints(twoTheta, intensity);
      pattern->AddPowderPatternComponent(background);
      phase = new PowderPatternDiffraction;
      phase->SetCrystal(*crystal);
      pattern->AddPowderPatternComponent(phase);
      for (long i = 0; i < phase->GetNbPar(); ++i)
         if (phase->GetPar(i).GetName() == "W")
            phase->GetPar(i).SetValue(static_cast<REAL>(0.1 * kDegree * 0.1 * kDegree));
      pattern->Prepare();
      // Observed data: the calculation itself, scaled, on the background.
      QuilVector<REAL> obs(5000);
      const QuilVector<REAL>& phaseCalc = phase->GetPowderPatternCalc();
      const QuilVector<REAL>& backgroundCalc = background->GetPowderPatternCalc();
      for (long i = 0; i < 5000; ++i)
         obs(i) = 1e-3f * phaseCalc(i) + backgroundCalc(i) + 1;
      pattern->SetPowderPatternObs(obs);
      // The optimiser's fast mode, as during a run.
      pattern->BeginOptimization(true);
      std::cout.rdbuf(console);
   }
   ~Scene()
   {
      pattern->EndOptimization();
      pattern.reset();
      crystal.reset();
   }
   void MoveAtoms()
   {
      for (Atom* atom : atoms)
      {
         atom->SetX(atom->GetX() + 0.001f * static_cast<REAL>(unit(generator) - 0.5));
         atom->SetY(atom->GetY() + 0.001f * static_cast<REAL>(unit(generator) - 0.5));
         atom->SetZ(atom->GetZ() + 0.001f * static_cast<REAL>(unit(generator) - 0.5));
      }
   }
   std::unique_ptr<Crystal> crystal;
   std::unique_ptr<PowderPattern> pattern;
   PowderPatternBackground* background = nullptr;
   PowderPatternDiffraction* phase = nullptr;
   std::vector<Atom*> atoms;
   std::mt19937 generator{7};
   std::uniform_real_distribution<double> unit{0, 1};
};

Scene& GetScene()
{
   static Scene* const scene = new Scene;
   return *scene;
}

void BM_TrialCost(benchmark::State& state)
{
   Scene& scene = GetScene();
   for (auto _ : state)
   {
      scene.MoveAtoms();
      benchmark::DoNotOptimize(scene.pattern->GetCostFunctionValue(1));
   }
}
BENCHMARK(BM_TrialCost)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_StructureFactorsOnly(benchmark::State& state)
{
   Scene& scene = GetScene();
   for (auto _ : state)
   {
      scene.MoveAtoms();
      benchmark::DoNotOptimize(scene.phase->GetFhklCalcSq().rawData());
   }
}
BENCHMARK(BM_StructureFactorsOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Keeps the shortest time per iteration of each benchmark's repetitions:
// the machine's other work only ever lengthens a repetition.
class TimeKeepingReporter : public benchmark::ConsoleReporter
{
public:
   void ReportRuns(const std::vector<Run>& runs) override
   {
      for (const Run& run : runs)
      {
         if (run.run_type != Run::RT_Iteration) continue;
         const double nanoseconds =
             run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMicrosecond ? 1e3 : 1);
         double& kept = nanosecondsPerIteration[run.run_name.function_name];
         if (kept == 0 || nanoseconds < kept) kept = nanoseconds;
      }
      ConsoleReporter::ReportRuns(runs);
   }
   std::map<std::string, double> nanosecondsPerIteration;
};

// Allocations of one trial, after warm-up trials.
double AllocationsPerTrial(Scene& scene, int nbTrial)
{
   for (int i = 0; i < 10; ++i)
   {
      scene.MoveAtoms();
      scene.pattern->GetCostFunctionValue(1);
   }
   const long long before = QuilmoreBench::AllocationCount().load();
   for (int i = 0; i < nbTrial; ++i)
   {
      scene.MoveAtoms();
      scene.pattern->GetCostFunctionValue(1);
   }
   return static_cast<double>(QuilmoreBench::AllocationCount().load() - before) / nbTrial;
}
} // namespace

int main(int argc, char** argv)
{
   benchmark::Initialize(&argc, argv);
   Scene& scene = GetScene();
   TimeKeepingReporter reporter;
   benchmark::RunSpecifiedBenchmarks(&reporter);
   const QuilMatrix<REAL>& profiles = scene.phase->GetReflectionProfiles();
   std::printf("reflections used: %ld of %ld\n", scene.phase->GetNbReflBelowMaxSinThetaOvLambda(),
               scene.phase->GetNbRefl());
   std::printf("profile half width: %ld points (fast mode)\n",
               scene.phase->GetProfileHalfWidthPoints());
   std::printf("profile matrix: %ld x %ld = %.2f MB\n", profiles.rowCount(), profiles.columnCount(),
               static_cast<double>(profiles.elementCount()) * sizeof(REAL) / (1024.0 * 1024.0));
   const double trial = reporter.nanosecondsPerIteration["BM_TrialCost"];
   const double sf = reporter.nanosecondsPerIteration["BM_StructureFactorsOnly"];
   if (trial > 0 && sf > 0)
      std::printf("(trial - SF) / SF = (%.1f - %.1f) / %.1f us = %.2f (the shortest of the "
                  "repetitions)\n",
                  trial / 1e3, sf / 1e3, sf / 1e3, (trial - sf) / sf);
   std::printf("allocations per trial after warm-up: %.3f\n", AllocationsPerTrial(scene, 200));
   benchmark::Shutdown();
   return 0;
}
