// Room for captions in layouts placed by hand: where a control's caption needs more width
// than the layout gives it in the font in use, the control grows and the controls to its
// right in the same row move along by as much, so nothing overlaps.
#pragma once

#include <vector>

namespace pv {

/// A control placed by hand, and the width its caption needs (0: no caption).
struct TPlacedControl {
    int X = 0, Y = 0, Width = 0, Height = 0;
    int Need = 0;
};

/// Widens every control whose Need exceeds its Width to Need and moves the controls that lie
/// wholly to the right of its old right edge and share rows with it (their vertical spans
/// overlap) right by the same amount; a growth carries on through the row. Returns how far
/// the right edge of all the controls moved: the width their container has to grow by.
int GrowToCaptions(std::vector<TPlacedControl>& controls);

} // namespace pv
