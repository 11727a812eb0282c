// Choices of the entity drawing (entity_draw.cpp) that do not need a GL context: which GL
// implementations it leaves faces out for, and how many corners it sends per draw call.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace pv {

/// Corners the drawing sends per glDrawArrays from its one reused buffer: whole triangles,
/// so a face never straddles two draws. Its memory stays the same for every model size.
inline constexpr std::size_t kDrawBatchCorners = std::size_t{3} * 4096;

/// Whether the drawing may leave out what GL would certainly throw away, and the allowance
/// for the rasterizer's snapping of window positions that its certainty rests on.
struct TLeaveOutPolicy {
    bool Allowed = false; ///< false: every face is sent, GL decides everything
    double Snap = 0;      ///< pixels: one step of the sub-pixel grid (Allowed only)
    friend bool operator==(const TLeaveOutPolicy&, const TLeaveOutPolicy&) = default;
};

/// The policy for the GL implementation whose GL_RENDERER string is `renderer` and whose
/// GL_SUBPIXEL_BITS is `subpixelBits`.
///
/// The bound of GL's error behind the shortcuts takes GL to transform in single precision
/// and to snap window positions to no coarser a grid than it reports. OpenGL promises
/// neither, so the shortcuts are taken only on Mesa's software renderers, llvmpipe and
/// softpipe, which are known to work that way (and whose pictures the frame-comparison tests
/// check pixel for pixel); any other renderer gets every face. The grid is the one the
/// renderer reports, but never finer than 1/256 pixel: fewer sub-pixel bits widen the
/// allowance, more never narrow it. A negative count is no report at all.
inline TLeaveOutPolicy LeaveOutPolicy(std::string_view renderer, int subpixelBits) {
    const auto named = [renderer](std::string_view name) {
        return renderer.starts_with(name) &&
               (renderer.size() == name.size() || renderer[name.size()] == ' ');
    };
    if (!(named("llvmpipe") || named("softpipe")) || subpixelBits < 0) return {};
    return {true, std::ldexp(1.0, -std::min(subpixelBits, 8))};
}

} // namespace pv
