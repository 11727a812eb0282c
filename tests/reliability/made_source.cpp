/*
 * Produces a byte stream from a list of segments, each a repeated text or seeded pseudo-random
 * bytes. Repeat and Random only append descriptions; Read walks the list and has Fill make the
 * bytes of the current segment. The generator and the repeated block are shared by all segments
 * and set up anew when one begins, so reading goes forward only.
 */
#include "made_source.h"

#include <algorithm>
#include <cstring>

namespace pv::test {

namespace {
constexpr std::size_t kBlock = 64 * 1024;
}

MadeSource& MadeSource::Repeat(std::string unit, std::uint64_t times) {
    // An empty unit marks random bytes in Fill, and a segment of length 0 would never be left by
    // Read, so neither is stored.
    if (unit.empty() || times == 0) return *this;
    const std::uint64_t length = times == kForever ? kForever : unit.size() * times;
    segments_.push_back({std::move(unit), length, 0, false});
    return *this;
}

MadeSource& MadeSource::Random(std::uint64_t bytes, std::uint32_t seed, bool noCtrlZ) {
    if (bytes > 0) segments_.push_back({"", bytes, seed, noCtrlZ});
    return *this;
}

std::uint64_t MadeSource::Size() const {
    std::uint64_t total = 0;
    for (const Segment& s : segments_) {
        if (s.length == kForever) return kForever;
        total += s.length;
    }
    return total;
}

// Calls for a segment must start at offset 0 and follow without gaps, because random bytes
// continue from the state the last call left.
std::size_t MadeSource::Fill(const Segment& s, std::uint64_t offset, char* out, std::size_t n) {
    if (s.unit.empty()) {
        if (offset == 0) {
            random_.seed(s.seed);
            wordBytes_ = 0;
        }
        for (std::size_t i = 0; i < n; ++i) {
            // Unused bytes of a word are kept between calls, so reads of 3 and 5 bytes give the
            // same bytes as one read of 8.
            if (wordBytes_ == 0) {
                word_ = static_cast<std::uint32_t>(random_());
                wordBytes_ = 4;
            }
            char c = static_cast<char>(word_ & 0xFF);
            word_ >>= 8;
            --wordBytes_;
            if (s.noCtrlZ && c == 26) c = 27;
            out[i] = c;
        }
        return n;
    }
    if (offset == 0) {
        block_.clear();
        while (block_.size() < kBlock)
            block_ += s.unit;
    }
    // The block starts with a whole unit, so the unit's phase at `offset` is offset % size.
    std::size_t done = 0;
    while (done < n) {
        // A unit of 10 bytes makes a block of 65540. At offset 65536 the phase is 6, so up to
        // 65534 bytes are copied before the phase is worked out again.
        const std::size_t phase = static_cast<std::size_t>((offset + done) % s.unit.size());
        const std::size_t take = std::min(n - done, block_.size() - phase);
        std::memcpy(out + done, block_.data() + phase, take);
        done += take;
    }
    return n;
}

std::size_t MadeSource::Read(char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size && current_ < segments_.size()) {
        const Segment& s = segments_[current_];
        const std::uint64_t left = s.length == kForever ? kForever : s.length - offset_;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, left));
        Fill(s, offset_, buffer + done, n);
        done += n;
        offset_ += n;
        // An endless segment is never left, so segments appended after it are not reached.
        if (s.length != kForever && offset_ == s.length) {
            ++current_;
            offset_ = 0;
        }
    }
    read_ += done;
    return done;
}

} // namespace pv::test
