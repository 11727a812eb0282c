// With POLYVANE_TIMINGS=1 in the environment, the program tells on standard error how many
// seconds after its start the model was read and its first frame shown, so that benchmarks
// can time what a user waits for.
#pragma once

#include <string_view>

namespace pv {

/// Whether POLYVANE_TIMINGS=1 asks for the timings.
bool TimingsWanted();

/// Seconds since the process started (its start as the kernel records it).
double SecondsSinceStart();

/// Writes "polyvane: <what> <seconds> s after start" to standard error when timings are
/// wanted.
void ReportTiming(std::string_view what);

} // namespace pv
