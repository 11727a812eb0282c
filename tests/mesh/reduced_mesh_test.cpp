// The reduced mesh: its triangle budget, a torus reduced in chunks to about its target with
// the faces' own points, orientation and colours, groups of one colour each, faces of other
// than three corners, and a request to stop.
#include "mesh/reduced_mesh.h"

#include "dxf/read_progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <tuple>

namespace pv {
namespace {

/// A closed torus around the z axis of rings x tubes cells, each split into two triangles
/// counter-clockwise seen from outside; the faces of ring i take the colour colourOf(i).
void BuildTorus(Tentity& e, int rings, int tubes, const std::function<TRgb(int)>& colourOf) {
    const auto at = [&](int i, int j) {
        const double u = 2 * std::numbers::pi * (i % rings) / rings;
        const double v = 2 * std::numbers::pi * (j % tubes) / tubes;
        const double r = 2 + 0.7 * std::cos(v);
        return TVec3{static_cast<float>(r * std::cos(u)), static_cast<float>(r * std::sin(u)),
                     static_cast<float>(0.7 * std::sin(v))};
    };
    const auto face = [&e](std::initializer_list<TVec3> corners) {
        tface& f = e.NewFace();
        for (const TVec3& c : corners)
            f.AddVertex(c.x, c.y, c.z, 0, 0, 1);
    };
    for (int i = 0; i < rings; ++i) {
        const TRgb c = colourOf(i);
        e.SetColour(c.R, c.G, c.B);
        for (int j = 0; j < tubes; ++j) {
            const TVec3 a = at(i, j), b = at(i + 1, j), cc = at(i + 1, j + 1), d = at(i, j + 1);
            face({a, b, cc});
            face({a, cc, d});
        }
    }
}

constexpr TRgb kBlue{120, 170, 210};
constexpr TRgb kRed{200, 40, 30};

/// Whether the unit normal `n` at `p` on the torus of BuildTorus points away from the tube.
bool Outward(const float* p, const float* n) {
    const double ring = std::hypot(p[0], p[1]);
    const double cx = 2 * p[0] / ring, cy = 2 * p[1] / ring;
    return (p[0] - cx) * n[0] + (p[1] - cy) * n[1] + p[2] * n[2] > 0;
}

TEST(ReducedTargetTest, NothingBelowTheThresholdThenAQuarterUpToTheBudget) {
    struct Case {
        std::size_t Faces, Target;
    };
    for (const Case& c : {Case{0, 0}, Case{199999, 0}, Case{200000, 50000}, Case{999999, 249999},
                          Case{1000000, 250000}, Case{10000000, 250000}})
        EXPECT_EQ(ReducedTarget(c.Faces), c.Target) << c.Faces << " faces";
}

TEST(ReduceMeshTest, ATorusInChunksComesToItsTargetWithItsOwnPointsAndFacing) {
    Tentity e;
    BuildTorus(e, 200, 200, [](int) { return kBlue; }); // 80 000 triangles
    const std::atomic<bool> stop{false};
    TReduceStats stats;
    const TReducedMesh m = ReduceMesh(e, 8000, stop, 1, &stats);

    EXPECT_EQ(stats.Chunks, 3u); // of ReduceChunkFaces, the smallest, each
    EXPECT_GE(m.Triangles.size(), 7600u);
    EXPECT_LE(m.Triangles.size(), 8000u);
    EXPECT_EQ(m.SourceRevision, e.Revision());
    ASSERT_EQ(m.Groups.size(), 1u);
    EXPECT_EQ(m.Groups[0].Key, (TReduceGroupKey{kBlue}));
    EXPECT_EQ(m.Groups[0].First, 0u);
    EXPECT_EQ(m.Groups[0].Count, m.Triangles.size());

    std::set<std::tuple<float, float, float>> points;
    for (const Tpoint& p : e.Points)
        points.insert({p.x, p.y, p.z});
    for (const TReducedVertex& v : m.Vertices) {
        EXPECT_EQ(points.count({v.Position[0], v.Position[1], v.Position[2]}), 1u);
        EXPECT_EQ((TRgb{v.Colour[0], v.Colour[1], v.Colour[2]}), kBlue);
        EXPECT_EQ(v.Colour[3], 255);
    }
    std::size_t outward = 0;
    for (const TReducedTriangle& t : m.Triangles) {
        for (std::uint32_t c : t.Corners)
            ASSERT_LT(c, m.Vertices.size());
        const double length = std::hypot(t.Normal[0], t.Normal[1], t.Normal[2]);
        EXPECT_NEAR(length, 1.0, 1e-6);
        outward += Outward(m.Vertices[t.Corners[0]].Position, t.Normal);
    }
    // The surface still faces out (a large triangle across the inner saddle may tilt).
    EXPECT_GE(outward, m.Triangles.size() * 95 / 100);

    // The borders of the chunks are kept: every edge still has a triangle on either side,
    // in opposite directions, as on the closed torus, so no gap opens between chunks.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    for (const TReducedTriangle& t : m.Triangles)
        for (int k = 0; k < 3; ++k)
            ++edges[{t.Corners[k], t.Corners[(k + 1) % 3]}];
    // Corners are numbered by chunk, so the same point may have a number in each: compare
    // positions.
    std::map<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>, int>
        byPlace;
    const auto place = [&m](std::uint32_t v) {
        const float* p = m.Vertices[v].Position;
        return std::tuple<float, float, float>{p[0], p[1], p[2]};
    };
    for (const auto& [edge, count] : edges)
        byPlace[{place(edge.first), place(edge.second)}] += count;
    std::size_t open = 0;
    for (const auto& [edge, count] : byPlace)
        open += byPlace.count({edge.second, edge.first}) == 1 ? 0 : 1;
    EXPECT_EQ(open, 0u);

    // The same on two threads.
    const TReducedMesh two = ReduceMesh(e, 8000, stop, 2);
    ASSERT_EQ(two.Triangles.size(), m.Triangles.size());
    ASSERT_EQ(two.Vertices.size(), m.Vertices.size());
    for (std::size_t i = 0; i < m.Triangles.size(); ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(two.Triangles[i].Corners[k], m.Triangles[i].Corners[k]);
}

TEST(ReduceMeshTest, FacesOfEachColourAreReducedApart) {
    Tentity e;
    // Stripes of four rings, red and blue by turns; blue comes first.
    BuildTorus(e, 160, 100, [](int ring) { return ring / 4 % 2 == 0 ? kBlue : kRed; });
    const std::atomic<bool> stop{false};
    const TReducedMesh m = ReduceMesh(e, 4000, stop, 2);

    ASSERT_EQ(m.Groups.size(), 2u);
    EXPECT_EQ(m.Groups[0].Key, (TReduceGroupKey{kBlue}));
    EXPECT_EQ(m.Groups[1].Key, (TReduceGroupKey{kRed}));
    EXPECT_EQ(m.Groups[1].First, m.Groups[0].Count);
    EXPECT_EQ(m.Groups[0].Count + m.Groups[1].Count, m.Triangles.size());
    for (const TReducedGroup& g : m.Groups) {
        // Each group has half the faces and gets half the budget.
        EXPECT_GE(g.Count, 1800u);
        EXPECT_LE(g.Count, 2000u);
        for (std::uint32_t i = g.First; i < g.First + g.Count; ++i)
            for (std::uint32_t c : m.Triangles[i].Corners) {
                const auto& colour = m.Vertices[c].Colour;
                ASSERT_EQ((TRgb{colour[0], colour[1], colour[2]}), g.Key.Colour);
            }
    }
}

// Faces of one colour on two layers are reduced apart, so that the drawing can leave out the
// triangles of a layer the view hides.
TEST(ReduceMeshTest, FacesOfEachLayerAreReducedApart) {
    Tentity e;
    BuildTorus(e, 160, 100, [](int) { return kBlue; });
    e.Layers = {{"A", kBlue, true, true}, {"B", kBlue, true, true}};
    for (std::size_t i = 0; i < e.Faces.size(); ++i)
        e.FaceLayers.push_back(i < e.Faces.size() / 2 ? 1 : 0);
    const std::atomic<bool> stop{false};
    const TReducedMesh m = ReduceMesh(e, 4000, stop, 2);
    ASSERT_EQ(m.Groups.size(), 2u);
    EXPECT_EQ(m.Groups[0].Key, (TReduceGroupKey{kBlue, 1}));
    EXPECT_EQ(m.Groups[1].Key, (TReduceGroupKey{kBlue, 0}));
    EXPECT_GE(m.Groups[0].Count, 1800u);
    EXPECT_GE(m.Groups[1].Count, 1800u);
}

TEST(ReduceMeshTest, WithRoomForEveryFacePolygonsBecomeFansAndLinesAreLeftOut) {
    Tentity e;
    const auto face = [&e](std::initializer_list<TVec3> corners) {
        tface& f = e.NewFace();
        for (const TVec3& c : corners)
            f.AddVertex(c.x, c.y, c.z, 0, 0, 1);
    };
    face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});               // a square facing +z
    face({{0, 0, 1}, {0, 1, 1}});                                     // two corners: no triangle
    face({{0, 0, 2}, {0, 0, 3}, {0, 1, 3}, {0, 2, 2.5f}, {0, 1, 2}}); // a pentagon facing -x
    face({{5, 5, 5}, {6, 6, 6}, {7, 7, 7}});                          // on one line
    const std::atomic<bool> stop{false};
    const TReducedMesh m = ReduceMesh(e, 100, stop);

    ASSERT_EQ(m.Triangles.size(), 2u + 3u + 1u);
    const auto corner = [&m](std::size_t t, int k) {
        const float* p = m.Vertices[m.Triangles[t].Corners[k]].Position;
        return TVec3{p[0], p[1], p[2]};
    };
    const auto normal = [&m](std::size_t t) {
        const float* n = m.Triangles[t].Normal;
        return TVec3{n[0], n[1], n[2]};
    };
    // The fan from the first corner, in the face's own turning sense.
    EXPECT_EQ(corner(0, 0), (TVec3{0, 0, 0}));
    EXPECT_EQ(corner(0, 1), (TVec3{1, 0, 0}));
    EXPECT_EQ(corner(0, 2), (TVec3{1, 1, 0}));
    EXPECT_EQ(corner(1, 1), (TVec3{1, 1, 0}));
    EXPECT_EQ(corner(1, 2), (TVec3{0, 1, 0}));
    EXPECT_EQ(normal(0), (TVec3{0, 0, 1}));
    EXPECT_EQ(normal(1), (TVec3{0, 0, 1}));
    for (std::size_t t = 2; t < 5; ++t) {
        EXPECT_EQ(corner(t, 0), (TVec3{0, 0, 2}));
        EXPECT_EQ(normal(t), (TVec3{-1, 0, 0})) << "triangle " << t;
    }
    EXPECT_EQ(normal(5), (TVec3{0, 0, 0}));
    // The square's corners are shared by its two triangles.
    EXPECT_EQ(m.Triangles[0].Corners[0], m.Triangles[1].Corners[0]);
}

TEST(ReduceMeshTest, ARequestToStopEndsItWithTCancelled) {
    Tentity e;
    BuildTorus(e, 40, 40, [](int) { return kBlue; });
    const std::atomic<bool> stop{true};
    EXPECT_THROW((void)ReduceMesh(e, 100, stop), TCancelled);
}

TEST(MeshReductionTest, ItsThreadGivesTheMeshOfReduceMeshOrIsStoppedByItsEnd) {
    Tentity e;
    BuildTorus(e, 100, 100, [](int) { return kBlue; });
    {
        TMeshReduction reduction(e, 2000);
        EXPECT_EQ(&reduction.Source(), &e);
        reduction.Wait();
        ASSERT_TRUE(reduction.Done());
        ASSERT_NE(reduction.Mesh(), nullptr);
        const std::atomic<bool> stop{false};
        EXPECT_EQ(reduction.Mesh()->Triangles.size(), ReduceMesh(e, 2000, stop).Triangles.size());
    }
    // Destroyed at once: it stops and joins before the entity changes.
    { const TMeshReduction reduction(e, 2000); }
    e.Recolour(1, 2, 3);
}

} // namespace
} // namespace pv
