// Fills an entity from DXF text: the faces that a reader finds become faces of the entity,
// built with NewFace and AddVertex, so corners share points as the model says.
#pragma once

#include "dxf/byte_source.h"
#include "dxf/read_progress.h"
#include "mesh.h"

#include <string_view>

namespace pv {

/// Appends the faces of the 3DFACEs of `source` to `entity` (which is not emptied), each
/// corner with the normal (0, 0, 1). Throws what Read3dFaces throws; faces built before an
/// error stay. With `progress`, counts the bytes read and stops with TCancelled when asked.
void ReadDxf(Tentity& entity, ByteSource& source, TReadProgress* progress = nullptr);

/// Empties `entity` and reads the DXF text `bytes`.
void ReadDxfString(Tentity& entity, std::string_view bytes);

} // namespace pv
