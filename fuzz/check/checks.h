// The checks that the fuzz targets run on every input and that the regression test replays
// on every kept input. Each returns "" when all expectations hold, else one line per broken
// expectation. A crash or a sanitizer report is a failure of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pv::fuzz {

/// Reads `bytes` as a DXF text into a new entity (from memory, again through a source that
/// hands out small pieces and again on two threads), compares faces, points and the error
/// with a literal reading,
/// checks the links of the mesh, then runs ComputeNormals and CentreOnOrigin on it.
std::string CheckDxfReader(std::string_view bytes);

/// Reads `bytes` for all mesh entities (with low bounds on placements), from memory and
/// through a source that hands out small pieces: the same triangles, counts and error both
/// ways; every corner finite; the faces counted are the triangles handed on. Then into an
/// entity as the viewer reads, on one thread and on two: the same points, corners, counts
/// and error.
std::string CheckMeshReader(std::string_view bytes);

/// Takes `bytes` as one text: the integer conversion gives the reference value or the exact
/// conversion error; the coordinate conversion, whole or fed in pieces, gives the reference
/// value of the longest valid prefix or overflows exactly when that does.
std::string CheckTextConvert(std::string_view bytes);

/// `bytes` with control characters, backslashes and bytes above 126 escaped, cut after `max`.
std::string Escaped(std::string_view bytes, std::size_t max = 200);

} // namespace pv::fuzz
