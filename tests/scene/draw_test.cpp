#define GL_GLEXT_PROTOTYPES
#include "reference_draw.h"
#include "render_support.h"
#include "test_models.h"

#include "mesh/entity_draw.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace pv::test {
namespace {

constexpr TRgb kBackground{51, 153, 204};
constexpr TRgb kFacing{114, 162, 200};     // 0.95 of 120, 170, 210
constexpr TRgb kAmbientOnly{84, 119, 147}; // 0.7 of it

/// Window pixel (column, row from the top) of an eye-space point under the viewer's
/// projection: 30 degrees vertical field of view over 639 x 425 pixels.
std::array<int, 2> PixelOf(TVec3 eye) {
    const double f = 1 / std::tan(15 * std::numbers::pi / 180);
    const double x = kWidth / 2.0 + f * eye.x / -eye.z * kHeight / 2.0;
    const double y = kHeight / 2.0 - f * eye.y / -eye.z * kHeight / 2.0;
    return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

TRgb PixelAtEye(const TRgbImage& image, TVec3 eye) {
    const auto [x, y] = PixelOf(eye);
    return PixelAt(image, x, y);
}

class DrawTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        entity.SetColour(120, 170, 210);
        entity.SetPosition(0, 0, -10);
        scene.Entities.push_back(&entity);
    }

    Tentity entity;
};

struct NormalCase {
    std::string Name;
    TVec3 Normal;
    TRgb Shown;
};

void PrintTo(const NormalCase& c, std::ostream* os) {
    *os << c.Name;
}

class FaceLightingTest : public DrawTest, public ::testing::WithParamInterface<NormalCase> {};

// A face seen from the front shows its colour times 0.7 + 0.25 x the eye-space normal's z.
TEST_P(FaceLightingTest, ShowsItsColourLitByTheNormal) {
    AddFace(entity, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, GetParam().Normal);
    const TRgbImage frame = Frame();
    EXPECT_TRUE(Near(GetParam().Shown, PixelAt(frame, kWidth / 2, kHeight / 2)));
    EXPECT_EQ(PixelAt(frame, 0, 0), kBackground);
    EXPECT_EQ(PixelAt(frame, kWidth - 1, kHeight - 1), kBackground);
}

INSTANTIATE_TEST_SUITE_P(Normals, FaceLightingTest,
                         ::testing::Values(NormalCase{"TurnedToTheEye", {0, 0, 1}, kFacing},
                                           NormalCase{"TurnedAway", {0, 0, -1}, kAmbientOnly},
                                           NormalCase{"Sideways", {1, 0, 0}, kAmbientOnly},
                                           NormalCase{"Zero", {0, 0, 0}, kAmbientOnly},
                                           NormalCase{"Tilted", {0, 0.6f, 0.8f}, {108, 153, 189}}),
                         [](const auto& info) { return info.param.Name; });

// A view scale makes the model larger or smaller, not lighter or darker: GL makes the scaled
// normals unit length again.
TEST_F(DrawTest, ViewScaleLeavesTheLightingAsItIs) {
    AddFace(entity, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 0.6f, 0.8f});
    for (float scale : {0.25f, 1.0f, 3.0f}) {
        entity.ViewScale = scale;
        const TRgbImage frame = Frame();
        EXPECT_TRUE(Near({108, 153, 189}, PixelAt(frame, kWidth / 2, kHeight / 2))) << scale;
        // The square reaches 79.3 pixels from the centre at scale 1.
        const int reach = static_cast<int>(79.3f * scale);
        EXPECT_TRUE(Near({108, 153, 189}, PixelAt(frame, kWidth / 2 + reach - 2, kHeight / 2)))
            << scale;
        EXPECT_EQ(PixelAt(frame, kWidth / 2 + reach + 2, kHeight / 2), kBackground) << scale;
        EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    }
}

TEST_F(DrawTest, ClockwiseFacesAreCulledInEveryMode) {
    AddFace(entity, {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}, {0, 0, 1});
    AddFace(entity, {{-1, -1, 0.5f}, {0, 1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}}, {0, 0, 1});
    for (TRenderMode mode : {rmPoints, rmWireframe, rmSolid}) {
        entity.RenderMode = mode;
        EXPECT_TRUE(Uniform(Frame(), kBackground)) << "mode " << mode;
    }
}

// The face that the 3DFACE (0,0,0) (1,0,0) (1,1,0) (1,1,0) becomes: culled from the front,
// drawn and facing the eye once turned about y by 180 degrees.
TEST_F(DrawTest, TriangleFromAThreeCornerFaceShowsWhenTurnedAround) {
    AddFace(entity, {{1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 0, -1});
    EXPECT_TRUE(Uniform(Frame(), kBackground));
    entity.Rotation.y = 180;
    const TRgbImage frame = Frame();
    EXPECT_TRUE(Near(kFacing, PixelAtEye(frame, {-0.7f, 0.3f, -10})));
    EXPECT_EQ(PixelAtEye(frame, {0.3f, 0.3f, -10}), kBackground);
}

// Rotation (90, 0, 90) at (0, 0, -10): the entity point (1, 0, 0) arrives at (0, 0, -9), and
// the plane x = 1 faces the eye.
TEST_F(DrawTest, RotationsApplyAboutZThenYThenXThenTheTranslation) {
    AddFace(entity, {{1, -0.5f, -0.5f}, {1, 0.5f, -0.5f}, {1, 0.5f, 0.5f}, {1, -0.5f, 0.5f}},
            {1, 0, 0});
    entity.Rotation = {90, 0, 90};
    const TRgbImage frame = Frame();

    std::array<float, 16> m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    EXPECT_NEAR(m[0] + m[12], 0, 1e-6); // column-major: M (1, 0, 0, 1)
    EXPECT_NEAR(m[1] + m[13], 0, 1e-6);
    EXPECT_NEAR(m[2] + m[14], -9, 1e-6);

    // A unit square at distance 9 spans 44 pixels from the centre; at 10 it would span 39.6.
    EXPECT_TRUE(Near(kFacing, PixelAtEye(frame, {0, 0, -9})));
    EXPECT_TRUE(Near(kFacing, PixelAtEye(frame, {0, 0.47f, -9})));
    EXPECT_TRUE(Near(kFacing, PixelAtEye(frame, {-0.47f, 0, -9})));
    EXPECT_EQ(PixelAtEye(frame, {0, 0.53f, -9}), kBackground);
    EXPECT_EQ(PixelAtEye(frame, {0.53f, 0, -9}), kBackground);
}

TEST_F(DrawTest, OtherRenderModeValuesKeepTheLastPolygonMode) {
    AddFace(entity, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 0, 1});
    entity.RenderMode = static_cast<TRenderMode>(7);
    const TRgbImage firstFrame = Frame(); // a new context fills
    entity.RenderMode = rmSolid;
    EXPECT_TRUE(SameFrame(Frame(), firstFrame));

    entity.RenderMode = rmWireframe;
    const TRgbImage wireframe = Frame();
    entity.RenderMode = static_cast<TRenderMode>(-3);
    EXPECT_TRUE(SameFrame(wireframe, Frame()));
    EXPECT_TRUE(Near(kBackground, PixelAt(wireframe, kWidth / 2, kHeight / 2), 0));
}

TEST_F(DrawTest, EntityColourSetAfterLoadingChangesNothing) {
    AddFace(entity, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 0, 1});
    const TRgbImage before = Frame();
    entity.SetColour(255, 0, 0);
    EXPECT_TRUE(SameFrame(before, Frame()));
    entity.Recolour(255, 0, 0);
    EXPECT_TRUE(Near({242, 0, 0}, PixelAt(Frame(), kWidth / 2, kHeight / 2)));
}

// --- What the drawing leaves out, renderer by renderer ----------------------------------------

struct PolicyCase {
    std::string Name;
    std::string_view Renderer;
    int SubpixelBits;
    TLeaveOutPolicy Expected;
};

void PrintTo(const PolicyCase& c, std::ostream* os) {
    *os << c.Name;
}

class LeaveOutPolicyTest : public ::testing::TestWithParam<PolicyCase> {};

// Faces are left out only where the bound of GL's error is known to hold, with a snapping
// allowance no finer than the renderer's own grid.
TEST_P(LeaveOutPolicyTest, FollowsTheRendererAndItsSubpixelGrid) {
    EXPECT_EQ(LeaveOutPolicy(GetParam().Renderer, GetParam().SubpixelBits), GetParam().Expected);
}

constexpr TLeaveOutPolicy kEveryFace{};

INSTANTIATE_TEST_SUITE_P(
    Renderers, LeaveOutPolicyTest,
    ::testing::Values(
        PolicyCase{"Llvmpipe", "llvmpipe (LLVM 15.0.6, 256 bits)", 8, {true, 0x1p-8}},
        PolicyCase{"LlvmpipeNamedAlone", "llvmpipe", 8, {true, 0x1p-8}},
        PolicyCase{"Softpipe", "softpipe", 4, {true, 0x1p-4}},
        PolicyCase{"FewerBitsWiden", "llvmpipe (LLVM 15.0.6, 256 bits)", 2, {true, 0x1p-2}},
        PolicyCase{"NoSubpixelsAWholePixel", "softpipe", 0, {true, 1}},
        PolicyCase{"MoreBitsNeverNarrow", "softpipe", 12, {true, 0x1p-8}},
        PolicyCase{"NoReport", "llvmpipe (LLVM 15.0.6, 256 bits)", -1, kEveryFace},
        PolicyCase{"MesaHardware", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 8, kEveryFace},
        PolicyCase{"OtherVendor", "NVIDIA GeForce GTX 1060/PCIe/SSE2", 8, kEveryFace},
        PolicyCase{"LayeredOverLlvmpipe", "zink (llvmpipe (LLVM 15.0.6, 256 bits))", 8, kEveryFace},
        PolicyCase{"VirtualGpu", "virgl (LLVMPIPE (LLVM 15.0.6, 256 bits))", 8, kEveryFace},
        PolicyCase{"LongerName", "llvmpipeX", 8, kEveryFace},
        PolicyCase{"Empty", "", 8, kEveryFace}),
    [](const auto& info) { return info.param.Name; });

/// Primitives that GL's vertex processing makes while `draw` runs.
GLuint PrimitivesWhile(const std::function<void()>& draw) {
    GLuint query = 0, count = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
}

// The render tests run on Mesa's software renderers, where the drawing leaves out the faces
// that GL certainly culls: about half of a closed model never reaches GL.
TEST_F(DrawTest, LeavesOutCulledFacesOnMesaSoftwareRenderers) {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    GLint subpixelBits = -1;
    glGetIntegerv(GL_SUBPIXEL_BITS, &subpixelBits);
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(LeaveOutPolicy(renderer, subpixelBits).Allowed)
        << renderer << ", " << subpixelBits << " sub-pixel bits";

    BuildTorus(entity, 48, 20, 2, 0.8f);
    entity.Rotation = {30, 20, 0};
    const GLuint reference = PrimitivesWhile([this] { ReferenceFrame(); });
    const GLuint shipped = PrimitivesWhile([this] { Frame(); });
    if (reference == 0) GTEST_SKIP() << renderer << " counts no primitives";
    EXPECT_EQ(reference, entity.Faces.size());
    EXPECT_GT(shipped, reference / 4);
    EXPECT_LT(shipped, reference * 3 / 5);
}

// --- The drawing that ships against the immediate-mode reference, whole frames -------------

/// Many small triangles crossing each other in depth, each with its own colour and a normal
/// of its own at every corner, some wound clockwise, some with zero normals.
void BuildTangle(Tentity& entity, int count) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> centre(-2.2f, 2.2f), offset(-0.6f, 0.6f), unit(-1, 1);
    for (int i = 0; i < count; ++i) {
        entity.SetColour(static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                         static_cast<std::uint8_t>(rng()));
        const TVec3 c{centre(rng), centre(rng) * 0.7f, centre(rng)};
        tface& face = entity.NewFace();
        for (int k = 0; k < 3; ++k) {
            const bool zero = i % 11 == 0;
            face.AddVertex(c.x + offset(rng), c.y + offset(rng), c.z + offset(rng),
                           zero ? 0 : unit(rng), zero ? 0 : unit(rng), zero ? 0 : unit(rng));
        }
    }
}

/// Triangles and faces of other sizes in one list, overlapping in one plane so that the
/// order of drawing decides which stays (the first one under GL_LESS).
void BuildMixed(Tentity& entity) {
    const std::array<TRgb, 6> colours = {
        {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}}};
    int n = 0;
    auto colour = [&] {
        const TRgb c = colours[static_cast<std::size_t>(n++) % colours.size()];
        entity.SetColour(c.R, c.G, c.B);
    };
    for (int row = 0; row < 3; ++row) {
        const float y = -1.5f + row * 1.2f;
        colour();
        AddFace(entity, {{-2, y, 0}, {0.5f, y, 0}, {0.5f, y + 1, 0}}, {0, 0, 1});
        colour();
        AddFace(entity,
                {{-1, y + 0.1f, 0}, {1.5f, y + 0.1f, 0}, {1.5f, y + 0.9f, 0}, {-1, y + 0.9f, 0}},
                {0, 0, 1});
        colour();
        AddFace(entity, {{-2.5f, y, 0}, {-1.8f, y + 0.2f, 0}}, {0, 0, 1}); // two corners
        colour();
        AddFace(entity, {{-0.5f, y + 0.2f, 0}, {2, y + 0.2f, 0}, {2, y + 0.8f, 0}}, {0, 0, 1});
        colour();
        AddFace(entity,
                {{0, y, 0},
                 {1, y + 0.2f, 0},
                 {1.2f, y + 0.7f, 0},
                 {0.5f, y + 1, 0},
                 {-0.3f, y + 0.6f, 0}},
                {0.3f, 0.3f, 0.9f});
        colour();
        AddFace(entity, {{2.5f, y, 0}}, {0, 0, 1}); // one corner
        entity.NewFace();                           // none
    }
}

struct ModelCase {
    std::string Name;
    void (*Build)(Tentity&);
};

struct FrameCase {
    ModelCase Model;
    TRenderMode Mode;
    TVec3 Rotation;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.Model.Name << " mode " << c.Mode;
}

std::string FrameCaseName(const ::testing::TestParamInfo<FrameCase>& info) {
    const FrameCase& c = info.param;
    const char* modes[] = {"Points", "Wireframe", "Solid"};
    auto angle = [](float a) { return std::to_string(static_cast<int>(a) + 360); };
    return c.Model.Name + modes[c.Mode] + angle(c.Rotation.x) + "_" + angle(c.Rotation.y) + "_" +
           angle(c.Rotation.z);
}

class SameAsImmediateTest : public DrawTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(SameAsImmediateTest, EveryPixelOfTheFrame) {
    GetParam().Model.Build(entity);
    entity.RenderMode = GetParam().Mode;
    entity.Rotation = GetParam().Rotation;
    const TRgbImage reference = ReferenceFrame();
    const TRgbImage shipped = Frame();
    ASSERT_FALSE(Uniform(reference, kBackground)) << "the model is out of view";
    EXPECT_TRUE(SameFrame(reference, shipped));
}

std::vector<FrameCase> FrameCases() {
    const std::vector<ModelCase> models = {
        {"Torus", [](Tentity& e) { BuildTorus(e, 48, 20, 2, 0.8f); }},
        // 60 000 faces, most smaller than a pixel.
        {"FineTorus", [](Tentity& e) { BuildTorus(e, 300, 100, 2, 0.8f); }},
        {"Tangle", [](Tentity& e) { BuildTangle(e, 4000); }},
        {"Mixed", BuildMixed},
    };
    std::vector<FrameCase> cases;
    for (const ModelCase& m : models)
        for (TRenderMode mode : {rmPoints, rmWireframe, rmSolid})
            for (TVec3 r : {TVec3{0, 0, 0}, TVec3{30, 20, 0}, TVec3{340, -320, 75}})
                cases.push_back({m, mode, r});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Models, SameAsImmediateTest, ::testing::ValuesIn(FrameCases()),
                         FrameCaseName);

struct PlacementCase {
    std::string Name;
    TVec3 Position;
    TVec3 Rotation;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.Name;
}

class PointModeTest : public DrawTest, public ::testing::WithParamInterface<PlacementCase> {};

// Point mode leaves out corners that GL would reject; wherever the model lies, across the
// near and far planes, beside the view or far away, the frame stays the same.
TEST_P(PointModeTest, EveryPixelWhereverTheModelLies) {
    const std::vector<std::pair<std::string, void (*)(Tentity&)>> models = {
        {"torus", [](Tentity& e) { BuildTorus(e, 60, 24, 2, 0.8f); }},
        {"grid", [](Tentity& e) { BuildGrid(e); }},
        {"tangle", [](Tentity& e) { BuildTangle(e, 3000); }},
        {"mixed", BuildMixed},
    };
    for (const auto& [name, build] : models) {
        Tentity model;
        build(model);
        model.RenderMode = rmPoints;
        model.Position = GetParam().Position;
        model.Rotation = GetParam().Rotation;
        scene.Entities = {&model};
        EXPECT_TRUE(SameFrame(ReferenceFrame(), Frame())) << name;
    }
    scene.Entities = {&entity};
}

INSTANTIATE_TEST_SUITE_P(
    Placements, PointModeTest,
    ::testing::Values(PlacementCase{"InView", {0, 0, -10}, {-55, 0, 20}},
                      PlacementCase{"FacingTheEye", {0, 0, -8}, {0, 0, 0}},
                      PlacementCase{"AcrossTheNearPlane", {0.3f, 0.2f, -1.5f}, {-30, 10, 0}},
                      PlacementCase{"AroundTheEye", {0, 0, 0}, {80, 0, 0}},
                      PlacementCase{"BesideTheView", {4.5f, 2.5f, -10}, {20, 30, 0}},
                      PlacementCase{"FarAway", {0, 0, -90}, {-40, 10, 0}},
                      PlacementCase{"AcrossTheFarPlane", {0, 0, -100}, {0, 90, 0}},
                      PlacementCase{"Tiny", {0.5f, 0, -2000}, {0, 0, 0}}),
    [](const auto& info) { return info.param.Name; });

// The shortcut rests on the scene's state; under other state it stands aside.
TEST_F(DrawTest, PointModeFollowsOtherDepthAndCullingState) {
    BuildGrid(entity);
    entity.RenderMode = rmPoints;
    entity.Rotation = {-20, 10, 0};
    glDepthFunc(GL_LEQUAL); // later points at the same depth now win
    EXPECT_TRUE(SameFrame(ReferenceFrame(), Frame()));
    glDepthFunc(GL_LESS);
    entity.Rotation = {-20, 190, 0}; // seen from behind
    glDisable(GL_CULL_FACE);
    EXPECT_TRUE(SameFrame(ReferenceFrame(), Frame()));
    glEnable(GL_CULL_FACE);
    glPointSize(3);
    EXPECT_TRUE(SameFrame(ReferenceFrame(), Frame()));
    glPointSize(1);
}

// The arrays carry each colour component as the float that glColor3ub makes of it.
TEST_F(DrawTest, ColourComponentsAreTheFloatsOfGlColor3ub) {
    for (int c = 0; c < 256; ++c) {
        const auto u = static_cast<GLubyte>(c);
        glColor3ub(u, u, u);
        float current[4] = {};
        glGetFloatv(GL_CURRENT_COLOR, current);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(current[0]),
                  std::bit_cast<std::uint32_t>(static_cast<float>(c) / 255.0f))
            << c;
    }
}

/// The GL state that drawing leaves behind and a later frame could see.
struct LeftState {
    std::array<float, 4> Colour{};
    std::array<float, 3> Normal{};
    bool Texture2d = false, Normalize = false, VertexArray = false, NormalArray = false,
         ColourArray = false;
    // GL keeps no pointer into memory that the entity may free.
    std::array<const void*, 3> ArrayPointers{};
    std::array<GLint, 2> PolygonMode{};
    GLint MatrixMode = 0;
    std::array<float, 16> ModelView{};
    friend bool operator==(const LeftState&, const LeftState&) = default;
};

LeftState StateAfter(void (*draw)(const Tentity&), const Tentity& e) {
    glEnable(GL_TEXTURE_2D);
    glColor3ub(1, 2, 3);
    glNormal3f(0.5f, 0.25f, 0.125f);
    draw(e);
    LeftState s;
    glGetFloatv(GL_CURRENT_COLOR, s.Colour.data());
    glGetFloatv(GL_CURRENT_NORMAL, s.Normal.data());
    s.Texture2d = glIsEnabled(GL_TEXTURE_2D);
    s.Normalize = glIsEnabled(GL_NORMALIZE);
    s.VertexArray = glIsEnabled(GL_VERTEX_ARRAY);
    s.NormalArray = glIsEnabled(GL_NORMAL_ARRAY);
    s.ColourArray = glIsEnabled(GL_COLOR_ARRAY);
    const GLenum pointers[] = {GL_VERTEX_ARRAY_POINTER, GL_NORMAL_ARRAY_POINTER,
                               GL_COLOR_ARRAY_POINTER};
    for (std::size_t i = 0; i < 3; ++i) {
        void* p = nullptr;
        glGetPointerv(pointers[i], &p);
        s.ArrayPointers[i] = p;
    }
    glGetIntegerv(GL_POLYGON_MODE, s.PolygonMode.data());
    glGetIntegerv(GL_MATRIX_MODE, &s.MatrixMode);
    glGetFloatv(GL_MODELVIEW_MATRIX, s.ModelView.data());
    return s;
}

TEST_F(DrawTest, LeavesTheStateThatImmediateModeLeaves) {
    const std::vector<std::pair<std::string, void (*)(Tentity&)>> models = {
        {"no faces", [](Tentity&) {}},
        {"triangles", [](Tentity& e) { BuildTangle(e, 5); }},
        {"triangles then a quad",
         [](Tentity& e) {
             BuildTangle(e, 3);
             e.SetColour(9, 8, 7);
             AddFace(e, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 0});
         }},
        {"a quad then triangles",
         [](Tentity& e) {
             AddFace(e, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 0});
             BuildTangle(e, 3);
         }},
        {"a face turned away",
         [](Tentity& e) {
             AddFace(e, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0.5f, 0.5f, 0.5f});
         }},
        {"a face too small to cover a pixel centre",
         [](Tentity& e) {
             AddFace(e, {{0, 0, 0}, {0.002f, 0, 0}, {0, 0.002f, 0}}, {0.5f, 0.5f, 0.5f});
         }},
    };
    for (const auto& [name, build] : models) {
        for (TRenderMode mode : {rmPoints, rmWireframe, rmSolid}) {
            for (float scale : {1.0f, 2.5f}) {
                Tentity e;
                build(e);
                e.Position = {0.013f, 0.027f, -10};
                e.Rotation = {10, 20, 30};
                e.RenderMode = mode;
                e.ViewScale = scale;
                const LeftState reference = StateAfter(DrawImmediate, e);
                const LeftState shipped = StateAfter([](const Tentity& x) { x.Draw(); }, e);
                EXPECT_TRUE(reference == shipped)
                    << name << ", mode " << mode << ", scale " << scale;
                EXPECT_EQ(shipped.ArrayPointers, (std::array<const void*, 3>{})) << name;
            }
        }
    }
}

// The arrays follow every change made through the entity's operations.
TEST_F(DrawTest, ChangesToTheMeshReachTheNextFrame) {
    BuildTorus(entity, 24, 12, 2, 0.8f);
    entity.Rotation = {30, 20, 0};
    const TRgbImage first = Frame();
    EXPECT_TRUE(SameFrame(ReferenceFrame(), first));

    entity.Recolour(200, 40, 40);
    const TRgbImage recoloured = Frame();
    EXPECT_FALSE(SameFrame(first, recoloured));
    EXPECT_TRUE(SameFrame(ReferenceFrame(), recoloured));

    // A fourth corner turns the first face into a quadrilateral.
    entity.Faces[0].AddVertex(3, 3, 0, 0, 0, 1);
    EXPECT_TRUE(SameFrame(ReferenceFrame(), Frame()));

    for (Tpoint& p : entity.Points)
        p.x += 0.5f;
    entity.PointsMoved();
    EXPECT_TRUE(SameFrame(ReferenceFrame(), Frame()));

    entity.ComputeNormals();
    entity.CentreOnOrigin();
    EXPECT_TRUE(SameFrame(ReferenceFrame(), Frame()));

    entity.Clear();
    EXPECT_TRUE(Uniform(Frame(), kBackground));
}

// Each entity starts again from the identity: one does not move the next.
TEST_F(DrawTest, EntitiesDoNotMoveEachOther) {
    AddFace(entity, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 0, 1});
    entity.Rotation = {0, 0, 45};
    Tentity second;
    second.SetColour(255, 255, 255);
    AddFace(second, {{-0.2f, -0.2f, 0}, {0.2f, -0.2f, 0}, {0.2f, 0.2f, 0}, {-0.2f, 0.2f, 0}},
            {0, 0, 1});
    second.SetPosition(2, 0, -10);
    scene.Entities.push_back(&second);
    const TRgbImage frame = Frame();
    EXPECT_TRUE(Near({242, 242, 242}, PixelAtEye(frame, {2, 0, -10})));
    EXPECT_TRUE(Near(kFacing, PixelAtEye(frame, {0, 1.3f, -10}))); // the turned square's corner
    EXPECT_TRUE(SameFrame(ReferenceFrame(), frame));
}

} // namespace
} // namespace pv::test
