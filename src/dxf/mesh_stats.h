// What the reading of all mesh entities found: the triangles it built, by the kind of
// entity they came from, and the records that gave none.
#pragma once

#include "drawing_style.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pv {

/// The kinds of entity that give faces.
enum class TFaceSource : std::uint8_t { Face3d, Polyface, PolygonMesh, Mesh };
inline constexpr int kFaceSources = 4;

/// The name of a source as the summaries give it: "3DFACE", "polyface", "polygon mesh",
/// "MESH".
const char* SourceName(TFaceSource source);

/// Why a record gave no face, besides its entity type.
inline constexpr const char* kEdgeRecord = "edge record";
inline constexpr const char* kIndexPastVertices = "index past the vertices";
inline constexpr const char* kMissingBlock = "missing block";
inline constexpr const char* kRecursiveInsert = "recursive INSERT";
inline constexpr const char* kNestingOver64 = "nesting over 64";
inline constexpr const char* kCellWithoutCorner = "cell without a corner";
inline constexpr const char* kPaperSpace = "paper space";

/// Entity types counted by name in Skipped, at most: the first this many that the reading
/// meets (in blocks or in model space); any later type counts under kOtherKinds. The
/// reasons above are always counted by name.
inline constexpr std::size_t kSkippedTypesByName = 64;
inline constexpr const char* kOtherKinds = "other kinds";

/// True for the reasons above (kEdgeRecord ... kPaperSpace).
bool IsSkipReason(const std::string& what);

struct TMeshStats {
    std::uint64_t Faces[kFaceSources] = {}; ///< triangles built, by TFaceSource
    std::uint64_t ThroughInsert = 0;        ///< the part of those built through block placements
    bool Binary = false;                    ///< the file is a binary DXF file
    /// Records that gave no face: by entity type ("3DSOLID") for entities this reading does
    /// not read (at most kSkippedTypesByName types, the rest under kOtherKinds), and by reason
    /// (kEdgeRecord, ...) for the parts of those it reads. Each record counts once as it
    /// stands in the file, however often its block is placed.
    std::map<std::string, std::uint64_t> Skipped;
    /// The drawing's layers, numbered as TFaceStyle::Layer numbers them: the LAYER table's
    /// entries in order, then the layers used but not in the table as they were met.
    std::vector<TLayerEntry> Layers;

    std::uint64_t TotalFaces() const {
        std::uint64_t n = 0;
        for (const std::uint64_t f : Faces)
            n += f;
        return n;
    }
};

/// True for the types whose geometry is ACIS data, which a mesh viewer cannot show.
bool IsAcisType(const std::string& type);

} // namespace pv
