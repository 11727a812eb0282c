// Writing a picture file so that it is either written whole or not at all.
#pragma once

#include "png_image.h"

#include <string>

namespace pv {

/// Writes `image` as PNG into a new file beside `fileName` and renames it to `fileName` once
/// it is complete, so a failed write leaves neither a half picture nor a changed old one.
/// The new file gets the permissions the process's umask gives. Throws ImageFileError
/// "Cannot write '<fileName>'"; the temporary file is gone then.
void WritePngReplacing(const std::string& fileName, const TRgbImage& image);

} // namespace pv
