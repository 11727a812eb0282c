// The reference drawing of an entity: every face as its own GL_POLYGON in immediate mode,
// three calls per corner. The drawing that ships must give the very same pixels; the frame
// tests and the frame benchmark hold the two side by side.
#pragma once

#include "mesh/mesh.h"

namespace pv::test {

/// Matrix, polygon mode and faces exactly as one glBegin/glEnd per face sends them; a view
/// scale other than 1 is applied after the rotations, with GL_NORMALIZE on while the faces
/// are sent.
void DrawImmediate(const Tentity& entity);

} // namespace pv::test
