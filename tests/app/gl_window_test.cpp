/*
 * Checks how Qt's mouse buttons, modifier keys and logical positions are translated into the shift
 * flags and device pixels of the view.
 */
#include "app/gl_window.h"

#include <gtest/gtest.h>

namespace pv {
namespace {

TEST(ShiftStateTest, ButtonsAndModifiersBecomeShiftFlags) {
    EXPECT_EQ(ShiftState(Qt::NoButton, Qt::NoModifier), 0);
    EXPECT_EQ(ShiftState(Qt::LeftButton, Qt::NoModifier), ssLeft);
    EXPECT_EQ(ShiftState(Qt::RightButton, Qt::NoModifier), ssRight);
    EXPECT_EQ(ShiftState(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton, Qt::NoModifier),
              ssLeft | ssRight | ssMiddle);
    EXPECT_EQ(ShiftState(Qt::NoButton, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier),
              ssShift | ssCtrl | ssAlt);
    // A button or modifier without a flag of its own is ignored and sets no stray bit.
    EXPECT_EQ(ShiftState(Qt::BackButton, Qt::KeypadModifier), 0);
}

TEST(DevicePixelTest, ScalesLogicalPositionsToThePixelHoldingThem) {
    EXPECT_EQ(DevicePixel(QPointF(10, 20), 1.0), QPoint(10, 20));
    EXPECT_EQ(DevicePixel(QPointF(10, 20), 2.0), QPoint(20, 40));
    EXPECT_EQ(DevicePixel(QPointF(10.5, 3.25), 2.0), QPoint(21, 6));
    EXPECT_EQ(DevicePixel(QPointF(7, 7), 1.5), QPoint(10, 10));   // 10.5 lies in pixel 10
    // Rounding goes down, not towards zero: -0.5 becomes -1, while cutting off the fraction would
    // give 0, a pixel inside the view.
    EXPECT_EQ(DevicePixel(QPointF(-0.5, 0), 1.0), QPoint(-1, 0)); // left of the view
}

} // namespace
} // namespace pv
