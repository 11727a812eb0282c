// Splits the bytes of a DXF text into lines. A line ends at CR, CR LF or LF, which are
// consumed, or before a Ctrl-Z, which ends the text: no line reaches past it.
//
// Lines that fit in the buffer (every line of a sane file, and every line of a text held in
// memory) are handed over whole, as one view into the buffer; a longer line is handed over
// in pieces, so that no line, however long, has to be held whole.
#pragma once

#include "byte_source.h"
#include "byte_window.h"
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
    static constexpr std::size_t kBufferLimit = TByteWindow::kBufferLimit;

    /// Reads `source`; with `progress`, counts the bytes taken and throws TCancelled at a
    /// refill after a stop was asked for.
    explicit TLineReader(ByteSource& source, TReadProgress* progress = nullptr)
        : w_(source, progress) {}
    /// Reads on from where `window` stands.
    explicit TLineReader(TByteWindow&& window) : w_(std::move(window)) {}

    /// True when nothing is left or the next character is a Ctrl-Z.
    bool AtEnd() { return !Available() || w_.Data[w_.Pos] == kCtrlZ; }

    /// Reads one line: `whole(view)` when it is held in one piece (the view lasts until the
    /// next call), else `piece(view)` for each of its pieces in order. An empty line, also at
    /// the end of the text, comes whole and empty.
    template <class Whole, class Piece> void ReadLine(Whole&& whole, Piece&& piece) {
        if (!Available()) {
            whole(std::string_view());
            return;
        }
        std::size_t p = FindEnd(w_.Pos);
        while (p == w_.End && !w_.Done) {
            const std::size_t length = w_.End - w_.Pos;
            if (length == w_.Capacity && w_.Capacity < kBufferLimit) w_.Grow();
            if (length < w_.Capacity) {
                w_.Compact();
                const std::size_t scanned = w_.End;
                w_.Refill();
                p = FindEnd(scanned);
                continue;
            }
            // Longer than the buffer: hand it on in pieces.
            piece(std::string_view(w_.Data + w_.Pos, length));
            w_.Pos = w_.End;
            for (;;) {
                if (!Available()) return;
                p = FindEnd(w_.Pos);
                if (p != w_.End || w_.Done) break;
                piece(std::string_view(w_.Data + w_.Pos, w_.End - w_.Pos));
                w_.Pos = w_.End;
            }
            if (p != w_.Pos) piece(std::string_view(w_.Data + w_.Pos, p - w_.Pos));
            Consume(p);
            return;
        }
        whole(std::string_view(w_.Data + w_.Pos, p - w_.Pos));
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
    std::uint64_t Offset() const { return w_.Offset(); }

private:
    /// True when a character is left to read (the buffer is refilled when needed); applies a
    /// line feed that completes a CR found at the end of the previous buffer.
    bool Available() {
        for (;;) {
            if (w_.Pos == w_.End) {
                if (w_.Done) return false;
                w_.Compact();
                w_.Refill();
                continue;
            }
            if (skipLf_) {
                skipLf_ = false;
                if (w_.Data[w_.Pos] == '\n') {
                    ++w_.Pos;
                    continue;
                }
            }
            return true;
        }
    }

    /// The first CR, LF or Ctrl-Z at or after `from`, or End.
    std::size_t FindEnd(std::size_t from) const {
        const char* p = w_.Data + from;
        const char* const stop = w_.Data + w_.End;
        while (p != stop && !IsLineEnd(*p))
            ++p;
        return static_cast<std::size_t>(p - w_.Data);
    }

    static bool IsLineEnd(char c) {
        // One test for the common case of a printable character.
        return static_cast<unsigned char>(c) <= '\r' + 0u ? (c == '\r' || c == '\n') : c == kCtrlZ;
    }

    /// Moves past the line that ends at `p` and its line end.
    void Consume(std::size_t p) {
        w_.Pos = p;
        if (w_.Pos == w_.End || w_.Data[w_.Pos] == kCtrlZ) return; // the end of the text stays
        const char c = w_.Data[w_.Pos++];
        if (c == '\r') {
            if (w_.Pos < w_.End) {
                if (w_.Data[w_.Pos] == '\n') ++w_.Pos;
            } else {
                skipLf_ = true;
            }
        }
    }

    TByteWindow w_;
    bool skipLf_ = false;
};

} // namespace pv
