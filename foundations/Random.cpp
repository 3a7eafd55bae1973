#include "foundations/Random.h"

#include <atomic>
#include <cstdint>
#include <ctime>

namespace Quilmore
{
namespace
{
// The portable linear congruential generator of the C standard's example
// rand(): 31 bits of state per step, the value taken from bits 16 to 30.
std::atomic<std::uint32_t> gRandomState{1};

std::uint32_t NextState(std::uint32_t state)
{
   return state * 1103515245u + 12345u;
}
} // namespace

int QuilRand()
{
   std::uint32_t state = gRandomState.load(std::memory_order_relaxed);
   std::uint32_t next = NextState(state);
   while (!gRandomState.compare_exchange_weak(state, next, std::memory_order_relaxed))
      next = NextState(state);
   return static_cast<int>((next / 65536u) % 32768u);
}

void QuilSeedRandom(unsigned int seed)
{
   gRandomState.store(static_cast<std::uint32_t>(seed), std::memory_order_relaxed);
}

unsigned int QuilSeedRandomFromClock()
{
   const std::time_t now = std::time(nullptr);
   std::tm local{};
   localtime_r(&now, &local);
   const unsigned int seed = static_cast<unsigned int>(local.tm_min * 60 + local.tm_sec);
   QuilSeedRandom(seed);
   return seed;
}

REAL QuilRandUniform()
{
   return static_cast<REAL>(QuilRand()) / static_cast<REAL>(QUIL_RAND_MAX);
}
} // namespace Quilmore
