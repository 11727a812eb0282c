// Splits the bytes of a DXF text into lines. A line ends at CR, CR LF or LF, which are
// consumed, or before a Ctrl-Z, which ends the text: no line reaches past it.
//
// Lines that fit in the buffer (every line of a sane file, and every line of a text held in
// memory) are handed over whole, as one view into the buffer; a longer line is handed over
// in pieces, so that no line, however long, has to be held whole.
#pragma once

#include "byte_source.h"
#include "read_progress.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace pv {

class TLineReader {
public:
    static constexpr char kCtrlZ = 26;
    /// The most the buffer holds; lines up to this length come whole.
    static constexpr std::size_t kBufferLimit = std::size_t(1) << 20;
    /// The buffer's first size for a source of unknown size; it grows for longer lines.
    static constexpr std::size_t kFirstBuffer = std::size_t(64) << 10;

    /// Reads `source`; with `progress`, counts the bytes taken and throws TCancelled at a
    /// refill after a stop was asked for.
    explicit TLineReader(ByteSource& source, TReadProgress* progress = nullptr);

    /// True when nothing is left or the next character is a Ctrl-Z.
    bool AtEnd() { return !Available() || data_[pos_] == kCtrlZ; }

    /// Reads one line: `whole(view)` when it is held in one piece (the view lasts until the
    /// next call), else `piece(view)` for each of its pieces in order. An empty line, also at
    /// the end of the text, comes whole and empty.
    template <class Whole, class Piece> void ReadLine(Whole&& whole, Piece&& piece) {
        if (!Available()) {
            whole(std::string_view());
            return;
        }
        std::size_t p = FindEnd(pos_);
        while (p == end_ && !done_) {
            const std::size_t length = end_ - pos_;
            if (length == capacity_ && capacity_ < kBufferLimit) Grow();
            if (length < capacity_) {
                Compact();
                const std::size_t scanned = end_;
                Refill();
                p = FindEnd(scanned);
                continue;
            }
            // Longer than the buffer: hand it on in pieces.
            piece(std::string_view(data_ + pos_, length));
            pos_ = end_;
            for (;;) {
                if (!Available()) return;
                p = FindEnd(pos_);
                if (p != end_ || done_) break;
                piece(std::string_view(data_ + pos_, end_ - pos_));
                pos_ = end_;
            }
            if (p != pos_) piece(std::string_view(data_ + pos_, p - pos_));
            Consume(p);
            return;
        }
        whole(std::string_view(data_ + pos_, p - pos_));
        Consume(p);
    }

    /// Reads one line and hands its pieces to `sink` (none for an empty line).
    template <class Sink> void ReadPieces(Sink&& sink) {
        ReadLine(
            [&](std::string_view line) {
                if (!line.empty()) sink(line);
            },
            sink);
    }

    void SkipLine() {
        ReadLine([](std::string_view) {}, [](std::string_view) {});
    }

    /// Reads one line and tells whether it is exactly `word`.
    bool LineIs(std::string_view word);

    /// Bytes of the text consumed so far (the lines read and their ends).
    std::uint64_t Offset() const { return consumed_ + pos_; }

private:
    /// True when a character is left to read (the buffer is refilled when needed); applies a
    /// line feed that completes a CR found at the end of the previous buffer.
    bool Available() {
        for (;;) {
            if (pos_ == end_) {
                if (done_) return false;
                Compact();
                Refill();
                continue;
            }
            if (skipLf_) {
                skipLf_ = false;
                if (data_[pos_] == '\n') {
                    ++pos_;
                    continue;
                }
            }
            return true;
        }
    }

    /// The first CR, LF or Ctrl-Z at or after `from`, or end_.
    std::size_t FindEnd(std::size_t from) const {
        const char* p = data_ + from;
        const char* const stop = data_ + end_;
        while (p != stop && !IsLineEnd(*p))
            ++p;
        return static_cast<std::size_t>(p - data_);
    }

    static bool IsLineEnd(char c) {
        // One test for the common case of a printable character.
        return static_cast<unsigned char>(c) <= '\r' + 0u ? (c == '\r' || c == '\n') : c == kCtrlZ;
    }

    /// Moves past the line that ends at `p` and its line end.
    void Consume(std::size_t p) {
        pos_ = p;
        if (pos_ == end_ || data_[pos_] == kCtrlZ) return; // the end of the text stays
        const char c = data_[pos_++];
        if (c == '\r') {
            if (pos_ < end_) {
                if (data_[pos_] == '\n') ++pos_;
            } else {
                skipLf_ = true;
            }
        }
    }

    void Compact();
    void Refill();
    /// Doubles the buffer, up to kBufferLimit, keeping what it holds.
    void Grow();

    ByteSource& source_;
    TReadProgress* progress_;
    std::unique_ptr<char[]> buffer_;
    const char* data_ = nullptr; ///< the buffer, or the source's own memory
    char* writable_ = nullptr;   ///< the buffer when data_ is it
    std::size_t capacity_ = 0;
    std::size_t pos_ = 0, end_ = 0;
    std::uint64_t consumed_ = 0; ///< bytes dropped from the front of the buffer so far
    bool done_ = false;
    bool skipLf_ = false;
};

} // namespace pv
