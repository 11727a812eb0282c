/*
 * Takes pictures through temporary files and checks the size, the pixels and the exact error
 * texts. The two tests that read pictures remove their file before comparing, so a failed
 * comparison leaves none behind. Pixels are packed RGB, three bytes each, row after row.
 */
#include "viewer/png_image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace pv {
namespace {

namespace fs = std::filesystem;

fs::path TempFile(const std::string& name) {
    // The process id keeps test processes running at the same time off each other's files.
    return fs::temp_directory_path() / ("polyvane-png-" + std::to_string(::getpid()) + name);
}

TRgbImage Gradient(int w, int h) {
    // No row padding: at 37 wide a row is 111 bytes, not a multiple of 4, so padding left in by
    // either direction would show.
    TRgbImage image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 3))};
    std::uint8_t* p = image.Pixels.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            *p++ = static_cast<std::uint8_t>(x * 7);
            *p++ = static_cast<std::uint8_t>(y * 13);
            *p++ = static_cast<std::uint8_t>((x + y) * 31);
        }
    return image;
}

TEST(Png, WhatIsWrittenReadsBack) {
    const fs::path file = TempFile("round.png");
    const TRgbImage image = Gradient(37, 11);
    WritePng(file.string(), image);
    const TRgbImage back = ReadPng(file.string());
    fs::remove(file);
    EXPECT_EQ(back.Width, 37);
    EXPECT_EQ(back.Height, 11);
    EXPECT_EQ(back.Pixels, image.Pixels);
}

// Pictures that other tools write may carry alpha; what is see-through reads as black.
TEST(Png, ReadsAlphaComposedOnBlack) {
    const fs::path file = TempFile("alpha.png");
    const std::uint8_t rgba[] = {10, 200, 30, 255, 10, 200, 30, 0};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = 2;
    png.height = 1;
    png.format = PNG_FORMAT_RGBA;
    ASSERT_NE(png_image_write_to_file(&png, file.c_str(), 0, rgba, 0, nullptr), 0);

    const TRgbImage image = ReadPng(file.string());
    fs::remove(file);
    ASSERT_EQ(image.Width, 2);
    ASSERT_EQ(image.Height, 1);
    // Alpha 255 keeps 10, 200, 30; alpha 0 turns the same colour into 0, 0, 0.
    EXPECT_EQ(image.Pixels, (std::vector<std::uint8_t>{10, 200, 30, 0, 0, 0}));
}

TEST(Png, FailuresCarryTheFileName) {
    const fs::path text = TempFile("text.png");
    const std::string name = text.string(); // not "text" + a temporary: GCC 12 -Wrestrict
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // read.
    std::ofstream(text) << "not a picture";
    auto message = [](auto&& f) -> std::string {
        try {
            f();
        } catch (const ImageFileError& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(message([&] { ReadPng(name); }),
              "'" + name + "' is not a PNG picture this program can read");
    fs::remove(text);
    // The same name again, now with no file behind it.
    EXPECT_EQ(message([&] { ReadPng(name); }), "Cannot read '" + name + "'");
    const std::string folder = fs::temp_directory_path().string();
    EXPECT_EQ(message([&] { WritePng(folder, Gradient(2, 2)); }), "Cannot write '" + folder + "'");
}

} // namespace
} // namespace pv
