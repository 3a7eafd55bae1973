#ifndef QUILMORE_FOUNDATIONS_ARRAYTRACKER_H
#define QUILMORE_FOUNDATIONS_ARRAYTRACKER_H

#include "foundations/Chronometer.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Quilmore
{
// The process-wide allocation tracker shared by QuilVector and QuilMatrix.
// Counts are 64-bit, so they never wrap; the element size counted is
// sizeof(T) of the array (8 bytes for long on LP64 platforms).
extern std::atomic<std::uint64_t> gArrayBytesInUse; // bytes held by all arrays now
extern std::atomic<std::uint64_t> gArrayBytesPeak;  // largest value gArrayBytesInUse has had

// Paces the "vect-Alloc.Mem:" reports; started when the array module starts
// (or at its first use, whichever comes first), restarted after each report.
Chronometer& gArrayAllocChronometer();

// Count storage allocated or released by an array, then apply the report
// rule: a "vect-Alloc.Mem:" line when more than 2 s have passed since the last
// one and gDebugLevel < 3; a "vect-Alloc.MAX:" line at every new maximum.
// Safe to call from several threads at once.
void ArrayTrackerCountAllocation(std::uint64_t bytes);
void ArrayTrackerCountRelease(std::uint64_t bytes);

// Storage of n elements for an array, counted (also for n = 0).
template <class T> T* AllocateCountedArray(long n)
{
   T* storage = new T[n];
   ArrayTrackerCountAllocation(static_cast<std::uint64_t>(n) * sizeof(T));
   return storage;
}
// Releases the storage of n elements, counted; nothing for null storage.
template <class T> void ReleaseCountedArray(T* storage, long n)
{
   if (storage == nullptr) return;
   delete[] storage;
   ArrayTrackerCountRelease(static_cast<std::uint64_t>(n) * sizeof(T));
}
// An array's storage of n elements released (counted) unless it is only
// viewed, and the pointer cleared. Storage made with new T[0] is released
// too, so a zero-length array that grows later leaks nothing.
template <class T> void ReleaseOwnedCountedArray(T*& storage, long n, bool isReference)
{
   if (!isReference) ReleaseCountedArray(storage, n);
   storage = nullptr;
}
// New storage of newCount elements holding the first min(oldCount, newCount)
// elements of the old, which is released afterwards: the new storage is
// counted before the old is released, so a new maximum can include both.
template <class T>
void ReallocateCountedArrayKeeping(T*& storage, long oldCount, long newCount, bool isReference)
{
   T* newStorage = AllocateCountedArray<T>(newCount);
   const long nbKept = oldCount < newCount ? oldCount : newCount;
   for (long i = 0; i < nbKept; ++i)
      newStorage[i] = storage[i];
   ReleaseOwnedCountedArray(storage, oldCount, isReference);
   storage = newStorage;
}

// Array errors: write the message block (each line of it ends with an end
// of line) on the console as one unit, then throw the int 0.
[[noreturn]] void ThrowArrayError(const std::string& messageLines);
// "<message><index>" on one line, then the int 0.
[[noreturn]] void ThrowArrayIndexError(const char* message, long index);
// "<message><thisCount>!=<otherCount>" on one line, then the int 0.
[[noreturn]] void ThrowArraySizeError(const char* message, long thisCount, long otherCount);
} // namespace Quilmore

#endif
