#include "status_texts.h"

#include "read_summary.h"

namespace pv {

std::string OpeningSummary(std::size_t faces, std::size_t points, bool complete,
                           bool hasEntitiesSection) {
    if (complete && faces == 0 && !hasEntitiesSection) return "The file has no ENTITIES section";
    return ReadSummary(faces, points, complete);
}

std::vector<std::string> WidestRateTexts(std::string_view decimalSeparator) {
    const std::string prefix = "Frames per second : ";
    const std::string separator(decimalSeparator);
    std::vector<std::string> texts;
    for (char d = '0'; d <= '9'; ++d) {
        const std::string digits(4, d);
        texts.push_back(prefix + "0" + separator + "000" + digits);
        texts.push_back(prefix + d + separator + digits.substr(1) + "E" + d + d);
    }
    return texts;
}

} // namespace pv
