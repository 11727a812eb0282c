#include "render_support.h"
#include "test_models.h"

#include "scene/light.h"

#include <GL/gl.h>

#include <array>

namespace pv::test {
namespace {

using LightApplyTest = RenderTest;

std::array<float, 4> LightValue(GLenum light, GLenum what) {
    std::array<float, 4> v{};
    glGetLightfv(light, what, v.data());
    return v;
}

TEST_F(LightApplyTest, ApplySendsTheThreeComponentsAndEnablesTheLight) {
    Tlight lamp(4);
    lamp.SetAmbient(0.1f, 0.2f, 0.3f, 0.4f);
    lamp.SetDiffuse(0.5f, 0.6f, 0.7f, 0.8f);
    lamp.SetSpecular(0.9f, 1.0f, 0.0f, 0.25f);
    ASSERT_FALSE(glIsEnabled(GL_LIGHT3));
    lamp.Apply();
    EXPECT_EQ(LightValue(GL_LIGHT3, GL_AMBIENT), std::to_array(lamp.Ambient));
    EXPECT_EQ(LightValue(GL_LIGHT3, GL_DIFFUSE), std::to_array(lamp.Diffuse));
    EXPECT_EQ(LightValue(GL_LIGHT3, GL_SPECULAR), std::to_array(lamp.Specular));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
    // Position, direction and the other lights keep GL's defaults.
    EXPECT_EQ(LightValue(GL_LIGHT3, GL_POSITION), (std::array<float, 4>{0, 0, 1, 0}));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});

    lamp.Apply(); // twice is the same as once
    EXPECT_EQ(LightValue(GL_LIGHT3, GL_DIFFUSE), std::to_array(lamp.Diffuse));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
}

TEST_F(LightApplyTest, LightNumberZeroIsRejectedByGlAndLightsNothing) {
    const Tlight none(0);
    while (glGetError() != GL_NO_ERROR) {
    }
    none.Apply();
    EXPECT_EQ(glGetError(), GLenum{GL_INVALID_ENUM});
    for (GLenum l = GL_LIGHT0; l <= GL_LIGHT7; ++l)
        EXPECT_FALSE(glIsEnabled(l)) << l;
}

// Every light number gives the same picture: Apply sets all three components, so LIGHT0's
// brighter defaults never show.
TEST_F(LightApplyTest, EveryNumberGivesTheSamePicture) {
    Tentity entity;
    entity.SetColour(120, 170, 210);
    AddFace(entity, {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, {0, 0.6f, 0.8f});
    entity.SetPosition(0, 0, -10);
    scene.Entities.push_back(&entity);
    const TRgbImage withLightOne = Frame();
    for (int number = 2; number <= 8; ++number) {
        scene.DetachFromWindow(); // a fresh context, so earlier lights stay out of it
        Tlight other(static_cast<std::uint8_t>(number));
        scene.Lights = {&other};
        scene.AttachToWindow(surface);
        scene.SetViewArea(kWidth, kHeight);
        EXPECT_TRUE(SameFrame(withLightOne, Frame())) << "light number " << number;
        scene.Lights = {&light};
    }
}

} // namespace
} // namespace pv::test
