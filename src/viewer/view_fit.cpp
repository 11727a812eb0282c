#include "view_fit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace pv {

TBounds PointBounds(const Tentity& entity) {
    TBounds bounds;
    for (const Tpoint& p : entity.Points) {
        if (bounds.Empty) {
            bounds.Min = bounds.Max = {p.x, p.y, p.z};
            bounds.Empty = false;
            continue;
        }
        bounds.Min = {std::min(bounds.Min.x, p.x), std::min(bounds.Min.y, p.y),
                      std::min(bounds.Min.z, p.z)};
        bounds.Max = {std::max(bounds.Max.x, p.x), std::max(bounds.Max.y, p.y),
                      std::max(bounds.Max.z, p.z)};
    }
    return bounds;
}

TFit FitInView(const TBounds& bounds, float fieldOfViewY, int width, int height, float distance) {
    TFit fit;
    fit.Z = -distance;
    if (bounds.Empty) return fit;
    using L = long double;
    const L cx = (L(bounds.Min.x) + bounds.Max.x) / 2, cy = (L(bounds.Min.y) + bounds.Max.y) / 2,
            cz = (L(bounds.Min.z) + bounds.Max.z) / 2;
    const L dx = L(bounds.Max.x) - bounds.Min.x, dy = L(bounds.Max.y) - bounds.Min.y,
            dz = L(bounds.Max.z) - bounds.Min.z;
    const L radius =
        std::sqrt(cx * cx + cy * cy + cz * cz) + std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
    if (!(radius > 0) || !std::isfinite(radius)) return fit;

    const L halfY = L(fieldOfViewY) / 2 * std::numbers::pi_v<L> / 180;
    const L aspect = L(std::max(width, 1)) / L(std::max(height, 1));
    const L halfX = std::atan(std::tan(halfY) * aspect);
    const L half = std::min(halfY, halfX);
    const L scale = kFitFill * L(distance) * std::sin(half) / radius;
    fit.Scale = static_cast<float>(std::clamp<L>(scale, FLT_MIN, FLT_MAX));
    return fit;
}

} // namespace pv
