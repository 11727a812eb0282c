// A slow, literal DXF 3DFACE reader for the fuzz checks: the text cut at the first Ctrl-Z
// and split into lines first, the point search a scan of every point in list order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pv::fuzz {

struct RefPoint {
    float x, y, z;
};

/// What the reader is expected to build from a text, and the error that ends it.
struct RefModel {
    std::vector<RefPoint> Points;     ///< in creation order
    std::vector<std::size_t> Corners; ///< point index of each vertex, three per face
    std::string Error;                ///< exact message, or "" when none
    std::size_t Faces() const { return Corners.size() / 3; }
};

/// Reads `bytes` as the reader does. Stops adding faces, and returns with `Error` set to
/// "too large", once more than `maxWork` point comparisons would be needed.
RefModel ReferenceRead(std::string_view bytes, std::size_t maxWork);

} // namespace pv::fuzz
