// The standard views of a drawing whose Z axis points up, as the rotations that give them in
// the entity's turning order (model-view T Rx Ry Rz: about Z first, then Y, then X).
#pragma once

#include "mesh/mesh.h"

#include <optional>
#include <string_view>

namespace pv {

enum class TStandardView {
    Front,     ///< looking along +Y: X to the right, Z up
    Back,      ///< along -Y: -X to the right, Z up
    Right,     ///< along -X: Y to the right, Z up
    Left,      ///< along +X: -Y to the right, Z up
    Top,       ///< along -Z: X to the right, Y up (rotation 0, the view of an opening)
    Bottom,    ///< along +Z: X to the right, -Y up
    Isometric, ///< from the direction (1, -1, 1) toward the centre, Z up on the screen
};

/// The Rotation (degrees about X, Y, Z) that shows `view`.
TVec3 StandardViewRotation(TStandardView view);

/// The view of a command-line name: front, back, left, right, top, bottom or iso.
std::optional<TStandardView> StandardViewNamed(std::string_view name);

} // namespace pv
