// Turns mouse drags over the view into rotation and depth of one entity.
#pragma once

#include "mesh/mesh.h"

#include <cstdint>

namespace pv {

/// Mouse buttons and modifier keys held during a mouse event.
enum TShiftFlag : std::uint8_t {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64,
};
using TShiftState = std::uint8_t; ///< a set of TShiftFlag bits

/// The movements that SetBlocked holds still, by slot number.
enum TMovementSlot : std::int32_t {
    msPositionX = 1,
    msPositionY = 2,
    msPositionZ = 3, ///< right-button vertical: depth
    msRotationZ = 4, ///< left-button horizontal
    msRotationX = 5, ///< left-button vertical
    msRotationY = 6, ///< right-button horizontal
};

class T3dMouse {
public:
    /// `target` may be null; it is not owned.
    explicit T3dMouse(Tentity* target) : Target(target) {}

    /// Change per pixel of Position x, y, z and Rotation about X, Y, Z, in that order.
    void SetScales(float px, float py, float pz, float rx, float ry, float rz);
    /// Slot 1..6 (TMovementSlot); other slots are ignored.
    void SetBlocked(std::int32_t slot, bool blocked);
    /// One mouse move at client pixel (x, y) with the buttons in `shift` held. A quantity
    /// whose scale is 0 stays as it is: its anchor is then the coordinate at the start of the
    /// drag, so a scale set during the drag applies from there.
    void Track(TShiftState shift, float x, float y);
    /// For each drag in progress, takes its anchors again at the coordinates of the last Track
    /// call and the target's values now, so that the drag goes on from values that something
    /// else (a key, the wheel, a view command) has set instead of undoing them. Without a
    /// target or a drag, nothing changes.
    void Reanchor();

    bool LeftDragging = false;
    bool RightDragging = false;
    Tentity* Target;
    float Anchors[6] = {0, 0, 0, 0, 0, 0}; ///< Position x, y, z, Rotation X, Y, Z
    float Scales[6] = {0, 0, 0, 0, 0, 0};  ///< same order
    bool Blocked[7] = {false, false, false, false, false, false, false}; ///< slots 1..6 used
    float LastX = 0, LastY = 0; ///< the coordinates of the last Track call with a target
};

} // namespace pv
