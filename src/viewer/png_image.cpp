#include "png_image.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace pv {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

std::uint32_t GetU32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

void PutChunk(std::vector<std::uint8_t>& out, const char (&type)[5],
              const std::vector<std::uint8_t>& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<std::uint32_t>(crc));
}

std::string CannotWrite(const std::string& fileName) {
    return "Cannot write '" + fileName + "'";
}

std::string NotPng(const std::string& fileName) {
    return "'" + fileName + "' is not a PNG picture this program can read";
}

int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

} // namespace

void WritePng(const std::string& fileName, const TRgbImage& image) {
    const auto w = static_cast<std::size_t>(image.Width);
    const auto h = static_cast<std::size_t>(image.Height);
    if (image.Width <= 0 || image.Height <= 0 || image.Pixels.size() != w * h * 3)
        throw ImageFileError(CannotWrite(fileName));

    // Each row starts with filter type 0 (none).
    std::vector<std::uint8_t> raw;
    raw.reserve((w * 3 + 1) * h);
    for (std::size_t row = 0; row < h; ++row) {
        raw.push_back(0);
        const auto first = image.Pixels.begin() + static_cast<std::ptrdiff_t>(row * w * 3);
        raw.insert(raw.end(), first, first + static_cast<std::ptrdiff_t>(w * 3));
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK)
        throw ImageFileError(CannotWrite(fileName));
    packed.resize(packedSize);

    std::vector<std::uint8_t> header;
    PutU32(header, static_cast<std::uint32_t>(image.Width));
    PutU32(header, static_cast<std::uint32_t>(image.Height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, filters, no interlace

    std::vector<std::uint8_t> file(kSignature.begin(), kSignature.end());
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", {});

    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) throw ImageFileError(CannotWrite(fileName));
}

TRgbImage ReadPng(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw ImageFileError("Cannot read '" + fileName + "'");
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    if (file.size() < kSignature.size() ||
        !std::equal(kSignature.begin(), kSignature.end(), file.begin()))
        throw ImageFileError(NotPng(fileName));

    TRgbImage image;
    int channels = 0;
    std::vector<std::uint8_t> packed;
    for (std::size_t at = kSignature.size(); at + 12 <= file.size();) {
        const std::uint32_t length = GetU32(&file[at]);
        if (length > file.size() - at - 12) throw ImageFileError(NotPng(fileName));
        const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const std::uint8_t* data = &file[at + 8];
        if (type == "IHDR" && length >= 13) {
            image.Width = static_cast<int>(GetU32(data));
            image.Height = static_cast<int>(GetU32(data + 4));
            const std::uint8_t depth = data[8], colourType = data[9], interlace = data[12];
            if (depth != 8 || (colourType != 2 && colourType != 6) || interlace != 0 ||
                image.Width <= 0 || image.Height <= 0 || image.Width > 1 << 15 ||
                image.Height > 1 << 15)
                throw ImageFileError(NotPng(fileName));
            channels = colourType == 2 ? 3 : 4;
        } else if (type == "IDAT") {
            packed.insert(packed.end(), data, data + length);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    if (channels == 0) throw ImageFileError(NotPng(fileName));

    const auto w = static_cast<std::size_t>(image.Width);
    const auto h = static_cast<std::size_t>(image.Height);
    const std::size_t stride = w * static_cast<std::size_t>(channels);
    std::vector<std::uint8_t> raw((stride + 1) * h);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) !=
            Z_OK ||
        rawSize != raw.size())
        throw ImageFileError(NotPng(fileName));

    // Undo the row filters in place, then keep the colour channels.
    const auto bpp = static_cast<std::size_t>(channels);
    image.Pixels.resize(w * h * 3);
    std::vector<std::uint8_t> prev(stride, 0);
    for (std::size_t row = 0; row < h; ++row) {
        std::uint8_t* line = &raw[row * (stride + 1)];
        const std::uint8_t filter = line[0];
        std::uint8_t* cur = line + 1;
        for (std::size_t i = 0; i < stride; ++i) {
            const int a = i >= bpp ? cur[i - bpp] : 0;
            const int b = prev[i];
            const int c = i >= bpp ? prev[i - bpp] : 0;
            int add = 0;
            switch (filter) {
            case 0:
                add = 0;
                break;
            case 1:
                add = a;
                break;
            case 2:
                add = b;
                break;
            case 3:
                add = (a + b) / 2;
                break;
            case 4:
                add = Paeth(a, b, c);
                break;
            default:
                throw ImageFileError(NotPng(fileName));
            }
            cur[i] = static_cast<std::uint8_t>(cur[i] + add);
        }
        std::copy(cur, cur + stride, prev.begin());
        for (std::size_t x = 0; x < w; ++x)
            for (std::size_t k = 0; k < 3; ++k)
                image.Pixels[(row * w + x) * 3 + k] = cur[x * bpp + k];
    }
    return image;
}

} // namespace pv
