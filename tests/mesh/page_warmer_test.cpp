// Large blocks made resident ahead of their filling: the pages come in, their contents stay,
// and a block given back while the warmer works on it is never touched again.
#include "mesh/big_alloc.h"
#include "mesh/lists.h"
#include "mesh/page_warmer.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pv {
namespace {

bool KernelPopulatesAhead() {
    void* probe = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const bool able = madvise(probe, 4096, MADV_POPULATE_WRITE) == 0;
    munmap(probe, 4096);
    return able;
}

// How many of the pages of the `bytes` at `from` are resident.
std::size_t ResidentPages(const void* from, std::size_t bytes) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (mincore(const_cast<void*>(from), bytes, in.data()) != 0) return 0;
    std::size_t n = 0;
    for (const unsigned char c : in)
        n += c & 1u;
    return n;
}

// True once none of the `bytes` at `from` is mapped any longer.
bool UnmappedWithin(void* from, std::size_t bytes, std::chrono::seconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
        bool mapped = false;
        unsigned char in = 0;
        for (std::size_t at = 0; at < bytes && !mapped; at += kBigStep)
            mapped = mincore(static_cast<char*>(from) + at, 1, &in) == 0 || errno != ENOMEM;
        if (!mapped) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool ResidentWithin(const void* from, std::size_t bytes, std::chrono::seconds wait) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const auto end = std::chrono::steady_clock::now() + wait;
    while (ResidentPages(from, bytes) * page < bytes) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct TItem {
    std::array<std::uint32_t, 38> Words; // 152 bytes, a face's size: items straddle the steps
};

TEST(PageWarmer, AListFillingALargeChunkFindsItsNextStepResident) {
    if (!KernelPopulatesAhead()) GTEST_SKIP() << "the kernel cannot populate pages ahead";
    TOwnedList<TItem> list;
    // Up to the middle of the second step of the chunk that starts at item 2^17 (the chunks
    // hold 32, 32, 64, ..., 2^17 items before it).
    constexpr std::size_t kChunkStart = std::size_t(1) << 17;
    const std::size_t into = (kBigStep + kWarmFrom) / sizeof(TItem) + 2;
    for (std::size_t i = 0; i < kChunkStart + into; ++i)
        list.emplace_back().Words.fill(static_cast<std::uint32_t>(i));
    const char* chunk = reinterpret_cast<const char*>(&list[kChunkStart]);
    const char* nextStep = chunk + 2 * kBigStep;
    EXPECT_TRUE(ResidentWithin(nextStep, kBigStep, std::chrono::seconds(20)))
        << ResidentPages(nextStep, kBigStep) << " pages of the step ahead are resident";
    // Warming wrote nothing: every item is as filled, the room after them still zero.
    for (std::size_t i = 0; i < list.size(); i += 997)
        ASSERT_EQ(list[i].Words[37], static_cast<std::uint32_t>(i)) << i;
    std::array<char, 4096> zeros{};
    EXPECT_EQ(std::memcmp(nextStep + kBigStep - zeros.size(), zeros.data(), zeros.size()), 0);
}

TEST(PageWarmer, RoomGivenBackIsNotWarmedAfterwards) {
    // Each block is handed to the warmer whole and given back at once. The room is then
    // mapped afresh, as another allocation would take it: requests made for the old block
    // must have been dropped, not carried out on the new mapping.
    if (!KernelPopulatesAhead()) GTEST_SKIP() << "the kernel cannot populate pages ahead";
    constexpr std::size_t kBytes = std::size_t(16) << 20;
    int checked = 0;
    for (int round = 0; round < 20; ++round) {
        void* block = BigAllocate(kBytes);
        for (std::size_t at = 0; at < kBytes; at += kBigStep)
            WarmPages(static_cast<char*>(block) + at, kBigStep);
        // Every other round, once the warmer is at work on the block: most often it is in
        // the middle of a step when the block is given back.
        if (round % 2 == 1) ResidentWithin(block, kBigStep, std::chrono::seconds(5));
        BigFree(block, kBytes);
        // Given back at once, or by the warmer as soon as it is done with the step it is on.
        ASSERT_TRUE(UnmappedWithin(block, kBytes, std::chrono::seconds(20))) << "round " << round;
        void* same = mmap(block, kBytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (same == MAP_FAILED) continue; // another thread took part of the room
        if (same != block) {
            munmap(same, kBytes);
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(ResidentPages(same, kBytes), 0u) << "round " << round;
        munmap(same, kBytes);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace pv
