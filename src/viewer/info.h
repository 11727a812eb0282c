// `polyvane --info FILE`: loads a model as the viewer's opening does and describes it.
#pragma once

#include "mesh/mesh.h"

#include <optional>
#include <string>

namespace pv {

struct ModelInfo {
    std::string File;
    std::size_t Faces = 0;
    std::size_t Points = 0;
    std::optional<TVec3> BoxMin, BoxMax; ///< empty when there are no points
    std::string Digest;                  ///< lower-case hex SHA-256, see ModelDigest
    std::optional<std::string> Error;    ///< the exact message of a failed opening
    double ReadSeconds = 0, NormalsSeconds = 0, CentreSeconds = 0;
};

/// Opens `file` into a new entity of colour 120, 170, 210, computes normals and centres it,
/// stopping at the first error, and describes the entity as it then stands.
ModelInfo LoadModelInfo(const std::string& file);

/// SHA-256 over little-endian float32 values: for each face in order, the x, y, z of the
/// points of its vertices in order; then, for each face in order, the normal of its first
/// vertex.
std::string ModelDigest(const Tentity& entity);

/// One JSON object on one line.
std::string InfoJson(const ModelInfo& info);

} // namespace pv
