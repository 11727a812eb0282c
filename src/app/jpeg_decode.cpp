/*
 * Turns JPEG bytes in memory into tightly packed RGB rows through libjpeg. DecodeJpeg takes the
 * library through its fixed order of header, start, scan lines and finish, while a guard object
 * owns the decoder's state. A libjpeg error leaves as a JpegError.
 */
#include "jpeg_decode.h"

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

namespace pv {

namespace {

// libjpeg must not return from error_exit. The library is C built with unwind tables, so the
// exception passes through its frames back to DecodeJpeg, whose guard object cleans up.
[[noreturn]] void ThrowJpegError(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    throw JpegError(message);
}

void IgnoreMessage(j_common_ptr, int) {}

// Not copyable, because info.err points at the errors member of the same object. That pointer is
// set before jpeg_create_decompress, which may already report an error through it.
struct DecompressGuard {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    DecompressGuard() {
        info.err = jpeg_std_error(&errors);
        errors.error_exit = ThrowJpegError;
        errors.emit_message = IgnoreMessage;
        jpeg_create_decompress(&info);
    }
    ~DecompressGuard() { jpeg_destroy_decompress(&info); }
    DecompressGuard(const DecompressGuard&) = delete;
    DecompressGuard& operator=(const DecompressGuard&) = delete;
};

} // namespace

TJpegPicture DecodeJpeg(const unsigned char* data, std::size_t size) {
    if (size == 0) throw JpegError("Empty JPEG data");
    DecompressGuard guard;
    jpeg_decompress_struct& info = guard.info;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // The output colour space has to be chosen between reading the header and starting.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);

    TJpegPicture image;
    image.Width = static_cast<int>(info.output_width);
    image.Height = static_cast<int>(info.output_height);
    image.SourceComponents = info.num_components;
    image.Progressive = info.progressive_mode != 0;
    // Rows have no padding: at width 5 the stride is 15, so row 2 starts at byte 30.
    const std::size_t stride = static_cast<std::size_t>(image.Width) * 3;
    image.Pixels.resize(stride * static_cast<std::size_t>(image.Height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.Pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return image;
}

} // namespace pv
