// Text-to-number conversions of the DXF reader and of the colour edits. Neither depends on
// the user's locale.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace pv {

/// The integer text conversion: leading spaces (the space character only), then a sign and
/// decimal digits within the 32-bit range, or, with no sign, `$`, `x`, `X`, `0x` or `0X`
/// and at most FFFFFFFF in hexadecimal (taken as the signed value with the same bits).
/// Nothing may follow. Throws ConvertError quoting the whole text otherwise.
std::int32_t TextToInt(std::string_view text);
/// The same conversion without the error: false when the text is not a valid integer.
bool TryTextToInt(std::string_view text, std::int32_t& value);

/// The integer text conversion fed piece by piece, so that a line of any length costs
/// bounded memory. Keeps the text for the error message: whole up to 1 MiB, beyond that its
/// first and last 512 KiB with "..." between them.
class IntScanner {
public:
    void Feed(std::string_view piece);
    /// True when the text fed so far is a valid integer.
    bool Valid() const;
    /// The value of a valid text.
    std::int32_t Value() const;
    /// The text as an error message quotes it.
    std::string Quoted() const;

private:
    enum class State { Lead, Sign, Zero, HexStart, Dec, Hex, Bad };
    static constexpr std::size_t kHalf = std::size_t(512) << 10;

    State state_ = State::Lead;
    bool negative_ = false;
    std::uint64_t magnitude_ = 0;
    std::string head_;        ///< the first kHalf characters
    std::string tail_;        ///< the characters after head_, trimmed to the last kHalf or more
    std::uint64_t after_ = 0; ///< how many characters came after head_
};

/// Reads a coordinate text piece by piece (a line may be longer than memory should hold):
/// leading spaces, an optional sign, digits, an optional "." and digits, an optional
/// exponent. Text that breaks this syntax ends the number: the value is that of the longest
/// valid prefix. The value is worked out in long double and rounded once to float.
class RealScanner {
public:
    void Feed(std::string_view piece);
    /// The stored value. Throws FloatOverflow when a finite number is too large for a float
    /// (a written exponent of 5120 or more counts as too large for any non-zero mantissa).
    float Finish();
    /// The value in long double, before it is stored (beyond long double: infinite). Throws
    /// FloatOverflow for a written exponent of 5120 or more and a non-zero mantissa.
    long double FinishExtended();

private:
    enum class State { Lead, Sign, Int, Frac, ExpMark, ExpSign, Exp, Broken };
    void Break();
    void Digit(char c, bool fraction);

    static constexpr int kFastDigits = 19; ///< fit in a 64-bit integer
    static constexpr std::size_t kMaxDigits = 12000;
    State state_ = State::Lead;
    bool negative_ = false;
    bool body_ = false;          ///< a digit or the point came before any exponent mark
    bool sticky_ = false;        ///< a non-zero digit beyond kMaxDigits was dropped
    std::uint64_t mantissa_ = 0; ///< the significant digits while there are at most 19
    int count_ = 0;              ///< significant digits seen, up to 20
    std::string digits_;         ///< all significant digits once there are more than 19
    std::int64_t scale_ = 0;     ///< value = digits x 10^(scale_ + exponent)
    bool expNegative_ = false;
    std::int64_t exponent_ = 0; ///< saturates far above any meaningful size
};

/// Converts a whole coordinate text with RealScanner.
float DxfTextToSingle(std::string_view text);

/// `value` rounded to single precision as a coordinate is stored; throws FloatOverflow when
/// the result is infinite.
float StoreSingle(long double value);

/// Powers of ten that a long double holds exactly (5^27 < 2^64).
extern const long double kExactPow10[28];

/// The integer text conversion of a whole line in its common shape: spaces, an optional
/// "-", one to nine decimal digits. True with the value; false when the text has any other
/// shape, and must go through IntScanner (which may still accept it).
inline bool ScanCode(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    const bool negative = i < n && text[i] == '-';
    if (negative) ++i;
    if (i == n || n - i > 9) return false;
    std::int32_t v = 0;
    for (; i < n; ++i) {
        const unsigned d = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (d > 9) return false;
        v = v * 10 + static_cast<std::int32_t>(d);
    }
    value = negative ? -v : v;
    return true;
}

/// Powers of ten that a double holds exactly (5^22 < 2^53).
extern const double kExactPow10d[23];

/// A whole line in the common shape of a coordinate: spaces, an optional sign, digits with an
/// optional "." (at least one digit), at most 19 significant digits and 27 after the point,
/// no exponent. Its value is `Mantissa` / 10^`Fraction`, negated when `Negative`.
struct TPlainNumber {
    bool Negative = false;
    std::uint64_t Mantissa = 0;
    int Fraction = 0;
};

inline bool ScanPlainNumber(std::string_view text, TPlainNumber& number) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::uint64_t m = 0;
    int significant = 0, fraction = 0;
    bool digit = false, point = false;
    for (; i < n; ++i) {
        const unsigned d = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (d > 9) {
            if (text[i] != '.' || point) return false;
            point = true;
            continue;
        }
        digit = true;
        fraction += point;
        if (m == 0 && d == 0) continue; // a leading zero only moves the point
        if (significant == 19) return false;
        m = m * 10 + d;
        ++significant;
    }
    if (!digit || fraction > 27) return false;
    number = {negative, m, fraction};
    return true;
}

/// RealScanner's value of a whole line in the common shape (ScanPlainNumber): the very value
/// it works out (one correctly rounded long double operation); false for any other shape.
inline bool ScanRealExtended(std::string_view text, long double& value) {
    TPlainNumber p;
    if (!ScanPlainNumber(text, p)) return false;
    const long double v =
        p.Mantissa == 0 ? 0.0L : static_cast<long double>(p.Mantissa) / kExactPow10[p.Fraction];
    value = p.Negative ? -v : v;
    return true;
}

/// ScanRealExtended, stored: the very value RealScanner::Finish gives (no common shape can
/// overflow a float). Most values take a quicker way: the quotient in double precision,
/// which rounds to the same float unless it lies within a double's step of a point halfway
/// between two floats (or among the subnormal floats); those take the long double way.
inline bool ScanReal(std::string_view text, float& value) {
    TPlainNumber p;
    if (!ScanPlainNumber(text, p)) return false;
    if (p.Mantissa == 0) {
        value = p.Negative ? -0.0f : 0.0f;
        return true;
    }
    if (p.Mantissa < (std::uint64_t(1) << 53) && p.Fraction <= 22) {
        const double d = static_cast<double>(p.Mantissa) / kExactPow10d[p.Fraction];
        // The 29 bits of the double below a float's 23: a float halfway point has 1 and 28 0s.
        const std::uint64_t low = std::bit_cast<std::uint64_t>(d) & 0x1FFFFFFFu;
        if (d >= 0x1p-126 && (low + 1 < 0x10000000u || low > 0x10000001u)) {
            value = static_cast<float>(p.Negative ? -d : d);
            return true;
        }
    }
    const long double v = static_cast<long double>(p.Mantissa) / kExactPow10[p.Fraction];
    value = static_cast<float>(p.Negative ? -v : v);
    return true;
}

} // namespace pv
