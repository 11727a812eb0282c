// The model the frame benchmarks draw (needs tests/scene/test_models).
#pragma once

#include "mesh/mesh.h"
#include "test_models.h"

namespace pv::bench {

/// A torus of about the same size on screen whatever its triangle count, every corner
/// farther than 0.01 from its neighbours, tilted so that the hole and both sides show.
inline void BuildBenchTorus(Tentity& e, int triangles) {
    e.SetColour(120, 170, 210);
    const int tubes = triangles <= 10000 ? 40 : triangles <= 100000 ? 125 : 400;
    test::BuildTorus(e, triangles / 2 / tubes, tubes, 2.75f, 0.7f);
    e.CentreOnOrigin();
    e.SetPosition(0, 0, -10);
    e.Rotation = {-55, 0, 20};
}

} // namespace pv::bench
