/*
 * Checks how Tlight turns a light number into a GL light, what colours a new light holds and how
 * its setters store theirs, using GL only for its constants.
 */
#include "scene/light.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>

namespace pv {
namespace {

// LightId is GL_LIGHT0 + number - 1 for numbers 1 to 8, so 5 gives 0x4004; the rows for 0, 9, 128
// and 255 show that numbers outside that range give 0.
TEST(Tlight, NumbersOneToEightDriveLightsZeroToSeven) {
    const std::array<std::pair<int, std::uint32_t>, 8> table = {{
        {0, 0},
        {1, GL_LIGHT0},
        {2, GL_LIGHT1},
        {5, GL_LIGHT4},
        {8, GL_LIGHT7},
        {9, 0},
        {128, 0},
        {255, 0},
    }};
    for (auto [number, id] : table)
        EXPECT_EQ(Tlight(static_cast<std::uint8_t>(number)).LightId, id) << "number " << number;
    EXPECT_EQ(GL_LIGHT0, 0x4000);
    EXPECT_EQ(GL_LIGHT7, 0x4007);
}

TEST(Tlight, CreateGivesTheViewerComponents) {
    const Tlight light(1);
    EXPECT_EQ(std::to_array(light.Ambient), (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(std::to_array(light.Diffuse), (std::array<float, 4>{0.25f, 0.25f, 0.25f, 1.0f}));
    EXPECT_EQ(std::to_array(light.Specular), (std::array<float, 4>{0.1f, 0.1f, 0.1f, 1.0f}));
}

// The values lie outside 0 to 1 on purpose, so a clamp in a setter would show.
TEST(Tlight, SettersStoreRgbaWithoutClamping) {
    Tlight light(3);
    light.SetAmbient(-1, 2, 3, 4);
    light.SetDiffuse(5, 6, 7, 8);
    light.SetSpecular(9, 10, 11, -12);
    EXPECT_EQ(std::to_array(light.Ambient), (std::array<float, 4>{-1, 2, 3, 4}));
    EXPECT_EQ(std::to_array(light.Diffuse), (std::array<float, 4>{5, 6, 7, 8}));
    EXPECT_EQ(std::to_array(light.Specular), (std::array<float, 4>{9, 10, 11, -12}));
    EXPECT_EQ(light.LightId, GL_LIGHT2);
}

} // namespace
} // namespace pv
