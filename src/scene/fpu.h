// Floating-point control around GL frames: every exception masked inside, and the caller's
// control state (x87 control word and MXCSR) restored with no flag left pending after.
#pragma once

#include <cstdint>

namespace pv {

struct TFpuControl {
    std::uint16_t X87 = 0;
    std::uint32_t Mxcsr = 0;
};

/// Masks all six exceptions in both units; returns the previous control state.
TFpuControl MaskFpuExceptions();
/// Clears pending exception flags in both units and reloads `previous`.
void RestoreFpuControl(const TFpuControl& previous);

} // namespace pv
