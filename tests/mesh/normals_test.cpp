// Face normals and centring, checked bit for bit against the arithmetic worked out here in
// long double with every stored value rounded to float.
#include "base/errors.h"
#include "mesh/mesh.h"
#include "mesh_test_util.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace pv {
namespace {

using test::SameBits;

float Single(long double v) {
    return static_cast<float>(v);
}

/// The normal of P0, P1, P2 as the entity must work it out; empty when a stored value
/// overflows.
std::optional<TVec3> ReferenceNormal(const TVec3& p0, const TVec3& p1, const TVec3& p2) {
    using L = long double;
    const float a[3] = {Single(L(p0.x) - p1.x), Single(L(p0.y) - p1.y), Single(L(p0.z) - p1.z)};
    const float b[3] = {Single(L(p1.x) - p2.x), Single(L(p1.y) - p2.y), Single(L(p1.z) - p2.z)};
    for (float v : a)
        if (std::isinf(v)) return std::nullopt;
    for (float v : b)
        if (std::isinf(v)) return std::nullopt;
    float nx = Single(L(a[1]) * b[2] - L(a[2]) * b[1]);
    float ny = Single(L(a[2]) * b[0] - L(a[0]) * b[2]);
    float nz = Single(L(a[0]) * b[1] - L(a[1]) * b[0]);
    if (std::isinf(nx) || std::isinf(ny) || std::isinf(nz)) return std::nullopt;
    float len = Single(std::sqrt(L(nx) * nx + L(ny) * ny + L(nz) * nz));
    if (std::isinf(len)) return std::nullopt;
    if (len == 0) len = 1;
    nx = Single(L(nx) / len);
    ny = Single(L(ny) / len);
    nz = Single(L(nz) / len);
    return TVec3{nx, ny, nz};
}

/// The positions of the points after centring.
std::vector<TVec3> ReferenceCentred(std::vector<TVec3> pts) {
    using L = long double;
    float lo[3] = {1e8f, 1e8f, 1e8f}, hi[3] = {-1e8f, -1e8f, -1e8f};
    for (const TVec3& p : pts) {
        const float c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            if (c[a] < lo[a]) lo[a] = c[a];
            if (c[a] > hi[a]) hi[a] = c[a];
        }
    }
    float centre[3];
    for (int a = 0; a < 3; ++a)
        centre[a] = Single(L(lo[a]) + (L(hi[a]) - L(lo[a])) / 2);
    for (TVec3& p : pts) {
        p.x = Single(L(p.x) - centre[0]);
        p.y = Single(L(p.y) - centre[1]);
        p.z = Single(L(p.z) - centre[2]);
    }
    return pts;
}

/// A face whose corners get points of their own at the given positions, whatever they are:
/// the corners are made far apart and the positions are written afterwards.
tface& FaceAt(Tentity& e, const std::vector<TVec3>& corners, TVec3 normal = {7, 8, 9}) {
    tface& f = e.NewFace();
    const float base = 1000.0f * static_cast<float>(e.Faces.size());
    for (std::size_t i = 0; i < corners.size(); ++i)
        f.AddVertex(base + 10.0f * static_cast<float>(i), 0, 0, normal.x, normal.y, normal.z);
    for (std::size_t i = 0; i < corners.size(); ++i)
        f.Vertices[i].Point->SetCoords(corners[i].x, corners[i].y, corners[i].z);
    e.PointsMoved();
    return f;
}

std::vector<TVec3> NormalsOf(const tface& f) {
    std::vector<TVec3> out;
    for (std::size_t i = 0; i < f.Vertices.size(); ++i)
        out.push_back(f.Vertices[i].Normal);
    return out;
}

struct NormalCase {
    const char* name;
    std::vector<TVec3> corners;
    TVec3 normal;
};

TEST(ComputeNormals, GivesEveryVertexTheUnitNormalOfItsFirstThree) {
    const float s = 0.70710677f; // 1/sqrt(2) as a float
    const std::vector<NormalCase> cases = {
        {"counter-clockwise seen from +z", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"the same points the other way", {{0, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 0, -1}},
        {"size does not matter", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {0, 0, 1}},
        {"in the y-z plane", {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 0, 0}},
        {"tilted", {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}}, {0, -s, s}},
        {"points on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 0, 0}},
        {"two corners at one place", {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {0, 0, 0}},
        {"a fourth vertex takes the normal of the first three",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}},
         {0, 0, 1}},
        {"cross product too big for a float squared: no overflow",
         {{0, 1e15f, 0}, {0, 0, 0}, {0, 0, -1e15f}},
         {1, 0, 0}},
        {"products beyond float range that cancel: no overflow",
         {{0, 1e20f, 1e20f}, {0, 0, 0}, {0, -1e20f, -1e20f}},
         {0, 0, 0}},
        {"a cross product that underflows as a float is zero",
         {{0, 0, 0}, {1e-30f, 0, 0}, {0, 1e-30f, 0}},
         {0, 0, 0}},
        {"a subnormal cross product still gives a unit normal",
         {{0, 0, 0}, {1e-20f, 0, 0}, {0, 1e-20f, 0}},
         {0, 0, 1}},
        {"small but normal", {{0, 0, 0}, {1e-15f, 0, 0}, {0, 1e-15f, 0}}, {0, 0, 1}},
    };
    for (const NormalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tentity e;
        tface& f = FaceAt(e, c.corners);
        const auto points = test::PointPositions(e);
        e.ComputeNormals();
        for (const TVec3& n : NormalsOf(f))
            EXPECT_TRUE(SameBits(c.normal, n) || c.normal == n);
        const auto ref = ReferenceNormal(c.corners[0], c.corners[1], c.corners[2]);
        ASSERT_TRUE(ref.has_value());
        for (const TVec3& n : NormalsOf(f))
            EXPECT_TRUE(SameBits(*ref, n));
        EXPECT_EQ(test::PointPositions(e), points) << "normals move no point";
    }
}

TEST(ComputeNormals, SharedPointsKeepEachFaceItsOwnNormal) {
    // Two faces folded along the edge (0,0,0)-(1,0,0): one flat, one upright.
    Tentity e;
    tface& flat = e.NewFace();
    flat.AddVertex(0, 0, 0, 0, 0, 1);
    flat.AddVertex(1, 0, 0, 0, 0, 1);
    flat.AddVertex(0, 1, 0, 0, 0, 1);
    tface& wall = e.NewFace();
    wall.AddVertex(1, 0, 0, 0, 0, 1);
    wall.AddVertex(0, 0, 0, 0, 0, 1);
    wall.AddVertex(0, 0, 1, 0, 0, 1);
    ASSERT_EQ(e.Points.size(), 4u);
    ASSERT_EQ(wall.Vertices[0].Point, flat.Vertices[1].Point);
    e.ComputeNormals();
    for (const TVec3& n : NormalsOf(flat))
        EXPECT_EQ(n, (TVec3{0, 0, 1}));
    for (const TVec3& n : NormalsOf(wall))
        EXPECT_EQ(n, (TVec3{0, 1, 0}));
    test::ExpectMeshLinksHold(e);
}

TEST(ComputeNormals, EntityWithoutFacesIsUnchanged) {
    Tentity e;
    e.ComputeNormals();
    EXPECT_TRUE(e.Faces.empty());
    EXPECT_TRUE(e.Points.empty());
}

TEST(ComputeNormal, ChangesNothingAndTakesAnyThreeIndices) {
    Tentity e;
    tface& f = FaceAt(e, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    EXPECT_EQ(f.ComputeNormal(0, 1, 2), (TVec3{0, 0, 1}));
    EXPECT_EQ(f.ComputeNormal(2, 1, 0), (TVec3{0, 0, -1}));
    EXPECT_EQ(f.ComputeNormal(0, 1, 3), (TVec3{0, -1, 0}));
    EXPECT_EQ(f.ComputeNormal(1, 1, 2), (TVec3{0, 0, 0}));
    for (const TVec3& n : NormalsOf(f))
        EXPECT_EQ(n, (TVec3{7, 8, 9}));
}

struct IndexCase {
    const char* name;
    int vertices;
    int i0, i1, i2;
    const char* message;
};

TEST(ComputeNormal, MissingVertexIsAListIndexError) {
    const std::vector<IndexCase> cases = {
        {"third of two", 2, 0, 1, 2, "List index out of bounds (2)"},
        {"first of none", 0, 0, 1, 2, "List index out of bounds (0)"},
        {"beyond three", 3, 0, 1, 3, "List index out of bounds (3)"},
        {"negative", 3, -1, 0, 1, "List index out of bounds (-1)"},
        {"far beyond", 3, 0, 2147483647, 1, "List index out of bounds (2147483647)"},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tentity e;
        std::vector<TVec3> corners;
        for (int i = 0; i < c.vertices; ++i)
            corners.push_back({static_cast<float>(i), 1, 0});
        tface& f = FaceAt(e, corners);
        try {
            f.ComputeNormal(c.i0, c.i1, c.i2);
            ADD_FAILURE() << "no error";
        } catch (const ListIndexError& x) {
            EXPECT_STREQ(x.what(), c.message);
        }
    }
}

TEST(ComputeNormals, AFaceWithTooFewVerticesStopsTheRest) {
    Tentity e;
    tface& first = FaceAt(e, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    tface& two = FaceAt(e, {{0, 0, 0}, {1, 0, 0}});
    tface& last = FaceAt(e, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    try {
        e.ComputeNormals();
        ADD_FAILURE() << "no error";
    } catch (const ListIndexError& x) {
        EXPECT_STREQ(x.what(), "List index out of bounds (2)");
    }
    for (const TVec3& n : NormalsOf(first))
        EXPECT_EQ(n, (TVec3{0, 0, 1}));
    for (const TVec3& n : NormalsOf(two))
        EXPECT_EQ(n, (TVec3{7, 8, 9}));
    for (const TVec3& n : NormalsOf(last))
        EXPECT_EQ(n, (TVec3{7, 8, 9}));
}

TEST(ComputeNormals, OverflowOfAStoredValueStopsTheRest) {
    const float s = 1.7320508e19f; // s * s fits a float, the length of (s*s, -s*s, 0) does not
    const std::vector<NormalCase> cases = {
        {"a difference", {{3e38f, 0, 0}, {-3e38f, 0, 0}, {0, 1, 0}}, {}},
        {"b difference", {{0, 0, 0}, {0, 3e38f, 0}, {0, -3e38f, 1}}, {}},
        {"cross product", {{1e20f, 0, 0}, {0, 0, 0}, {0, -1e20f, 0}}, {}},
        {"length", {{s, s, 0}, {0, 0, 0}, {0, 0, -s}}, {}},
    };
    for (const NormalCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(ReferenceNormal(c.corners[0], c.corners[1], c.corners[2]).has_value())
            << "the case itself does not overflow";
        Tentity e;
        tface& before = FaceAt(e, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        tface& bad = FaceAt(e, c.corners);
        tface& after = FaceAt(e, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        try {
            bad.ComputeNormal(0, 1, 2);
            ADD_FAILURE() << "ComputeNormal: no error";
        } catch (const FloatOverflow& x) {
            EXPECT_STREQ(x.what(), "Floating point overflow");
        }
        try {
            e.ComputeNormals();
            ADD_FAILURE() << "ComputeNormals: no error";
        } catch (const FloatOverflow& x) {
            EXPECT_STREQ(x.what(), "Floating point overflow");
        }
        for (const TVec3& n : NormalsOf(before))
            EXPECT_EQ(n, (TVec3{0, 0, 1}));
        for (const TVec3& n : NormalsOf(bad))
            EXPECT_EQ(n, (TVec3{7, 8, 9}));
        for (const TVec3& n : NormalsOf(after))
            EXPECT_EQ(n, (TVec3{7, 8, 9}));
    }
}

TEST(ComputeNormals, FloatLimitsThatDoNotOverflow) {
    const std::vector<NormalCase> cases = {
        {"a difference of exactly the largest float",
         {{FLT_MAX / 2, 0, 0}, {-FLT_MAX / 2, 0, 0}, {-FLT_MAX / 2, 1e-20f, 0}},
         {}},
        {"huge but equal points", {{3e38f, 3e38f, 3e38f}, {3e38f, 3e38f, 3e38f}, {0, 0, 0}}, {}},
    };
    for (const NormalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ref = ReferenceNormal(c.corners[0], c.corners[1], c.corners[2]);
        ASSERT_TRUE(ref.has_value());
        Tentity e;
        FaceAt(e, c.corners);
        EXPECT_TRUE(SameBits(*ref, e.Faces[0].ComputeNormal(0, 1, 2)));
    }
}

/// Coordinates of many magnitudes, signs and zeros, with frequent near-equal neighbours.
float Coordinate(std::mt19937_64& r, float near) {
    switch (r() % 7) {
    case 0:
        return static_cast<float>(static_cast<int>(r() % 21) - 10);
    case 1:
        return (r() % 2) ? 0.0f : -0.0f;
    case 2: // close to a neighbour, so differences cancel
        return std::nextafter(near, (r() % 2) ? 1e30f : -1e30f);
    case 3:
        return std::ldexp(static_cast<float>(r() % 16777216), static_cast<int>(r() % 60) - 80);
    case 4:
        return -std::ldexp(static_cast<float>(r() % 16777216), static_cast<int>(r() % 60) - 30);
    case 5:
        return std::uniform_real_distribution<float>(-1, 1)(r);
    default: // any finite value: overflow and underflow on the way
        for (;;) {
            const float f = std::bit_cast<float>(static_cast<std::uint32_t>(r()));
            if (std::isfinite(f)) return f;
        }
    }
}

TEST(ComputeNormal, MatchesTheLongDoubleArithmeticBitForBit) {
    std::mt19937_64 r(424242);
    int overflows = 0, results = 0;
    for (int i = 0; i < 40000; ++i) {
        std::vector<TVec3> c(3);
        float last = 1;
        for (TVec3& p : c) {
            p.x = last = Coordinate(r, last);
            p.y = last = Coordinate(r, last);
            p.z = last = Coordinate(r, last);
        }
        if (r() % 4 == 0) c[2] = c[r() % 2]; // degenerate faces, also with signed zeros
        Tentity e;
        tface& f = FaceAt(e, c);
        const auto ref = ReferenceNormal(c[0], c[1], c[2]);
        SCOPED_TRACE("corners " + test::Show(c));
        if (ref) {
            ++results;
            ASSERT_TRUE(SameBits(*ref, f.ComputeNormal(0, 1, 2)));
        } else {
            ++overflows;
            ASSERT_THROW(f.ComputeNormal(0, 1, 2), FloatOverflow);
        }
    }
    // Both outcomes must have been exercised for the comparison to mean anything.
    EXPECT_GT(overflows, 100);
    EXPECT_GT(results, 100);
}

TEST(ComputeNormals, WholeEntityMatchesFaceByFace) {
    std::mt19937_64 r(77);
    Tentity e;
    std::vector<std::optional<TVec3>> expected;
    for (int i = 0; i < 500; ++i) {
        std::vector<TVec3> c(3);
        for (TVec3& p : c)
            p = {Coordinate(r, 1) / 1e20f, Coordinate(r, 1) / 1e20f, 0};
        for (TVec3& p : c)
            if (!std::isfinite(p.x) || std::fabs(p.x) > 1e9f) p.x = 1; // keep clear of overflow
        for (TVec3& p : c)
            if (!std::isfinite(p.y) || std::fabs(p.y) > 1e9f) p.y = -1;
        FaceAt(e, c);
        expected.push_back(ReferenceNormal(c[0], c[1], c[2]));
        ASSERT_TRUE(expected.back().has_value());
    }
    e.ComputeNormals();
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (const TVec3& n : NormalsOf(e.Faces[i]))
            ASSERT_TRUE(SameBits(*expected[i], n)) << "face " << i;
}

// -------------------------------------------------------------------------------------------
// Centring

/// An entity with one point at each position, in that order.
void MakePoints(Tentity& e, const std::vector<TVec3>& pts) {
    for (const TVec3& p : pts)
        FaceAt(e, {p});
}

struct CentreCase {
    const char* name;
    std::vector<TVec3> before, after;
};

TEST(CentreOnOrigin, MovesTheBoundingBoxCentreToTheOrigin) {
    const std::vector<CentreCase> cases = {
        {"a single point", {{3, -4, 5}}, {{0, 0, 0}}},
        {"x 5, 3, 1", {{5, 0, 0}, {3, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {0, 0, 0}, {-2, 0, 0}}},
        {"x 2 and 6, axes apart", {{2, 10, -1}, {6, 20, -3}}, {{-2, -5, 1}, {2, 5, -1}}},
        {"every x above 1e8: the minimum stays 1e8",
         {{3e8f, 0, 0}, {5e8f, 0, 0}},
         {{0, 0, 0}, {2e8f, 0, 0}}},
        {"every x below -1e8: the maximum stays -1e8", {{-3e8f, 0, 0}}, {{-1e8f, 0, 0}}},
        {"the largest floats both ways do not overflow",
         {{FLT_MAX, -FLT_MAX, 0}, {-FLT_MAX, FLT_MAX, 0}},
         {{FLT_MAX, -FLT_MAX, 0}, {-FLT_MAX, FLT_MAX, 0}}},
    };
    for (const CentreCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tentity e;
        MakePoints(e, c.before);
        const auto ref = ReferenceCentred(c.before);
        e.CentreOnOrigin();
        const auto got = test::PointPositions(e);
        EXPECT_EQ(got, c.after) << test::Show(got);
        ASSERT_EQ(got.size(), ref.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(SameBits(ref[i], got[i]));
    }
}

TEST(CentreOnOrigin, EntityWithoutPointsIsUnchanged) {
    Tentity e;
    e.CentreOnOrigin();
    EXPECT_TRUE(e.Points.empty());
    EXPECT_EQ(e.Position, (TVec3{0, 0, 0}));
}

TEST(CentreOnOrigin, KeepsNormalsAndMovesSharedPointsOnce) {
    Tentity e;
    tface& a = e.NewFace();
    a.AddVertex(2, 0, 0, 0, 0, 1);
    a.AddVertex(6, 0, 0, 0, 0, 1);
    a.AddVertex(2, 4, 0, 0, 0, 1);
    tface& b = e.NewFace();
    b.AddVertex(6, 0, 0, 0, 0, 1);
    b.AddVertex(2, 4, 0, 0, 0, 1);
    b.AddVertex(6, 4, 2, 0, 0, 1);
    e.ComputeNormals();
    const auto na = NormalsOf(a), nb = NormalsOf(b);
    e.CentreOnOrigin();
    EXPECT_EQ(NormalsOf(a), na);
    EXPECT_EQ(NormalsOf(b), nb);
    const std::vector<TVec3> expected = {{-2, -2, -1}, {2, -2, -1}, {-2, 2, -1}, {2, 2, 1}};
    EXPECT_EQ(test::PointPositions(e), expected);
    EXPECT_EQ(b.Vertices[0].Point, a.Vertices[1].Point);
}

TEST(CentreOnOrigin, ThePointSearchFindsThePointsWhereTheyNowAre) {
    Tentity e;
    MakePoints(e, {{2, 0, 0}, {6, 0, 0}});
    e.CentreOnOrigin();
    EXPECT_EQ(e.FindPoint(-2, 0, 0), &e.Points[0]);
    EXPECT_EQ(e.FindPoint(2, 0, 0), &e.Points[1]);
    EXPECT_EQ(e.FindPoint(6, 0, 0), nullptr);
    e.NewFace().AddVertex(2.005f, 0, 0, 0, 0, 1);
    EXPECT_EQ(e.Points.size(), 2u) << "a new corner joins the moved point";
}

TEST(CentreOnOrigin, MatchesTheLongDoubleArithmeticBitForBit) {
    std::mt19937_64 r(2718);
    for (int round = 0; round < 300; ++round) {
        std::vector<TVec3> pts(1 + r() % 12);
        float last = 1;
        for (TVec3& p : pts) {
            p.x = last = Coordinate(r, last);
            p.y = last = Coordinate(r, last);
            p.z = last = Coordinate(r, last);
        }
        SCOPED_TRACE("points " + test::Show(pts));
        Tentity e;
        MakePoints(e, pts);
        e.CentreOnOrigin();
        const auto ref = ReferenceCentred(pts);
        const auto got = test::PointPositions(e);
        ASSERT_EQ(got.size(), ref.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_TRUE(SameBits(ref[i], got[i])) << "point " << i;
    }
}

} // namespace
} // namespace pv
