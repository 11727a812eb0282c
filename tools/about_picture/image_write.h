// Writers for the generated pictures: baseline JPEG through libjpeg, RGBA PNG through zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace about {

/// Writes RGB rows as a baseline JPEG (sequential, Huffman, no chroma subsampling).
/// Returns false with a message in `error` when the file cannot be written.
bool WriteJpeg(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
               int quality, std::string& error);

/// Writes RGBA rows as an 8-bit PNG with alpha.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

} // namespace about
