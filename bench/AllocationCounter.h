#ifndef QUILMORE_BENCH_ALLOCATIONCOUNTER_H
#define QUILMORE_BENCH_ALLOCATIONCOUNTER_H

// Counts the program's heap allocations through operator new, so that a
// benchmark can report how many its timed loop makes (the trial loops must
// make none). Include it in one benchmark program's source only: it replaces
// the global operator new and delete.

#include <atomic>
#include <cstdlib>
#include <new>

namespace QuilmoreBench
{
inline std::atomic<long long>& AllocationCount()
{
   static std::atomic<long long> count{0};
   return count;
}
} // namespace QuilmoreBench

void* operator new(std::size_t size)
{
   QuilmoreBench::AllocationCount().fetch_add(1, std::memory_order_relaxed);
   if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
   throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
   return operator new(size);
}
void operator delete(void* memory) noexcept
{
   std::free(memory);
}
void operator delete[](void* memory) noexcept
{
   std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
   std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
   std::free(memory);
}

#endif
