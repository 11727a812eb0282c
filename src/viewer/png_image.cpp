#include "png_image.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace pv {

namespace {

std::string CannotWrite(const std::string& fileName) {
    return "Cannot write '" + fileName + "'";
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Frees what libpng holds for a picture it has begun to read; harmless once it has finished.
struct PngImageGuard {
    png_image image{};
    PngImageGuard() { image.version = PNG_IMAGE_VERSION; }
    ~PngImageGuard() { png_image_free(&image); }
    PngImageGuard(const PngImageGuard&) = delete;
    PngImageGuard& operator=(const PngImageGuard&) = delete;
};

// The largest side ReadPng accepts; keeps a hostile header from asking for gigabytes.
constexpr png_uint_32 kMaxSide = 1 << 15;

} // namespace

void WritePng(const std::string& fileName, const TRgbImage& image) {
    const auto w = static_cast<std::size_t>(image.Width);
    const auto h = static_cast<std::size_t>(image.Height);
    if (image.Width <= 0 || image.Height <= 0 || image.Pixels.size() != w * h * 3)
        throw ImageFileError(CannotWrite(fileName));
    PngImageGuard guard;
    guard.image.width = static_cast<png_uint_32>(image.Width);
    guard.image.height = static_cast<png_uint_32>(image.Height);
    guard.image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&guard.image, fileName.c_str(), 0, image.Pixels.data(),
                                static_cast<png_int_32>(w * 3), nullptr) == 0)
        throw ImageFileError(CannotWrite(fileName));
}

std::vector<std::uint8_t> EncodePng(const TRgbaImage& image) {
    const ImageFileError failed("Cannot encode a picture");
    const auto w = static_cast<std::size_t>(image.Width);
    const auto h = static_cast<std::size_t>(image.Height);
    if (image.Width <= 0 || image.Height <= 0 || image.Pixels.size() != w * h * 4) throw failed;
    PngImageGuard guard;
    guard.image.width = static_cast<png_uint_32>(image.Width);
    guard.image.height = static_cast<png_uint_32>(image.Height);
    guard.image.format = PNG_FORMAT_RGBA;
    const auto stride = static_cast<png_int_32>(w * 4);
    // The first call measures, the second writes.
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&guard.image, nullptr, &size, 0, image.Pixels.data(), stride,
                                  nullptr) == 0)
        throw failed;
    std::vector<std::uint8_t> bytes(size);
    if (png_image_write_to_memory(&guard.image, bytes.data(), &size, 0, image.Pixels.data(), stride,
                                  nullptr) == 0)
        throw failed;
    bytes.resize(size);
    return bytes;
}

TRgbImage ReadPng(const std::string& fileName) {
    // Opened here, so that a file that is missing is told from one that is no PNG.
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
    if (!file) throw ImageFileError("Cannot read '" + fileName + "'");
    const std::string notPng = "'" + fileName + "' is not a PNG picture this program can read";

    PngImageGuard guard;
    png_image& png = guard.image;
    if (png_image_begin_read_from_stdio(&png, file.get()) == 0 || png.width > kMaxSide ||
        png.height > kMaxSide)
        throw ImageFileError(notPng);
    png.format = PNG_FORMAT_RGB;
    TRgbImage image;
    image.Width = static_cast<int>(png.width);
    image.Height = static_cast<int>(png.height);
    image.Pixels.resize(PNG_IMAGE_SIZE(png)); // zero: the black that alpha is composed on
    if (png_image_finish_read(&png, nullptr, image.Pixels.data(), 0, nullptr) == 0)
        throw ImageFileError(notPng);
    return image;
}

} // namespace pv
