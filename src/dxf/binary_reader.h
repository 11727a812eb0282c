// Scans a binary DXF file into its group codes and values, for the same pair reader that
// reads DXF text (pair_reader.h): the reading rules above it are one for both forms.
//
// The file begins with the 22 bytes of kBinaryDxfSentinel. A group code then takes two
// bytes, little-endian, when the two bytes after the sentinel are 0 0 (the code 0 that opens
// the first section); otherwise one byte, 255 escaping a two-byte code (the files of R12 and
// before). The form of a value follows from its group code (KindOfCode): a text up to a zero
// byte; an integer of 1 (a flag), 2, 4 or 8 bytes, little-endian with a sign (the flag
// without); a real as the 8 bytes of an IEEE double; a binary chunk as a length byte and that
// many bytes.
#pragma once

#include "byte_window.h"

#include "base/errors.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pv {

/// The first bytes of a binary DXF file.
inline constexpr std::string_view kBinaryDxfSentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

enum class TValueKind : std::uint8_t { Text, Flag, Int16, Int32, Int64, Real, Chunk };

/// The form of the value of `code` in a binary DXF file.
TValueKind KindOfCode(std::int32_t code);

/// A binary DXF file that ends inside a group code ("The binary DXF file ends inside a group
/// code") or a value ("The binary DXF file ends inside the value of group code 10").
class TBinaryCutOff : public PvError {
public:
    /// `code` is the group code whose value is cut off, or -1 for a group code cut off.
    explicit TBinaryCutOff(std::int32_t code);
};

class TBinaryReader {
public:
    /// Reads the file of `window`, which stands at its sentinel.
    explicit TBinaryReader(TByteWindow&& window);

    /// True when nothing is left.
    bool AtEnd() { return !w_.Ensure(1); }

    /// Reads a group code. Exactly one of the value calls below must follow. Throws
    /// TBinaryCutOff.
    std::int32_t ReadCode();

    /// The value is an integer (of a flag, 2, 4 or 8 bytes).
    bool IsInteger() const { return kind_ >= TValueKind::Flag && kind_ <= TValueKind::Int64; }
    /// The value is an integer or a real.
    bool IsNumber() const { return IsInteger() || kind_ == TValueKind::Real; }

    /// The value of an integer; throws TBinaryCutOff.
    std::int64_t ReadInteger();
    /// The value of an integer or a real, exactly; throws TBinaryCutOff.
    long double ReadNumber();

    /// The value as text: `whole(view)` when it is held in one piece (the view lasts until
    /// the next call), else `piece(view)` for each of its pieces in order. A text's bytes
    /// (without the zero byte), a chunk's bytes, a number's decimal form. Throws
    /// TBinaryCutOff, after handing on the pieces before the end.
    template <class Whole, class Piece> void ReadValue(Whole&& whole, Piece&& piece) {
        if (kind_ == TValueKind::Text) return ReadText(whole, piece);
        if (kind_ == TValueKind::Chunk) {
            const std::size_t length = static_cast<unsigned char>(*Take(1));
            whole(std::string_view(Take(length), length));
            return;
        }
        char text[32];
        whole(std::string_view(text, NumberText(text, sizeof text)));
    }

    /// Passes over the value; throws TBinaryCutOff.
    void Skip();

private:
    /// The next `n` bytes (at most 256), consumed; throws TBinaryCutOff.
    const char* Take(std::size_t n) {
        if (w_.End - w_.Pos < n && !w_.Ensure(n)) throw TBinaryCutOff(code_);
        const char* bytes = w_.Data + w_.Pos;
        w_.Pos += n;
        return bytes;
    }

    /// The first zero byte at or after `from`, or End.
    std::size_t FindZero(std::size_t from) const {
        const void* zero = std::memchr(w_.Data + from, 0, w_.End - from);
        return zero == nullptr ? w_.End
                               : static_cast<std::size_t>(static_cast<const char*>(zero) - w_.Data);
    }

    template <class Whole, class Piece> void ReadText(Whole&& whole, Piece&& piece) {
        std::size_t p = FindZero(w_.Pos);
        while (p == w_.End && !w_.Done) {
            const std::size_t length = w_.End - w_.Pos;
            if (length == w_.Capacity && w_.Capacity < TByteWindow::kBufferLimit) w_.Grow();
            if (length < w_.Capacity) {
                w_.Compact();
                const std::size_t scanned = w_.End;
                w_.Refill();
                p = FindZero(scanned);
                continue;
            }
            // Longer than the buffer: hand it on in pieces.
            for (;;) {
                piece(std::string_view(w_.Data + w_.Pos, w_.End - w_.Pos));
                w_.Pos = w_.End;
                w_.Compact();
                w_.Refill();
                if (w_.Pos == w_.End) throw TBinaryCutOff(code_);
                p = FindZero(w_.Pos);
                if (p != w_.End) break;
            }
            if (p != w_.Pos) piece(std::string_view(w_.Data + w_.Pos, p - w_.Pos));
            w_.Pos = p + 1;
            return;
        }
        if (p == w_.End) throw TBinaryCutOff(code_);
        whole(std::string_view(w_.Data + w_.Pos, p - w_.Pos));
        w_.Pos = p + 1;
    }

    /// Writes a number's decimal form into `text`; returns its length.
    std::size_t NumberText(char* text, std::size_t size);

    TByteWindow w_;
    bool twoByteCodes_ = true;
    std::int32_t code_ = -1; ///< the group code whose value comes next
    TValueKind kind_ = TValueKind::Text;
};

} // namespace pv
