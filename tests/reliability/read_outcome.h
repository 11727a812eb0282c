// What a reading produced, in a form that crosses from the isolated process to the test:
// the error, counts, bytes read and a digest of the mesh.
#pragma once

#include "mesh/mesh.h"

#include <cstdint>
#include <functional>
#include <string>

namespace pv::test {

struct ReadOutcome {
    std::string Error;             ///< message of the error that ended the reading, as shown
    std::string ErrorTail;         ///< its last 200 bytes
    std::uint64_t ErrorLength = 0; ///< its length as shown (a C string ends at a NUL)
    std::string PrepareError;      ///< message of ComputeNormals or CentreOnOrigin after it
    std::uint64_t Faces = 0, Points = 0, BytesRead = 0;
    std::string Shape;        ///< the corners of the first four faces, "(x y z)" each
    std::uint64_t Digest = 0; ///< of the point positions and each vertex's point index

    std::string Encode() const;
    static ReadOutcome Decode(const std::string& text);
};

/// Runs `read` on a new entity of the viewer's colour 120, 170, 210, then, as the viewer's
/// opening does when reading succeeds, ComputeNormals and CentreOnOrigin.
ReadOutcome ReadAndPrepare(const std::function<void(Tentity&)>& read,
                           const std::function<std::uint64_t()>& bytesRead);

/// Digest of a mesh given as point positions and the point index of every vertex.
std::uint64_t MeshDigest(const float* xyz, std::size_t points, const std::size_t* corners,
                         std::size_t vertices);

/// "(x y z)" with every digit that matters.
std::string ShowCorner(float x, float y, float z);

} // namespace pv::test
