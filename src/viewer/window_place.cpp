#include "window_place.h"

#include <algorithm>

namespace pv {

namespace {

// The start of a span of `length` moved the least distance into [from, from + room), or to
// `from` when it is longer than the room.
int Within(int start, int length, int from, int room) {
    if (length >= room) return from;
    return std::clamp(start, from, from + room - length);
}

} // namespace

TRect PlaceWithin(TRect window, const TRect& screen, int minWidth, int minHeight) {
    window.Width = std::max(std::min(window.Width, screen.Width), minWidth);
    window.Height = std::max(std::min(window.Height, screen.Height), minHeight);
    window.X = Within(window.X, window.Width, screen.X, screen.Width);
    window.Y = Within(window.Y, window.Height, screen.Y, screen.Height);
    return window;
}

} // namespace pv
