// `polyvane --info FILE`: loads a model as the viewer's opening does and describes it.
#pragma once

#include "drawing_layers.h"
#include "dxf/mesh_stats.h"
#include "mesh/mesh.h"
#include "model_load.h"

#include <optional>
#include <string>
#include <vector>

namespace pv {

struct ModelInfo {
    std::string File;
    std::size_t Faces = 0;
    std::size_t Points = 0;
    std::optional<TVec3> BoxMin, BoxMax; ///< empty when there are no points
    std::string Digest;                  ///< lower-case hex SHA-256, see ModelDigest
    /// The exact message of a failed opening: the reader's own, "Out of memory", the text of
    /// any other exception, or "Unknown error".
    std::optional<std::string> Error;
    double ReadSeconds = 0, NormalsSeconds = 0, CentreSeconds = 0;
    bool AllMeshes = false; ///< read for all mesh entities
    TMeshStats Stats;       ///< what the reading of all mesh entities found
    /// Read with the drawing's colours: the layers that hold faces and the number of
    /// distinct face colours ("layers", "colours").
    bool DrawingColours = false;
    std::vector<TLayerFaces> Layers;
    std::size_t Colours = 0;
    /// A remark on what was read, for "note": the hint of a binary file that the 3DFACE
    /// reading leaves empty. Empty: no remark.
    std::string Note;
};

/// Opens `file` as the viewer does (LoadModel, with `settings`), stopping at the first
/// error, and describes the entity as it then stands. Every failure of the opening, the
/// reader's or any other (an allocation, a thread that cannot start), ends up in Error.
ModelInfo LoadModelInfo(const std::string& file, const TOpenSettings& settings);
/// The same with default settings, and the reading of all mesh entities when `allMeshes`.
ModelInfo LoadModelInfo(const std::string& file, bool allMeshes = false);

/// SHA-256 over little-endian float32 values: for each face in order, the x, y, z of the
/// points of its vertices in order; then, for each face in order, the normal of its first
/// vertex.
std::string ModelDigest(const Tentity& entity);

/// One JSON object on one line: "file", "faces", "points", "bbox_min", "bbox_max", "digest",
/// "error", "note" when there is one, with the reading of all mesh entities "reading" ("all"),
/// "faces_from" (triangles by source: "3DFACE", "polyface", "polygon mesh", "MESH", and the part of
/// them "through INSERT") and "skipped" (records that gave no face, by entity type and by reason),
/// with the drawing's colours "layers" (those that hold faces: "name", "faces", "colour" as
/// [r, g, b], "on" as the drawing says) and "colours" (distinct face colours), then the
/// seconds of the steps.
std::string InfoJson(const ModelInfo& info);

} // namespace pv
