/*
 * Builds the models that the scene tests draw, by appending faces to the Tentity passed in; faces
 * already there stay. Closed shapes and the far patch give their corners a placeholder normal and
 * finish with ComputeNormals. The flat grids skip that step, because their deliberately tilted or
 * random normals would be lost. Random parts draw from a generator with a fixed or given seed, so
 * a model can be built again identically, provided the order of the draws is kept.
 */
#include "test_models.h"

#include <algorithm>
#include <array>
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
    // The remainders make the last ring and tube wrap to the first. With 4 rings, i = 4 is
    // computed as i = 0, so the seam gets exactly the same floats and the torus closes without a
    // gap.
    auto at = [&](int i, int j) {
        const double u = 2 * std::numbers::pi * (i % rings) / rings;
        const double v = 2 * std::numbers::pi * (j % tubes) / tubes;
        const double r = ringRadius + tubeRadius * std::cos(v);
        return TVec3{static_cast<float>(r * std::cos(u)), static_cast<float>(r * std::sin(u)),
                     static_cast<float>(tubeRadius * std::sin(v))};
    };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < tubes; ++j) {
            // Going from a to b follows the ring and from b to c the tube, which runs
            // counter-clockwise seen from outside. Swapping two corners would turn the face
            // inward, and culling would drop it.
            const TVec3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            AddFace(entity, {a, b, c}, {0, 0, 1});
            AddFace(entity, {a, c, d}, {0, 0, 1});
        }
    }
    entity.ComputeNormals();
}

void BuildCube(Tentity& entity, float half) {
    const float h = half;
    // Each side lists its corners counter-clockwise seen from outside; the split along the
    // diagonal 0-2 keeps that direction in both triangles.
    const TVec3 sides[6][4] = {{{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}},
                               {{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}},
                               {{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}},
                               {{-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}},
                               {{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}},
                               {{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}};
    for (const auto& s : sides) {
        AddFace(entity, {s[0], s[1], s[2]}, {0, 0, 1});
        AddFace(entity, {s[0], s[2], s[3]}, {0, 0, 1});
    }
    entity.ComputeNormals();
}

void BuildGrid(Tentity& entity, int cells) {
    const float dx = 6.0f / cells, dy = 4.0f / cells;
    for (int i = 0; i < cells; ++i) {
        for (int j = 0; j < cells; ++j) {
            // Computed from the index and not by adding dx repeatedly, so rounding errors do not
            // pile up across the grid.
            const float x = -3 + 6.0f * i / cells, y = -2 + 4.0f * j / cells;
            // The remainder runs from 0 to 8, so the tilt runs from -0.4 to 0.4. Cell (1, 0) gives
            // 7 and a tilt of 0.3; cell (2, 1) gives 17 % 9 = 8 and 0.4.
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
    // Each call draws a new normal, so a point shared by two triangles is lit differently in each.
    // Adding, removing or reordering calls changes all the normals that follow.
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

// Double precision for the intermediate steps; the corners are rounded to float only when they are
// stored.
struct TDouble3 {
    double x, y, z;
};

/// The model direction that turning about x by rx and then about y by ry (degrees) brings
/// to v: the inverse turns, in the opposite order.
TDouble3 Unturned(double rx, double ry, TDouble3 v) {
    const double a = -rx * std::numbers::pi / 180, b = -ry * std::numbers::pi / 180;
    // q takes back the turn about x, and the return line then takes back the one about y. For rx =
    // 90, ry = 0 and v = (0, 0, d) the result is (0, d, 0), which a turn of 90 degrees about x
    // brings back to v.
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
    // The axes u, v and w become x, y and z once the model is rotated, so at(s, t, r) ends up at
    // (s, t, distance + r). With a distance of 1000 and the entity at z = -1040, r = 25 lies at z
    // = -15.
    auto at = [&](double s, double t, double r) {
        return TVec3{static_cast<float>(centre.x + s * u.x + t * v.x + r * w.x),
                     static_cast<float>(centre.y + s * u.y + t * v.y + r * w.y),
                     static_cast<float>(centre.z + s * u.z + t * v.z + r * w.z)};
    };
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> spread(-25, 25), side(-3, 3), thin(-0.15, 0.15);
    for (int i = 0; i < count; ++i) {
        // The colour is set before the face is added, since a new face takes the entity's current
        // one. The casts keep the low 8 bits of each draw.
        entity.SetColour(static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                         static_cast<std::uint8_t>(rng()));
        const double s = spread(rng), t = spread(rng) * 0.7, r = spread(rng);
        const double ds = side(rng), dt = side(rng), dr = side(rng);
        // The third corner strays at most 0.15 per axis from the middle of the first two, so the
        // triangle's height stays below 0.26 however long its base is.
        const double ms = thin(rng), mt = thin(rng), mr = thin(rng);
        // The third corner lies close to the middle of the first two: nearly edge-on.
        AddFace(entity,
                {at(s, t, r), at(s + ds, t + dt, r + dr),
                 at(s + ds / 2 + ms, t + dt / 2 + mt, r + dr / 2 + mr)},
                {0, 0, 1});
    }
    entity.ComputeNormals();
}

void BuildLayeredGrid(Tentity& entity, const TGridLayout& layout) {
    const std::array<TRgb, 7> colours = {{{255, 60, 60},
                                          {60, 200, 60},
                                          {70, 70, 255},
                                          {240, 220, 40},
                                          {40, 220, 220},
                                          {230, 60, 230},
                                          {250, 250, 250}}};
    // Layers and quadrilaterals share this counter, and the eighth colour taken is the first
    // again. With QuadsAt = {0}, layer 0 takes the first colour and the quadrilateral the second.
    std::size_t nextColour = 0;
    const auto takeColour = [&] {
        const TRgb c = colours[nextColour++ % colours.size()];
        entity.SetColour(c.R, c.G, c.B);
    };
    struct TTriangle {
        std::array<TVec3, 3> Corners;
        TVec3 Normal;
    };
    const int n = layout.Cells;
    const float dx = 6.0f / n, dy = 4.0f / n;
    int sinceSliver = 0;
    const auto add = [&](const TTriangle& t) {
        const TRgb layerColour = entity.Colour;
        // A loop and not a single test, because each quadrilateral lengthens the list. With
        // QuadsAt = {5, 6}, the one placed at 5 makes the size 6, which matches again before the
        // triangle is added.
        while (std::find(layout.QuadsAt.begin(), layout.QuadsAt.end(), entity.Faces.size()) !=
               layout.QuadsAt.end()) {
            takeColour();
            AddFace(entity, {{-3, -2, 0}, {3, -2, 0}, {3, 2, 0}, {-3, 2, 0}}, {0.2f, 0.1f, 1});
        }
        // The quadrilaterals changed the entity's colour; without this the rest of the layer would
        // be drawn in theirs.
        entity.SetColour(layerColour.R, layerColour.G, layerColour.B);
        AddFace(entity, {t.Corners[0], t.Corners[1], t.Corners[2]}, t.Normal);
        // Only grid triangles are counted, and the count carries on from one layer to the next.
        // With 0 the first test fails and no sliver is made.
        if (layout.SliverEvery > 0 && ++sinceSliver == layout.SliverEvery) {
            sinceSliver = 0;
            const TVec3 a = t.Corners[0], b = t.Corners[1];
            // The third corner is the midpoint of the first two, so the triangle has no area.
            AddFace(entity, {a, b, {(a.x + b.x) / 2, (a.y + b.y) / 2, 0}}, t.Normal);
        }
    };
    for (int layer = 0; layer < layout.Layers; ++layer) {
        std::vector<TTriangle> faces;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const float x = -3 + 6.0f * i / n, y = -2 + 4.0f * j / n;
                const float tilt = 0.1f * ((i * 7 + j * 3) % 9) - 0.4f;
                faces.push_back({{{{x, y, 0}, {x + dx, y, 0}, {x + dx, y + dy, 0}}}, {tilt, 0, 1}});
                faces.push_back(
                    {{{{x, y, 0}, {x + dx, y + dy, 0}, {x, y + dy, 0}}}, {0, -tilt, 1}});
            }
        }
        if (layout.ShuffleSeed != 0) {
            // Adding the layer number gives each layer an order of its own: seed 5 shuffles layers
            // 0 and 1 with 5 and 6. The list holds one layer, so faces never move between layers.
            std::mt19937 rng(layout.ShuffleSeed + static_cast<unsigned>(layer));
            std::shuffle(faces.begin(), faces.end(), rng);
        }
        // Must come before the loop, because add reads the entity's colour as the layer's.
        takeColour();
        for (const TTriangle& t : faces)
            add(t);
    }
}

} // namespace pv::test
