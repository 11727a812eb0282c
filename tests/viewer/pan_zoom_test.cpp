// Pan with the middle button and the zoom of the wheel at the cursor: a marked point of the
// model stays under the cursor, in both projections.
#include "inspect_fixture.h"

#include <cmath>

namespace pv::test {
namespace {

constexpr TRgb kMarkShown{242, 0, 0}; // red, facing the eye: 0.95 of it

/// A square of side 4 facing the eye, and in front of it in the list a small square, red, in
/// the same plane (the model's centre plane): where both cover a pixel the first drawn stays.
std::string MarkedModel() {
    return DxfFace(1.2, 0.7, 0.1) + DxfFace(0, 0, 4);
}

class PanZoomTest : public InspectTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        Open(MarkedModel(), GetParam());
        for (Tpoint& p : Shown().Points)
            if (std::fabs(p.x - 1.2f) < 0.2f) p.SetColour(255, 0, 0);
        // The mark's centre put on the centre of a pixel, the cursor's: zoomed in, a mark half
        // a pixel off would move off by half a pixel times the zoom.
        model.MouseMove(0, 0, 0);
        const auto at = WindowOf({1.2f, 0.7f, 0});
        cursorX = static_cast<int>(at[0]);
        cursorY = static_cast<int>(at[1]);
        const long double perPixel =
            2 * model.Scene->Shape().HalfHeightAt(Shown().Position.z) / kViewHeight;
        Shown().Position.x = static_cast<float>((cursorX + 0.5L - at[0]) * perPixel);
        Shown().Position.y = static_cast<float>(-(cursorY + 0.5L - at[1]) * perPixel);
        mark = *Centroid(Frame(), kMarkShown);
        ASSERT_LE(MarkFrom(cursorX, cursorY), 0.5);
        start = Shown().Position;
        model.MouseDown(0); // FrameCount 0
    }
    /// How far the mark lies from the centre of pixel (x, y).
    double MarkFrom(int x, int y) {
        const auto now = Centroid(Shot(), kMarkShown);
        if (!now) return 1e9;
        return std::hypot((*now)[0] - (x + 0.5), (*now)[1] - (y + 0.5));
    }

    std::array<double, 2> mark{};
    int cursorX = 0, cursorY = 0;
    TVec3 start; ///< where the mark's centring put the model
};

TEST_P(PanZoomTest, MiddleDragCarriesTheMarkWithTheCursor) {
    model.MouseDown(0.5, ssMiddle, cursorX, cursorY);
    model.MouseMove(ssMiddle, cursorX, cursorY); // the pan starts here
    model.MouseMove(ssMiddle, cursorX + 37, cursorY - 23);
    EXPECT_LE(MarkFrom(cursorX + 37, cursorY - 23), 1);
    model.MouseMove(ssMiddle, cursorX - 150, cursorY + 61);
    EXPECT_LE(MarkFrom(cursorX - 150, cursorY + 61), 1);
    EXPECT_EQ(model.FrameCount, 3); // each move draws and counts its frame
    EXPECT_EQ(Shown().Position.z, -10.0f);
    EXPECT_EQ(Shown().Rotation, (TVec3{0, 0, 0}));

    // Released, moves leave the model where the pan put it; no slot holds a pan.
    const TVec3 placed = Shown().Position;
    model.MouseMove(0, cursorX, cursorY);
    EXPECT_EQ(Shown().Position, placed);
    for (int slot = 1; slot <= 6; ++slot)
        model.SetBlocked(slot, true);
    model.MouseMove(ssMiddle, 300, 200);
    model.MouseMove(ssMiddle, 310, 200);
    EXPECT_GT(Shown().Position.x, placed.x);
}

// The wheel during a pan changes the depth: the pan goes on from there, the mark under the
// cursor still (the wheel at the cursor keeps it there too).
TEST_P(PanZoomTest, PanGoesOnAfterTheWheel) {
    model.MouseMove(ssMiddle, cursorX, cursorY);
    model.MouseMove(ssMiddle, cursorX + 20, cursorY + 10);
    model.WheelAt(2, cursorX + 20, cursorY + 10);
    EXPECT_LE(MarkFrom(cursorX + 20, cursorY + 10), 1);
    model.MouseMove(ssMiddle, cursorX + 60, cursorY - 30);
    EXPECT_LE(MarkFrom(cursorX + 60, cursorY - 30), 1);
}

TEST_P(PanZoomTest, WheelAtTheCursorKeepsTheMarkUnderIt) {
    for (int steps : {3, 2, -4, -6}) {
        model.WheelAt(steps, cursorX, cursorY);
        EXPECT_LE(MarkFrom(cursorX, cursorY), 1) << steps;
    }
    EXPECT_FLOAT_EQ(Shown().Position.z, -15.0f); // one unit a step
    EXPECT_EQ(model.FrameCount, 0);
}

// Without a cursor the wheel moves along the view's axis: the mark moves away from the
// centre as the model comes nearer.
TEST_P(PanZoomTest, WheelWithoutACursorMovesAlongTheAxis) {
    model.Wheel(3);
    EXPECT_EQ(Shown().Position.x, start.x);
    EXPECT_EQ(Shown().Position.y, start.y);
    EXPECT_GT(MarkFrom(cursorX, cursorY), 10);
}

TEST_P(PanZoomTest, TheDepthSlotHoldsTheWholeOfTheZoom) {
    model.SetBlocked(msPositionZ, true);
    model.WheelAt(3, cursorX + 100, cursorY);
    EXPECT_EQ(Shown().Position, start);
}

// Ctrl + arrows: toward the arrow by 5 % of the view's height in the centre's plane.
TEST_P(PanZoomTest, PanKeysMoveByAShareOfTheViewsHeight) {
    model.PanStep(1, 0);
    model.PanStep(0, -2);
    const auto now = *Centroid(Shot(), kMarkShown);
    EXPECT_NEAR(now[0] - mark[0], 0.05 * kViewHeight, 1);
    EXPECT_NEAR(now[1] - mark[1], 2 * 0.05 * kViewHeight, 1); // down the screen
    model.ResetView();
    EXPECT_EQ(Shown().Position, (TVec3{0, 0, -10}));
}

INSTANTIATE_TEST_SUITE_P(Projections, PanZoomTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? "Orthographic" : "Perspective";
                         });

} // namespace
} // namespace pv::test
