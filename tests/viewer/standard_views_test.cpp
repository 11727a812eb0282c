// The standard views against a small model whose silhouette tells them apart: an L-shaped
// slab with a tower on the end of its long leg, the drawing's Z up.
#include "inspect_fixture.h"

#include "viewer/standard_views.h"

#include <cmath>
#include <ostream>

namespace pv::test {
namespace {

constexpr TRgb kBackground{51, 153, 204};

// The slab X 0..4, Y 0..1 with the arm X 0..1, Y 1..2, both Z 0..1; the tower X 3..4, Y 0..1,
// Z 1..3.
std::string LModel() {
    auto quads = BoxQuads({0, 0, 0}, {4, 1, 1});
    for (auto& q : BoxQuads({0, 1, 0}, {1, 2, 1}))
        quads.push_back(q);
    for (auto& q : BoxQuads({3, 0, 1}, {4, 1, 3}))
        quads.push_back(q);
    return DxfQuads(quads);
}

struct ViewCase {
    std::string Name;
    TStandardView View;
    TVec3 Right, Up; ///< the drawing's directions that show to the right and up
    /// Filled at the quarter places of the silhouette's box: upper left, upper right, lower
    /// left, lower right (an eighth in from the side, a quarter from the top or bottom).
    std::array<bool, 4> Filled;
};

void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.Name;
}

class StandardViewTest : public InspectTest, public ::testing::WithParamInterface<ViewCase> {};

float Dot(TVec3 a, TVec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Orthographic, the silhouette is the model's outline along the view's direction: its box has
// the proportions of the model's extent along Right and Up, and the arm and the tower show in
// the corners where the view puts them.
TEST_P(StandardViewTest, ShowsTheModelFromItsSide) {
    const ViewCase& c = GetParam();
    Open(LModel(), true);
    model.SetStandardView(c.View);
    EXPECT_EQ(Shown().Rotation, StandardViewRotation(c.View));
    const TRgbImage image = Shot();

    int left = kViewWidth, right = -1, top = kViewHeight, bottom = -1;
    for (int y = 0; y < kViewHeight; ++y)
        for (int x = 0; x < kViewWidth; ++x)
            if (!(PixelAt(image, x, y) == kBackground)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left) << "nothing shown";

    float lowR = 1e9f, highR = -1e9f, lowU = 1e9f, highU = -1e9f;
    for (const Tpoint& p : Shown().Points) {
        const TVec3 d = {p.x + Shown().Centre.x, p.y + Shown().Centre.y, p.z + Shown().Centre.z};
        lowR = std::min(lowR, Dot(d, c.Right));
        highR = std::max(highR, Dot(d, c.Right));
        lowU = std::min(lowU, Dot(d, c.Up));
        highU = std::max(highU, Dot(d, c.Up));
    }
    const double width = right - left + 1, height = bottom - top + 1;
    EXPECT_NEAR(width / height, (highR - lowR) / (highU - lowU), 0.02 * width / height);

    const auto filled = [&](double fx, double fy) {
        return !(PixelAt(image, left + static_cast<int>(fx * width),
                         top + static_cast<int>(fy * height)) == kBackground);
    };
    EXPECT_EQ(filled(0.125, 0.25), c.Filled[0]) << "upper left";
    EXPECT_EQ(filled(0.875, 0.25), c.Filled[1]) << "upper right";
    EXPECT_EQ(filled(0.125, 0.75), c.Filled[2]) << "lower left";
    EXPECT_EQ(filled(0.875, 0.75), c.Filled[3]) << "lower right";

    // Fitted: centred, the margin kept.
    EXPECT_NEAR((left + right + 1) / 2.0, kViewWidth / 2.0, 1.5);
    EXPECT_NEAR((top + bottom + 1) / 2.0, kViewHeight / 2.0, 1.5);
    EXPECT_GE(top, 20);
    EXPECT_GE(left, 20);
}

const float kR2 = 1 / std::sqrt(2.0f), kR6 = 1 / std::sqrt(6.0f);

INSTANTIATE_TEST_SUITE_P(
    Views, StandardViewTest,
    ::testing::Values(
        ViewCase{"Front", TStandardView::Front, {1, 0, 0}, {0, 0, 1}, {false, true, true, true}},
        ViewCase{"Back", TStandardView::Back, {-1, 0, 0}, {0, 0, 1}, {true, false, true, true}},
        ViewCase{"Right", TStandardView::Right, {0, 1, 0}, {0, 0, 1}, {true, false, true, true}},
        ViewCase{"Left", TStandardView::Left, {0, -1, 0}, {0, 0, 1}, {false, true, true, true}},
        ViewCase{"Top", TStandardView::Top, {1, 0, 0}, {0, 1, 0}, {true, false, true, true}},
        ViewCase{"Bottom", TStandardView::Bottom, {1, 0, 0}, {0, -1, 0}, {true, true, true, false}},
        // From (1, -1, 1): (1, 1, 0) shows to the right, Z up leaning back; the arm's far
        // end makes the upper left, the slab's near corner leaves the lower left open.
        ViewCase{"Isometric",
                 TStandardView::Isometric,
                 {kR2, kR2, 0},
                 {-kR6, kR6, 2 * kR6},
                 {true, true, false, true}}),
    [](const auto& info) { return info.param.Name; });

// Top is the view of an opening (rotation 0), fitted.
TEST(StandardViewRotationTest, TopIsTheOpeningsRotationAndNamesAreKnown) {
    EXPECT_EQ(StandardViewRotation(TStandardView::Top), (TVec3{0, 0, 0}));
    EXPECT_EQ(StandardViewNamed("iso"), TStandardView::Isometric);
    EXPECT_EQ(StandardViewNamed("front"), TStandardView::Front);
    EXPECT_EQ(StandardViewNamed("Front"), std::nullopt);
    EXPECT_EQ(StandardViewNamed("isometric"), std::nullopt);
}

} // namespace
} // namespace pv::test
