// The bytes of a source as the DXF readers scan them: the whole input when the source holds
// it in memory, else a buffer refilled from the source as the scan moves on. The text
// scanner (TLineReader) and the binary one (TBinaryReader) both work on a window, so both
// take their bytes, their progress and their stop requests the same way.
#pragma once

#include "byte_source.h"
#include "read_progress.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace pv {

/// The scan's state lies open to the scanners, whose loops work on it directly: the bytes
/// not yet consumed are Data[Pos, End).
class TByteWindow {
public:
    /// The most the buffer holds.
    static constexpr std::size_t kBufferLimit = std::size_t(1) << 20;
    /// The buffer's first size for a source of unknown size; it grows as a scanner asks.
    static constexpr std::size_t kFirstBuffer = std::size_t(64) << 10;

    /// Reads `source`; with `progress`, counts the bytes taken and throws TCancelled at a
    /// refill after a stop was asked for. The source must outlive the window.
    explicit TByteWindow(ByteSource& source, TReadProgress* progress = nullptr);
    TByteWindow(TByteWindow&&) noexcept = default;
    TByteWindow& operator=(TByteWindow&&) noexcept = default;
    TByteWindow(const TByteWindow&) = delete;
    TByteWindow& operator=(const TByteWindow&) = delete;
    ~TByteWindow() = default;

    /// Makes at least `n` bytes (at most kBufferLimit) lie between Pos and End, unless the
    /// source ends first; returns whether they do. Consumes nothing.
    bool Ensure(std::size_t n);
    /// Whether the bytes not yet consumed begin with `bytes`. Consumes nothing.
    bool StartsWith(std::string_view bytes) {
        return Ensure(bytes.size()) && std::string_view(Data + Pos, bytes.size()) == bytes;
    }

    /// Moves the bytes not yet consumed to the front of the buffer.
    void Compact();
    /// Reads more bytes from the source behind End, as far as the buffer has room.
    void Refill();
    /// Doubles the buffer, up to kBufferLimit, keeping what it holds.
    void Grow();

    /// Bytes consumed so far.
    std::uint64_t Offset() const { return Consumed + Pos; }

    const char* Data = nullptr; ///< the buffer, or the source's own memory
    std::size_t Capacity = 0;   ///< the buffer's size (0 for the source's own memory)
    std::size_t Pos = 0, End = 0;
    std::uint64_t Consumed = 0; ///< bytes dropped from the front of the buffer so far
    bool Done = false;          ///< the source has nothing more to give

private:
    ByteSource* source_;
    TReadProgress* progress_;
    std::unique_ptr<char[]> buffer_;
    char* writable_ = nullptr; ///< the buffer when Data is it
};

} // namespace pv
