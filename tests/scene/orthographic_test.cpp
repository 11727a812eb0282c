// The orthographic projection: the parallel projection with the perspective's half-height in
// the model's centre plane, which follows the model's depth, and near and far planes that
// hold the whole model at any size.
#include "render_support.h"
#include "test_models.h"

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

namespace pv::test {
namespace {

constexpr TRgb kBackground{51, 153, 204};
constexpr TRgb kFacing{114, 162, 200}; // 0.95 of 120, 170, 210

/// The rows of the centre column that are not background: the height of the model there.
int ShownRows(const TRgbImage& image) {
    int rows = 0;
    for (int y = 0; y < image.Height; ++y)
        rows += PixelAt(image, image.Width / 2, y) == kBackground ? 0 : 1;
    return rows;
}

class OrthographicTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        entity.SetColour(120, 170, 210);
        scene.Entities.push_back(&entity);
    }
    void Switch(bool perspective) {
        scene.Perspective = perspective;
        scene.SetViewArea(kWidth, kHeight);
    }

    Tentity entity;
};

// A square in the centre's plane (z = 0 of the entity) has the same size in both
// projections, wherever the model stands.
struct DepthCase {
    std::string Name;
    float Z;
    int Rows; ///< of a square of side 2: 2 / (2 |z| tan 15) x 425
};

void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.Name;
}

class OrthographicDepthTest : public OrthographicTest,
                              public ::testing::WithParamInterface<DepthCase> {};

TEST_P(OrthographicDepthTest, SquareInTheCentrePlaneKeepsItsSize) {
    AddFace(entity, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 0, 1});
    entity.Position = {0, 0, GetParam().Z};
    Switch(true);
    const int perspective = ShownRows(Frame());
    Switch(false);
    const TRgbImage parallel = Frame();
    EXPECT_NEAR(ShownRows(parallel), GetParam().Rows, 1);
    EXPECT_NEAR(ShownRows(parallel), perspective, 1);
    EXPECT_TRUE(Near(kFacing, PixelAt(parallel, kWidth / 2, kHeight / 2)));
}

INSTANTIATE_TEST_SUITE_P(Depths, OrthographicDepthTest,
                         ::testing::Values(DepthCase{"AtOpening", -10, 159},
                                           DepthCase{"Nearer", -5, 317},
                                           DepthCase{"Farther", -25, 63}),
                         [](const auto& info) { return info.param.Name; });

// Nearer than the near plane, the half-height stays that of the near plane: the square of
// side 2 at distance 1 spans 2 / (2 tan 15) = 3.7 view heights, filling it, where the
// perspective shows nothing (the square lies before the near plane).
TEST_F(OrthographicTest, NearerThanTheNearPlaneKeepsTheNearPlanesSize) {
    AddFace(entity, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 0, 1});
    entity.Position = {0, 0, -0.5f};
    Switch(true);
    EXPECT_TRUE(Uniform(Frame(), kBackground));
    Switch(false);
    EXPECT_TRUE(Uniform(Frame(), kFacing));
    entity.Position = {0, 0, -0.25f};
    EXPECT_TRUE(Uniform(Frame(), kFacing));
}

// A cube 1000 across, 10 units before the eye: the perspective's planes (1 and 100) cut it
// away whole; the parallel projection's planes hold it, so its front face fills the view.
TEST_F(OrthographicTest, ModelThousandAcrossIsNotClipped) {
    BuildCube(entity, 500);
    entity.Position = {0, 0, -10};
    Switch(true);
    EXPECT_TRUE(Uniform(Frame(), kBackground));
    Switch(false);
    EXPECT_TRUE(Uniform(Frame(), kFacing));

    // Made small by the view scale and turned, it shows as a small cube of side 2 does.
    entity.ViewScale = 0.002f;
    entity.Rotation = {30, 40, 10};
    const TRgbImage big = Frame();
    Tentity small;
    small.SetColour(120, 170, 210);
    BuildCube(small, 1);
    small.Position = entity.Position;
    small.Rotation = entity.Rotation;
    scene.Entities = {&small};
    const TRgbImage expected = Frame();
    ASSERT_FALSE(Uniform(expected, kBackground));
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += Near(PixelAt(expected, x, y), PixelAt(big, x, y), 2) ? 0 : 1;
    EXPECT_LT(differing, 20) << "pixels differ";
}

// With Perspective set again, the view area loads the perspective of before.
TEST_F(OrthographicTest, SwitchingBackLoadsThePerspectiveAgain) {
    BuildTorus(entity, 24, 12, 2, 0.8f);
    entity.Position = {0, 0, -10};
    entity.Rotation = {30, 20, 0};
    const TRgbImage before = Frame();
    Switch(false);
    EXPECT_FALSE(SameFrame(before, Frame()));
    Switch(true);
    EXPECT_TRUE(SameFrame(before, Frame()));
}

} // namespace
} // namespace pv::test
