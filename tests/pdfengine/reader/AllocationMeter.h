// What the process allocates on the heap while a meter lives: the bytes asked for in
// all, and the most held at once above the level at the meter's start. Under
// AddressSanitizer it is read through the sanitizer's allocator hooks, which measure the
// program's own blocks as they were asked for; the resident size would also count the
// sanitizer's shadow memory and the freed blocks it keeps in quarantine, and only ever
// grows in one process. In other builds every test program's operator new and delete
// (tests/AllocationHooks.cpp) count the blocks by their usable size, so a test that
// measures runs in every build; blocks C code takes from malloc itself are not seen.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define STAVRENE_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STAVRENE_ALLOCATION_HOOKS 1
#endif
#endif

#ifdef STAVRENE_ALLOCATION_HOOKS
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

namespace pdfengine::testing_support {

class AllocationMeter {
 public:
  AllocationMeter() {
    Counters& c = Shared();
    c.total = 0;
    c.live = 0;
    c.peak = 0;
    c.active = Available();
  }
  ~AllocationMeter() { Shared().active = false; }
  AllocationMeter(const AllocationMeter&) = delete;
  AllocationMeter& operator=(const AllocationMeter&) = delete;

  // The hooks are installed once, on first use, and stay: they cost one flag test per
  // allocation while no meter runs.
  static bool Available() {
#ifdef STAVRENE_ALLOCATION_HOOKS
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    return installed;
#else
    return true;
#endif
  }
  int64_t TotalBytes() const { return Shared().total; }
  int64_t PeakBytes() const { return Shared().peak; }

 private:
  struct Counters {
    std::atomic<bool> active{false};
    std::atomic<int64_t> total{0}, live{0}, peak{0};
  };
  static Counters& Shared() {
    static Counters counters;
    return counters;
  }

 public:
  // A block of Size bytes taken and one given back, as the allocator hooks see them.
  static void Allocated(size_t Size) {
    Counters& c = Shared();
    if (!c.active.load(std::memory_order_relaxed)) return;
    const auto bytes = static_cast<int64_t>(Size);
    c.total += bytes;
    const int64_t now = c.live += bytes;
    int64_t peak = c.peak.load(std::memory_order_relaxed);
    while (now > peak && !c.peak.compare_exchange_weak(peak, now)) {
    }
  }
  static void Freed(size_t Size) {
    Counters& c = Shared();
    if (!c.active.load(std::memory_order_relaxed)) return;
    c.live -= static_cast<int64_t>(Size);
  }

 private:
#ifdef STAVRENE_ALLOCATION_HOOKS
  static void OnMalloc(const volatile void*, size_t size) { Allocated(size); }
  // Called before the block is let go, while its size can still be asked for.
  static void OnFree(const volatile void* p) { Freed(__sanitizer_get_allocated_size(p)); }
#endif
};

}  // namespace pdfengine::testing_support
