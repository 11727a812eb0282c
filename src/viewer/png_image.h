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

/// An RGBA picture (alpha not premultiplied), rows from top to bottom, four bytes a pixel.
struct TRgbaImage {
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

/// The bytes of an 8-bit RGBA PNG file of `image`. Throws ImageFileError "Cannot encode a
/// picture" for an image whose size does not match its pixels.
std::vector<std::uint8_t> EncodePng(const TRgbaImage& image);

/// Reads any PNG as 8-bit RGB; a picture with alpha is composed on black. Throws
/// ImageFileError.
TRgbImage ReadPng(const std::string& fileName);

} // namespace pv
