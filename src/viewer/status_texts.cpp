/*
 * Chooses the text for a finished or stopped opening, and builds sample rate readouts for
 * measuring.
 */
#include "status_texts.h"

#include "read_summary.h"

#include <utility>

namespace pv {

std::string OpeningSummary(std::size_t faces, std::size_t points, bool complete,
                           bool hasEntitiesSection, std::string_view more) {
    // An incomplete reading may have stopped before the section, so its absence is reported only
    // when complete.
    if (complete && faces == 0 && !hasEntitiesSection) return "The file has no ENTITIES section";
    return ReadSummary(faces, points, complete, more);
}

std::vector<std::string> WidestRateTexts(std::string_view decimalSeparator) {
    const std::string prefix = "Frames per second : ";
    const std::string separator(decimalSeparator);
    std::vector<std::string> texts;
    // Which digit is widest depends on the font, so each gets both forms, 20 texts in all.
    for (char d = '0'; d <= '9'; ++d) {
        const std::string digits(4, d);
        // 0.000dddd and d.dddEdd, built by appending.
        std::string fraction = prefix;
        fraction += '0';
        fraction += separator;
        fraction += "000";
        fraction += digits;
        texts.push_back(std::move(fraction));
        std::string scaled = prefix;
        scaled += d;
        scaled += separator;
        // Three of the four digits remain: '2' gives "2.222E22" after the prefix, beside
        // "0.0002222".
        scaled += digits.substr(1);
        scaled += 'E';
        scaled += d;
        scaled += d;
        texts.push_back(std::move(scaled));
    }
    return texts;
}

} // namespace pv
