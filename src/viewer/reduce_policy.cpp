/*
 * Decides from the time of the last full frame whether input draws the reduced mesh, and when the
 * full frame follows.
 */
#include "reduce_policy.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace pv {

TReduceMode ReduceModeFromText(const char* text) {
    if (text == nullptr) return TReduceMode::Auto;
    const std::string_view value(text);
    if (value == "never") return TReduceMode::Never;
    if (value == "always") return TReduceMode::Always;
    return TReduceMode::Auto;
}

TReduceMode ReduceModeFromEnvironment() {
    return ReduceModeFromText(std::getenv("POLYVANE_REDUCE"));
}

bool TReducePolicy::ReduceInputFrame(double now, bool buttonHeld, bool reducedReady) {
    lastInput_ = now;
    buttonHeld_ = buttonHeld;
    if (!Wanted() || !reducedReady) return false;
    // With no full frame measured yet, Auto answers full; 0.050 s gives reduced, exactly 0.040 s
    // full.
    return Mode == TReduceMode::Always || (lastFull_ && *lastFull_ > kSlowFullFrame);
}

std::optional<double> TReducePolicy::FullFrameDueIn(double now) const {
    if (!pending_ || buttonHeld_) return std::nullopt;
    // With the last input at 10.00, 0.05 s remain at 10.10 and 0 at 10.20.
    return std::max(0.0, lastInput_ + kRestDelay - now);
}

} // namespace pv
