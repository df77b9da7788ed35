// Every test program's operator new and delete outside AddressSanitizer builds: blocks
// come from malloc as before, and are counted by their usable size for an
// AllocationMeter that runs. Under the sanitizer its own allocator hooks count them
// (pdfengine/reader/AllocationMeter.h) and its operator new stays.
#include "pdfengine/reader/AllocationMeter.h"

#ifndef STAVRENE_ALLOCATION_HOOKS

#include <malloc.h>

#include <cstdlib>
#include <new>

using pdfengine::testing_support::AllocationMeter;

void* operator new(std::size_t Size) {
  void* p = std::malloc(Size ? Size : 1);
  if (!p) throw std::bad_alloc();
  AllocationMeter::Allocated(malloc_usable_size(p));
  return p;
}

void* operator new[](std::size_t Size) { return ::operator new(Size); }

void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(Size);
  } catch (...) {
    return nullptr;
  }
}

void* operator new[](std::size_t Size, const std::nothrow_t& Tag) noexcept { return ::operator new(Size, Tag); }

void operator delete(void* P) noexcept {
  if (!P) return;
  AllocationMeter::Freed(malloc_usable_size(P));
  std::free(P);
}

void operator delete[](void* P) noexcept { ::operator delete(P); }
void operator delete(void* P, std::size_t) noexcept { ::operator delete(P); }
void operator delete[](void* P, std::size_t) noexcept { ::operator delete(P); }
void operator delete(void* P, const std::nothrow_t&) noexcept { ::operator delete(P); }
void operator delete[](void* P, const std::nothrow_t&) noexcept { ::operator delete(P); }

#endif
