/*
 * Runs a mesh reading, condenses the result into a ReadOutcome and turns that into a string and
 * back. ReadAndPrepare records the error, counts, first corners and digest, then tries the
 * preparation steps if the reading raised no error. Encode and Decode must list the fields in the
 * same order, as the text carries no names.
 */
#include "read_outcome.h"

#include "base/errors.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <unordered_map>
#include <vector>

namespace pv::test {

namespace {

// "abc" becomes "3:abc" and an empty field "0:". The length in front lets a field hold colons or
// NUL bytes.
void Put(std::string& out, const std::string& field) {
    out += std::to_string(field.size());
    out += ':';
    out += field;
}

// Reads one field at `at` and moves `at` past it: in "3:abc0:" from 0, the colon is at 1, "abc" is
// returned and `at` becomes 5. The input must be well formed.
std::string Take(const std::string& in, std::size_t& at) {
    const std::size_t colon = in.find(':', at);
    const std::size_t n = std::stoull(in.substr(at, colon - at));
    at = colon + 1 + n;
    return in.substr(colon + 1, n);
}

// Mixes in the eight bytes lowest first by shifting, so the result does not depend on the
// machine's byte order.
std::uint64_t Fnv(std::uint64_t h, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        h ^= (value >> (8 * i)) & 0xFF;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

std::string ReadOutcome::Encode() const {
    std::string out;
    for (const std::string* s : {&Error, &ErrorTail, &PrepareError, &Shape})
        Put(out, *s);
    for (const std::uint64_t n : {ErrorLength, Faces, Points, BytesRead, Digest})
        Put(out, std::to_string(n));
    return out;
}

ReadOutcome ReadOutcome::Decode(const std::string& text) {
    ReadOutcome o;
    std::size_t at = 0;
    for (std::string* s : {&o.Error, &o.ErrorTail, &o.PrepareError, &o.Shape})
        *s = Take(text, at);
    for (std::uint64_t* n : {&o.ErrorLength, &o.Faces, &o.Points, &o.BytesRead, &o.Digest})
        *n = std::stoull(Take(text, at));
    return o;
}

// Hashes the bits of each float, so 0.0 and -0.0 give different digests, and the order of points
// and corners counts.
std::uint64_t MeshDigest(const float* xyz, std::size_t points, const std::size_t* corners,
                         std::size_t vertices) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < 3 * points; ++i)
        h = Fnv(h, std::bit_cast<std::uint32_t>(xyz[i]));
    for (std::size_t i = 0; i < vertices; ++i)
        h = Fnv(h, corners[i]);
    return h;
}

std::string ShowCorner(float x, float y, float z) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.9g %.9g %.9g)", static_cast<double>(x),
                  static_cast<double>(y), static_cast<double>(z));
    return buf;
}

ReadOutcome ReadAndPrepare(const std::function<void(Tentity&)>& read,
                           const std::function<std::uint64_t()>& bytesRead) {
    ReadOutcome o;
    Tentity e;
    e.SetColour(120, 170, 210);
    try {
        read(e);
    } catch (const PvError& x) {
        const std::string& shown = x.Message();
        o.ErrorLength = shown.size();
        o.Error = shown.substr(0, 4096);
        // A message of 5000 bytes gives its tail from 4800; one of 150 starts at 0, as the min
        // keeps the subtraction from wrapping.
        o.ErrorTail = shown.substr(shown.size() - std::min<std::size_t>(shown.size(), 200));
    }
    // Recorded after a failed reading too, so the counts then describe whatever part of the mesh
    // was filled.
    o.BytesRead = bytesRead();
    o.Faces = e.Faces.size();
    o.Points = e.Points.size();

    std::vector<float> xyz;
    std::unordered_map<const Tpoint*, std::size_t> index;
    // Vertices refer to points by address; numbering the points in list order gives indices that
    // are the same from run to run.
    for (const Tpoint& p : e.Points) {
        index.emplace(&p, index.size());
        xyz.insert(xyz.end(), {p.x, p.y, p.z});
    }
    std::vector<std::size_t> corners;
    for (const tface& f : e.Faces)
        for (std::size_t i = 0; i < f.Vertices.size(); ++i) {
            corners.push_back(index.at(f.Vertices[i].Point));
            // The limit counts corners: 12 are four triangles, or three faces of four corners.
            if (corners.size() <= 12) {
                const Tpoint& p = *f.Vertices[i].Point;
                o.Shape += ShowCorner(p.x, p.y, p.z);
            }
        }
    o.Digest = MeshDigest(xyz.data(), e.Points.size(), corners.data(), corners.size());

    // Shape and Digest are already taken, so they describe the mesh as read, whatever these steps
    // change.
    if (o.ErrorLength == 0) {
        try {
            e.ComputeNormals();
            e.CentreOnOrigin();
        } catch (const PvError& x) {
            o.PrepareError = x.Message();
        }
    }
    return o;
}

} // namespace pv::test
