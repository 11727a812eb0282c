#include "pointing.h"

#include "mesh/shown_points.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pv {

TDrawingPoint InDrawing(const Tentity& entity, double x, double y, double z) {
    return {x + static_cast<double>(entity.Centre.x), y + static_cast<double>(entity.Centre.y),
            z + static_cast<double>(entity.Centre.z)};
}

namespace {

/// The window coordinates of the centre of view pixel (x, y).
void PixelCentre(const TDepthSample& sample, std::int32_t x, std::int32_t y, double& wx,
                 double& wy) {
    wx = sample.Viewport[0] + x + 0.5;
    wy = sample.Viewport[1] + sample.Viewport[3] - y - 0.5;
}

/// A point at window depth `depth` is hidden by the surface about its pixel, whose depths
/// run from `low` to `high` (high below 0: nothing drawn there), when it lies behind the
/// farthest of them by more than their spread: a point of that surface itself lies within
/// it, the surface sloping over the pixels about the point.
bool IsVisible(double depth, float high, float low) {
    if (high < 0) return true;
    return depth <= double{high} + (double{high} - low) + 1e-5;
}

} // namespace

std::optional<TModelPoint> SurfacePointAt(const Tentity& entity, const TDepthSample& sample,
                                          std::int32_t x, std::int32_t y) {
    const std::optional<float> depth = sample.DepthAt(x, y);
    if (!depth || !(*depth < 1.0f)) return std::nullopt;
    double wx = 0, wy = 0;
    PixelCentre(sample, x, y, wx, wy);
    double ox = 0, oy = 0, oz = 0;
    if (gluUnProject(wx, wy, *depth, sample.ModelView.data(), sample.Projection.data(),
                     sample.Viewport.data(), &ox, &oy, &oz) != GL_TRUE)
        return std::nullopt;
    return TModelPoint{{static_cast<float>(ox), static_cast<float>(oy), static_cast<float>(oz)},
                       InDrawing(entity, ox, oy, oz)};
}

std::optional<TModelPoint> SnapPointAt(const Tentity& entity, const TDepthSample& sample,
                                       std::int32_t x, std::int32_t y, double reach) {
    if (!sample.Read) return std::nullopt;
    // Clip coordinates: projection times model-view, column-major.
    std::array<double, 16> m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                m[c * 4 + r] += sample.Projection[k * 4 + r] * sample.ModelView[c * 4 + k];
    const auto& vp = sample.Viewport;
    double cx = 0, cy = 0;
    PixelCentre(sample, x, y, cx, cy);

    const Tpoint* best = nullptr;
    double bestDistance = reach * reach;
    // The points of the faces shown only.
    TShownPointWalk walk(entity);
    for (const Tpoint& p : entity.Points) {
        if (walk.LeftOut()) continue;
        const double px = p.x, py = p.y, pz = p.z;
        const double w = m[3] * px + m[7] * py + m[11] * pz + m[15];
        if (!(w > 0)) continue;
        const double nx = (m[0] * px + m[4] * py + m[8] * pz + m[12]) / w;
        const double ny = (m[1] * px + m[5] * py + m[9] * pz + m[13]) / w;
        const double wx = vp[0] + (nx + 1) / 2 * vp[2], wy = vp[1] + (ny + 1) / 2 * vp[3];
        const double distance = (wx - cx) * (wx - cx) + (wy - cy) * (wy - cy);
        if (!(distance <= bestDistance) || (best != nullptr && distance == bestDistance)) continue;
        const double nz = (m[2] * px + m[6] * py + m[10] * pz + m[14]) / w;
        if (!(nz >= -1 && nz <= 1)) continue;
        // The pixel it falls in, and the surface the frame drew about it.
        const auto column = static_cast<std::int32_t>(std::floor(wx - vp[0]));
        const auto row = static_cast<std::int32_t>(vp[3] - 1 - std::floor(wy - vp[1]));
        bool inSample = false;
        float high = -1, low = 2;
        for (std::int32_t dy = -1; dy <= 1; ++dy)
            for (std::int32_t dx = -1; dx <= 1; ++dx)
                if (const auto d = sample.DepthAt(column + dx, row + dy)) {
                    inSample = true;
                    if (!(*d < 1.0f)) continue; // nothing drawn there
                    high = std::max(high, *d);
                    low = std::min(low, *d);
                }
        if (!inSample) continue;
        const double depth = (nz + 1) / 2;
        if (!IsVisible(depth, high, low)) continue;
        best = &p;
        bestDistance = distance;
    }
    if (best == nullptr) return std::nullopt;
    return TModelPoint{{best->x, best->y, best->z}, InDrawing(entity, best->x, best->y, best->z)};
}

std::optional<TModelPoint> PickAt(const Tentity& entity, const TDepthSample& sample, std::int32_t x,
                                  std::int32_t y) {
    if (auto snapped = SnapPointAt(entity, sample, x, y)) return snapped;
    return SurfacePointAt(entity, sample, x, y);
}

std::string Decimal3(double v) {
    if (std::round(v * 1000) == 0) v = 0; // no "-0.000"
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

std::string CoordinateText(const TDrawingPoint& p) {
    std::string text = "x ";
    text += Decimal3(p.X);
    text += "  y ";
    text += Decimal3(p.Y);
    text += "  z ";
    text += Decimal3(p.Z);
    return text;
}

} // namespace pv
