// Every model we ship shows whole in the view that an opening gives: the frame drawn at the
// design size has only background along its edges.
#include "viewer/snapshot.h"

#include <gtest/gtest.h>

#include <string>

namespace pv {
namespace {

class SampleFitTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleFitTest, OpensWholeInTheView) {
    SnapshotOptions options;
    options.File = std::string(POLYVANE_SAMPLES_DIR "/") + GetParam();
    const TRgbImage image = RenderSnapshot(options);
    auto background = [&](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * image.Width + x) * 3;
        return image.Pixels[at] == 51 && image.Pixels[at + 1] == 153 && image.Pixels[at + 2] == 204;
    };
    int model = 0, cut = 0;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const bool edge = x < 2 || y < 2 || x >= image.Width - 2 || y >= image.Height - 2;
            if (background(x, y)) continue;
            ++model;
            if (edge) ++cut;
        }
    EXPECT_GT(model, image.Width * image.Height / 20) << "the model is hardly there";
    EXPECT_EQ(cut, 0) << "pixels of the model on the edge of the view";
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleFitTest,
                         ::testing::Values("cube.dxf", "cylinder.dxf", "house.dxf", "torus.dxf"),
                         [](const auto& info) {
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

} // namespace
} // namespace pv
