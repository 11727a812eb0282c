// Fills an entity from DXF text: the faces that a reader finds become faces of the entity,
// built with NewFace and AddVertex, so corners share points as the model says.
#pragma once

#include "dxf/byte_source.h"
#include "dxf/read_progress.h"
#include "mesh.h"

#include <string_view>

namespace pv {

/// How many threads a reading uses. Both ways give the very same faces, points and errors.
enum class TReadThreads {
    Auto, ///< two for a source of 1 MiB and more, else one
    One,  ///< scanning and building by turns on the calling thread
    Two,  ///< the text scanned on a thread of its own, the faces built on the calling thread
};

struct TDxfReadOptions {
    /// Counts the bytes read and carries a request to stop (TCancelled); may be null.
    TReadProgress* Progress = nullptr;
    TReadThreads Threads = TReadThreads::Auto;
};

/// Appends the faces of the 3DFACEs of `source` to `entity` (which is not emptied), each
/// corner with the normal (0, 0, 1). Throws what Read3dFaces throws; faces built before an
/// error stay.
void ReadDxf(Tentity& entity, ByteSource& source, const TDxfReadOptions& options = {});

/// Empties `entity` and reads the DXF text `bytes`.
void ReadDxfString(Tentity& entity, std::string_view bytes);

} // namespace pv
