/*
 * Encodes rows of pixels held in memory and writes them to a file. The JPEG path hands rows one by
 * one to libjpeg, which writes to the open file as it goes. The PNG path builds the complete file
 * in memory, from filtered rows through compressed data to chunks, and opens the target only then,
 * so a compression failure leaves an existing file untouched. Rows run from top to bottom without
 * padding, and the vector must hold width x height x 3 bytes for JPEG, x 4 for PNG.
 */
#include "image_write.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <zlib.h>

namespace about {

namespace {

// unique_ptr calls this only for a non-null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Most significant byte first, as PNG requires: 88 becomes 0, 0, 0, 88.
void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(v >> shift));
}

// The length field counts the data alone, while the checksum covers type and data. An empty chunk
// such as IEND therefore still takes 12 bytes. `type` must have four characters.
void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutBig32(out, static_cast<std::uint32_t>(crc));
}

} // namespace

bool WriteJpeg(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb,
               int quality, std::string& error) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors); // default handler: prints and exits on an error
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.get());
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs the input colour space set above, and resets quality and sampling, so both are set
    // after it.
    jpeg_set_defaults(&info); // sequential Huffman coding: baseline
    jpeg_set_quality(&info, quality, TRUE);
    // The defaults would store colour at half resolution; factors of 1 for each component keep it
    // full, which sharp edges in a small picture need.
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, but compression only reads the row.
        // jpeg_write_scanlines advances next_scanline, which ends the loop.
        JSAMPROW row =
            const_cast<JSAMPROW>(rgb.data() + std::size_t(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t(height) * (width * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        const auto* row = rgba.data() + std::size_t(y) * width * 4;
        raw.insert(raw.end(), row, row + std::size_t(width) * 4);
    }
    // Goes in as the buffer's capacity, the worst case for this input, and comes back as the
    // length really used; hence the resize below.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
        Z_OK) {
        error = "zlib could not compress the picture";
        return false;
    }
    packed.resize(packedSize);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBig32(header, static_cast<std::uint32_t>(width));
    PutBig32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});

    File file(std::fopen(path.c_str(), "wb"));
    // If the open failed, the short-circuit keeps fwrite from being called with a null file.
    if (!file || std::fwrite(png.data(), 1, png.size(), file.get()) != png.size()) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace about
