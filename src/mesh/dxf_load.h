// Fills an entity from DXF text: the faces that a reader finds become faces of the entity,
// built with NewFace and AddVertex, so corners share points as the model says.
#pragma once

#include "dxf/blocks.h"
#include "dxf/byte_source.h"
#include "dxf/mesh_stats.h"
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
    /// Reads every mesh entity of model space (ReadAllMeshes) instead of the 3DFACEs after
    /// the ENTITIES line (Read3dFaces).
    bool AllMeshes = false;
    /// Receives what the reading of all mesh entities found; may be null.
    TMeshStats* Stats = nullptr;
    /// Receives whether the 3DFACE reading met a line reading ENTITIES; may be null.
    bool* EntitiesFound = nullptr;
    /// Receives whether the source is a binary DXF file, which the reading of all mesh
    /// entities reads and the 3DFACE reading leaves empty, without an error; may be null.
    bool* Binary = nullptr;
    /// Gives each face the colour the drawing gives it (drawing_style.h), index 7 drawn on
    /// `Background`; otherwise every face takes the entity's colour as it stands. Either way
    /// the faces' layers are kept (Tentity::Layers, FaceLayers).
    bool DrawingColours = false;
    TRgb Background{51, 153, 204};
    /// How large block placements may make the model (the reading of all mesh entities).
    TPlacementLimits Limits = {};
};

/// Appends the faces that the reading finds in `source` to `entity` (which is not
/// emptied), each corner with the normal (0, 0, 1), and their hidden edges to its
/// HiddenEdges (kept empty while no face hides an edge), and the layers of the faces
/// (Layers, FaceLayers) when the reading finds them. Throws what the reading throws;
/// faces built before an error stay.
void ReadDxf(Tentity& entity, ByteSource& source, const TDxfReadOptions& options = {});

/// Empties `entity` and reads the DXF text `bytes`.
void ReadDxfString(Tentity& entity, std::string_view bytes);

} // namespace pv
