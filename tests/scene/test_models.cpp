#include "test_models.h"

#include <cmath>
#include <numbers>
#include <random>

namespace pv::test {

tface& AddFace(Tentity& entity, std::initializer_list<TVec3> corners, TVec3 normal) {
    tface& face = entity.NewFace();
    for (const TVec3& c : corners)
        face.AddVertex(c.x, c.y, c.z, normal.x, normal.y, normal.z);
    return face;
}

void BuildTorus(Tentity& entity, int rings, int tubes, float ringRadius, float tubeRadius) {
    auto at = [&](int i, int j) {
        const double u = 2 * std::numbers::pi * (i % rings) / rings;
        const double v = 2 * std::numbers::pi * (j % tubes) / tubes;
        const double r = ringRadius + tubeRadius * std::cos(v);
        return TVec3{static_cast<float>(r * std::cos(u)), static_cast<float>(r * std::sin(u)),
                     static_cast<float>(tubeRadius * std::sin(v))};
    };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < tubes; ++j) {
            const TVec3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            AddFace(entity, {a, b, c}, {0, 0, 1});
            AddFace(entity, {a, c, d}, {0, 0, 1});
        }
    }
    entity.ComputeNormals();
}

void BuildGrid(Tentity& entity, int cells) {
    const float dx = 6.0f / cells, dy = 4.0f / cells;
    for (int i = 0; i < cells; ++i) {
        for (int j = 0; j < cells; ++j) {
            const float x = -3 + 6.0f * i / cells, y = -2 + 4.0f * j / cells;
            const float tilt = 0.1f * ((i * 7 + j * 3) % 9) - 0.4f;
            AddFace(entity, {{x, y, 0}, {x + dx, y, 0}, {x + dx, y + dy, 0}}, {tilt, 0, 1});
            AddFace(entity, {{x, y, 0}, {x + dx, y + dy, 0}, {x, y + dy, 0}}, {0, -tilt, 1});
        }
    }
}

void BuildPatchwork(Tentity& entity, int cells, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(-1, 1);
    const float dx = 6.0f / cells, dy = 4.0f / cells;
    auto corner = [&](tface& face, float x, float y) {
        face.AddVertex(x, y, 0, unit(rng), unit(rng), unit(rng));
    };
    for (int i = 0; i < cells; ++i) {
        for (int j = 0; j < cells; ++j) {
            const float x = -3 + 6.0f * i / cells, y = -2 + 4.0f * j / cells;
            tface& lower = entity.NewFace();
            corner(lower, x, y);
            corner(lower, x + dx, y);
            corner(lower, x + dx, y + dy);
            tface& upper = entity.NewFace();
            corner(upper, x, y);
            corner(upper, x + dx, y + dy);
            corner(upper, x, y + dy);
        }
    }
}

namespace {

struct TDouble3 {
    double x, y, z;
};

/// The model direction that turning about x by rx and then about y by ry (degrees) brings
/// to v: the inverse turns, in the opposite order.
TDouble3 Unturned(double rx, double ry, TDouble3 v) {
    const double a = -rx * std::numbers::pi / 180, b = -ry * std::numbers::pi / 180;
    const TDouble3 q{v.x, v.y * std::cos(a) - v.z * std::sin(a),
                     v.y * std::sin(a) + v.z * std::cos(a)};
    return {q.x * std::cos(b) + q.z * std::sin(b), q.y, -q.x * std::sin(b) + q.z * std::cos(b)};
}

} // namespace

void BuildFarPatch(Tentity& entity, double distance, TVec3 rotation, int count) {
    const TDouble3 centre = Unturned(rotation.x, rotation.y, {0, 0, distance});
    const TDouble3 u = Unturned(rotation.x, rotation.y, {1, 0, 0});
    const TDouble3 v = Unturned(rotation.x, rotation.y, {0, 1, 0});
    const TDouble3 w = Unturned(rotation.x, rotation.y, {0, 0, 1});
    auto at = [&](double s, double t, double r) {
        return TVec3{static_cast<float>(centre.x + s * u.x + t * v.x + r * w.x),
                     static_cast<float>(centre.y + s * u.y + t * v.y + r * w.y),
                     static_cast<float>(centre.z + s * u.z + t * v.z + r * w.z)};
    };
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> spread(-25, 25), side(-3, 3), thin(-0.15, 0.15);
    for (int i = 0; i < count; ++i) {
        entity.SetColour(static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                         static_cast<std::uint8_t>(rng()));
        const double s = spread(rng), t = spread(rng) * 0.7, r = spread(rng);
        const double ds = side(rng), dt = side(rng), dr = side(rng);
        const double ms = thin(rng), mt = thin(rng), mr = thin(rng);
        // The third corner lies close to the middle of the first two: nearly edge-on.
        AddFace(entity,
                {at(s, t, r), at(s + ds, t + dt, r + dr),
                 at(s + ds / 2 + ms, t + dt / 2 + mt, r + dr / 2 + mr)},
                {0, 0, 1});
    }
    entity.ComputeNormals();
}

} // namespace pv::test
