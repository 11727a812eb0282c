// Face normals and centring. Arithmetic runs in long double; every value that is stored goes
// through Store(), which rounds to float and reports an overflow of a finite computation.
#include "base/errors.h"
#include "mesh.h"

#include <cmath>

namespace pv {

namespace {

using ld = long double;

// Faces or points between looks at a request to stop.
constexpr std::size_t kLookEvery = 1 << 16;

float Store(ld value) {
    const float stored = static_cast<float>(value);
    if (std::isinf(stored) && std::isfinite(value)) throw FloatOverflow();
    return stored;
}

} // namespace

TVec3 tface::ComputeNormal(std::int32_t i0, std::int32_t i1, std::int32_t i2) {
    const Tpoint& p0 = *Vertices.at(i0).Point;
    const Tpoint& p1 = *Vertices.at(i1).Point;
    const Tpoint& p2 = *Vertices.at(i2).Point;

    const float ax = Store(ld(p0.x) - p1.x), ay = Store(ld(p0.y) - p1.y),
                az = Store(ld(p0.z) - p1.z);
    const float bx = Store(ld(p1.x) - p2.x), by = Store(ld(p1.y) - p2.y),
                bz = Store(ld(p1.z) - p2.z);

    TVec3 n;
    n.x = Store(ld(ay) * bz - ld(az) * by);
    n.y = Store(ld(az) * bx - ld(ax) * bz);
    n.z = Store(ld(ax) * by - ld(ay) * bx);

    float len = Store(std::sqrt(ld(n.x) * n.x + ld(n.y) * n.y + ld(n.z) * n.z));
    if (len == 0) len = 1;
    n.x = Store(ld(n.x) / len);
    n.y = Store(ld(n.y) / len);
    n.z = Store(ld(n.z) / len);
    return n;
}

void Tentity::ComputeNormals() {
    ComputeNormals(nullptr);
}

void Tentity::ComputeNormals(const TReadProgress* progress) {
    Touch();
    std::size_t done = 0;
    for (tface& f : Faces) {
        if (progress != nullptr && done++ % kLookEvery == 0) progress->CheckCancel();
        const TVec3 n = f.ComputeNormal(0, 1, 2);
        for (std::size_t i = 0; i < f.Vertices.size(); ++i)
            f.Vertices[i].Normal = n;
    }
}

TVec3 Tentity::CentreOnOrigin() {
    return CentreOnOrigin(nullptr);
}

TVec3 Tentity::CentreOnOrigin(const TReadProgress* progress) {
    float lo[3] = {1e8f, 1e8f, 1e8f};
    float hi[3] = {-1e8f, -1e8f, -1e8f};
    std::size_t done = 0;
    for (const Tpoint& p : Points) {
        if (progress != nullptr && done++ % kLookEvery == 0) progress->CheckCancel();
        const float c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            if (c[a] < lo[a]) lo[a] = c[a];
            if (c[a] > hi[a]) hi[a] = c[a];
        }
    }
    float centre[3];
    for (int a = 0; a < 3; ++a)
        centre[a] = Store(ld(lo[a]) + (ld(hi[a]) - lo[a]) / 2);
    Centre = {Store(ld(Centre.x) + centre[0]), Store(ld(Centre.y) + centre[1]),
              Store(ld(Centre.z) + centre[2])};
    // Once points move, the point search must learn of it, however the moving ends.
    struct TMoved {
        Tentity& Entity;
        ~TMoved() { Entity.PointsMoved(); }
    } moved{*this};
    done = 0;
    for (Tpoint& p : Points) {
        if (progress != nullptr && done++ % kLookEvery == 0) progress->CheckCancel();
        p.x = Store(ld(p.x) - centre[0]);
        p.y = Store(ld(p.y) - centre[1]);
        p.z = Store(ld(p.z) - centre[2]);
    }
    return {centre[0], centre[1], centre[2]};
}

} // namespace pv
