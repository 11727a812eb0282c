// The drawing that ships against the immediate-mode reference, whole frames, where its
// shortcuts could most easily go wrong: model coordinates far larger than the distance to the
// eye, mesh data written directly after a frame, GL state that the scene never sets, the ends
// of its draw calls and its table of points, and a view scale.
#define GL_GLEXT_PROTOTYPES
#include "reference_draw.h"
#include "render_support.h"
#include "test_models.h"

#include "mesh/entity_draw.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace pv::test {
namespace {

constexpr TRgb kBackground{51, 153, 204};
constexpr TRenderMode kModes[] = {rmPoints, rmWireframe, rmSolid};

const char* ModeName(TRenderMode mode) {
    return mode == rmPoints ? "points" : mode == rmWireframe ? "wireframe" : "solid";
}

// The shipped drawing of one model against the reference, frame for frame in every mode.
class EveryModeTest : public RenderTest {
protected:
    void ExpectTheReferenceInEveryMode(Tentity& model) {
        scene.Entities = {&model};
        for (TRenderMode mode : kModes) {
            model.RenderMode = mode;
            const TRgbImage reference = ReferenceFrame();
            ASSERT_FALSE(Uniform(reference, kBackground)) << "the model is out of view";
            EXPECT_TRUE(SameFrame(reference, Frame())) << ModeName(mode);
        }
    }
};

// --- Far from the origin ------------------------------------------------------------------

struct FarCase {
    std::string Name;
    double Distance;
    TVec3 Rotation;
};

void PrintTo(const FarCase& c, std::ostream* os) {
    *os << c.Name;
}

class FarFromTheOriginTest : public EveryModeTest, public ::testing::WithParamInterface<FarCase> {};

// GL transforms in single precision: with coordinates near 1e5 or 1e6 a point 40 units before
// the eye lands pixels away from its exact place, and nothing the drawing decides for GL may
// depend on where exactly.
TEST_P(FarFromTheOriginTest, EveryPixelInEveryMode) {
    Tentity model;
    BuildFarPatch(model, GetParam().Distance, GetParam().Rotation, 20000);
    model.Rotation = GetParam().Rotation;
    model.Position = {0, 0, static_cast<float>(-(GetParam().Distance + 40))};
    ExpectTheReferenceInEveryMode(model);
}

INSTANTIATE_TEST_SUITE_P(Distances, FarFromTheOriginTest,
                         ::testing::Values(FarCase{"E5Turned30And40", 1e5, {30, 40, 0}},
                                           FarCase{"E5TurnedMinus50And20", 1e5, {-50, 20, 0}},
                                           FarCase{"E5Sideways", 1e5, {0, 90, 0}},
                                           FarCase{"E6Turned10AndMinus70", 1e6, {10, -70, 0}},
                                           FarCase{"E6Turned65And65", 1e6, {65, 65, 0}}),
                         [](const auto& info) { return info.param.Name; });

// --- Direct writes --------------------------------------------------------------------------

struct WriteCase {
    std::string Name;
    void (*Write)(Tentity&);
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.Name;
}

class DirectWriteTest : public RenderTest, public ::testing::WithParamInterface<WriteCase> {};

// Positions, colours and normals written into the mesh after a frame, without the entity's
// operations and without Touch(), show in the next frame.
TEST_P(DirectWriteTest, ShowsInTheNextFrame) {
    for (TRenderMode mode : kModes) {
        Tentity model;
        BuildGrid(model, 12);
        model.Position = {0, 0, -8};
        model.Rotation = {-30, 20, 0};
        model.RenderMode = mode;
        scene.Entities = {&model};
        const TRgbImage before = Frame();
        GetParam().Write(model);
        const TRgbImage reference = ReferenceFrame();
        EXPECT_FALSE(SameFrame(before, reference)) << "the write changes nothing";
        EXPECT_TRUE(SameFrame(reference, Frame())) << ModeName(mode);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, DirectWriteTest,
    ::testing::Values(WriteCase{"PointSetColour",
                                [](Tentity& e) {
                                    for (std::size_t i = 0; i < e.Points.size(); i += 3)
                                        e.Points[i].SetColour(255, 40, 40);
                                }},
                      // Mirrored, every face turns round: the culled ones come into view.
                      WriteCase{"PointSetCoords",
                                [](Tentity& e) {
                                    for (Tpoint& p : e.Points)
                                        p.SetCoords(-p.x, p.y, p.z);
                                }},
                      WriteCase{"PointCoordinates",
                                [](Tentity& e) {
                                    for (std::size_t i = 0; i < e.Points.size(); i += 2) {
                                        e.Points[i].y += 0.3f;
                                        e.Points[i].z -= 0.5f;
                                    }
                                }},
                      WriteCase{"VertexNormals",
                                [](Tentity& e) {
                                    for (tface& f : e.Faces)
                                        for (std::size_t k = 0; k < f.Vertices.size(); ++k)
                                            f.Vertices[k].Normal = {0.6f, 0, -0.8f};
                                }}),
    [](const auto& info) { return info.param.Name; });

// --- Draw calls and the table of points ------------------------------------------------------

constexpr std::size_t kBatchFaces = kDrawBatchCorners / 3;

struct BatchCase {
    std::string Name;
    TGridLayout Layout;
};

void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.Name;
}

class BatchTest : public EveryModeTest, public ::testing::WithParamInterface<BatchCase> {};

// Corners go to GL in draw calls of a bounded size; in point mode kept faces send points and
// the others triangles, and each point once while the table of points holds it. None of it
// may move a face out of its place in the list or leave one out: every face here lies in one
// plane with the faces it overlaps, so the first one drawn shows.
TEST_P(BatchTest, EveryPixelInEveryMode) {
    Tentity model;
    BuildLayeredGrid(model, GetParam().Layout);
    model.Position = {0, 0, -9};
    model.Rotation = {-25, 15, 0};
    ExpectTheReferenceInEveryMode(model);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BatchTest,
    ::testing::Values(
        // Facing the eye, every face goes to GL: a polygon comes when the draw call is full,
        // one face short of full, one face into the next, and right after another polygon.
        BatchCase{"PolygonsAtTheEndsOfDrawCalls",
                  {80,
                   2,
                   {kBatchFaces, 2 * kBatchFaces, 3 * kBatchFaces + 2, 3 * kBatchFaces + 3},
                   0,
                   0}},
        // More points than one draw call holds in one run of kept faces, in point mode.
        BatchCase{"PointsPastOneDrawCall", {120, 2, {}, 0, 0}},
        // Faces of no area are sent as triangles among kept faces sent as points.
        BatchCase{"PointsAndTrianglesInTurn", {60, 2, {}, 3, 0}},
        // More points than the table holds, used in no order: points are pushed out of the
        // table and worked out (and in point mode sent) again.
        BatchCase{"ShuffledPastThePointTable", {256, 1, {}, 0, 11}}),
    [](const auto& info) { return info.param.Name; });

// --- View scale -------------------------------------------------------------------------------

class ViewScaleTest : public EveryModeTest, public ::testing::WithParamInterface<float> {};

// The scale applies after the rotations; the shortcuts' bound of GL's error takes the scaled
// matrix as it is.
TEST_P(ViewScaleTest, EveryPixelInEveryMode) {
    Tentity model;
    model.SetColour(120, 170, 210);
    BuildTorus(model, 120, 40, 2, 0.8f);
    model.Position = {0, 0, -12};
    model.Rotation = {-40, 10, 25};
    model.ViewScale = GetParam();
    ExpectTheReferenceInEveryMode(model);
}

INSTANTIATE_TEST_SUITE_P(Scales, ViewScaleTest, ::testing::Values(0.3f, 1.7f, 4.0f),
                         [](const auto& info) {
                             return "Scale" + std::to_string(static_cast<int>(info.param * 10));
                         });

// --- The parallel projection -----------------------------------------------------------------

// The shortcuts' bound of GL's error takes the projection matrix as it is: the orthographic
// one, nearer than the near plane too.
class OrthographicIdentityTest : public EveryModeTest,
                                 public ::testing::WithParamInterface<float> {};

TEST_P(OrthographicIdentityTest, EveryPixelInEveryMode) {
    Tentity model;
    model.SetColour(120, 170, 210);
    BuildTorus(model, 120, 40, 2, 0.8f);
    model.Position = {0.03f, -0.02f, GetParam()};
    model.Rotation = {-40, 10, 25};
    model.ViewScale = -GetParam() / 10; // as large in the view at every depth
    scene.Entities = {&model};
    scene.Perspective = false;
    scene.SetViewArea(kWidth, kHeight);
    ExpectTheReferenceInEveryMode(model);
}

INSTANTIATE_TEST_SUITE_P(Depths, OrthographicIdentityTest, ::testing::Values(-10.0f, -0.5f),
                         [](const auto& info) {
                             return "Z" + std::to_string(static_cast<int>(-info.param * 10));
                         });

// --- GL state that the scene never sets ------------------------------------------------------

/// Runs `undo` when the last copy of the result is released.
std::shared_ptr<void> Undo(std::function<void()> undo) {
    return {nullptr, [undo](void*) { undo(); }};
}

/// Draws into a framebuffer with a colour buffer and no depth buffer, where GL's depth test
/// passes every fragment.
std::shared_ptr<void> DepthlessFramebuffer() {
    GLuint framebuffer = 0, colour = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        ADD_FAILURE() << "the framebuffer is incomplete";
    GLint depthBits = -1;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_EQ(depthBits, 0);
    return Undo([framebuffer, colour] {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &colour);
    });
}

struct StateCase {
    std::string Name;
    std::shared_ptr<void> (*Set)(); ///< the result puts the scene's state back when released
};

void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.Name;
}

class UnusualStateTest : public RenderTest, public ::testing::WithParamInterface<StateCase> {};

// Where a shortcut of the arrays rests on the scene's GL state, other state makes it stand
// aside: the frame stays the one that a polygon per face gives.
TEST_P(UnusualStateTest, EveryPixelInEveryMode) {
    const std::vector<std::pair<std::string, void (*)(Tentity&)>> models = {
        // Shared corners lit differently by each face, each face's corners differently.
        {"patchwork", [](Tentity& e) { BuildPatchwork(e, 20, 3); }},
        // Faces turned both ways, many smaller than a pixel.
        {"fine torus", [](Tentity& e) { BuildTorus(e, 300, 100, 2, 0.8f); }},
    };
    bool shown = false; // some state hides a model in some modes, but not everything
    for (const auto& [name, build] : models) {
        Tentity model;
        model.SetColour(120, 170, 210);
        build(model);
        model.Position = {0.1f, 0, name == "patchwork" ? -10.0f : -40.0f};
        model.Rotation = {-35, 15, 10};
        scene.Entities = {&model};
        const std::shared_ptr<void> state = GetParam().Set();
        for (TRenderMode mode : kModes) {
            model.RenderMode = mode;
            const TRgbImage reference = ReferenceFrame();
            shown = shown || !Uniform(reference, kBackground);
            EXPECT_TRUE(SameFrame(reference, Frame())) << name << ", " << ModeName(mode);
        }
    }
    EXPECT_TRUE(shown) << "nothing in view";
}

INSTANTIATE_TEST_SUITE_P(
    States, UnusualStateTest,
    ::testing::Values(
        StateCase{"NoDepthBuffer", DepthlessFramebuffer},
        StateCase{"FlatShading",
                  [] {
                      glShadeModel(GL_FLAT);
                      return Undo([] { glShadeModel(GL_SMOOTH); });
                  }},
        // Triangles made of corners 1, 2, 0 would take their colour from corner 1.
        StateCase{"FlatShadingFromTheFirstVertex",
                  [] {
                      glShadeModel(GL_FLAT);
                      glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
                      return Undo([] {
                          glProvokingVertex(GL_LAST_VERTEX_CONVENTION);
                          glShadeModel(GL_SMOOTH);
                      });
                  }},
        // Point and line mode leave out the corners and edges that follow a false edge flag;
        // GL_POINTS knows no edge flags.
        StateCase{"EdgeFlagOff",
                  [] {
                      glEdgeFlag(GL_FALSE);
                      return Undo([] { glEdgeFlag(GL_TRUE); });
                  }},
        // An enabled array that immediate mode ignores and glDrawArrays would read.
        StateCase{"EdgeFlagArrayOn",
                  [] {
                      auto flags = std::make_shared<std::vector<GLboolean>>(1 << 19, GL_FALSE);
                      glEdgeFlagPointer(0, flags->data());
                      glEnableClientState(GL_EDGE_FLAG_ARRAY);
                      return Undo([flags] {
                          glDisableClientState(GL_EDGE_FLAG_ARRAY);
                          glEdgeFlagPointer(0, nullptr);
                      });
                  }},
        StateCase{"ClipPlane",
                  [] {
                      glMatrixMode(GL_MODELVIEW);
                      glLoadIdentity();
                      const GLdouble plane[4] = {1, 0.3, 0, 0.4}; // eye space: x + 0.3 y > -0.4
                      glClipPlane(GL_CLIP_PLANE0, plane);
                      glEnable(GL_CLIP_PLANE0);
                      return Undo([] { glDisable(GL_CLIP_PLANE0); });
                  }},
        StateCase{"FrontFacesCulled",
                  [] {
                      glCullFace(GL_FRONT);
                      return Undo([] { glCullFace(GL_BACK); });
                  }},
        StateCase{"ClockwiseFront",
                  [] {
                      glFrontFace(GL_CW);
                      return Undo([] { glFrontFace(GL_CCW); });
                  }}),
    [](const auto& info) { return info.param.Name; });

} // namespace
} // namespace pv::test
