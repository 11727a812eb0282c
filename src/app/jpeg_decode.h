// Decodes JPEG data with libjpeg into 8-bit RGB rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace pv {

/// A decoded picture: `Height` rows of `Width` RGB triples, top row first.
struct TJpegPicture {
    int Width = 0;
    int Height = 0;
    int SourceComponents = 0; ///< colour components stored in the JPEG data
    bool Progressive = false; ///< false for baseline (sequential) data
    std::vector<std::uint8_t> Pixels;
};

/// JPEG data that libjpeg cannot decode; the message is libjpeg's.
class JpegError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Decodes `size` bytes of JPEG data. Throws JpegError.
TJpegPicture DecodeJpeg(const unsigned char* data, std::size_t size);

} // namespace pv
