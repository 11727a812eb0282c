// Models built in code for the scene tests and the frame benchmark.
#pragma once

#include "mesh/mesh.h"

#include <initializer_list>

namespace pv::test {

/// Appends one face with the given corners, every corner carrying `normal`.
tface& AddFace(Tentity& entity, std::initializer_list<TVec3> corners, TVec3 normal);

/// A closed torus around the z axis of rings x tubes quadrilateral cells, each split into two
/// counter-clockwise triangles seen from outside (2 * rings * tubes faces), with face normals.
/// Every corner lies farther than 0.01 from the others when the segments are no shorter.
void BuildTorus(Tentity& entity, int rings, int tubes, float ringRadius, float tubeRadius);

} // namespace pv::test
