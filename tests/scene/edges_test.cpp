// The solid picture with edges: the outlines of the faces GL keeps, over the solid frame,
// black or white by the face's colour, without the edges that HiddenEdges marks and without
// those behind the surface.
#include "render_support.h"
#include "test_models.h"

#include "mesh/entity_draw.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace pv::test {
namespace {

constexpr TRgb kBlack{0, 0, 0};
constexpr TRgb kWhite{255, 255, 255};

/// The pixel (column, row from the top) of an entity point of a model at (0, 0, -10),
/// unturned, under the viewer's perspective.
std::array<int, 2> PixelOf(float x, float y, float z) {
    const double f = 1 / std::tan(15 * std::numbers::pi / 180);
    const double depth = 10.0 - z;
    return {static_cast<int>(std::floor(kWidth / 2.0 + f * x / depth * kHeight / 2.0)),
            static_cast<int>(std::floor(kHeight / 2.0 - f * y / depth * kHeight / 2.0))};
}

/// Whether a pixel of `colour` lies within one pixel of the entity point (x, y, z).
bool ColourNear(const TRgbImage& image, TRgb colour, float x, float y, float z) {
    const auto [px, py] = PixelOf(x, y, z);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (PixelAt(image, px + dx, py + dy) == colour) return true;
    return false;
}

TVec3 Middle(const Tpoint& a, const Tpoint& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

class EdgesTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        entity.SetColour(120, 170, 210);
        entity.SetPosition(0, 0, -10);
        scene.Entities.push_back(&entity);
    }
    TRgbImage SolidFrame() {
        scene.Edges = false;
        return Frame();
    }
    TRgbImage EdgesFrame() {
        scene.Edges = true;
        return Frame();
    }

    Tentity entity;
};

// Over a flat grid every edge of every face shows, and nothing else changes: each pixel is
// the solid frame's or an edge's.
TEST_F(EdgesTest, EveryFaceShowsItsEdges) {
    BuildGrid(entity, 8);
    const TRgbImage solid = SolidFrame();
    const TRgbImage edges = EdgesFrame();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const TRgb shown = PixelAt(edges, x, y);
            ASSERT_TRUE(shown == PixelAt(solid, x, y) || shown == kBlack) << x << ", " << y;
        }
    for (const tface& f : entity.Faces) {
        for (std::size_t i = 0; i < 3; ++i) {
            const TVec3 m = Middle(*f.Vertices[i].Point, *f.Vertices[(i + 1) % 3].Point);
            EXPECT_TRUE(ColourNear(edges, kBlack, m.x, m.y, m.z)) << "edge " << i;
        }
        const Tpoint &a = *f.Vertices[0].Point, &b = *f.Vertices[1].Point,
                     &c = *f.Vertices[2].Point;
        const auto [px, py] = PixelOf((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, 0);
        EXPECT_EQ(PixelAt(edges, px, py), PixelAt(solid, px, py)) << "inside the face";
    }
}

// Turned away from the eye, a face and its edge differ in depth by up to half a pixel of the
// face's slope where the pixel centre lies off the edge: still every edge shows whole. A
// flat grid hides nothing of itself, so the edges are those drawn with no depth test at all.
class SlopedEdgesTest : public EdgesTest, public ::testing::WithParamInterface<TVec3> {};

TEST_P(SlopedEdgesTest, ShowWhole) {
    BuildGrid(entity, 8);
    entity.Rotation = GetParam();
    const TRgbImage edges = EdgesFrame();
    SolidFrame();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_MODELVIEW);
    LoadModelView(entity);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor3ub(0, 0, 0);
    glBegin(GL_TRIANGLES);
    for (const tface& f : entity.Faces)
        for (std::size_t i = 0; i < 3; ++i) {
            const Tpoint& p = *f.Vertices[i].Point;
            glVertex3f(p.x, p.y, p.z);
        }
    glEnd();
    glPopAttrib();
    EXPECT_TRUE(SameFrame({kWidth, kHeight, surface.ReadPixels()}, edges));
}

INSTANTIATE_TEST_SUITE_P(Turns, SlopedEdgesTest,
                         ::testing::Values(TVec3{0, 0, 0}, TVec3{0, 20, 0}, TVec3{-50, 20, 0},
                                           TVec3{-75, 20, 10}),
                         [](const auto& info) {
                             const TVec3& r = info.param;
                             return "X" + std::to_string(static_cast<int>(-r.x)) + "Y" +
                                    std::to_string(static_cast<int>(r.y)) + "Z" +
                                    std::to_string(static_cast<int>(r.z));
                         });

// The diagonals that split the cells are marked: they stay out, the cells' sides show.
TEST_F(EdgesTest, HiddenEdgesStayOut) {
    BuildGrid(entity, 8);
    // BuildGrid's faces: (x, y), (x + dx, y), (x + dx, y + dy) with the diagonal from corner
    // 2 to 0, then (x, y), (x + dx, y + dy), (x, y + dy) with the diagonal from corner 0 to 1.
    for (std::size_t i = 0; i < entity.Faces.size(); ++i)
        entity.HiddenEdges.push_back(i % 2 == 0 ? 4 : 1);
    const TRgbImage edges = EdgesFrame();
    for (std::size_t i = 0; i < entity.Faces.size(); i += 2) {
        const tface& f = entity.Faces[i];
        const TVec3 diagonal = Middle(*f.Vertices[2].Point, *f.Vertices[0].Point);
        EXPECT_FALSE(ColourNear(edges, kBlack, diagonal.x, diagonal.y, 0)) << "face " << i;
        const TVec3 side = Middle(*f.Vertices[0].Point, *f.Vertices[1].Point);
        EXPECT_TRUE(ColourNear(edges, kBlack, side.x, side.y, 0)) << "face " << i;
    }
}

// A face of four corners is outlined whole, less the edge its first bit marks.
TEST_F(EdgesTest, FaceOfFourCornersIsOutlined) {
    AddFace(entity, {{-2, -1, 0}, {2, -1, 0}, {2, 1, 0}, {-2, 1, 0}}, {0, 0, 1});
    const TRgbImage all = EdgesFrame();
    for (const TVec3& m : {TVec3{0, -1, 0}, TVec3{2, 0, 0}, TVec3{0, 1, 0}, TVec3{-2, 0, 0}})
        EXPECT_TRUE(ColourNear(all, kBlack, m.x, m.y, m.z)) << m.x << ", " << m.y;
    entity.HiddenEdges = {1};
    const TRgbImage less = EdgesFrame();
    EXPECT_FALSE(ColourNear(less, kBlack, 0, -1, 0));
    EXPECT_TRUE(ColourNear(less, kBlack, 0, 1, 0));
}

TEST(EdgeColourTest, WhiteBelowLuminance80) {
    EXPECT_EQ(EdgeColour({120, 170, 210}), kBlack);
    EXPECT_EQ(EdgeColour({80, 80, 80}), kBlack); // 80 exactly
    EXPECT_EQ(EdgeColour({79, 80, 80}), kWhite); // 79.701
    EXPECT_EQ(EdgeColour({255, 0, 0}), kWhite);  // 76.245
    EXPECT_EQ(EdgeColour({0, 137, 0}), kBlack);  // 80.419
    EXPECT_EQ(EdgeColour({0, 0, 255}), kWhite);  // 29.07
}

TEST_F(EdgesTest, DarkFacesGetWhiteEdges) {
    entity.SetColour(40, 40, 40);
    BuildGrid(entity, 8);
    const TRgbImage edges = EdgesFrame();
    const tface& f = entity.Faces[0];
    const TVec3 m = Middle(*f.Vertices[0].Point, *f.Vertices[1].Point);
    EXPECT_TRUE(ColourNear(edges, kWhite, m.x, m.y, m.z));
    EXPECT_FALSE(ColourNear(edges, kBlack, m.x, m.y, m.z));
}

// A grid half a unit behind a square that covers it: none of its edges shows through, nor
// does anything of the turned-away face behind both.
TEST_F(EdgesTest, EdgesBehindTheSurfaceStayHidden) {
    BuildGrid(entity, 8);
    for (Tpoint& p : entity.Points)
        p.z = -0.5f;
    entity.PointsMoved();
    AddFace(entity, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}, {0, 0, -1}); // turned away
    entity.SetColour(200, 200, 200);
    AddFace(entity, {{-3.5f, -2.5f, 0.5f}, {3.5f, -2.5f, 0.5f}, {3.5f, 2.5f, 0.5f}}, {0, 0, 1});
    AddFace(entity, {{-3.5f, -2.5f, 0.5f}, {3.5f, 2.5f, 0.5f}, {-3.5f, 2.5f, 0.5f}}, {0, 0, 1});
    entity.HiddenEdges.assign(entity.Faces.size(), 0);
    entity.HiddenEdges[entity.Faces.size() - 2] = 4; // the cover's diagonal
    entity.HiddenEdges[entity.Faces.size() - 1] = 1;
    const TRgbImage solid = SolidFrame();
    const TRgbImage edges = EdgesFrame();
    // Inside the cover, away from its own outline, the picture is the solid one.
    const auto [left, top] = PixelOf(-3.4f, 2.4f, 0.5f);
    const auto [right, bottom] = PixelOf(3.4f, -2.4f, 0.5f);
    int differing = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            differing += PixelAt(edges, x, y) == PixelAt(solid, x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(ColourNear(edges, kBlack, 0, -2.5f, 0.5f)); // the cover's own outline
}

// The edge pass belongs to the solid picture: the other modes stay as they are, and the next
// frame without it is the solid frame again (the pass leaves GL's state as it found it).
TEST_F(EdgesTest, OnlyOverSolidAndLeavesNoTrace) {
    BuildTorus(entity, 24, 12, 2, 0.8f);
    entity.Rotation = {30, 20, 0};
    const TRgbImage solid = SolidFrame();
    for (TRenderMode mode : {rmPoints, rmWireframe}) {
        entity.RenderMode = mode;
        const TRgbImage plain = SolidFrame();
        EXPECT_TRUE(SameFrame(plain, EdgesFrame())) << mode;
    }
    entity.RenderMode = rmSolid;
    EXPECT_FALSE(SameFrame(solid, EdgesFrame()));
    EXPECT_TRUE(SameFrame(solid, SolidFrame()));
    EXPECT_TRUE(SameFrame(ReferenceFrame(), SolidFrame()));
}

} // namespace
} // namespace pv::test
