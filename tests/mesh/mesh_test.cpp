// Entities, faces, vertices and shared points: construction and the point-sharing rules.
#include "mesh/mesh.h"
#include "mesh_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace pv {
namespace {

using test::ExpectMeshLinksHold;
using test::PointIndexOf;

// Builds small meshes by hand and checks how corners end up sharing points. A face takes the
// entity's colour when NewFace makes it, so SetColour has to come first. AddVertex then looks for
// a point near the corner, reuses the first one found if its colour equals the face's, and
// otherwise appends a new point. Because faces, vertices and points refer to one another by
// address, many checks compare addresses rather than values, and the shared link checker goes over
// the whole mesh after the more involved builds.
TEST(MeshConstruction, NewEntityIsEmptyGreySolidAtOrigin) {
    Tentity e;
    EXPECT_TRUE(e.Faces.empty());
    EXPECT_TRUE(e.Points.empty());
    EXPECT_EQ(e.Colour, (TRgb{128, 128, 128}));
    EXPECT_EQ(e.Position, (TVec3{0, 0, 0}));
    EXPECT_EQ(e.Rotation, (TVec3{0, 0, 0}));
    EXPECT_EQ(e.RenderMode, rmSolid);
    EXPECT_EQ(static_cast<int>(e.RenderMode), 2);
    // Negative zero, a subnormal and near-maximum floats are tried as well, since a lookup must
    // cope with such coordinates even when there is no point to compare them with.
    for (const TVec3& q : {TVec3{0, 0, 0}, TVec3{-0.0f, 0, 0}, TVec3{1e-45f, 0, 0},
                           TVec3{1e8f, -1e8f, 3e38f}, TVec3{0.005f, 0.005f, 0}})
        EXPECT_EQ(e.FindPoint(q.x, q.y, q.z), nullptr) << test::Show(q);
}

TEST(MeshConstruction, FaceVertexAndPointStartAsDescribed) {
    Tentity e;
    e.SetColour(1, 2, 3);
    tface f(&e);
    EXPECT_EQ(f.Owner, &e);
    EXPECT_TRUE(f.Vertices.empty());
    EXPECT_EQ(f.Colour, (TRgb{128, 128, 128})) << "a face made directly does not take the colour";
    EXPECT_TRUE(e.Faces.empty()) << "only NewFace appends";

    // The three numbers given to the constructor are the normal, not a position. A vertex has no
    // position of its own; it gets a point through AddVertex.
    Tvertex v(&f, 0.5f, -0.25f, 2.0f);
    EXPECT_EQ(v.Normal, (TVec3{0.5f, -0.25f, 2.0f}));
    EXPECT_EQ(v.Point, nullptr);
    EXPECT_EQ(v.Face, &f);

    Tpoint p(1.5f, -2.5f, 3.25f);
    EXPECT_EQ(p.x, 1.5f);
    EXPECT_EQ(p.y, -2.5f);
    EXPECT_EQ(p.z, 3.25f);
    EXPECT_EQ(p.Colour, (TRgb{128, 128, 128}));
    EXPECT_EQ(p.UseCount, 0);
    EXPECT_TRUE(p.Users.empty());
}

TEST(MeshConstruction, NewFaceTakesTheEntityColourOfItsMoment) {
    Tentity e;
    e.SetColour(120, 170, 210);
    tface& f = e.NewFace();
    ASSERT_EQ(e.Faces.size(), 1u);
    EXPECT_EQ(&e.Faces[0], &f);
    EXPECT_EQ(f.Owner, &e);
    EXPECT_EQ(f.Colour, (TRgb{120, 170, 210}));
    f.AddVertex(0, 0, 0, 0, 0, 1);
    f.AddVertex(1, 0, 0, 0, 0, 1);
    f.AddVertex(0, 1, 0, 0, 0, 1);
    // Points take their colour from the face that creates them, which here still equals the
    // entity's.
    for (const Tpoint& p : e.Points)
        EXPECT_EQ(p.Colour, (TRgb{120, 170, 210}));

    // Later colour changes reach neither the face nor its points.
    e.SetColour(1, 2, 3);
    EXPECT_EQ(f.Colour, (TRgb{120, 170, 210}));
    for (const Tpoint& p : e.Points)
        EXPECT_EQ(p.Colour, (TRgb{120, 170, 210}));
    tface& g = e.NewFace();
    EXPECT_EQ(g.Colour, (TRgb{1, 2, 3}));
    EXPECT_EQ(&e.Faces[1], &g);
    EXPECT_EQ(&e.Faces[0], &f) << "faces keep their address as the list grows";
}

TEST(MeshConstruction, AddVertexKeepsItsNormalAndLinksFaceAndPoint) {
    Tentity e;
    tface& f = e.NewFace();
    f.AddVertex(1, 2, 3, 0.25f, -0.5f, 0.75f);
    ASSERT_EQ(f.Vertices.size(), 1u);
    const Tvertex& v = f.Vertices[0];
    EXPECT_EQ(v.Normal, (TVec3{0.25f, -0.5f, 0.75f}));
    EXPECT_EQ(v.Face, &f);
    ASSERT_EQ(e.Points.size(), 1u);
    EXPECT_EQ(v.Point, &e.Points[0]);
    EXPECT_EQ(e.Points[0].x, 1);
    EXPECT_EQ(e.Points[0].y, 2);
    EXPECT_EQ(e.Points[0].z, 3);
    EXPECT_EQ(e.Points[0].Colour, f.Colour);
    EXPECT_EQ(e.FindPoint(1, 2, 3), &e.Points[0]);
}

// Two corners of one colour: the first makes point 0, the second shares it or not.
struct SharingCase {
    const char* name;
    TVec3 first, second;
    bool shares;
};

// Sharing requires the squared straight-line distance to be strictly below 0.0001, so a corner
// exactly on the threshold gets its own point.
TEST(PointSharing, SecondCornerSharesOnlyWithinTheTolerance) {
    // The float 0.01f is slightly less than 0.01 and its square falls under the threshold, while
    // the next float up is slightly more than 0.01 and falls outside.
    const float just_above_001 = std::nextafter(0.01f, 1.0f);
    // Worked sums: 0.007 on two axes gives 0.000098 and shares, 0.0071 on two axes gives
    // 0.00010082 and does not, and 0.006 on three axes gives 0.000108, too far although no single
    // axis is. The two hexadecimal cases are one float step apart in z, which changes the sum by
    // far less than a double can resolve near 0.0001, so they pin down the long double arithmetic.
    // Near 1e8 neighbouring floats are 8 apart, so there a corner shares only with an identical
    // position.
    const std::vector<SharingCase> cases = {
        {"0.0099 apart on x", {0, 0, 0}, {0.0099f, 0, 0}, true},
        {"0.0101 apart on x", {0, 0, 0}, {0.0101f, 0, 0}, false},
        {"0.01 as a float lies below 0.01", {0, 0, 0}, {0.01f, 0, 0}, true},
        {"the float after 0.01", {0, 0, 0}, {just_above_001, 0, 0}, false},
        {"0.01 as a float, negative", {0, 0, 0}, {-0.01f, 0, 0}, true},
        {"0.01 as a float on y", {0, 0, 0}, {0, 0.01f, 0}, true},
        {"0.01 as a float on z", {0, 0, 0}, {0, 0, -0.01f}, true},
        {"straight-line distance, not per axis", {0, 0, 0}, {0.006f, 0.006f, 0.006f}, false},
        // 0.01f^2 + y^2 + z^2 summed in long double is exactly the threshold, then one step less.
        {"squared distance equal to the threshold",
         {0, 0, 0},
         {0x1.47ae14p-7f, 0x1.1bc778p-19f, 0x1.01d03cp-30f},
         false},
        {"squared distance one step below the threshold",
         {0, 0, 0},
         {0x1.47ae14p-7f, 0x1.1bc778p-19f, 0x1.01d03ap-30f},
         true},
        {"two axes just inside", {0, 0, 0}, {0.007f, 0.007f, 0}, true},
        {"two axes just outside", {0, 0, 0}, {0.0071f, 0.0071f, 0}, false},
        {"same place", {3, 4, 5}, {3, 4, 5}, true},
        {"minus zero is zero", {0, 0, 0}, {-0.0f, -0.0f, -0.0f}, true},
        {"subnormal next to zero", {0, 0, 0}, {1e-45f, -1e-40f, 1e-38f}, true},
        {"big coordinates one float step apart", {1e8f, 0, 0}, {1e8f + 8, 0, 0}, false},
        {"big coordinates identical", {-3e38f, 3e38f, 1e20f}, {-3e38f, 3e38f, 1e20f}, true},
        {"across the far side of a unit", {0.995f, 0, 0}, {1.004f, 0, 0}, true},
    };
    for (const SharingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Tentity e;
        tface& f = e.NewFace();
        f.AddVertex(c.first.x, c.first.y, c.first.z, 0, 0, 1);
        f.AddVertex(c.second.x, c.second.y, c.second.z, 0, 0, 1);
        ASSERT_EQ(e.Points.size(), c.shares ? 1u : 2u);
        const Tpoint& p0 = e.Points[0];
        // Comparing bits also catches a second corner of minus zero overwriting the stored plus
        // zero, which == would miss.
        EXPECT_TRUE(test::SameBits(c.first, TVec3{p0.x, p0.y, p0.z}))
            << "a shared point keeps the position of the corner that made it";
        EXPECT_EQ(f.Vertices[1].Point, c.shares ? &p0 : &e.Points[1]);
        ExpectMeshLinksHold(e);
    }
}

TEST(PointSharing, FirstPointInListOrderWinsNotTheNearest) {
    Tentity e;
    tface& f = e.NewFace();
    f.AddVertex(0, 0, 0, 0, 0, 1);      // A
    f.AddVertex(0.015f, 0, 0, 0, 0, 1); // B
    ASSERT_EQ(e.Points.size(), 2u);
    EXPECT_EQ(e.FindPoint(0.008f, 0, 0), &e.Points[0]);
    f.AddVertex(0.008f, 0, 0, 0, 0, 1);
    EXPECT_EQ(e.Points.size(), 2u);
    EXPECT_EQ(f.Vertices[2].Point, &e.Points[0]);

    // The same with the points made in the other order: now B comes first.
    Tentity r;
    tface& g = r.NewFace();
    g.AddVertex(0.015f, 0, 0, 0, 0, 1);
    g.AddVertex(0, 0, 0, 0, 0, 1);
    EXPECT_EQ(r.FindPoint(0.008f, 0, 0), &r.Points[0]);
    EXPECT_EQ(r.FindPoint(0.004f, 0, 0), &r.Points[1]);
}

// The colour is compared after the search, not during it. C lies just 0.001 from B and has its
// colour, but the search stops at the red A, so C becomes a third point. Filtering by colour
// inside the search would merge B and C and change the point count.
TEST(PointSharing, AFoundPointOfAnotherColourEndsTheSearch) {
    Tentity e;
    e.SetColour(255, 0, 0);
    e.NewFace().AddVertex(0, 0, 0, 0, 0, 1); // A, red
    e.SetColour(0, 0, 255);
    tface& blue = e.NewFace();
    blue.AddVertex(0.005f, 0, 0, 0, 0, 1); // B: A is found but red
    blue.AddVertex(0.006f, 0, 0, 0, 0, 1); // C: A is found first again, B is never tried

    ASSERT_EQ(e.Points.size(), 3u);
    const Tpoint &a = e.Points[0], &b = e.Points[1], &c = e.Points[2];
    EXPECT_EQ(a.Colour, (TRgb{255, 0, 0}));
    EXPECT_EQ(b.Colour, (TRgb{0, 0, 255}));
    EXPECT_EQ(c.Colour, (TRgb{0, 0, 255}));
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(b.x, 0.005f);
    EXPECT_EQ(c.x, 0.006f);
    EXPECT_EQ(blue.Vertices[0].Point, &b);
    EXPECT_EQ(blue.Vertices[1].Point, &c);
    // FindPoint itself ignores colours.
    EXPECT_EQ(e.FindPoint(0.006f, 0, 0), &a);
    ExpectMeshLinksHold(e);

    // A corner away from A but near B joins B, which is found first and has its colour.
    blue.AddVertex(0.0135f, 0, 0, 0, 0, 1);
    EXPECT_EQ(e.Points.size(), 3u);
    EXPECT_EQ(blue.Vertices[2].Point, &b);
}

TEST(PointSharing, ColourMustMatchInEveryChannel) {
    const std::vector<TRgb> others = {{121, 170, 210}, {120, 171, 210}, {120, 170, 211}};
    for (const TRgb& other : others) {
        SCOPED_TRACE(std::to_string(other.R) + "," + std::to_string(other.G) + "," +
                     std::to_string(other.B));
        Tentity e;
        e.SetColour(120, 170, 210);
        e.NewFace().AddVertex(0, 0, 0, 0, 0, 1);
        e.SetColour(other.R, other.G, other.B);
        e.NewFace().AddVertex(0, 0, 0, 0, 0, 1);
        EXPECT_EQ(e.Points.size(), 2u);
        e.SetColour(120, 170, 210);
        // Two points now lie at the same place. The search reaches the older one first, and its
        // colour fits this face, so no third point is made.
        e.NewFace().AddVertex(0, 0, 0, 0, 0, 1);
        EXPECT_EQ(e.Points.size(), 2u) << "the first point has the colour again";
        EXPECT_EQ(e.Faces[2].Vertices[0].Point, &e.Points[0]);
    }
}

TEST(PointSharing, CloseCornersOfOneFaceShareOnePoint) {
    Tentity e;
    tface& f = e.NewFace();
    f.AddVertex(0, 0, 0, 0, 0, 1);
    f.AddVertex(0.005f, 0, 0, 0, 0, 1);
    // This corner is about 0.0103 from the second one, beyond the tolerance, but it is compared
    // with the stored point at the origin, 0.009 away. The second corner left no position behind
    // to compare with.
    f.AddVertex(0, 0.009f, 0, 0, 0, 1);
    ASSERT_EQ(e.Points.size(), 1u);
    const Tpoint& p = e.Points[0];
    EXPECT_EQ(p.UseCount, 3);
    ASSERT_EQ(p.Users.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(&p.Users[i], &f.Vertices[i]);
        EXPECT_EQ(f.Vertices[i].Point, &p);
    }
    ExpectMeshLinksHold(e);
}

TEST(PointSharing, UseCountWrapsAt256WhileUsersKeepsEveryVertex) {
    Tentity e;
    // Faces of three vertices, as the reader makes them, all at one place.
    for (int i = 0; i < 100; ++i) {
        tface& f = e.NewFace();
        for (int k = 0; k < 3; ++k) {
            f.AddVertex(1, 1, 1, 0, 0, 1);
            // Counts the vertices linked so far: i = 85 and k = 0 give 256, the moment UseCount
            // falls back to 0. After all 300 it stands at 44, so the true number has to be read
            // from Users.
            const std::size_t linked = static_cast<std::size_t>(i) * 3 + k + 1;
            ASSERT_EQ(e.Points.size(), 1u);
            ASSERT_EQ(e.Points[0].Users.size(), linked);
            ASSERT_EQ(e.Points[0].UseCount, linked % 256) << linked << " users";
        }
    }
    const Tpoint& p = e.Points[0];
    EXPECT_EQ(p.UseCount, 300 - 256);
    EXPECT_EQ(&p.Users[255], &e.Faces[85].Vertices[0]);
    EXPECT_EQ(&p.Users[299], &e.Faces[99].Vertices[2]);
    ExpectMeshLinksHold(e);
}

// The z values run from 0 to 0.004, all within the tolerance of the first corner, so one point
// collects 256 users. A UseCount of 0 therefore doesn't prove that a point is unused.
TEST(PointSharing, ExactlyTwoHundredFiftySixUsersCountAsZero) {
    Tentity e;
    tface& f = e.NewFace(); // one face may hold any number of corners
    for (int i = 0; i < 256; ++i)
        f.AddVertex(0, 0, 0.001f * static_cast<float>(i % 5), 0, 0, 1);
    ASSERT_EQ(e.Points.size(), 1u);
    EXPECT_EQ(e.Points[0].UseCount, 0);
    EXPECT_EQ(e.Points[0].Users.size(), 256u);
    EXPECT_EQ(f.Vertices.size(), 256u);
    EXPECT_EQ(&f.Vertices[200], &e.Points[0].Users[200]);
    ExpectMeshLinksHold(e);
}

TEST(PointSharing, NeighbouringFacesShareTheirCommonCorners) {
    // A strip of squares, each as two triangles, built as the reader builds a quadrilateral.
    Tentity e;
    const int n = 20;
    for (int i = 0; i < n; ++i) {
        const float x0 = static_cast<float>(i), x1 = static_cast<float>(i + 1);
        tface& a = e.NewFace();
        a.AddVertex(x0, 1, 0, 0, 0, 1);
        a.AddVertex(x1, 1, 0, 0, 0, 1);
        a.AddVertex(x1, 0, 0, 0, 0, 1);
        tface& b = e.NewFace();
        b.AddVertex(x0, 1, 0, 0, 0, 1);
        b.AddVertex(x1, 0, 0, 0, 0, 1);
        b.AddVertex(x0, 0, 0, 0, 0, 1);
    }
    // Twenty squares have 21 vertical edges with two points each, 42 in all, where 120 separate
    // vertices were added.
    EXPECT_EQ(e.Points.size(), static_cast<std::size_t>(2 * (n + 1)));
    EXPECT_EQ(e.Faces.size(), static_cast<std::size_t>(2 * n));
    // The corner (1, 1, 0) is used by faces 0, 2 and 3 and refers to one point.
    const Tpoint* p = e.FindPoint(1, 1, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(e.Faces[0].Vertices[1].Point, p);
    EXPECT_EQ(e.Faces[2].Vertices[0].Point, p);
    EXPECT_EQ(e.Faces[3].Vertices[0].Point, p);
    EXPECT_EQ(p->UseCount, 3);
    ExpectMeshLinksHold(e);
}

// SetColour affects faces made later, whereas Recolour also repaints what is already built.
TEST(PointSharing, EntityColourChangesAfterBuildingChangeNothingBuilt) {
    Tentity e;
    e.SetColour(10, 20, 30);
    tface& f = e.NewFace();
    f.AddVertex(0, 0, 0, 0, 0, 1);
    f.AddVertex(1, 0, 0, 0, 0, 1);
    f.AddVertex(0, 1, 0, 0, 0, 1);
    e.SetColour(200, 100, 50);
    EXPECT_EQ(e.Colour, (TRgb{200, 100, 50}));
    EXPECT_EQ(f.Colour, (TRgb{10, 20, 30}));
    for (const Tpoint& p : e.Points)
        EXPECT_EQ(p.Colour, (TRgb{10, 20, 30}));
}

TEST(EntityRecolour, RecoloursEveryFaceAndPointAndLaterFacesShareThem) {
    Tentity e;
    e.SetColour(255, 0, 0);
    tface& f = e.NewFace();
    f.AddVertex(0, 0, 0, 0, 0, 1);
    f.AddVertex(1, 0, 0, 0, 0, 1);
    e.SetColour(0, 255, 0);
    tface& g = e.NewFace();
    g.AddVertex(0, 0, 0, 0, 0, 1); // red point found: a new green one
    ASSERT_EQ(e.Points.size(), 3u);

    e.Recolour(7, 8, 9);
    EXPECT_EQ(e.Colour, (TRgb{7, 8, 9}));
    for (const tface& x : e.Faces)
        EXPECT_EQ(x.Colour, (TRgb{7, 8, 9}));
    for (const Tpoint& p : e.Points)
        EXPECT_EQ(p.Colour, (TRgb{7, 8, 9}));
    EXPECT_EQ(e.Points.size(), 3u) << "recolouring merges nothing";
    // Points 0 and 2 now agree in both place and colour, but existing vertices keep their links.
    // Sharing is decided once, when a vertex is added.
    EXPECT_EQ(g.Vertices[0].Point, &e.Points[2]);

    tface& h = e.NewFace();
    h.AddVertex(1, 0, 0, 0, 0, 1);
    EXPECT_EQ(h.Vertices[0].Point, &e.Points[1]) << "the recoloured point has the face's colour";
    ExpectMeshLinksHold(e);
}

TEST(EntityClear, ReleasesEverythingAndForgetsTheOldPoints) {
    Tentity e;
    tface& f = e.NewFace();
    f.AddVertex(0, 0, 0, 0, 0, 1);
    f.AddVertex(5, 0, 0, 0, 0, 1);
    e.Clear();
    EXPECT_TRUE(e.Faces.empty());
    EXPECT_TRUE(e.Points.empty());
    EXPECT_EQ(e.FindPoint(0, 0, 0), nullptr);
    EXPECT_EQ(e.FindPoint(5, 0, 0), nullptr);

    // The same corners return in the opposite order, so any index or address remembered from
    // before Clear would give the wrong point below.
    tface& g = e.NewFace();
    g.AddVertex(5, 0, 0, 0, 0, 1);
    g.AddVertex(0, 0, 0, 0, 0, 1);
    ASSERT_EQ(e.Points.size(), 2u);
    EXPECT_EQ(e.FindPoint(0, 0, 0), &e.Points[1]);
    EXPECT_EQ(e.FindPoint(5, 0, 0), &e.Points[0]);
    ExpectMeshLinksHold(e);
}

// The steps run on one entity and build on each other: NewFace creates the face that the next
// three steps fill, ComputeNormals and CentreOnOrigin need that geometry, and Clear comes last. A
// vertex that reuses a point must raise the revision too, although the point list stays the same.
TEST(EntityRevision, GrowsWithEveryChangeThatDrawingShows) {
    Tentity e;
    tface& f = e.NewFace();
    f.AddVertex(0, 0, 0, 0, 0, 1);
    f.AddVertex(1, 0, 0, 0, 0, 1);
    f.AddVertex(0, 1, 0, 0, 0, 1);
    struct Step {
        const char* name;
        void (*run)(Tentity&);
    };
    const std::vector<Step> steps = {
        {"NewFace", [](Tentity& x) { x.NewFace(); }},
        {"AddVertex", [](Tentity& x) { x.Faces[1].AddVertex(2, 2, 2, 0, 0, 1); }},
        {"AddVertex, shared point", [](Tentity& x) { x.Faces[1].AddVertex(2, 2, 2, 0, 0, 1); }},
        {"AddVertex, third", [](Tentity& x) { x.Faces[1].AddVertex(0, 0, 0, 0, 0, 1); }},
        {"ComputeNormals", [](Tentity& x) { x.ComputeNormals(); }},
        {"CentreOnOrigin", [](Tentity& x) { x.CentreOnOrigin(); }},
        {"Recolour", [](Tentity& x) { x.Recolour(1, 2, 3); }},
        {"Clear", [](Tentity& x) { x.Clear(); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const auto before = e.Revision();
        s.run(e);
        // Callers may rely on the number growing, not on the size of the step.
        EXPECT_GT(e.Revision(), before);
    }
}

} // namespace
} // namespace pv
