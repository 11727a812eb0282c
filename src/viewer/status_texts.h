// Texts of the status bar beyond the fixed help line: what an opening read, and the widest
// texts the frame-rate readout can show, which the window measures to size that panel.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pv {

/// What an opening read (ReadSummary), except that a complete opening that read nothing from
/// a file without an ENTITIES line (TReadReport::EntitiesFound false) says that the file has
/// no ENTITIES section.
std::string OpeningSummary(std::size_t faces, std::size_t points, bool complete,
                           bool hasEntitiesSection, std::string_view more = {});

/// Readouts that together hold the widest one the rate panel can show with
/// `decimalSeparator`: the longest rate texts, one for each digit. Rates run from 0 (no
/// move) to 2^31 moves in a millisecond; the longest form is a rate of 0.0001 to 0.001
/// ("0.0002778"), beside the scientific ones ("2.147E12").
std::vector<std::string> WidestRateTexts(std::string_view decimalSeparator);

} // namespace pv
