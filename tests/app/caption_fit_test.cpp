// Growing hand-placed controls to their captions: the grown control, its row after it, other
// rows, and what the container has to grow by.
#include "app/caption_fit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace pv {
namespace {

struct GrowCase {
    std::string Name;
    std::vector<TPlacedControl> Controls;
    std::vector<int> Xs, Widths; ///< after growing
    int Growth;
};

void PrintTo(const GrowCase& c, std::ostream* os) {
    *os << c.Name;
}

class GrowToCaptionsTest : public ::testing::TestWithParam<GrowCase> {};

TEST_P(GrowToCaptionsTest, GrowsAndMovesTheRowAlong) {
    std::vector<TPlacedControl> controls = GetParam().Controls;
    EXPECT_EQ(GrowToCaptions(controls), GetParam().Growth);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_EQ(controls[i].X, GetParam().Xs[i]) << "control " << i;
        EXPECT_EQ(controls[i].Width, GetParam().Widths[i]) << "control " << i;
    }
}

// The background band: caption, then R with its edit, G with its edit.
const std::vector<TPlacedControl> kBand = {{0, 0, 95, 26, 95},
                                           {96, 6, 12, 13, 8},
                                           {112, 5, 25, 16, 23},
                                           {144, 6, 12, 13, 8},
                                           {160, 5, 25, 16, 23}};

std::vector<TPlacedControl> WithNeed(std::vector<TPlacedControl> controls, std::size_t i,
                                     int need) {
    controls[i].Need = need;
    return controls;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GrowToCaptionsTest,
    ::testing::Values(GrowCase{"AllFit", kBand, {0, 96, 112, 144, 160}, {95, 12, 25, 12, 25}, 0},
                      GrowCase{"CaptionGrowsTheRestMoves",
                               WithNeed(kBand, 0, 105),
                               {0, 106, 122, 154, 170},
                               {105, 12, 25, 12, 25},
                               10},
                      GrowCase{"TwoGrowthsAddUp",
                               WithNeed(WithNeed(kBand, 0, 100), 2, 30),
                               {0, 101, 117, 154, 170},
                               {100, 12, 30, 12, 25},
                               10},
                      GrowCase{"LastControlGrowsTheRow",
                               WithNeed(kBand, 4, 31),
                               {0, 96, 112, 144, 160},
                               {95, 12, 25, 12, 31},
                               6},
                      // Listed in any order: the controls are taken left to right.
                      GrowCase{"OrderOfTheListDoesNotMatter",
                               {{160, 5, 25, 16, 23}, {0, 0, 95, 26, 100}, {112, 5, 25, 16, 23}},
                               {165, 0, 117},
                               {25, 100, 25},
                               5},
                      // A control of another row (below) stays where it is.
                      GrowCase{"OtherRowsStay",
                               {{0, 0, 50, 20, 60}, {60, 0, 20, 20, 0}, {60, 30, 20, 20, 0}},
                               {0, 70, 60},
                               {60, 20, 20},
                               10},
                      // A control overlapping the grown one's old extent is not "to its right".
                      GrowCase{"OnlyControlsWhollyToTheRightMove",
                               {{0, 0, 50, 20, 55}, {40, 0, 30, 20, 0}},
                               {0, 40},
                               {55, 30},
                               0}),
    [](const auto& info) { return info.param.Name; });

} // namespace
} // namespace pv
