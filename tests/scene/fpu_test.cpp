#include "scene/fpu.h"

#include "fpu_test_util.h"

#include <gtest/gtest.h>

namespace pv {
namespace {

using namespace pv::test;

TEST(Fpu, MaskSetsAllSixMasksAndKeepsRoundingAndPrecision) {
    // Round toward zero and 53-bit precision in x87; round down and flush to zero in SSE.
    const std::uint16_t x87 = 0x0E40 | 0x0012;   // RC 11, PC 10, two exceptions masked
    const std::uint32_t mxcsr = 0xA000 | 0x0480; // RC 01, FZ, two exceptions masked
    ControlScope scope(x87, mxcsr);
    const TFpuControl previous = MaskFpuExceptions();
    EXPECT_EQ(previous.X87, x87);
    EXPECT_EQ(previous.Mxcsr, mxcsr);
    EXPECT_EQ(X87Control(), x87 | 0x3F);
    EXPECT_EQ(MxcsrControl(), mxcsr | 0x1F80);
    RestoreFpuControl(previous);
    EXPECT_EQ(X87Control(), x87);
    EXPECT_EQ(MxcsrControl(), mxcsr);
}

TEST(Fpu, ExceptionsInsideTheBracketDoNotTrapAndLeaveNoFlag) {
    ControlScope scope(kX87ZeroDivideTraps, kMxcsrZeroDivideTraps);
    const TFpuControl previous = MaskFpuExceptions();
    EXPECT_TRUE(DivideByZeroInBothUnits());
    EXPECT_NE(X87Flags() & 0x04, 0);
    EXPECT_NE(MxcsrFlags() & 0x04, 0);
    RestoreFpuControl(previous);
    EXPECT_EQ(X87Flags(), 0);
    EXPECT_EQ(MxcsrFlags(), 0);
    EXPECT_EQ(X87Control(), kX87ZeroDivideTraps);
    EXPECT_EQ(MxcsrControl(), kMxcsrZeroDivideTraps);
}

// A flag that was already pending in MXCSR when the bracket began is cleared too, so it
// cannot trap later under the caller's masks.
TEST(Fpu, RestoreDropsFlagsPendingBeforeTheBracket) {
    ControlScope scope(0x037F, 0x1F80 | 0x0004);
    const TFpuControl previous = MaskFpuExceptions();
    RestoreFpuControl(previous);
    EXPECT_EQ(MxcsrFlags(), 0);
    EXPECT_EQ(MxcsrControl(), 0x1F80u);
}

} // namespace
} // namespace pv
