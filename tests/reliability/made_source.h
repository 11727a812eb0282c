// A byte source that makes its bytes as they are read (so a test can feed the reader a
// gigabyte without holding it) and counts how many the reader took.
#pragma once

#include "mesh/dxf_load.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace pv::test {

class MadeSource : public ByteSource {
public:
    static constexpr std::uint64_t kForever = UINT64_MAX;

    /// Appends `text` once.
    MadeSource& Text(std::string text) { return Repeat(std::move(text), 1); }
    /// Appends `unit` `times` times (kForever: the source never ends).
    MadeSource& Repeat(std::string unit, std::uint64_t times);
    /// Appends `bytes` pseudo-random bytes from std::mt19937 seeded with `seed`; with
    /// `noCtrlZ`, Ctrl-Z (26) becomes 27, so the text does not end early.
    MadeSource& Random(std::uint64_t bytes, std::uint32_t seed, bool noCtrlZ);

    std::size_t Read(char* buffer, std::size_t size) override;

    /// Bytes handed to the reader so far.
    std::uint64_t BytesRead() const { return read_; }
    /// Bytes in the whole source (kForever when it never ends).
    std::uint64_t Size() const;

private:
    struct Segment {
        std::string unit;         ///< repeated text; empty for random bytes
        std::uint64_t length = 0; ///< bytes in the segment, or kForever
        std::uint32_t seed = 0;
        bool noCtrlZ = false;
    };
    std::size_t Fill(const Segment& s, std::uint64_t offset, char* out, std::size_t n);

    std::vector<Segment> segments_;
    std::size_t current_ = 0;
    std::uint64_t offset_ = 0; ///< position within the current segment
    std::uint64_t read_ = 0;
    std::string block_; ///< the current unit repeated, to copy from in large pieces
    std::mt19937 random_;
    std::uint32_t word_ = 0; ///< random bits not yet handed out
    int wordBytes_ = 0;
};

} // namespace pv::test
