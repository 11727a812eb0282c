// A small ray caster for the About picture: a red cube, a green cone and a blue sphere, lit
// by one directional light, seen in perspective. Supersampled for smooth edges.
#pragma once

#include <cstdint>
#include <vector>

namespace about {

/// Straight (not premultiplied) RGBA rows, top row first.
struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgba;
};

/// Renders the three solids into width x height pixels with `samples` x `samples` rays per
/// pixel. Pixels that no solid covers are transparent; edges get partial coverage.
Picture RenderSolids(int width, int height, int samples);

/// Puts a picture on an opaque white ground (RGB rows).
std::vector<std::uint8_t> OnWhite(const Picture& picture);

} // namespace about
