// FindPoint against a plain scan of the points in list order. The entity answers from an
// index; whatever the input, it must name the very point that the scan names, and meshes
// built corner by corner must come out exactly as a builder that uses the scan makes them.
#include "mesh/mesh.h"
#include "mesh_test_util.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace pv {
namespace {

using test::ScanFind;
using test::WithinTolerance;

using Rng = std::mt19937_64;
using Gen = std::function<float(Rng&)>;

float Pick(Rng& r, const std::vector<float>& v) {
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(r)];
}

int Int(Rng& r, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(r);
}

/// Moves `f` by up to `steps` floats either way, staying finite.
float Nudge(Rng& r, float f, int steps) {
    const int n = Int(r, -steps, steps);
    for (int i = 0; i < n; ++i)
        f = std::nextafter(f, FLT_MAX);
    for (int i = 0; i > n; --i)
        f = std::nextafter(f, -FLT_MAX);
    return f;
}

/// Coordinates on and around the borders of grids of several pitches.
float NearCellBorder(Rng& r) {
    static const std::vector<float> pitches = {0.01f,  0.02f,   0.03125f, 1.0f / 64,
                                               0.005f, 0.0625f, 0.1f,     1.0f};
    static const std::vector<float> offsets = {0,      1e-7f,   -1e-7f, 0.0099f, -0.0099f,
                                               0.005f, -0.005f, 0.01f,  -0.01f,  0.0101f};
    const float pitch = Pick(r, pitches);
    const float base = static_cast<float>(Int(r, -40, 40)) * pitch;
    return Nudge(r, base + Pick(r, offsets) * static_cast<float>(Int(r, 0, 1)), 2);
}

/// Multiples of 0.01 built as floats, so neighbours are 0.01 apart as floats.
float HundredthsApart(Rng& r) {
    const int k = Int(r, -30, 30);
    if (Int(r, 0, 1)) return static_cast<float>(k) * 0.01f;
    float x = 0;
    for (int i = 0; i < std::abs(k); ++i)
        x += (k < 0 ? -0.01f : 0.01f);
    return x;
}

/// Magnitudes where a cell number overflows any integer type, and their neighbours.
float Huge(Rng& r) {
    static const std::vector<float> bases = {
        1e8f,    -1e8f,    16777216.0f, 2.2e7f, 1e10f,   -1e10f,   1e20f,   -1e20f,
        9.3e18f, -9.3e18f, 3e38f,       -3e38f, FLT_MAX, -FLT_MAX, 2.9e17f, 6.7e7f};
    return Nudge(r, Pick(r, bases), 2);
}

/// Zeros of both signs, subnormals and the smallest normals.
float Tiny(Rng& r) {
    static const std::vector<float> v = {0.0f,    -0.0f,    1e-45f, -1e-45f, 1e-40f,  -1e-40f,
                                         FLT_MIN, -FLT_MIN, 1e-38f, 5e-39f,  -3e-39f, 1e-30f};
    return Nudge(r, Pick(r, v), 1);
}

/// A small box where most corners have several points within the tolerance.
float Crowded(Rng& r) {
    return std::uniform_real_distribution<float>(-0.03f, 0.03f)(r);
}

/// Any bit pattern of a finite float.
float AnyFinite(Rng& r) {
    for (;;) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(r()));
        if (std::isfinite(f)) return f;
    }
}

float Mixed(Rng& r) {
    switch (Int(r, 0, 5)) {
    case 0:
        return NearCellBorder(r);
    case 1:
        return HundredthsApart(r);
    case 2:
        return Huge(r);
    case 3:
        return Tiny(r);
    case 4:
        return Crowded(r);
    default:
        return AnyFinite(r);
    }
}

struct Scenario {
    const char* name;
    Gen gen;
};

const std::vector<Scenario>& Scenarios() {
    static const std::vector<Scenario> s = {
        {"near cell borders", NearCellBorder},
        {"0.01 apart", HundredthsApart},
        {"huge", Huge},
        {"tiny and signed zeros", Tiny},
        {"crowded", Crowded},
        {"any finite", AnyFinite},
        {"mixed per axis", Mixed},
    };
    return s;
}

TVec3 Corner(Rng& r, const Gen& g, const std::vector<TVec3>& made) {
    // Now and then reuse a corner made before, moved by a float step or by about 0.01.
    if (!made.empty() && Int(r, 0, 3) == 0) {
        TVec3 c = made[std::uniform_int_distribution<std::size_t>(0, made.size() - 1)(r)];
        float* axis[3] = {&c.x, &c.y, &c.z};
        float* a = axis[Int(r, 0, 2)];
        switch (Int(r, 0, 3)) {
        case 0:
            *a = Nudge(r, *a, 3);
            break;
        case 1:
            *a += 0.01f;
            break;
        case 2:
            *a -= Pick(r, {0.0099f, 0.0101f, 0.007f});
            break;
        default:
            *a = -*a;
            break;
        }
        return c;
    }
    return {g(r), g(r), g(r)};
}

/// Builds meshes the long way: each corner scans the points in list order.
struct ReferenceBuilder {
    struct Point {
        float x, y, z;
        TRgb colour;
    };
    std::vector<Point> points;
    std::vector<std::vector<long>> faces; ///< point index of every vertex

    void TakePositionsFrom(const Tentity& e) {
        std::size_t i = 0;
        for (const Tpoint& p : e.Points) {
            points[i].x = p.x;
            points[i].y = p.y;
            points[i].z = p.z;
            ++i;
        }
    }
    void NewFace() { faces.emplace_back(); }
    void AddVertex(float x, float y, float z, TRgb colour) {
        long found = -1;
        for (std::size_t i = 0; i < points.size(); ++i)
            if (WithinTolerance(points[i].x, points[i].y, points[i].z, x, y, z)) {
                found = static_cast<long>(i);
                break;
            }
        if (found < 0 || !(points[static_cast<std::size_t>(found)].colour == colour)) {
            points.push_back({x, y, z, colour});
            found = static_cast<long>(points.size() - 1);
        }
        faces.back().push_back(found);
    }
};

void ExpectSameMesh(const ReferenceBuilder& ref, const Tentity& e) {
    ASSERT_EQ(e.Points.size(), ref.points.size());
    std::size_t i = 0;
    for (const Tpoint& p : e.Points) {
        const auto& q = ref.points[i];
        ASSERT_TRUE(test::SameBits(TVec3{q.x, q.y, q.z}, TVec3{p.x, p.y, p.z})) << "point " << i;
        ASSERT_EQ(p.Colour, q.colour) << "point " << i;
        ++i;
    }
    ASSERT_EQ(e.Faces.size(), ref.faces.size());
    std::size_t fi = 0;
    for (const tface& f : e.Faces) {
        ASSERT_EQ(f.Vertices.size(), ref.faces[fi].size());
        for (std::size_t vi = 0; vi < f.Vertices.size(); ++vi)
            ASSERT_EQ(test::PointIndexOf(e, f.Vertices[vi].Point), ref.faces[fi][vi])
                << "face " << fi << " vertex " << vi;
        ++fi;
    }
}

const std::vector<TRgb> kFewColours = {{120, 170, 210}, {255, 0, 0}, {120, 170, 211}};

/// Adds `faces` triangles to both, switching among `colours` between faces (one time in
/// `every`).
void BuildBoth(Rng& r, const Gen& g, int faces, Tentity& e, ReferenceBuilder& ref,
               std::vector<TVec3>& made, const std::vector<TRgb>& colours = kFewColours,
               int every = 5) {
    for (int i = 0; i < faces; ++i) {
        if (Int(r, 0, every - 1) == 0) {
            const TRgb c =
                colours[static_cast<std::size_t>(Int(r, 0, static_cast<int>(colours.size()) - 1))];
            e.SetColour(c.R, c.G, c.B);
        }
        tface& f = e.NewFace();
        ref.NewFace();
        for (int k = 0; k < 3; ++k) {
            const TVec3 c = Corner(r, g, made);
            made.push_back(c);
            f.AddVertex(c.x, c.y, c.z, 0, 0, 1);
            ref.AddVertex(c.x, c.y, c.z, f.Colour);
        }
    }
}

/// Asks both searches about corners made before, their neighbours and fresh positions.
void ExpectSameAnswers(Rng& r, const Gen& g, Tentity& e, const std::vector<TVec3>& made,
                       int queries) {
    for (int i = 0; i < queries; ++i) {
        const TVec3 q = Corner(r, g, made);
        const Tpoint* expected = ScanFind(e, q.x, q.y, q.z);
        const Tpoint* got = e.FindPoint(q.x, q.y, q.z);
        ASSERT_EQ(got, expected) << "query " << test::Show(q) << ": expected point "
                                 << test::PointIndexOf(e, expected) << ", got point "
                                 << test::PointIndexOf(e, got);
    }
    // At a point's own position the answer is that point or one before it.
    for (const Tpoint& p : e.Points)
        ASSERT_EQ(e.FindPoint(p.x, p.y, p.z), ScanFind(e, p.x, p.y, p.z))
            << "at point " << test::PointIndexOf(e, &p);
}

TEST(FindPointDifferential, AgreesWithTheListOrderScanWhileBuilding) {
    for (const Scenario& s : Scenarios()) {
        for (std::uint64_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::string(s.name) + ", seed " + std::to_string(seed));
            Rng r(seed * 7919 + 17);
            Tentity e;
            ReferenceBuilder ref;
            std::vector<TVec3> made;
            for (int round = 0; round < 4; ++round) {
                BuildBoth(r, s.gen, 150, e, ref, made);
                ASSERT_NO_FATAL_FAILURE(ExpectSameMesh(ref, e));
                ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(r, s.gen, e, made, 600));
            }
        }
    }
}

// Past a few thousand points the search also answers from a table of recent queries: a large
// model in several colours, each corner often repeated exactly.
TEST(FindPointDifferential, AgreesOnALargeModel) {
    for (const Scenario& s : Scenarios()) {
        SCOPED_TRACE(s.name);
        Rng r(4242);
        Tentity e;
        ReferenceBuilder ref;
        std::vector<TVec3> made;
        for (int round = 0; round < 3; ++round) {
            BuildBoth(r, s.gen, 1000, e, ref, made);
            ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(r, s.gen, e, made, 1500));
        }
        ASSERT_GT(e.Points.size(), 4096u);
        // An entry of the table not yet used holds coordinates of zero bits.
        for (const TVec3 q : {TVec3{0, 0, 0}, TVec3{-0.0f, 0, 0}, TVec3{0, 0, 1e-30f}})
            ASSERT_EQ(e.FindPoint(q.x, q.y, q.z), ScanFind(e, q.x, q.y, q.z)) << test::Show(q);
        ASSERT_NO_FATAL_FAILURE(ExpectSameMesh(ref, e));
    }
}

// A drawing's own colours: many colours, changing at almost every face, so that one
// position holds points of several colours and the first near point often has another colour.
TEST(FindPointDifferential, AgreesWithManyColours) {
    std::vector<TRgb> colours;
    for (int i = 0; i < 48; ++i)
        colours.push_back({static_cast<std::uint8_t>(i * 5), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(i % 3)});
    for (const Scenario& s : Scenarios()) {
        SCOPED_TRACE(s.name);
        Rng r(31337);
        Tentity e;
        ReferenceBuilder ref;
        std::vector<TVec3> made;
        for (int round = 0; round < 3; ++round) {
            BuildBoth(r, s.gen, 500, e, ref, made, colours, 2);
            ASSERT_NO_FATAL_FAILURE(ExpectSameMesh(ref, e));
            ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(r, s.gen, e, made, 1000));
        }
    }
}

TEST(FindPointDifferential, AgreesAfterCentringAndWhenBuildingGoesOn) {
    for (const Scenario& s : Scenarios()) {
        for (std::uint64_t seed = 1; seed <= 2; ++seed) {
            SCOPED_TRACE(std::string(s.name) + ", seed " + std::to_string(seed));
            Rng r(seed * 104729 + 3);
            Tentity e;
            ReferenceBuilder ref;
            std::vector<TVec3> made;
            BuildBoth(r, s.gen, 300, e, ref, made);
            e.CentreOnOrigin();
            ref.TakePositionsFrom(e);
            // Queries around the new positions and around the old ones.
            std::vector<TVec3> moved = test::PointPositions(e);
            ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(r, s.gen, e, moved, 600));
            ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(r, s.gen, e, made, 600));
            moved.insert(moved.end(), made.begin(), made.end());
            BuildBoth(r, s.gen, 200, e, ref, moved);
            ASSERT_NO_FATAL_FAILURE(ExpectSameMesh(ref, e));
            ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(r, s.gen, e, moved, 600));
        }
    }
}

TEST(FindPointDifferential, AgreesAfterDirectWritesAnnouncedByPointsMoved) {
    Rng r(99);
    Tentity e;
    ReferenceBuilder ref;
    std::vector<TVec3> made;
    BuildBoth(r, Mixed, 300, e, ref, made);
    for (Tpoint& p : e.Points)
        if (Int(r, 0, 2) == 0) p.SetCoords(Mixed(r), p.y + 0.02f, -p.z);
    e.PointsMoved();
    ref.TakePositionsFrom(e);
    std::vector<TVec3> now = test::PointPositions(e);
    ASSERT_NO_FATAL_FAILURE(ExpectSameAnswers(r, Mixed, e, now, 1000));
    now.insert(now.end(), made.begin(), made.end());
    BuildBoth(r, Mixed, 200, e, ref, now);
    ASSERT_NO_FATAL_FAILURE(ExpectSameMesh(ref, e));
}

// Hand-made layouts where a search of nearby cells is easily wrong.
struct LayoutCase {
    const char* name;
    std::vector<TVec3> points; ///< made in this order, each of its own colour
    std::vector<TVec3> queries;
};

TEST(FindPointDifferential, HandMadeLayouts) {
    const float c = 0.03125f; // a likely cell size, and 1/64, 0.01 neighbours below
    const float below = std::nextafter(c, 0.0f);
    const std::vector<LayoutCase> cases = {
        {"later point in a lower cell",
         {{c + 0.009f, 0, 0}, {below, 0, 0}},
         {{c, 0, 0}, {below, 0, 0}, {c - 0.009f, 0, 0}, {c + 0.0101f, 0, 0}}},
        {"diagonal neighbour cell",
         {{c - 0.004f, c - 0.004f, c - 0.004f}, {c + 0.004f, c + 0.004f, c + 0.004f}},
         {{c, c, c}, {c + 0.001f, c + 0.001f, c + 0.001f}, {below, below, below}}},
        {"negative side of zero",
         {{-0.009f, 0, 0}, {0.009f, 0, 0}, {-0.0f, -0.0f, -0.0f}},
         {{0, 0, 0}, {-0.0f, 0, 0}, {-0.0185f, 0, 0}, {0.0185f, 0, 0}, {-1e-45f, 0, 0}}},
        {"0.01 steps as floats",
         {{0.01f, 0, 0}, {0.02f, 0, 0}, {0.03f, 0, 0}, {0.04f, 0, 0}},
         {{0.015f, 0, 0}, {0.025f, 0, 0}, {0.03f, 0, 0}, {0.0301f, 0, 0}, {0.05f, 0, 0}}},
        {"huge neighbours",
         {{1e8f, 1e8f, 1e8f}, {1e8f + 8, 1e8f, 1e8f}, {-3e38f, 0, 0}, {FLT_MAX, FLT_MAX, FLT_MAX}},
         {{1e8f, 1e8f, 1e8f},
          {1e8f + 8, 1e8f, 1e8f},
          {1e8f - 8, 1e8f, 1e8f},
          {-3e38f, 0, 0},
          {-3e38f, 0.005f, 0},
          {FLT_MAX, FLT_MAX, FLT_MAX},
          {-FLT_MAX, -FLT_MAX, -FLT_MAX},
          {1e20f, 0, 0}}},
        {"subnormals",
         {{1e-45f, 0, 0}, {-1e-45f, 0, 0}, {0, FLT_MIN, 0}},
         {{0, 0, 0}, {-0.0f, -0.0f, -0.0f}, {5e-39f, 0, 0}, {0.0099f, 0, 0}}},
    };
    const std::vector<TRgb> colours = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
    for (const LayoutCase& lc : cases) {
        SCOPED_TRACE(lc.name);
        Tentity e;
        ReferenceBuilder ref;
        for (std::size_t i = 0; i < lc.points.size(); ++i) {
            e.SetColour(colours[i].R, colours[i].G, colours[i].B);
            tface& f = e.NewFace();
            ref.NewFace();
            f.AddVertex(lc.points[i].x, lc.points[i].y, lc.points[i].z, 0, 0, 1);
            ref.AddVertex(lc.points[i].x, lc.points[i].y, lc.points[i].z, f.Colour);
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSameMesh(ref, e));
        for (const TVec3& q : lc.queries) {
            const Tpoint* expected = ScanFind(e, q.x, q.y, q.z);
            EXPECT_EQ(e.FindPoint(q.x, q.y, q.z), expected)
                << "query " << test::Show(q) << ", expected point "
                << test::PointIndexOf(e, expected);
        }
    }
}

} // namespace
} // namespace pv
