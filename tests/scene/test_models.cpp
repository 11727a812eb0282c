#include "test_models.h"

#include <cmath>
#include <numbers>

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

} // namespace pv::test
