// The reference drawing of an entity: every face as its own GL_POLYGON in immediate mode,
// three calls per corner. The drawing that ships must give the very same pixels; the frame
// tests and the frame benchmark hold the two side by side.
#pragma once

#include "mesh/mesh.h"

namespace pv::test {

/// Matrix, polygon mode and faces exactly as one glBegin/glEnd per face sends them.
void DrawImmediate(const Tentity& entity);

} // namespace pv::test
