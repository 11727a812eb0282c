// The entity drawing's entry points beside Tentity::Draw (the matrix it loads, the edge pass
// of the solid picture with edges), and its choices that do not need a GL context: which GL
// implementations it leaves faces out for, how many corners it sends per draw call, the
// colour of the edges.
#pragma once

#include "mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace pv {

/// Loads the model-view matrix that Tentity::Draw draws `entity` with onto the identity:
/// T(Position) Rx Ry Rz, then the uniform ViewScale (no glScalef at 1). The matrix mode must
/// be GL_MODELVIEW; needs a current GL context.
void LoadModelView(const Tentity& entity);

/// The edge pass of the solid picture with edges, drawn over the entity's solid frame: the
/// edges of the faces that GL keeps (front faces) as lines, in the polygon mode GL_LINE,
/// lit by nothing, in EdgeColour of the colour of each face's first point. An edge that
/// HiddenEdges marks is left out (edge flags), on faces of more corners only among their
/// first three edges. The lines are offset toward the eye (glPolygonOffset(-1, -1) on lines)
/// so that they win the depth test against their own face, while a surface in front still
/// hides them. Loads the entity's matrix itself; leaves the GL state as it found it. Needs a
/// current GL context and a depth buffer drawn by the entity's Draw.
void DrawEdges(const Tentity& entity);

/// Edges are black, or white on a face whose colour has a luminance
/// (0.299 R + 0.587 G + 0.114 B, on the 0..255 scale) below 80.
inline TRgb EdgeColour(TRgb face) {
    const int luminance = 299 * face.R + 587 * face.G + 114 * face.B; // x 1000, exact
    return luminance < 80000 ? TRgb{255, 255, 255} : TRgb{0, 0, 0};
}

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
