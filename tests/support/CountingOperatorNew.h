#ifndef QUILMORE_TESTS_SUPPORT_COUNTINGOPERATORNEW_H
#define QUILMORE_TESTS_SUPPORT_COUNTINGOPERATORNEW_H

// A global operator new that counts every allocation of the program, for
// the checks that a hot path allocates nothing:
//    const long before = QuilmoreTest::NbAllocations();
//    ...
//    EXPECT_EQ(QuilmoreTest::NbAllocations() - before, 0);
// It replaces the program's operator new: include this header in exactly
// one source file of a program.
#include <atomic>
#include <cstdlib>
#include <new>

namespace QuilmoreTest
{
inline std::atomic<long>& AllocationCounter()
{
   static std::atomic<long> counter{0};
   return counter;
}
inline long NbAllocations()
{
   return AllocationCounter().load(std::memory_order_relaxed);
}
} // namespace QuilmoreTest

void* operator new(std::size_t size)
{
   QuilmoreTest::AllocationCounter().fetch_add(1, std::memory_order_relaxed);
   if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
   throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
   return operator new(size);
}
void operator delete(void* p) noexcept
{
   std::free(p);
}
void operator delete[](void* p) noexcept
{
   std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
   std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
   std::free(p);
}

#endif
