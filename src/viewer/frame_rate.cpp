/*
 * Turns the start and end of a drag, both fractions of a day, into the frame-rate text.
 * FrameRateText gets the length from DragMilliseconds, divides the frames by it in seconds and
 * hands the rate to FormatGeneral, which picks fixed or scientific notation. Nothing is kept
 * between calls.
 */
#include "frame_rate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pv {

namespace {

constexpr double kMsPerDay = 86400000.0;
constexpr std::int64_t kMsPerHour = 3600000;
constexpr int kDigits = 4;

} // namespace

double TimeOfDay(int hour, int minute, int second, int millisecond) {
    const std::int64_t ms = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
    return static_cast<double>(ms) / kMsPerDay;
}

std::int64_t DragMilliseconds(double start, double end) {
    // Rounding absorbs the binary error of the day fractions. A drag of 1 h 2 min 5 s is 3725000
    // ms and comes back as 125000.
    const auto n = static_cast<std::int64_t>(std::llround(std::fabs(end - start) * kMsPerDay));
    return n % static_cast<std::int64_t>(kMsPerDay) % kMsPerHour;
}

std::string FormatGeneral(double value, std::string_view decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";

    // "%.3e" rounds the binary value correctly to 4 significant digits: "-d.ddde+XX".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", kDigits - 1, value);
    std::string_view s(buf);
    std::string result;
    if (s.front() == '-') {
        result = "-";
        s.remove_prefix(1);
    }
    std::string digits;
    digits += s[0];
    digits += s.substr(2, kDigits - 1);
    // The exponent is read after rounding, so 9999.6, printed as "1.000e+04", has exponent 4 and
    // becomes "1E4", not "10000".
    const int exponent = std::atoi(buf + std::string_view(buf).find('e') + 1);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    if (exponent >= -4 && exponent < kDigits) {
        if (exponent >= 0) {
            const std::size_t wholeDigits = static_cast<std::size_t>(exponent) + 1;
            std::string whole = digits.substr(0, std::min(digits.size(), wholeDigits));
            // Puts back zeros stripped above: 1200 has the digits "12" and exponent 3, so it is
            // padded to four places.
            whole.resize(wholeDigits, '0');
            result += whole;
            if (digits.size() > wholeDigits) {
                result += decimalSeparator;
                result += digits.substr(wholeDigits);
            }
        } else {
            result += '0';
            result += decimalSeparator;
            // For 0.001234 the exponent is -3, which puts two zeros before the digits.
            result.append(-exponent - 1, '0');
            result += digits;
        }
        return result;
    }
    result += digits[0];
    if (digits.size() > 1) {
        result += decimalSeparator;
        result += digits.substr(1);
    }
    result += 'E';
    result += std::to_string(exponent);
    return result;
}

std::string FrameRateText(std::int32_t frames, double dragStart, double dragEnd,
                          std::string_view decimalSeparator) {
    const std::int64_t elapsed = DragMilliseconds(dragStart, dragEnd);
    // Also guards the division below, as a drag of exactly one hour counts as 0 too.
    if (elapsed == 0) return {};
    const double rate = frames / (static_cast<double>(elapsed) / 1000.0);
    return "Frames per second : " + FormatGeneral(rate, decimalSeparator);
}

} // namespace pv
