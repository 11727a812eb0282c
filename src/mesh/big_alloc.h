// Memory for the large arrays of a model. Blocks of 2 MiB and more come straight from the
// kernel, aligned to 2 MiB and marked for transparent huge pages: a million-face model then
// costs a few hundred page faults instead of tens of thousands.
#pragma once

#include <cstddef>
#include <new>

namespace pv {

/// Returns `bytes` of memory aligned for any object; throws std::bad_alloc.
void* BigAllocate(std::size_t bytes);
/// Releases a block from BigAllocate of the same size.
void BigFree(void* block, std::size_t bytes) noexcept;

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
