// The viewer model on the headless GL surface: a complete opening, and repaints that follow
// the view's size (a view 0 pixels high counts as 1).
#include "viewer/viewer_model.h"

#include "scene/egl_surface.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>

namespace pv {
namespace {

std::array<GLint, 4> Viewport() {
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return viewport;
}

TEST(ViewerModelRenderTest, OpeningAttachesTheSceneAndDrivesTheModel) {
    EglPbufferSurface surface(64, 48);
    TViewerModel model;
    model.Open(POLYVANE_SAMPLES_DIR "/cube.dxf", surface, 64, 48);
    ASSERT_TRUE(surface.Ok()) << surface.Error();
    ASSERT_TRUE(model.Scene->Active);
    EXPECT_EQ(model.Scene->Window, &surface);
    EXPECT_EQ(model.Scene->Entities, (std::vector<Tentity*>{model.Entity.get()}));
    EXPECT_EQ(model.Scene->Lights, (std::vector<Tlight*>{model.Light.get()}));
    EXPECT_EQ(model.Light->LightId, 0x4000u);
    ASSERT_NE(model.Manipulator, nullptr);
    EXPECT_EQ(model.Manipulator->Target, model.Entity.get());
    const float scales[6] = {1, 1, 0.1f, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(model.Manipulator->Scales[i], scales[i]);
    EXPECT_EQ(model.Entity->Position, (TVec3{0, 0, -10}));
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 64, 48}));

    model.Repaint();
    const std::vector<std::uint8_t> pixels = surface.ReadPixels();
    const std::size_t centre = (24u * 64u + 32u) * 3u;
    EXPECT_NEAR(pixels[centre], 114, 3);
    EXPECT_NEAR(pixels[centre + 1], 162, 3);
    EXPECT_NEAR(pixels[centre + 2], 200, 3);
    EXPECT_EQ(model.FrameCount, 0);

    model.MouseDown(0.5);
    model.MouseMove(ssLeft, 10, 10);
    model.MouseMove(ssLeft, 15, 10);
    EXPECT_EQ(model.Entity->Rotation.z, 5.0f);
    EXPECT_EQ(model.FrameCount, 2);

    model.Release();
    EXPECT_EQ(model.Scene, nullptr);
    EXPECT_EQ(model.Manipulator, nullptr);
}

TEST(ViewerModelRenderTest, ViewChangesSetTheViewAreaAndCountNoFrame) {
    EglPbufferSurface surface(64, 48);
    TViewerModel model;
    model.Open(POLYVANE_SAMPLES_DIR "/cube.dxf", surface, 64, 0);
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 64, 1}));
    model.ViewChanged(32, 24);
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 32, 24}));
    model.ViewChanged(40, 0);
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 40, 1}));
    EXPECT_EQ(model.FrameCount, 0);
}

} // namespace
} // namespace pv
