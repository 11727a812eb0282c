// The status-bar text that tells what an opening read from the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pv {

/// "<n> faces, <m> points read" (singular for one); when nothing was read from a complete
/// file, that it holds no 3DFACE entity in its ENTITIES section. `complete` is false when the
/// opening was broken off by an error.
/// `more` (LayerColourCounts) goes after the points: "<n> faces, <m> points, 5 layers read".
std::string ReadSummary(std::size_t faces, std::size_t points, bool complete,
                        std::string_view more = {});

/// ", 5 layers, 3 colours": the layers that hold faces and the distinct face colours, each
/// only when there are several; empty when neither is.
std::string LayerColourCounts(std::size_t layers, std::size_t colours);

} // namespace pv
