// Memory for the large arrays of a model. Blocks of 2 MiB and more come straight from the
// kernel, aligned to 2 MiB and marked for transparent huge pages: a million-face model then
// costs a few hundred page faults instead of tens of thousands.
#pragma once

#include "page_warmer.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace pv {

/// Blocks from this size on come from the kernel; their pages are made resident in steps of
/// this size.
inline constexpr std::size_t kBigStep = std::size_t(2) << 20;

/// Returns `bytes` of memory aligned for any object; throws std::bad_alloc.
void* BigAllocate(std::size_t bytes);
/// Releases a block from BigAllocate of the same size.
void BigFree(void* block, std::size_t bytes) noexcept;

/// How far into a step the filling gets before the next step is warmed: early enough for the
/// warmer to be done first, and a list that ends in the first half of a step leaves no warmed
/// step unused (one that ends in its second half leaves at most one step).
inline constexpr std::size_t kWarmFrom = kBigStep / 2;

/// Tells that `item`, of `itemBytes`, is about to be written into the `bytes` at `block`
/// (from BigAllocate), which is filled from its start. When it is the first item of a step of
/// a large block, the next step is made resident beside the filling thread (page_warmer.h).
inline void FillingAt(void* block, std::size_t bytes, const void* item,
                      std::size_t itemBytes) noexcept {
    if (bytes < kBigStep) return;
    const auto at =
        static_cast<std::size_t>(static_cast<const char*>(item) - static_cast<char*>(block));
    const std::size_t into = (at + kBigStep - kWarmFrom) % kBigStep;
    if (into >= itemBytes) return;
    const std::size_t next = at / kBigStep * kBigStep + kBigStep;
    if (next < bytes) WarmPages(static_cast<char*>(block) + next, std::min(kBigStep, bytes - next));
}

/// Standard allocator over BigAllocate, for std::vector.
template <class T> struct BigAllocator {
    using value_type = T;
    BigAllocator() = default;
    template <class U> BigAllocator(const BigAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(BigAllocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { BigFree(p, n * sizeof(T)); }
    template <class U> bool operator==(const BigAllocator<U>&) const { return true; }
};

} // namespace pv
