#include "viewer/png_image.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace pv {
namespace {

namespace fs = std::filesystem;

fs::path TempFile(const std::string& name) {
    return fs::temp_directory_path() / ("polyvane-png-" + std::to_string(::getpid()) + name);
}

TRgbImage Gradient(int w, int h) {
    TRgbImage image{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.Pixels.insert(image.Pixels.end(), {static_cast<std::uint8_t>(x * 7),
                                                     static_cast<std::uint8_t>(y * 13),
                                                     static_cast<std::uint8_t>((x + y) * 31)});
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

void PutU32(std::string& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out += static_cast<char>((v >> s) & 0xFF);
}

void PutChunk(std::string& out, const std::string& type, const std::string& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    PutU32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                 static_cast<uInt>(body.size()))));
}

// Pictures that other tools write use every row filter and may carry alpha.
TEST(Png, ReadsEveryRowFilterAndDropsAlpha) {
    const int w = 9, h = 5, bpp = 4;
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < w * h; ++i)
        rgba.insert(rgba.end(),
                    {static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(i * 11 + 3),
                     static_cast<std::uint8_t>(255 - i * 5), 128});
    auto px = [&](int row, int i) -> int { return row < 0 || i < 0 ? 0 : rgba[row * w * bpp + i]; };
    std::string raw;
    for (int row = 0; row < h; ++row) {
        const int filter = row; // 0 none, 1 sub, 2 up, 3 average, 4 Paeth
        raw += static_cast<char>(filter);
        for (int i = 0; i < w * bpp; ++i) {
            const int a = i >= bpp ? px(row, i - bpp) : 0, b = px(row - 1, i),
                      c = i >= bpp ? px(row - 1, i - bpp) : 0;
            int predict = 0;
            if (filter == 1) predict = a;
            if (filter == 2) predict = b;
            if (filter == 3) predict = (a + b) / 2;
            if (filter == 4) {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                          pc = std::abs(p - c);
                predict = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            raw += static_cast<char>((px(row, i) - predict) & 0xFF);
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size,
             reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
    packed.resize(size);
    std::string header;
    PutU32(header, w);
    PutU32(header, h);
    header += std::string("\x08\x06\x00\x00\x00", 5);
    std::string file = "\x89PNG\r\n\x1a\n";
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed.substr(0, 10)); // data split over two chunks
    PutChunk(file, "IDAT", packed.substr(10));
    PutChunk(file, "IEND", "");
    const fs::path path = TempFile("filters.png");
    std::ofstream(path, std::ios::binary) << file;

    const TRgbImage image = ReadPng(path.string());
    fs::remove(path);
    ASSERT_EQ(image.Pixels.size(), static_cast<std::size_t>(w * h * 3));
    for (int i = 0; i < w * h; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(image.Pixels[i * 3 + k], rgba[i * 4 + k]) << i;
}

TEST(Png, FailuresCarryTheFileName) {
    const fs::path text = TempFile("text.png");
    std::ofstream(text) << "not a picture";
    auto message = [](auto&& f) -> std::string {
        try {
            f();
        } catch (const ImageFileError& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(message([&] { ReadPng(text.string()); }),
              "'" + text.string() + "' is not a PNG picture this program can read");
    fs::remove(text);
    EXPECT_EQ(message([&] { ReadPng(text.string()); }), "Cannot read '" + text.string() + "'");
    const std::string folder = fs::temp_directory_path().string();
    EXPECT_EQ(message([&] { WritePng(folder, Gradient(2, 2)); }), "Cannot write '" + folder + "'");
}

} // namespace
} // namespace pv
