#pragma once
// Counts heap allocations, for benchmarks that must show none inside the measured work. Include
// it in exactly one file of a benchmark program: it replaces the global allocation functions,
// which is the standard way to count them.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace hydral::bench {

inline std::atomic<std::int64_t> allocations{0};

inline std::int64_t allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

}  // namespace hydral::bench

// GCC cannot see that new and delete below form one pair over malloc and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    hydral::bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
