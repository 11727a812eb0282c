#include "big_alloc.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace pv {

namespace {
std::size_t Rounded(std::size_t bytes) {
    return (bytes + kBigStep - 1) / kBigStep * kBigStep;
}
} // namespace

void* BigAllocate(std::size_t bytes) {
    if (bytes < kBigStep) {
        void* p = std::malloc(bytes == 0 ? 1 : bytes);
        if (p == nullptr) throw std::bad_alloc();
        return p;
    }
    const std::size_t size = Rounded(bytes);
    void* raw =
        mmap(nullptr, size + kBigStep, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    // Keep the 2 MiB-aligned part and give back the rest: the lead before it and the
    // kBigStep - lead bytes after it.
    char* const start = static_cast<char*>(raw);
    const std::size_t lead =
        (kBigStep - reinterpret_cast<std::uintptr_t>(raw) % kBigStep) % kBigStep;
    char* const aligned = start + lead;
    if (lead > 0) munmap(start, lead);
    munmap(aligned + size, kBigStep - lead);
    // Huge pages only for the whole 2 MiB steps of the block: the step the block ends in would
    // take a whole huge page for its first byte, however little of it the block uses.
    madvise(aligned, bytes / kBigStep * kBigStep, MADV_HUGEPAGE);
    return aligned;
}

void BigFree(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes < kBigStep)
        std::free(block);
    else
        UnmapPages(block, Rounded(bytes));
}

} // namespace pv
