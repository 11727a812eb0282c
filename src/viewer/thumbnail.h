// Thumbnails for file managers: a model drawn small, turned to show three of its sides, on a
// transparent background, without a display. A file manager runs the thumbnailer on every
// file of a folder, so it gives up on a file that is too large or takes too long, and it
// never leaves a part of a picture.
#pragma once

#include "base/errors.h"
#include "mesh/mesh.h"
#include "png_image.h"

#include <cstdint>
#include <string>

namespace pv {

/// The largest side of a thumbnail, in pixels.
inline constexpr int kMaxThumbnailSide = 4096;

struct TThumbnailOptions {
    std::string Input;  ///< the DXF model
    std::string Output; ///< the PNG file
    int Size = 128;     ///< pixels of each side, 1 to kMaxThumbnailSide
    /// Seconds after which the thumbnailer gives up, above 0.
    double TimeLimit = 5;
    /// The largest model file, in bytes, that is read.
    std::uint64_t MaxInput = 50'000'000;
};

/// A thumbnail that is not made: the model is too large, the time ran out, the picture
/// cannot be drawn.
class ThumbnailError : public PvError {
public:
    using PvError::PvError;
};

/// Opens `file` with the reading of all mesh entities (solid, the viewer's colours), turns it
/// in the isometric standard view, fits it into a square of `size` pixels and draws it off-screen
/// on a transparent background. Needs no display. Throws the reader's errors, FloatOverflow and
/// SnapshotError.
TRgbaImage RenderThumbnail(const std::string& file, int size);

/// Makes the thumbnail of options.Input in options.Output: RenderThumbnail and the PNG file,
/// in a process of its own (forked; the caller should have no other thread), with software
/// GL (Mesa's llvmpipe, so no GPU device is opened). The picture goes to a new file beside
/// options.Output, renamed into place once the process has ended well: a failure or a stop
/// leaves no file. When the time limit passes first, the process is ended (SIGKILL) and
/// ThumbnailError "Gave up after <S> seconds" thrown. Throws ThumbnailError "'<file>' is
/// larger than <N> bytes" for a model file past options.MaxInput (before reading, or when
/// the file grows while it is read), FileWriteError when the new file cannot be made or
/// renamed, and ThumbnailError with the message of any other failure of the work.
void WriteThumbnail(const TThumbnailOptions& options);

} // namespace pv
