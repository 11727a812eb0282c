// The frame-rate readout of the status bar: times of day as fractions of a day, the length of
// a drag in milliseconds, and the rate in the general number format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pv {

/// A local time of day as a fraction of a day (0 <= t < 1), to the millisecond.
double TimeOfDay(int hour, int minute, int second, int millisecond);

/// Milliseconds from `start` to `end` (times of day), counted modulo one hour: the absolute
/// difference rounded to whole milliseconds, with the hours dropped.
std::int64_t DragMilliseconds(double start, double end);

/// `value` rounded to 4 significant digits without trailing zeros, with `decimalSeparator`.
/// Fixed notation for a rounded value of 0 or of magnitude 0.0001 to below 10000, else
/// scientific: 12345.6 gives "1.235E4", 0.00001234 gives "1.234E-5".
std::string FormatGeneral(double value, std::string_view decimalSeparator);

/// "Frames per second : " and the rate of `frames` over the drag from `dragStart` to
/// `dragEnd`; an empty text when the drag lasted 0 ms (no rate can be given).
std::string FrameRateText(std::int32_t frames, double dragStart, double dragEnd,
                          std::string_view decimalSeparator);

} // namespace pv
