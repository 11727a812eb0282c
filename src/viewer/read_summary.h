// The status-bar text that tells what an opening read from the file.
#pragma once

#include <cstddef>
#include <string>

namespace pv {

/// "<n> faces, <m> points read" (singular for one); when nothing was read from a complete
/// file, that it holds no 3DFACE entity in its ENTITIES section. `complete` is false when the
/// opening was broken off by an error.
std::string ReadSummary(std::size_t faces, std::size_t points, bool complete);

} // namespace pv
