// DXF snippets for the reader tests, written as the text a file holds: pairs of CR LF lines.
#pragma once

#include "dxf/face_sink.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace pv::test {

using TPair = std::pair<int, std::string>;

// Builds DXF text out of pieces that can be joined with plain +. Every piece ends up in Pairs,
// which puts the group code and the value on lines of their own and ends both with CR LF, so no
// separator is needed between pieces. The entity builders return bodies for Block or for the
// second argument of File, and Block texts go into its first. Pairs keeps the order given and
// allows repeated codes, which the mesh builders depend on.
inline std::string Pairs(std::initializer_list<TPair> pairs) {
    std::string text;
    for (const auto& [code, value] : pairs)
        text += std::to_string(code) + "\r\n" + value + "\r\n";
    return text;
}

inline std::string Section(const std::string& name, const std::string& body) {
    return Pairs({{0, "SECTION"}, {2, name}}) + body + Pairs({{0, "ENDSEC"}});
}

// Empty blocks leave out the whole BLOCKS section, while ENTITIES is written even when it is
// empty.
inline std::string File(const std::string& blocks, const std::string& entities) {
    return (blocks.empty() ? "" : Section("BLOCKS", blocks)) + Section("ENTITIES", entities) +
           Pairs({{0, "EOF"}});
}

// The base argument sets only the x of the base point; y and z stay 0.
inline std::string Block(const std::string& name, const std::string& body,
                         const std::string& base = "0") {
    return Pairs({{0, "BLOCK"}, {2, name}, {10, base}, {20, "0"}, {30, "0"}}) + body +
           Pairs({{0, "ENDBLK"}});
}

// std::to_string gives six decimals: 0.5 becomes "0.500000", and a size below 0.0000005 is written
// as zero, so test coordinates must survive that rounding.
inline std::string Num(float v) {
    std::string s = std::to_string(v);
    return s;
}

// A 3DFACE; with three corners the fourth is left out (it repeats the third).
inline std::string Face(std::vector<TCorner> c, std::initializer_list<TPair> extra = {}) {
    // The extra pairs come before the corners, straight after the layer.
    std::string text = Pairs({{0, "3DFACE"}, {8, "0"}}) + Pairs(extra);
    for (std::size_t k = 0; k < c.size(); ++k) {
        // The corner index shifts all three codes: the third corner, k = 2, is written under 12,
        // 22 and 32.
        const int n = static_cast<int>(k);
        text += Pairs({{10 + n, Num(c[k].x)}, {20 + n, Num(c[k].y)}, {30 + n, Num(c[k].z)}});
    }
    return text;
}

inline std::string Vertex(int flags, const TCorner& at) {
    return Pairs({{0, "VERTEX"},
                  {8, "0"},
                  {10, Num(at.x)},
                  {20, Num(at.y)},
                  {30, Num(at.z)},
                  {70, std::to_string(flags)}});
}

// Corners go out as given, sign included, under codes counting up from 71: {1, 2, -3} becomes 71 =
// 1, 72 = 2, 73 = -3. DXF counts these vertices from 1, and a negative number hides the edge that
// starts there.
inline std::string FaceRecord(std::vector<int> corners) {
    std::string text =
        Pairs({{0, "VERTEX"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "128"}});
    for (std::size_t k = 0; k < corners.size(); ++k)
        text += Pairs({{71 + static_cast<int>(k), std::to_string(corners[k])}});
    return text;
}

inline std::string Polyface(const std::vector<TCorner>& vertices,
                            const std::vector<std::vector<int>>& faces,
                            std::initializer_list<TPair> extra = {}) {
    std::string text = Pairs({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "64"}}) + Pairs(extra);
    // Vertices must precede the face records that refer to them by position. Both are VERTEX
    // entities; 192 has bits 128 and 64 set, a face record only 128.
    for (const TCorner& v : vertices)
        text += Vertex(192, v);
    for (const auto& f : faces)
        text += FaceRecord(f);
    return text + Pairs({{0, "SEQEND"}});
}

// The sizes m and n are written unchecked against the number of vertices, so a test can make them
// disagree.
inline std::string PolygonMesh(int flags, int m, int n, const std::vector<TCorner>& vertices) {
    std::string text = Pairs({{0, "POLYLINE"},
                              {8, "0"},
                              {66, "1"},
                              {70, std::to_string(flags)},
                              {71, std::to_string(m)},
                              {72, std::to_string(n)}});
    for (const TCorner& v : vertices)
        text += Vertex(64, v);
    return text + Pairs({{0, "SEQEND"}});
}

inline std::string Mesh(const std::vector<TCorner>& vertices, const std::vector<int>& faceList) {
    // Code 92 appears twice: the first, under AcDbEntity, is not the vertex count; the one after
    // AcDbSubDMesh is.
    std::string text = Pairs({{0, "MESH"},
                              {8, "0"},
                              {100, "AcDbEntity"},
                              {92, "1234"},
                              {100, "AcDbSubDMesh"},
                              {71, "2"},
                              {72, "0"},
                              {91, "0"},
                              {92, std::to_string(vertices.size())}});
    for (const TCorner& v : vertices)
        text += Pairs({{10, Num(v.x)}, {20, Num(v.y)}, {30, Num(v.z)}});
    // This is the length of the flat list, not the number of faces. Each face is its corner count
    // followed by zero-based indices, so one quad {4, 0, 1, 2, 3} writes 93 = 5.
    text += Pairs({{93, std::to_string(faceList.size())}});
    for (const int v : faceList)
        text += Pairs({{90, std::to_string(v)}});
    // Edges follow, with 90s of their own.
    return text + Pairs({{94, "1"}, {90, "0"}, {90, "1"}, {95, "0"}});
}

// The name must equal the one given to Block for the reference to resolve; further pairs follow
// it.
inline std::string Insert(const std::string& block, std::initializer_list<TPair> extra = {}) {
    return Pairs({{0, "INSERT"}, {8, "0"}, {2, block}}) + Pairs(extra);
}

// A block name such as "D12". Appended: GCC 12 at -O3 warns (-Wrestrict, wrongly) on
// "text" + a temporary string.
inline std::string Numbered(const char* prefix, int i) {
    std::string name = prefix;
    name += std::to_string(i);
    return name;
}

} // namespace pv::test
