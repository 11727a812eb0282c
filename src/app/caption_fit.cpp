/*
 * Widens controls to fit their captions and pushes their right-hand neighbours along, working on
 * plain rectangles without any widget. The vector is changed in place and keeps its order, so a
 * caller can match results by index.
 */
#include "caption_fit.h"

#include <algorithm>
#include <numeric>

namespace pv {

namespace {

int RightEdge(const std::vector<TPlacedControl>& controls) {
    int right = 0;
    for (const TPlacedControl& c : controls)
        right = std::max(right, c.X + c.Width);
    return right;
}

// Spans that only touch do not count: rows 0 to 9 and a control starting at 10 are separate.
bool ShareRows(const TPlacedControl& a, const TPlacedControl& b) {
    return a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

} // namespace

int GrowToCaptions(std::vector<TPlacedControl>& controls) {
    const int before = RightEdge(controls);
    // Left to right, so that a control has moved to its final place before it grows.
    std::vector<std::size_t> order(controls.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return controls[a].X < controls[b].X; });
    for (const std::size_t i : order) {
        TPlacedControl& grown = controls[i];
        const int growth = grown.Need - grown.Width;
        if (growth <= 0) continue;
        // Taken before the growth: a control at 10, 40 wide and needing 55, pushes one at 60 to
        // 75.
        const int oldRight = grown.X + grown.Width;
        grown.Width = grown.Need;
        for (TPlacedControl& other : controls)
            if (&other != &grown && other.X >= oldRight && ShareRows(other, grown))
                other.X += growth;
    }
    return std::max(0, RightEdge(controls) - before);
}

} // namespace pv
