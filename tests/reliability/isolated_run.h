// Runs a piece of a test in a process of its own: a crash, a hang or a runaway allocation
// there is reported as a failure instead of taking the test program down, and the piece's own
// peak memory can be read.
#pragma once

#include <functional>
#include <string>

namespace pv::test {

struct Isolated {
    bool Finished = false; ///< the body returned
    std::string Failure;   ///< otherwise, how the process ended
    std::string Output;    ///< what the body returned
    long PeakKiB = 0;      ///< peak resident memory of the process above its size at the start
};

/// Runs `body` in a forked child. The child is killed once it has run `guardSeconds` (a hang
/// guard, far above the normal run time: the limits that matter are on memory and work).
Isolated RunIsolated(const std::function<std::string()>& body, int guardSeconds);

} // namespace pv::test
