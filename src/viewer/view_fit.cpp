#include "view_fit.h"

#include "mesh/shown_points.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace pv {

TBounds PointBounds(const Tentity& entity) {
    TBounds bounds;
    TShownPointWalk walk(entity);
    for (const Tpoint& p : entity.Points) {
        if (walk.LeftOut()) continue;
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

namespace {

using L = long double;

/// Rx(a) Ry(b) Rz(c), row-major: the turn Tentity::Draw applies to the entity's points.
template <class T> std::array<T, 9> Turn(const TVec3& degrees) {
    const T k = std::numbers::pi_v<T> / 180;
    const T ca = std::cos(T(degrees.x) * k), sa = std::sin(T(degrees.x) * k);
    const T cb = std::cos(T(degrees.y) * k), sb = std::sin(T(degrees.y) * k);
    const T cc = std::cos(T(degrees.z) * k), sc = std::sin(T(degrees.z) * k);
    // Ry Rz first, then Rx on the left.
    const std::array<T, 9> yz = {cb * cc, -cb * sc, sb, sc, cc, 0, -sb * cc, sb * sc, cb};
    return {yz[0],
            yz[1],
            yz[2],
            ca * yz[3] - sa * yz[6],
            ca * yz[4] - sa * yz[7],
            ca * yz[5] - sa * yz[8],
            sa * yz[3] + ca * yz[6],
            sa * yz[4] + ca * yz[7],
            sa * yz[5] + ca * yz[8]};
}

template <class T> std::array<T, 3> Apply(const std::array<T, 9>& m, const Tpoint& p) {
    const T x = p.x, y = p.y, z = p.z;
    return {m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z,
            m[6] * x + m[7] * y + m[8] * z};
}

constexpr L kInfinity = std::numeric_limits<L>::infinity();

/// A turned point's projection at the fit's scale s, as a function of the offset p along each
/// axis: f(p) = Alpha + Beta p, with Beta = 1 / (t (d - s qz)), Alpha = s q Beta, t the tangent
/// of the half-opening on that axis.
struct TProjected {
    float Beta[2], Alpha[2];
};

/// The offset along `axis` (0: x, 1: y) that centres the perspective projection of `points`:
/// the p at which max f + min f = 0. Each f grows with p, so the sum does; it is found by
/// steps to the root of the two points that make the extremes (exact once they stay the
/// same), kept inside the bracket [low, high], which halves when a step would leave it.
double CentreInPerspective(const std::vector<TProjected>& points, int axis, double low,
                           double high) {
    const auto a = static_cast<std::size_t>(axis);
    double p = low + (high - low) / 2;
    for (int step = 0; step < 200; ++step) {
        double top = -std::numeric_limits<double>::infinity();
        double bottom = std::numeric_limits<double>::infinity();
        std::size_t topAt = 0, bottomAt = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double value = double{points[i].Alpha[a]} + double{points[i].Beta[a]} * p;
            if (value > top) {
                top = value;
                topAt = i;
            }
            if (value < bottom) {
                bottom = value;
                bottomAt = i;
            }
        }
        const double sum = top + bottom;
        if (sum == 0) return p;
        (sum < 0 ? low : high) = p;
        const TProjected& t = points[topAt];
        const TProjected& b = points[bottomAt];
        double next = -(double{t.Alpha[a]} + b.Alpha[a]) / (double{t.Beta[a]} + b.Beta[a]);
        if (!(next > low && next < high)) next = low + (high - low) / 2;
        if (next == p ||
            !(high - low > 1e-15 * std::max({std::fabs(low), std::fabs(high), 1e-300})))
            return p;
        p = next;
    }
    return p;
}

} // namespace

TFit FitInView(const Tentity& entity, const TProjectionShape& shape, float distance) {
    TFit fit;
    fit.Position = {0, 0, -distance};
    // The points of the faces shown only.
    if (entity.Points.empty() || TShownPointWalk(entity).NoneShown()) return fit;

    const auto turn = Turn<L>(entity.Rotation);
    const L d = distance;
    const L width = std::max(shape.Width, 1), height = std::max(shape.Height, 1);
    const L margin = kFitMargin * std::min(width, height);
    // Half the inset view, on the scale of normalised device coordinates.
    const L reachX = 1 - 2 * margin / width, reachY = 1 - 2 * margin / height;
    const L tanY = std::tan(L(shape.FieldOfView) / 2 * std::numbers::pi_v<L> / 180);
    const L tanX = tanY * shape.Aspect();
    const L kx = reachX * tanX, ky = reachY * tanY;

    // Perspective, a scale s keeps every point within the inset view, for some offset, exactly
    // when for every pair i, j: s (q_j - q_i + k (qz_i + qz_j)) <= 2 k d, on each axis. The
    // largest such s comes from the two largest of q + k qz and of -q + k qz.
    L highX = -kInfinity, lowX = kInfinity, highY = -kInfinity, lowY = kInfinity;
    L highZ = -kInfinity, lowZ = kInfinity;
    L pairX1 = -kInfinity, pairX2 = -kInfinity, pairY1 = -kInfinity, pairY2 = -kInfinity;
    TShownPointWalk walk(entity);
    for (const Tpoint& p : entity.Points) {
        if (walk.LeftOut()) continue;
        const auto q = Apply(turn, p);
        highX = std::max(highX, q[0]);
        lowX = std::min(lowX, q[0]);
        highY = std::max(highY, q[1]);
        lowY = std::min(lowY, q[1]);
        highZ = std::max(highZ, q[2]);
        lowZ = std::min(lowZ, q[2]);
        pairX1 = std::max(pairX1, q[0] + kx * q[2]);
        pairX2 = std::max(pairX2, -q[0] + kx * q[2]);
        pairY1 = std::max(pairY1, q[1] + ky * q[2]);
        pairY2 = std::max(pairY2, -q[1] + ky * q[2]);
    }

    L scale = kInfinity;
    const auto bound = [&scale](L limit, L extent) {
        if (extent > 0) scale = std::min(scale, limit / extent);
    };
    const bool onePlace = highX == lowX && highY == lowY && highZ == lowZ;
    if (!onePlace && shape.Perspective) {
        bound(2 * kx * d, pairX1 + pairX2);
        bound(2 * ky * d, pairY1 + pairY2);
        // In front of the near plane and before the far one, a hair inside each.
        const L inside = 1 - 0x1p-20L;
        bound((d - L(shape.NearPlane)) * inside, highZ);
        bound((L(shape.FarPlane) - d) * inside, -lowZ);
    } else if (!onePlace) {
        const L halfHeight = shape.HalfHeightAt(-distance);
        bound(2 * reachX * halfHeight * shape.Aspect(), highX - lowX);
        bound(2 * reachY * halfHeight, highY - lowY);
    }
    if (std::isfinite(scale) && scale > 0)
        fit.Scale = static_cast<float>(std::clamp<L>(scale, FLT_MIN, FLT_MAX));

    // Centred for the scale as stored, which is the one drawn.
    const L s = fit.Scale;
    L offsetX = -s * (highX + lowX) / 2, offsetY = -s * (highY + lowY) / 2;
    if (shape.Perspective && d - s * highZ > 0) {
        // The projections at this scale, once: the search goes over them a few times.
        const auto turnD = Turn<double>(entity.Rotation);
        const auto sd = static_cast<double>(s), dd = static_cast<double>(d);
        const double t[2] = {static_cast<double>(tanX), static_cast<double>(tanY)};
        std::vector<TProjected> points;
        points.reserve(entity.Points.size());
        TShownPointWalk walkAgain(entity);
        for (const Tpoint& point : entity.Points) {
            if (walkAgain.LeftOut()) continue;
            const auto q = Apply(turnD, point);
            TProjected& out = points.emplace_back();
            for (std::size_t a = 0; a < 2; ++a) {
                const double beta = 1 / (t[a] * (dd - sd * q[2]));
                out.Beta[a] = static_cast<float>(beta);
                out.Alpha[a] = static_cast<float>(sd * q[a] * beta);
            }
        }
        offsetX = CentreInPerspective(points, 0, static_cast<double>(-s * highX),
                                      static_cast<double>(-s * lowX));
        offsetY = CentreInPerspective(points, 1, static_cast<double>(-s * highY),
                                      static_cast<double>(-s * lowY));
    }
    fit.Position.x = static_cast<float>(offsetX);
    fit.Position.y = static_cast<float>(offsetY);
    return fit;
}

} // namespace pv
