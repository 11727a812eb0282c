// Bringing a remembered window place back onto the screen that is there now.
#pragma once

namespace pv {

/// A rectangle in screen pixels.
struct TRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

/// `window` made to lie within `screen`: no larger than the screen (never smaller than
/// `minWidth` x `minHeight` either, which win over the screen), then moved the least distance
/// that brings it inside, so a place remembered on a larger or another screen stays
/// reachable.
TRect PlaceWithin(TRect window, const TRect& screen, int minWidth = 0, int minHeight = 0);

} // namespace pv
