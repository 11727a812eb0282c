// What a reading shares with the thread that watches it: how far it has come, and a request
// to stop.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>

namespace pv {

/// Ends a reading that was asked to stop. Not an error of the file: nothing reports it.
class TCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Opening cancelled"; }
};

/// Written by the reading, read by anyone; all counters only grow.
struct TReadProgress {
    std::atomic<std::uint64_t> Bytes{0};      ///< bytes taken from the source so far
    std::atomic<std::uint64_t> TotalBytes{0}; ///< the source's size, 0 when unknown
    std::atomic<std::uint64_t> Placements{0}; ///< block placements done (all-mesh reading)
    std::atomic<std::uint64_t> TotalPlacements{0};
    std::atomic<bool> CancelRequested{false};

    /// Throws TCancelled once a stop has been asked for.
    void CheckCancel() const {
        if (CancelRequested.load(std::memory_order_relaxed)) throw TCancelled();
    }
};

} // namespace pv
