// The standard palette of 256 colours that a DXF colour index (group 62) names.
#pragma once

#include <cstdint>

namespace pv {

/// The colour of palette index 1..255 as 0xRRGGBB (index 7, the foreground, as white); any
/// other index gives index 7's.
std::uint32_t PaletteColour(int index);

} // namespace pv
