// Plain, slow restatements of the reader's text conversions, written apart from
// src/mesh/text_convert.cpp so that the fuzz checks have something independent to compare with.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv::fuzz {

/// The integer conversion: spaces, then a signed decimal within 32 bits, or `$`, `x`, `X`,
/// `0x`, `0X` and at most eight significant hexadecimal digits. Empty when the text is none.
std::optional<std::int32_t> ReferenceInt(std::string_view text);

/// The message of the conversion error for `text`.
std::string ReferenceIntMessage(std::string_view text);

/// What reading a coordinate text gives: a float, or the overflow error.
struct RealOutcome {
    bool Overflow = false;
    float Value = 0;
    /// Same bits, so 0 and -0 differ.
    friend bool operator==(const RealOutcome& a, const RealOutcome& b) {
        return a.Overflow == b.Overflow &&
               std::bit_cast<std::uint32_t>(a.Value) == std::bit_cast<std::uint32_t>(b.Value);
    }
};

/// The longest prefix of `text` that follows the coordinate syntax: spaces, an optional sign
/// that something valid follows, digits, an optional "." and digits, an optional exponent
/// with at least one digit.
std::string_view LongestNumberPrefix(std::string_view text);

/// The value of a well-formed coordinate text: (float) strtold in the C locale, a number
/// without digits is zero with its sign, and a written exponent of 5120 or more in magnitude
/// overflows (non-zero digits, positive exponent) or gives zero.
RealOutcome ReferenceWellFormedReal(std::string_view text);

/// The value of any coordinate text: that of its longest valid prefix.
RealOutcome ReferenceReal(std::string_view text);

/// Shows an outcome for a failure message.
std::string Show(const RealOutcome& r);

} // namespace pv::fuzz
