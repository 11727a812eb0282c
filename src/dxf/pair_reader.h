// Reads a DXF text as pairs of lines, a group code and then its value. Group codes are
// always converted; a value only as the reader asks for it: as an integer, a coordinate, the
// head of a name or a whole text. Both readers take their numbers from here, so the number
// rules live in one place (base/text_convert.h); lines of the common shapes take a fast way
// that gives the very same values.
#pragma once

#include "base/errors.h"
#include "base/text_convert.h"
#include "line_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv {

/// The first characters of a line, enough to tell the names a reader looks for, and its
/// length.
struct TLineHead {
    char Head[8] = {};
    std::uint64_t Length = 0;

    void Feed(std::string_view piece) {
        for (std::size_t i = 0; i < piece.size() && Length + i < sizeof Head; ++i)
            Head[Length + i] = piece[i];
        Length += piece.size();
    }
    bool Is(std::string_view word) const {
        return Length == word.size() && std::string_view(Head, word.size()) == word;
    }
};

/// A value read but converted only if it is used: its conversion error, if any, comes then.
class TLaterInt {
public:
    bool Present() const { return present_; }
    /// The integer; `absent` when the value was not read. Throws ConvertError.
    std::int32_t Get(std::int32_t absent = 0) const {
        if (!present_) return absent;
        if (!text_) return value_;
        if (!text_->Valid()) throw ConvertError(text_->Quoted());
        return text_->Value();
    }
    /// The integer, when the value was read and is one; never throws.
    bool TryGet(std::int32_t& value) const {
        if (!present_ || (text_ && !text_->Valid())) return false;
        value = text_ ? text_->Value() : value_;
        return true;
    }

private:
    friend class TPairReader;
    bool present_ = false;
    std::int32_t value_ = 0;
    std::optional<IntScanner> text_; ///< a line of another shape than the common one
};

class TLaterReal {
public:
    bool Present() const { return present_; }
    /// The coordinate in long double; 0 when the value was not read. Throws FloatOverflow
    /// for a written exponent of 5120 or more.
    long double Get() {
        if (text_) {
            value_ = text_->FinishExtended();
            text_.reset();
        }
        return value_;
    }

private:
    friend class TPairReader;
    bool present_ = false;
    long double value_ = 0;
    std::optional<RealScanner> text_;
};

class TPairReader {
public:
    explicit TPairReader(TLineReader& lines) : in_(lines) {}

    /// True when nothing is left or the next character is a Ctrl-Z.
    bool AtEnd() { return in_.AtEnd(); }
    TLineReader& Lines() { return in_; }

    /// Reads a group-code line. One that is not an integer by the integer text conversion
    /// ends the reading: its value line is read too, as part of the pair, and ConvertError
    /// quotes the line. Exactly one of the value calls below must follow.
    std::int32_t ReadCode() {
        std::int32_t code = 0;
        std::optional<IntScanner> text;
        in_.ReadLine(
            [&](std::string_view line) {
                if (ScanCode(line, code)) return;
                text.emplace();
                text->Feed(line);
            },
            [&](std::string_view piece) {
                if (!text) text.emplace();
                text->Feed(piece);
            });
        if (!text) return code;
        if (!text->Valid()) {
            in_.SkipLine(); // the value line belongs to the pair
            throw ConvertError(text->Quoted());
        }
        return text->Value();
    }

    /// The value as an integer; throws ConvertError quoting the line.
    std::int32_t ReadInt() {
        std::int32_t value = 0;
        std::optional<IntScanner> text;
        in_.ReadLine(
            [&](std::string_view line) {
                if (ScanCode(line, value)) return;
                text.emplace();
                text->Feed(line);
            },
            [&](std::string_view piece) {
                if (!text) text.emplace();
                text->Feed(piece);
            });
        if (!text) return value;
        if (!text->Valid()) throw ConvertError(text->Quoted());
        return text->Value();
    }

    /// The value as a coordinate in long double, before it is stored: the value of its
    /// longest valid prefix. Throws FloatOverflow for a written exponent of 5120 or more.
    long double ReadRealExtended() {
        long double value = 0;
        std::optional<RealScanner> text;
        in_.ReadLine(
            [&](std::string_view line) {
                if (ScanRealExtended(line, value)) return;
                text.emplace();
                text->Feed(line);
            },
            [&](std::string_view piece) {
                if (!text) text.emplace();
                text->Feed(piece);
            });
        return text ? text->FinishExtended() : value;
    }

    /// The value as a stored coordinate; throws FloatOverflow.
    float ReadReal() {
        float value = 0;
        std::optional<RealScanner> text;
        in_.ReadLine(
            [&](std::string_view line) {
                if (ScanReal(line, value)) return;
                text.emplace();
                text->Feed(line);
            },
            [&](std::string_view piece) {
                if (!text) text.emplace();
                text->Feed(piece);
            });
        return text ? text->Finish() : value;
    }

    /// The value as an integer, converted when it is used.
    TLaterInt ReadIntLater() {
        TLaterInt later;
        later.present_ = true;
        in_.ReadLine(
            [&](std::string_view line) {
                if (ScanCode(line, later.value_)) return;
                later.text_.emplace();
                later.text_->Feed(line);
            },
            [&](std::string_view piece) {
                if (!later.text_) later.text_.emplace();
                later.text_->Feed(piece);
            });
        return later;
    }

    /// The value as a coordinate, converted when it is used.
    TLaterReal ReadRealLater() {
        TLaterReal later;
        later.present_ = true;
        in_.ReadLine(
            [&](std::string_view line) {
                if (ScanRealExtended(line, later.value_)) return;
                later.text_.emplace();
                later.text_->Feed(line);
            },
            [&](std::string_view piece) {
                if (!later.text_) later.text_.emplace();
                later.text_->Feed(piece);
            });
        return later;
    }

    /// The head and length of the value.
    TLineHead ReadHead() {
        TLineHead head;
        in_.ReadPieces([&](std::string_view piece) { head.Feed(piece); });
        return head;
    }

    /// The value's first `limit` characters; returns its whole length.
    std::uint64_t ReadText(std::string& text, std::size_t limit) {
        text.clear();
        std::uint64_t length = 0;
        in_.ReadPieces([&](std::string_view piece) {
            if (text.size() < limit) text.append(piece.substr(0, limit - text.size()));
            length += piece.size();
        });
        return length;
    }

    void Skip() { in_.SkipLine(); }

private:
    TLineReader& in_;
};

} // namespace pv
