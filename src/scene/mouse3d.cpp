/*
 * Works out rotation and depth from absolute mouse coordinates instead of adding up steps. The
 * Track call that finds a button newly down takes anchors, and later calls compute each driven
 * quantity from its distance to the anchor, so rounding does not build up over a drag. The left
 * and right buttons run separate drags that may overlap, and Reanchor shifts the anchors when the
 * target was changed from elsewhere.
 */
#include "mouse3d.h"

namespace pv {

namespace {

enum : int { kPosZ = 2, kRotX = 3, kRotY = 4, kRotZ = 5 };

// The coordinate at which the quantity would be 0 in this drag, in extended precision and
// stored single. A scale of 0 drives nothing: the anchor is then the coordinate itself.
float AnchorFor(float coordinate, float value, float scale) {
    if (scale == 0.0f) return coordinate;
    // At x = 100 with value 30 and scale 0.5 the anchor is 100 - 60 = 40; Drive at x = 110 then
    // gives (110 - 40) * 0.5 = 35.
    return static_cast<float>(static_cast<long double>(coordinate) -
                              static_cast<long double>(value) / static_cast<long double>(scale));
}

// The quantity's new value, unless its slot is blocked or its scale is 0 (frozen).
void Drive(float& value, float coordinate, float anchor, float scale, bool blocked) {
    if (blocked || scale == 0.0f) return;
    value = static_cast<float>(
        (static_cast<long double>(coordinate) - static_cast<long double>(anchor)) *
        static_cast<long double>(scale));
}

} // namespace

void T3dMouse::SetScales(float px, float py, float pz, float rx, float ry, float rz) {
    Scales[0] = px;
    Scales[1] = py;
    Scales[2] = pz;
    Scales[3] = rx;
    Scales[4] = ry;
    Scales[5] = rz;
}

void T3dMouse::SetBlocked(std::int32_t slot, bool blocked) {
    // Blocked is indexed by slot number, not in the order of Scales and Anchors: rotation Z is
    // slot 4 but index 5.
    if (slot >= 1 && slot <= 6) Blocked[slot] = blocked;
}

void T3dMouse::Track(TShiftState shift, float x, float y) {
    if (Target == nullptr) return;
    TVec3& rotation = Target->Rotation;
    TVec3& position = Target->Position;
    LastX = x;
    LastY = y;

    const bool left = (shift & ssLeft) != 0;
    // The call that starts a drag moves nothing; it only takes the anchors.
    if (!LeftDragging && left) {
        Anchors[kRotZ] = AnchorFor(x, rotation.z, Scales[kRotZ]);
        Anchors[kRotX] = AnchorFor(y, rotation.x, Scales[kRotX]);
        LeftDragging = true;
    } else if (LeftDragging && left) {
        Drive(rotation.z, x, Anchors[kRotZ], Scales[kRotZ], Blocked[msRotationZ]);
        Drive(rotation.x, y, Anchors[kRotX], Scales[kRotX], Blocked[msRotationX]);
    } else if (LeftDragging) {
        LeftDragging = false;
    }

    const bool right = (shift & ssRight) != 0;
    if (!RightDragging && right) {
        Anchors[kPosZ] = AnchorFor(y, position.z, Scales[kPosZ]);
        Anchors[kRotY] = AnchorFor(x, rotation.y, Scales[kRotY]);
        RightDragging = true;
    } else if (RightDragging && right) {
        Drive(position.z, y, Anchors[kPosZ], Scales[kPosZ], Blocked[msPositionZ]);
        Drive(rotation.y, x, Anchors[kRotY], Scales[kRotY], Blocked[msRotationY]);
    } else if (RightDragging) {
        RightDragging = false;
    }
}

// Also keeps the value steady when a scale changes in mid-drag: with anchor 40 at x = 110, going
// from 0.5 to 1 would otherwise jump from 35 to 70.
void T3dMouse::Reanchor() {
    if (Target == nullptr) return;
    const TVec3& rotation = Target->Rotation;
    if (LeftDragging) {
        Anchors[kRotZ] = AnchorFor(LastX, rotation.z, Scales[kRotZ]);
        Anchors[kRotX] = AnchorFor(LastY, rotation.x, Scales[kRotX]);
    }
    if (RightDragging) {
        Anchors[kPosZ] = AnchorFor(LastY, Target->Position.z, Scales[kPosZ]);
        Anchors[kRotY] = AnchorFor(LastX, rotation.y, Scales[kRotY]);
    }
}

} // namespace pv
