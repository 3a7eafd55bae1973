// The whole-file load on arbitrary bytes (fuzz/LoadFileFuzzCheck.h says
// what is checked). Seed it with the real saved files of
// tests/data/persistence/, and run it in fork mode from a scratch
// directory, silencing the console lines:
//    mkdir -p /tmp/fuzz_loadfile/corpus && cd /tmp/fuzz_loadfile &&
//    cp <source>/tests/data/persistence/*.xml corpus/ &&
//    fuzz_loadfile -fork=4 -close_fd_mask=1 -timeout=5 corpus/
// A process can make only 1000 scattering powers in its life (their global
// indices are never reused), so each fuzzing process ends by itself, with
// status 0, before it runs out of them; fork mode starts the next one. The
// emergency save of the errors is turned off. Inputs that failed once are
// kept in tests/data/persistence/ and replayed by the persistence tests.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "foundations/WholeFileSave.h"
#include "fuzz/LoadFileFuzzCheck.h"
#include "model/ScatteringPowerAtom.h"

namespace
{
std::string gDirectory;
long gNbRun = 0;
std::chrono::steady_clock::time_point gStart;

std::string SaveNothing(const std::string&)
{
   return std::string();
}

// The global index the next power would take, which a power made and
// deleted here shows (and uses up).
long NextScatteringPowerIndex()
{
   const Quilmore::ScatteringPowerAtom probe;
   return probe.GetGlobalIndex();
}

// Enough for the two loads of one input of a few kilobytes.
constexpr long kScatteringPowersKeptInReserve = 400;

// The lines of -print_final_stats that fork mode reads from the log of a
// process that ends, so that its runs count.
void PrintFinalStats()
{
   const double seconds =
       std::chrono::duration<double>(std::chrono::steady_clock::now() - gStart).count();
   std::fprintf(stderr, "stat::number_of_executed_units: %ld\nstat::average_exec_per_sec: %ld\n",
                gNbRun, static_cast<long>(seconds > 0 ? gNbRun / seconds : 0));
}

void RemoveScratchDirectory()
{
   for (const char* name : {"/input.xml", "/saved.xml", "/saved-again.xml"})
      std::remove((gDirectory + name).c_str());
   rmdir(gDirectory.c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
   Quilmore::SetWholeFileSave(&SaveNothing);
   char pattern[] = "/tmp/fuzz_loadfile-XXXXXX";
   if (mkdtemp(pattern) == nullptr) std::abort();
   gDirectory = pattern;
   std::atexit(&RemoveScratchDirectory);
   gStart = std::chrono::steady_clock::now();
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
   if (NextScatteringPowerIndex() >=
       Quilmore::ScatteringPower::kMaxNbScatteringPower - kScatteringPowersKeptInReserve)
   {
      PrintFinalStats();
      RemoveScratchDirectory();
      _exit(0);
   }
   ++gNbRun;
   const std::string bytes(reinterpret_cast<const char*>(data), size);
   if (!QuilmoreFuzz::CheckLoadOfBytes(bytes, gDirectory)) __builtin_trap();
   return 0;
}
