// Writing a model's mesh to the files that 3-D printing and mesh tools read: binary STL,
// Wavefront OBJ and binary PLY, in the drawing's own coordinates. No Qt, no GL: the command
// line's --export and the window's export both call ExportMesh.
#pragma once

#include "mesh/mesh.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace pv {

enum class TMeshFormat {
    Stl, ///< binary STL: one facet of three corners and the face's normal per triangle
    Obj, ///< text: the shared points as `v`, one `vn` and one `f` per face
    Ply  ///< binary little-endian PLY: the shared points, one index list per face
};

/// The format that the suffix of `fileName` names: ".stl", ".obj" or ".ply", in any case.
std::optional<TMeshFormat> MeshFormatOf(const std::string& fileName);

struct TExportOptions {
    TMeshFormat Format = TMeshFormat::Stl;
    /// What the centring took away from every point (Tentity::Centre): it is added back,
    /// in long double, and the sum rounded once to float, so the file holds the drawing's
    /// coordinates.
    TVec3 Centre;
    /// Which faces are written, by their place in the entity's Faces; all when empty.
    std::function<bool(std::size_t face)> Keep;
    /// PLY only: each point's colour as the properties red, green and blue (one byte each).
    bool PointColours = false;
};

/// What an export wrote.
struct TExportCounts {
    std::size_t Faces = 0;  ///< faces of the file: facets of an STL file
    std::size_t Points = 0; ///< points of an OBJ or PLY file (those of the faces written)
};

/// Writes the faces of `entity` that options.Keep keeps, in their order, each with the
/// normal of its first vertex; a face of fewer than three corners is left out, and where a
/// format holds only triangles (STL; PLY beyond 255 corners) a face of more corners is
/// written as the fan of triangles from its first corner. Only the points that the faces
/// written use are written, in the order of the entity's Points. The file is written beside
/// `fileName` and renamed to it once complete (TReplacingFile). Throws FileWriteError ("Cannot
/// write '<file>': <reason>") and FloatOverflow (a point that the centre moves past the float
/// range); no file is left then.
TExportCounts ExportMesh(const Tentity& entity, const std::string& fileName,
                         const TExportOptions& options);

} // namespace pv
