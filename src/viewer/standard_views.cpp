/*
 * Turns a command-line word into a view and a view into turning angles; the two lookups share just
 * the enum, so a new view needs an entry in both.
 */
#include "standard_views.h"

#include <array>
#include <utility>

namespace pv {

namespace {

// The isometric tilt: about X by -atan(sqrt 2) (-54.7356103...), after -45 about Z. The
// float nearest to it; the other angles are exact.
constexpr float kIsometricTilt = -54.7356103172453f;

} // namespace

TVec3 StandardViewRotation(TStandardView view) {
    switch (view) {
    case TStandardView::Front:
        return {-90, 0, 0};
    case TStandardView::Back:
        return {-90, 0, 180};
    case TStandardView::Right:
        // The turn about Z comes first: (x, y, z) becomes (y, -x, z), then -90 about X makes it
        // (y, z, x), so Y runs right and Z up.
        return {-90, 0, -90};
    case TStandardView::Left:
        return {-90, 0, 90};
    case TStandardView::Top:
        return {0, 0, 0};
    case TStandardView::Bottom:
        return {180, 0, 0};
    case TStandardView::Isometric:
        return {kIsometricTilt, 0, -45};
    }
    return {};
}

std::optional<TStandardView> StandardViewNamed(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, TStandardView>, 7> kNames = {{
        {"front", TStandardView::Front},
        {"back", TStandardView::Back},
        {"right", TStandardView::Right},
        {"left", TStandardView::Left},
        {"top", TStandardView::Top},
        {"bottom", TStandardView::Bottom},
        {"iso", TStandardView::Isometric},
    }};
    // The match is exact and case-sensitive: "Iso" or "isometric" gives nullopt.
    for (const auto& [text, view] : kNames)
        if (text == name) return view;
    return std::nullopt;
}

} // namespace pv
