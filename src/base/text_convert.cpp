/*
 * Converts text to 32-bit integers and to floating-point numbers with state machines that take
 * their input in pieces, the state carrying over from one Feed to the next. The integer scanner is
 * strict: one wrong character spoils the whole text, and Valid must hold before Value is used. The
 * real scanner is lenient: it keeps the numeric prefix, gives zero where there is none, and raises
 * only FloatOverflow itself. It gathers digits and a power of ten while feeding and converts them
 * once at the end.
 */
#include "text_convert.h"

#include "errors.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h> // NOLINT(modernize-deprecated-headers): POSIX newlocale and locale_t

namespace pv {

// 10^27 is the last power of ten that a 64-bit significand holds exactly: 5^27 is below 2^64, 5^28
// is not, and the factor 2^27 only moves the exponent.
const long double kExactPow10[28] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                     1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                     1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                     1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// The same limit for a double: 5^22 fits in 53 bits, 5^23 does not.
const double kExactPow10d[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Written exponents from this magnitude on are beyond every long double.
constexpr std::int64_t kHugeExponent = 5120;
// Stops exponent_ from growing: from below the cap, one more digit gives at most 9999999999, which
// fits 64 bits, and a capped exponent is still far beyond kHugeExponent.
constexpr std::int64_t kExponentCap = 1000000000;

// Made on the first call and kept, so that a setlocale elsewhere cannot change how strtold_l
// reads.
locale_t ClassicLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

} // namespace

// Records the text before scanning it, because the scan returns early once the state is Bad and
// Quoted must still show what follows the bad character. head_ keeps the first kHalf characters,
// tail_ the latest ones.
void IntScanner::Feed(std::string_view piece) {
    const std::size_t room = kHalf - head_.size();
    head_.append(piece.substr(0, room));
    if (piece.size() > room) {
        const std::string_view rest = piece.substr(room);
        tail_.append(rest);
        after_ += rest.size();
        if (tail_.size() > 2 * kHalf) tail_.erase(0, tail_.size() - kHalf);
    }
    for (const char c : piece) {
        switch (state_) {
        case State::Bad:
            return;
        case State::Lead:
            if (c == ' ') continue;
            if (c == '+' || c == '-') {
                negative_ = c == '-';
                state_ = State::Sign;
            } else if (c == '$' || c == 'x' || c == 'X') {
                // Hexadecimal is accepted only without a sign: "$1F" and "0x1F" give 31, but after
                // a sign a '0' leads to Dec, so "-0x1F" is bad.
                state_ = State::HexStart;
            } else if (c == '0') {
                state_ = State::Zero;
            } else if (IsDigit(c)) {
                magnitude_ = static_cast<unsigned>(c - '0');
                state_ = State::Dec;
            } else {
                state_ = State::Bad;
            }
            continue;
        case State::Zero:
            if (c == 'x' || c == 'X') {
                state_ = State::HexStart;
                continue;
            }
            [[fallthrough]];
        case State::Sign:
        case State::Dec:
            if (!IsDigit(c)) {
                state_ = State::Bad;
                continue;
            }
            magnitude_ = magnitude_ * 10 + static_cast<unsigned>(c - '0');
            // The bound is 2147483648 for either sign, as "-2147483648" is valid; Valid refuses
            // that magnitude without the minus. Testing after each digit keeps magnitude_ small
            // enough for the next step.
            state_ = magnitude_ > 2147483648ull ? State::Bad : State::Dec;
            continue;
        case State::HexStart:
        case State::Hex: {
            const int d = HexDigit(c);
            if (d < 0) {
                state_ = State::Bad;
                continue;
            }
            magnitude_ = magnitude_ * 16 + static_cast<unsigned>(d);
            state_ = magnitude_ > 0xFFFFFFFFull ? State::Bad : State::Hex;
            continue;
        }
        }
    }
}

bool IntScanner::Valid() const {
    switch (state_) {
    case State::Zero:
    case State::Hex:
        return true;
    case State::Dec:
        return negative_ || magnitude_ <= 2147483647ull;
    // Bad text, and text that ended before any digit: "", "-" and "0x".
    default:
        return false;
    }
}

std::int32_t IntScanner::Value() const {
    // Hexadecimal digits give the bit pattern, so "$FFFFFFFF" is -1.
    if (state_ == State::Hex)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude_));
    // Negated in 64 bits, since 2147483648 itself does not fit the 32-bit result.
    const auto m = static_cast<std::int64_t>(magnitude_);
    return static_cast<std::int32_t>(negative_ ? -m : m);
}

std::string IntScanner::Quoted() const {
    // after_ counts every character past head_, so it exceeds the size of tail_ only once some
    // were trimmed. Up to three times kHalf characters come back whole; a longer text is cut to
    // its first and last kHalf.
    if (after_ <= tail_.size()) return head_ + tail_;
    std::string text = head_;
    text += "...";
    text.append(tail_, tail_.size() - kHalf, kHalf);
    return text;
}

// Leaves `result` untouched when the text is not valid.
bool TryTextToInt(std::string_view text, std::int32_t& result) {
    IntScanner s;
    s.Feed(text);
    if (!s.Valid()) return false;
    result = s.Value();
    return true;
}

std::int32_t TextToInt(std::string_view text) {
    std::int32_t value;
    if (!TryTextToInt(text, value)) throw ConvertError(text);
    return value;
}

// Ends the number and undoes what was only begun: "5e-" is 5, and "-" is plus zero. A second call
// changes nothing, so FinishExtended may call it whether or not Feed already did.
void RealScanner::Break() {
    switch (state_) {
    case State::Sign: // a sign with nothing after it is no number: the prefix before it is
        negative_ = false;
        break;
    case State::ExpMark:
    case State::ExpSign: // an exponent mark without digits is left out, and with it a sign
                         // that nothing else followed
        if (!body_) negative_ = false;
        expNegative_ = false;
        exponent_ = 0;
        break;
    default:
        break;
    }
    state_ = State::Broken;
}

// Keeps the value as digits times 10^scale_, each kept fraction digit lowering scale_ by one:
// "0.0012" gives mantissa_ 12 and scale_ -4.
void RealScanner::Digit(char c, bool fraction) {
    if (count_ == 0 && c == '0') { // a leading zero only moves the point
        if (fraction) --scale_;
        return;
    }
    if (count_ < kFastDigits) {
        mantissa_ = mantissa_ * 10 + static_cast<unsigned>(c - '0');
        ++count_;
        if (fraction) --scale_;
        return;
    }
    // From here on the digits are kept as text. count_ stays at kFastDigits + 1, which tells
    // FinishExtended to use digits_ instead of mantissa_.
    if (count_ == kFastDigits) {
        digits_ = std::to_string(mantissa_);
        ++count_;
    }
    if (digits_.size() < kMaxDigits) {
        digits_.push_back(c);
        if (fraction) --scale_;
    } else {
        sticky_ = sticky_ || c != '0';
        // A digit dropped before the point still makes the number ten times larger; one dropped
        // after it does not.
        if (!fraction) ++scale_;
    }
}

void RealScanner::Feed(std::string_view piece) {
    const char* p = piece.data();
    const char* const end = p + piece.size();
    while (p != end) {
        const char c = *p;
        switch (state_) {
        case State::Broken:
            return;
        case State::Lead:
            if (c == ' ') {
                ++p;
                continue;
            }
            if (c == '+' || c == '-') {
                negative_ = c == '-';
                state_ = State::Sign;
                ++p;
                continue;
            }
            state_ = State::Int;
            continue;
        case State::Sign:
            if (IsDigit(c) || c == '.' || c == 'E' || c == 'e') {
                state_ = State::Int;
                continue;
            }
            Break();
            return;
        case State::Int:
            // Lets a sign stand even when no digit follows: "-." gives minus zero, "-e" plus zero.
            if (IsDigit(c) || c == '.') body_ = true;
            while (p != end && IsDigit(*p))
                Digit(*p++, false);
            if (p == end) return;
            if (*p == '.') {
                state_ = State::Frac;
                ++p;
                continue;
            }
            if (*p == 'E' || *p == 'e') {
                state_ = State::ExpMark;
                ++p;
                continue;
            }
            Break();
            return;
        case State::Frac:
            while (p != end && IsDigit(*p))
                Digit(*p++, true);
            if (p == end) return;
            if (*p == 'E' || *p == 'e') {
                state_ = State::ExpMark;
                ++p;
                continue;
            }
            Break();
            return;
        case State::ExpMark:
            if (c == '+' || c == '-') {
                expNegative_ = c == '-';
                state_ = State::ExpSign;
                ++p;
                continue;
            }
            [[fallthrough]];
        case State::ExpSign:
            if (!IsDigit(c)) {
                Break();
                return;
            }
            state_ = State::Exp;
            continue;
        case State::Exp:
            while (p != end && IsDigit(*p)) {
                if (exponent_ < kExponentCap) exponent_ = exponent_ * 10 + (*p - '0');
                ++p;
            }
            if (p == end) return;
            Break();
            return;
        }
    }
}

float RealScanner::Finish() {
    return StoreSingle(FinishExtended());
}

long double RealScanner::FinishExtended() {
    Break();
    const long double zero = negative_ ? -0.0L : 0.0L;
    const std::int64_t written = expNegative_ ? -exponent_ : exponent_;
    // Tested before the exponent, so that "0e9999" is zero and no overflow.
    if (count_ == 0) return zero;
    if (written >= kHugeExponent) throw FloatOverflow();
    if (written <= -kHugeExponent) return zero;

    long double value;
    std::int64_t e = written + scale_;
    std::uint64_t m = mantissa_;
    if (count_ <= kFastDigits) {
        // A counted digit means that m is not 0, so the loop ends. "2.5000" comes as m 25000 and e
        // -4 and leaves as 25 and -1, which brings more numbers within reach of the table.
        while (m % 10 == 0) {
            m /= 10;
            ++e;
        }
    }
    if (count_ <= kFastDigits && e >= -27 && e <= 27) {
        // One correctly rounded operation on exact operands.
        value = e >= 0 ? static_cast<long double>(m) * kExactPow10[e]
                       : static_cast<long double>(m) / kExactPow10[-e];
    } else {
        std::string text = count_ <= kFastDigits ? std::to_string(m) : digits_;
        // Kept digits "123" become "1231" with e one lower, that is 123.1: enough to round a
        // seeming tie upwards.
        if (sticky_) { // stands for the dropped digits: only their being non-zero matters
            text.push_back('1');
            --e;
        }
        text += 'e';
        text += std::to_string(e);
        value = strtold_l(text.c_str(), nullptr, ClassicLocale());
    }
    return negative_ ? -value : value;
}

// 1e39 is finite as a long double but infinite as a float, so it throws, as does a value that is
// already infinite. Values too small for a float lose precision or become zero without an error.
float StoreSingle(long double value) {
    const float stored = static_cast<float>(value);
    if (std::isinf(stored)) throw FloatOverflow();
    return stored;
}

// Does not reject text that is no number: "12abc" gives 12 and "abc" gives 0.
float DxfTextToSingle(std::string_view text) {
    RealScanner s;
    s.Feed(text);
    return s.Finish();
}

} // namespace pv
