/*
 * Turns text into an expected integer or float by checking the syntax first and only then passing
 * the digits to the standard library. ReferenceInt does the whole integer path alone. For reals,
 * ReferenceReal cuts the text with LongestNumberPrefix and gives the result to
 * ReferenceWellFormedReal, which relies on that cut and does not check the syntax itself. The C
 * locale object is the only state kept between calls.
 */
#include "reference_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace pv::fuzz {

namespace {

bool Dec(char c) {
    return c >= '0' && c <= '9';
}
bool Hex(char c) {
    return Dec(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

template <class Pred> bool All(std::string_view s, Pred p) {
    for (const char c : s)
        if (!p(c)) return false;
    return true;
}

std::string_view WithoutLeadingZeros(std::string_view s) {
    while (!s.empty() && s.front() == '0')
        s.remove_prefix(1);
    return s;
}

std::string_view WithoutLeadingSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return s;
}

bool StartsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

locale_t CLocale() {
    // Created on the first call and never freed. With it strtold_l reads '.' as the decimal point
    // whatever locale the program has set.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

} // namespace

std::optional<std::int32_t> ReferenceInt(std::string_view text) {
    const std::string_view s = WithoutLeadingSpaces(text);
    // Once a prefix matches, the hexadecimal path decides the result and never falls back to
    // decimal. A sign cannot precede a prefix: "-$5" matches none of them and then fails the
    // decimal check on '$'.
    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (!StartsWith(s, prefix)) continue;
        const std::string_view digits = s.substr(prefix.size());
        if (digits.empty() || !All(digits, Hex)) return std::nullopt;
        const std::string_view significant = WithoutLeadingZeros(digits);
        // Eight hexadecimal digits fill 32 bits. Leading zeros do not count, so "$000000001" is 1;
        // with zeros only, nothing is left to parse and bits keeps its 0.
        if (significant.size() > 8) return std::nullopt;
        std::uint32_t bits = 0;
        std::from_chars(significant.data(), significant.data() + significant.size(), bits, 16);
        // The digits are a bit pattern, not a magnitude: "$FFFFFFFF" gives -1.
        return std::bit_cast<std::int32_t>(bits);
    }
    std::string_view digits = s;
    const bool negative = StartsWith(s, "-");
    if (negative || StartsWith(s, "+")) digits.remove_prefix(1);
    if (digits.empty() || !All(digits, Dec)) return std::nullopt;
    const std::string_view significant = WithoutLeadingZeros(digits);
    // Eleven significant digits are out of range anyway, and ten cannot overflow the 64-bit
    // magnitude below.
    if (significant.size() > 10) return std::nullopt;
    std::int64_t magnitude = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), magnitude);
    // The sign goes on before the range test, so "-2147483648" passes and "2147483648" does not.
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string ReferenceIntMessage(std::string_view text) {
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict, wrongly) on "text" + a
    // temporary string.
    std::string message = "'";
    message += text;
    message += "' is not a valid integer value";
    return message;
}

std::string_view LongestNumberPrefix(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const std::size_t spaces = i;
    const bool signed_ = i < text.size() && (text[i] == '+' || text[i] == '-');
    if (signed_) ++i;
    const std::size_t body = i;
    while (i < text.size() && Dec(text[i]))
        ++i;
    // The point needs no digit on either side, so "." and "-." are accepted and later count as
    // zero.
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && Dec(text[i]))
            ++i;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // Looks ahead with j and moves i only when a digit is found: "1e+" is cut to "1", while
        // "1e+5" is kept whole.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && Dec(text[j])) {
            while (j < text.size() && Dec(text[j]))
                ++j;
            i = j;
        }
    }
    if (signed_ && i == body) return text.substr(0, spaces); // a sign that nothing follows
    return text.substr(0, i);
}

RealOutcome ReferenceWellFormedReal(std::string_view text) {
    const std::string_view s = WithoutLeadingSpaces(text);
    const bool negative = StartsWith(s, "-");
    const std::size_t mark = s.find_first_of("eE");
    const std::string_view mantissa = s.substr(0, mark);
    const bool anyDigit = mantissa.find_first_of("0123456789") != std::string_view::npos;
    // Keeps "0e9999" from being taken for an overflow: a zero mantissa stays zero whatever its
    // exponent.
    const bool nonZero = mantissa.find_first_of("123456789") != std::string_view::npos;
    const float zero = negative ? -0.0f : 0.0f;
    if (!anyDigit) return {false, zero};

    if (mark != std::string_view::npos) {
        std::string_view exp = s.substr(mark + 1);
        const bool expNegative = StartsWith(exp, "-");
        if (expNegative || StartsWith(exp, "+")) exp.remove_prefix(1);
        exp = WithoutLeadingZeros(exp);
        long written = 0;
        if (exp.size() > 6)
            written = 1000000;
        else
            std::from_chars(exp.data(), exp.data() + exp.size(), written);
        if (written >= 5120) {
            if (!nonZero) return {false, zero};
            return expNegative ? RealOutcome{false, zero} : RealOutcome{true, 0};
        }
    }
    const std::string copy(s);
    const long double wide = strtold_l(copy.c_str(), nullptr, CLocale());
    // Rounds twice, first to long double and then to float; converting straight to float could
    // differ in the last bit.
    const float stored = static_cast<float>(wide);
    if (std::isinf(stored)) return {true, 0};
    return {false, stored};
}

RealOutcome ReferenceReal(std::string_view text) {
    return ReferenceWellFormedReal(LongestNumberPrefix(text));
}

std::string Show(const RealOutcome& r) {
    if (r.Overflow) return "overflow";
    char buf[64];
    // Nine significant digits tell any two finite floats apart.
    std::snprintf(buf, sizeof buf, "%.9g [0x%08x]", static_cast<double>(r.Value),
                  std::bit_cast<std::uint32_t>(r.Value));
    return buf;
}

} // namespace pv::fuzz
