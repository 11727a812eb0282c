// PNG files of 8-bit RGB pictures, through libpng's simplified API.
#pragma once

#include "base/errors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pv {

/// An RGB picture, rows from top to bottom, three bytes a pixel.
struct TRgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;
};

/// A picture file that cannot be written or read: "Cannot write '<file>'",
/// "Cannot read '<file>'" or "'<file>' is not a PNG picture this program can read".
class ImageFileError : public PvError {
public:
    using PvError::PvError;
};

/// Writes `image` as an 8-bit RGB PNG. Throws ImageFileError.
void WritePng(const std::string& fileName, const TRgbImage& image);

/// Reads any PNG as 8-bit RGB; a picture with alpha is composed on black. Throws
/// ImageFileError.
TRgbImage ReadPng(const std::string& fileName);

} // namespace pv
