// Helpers shared by the mesh tests: a plain list-order point search to compare the entity
// against, a checker of the links between faces, vertices and points, bit comparison of
// floats, and small builders of DXF text.
#pragma once

#include "mesh/mesh.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pv::test {

inline std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

/// Shows a float with every digit that matters and its bit pattern.
inline std::string Show(float f) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g [0x%08x]", static_cast<double>(f), Bits(f));
    return buf;
}

inline std::string Show(const TVec3& v) {
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict, wrongly) on "text" + a
    // temporary string.
    std::string out = "(";
    out += Show(v.x);
    out += ", ";
    out += Show(v.y);
    out += ", ";
    out += Show(v.z);
    out += ")";
    return out;
}

/// Equal bit for bit, so 0 and -0 differ.
inline ::testing::AssertionResult SameBits(float expected, float actual) {
    if (Bits(expected) == Bits(actual)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected " << Show(expected) << ", got " << Show(actual);
}

inline ::testing::AssertionResult SameBits(const TVec3& expected, const TVec3& actual) {
    if (Bits(expected.x) == Bits(actual.x) && Bits(expected.y) == Bits(actual.y) &&
        Bits(expected.z) == Bits(actual.z))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected " << Show(expected) << ", got " << Show(actual);
}

/// The squared distance test of the point search, in long double, summed x, y, z.
inline bool WithinTolerance(float px, float py, float pz, float x, float y, float z) {
    const long double dx = static_cast<long double>(px) - static_cast<long double>(x);
    const long double dy = static_cast<long double>(py) - static_cast<long double>(y);
    const long double dz = static_cast<long double>(pz) - static_cast<long double>(z);
    const long double d = dx * dx + dy * dy + dz * dz;
    return d < 0.0001L;
}

/// The first point of `Points` in list order within the tolerance: what FindPoint must return.
inline const Tpoint* ScanFind(const Tentity& e, float x, float y, float z) {
    for (const Tpoint& p : e.Points)
        if (WithinTolerance(p.x, p.y, p.z, x, y, z)) return &p;
    return nullptr;
}

/// Position of `p` in `e.Points`, or -1.
inline long PointIndexOf(const Tentity& e, const Tpoint* p) {
    long i = 0;
    for (const Tpoint& q : e.Points) {
        if (&q == p) return i;
        ++i;
    }
    return -1;
}

/// Checks every link of a built mesh: faces belong to the entity, vertices to their face,
/// each vertex's point is in the entity and lists the vertex among its users, users are
/// exactly the vertices that refer to the point, in linking order by construction, and
/// UseCount is their number modulo 256.
inline void ExpectMeshLinksHold(const Tentity& e) {
    std::map<const Tpoint*, std::vector<const Tvertex*>> usersOf;
    for (const Tpoint& p : e.Points)
        usersOf[&p];
    std::size_t fi = 0;
    for (const tface& f : e.Faces) {
        SCOPED_TRACE("face " + std::to_string(fi));
        EXPECT_EQ(f.Owner, &e);
        for (std::size_t vi = 0; vi < f.Vertices.size(); ++vi) {
            const Tvertex& v = f.Vertices[vi];
            EXPECT_EQ(v.Face, &f) << "vertex " << vi;
            ASSERT_NE(v.Point, nullptr) << "vertex " << vi;
            auto it = usersOf.find(v.Point);
            ASSERT_NE(it, usersOf.end()) << "vertex " << vi << " refers to a foreign point";
            it->second.push_back(&v);
        }
        ++fi;
    }
    std::size_t pi = 0;
    for (const Tpoint& p : e.Points) {
        SCOPED_TRACE("point " + std::to_string(pi));
        const auto& expected = usersOf[&p];
        EXPECT_FALSE(expected.empty()) << "a point without users";
        std::vector<const Tvertex*> actual;
        for (const Tvertex& v : p.Users)
            actual.push_back(&v);
        // Users are in linking order; faces are built one after the other, so linking order
        // is the order of faces and of vertices within them.
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(p.Users.size(), expected.size());
        EXPECT_EQ(p.UseCount, static_cast<std::uint8_t>(expected.size() % 256));
        ++pi;
    }
}

/// A face as the positions of its vertices' points, in vertex order.
using Corners = std::vector<TVec3>;

inline std::vector<Corners> FacePositions(const Tentity& e) {
    std::vector<Corners> out;
    for (const tface& f : e.Faces) {
        Corners c;
        for (std::size_t i = 0; i < f.Vertices.size(); ++i) {
            const Tpoint* p = f.Vertices[i].Point;
            c.push_back(p ? TVec3{p->x, p->y, p->z} : TVec3{});
        }
        out.push_back(c);
    }
    return out;
}

inline std::vector<TVec3> PointPositions(const Tentity& e) {
    std::vector<TVec3> out;
    for (const Tpoint& p : e.Points)
        out.push_back({p.x, p.y, p.z});
    return out;
}

inline std::string Show(const std::vector<TVec3>& vs) {
    std::string s = "[";
    for (const TVec3& v : vs)
        s += Show(v) + " ";
    return s + "]";
}

/// Lines joined, each followed by `eol`.
inline std::string Lines(std::initializer_list<std::string_view> lines,
                         std::string_view eol = "\r\n") {
    std::string s;
    for (std::string_view l : lines) {
        s += l;
        s += eol;
    }
    return s;
}

/// The group-code / value lines of one 3DFACE with four corners written as texts.
inline std::string Face3d(const std::string (&c)[4][3], std::string_view eol = "\r\n") {
    std::string s = Lines({"0", "3DFACE", "8", "0"}, eol);
    for (int k = 0; k < 4; ++k)
        for (int axis = 0; axis < 3; ++axis) {
            s += std::to_string((axis + 1) * 10 + k);
            s += eol;
            s += c[k][axis];
            s += eol;
        }
    return s;
}

inline std::string Num(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return buf;
}

/// A 3DFACE from four numeric corners.
inline std::string Face3d(const TVec3 (&c)[4], std::string_view eol = "\r\n") {
    std::string t[4][3];
    for (int k = 0; k < 4; ++k) {
        t[k][0] = Num(c[k].x);
        t[k][1] = Num(c[k].y);
        t[k][2] = Num(c[k].z);
    }
    return Face3d(t, eol);
}

/// The lines in front of the first entity: section start and "ENTITIES".
inline std::string EntitiesHead(std::string_view eol = "\r\n") {
    return Lines({"0", "SECTION", "2", "ENTITIES"}, eol);
}

/// The lines after the last entity: section end and file end.
inline std::string EntitiesTail(std::string_view eol = "\r\n") {
    return Lines({"0", "ENDSEC", "0", "EOF"}, eol);
}

} // namespace pv::test
