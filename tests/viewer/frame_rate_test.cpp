/*
 * Checks the text that reports how fast frames were drawn during a drag, from the number
 * formatting up to the whole line. DragMilliseconds turns two times of day into a duration,
 * FrameRateText divides the frame count by it in seconds, and the rate reads as FormatGeneral
 * writes it. The cases therefore share numbers: 7 frames in 123 ms give 7 / 0.123, or 56.91.
 */
#include "viewer/frame_rate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pv {
namespace {

struct FormatCase {
    double value;
    const char* text;
};

class FormatGeneralTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatGeneralTest, FourSignificantDigits) {
    EXPECT_EQ(FormatGeneral(GetParam().value, "."), GetParam().text) << GetParam().value;
}

// Rounding to four digits comes before the choice of notation: 9999.4 becomes 9999 and stays
// plain, while 9999.6 becomes 10000 and turns into 1E4. At the small end 0.0001 is still plain and
// 0.00009999 is not.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatGeneralTest,
    ::testing::Values(FormatCase{60, "60"}, FormatCase{7 / 0.123, "56.91"},
                      FormatCase{12345.6, "1.235E4"}, FormatCase{0, "0"}, FormatCase{1, "1"},
                      FormatCase{1000, "1000"}, FormatCase{1234.4, "1234"},
                      FormatCase{9999.4, "9999"}, FormatCase{9999.6, "1E4"},
                      FormatCase{10000, "1E4"}, FormatCase{0.5, "0.5"},
                      FormatCase{0.0001, "0.0001"}, FormatCase{0.00012346, "0.0001235"},
                      FormatCase{0.00009999, "9.999E-5"}, FormatCase{1e-5, "1E-5"},
                      FormatCase{2.5e12, "2.5E12"}, FormatCase{-3.14159, "-3.142"},
                      FormatCase{100.06, "100.1"}, FormatCase{1.0 / 3, "0.3333"},
                      FormatCase{std::numeric_limits<double>::infinity(), "INF"}));

TEST(FormatGeneralTest, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(FormatGeneral(7 / 0.123, ","), "56,91");
    EXPECT_EQ(FormatGeneral(12345.6, ","), "1,235E4");
    // The separator may take several bytes. The literal is split because a hex escape would
    // otherwise swallow the digits after it.
    EXPECT_EQ(FormatGeneral(0.0001, "\xD9\xAB"), "0\xD9\xAB"
                                                 "0001"); // Arabic separator
}

TEST(DragMillisecondsTest, CountsWholeMillisecondsModuloOneHour) {
    const double start = TimeOfDay(10, 0, 0, 0);
    EXPECT_EQ(DragMilliseconds(start, TimeOfDay(10, 0, 0, 500)), 500);
    EXPECT_EQ(DragMilliseconds(start, TimeOfDay(12, 0, 0, 500)), 500); // hours dropped
    // The largest result: 59 * 60000 + 59 * 1000 + 999. One millisecond more wraps to 0.
    EXPECT_EQ(DragMilliseconds(start, TimeOfDay(10, 59, 59, 999)), 3599999);
    EXPECT_EQ(DragMilliseconds(start, TimeOfDay(11, 0, 0, 0)), 0);
    EXPECT_EQ(DragMilliseconds(start, start), 0);
}

TEST(DragMillisecondsTest, SpansMidnightByTheAbsoluteDifference) {
    // 23:59:59.900 to 00:00:00.100: the times of day lie 23:59:59.800 apart.
    const double start = TimeOfDay(23, 59, 59, 900);
    const double end = TimeOfDay(0, 0, 0, 100);
    // Dropping the 23 hours leaves 59 min 59.8 s, which is 3599800 ms; the order of the times does
    // not matter.
    EXPECT_EQ(DragMilliseconds(start, end), 3599800);
    EXPECT_EQ(DragMilliseconds(end, start), 3599800);
}

TEST(FrameRateTextTest, RateOfTheDrag) {
    const double start = TimeOfDay(9, 30, 0, 0);
    EXPECT_EQ(FrameRateText(30, start, TimeOfDay(9, 30, 0, 500), "."), "Frames per second : 60");
    EXPECT_EQ(FrameRateText(7, start, TimeOfDay(9, 30, 0, 123), ","), "Frames per second : 56,91");
    // No frames in a measurable time is still a rate, unlike a drag of zero milliseconds, which
    // gives an empty text.
    EXPECT_EQ(FrameRateText(0, start, TimeOfDay(9, 30, 1, 0), "."), "Frames per second : 0");
    EXPECT_EQ(FrameRateText(30, start, TimeOfDay(11, 30, 0, 500), "."),
              "Frames per second : 60"); // two hours and half a second
}

TEST(FrameRateTextTest, NoRateForADragOfNoTime) {
    const double start = TimeOfDay(9, 30, 0, 0);
    EXPECT_EQ(FrameRateText(5, start, start, "."), "");
    EXPECT_EQ(FrameRateText(5, start, TimeOfDay(10, 30, 0, 0), "."), ""); // a whole hour later
}

} // namespace
} // namespace pv
