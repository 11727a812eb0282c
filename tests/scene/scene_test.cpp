/*
 * Checks how TsceneGL drives a GL context: its defaults, attaching and detaching, the projection
 * it loads, the state it sets in a frame and the floating-point control it gives back. The usual
 * path is to make an off-screen surface, attach a scene, set the view area, redraw, then query GL
 * or read the pixels. GL answers for whichever context is current, so the queries come after
 * AttachToWindow, which makes the surface's context current. Where the calls themselves matter,
 * CountingSurface tallies what the scene asks of its surface. The lighting test at the end takes
 * its surface, light and scene from the RenderTest fixture.
 */
#include "fpu_test_util.h"
#include "render_support.h"
#include "test_models.h"

#include "scene/light.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

namespace pv::test {
namespace {

/// The headless surface, counting what the scene asks of it.
class CountingSurface : public EglPbufferSurface {
public:
    using EglPbufferSurface::EglPbufferSurface;
    void CreateContext() override {
        ++Creates;
        EglPbufferSurface::CreateContext();
    }
    void MakeCurrent() override {
        ++MakeCurrents;
        EglPbufferSurface::MakeCurrent();
    }
    void DoneCurrent() override {
        ++DoneCurrents;
        EglPbufferSurface::DoneCurrent();
    }
    void DestroyContext() override {
        ++Destroys;
        EglPbufferSurface::DestroyContext();
    }
    void SwapBuffers() override {
        ++Swaps;
        EglPbufferSurface::SwapBuffers();
    }
    // Redraw reaches this once a frame, which lets a test run code of its own under the frame's
    // floating-point control. The check is needed because calling an empty std::function throws.
    void BeginPaint() override {
        ++Begins;
        if (InFrame) InFrame();
    }
    void EndPaint() override { ++Ends; }

    // Tests take this sum before a step and compare it afterwards, so a call of whatever kind
    // shows up.
    int Calls() const {
        return Creates + MakeCurrents + DoneCurrents + Destroys + Swaps + Begins + Ends;
    }

    int Creates = 0, MakeCurrents = 0, DoneCurrents = 0, Destroys = 0, Swaps = 0, Begins = 0,
        Ends = 0;
    std::function<void()> InFrame; ///< runs inside the frame's floating-point bracket
};

TRgbImage Read(const EglPbufferSurface& s) {
    return {s.PixelWidth(), s.PixelHeight(), s.ReadPixels()};
}

TEST(TsceneGL, CreateSetsTheDefaults) {
    const TsceneGL scene;
    EXPECT_FALSE(scene.Active);
    EXPECT_TRUE(scene.Perspective);
    EXPECT_TRUE(scene.Texturing);
    EXPECT_EQ(scene.FieldOfView, 30.0f);
    EXPECT_EQ(scene.NearPlane, 1.0f);
    EXPECT_EQ(scene.FarPlane, 100.0f);
    // to_array copies the plain array into a std::array, so the elements are compared and not two
    // addresses.
    EXPECT_EQ(std::to_array(scene.Background), (std::array<float, 3>{0, 0, 0}));
    EXPECT_TRUE(scene.Entities.empty());
    EXPECT_TRUE(scene.Lights.empty());
    EXPECT_EQ(scene.Window, nullptr);
}

TEST(TsceneGL, AttachMakesTheContextCurrentAndEnablesDepthCullingLighting) {
    CountingSurface surface(kWidth, kHeight);
    TsceneGL scene;
    scene.AttachToWindow(surface);
    ASSERT_TRUE(surface.Ok()) << surface.Error();
    EXPECT_TRUE(scene.Active);
    EXPECT_EQ(scene.Window, &surface);
    EXPECT_EQ(surface.Creates, 1);
    EXPECT_EQ(surface.MakeCurrents, 1);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_GE(surface.DepthBits(), 24);
    // What nobody sets stays at GL's initial values.
    GLint v = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &v);
    EXPECT_EQ(v, GL_BACK);
    glGetIntegerv(GL_FRONT_FACE, &v);
    EXPECT_EQ(v, GL_CCW);
    glGetIntegerv(GL_DEPTH_FUNC, &v);
    EXPECT_EQ(v, GL_LESS);
}

TEST(TsceneGL, EmptySceneClearsToTheBackgroundAndSwaps) {
    CountingSurface surface(kWidth, kHeight);
    TsceneGL scene;
    scene.Background[0] = 0.2f;
    scene.Background[1] = 0.6f;
    scene.Background[2] = 0.8f;
    scene.AttachToWindow(surface);
    scene.SetViewArea(kWidth, kHeight);
    scene.Redraw();
    EXPECT_EQ(surface.Begins, 1);
    EXPECT_EQ(surface.Swaps, 1);
    EXPECT_EQ(surface.Ends, 1);
    // The expected bytes are the background times 255: 0.2 gives 51, 0.6 gives 153 and 0.8 gives
    // 204.
    EXPECT_TRUE(Uniform(Read(surface), {51, 153, 204}));
    float clear[4] = {};
    // GL starts with a clear alpha of 0, so the 1 expected here shows that the scene set it.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[3], 1.0f);
}

TEST(TsceneGL, BackgroundNeverWrittenClearsToBlack) {
    EglPbufferSurface surface(64, 48);
    TsceneGL scene;
    scene.AttachToWindow(surface);
    scene.SetViewArea(64, 48);
    scene.Redraw();
    EXPECT_TRUE(Uniform(Read(surface), {0, 0, 0}));
}

TEST(TsceneGL, FrameStateIsSetEveryFrame) {
    EglPbufferSurface surface(64, 48);
    TsceneGL scene;
    scene.AttachToWindow(surface);
    // Both are off in a new context. Switching them on first makes the checks below fail if Redraw
    // merely relied on GL's initial values.
    glEnable(GL_FOG);
    glEnable(GL_TEXTURE_1D);
    scene.Redraw();
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)); // no entity switched it off again
}

// Not attached, never or any more: no call reaches the surface or GL, and the floating-point
// control stays as it is.
TEST(TsceneGL, RedrawWhenNotAttachedDoesNothing) {
    CountingSurface bystander(32, 32); // a context current with a picture of its own
    bystander.CreateContext();
    ASSERT_TRUE(bystander.Ok()) << bystander.Error();
    bystander.MakeCurrent();
    // Red here and green as the scene's background: a frame drawn by mistake into the current
    // context would change the bystander's picture.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    CountingSurface surface(32, 32);
    TsceneGL scene;
    scene.Background[1] = 1;
    {
        const ControlScope control(kX87ZeroDivideTraps, kMxcsrZeroDivideTraps);
        scene.Redraw();
        EXPECT_EQ(X87Control(), kX87ZeroDivideTraps);
        EXPECT_EQ(MxcsrControl(), kMxcsrZeroDivideTraps);
    }
    EXPECT_EQ(surface.Calls(), 0);
    EXPECT_TRUE(Uniform(Read(bystander), {255, 0, 0}));

    scene.AttachToWindow(surface);
    scene.DetachFromWindow();
    // Attaching and detaching make calls of their own, so the count starts after them. The
    // bystander must be made current again because the attach switched to the other context.
    const int calls = surface.Calls();
    bystander.MakeCurrent();
    scene.Redraw();
    scene.SetViewArea(32, 32);
    EXPECT_EQ(surface.Calls(), calls);
    EXPECT_TRUE(Uniform(Read(bystander), {255, 0, 0}));
    EXPECT_FALSE(scene.Active);
}

TEST(TsceneGL, RedrawRestoresTheControlWordsAndLeavesNoFlag) {
    CountingSurface surface(64, 48);
    TsceneGL scene;
    scene.AttachToWindow(surface);
    bool divided = false;
    // The hook is called from BeginPaint. The flag starts false, so the last check also fails if
    // the hook never ran.
    surface.InFrame = [&] { divided = DivideByZeroInBothUnits(); };
    {
        // Division by zero traps outside the frame; inside it gives infinity.
        const ControlScope control(kX87ZeroDivideTraps, kMxcsrZeroDivideTraps);
        scene.Redraw();
        EXPECT_EQ(X87Control(), kX87ZeroDivideTraps);
        EXPECT_EQ(MxcsrControl(), kMxcsrZeroDivideTraps);
        // The division in the hook raises the sticky zero-divide flags. Left set in the x87 unit
        // with the trap enabled, such a flag would fault at a later, unrelated x87 instruction.
        EXPECT_EQ(X87Flags(), 0);
        EXPECT_EQ(MxcsrFlags(), 0u);
    }
    EXPECT_TRUE(divided);
}

TEST(TsceneGL, SetViewAreaLoadsPerspectiveAndViewport) {
    EglPbufferSurface surface(kWidth, kHeight);
    TsceneGL scene;
    scene.AttachToWindow(surface);
    scene.SetViewArea(639, 425);

    GLint mode = 0;
    // SetViewArea leaves the projection matrix selected, so code that wants the modelview matrix
    // afterwards has to select it itself.
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 639, 425}));

    std::array<float, 16> actual{};
    glGetFloatv(GL_PROJECTION_MATRIX, actual.data());
    // gluPerspective(30, 639 / 425, 1, 100), column by column.
    const double f = 1 / std::tan(15 * std::numbers::pi / 180);
    // With f = 1 / tan 15° = 3.732 and an aspect of 1.5035, the first element is about 2.482. The
    // depth terms are (100 + 1) / (1 - 100) and 2 * 100 * 1 / (1 - 100).
    const double aspect = 639.0 / 425.0;
    const std::array<double, 16> expected = {f / aspect, 0, 0,           0,  0, f, 0,           0,
                                             0,          0, -101.0 / 99, -1, 0, 0, -200.0 / 99, 0};
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << i;

    // Loaded from the identity each time, not multiplied onto the last one.
    scene.SetViewArea(639, 425);
    // Exact equality is right here: the same input loaded from the identity gives the same floats,
    // while a second multiplication would change them.
    std::array<float, 16> again{};
    glGetFloatv(GL_PROJECTION_MATRIX, again.data());
    EXPECT_EQ(again, actual);
}

// The aspect ratio goes to gluPerspective in double precision. At 300 x 201 the quotient
// rounded to single precision gives another matrix (at 639 x 425 the two happen to agree).
TEST(TsceneGL, SetViewAreaPassesTheAspectInDoublePrecision) {
    EglPbufferSurface surface(64, 48);
    TsceneGL scene;
    scene.AttachToWindow(surface);
    std::array<float, 16> expected{}, viaSingle{}, actual{};
    // gluPerspective multiplies onto the selected matrix, so the projection mode comes first and
    // the identity is loaded before each call. Both references come from the same library as the
    // scene's matrix, which is what allows a bitwise comparison below.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, static_cast<float>(300) / static_cast<float>(201), 1.0, 100.0);
    glGetFloatv(GL_PROJECTION_MATRIX, viaSingle.data());
    glLoadIdentity();
    gluPerspective(30.0, 300.0 / 201.0, 1.0, 100.0);
    glGetFloatv(GL_PROJECTION_MATRIX, expected.data());
    // Guards the premise: if both quotients gave the same matrix, the comparison below could not
    // tell single from double precision.
    ASSERT_NE(expected, viaSingle) << "300 x 201 no longer tells the two apart";

    scene.SetViewArea(300, 201);
    glGetFloatv(GL_PROJECTION_MATRIX, actual.data());
    // Comparing the bits is stricter than comparing floats, for which 0 and -0 are equal, and it
    // allows no tolerance.
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(actual[i]),
                  std::bit_cast<std::uint32_t>(expected[i]))
            << i;
}

TEST(TsceneGL, ViewAreaWithNoHeightIsTreatedAsOnePixelHigh) {
    EglPbufferSurface surface(64, 48);
    TsceneGL scene;
    scene.AttachToWindow(surface);
    // A height of 0 would make the aspect ratio a division by zero. Taken as 1, it gives 200 / 1 =
    // 200, so the first matrix element is 3.732 / 200, about 0.0187.
    scene.SetViewArea(200, 0);
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 200, 1}));
    std::array<float, 16> m{};
    glGetFloatv(GL_PROJECTION_MATRIX, m.data());
    for (float v : m)
        EXPECT_TRUE(std::isfinite(v));
    const double f = 1 / std::tan(15 * std::numbers::pi / 180);
    EXPECT_NEAR(m[0], f / 200, 1e-7);
}

TEST(TsceneGL, DestroyDetachesAnAttachedSceneAndLeavesTheListedObjects) {
    CountingSurface surface(64, 48);
    // Declared outside the block so that both outlive the scene, which holds only pointers to
    // them. They can then be inspected after its destructor has run.
    Tentity entity;
    Tlight light(1);
    {
        TsceneGL scene;
        scene.Entities.push_back(&entity);
        scene.Lights.push_back(&light);
        scene.AttachToWindow(surface);
    }
    EXPECT_EQ(surface.DoneCurrents, 1);
    EXPECT_EQ(surface.Destroys, 1);
    EXPECT_FALSE(surface.Ok());
    EXPECT_EQ(entity.RenderMode, rmSolid); // still alive and untouched
    // 0x4000 is GL_LIGHT0: Tlight counts from 1 where GL counts from 0.
    EXPECT_EQ(light.LightId, 0x4000u);

    const int calls = surface.Calls();
    { TsceneGL notAttached; }
    EXPECT_EQ(surface.Calls(), calls);
}

// Every opening attaches a new scene to the same view.
TEST(TsceneGL, ASurfaceCanBeAttachedAgainAfterADetach) {
    EglPbufferSurface surface(64, 48);
    {
        TsceneGL first;
        first.AttachToWindow(surface);
        first.Redraw();
    }
    TsceneGL second;
    // The first scene kept its black background, so a red frame can only be the second scene's
    // work.
    second.Background[0] = 1;
    second.AttachToWindow(surface);
    second.SetViewArea(64, 48);
    second.Redraw();
    EXPECT_TRUE(Uniform(Read(surface), {255, 0, 0}));
}

using SceneLightingTest = RenderTest;

// The lights are sent again in every frame, so the picture follows their fields.
TEST_F(SceneLightingTest, LightsAreAppliedInEveryFrame) {
    Tentity entity;
    entity.SetColour(100, 100, 100);
    // The face points at the eye from 10 units away and covers the middle of the picture, where
    // the pixel is probed.
    AddFace(entity, {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, {0, 0, 1});
    entity.SetPosition(0, 0, -10);
    scene.Entities.push_back(&entity);
    EXPECT_TRUE(Near({95, 95, 95}, PixelAt(Frame(), kWidth / 2, kHeight / 2)));
    // Only a field of the light changes between the two frames. Had the light been sent just once,
    // at the attach, the pixel would stay at 95 instead of dropping to 70.
    light.SetAmbient(0.25f, 0.25f, 0.25f, 1);
    EXPECT_TRUE(Near({70, 70, 70}, PixelAt(Frame(), kWidth / 2, kHeight / 2)));
}

} // namespace
} // namespace pv::test
