// Reads a DXF file as pairs, a group code and then its value: in a text, pairs of lines; in a
// binary file, a coded group code and a value whose form its code gives (binary_reader.h).
// Group codes are always converted; a value only as the reader asks for it: as an integer, a
// coordinate, the head of a name or a whole text. Both readers take their numbers from here,
// so the number rules live in one place (base/text_convert.h); lines of the common shapes
// take a fast way that gives the very same values. A binary number asked for as a number is
// taken as it is; any other binary value is taken as the text it holds, by the text rules.
#pragma once

#include "base/errors.h"
#include "base/text_convert.h"
#include "binary_reader.h"
#include "line_reader.h"

#include <cmath>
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
    explicit TPairReader(TLineReader& lines) : in_(&lines) {}
    explicit TPairReader(TBinaryReader& binary) : bin_(&binary) {}

    /// True when nothing is left or (in a text) the next character is a Ctrl-Z.
    bool AtEnd() { return bin_ == nullptr ? in_->AtEnd() : bin_->AtEnd(); }

    /// Reads a group-code line. One that is not an integer by the integer text conversion
    /// ends the reading: its value line is read too, as part of the pair, and ConvertError
    /// quotes the line. Exactly one of the value calls below must follow. A binary file's
    /// group codes are integers (TBinaryCutOff when the file ends inside one).
    std::int32_t ReadCode() {
        if (bin_ != nullptr) [[unlikely]]
            return bin_->ReadCode();
        std::int32_t code = 0;
        std::optional<IntScanner> text;
        in_->ReadLine(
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
            in_->SkipLine(); // the value line belongs to the pair
            throw ConvertError(text->Quoted());
        }
        return text->Value();
    }

    /// The value as an integer; throws ConvertError quoting the line. (An integer of 8 bytes
    /// in a binary file keeps its low 32 bits.)
    std::int32_t ReadInt() {
        if (bin_ != nullptr) [[unlikely]]
            return BinaryInt();
        return IntOf(*in_);
    }

    /// The value as a coordinate in long double, before it is stored: the value of its
    /// longest valid prefix. Throws FloatOverflow for a written exponent of 5120 or more.
    long double ReadRealExtended() {
        if (bin_ != nullptr) [[unlikely]]
            return BinaryRealExtended();
        return RealExtendedOf(*in_);
    }

    /// The value as a stored coordinate; throws FloatOverflow (also for a binary number that
    /// is infinite or not a number).
    float ReadReal() {
        if (bin_ != nullptr) [[unlikely]]
            return BinaryReal();
        return RealOf(*in_);
    }

    /// The value as an integer, converted when it is used.
    TLaterInt ReadIntLater() {
        if (bin_ != nullptr) [[unlikely]]
            return BinaryIntLater();
        return IntLaterOf(*in_);
    }

    /// The value as a coordinate, converted when it is used.
    TLaterReal ReadRealLater() {
        if (bin_ != nullptr) [[unlikely]]
            return BinaryRealLater();
        return RealLaterOf(*in_);
    }

    /// The head and length of the value.
    TLineHead ReadHead() {
        TLineHead head;
        Pieces([&](std::string_view piece) { head.Feed(piece); });
        return head;
    }

    /// The value's first `limit` characters; returns its whole length.
    std::uint64_t ReadText(std::string& text, std::size_t limit) {
        text.clear();
        std::uint64_t length = 0;
        Pieces([&](std::string_view piece) {
            if (text.size() < limit) text.append(piece.substr(0, limit - text.size()));
            length += piece.size();
        });
        return length;
    }

    void Skip() {
        if (bin_ != nullptr) [[unlikely]]
            bin_->Skip();
        else
            in_->SkipLine();
    }

private:
    // The value as text, from a line or a binary value: `whole(view)` when it is held in one
    // piece, else `piece(view)` for each of its pieces.
    template <class Whole, class Piece>
    static void Value(TLineReader& in, Whole&& whole, Piece&& piece) {
        in.ReadLine(whole, piece);
    }
    template <class Whole, class Piece>
    static void Value(TBinaryReader& in, Whole&& whole, Piece&& piece) {
        in.ReadValue(whole, piece);
    }

    /// The value's pieces (none for an empty value).
    template <class Sink> void Pieces(Sink&& sink) {
        const auto whole = [&](std::string_view line) {
            if (!line.empty()) sink(line);
        };
        if (bin_ != nullptr) [[unlikely]]
            bin_->ReadValue(whole, sink);
        else
            in_->ReadLine(whole, sink);
    }

    // The conversions of a value's text, for a line or a binary value.
    template <class In> static std::int32_t IntOf(In& in) {
        std::int32_t value = 0;
        std::optional<IntScanner> text;
        Value(
            in,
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

    template <class In> static long double RealExtendedOf(In& in) {
        long double value = 0;
        std::optional<RealScanner> text;
        Value(
            in,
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

    template <class In> static float RealOf(In& in) {
        float value = 0;
        std::optional<RealScanner> text;
        Value(
            in,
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

    template <class In> static TLaterInt IntLaterOf(In& in) {
        TLaterInt later;
        later.present_ = true;
        Value(
            in,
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

    template <class In> static TLaterReal RealLaterOf(In& in) {
        TLaterReal later;
        later.present_ = true;
        Value(
            in,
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

    // A binary value: a number as it is, any other value by its text. Kept out of the text's
    // way, so that the text's conversions stay small enough to inline.
    [[gnu::noinline]] std::int32_t BinaryInt() {
        if (bin_->IsInteger()) return static_cast<std::int32_t>(bin_->ReadInteger());
        return IntOf(*bin_);
    }
    [[gnu::noinline]] long double BinaryRealExtended() {
        if (bin_->IsNumber()) return bin_->ReadNumber();
        return RealExtendedOf(*bin_);
    }
    [[gnu::noinline]] float BinaryReal() {
        if (!bin_->IsNumber()) return RealOf(*bin_);
        const float stored = static_cast<float>(bin_->ReadNumber());
        if (!std::isfinite(stored)) throw FloatOverflow();
        return stored;
    }
    [[gnu::noinline]] TLaterInt BinaryIntLater() {
        if (!bin_->IsInteger()) return IntLaterOf(*bin_);
        TLaterInt later;
        later.present_ = true;
        later.value_ = static_cast<std::int32_t>(bin_->ReadInteger());
        return later;
    }
    [[gnu::noinline]] TLaterReal BinaryRealLater() {
        if (!bin_->IsNumber()) return RealLaterOf(*bin_);
        TLaterReal later;
        later.present_ = true;
        later.value_ = bin_->ReadNumber();
        return later;
    }

    TLineReader* in_ = nullptr;
    TBinaryReader* bin_ = nullptr;
};

/// The pairs of a DXF file in either form: binary when it begins with kBinaryDxfSentinel,
/// else text.
class TDxfPairs {
public:
    TDxfPairs(ByteSource& source, TReadProgress* progress) {
        TByteWindow window(source, progress);
        if (window.StartsWith(kBinaryDxfSentinel)) {
            binary_.emplace(std::move(window));
            pairs_.emplace(*binary_);
        } else {
            lines_.emplace(std::move(window));
            pairs_.emplace(*lines_);
        }
    }
    TDxfPairs(const TDxfPairs&) = delete;
    TDxfPairs& operator=(const TDxfPairs&) = delete;

    TPairReader& Pairs() { return *pairs_; }
    bool Binary() const { return binary_.has_value(); }

private:
    std::optional<TLineReader> lines_;
    std::optional<TBinaryReader> binary_;
    std::optional<TPairReader> pairs_;
};

} // namespace pv
