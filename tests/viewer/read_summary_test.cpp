/*
 * Pins the exact sentence made from a face count, a point count and a flag that is false when
 * opening was broken off.
 */
#include "viewer/read_summary.h"

#include <gtest/gtest.h>

namespace pv {
namespace {

TEST(ReadSummaryTest, SaysWhatWasRead) {
    EXPECT_EQ(ReadSummary(12, 8, true), "12 faces, 8 points read");
    EXPECT_EQ(ReadSummary(1, 1, true), "1 face, 1 point read");
    // Counts are grouped as everywhere in the window.
    EXPECT_EQ(ReadSummary(1999788, 999894, true), "1,999,788 faces, 999,894 points read");
    EXPECT_EQ(ReadSummary(0, 0, true), "The file holds no 3DFACE entity in its ENTITIES section");
    EXPECT_EQ(ReadSummary(2, 4, false), "Opening broken off: 2 faces, 4 points read");
    // Zero faces give the 3DFACE sentence only when the flag is true; here the counts stay.
    EXPECT_EQ(ReadSummary(0, 0, false), "Opening broken off: 0 faces, 0 points read");
}

} // namespace
} // namespace pv
