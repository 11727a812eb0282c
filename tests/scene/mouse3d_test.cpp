/*
 * Feeds T3dMouse made-up button states and pointer positions and checks what it writes into a
 * Tentity. Track takes a quantity's anchor when its button goes down, then on later calls with the
 * button held sets the quantity to (coordinate - anchor) x scale. With the left button, x turns
 * the model about Z and y about X; with the right one, x turns it about Y and y moves Position z.
 * A table covers whole gestures, while the single tests change settings in mid-drag, pass a null
 * target or pin the rounding.
 */
#include "scene/mouse3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace pv {
namespace {

struct Move {
    TShiftState Shift;
    float X, Y;
};

// One gesture and the state it must leave. The first move with a button down only takes anchors,
// so a case needs a second move with that button before a value can change.
struct DragCase {
    std::string Name;
    std::vector<int> BlockedSlots;
    TVec3 StartRotation;
    float StartZ;
    std::vector<Move> Moves;
    TVec3 Rotation; ///< expected after the moves
    float Z;        ///< expected Position z after the moves
    bool LeftDragging;
    bool RightDragging;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.Name;
}

class DragTest : public ::testing::TestWithParam<DragCase> {};

// The viewer's factors: Position x, y unused, depth 0.1 per pixel, 1 degree per pixel.
TEST_P(DragTest, DrivesRotationAndDepth) {
    const DragCase& c = GetParam();
    Tentity entity;
    entity.Rotation = c.StartRotation;
    // 5 and 6 are markers: no drag may touch Position x or y, and a stray write would replace
    // them.
    entity.Position = {5, 6, c.StartZ};
    T3dMouse mouse(&entity);
    // The scales come as position x, y, z, then rotation X, Y, Z. They must be set before the
    // first Track, because a new T3dMouse has scales of 0, which freeze everything.
    mouse.SetScales(1, 1, 0.1f, 1, 1, 1);
    for (int slot : c.BlockedSlots)
        mouse.SetBlocked(slot, true);
    for (const Move& m : c.Moves)
        mouse.Track(m.Shift, m.X, m.Y);
    // Whole numbers and a scale of 1 make the rotations exact, so they are compared exactly; the
    // depth goes through 0.1, which has no exact binary form, and gets a tolerance.
    EXPECT_EQ(entity.Rotation, c.Rotation);
    EXPECT_FLOAT_EQ(entity.Position.z, c.Z);
    EXPECT_EQ(entity.Position.x, 5);
    EXPECT_EQ(entity.Position.y, 6);
    EXPECT_EQ(mouse.LeftDragging, c.LeftDragging);
    EXPECT_EQ(mouse.RightDragging, c.RightDragging);
}

// In DragAddsToTheValueAtItsStart the left drag starts at (10, 10) with Z 45 and X 10, giving
// anchors -35 and 0, so (15, 7) yields Z 50 and X 7. The switch to the right button takes anchors
// -20 for Y and 100 for depth, so (-4, 10) yields Y 16 and depth (10 - 100) x 0.1 = -9. The case
// names become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Track, DragTest,
    ::testing::Values(
        DragCase{"LeftStartChangesNothing", {}, {}, -10, {{ssLeft, 100, 50}}, {}, -10, true, false},
        DragCase{"LeftDragTurnsAboutZAndX",
                 {},
                 {},
                 -10,
                 {{ssLeft, 100, 50}, {ssLeft, 130, 40}},
                 {-10, 0, 30},
                 -10,
                 true,
                 false},
        DragCase{"RightDragMovesDepthAndTurnsAboutY",
                 {},
                 {},
                 -10,
                 {{ssRight, 100, 50}, {ssRight, 100, 70}},
                 {},
                 -8,
                 false,
                 true},
        DragCase{"DragAddsToTheValueAtItsStart",
                 {},
                 {10, 20, 45},
                 -10,
                 {{ssLeft, 10, 10}, {ssLeft, 15, 7}, {ssRight, 0, 0}, {ssRight, -4, 10}},
                 {7, 16, 50},
                 -9,
                 false,
                 true},
        DragCase{"ReleaseEndsTheDragAndKeepsValues",
                 {},
                 {},
                 -10,
                 {{ssLeft, 100, 50}, {ssLeft, 130, 40}, {0, 500, 500}},
                 {-10, 0, 30},
                 -10,
                 false,
                 false},
        DragCase{"NewDragTakesNewAnchors",
                 {},
                 {},
                 -10,
                 {{ssLeft, 100, 50}, {ssLeft, 130, 40}, {0, 0, 0}, {ssLeft, 0, 0}, {ssLeft, 1, 2}},
                 {-8, 0, 31},
                 -10,
                 true,
                 false},
        DragCase{"SlotFourHoldsRotationAboutZ",
                 {4},
                 {},
                 -10,
                 {{ssLeft, 100, 50}, {ssLeft, 130, 40}},
                 {-10, 0, 0},
                 -10,
                 true,
                 false},
        DragCase{"SlotFiveHoldsRotationAboutX",
                 {5},
                 {},
                 -10,
                 {{ssLeft, 100, 50}, {ssLeft, 130, 40}},
                 {0, 0, 30},
                 -10,
                 true,
                 false},
        DragCase{"SlotsThreeAndSixHoldTheRightDrag",
                 {3, 6},
                 {},
                 -10,
                 {{ssRight, 100, 50}, {ssRight, 140, 90}},
                 {},
                 -10,
                 false,
                 true},
        DragCase{"SlotsOneAndTwoDriveNothing",
                 {1, 2},
                 {},
                 -10,
                 {{ssRight, 100, 50}, {ssRight, 110, 60}},
                 {0, 10, 0},
                 -9,
                 false,
                 true},
        DragCase{"BothButtonsDriveAllFour",
                 {},
                 {},
                 -10,
                 {{ssLeft | ssRight, 100, 50}, {ssLeft | ssRight, 110, 70}},
                 {20, 10, 10},
                 -8,
                 true,
                 true},
        DragCase{"ModifiersAndOtherButtonsAreIgnored",
                 {},
                 {},
                 -10,
                 {{ssShift | ssAlt | ssCtrl | ssMiddle | ssDouble, 0, 0},
                  {ssShift | ssAlt | ssCtrl | ssMiddle | ssDouble, 50, 50}},
                 {},
                 -10,
                 false,
                 false},
        DragCase{"ModifiersDoNotStopALeftDrag",
                 {},
                 {},
                 -10,
                 {{ssLeft | ssCtrl, 0, 0}, {ssLeft | ssShift, 3, 4}},
                 {4, 0, 3},
                 -10,
                 true,
                 false}),
    [](const auto& info) { return info.param.Name; });

// Blocking stops the writes but keeps the anchor at 100. The first move after unblocking therefore
// gives 160 - 100 = 60, not the 20 that going on from the frozen 10 would give.
TEST(T3dMouse, BlockingDuringADragFreezesAndUnblockingJumps) {
    Tentity entity;
    T3dMouse mouse(&entity);
    mouse.SetScales(1, 1, 0.1f, 1, 1, 1);
    mouse.Track(ssLeft, 100, 50);
    mouse.Track(ssLeft, 110, 50);
    EXPECT_EQ(entity.Rotation.z, 10);
    mouse.SetBlocked(4, true);
    mouse.Track(ssLeft, 150, 50);
    EXPECT_EQ(entity.Rotation.z, 10);
    mouse.SetBlocked(4, false);
    mouse.Track(ssLeft, 160, 50);
    EXPECT_EQ(entity.Rotation.z, 60); // as if never blocked
}

// The anchor, 100 - 0 / 1 = 100, is not taken again when the scale changes, so the next move gives
// (110 - 100) x 2 = 20.
TEST(T3dMouse, NewScalesApplyToTheAnchorOfTheDragInProgress) {
    Tentity entity;
    T3dMouse mouse(&entity);
    mouse.SetScales(1, 1, 0.1f, 1, 1, 1);
    mouse.Track(ssLeft, 100, 50);
    mouse.SetScales(1, 1, 0.1f, 1, 1, 2);
    mouse.Track(ssLeft, 110, 50);
    EXPECT_EQ(entity.Rotation.z, 20);
}

// A scale of 0 freezes its quantity: no division by zero when the drag starts, and the value
// is neither replaced by 0 nor by a NaN while the mouse moves.
TEST(T3dMouse, ZeroScaleFreezesItsQuantity) {
    Tentity entity;
    entity.Rotation = {15, 25, 35};
    entity.Position.z = -10;
    T3dMouse mouse(&entity); // all scales 0
    mouse.Track(ssLeft | ssRight, 100, 50);
    mouse.Track(ssLeft | ssRight, 130, 90);
    EXPECT_EQ(entity.Rotation, (TVec3{15, 25, 35}));
    EXPECT_EQ(entity.Position.z, -10);
    // Dividing a start value such as 15 by its scale of 0 would have left an infinity here, which
    // would spoil later moves once a scale is set.
    for (float a : mouse.Anchors)
        EXPECT_TRUE(std::isfinite(a));

    // The drag goes on with the anchors taken at scale 0, which are the bare pointer coordinates.
    // Y therefore jumps from 25 to 40; an anchor taken at scale 1 would have been 100 - 25 = 75
    // and given 65.
    mouse.SetScales(0, 0, 0.1f, 0, 1, 0); // depth and Y driven, X and Z still frozen
    mouse.Track(ssLeft | ssRight, 140, 100);
    EXPECT_EQ(entity.Rotation.x, 15);
    EXPECT_EQ(entity.Rotation.z, 35);
    EXPECT_EQ(entity.Rotation.y, 40);         // (140 - 100) x 1 from the anchor at 100
    EXPECT_FLOAT_EQ(entity.Position.z, 5.0f); // (100 - 50) x 0.1 from the anchor at 50
}

// Slot numbers index Blocked directly, counting from 1. A number outside 1 to 6 must leave the
// array as it is, and 1 and 6 are tried as the ends of the accepted range.
TEST(T3dMouse, SetBlockedIgnoresSlotsOutsideOneToSix) {
    T3dMouse mouse(nullptr);
    for (int slot : {-1, 0, 7, 1000})
        mouse.SetBlocked(slot, true);
    for (bool b : mouse.Blocked)
        EXPECT_FALSE(b);
    mouse.SetBlocked(6, true);
    mouse.SetBlocked(1, true);
    EXPECT_TRUE(mouse.Blocked[1]);
    EXPECT_TRUE(mouse.Blocked[6]);
    mouse.SetBlocked(6, false);
    EXPECT_FALSE(mouse.Blocked[6]);
}

TEST(T3dMouse, NullTargetChangesNothing) {
    T3dMouse mouse(nullptr);
    // Scales other than 0 make sure that it is the null target, not a frozen quantity, that keeps
    // the anchors at 0; with a target they would move away from it.
    mouse.SetScales(1, 1, 0.1f, 1, 1, 1);
    mouse.Track(ssLeft | ssRight, 100, 50);
    mouse.Track(ssLeft | ssRight, 120, 70);
    EXPECT_FALSE(mouse.LeftDragging);
    EXPECT_FALSE(mouse.RightDragging);
    for (float a : mouse.Anchors)
        EXPECT_EQ(a, 0);
}

TEST(T3dMouse, AnchorsAreWhereTheQuantityWouldBeZero) {
    Tentity entity;
    entity.Rotation = {10, 20, 30};
    entity.Position.z = -10;
    T3dMouse mouse(&entity);
    // The scale of 2 for Y shows that the anchor divides by the scale. Put back into the formula
    // it returns the start value, (100 - 90) x 2 = 20, so pressing a button does not make the
    // model jump.
    mouse.SetScales(1, 1, 0.1f, 1, 2, 1);
    mouse.Track(ssLeft | ssRight, 100, 50);
    EXPECT_EQ(mouse.Anchors[5], 70);  // Rotation about Z: x - 30 / 1
    EXPECT_EQ(mouse.Anchors[3], 40);  // Rotation about X: y - 10 / 1
    EXPECT_EQ(mouse.Anchors[2], 150); // Position z: y - (-10 / 0.1)
    EXPECT_EQ(mouse.Anchors[4], 90);  // Rotation about Y: x - 20 / 2
}

// Anchors and new values are worked out in extended precision from single-precision
// operands and rounded once when stored; double or single arithmetic gives other floats in
// these cases (1.99999666 and -103.030006).
TEST(T3dMouse, ArithmeticIsExtendedAndRoundedOnceWhenStored) {
    Tentity nearer;
    nearer.Position.z = 80.4f;
    T3dMouse first(&nearer);
    first.SetScales(1, 1, 0.1f, 1, 1, 1);
    first.Track(ssRight, 0, 806);
    // The comparison is exact on purpose: EXPECT_FLOAT_EQ accepts 4 units in the last place, and
    // the results of plain single or double arithmetic lie only one or two units away.
    EXPECT_EQ(first.Anchors[2], 1.99999678f); // 806 - 80.4 / 0.1

    Tentity farther;
    farther.Position.z = -73.63f;
    T3dMouse second(&farther);
    second.SetScales(1, 1, 0.1f, 1, 1, 1);
    second.Track(ssRight, 0, 294);
    // This second move checks the other half of the sum: the anchor, already rounded to a float,
    // is subtracted and scaled in extended precision before the result is stored.
    second.Track(ssRight, 0, 0);
    EXPECT_EQ(farther.Position.z, -103.029991f); // (0 - (294 + 736.3)) x 0.1
}

} // namespace
} // namespace pv
