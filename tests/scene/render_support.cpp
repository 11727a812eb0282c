/*
 * Gives the scene tests their fixture, their two ways of drawing a frame and their picture
 * comparisons. SetUp builds a GL context and a lit scene on it; Frame then draws through the
 * scene, while ReferenceFrame draws the same entities by immediate mode in the same context. Both
 * return RGB pixels, which the comparisons check against a colour, another frame or a stored PNG.
 * The comparisons return an AssertionResult, so a failing test says which pixels or files to look
 * at.
 */
#include "render_support.h"

#include "reference_draw.h"
#include "scene/fpu.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace pv::test {

// Pixels are three bytes each, row after row: in an image 10 wide, (2, 1) starts at byte (10 + 2)
// x 3 = 36. x and y must lie inside the image.
TRgb PixelAt(const TRgbImage& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.Width + x) * 3;
    return {image.Pixels[at], image.Pixels[at + 1], image.Pixels[at + 2]};
}

namespace {

std::string Show(TRgb c) {
    // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict, wrongly) on "text" + a
    // temporary string.
    std::string out = "(";
    out += std::to_string(c.R);
    out += ", ";
    out += std::to_string(c.G);
    out += ", ";
    out += std::to_string(c.B);
    out += ")";
    return out;
}

// Takes a pixel index, not a byte offset, and returns the largest of the three differences: (10,
// 20, 30) against (12, 15, 30) gives 5.
int MaxChannelDifference(const TRgbImage& a, const TRgbImage& b, std::size_t pixel) {
    int d = 0;
    for (std::size_t k = 0; k < 3; ++k)
        d = std::max(d, std::abs(int{a.Pixels[pixel * 3 + k]} - int{b.Pixels[pixel * 3 + k]}));
    return d;
}

} // namespace

::testing::AssertionResult Near(TRgb expected, TRgb actual, int tolerance) {
    if (std::abs(int{expected.R} - int{actual.R}) <= tolerance &&
        std::abs(int{expected.G} - int{actual.G}) <= tolerance &&
        std::abs(int{expected.B} - int{actual.B}) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected " << Show(expected) << " within " << tolerance << ", got " << Show(actual);
}

::testing::AssertionResult SameFrame(const TRgbImage& expected, const TRgbImage& actual) {
    // The sizes must agree first, since the loop below uses one pixel index for both images.
    if (expected.Width != actual.Width || expected.Height != actual.Height)
        return ::testing::AssertionFailure() << "sizes differ";
    const std::size_t pixels = static_cast<std::size_t>(expected.Width) * expected.Height;
    std::size_t differing = 0;
    std::size_t first = 0;
    // The count goes up only for a differing pixel, and first is set only while the count was
    // still 0: differences at 7 and 9 leave first 7 and differing 2.
    for (std::size_t i = 0; i < pixels; ++i)
        if (MaxChannelDifference(expected, actual, i) != 0 && differing++ == 0) first = i;
    if (differing == 0) return ::testing::AssertionSuccess();
    const int x = static_cast<int>(first % expected.Width);
    const int y = static_cast<int>(first / expected.Width);
    return ::testing::AssertionFailure()
           << differing << " pixels differ; the first at (" << x << ", " << y << "): expected "
           << Show(PixelAt(expected, x, y)) << ", got " << Show(PixelAt(actual, x, y));
}

::testing::AssertionResult Uniform(const TRgbImage& image, TRgb colour) {
    // Building a flat image lets SameFrame do the work, so a failure also names the first pixel
    // that is off.
    TRgbImage flat{image.Width, image.Height, {}};
    for (int i = 0; i < image.Width * image.Height; ++i)
        flat.Pixels.insert(flat.Pixels.end(), {colour.R, colour.G, colour.B});
    return SameFrame(flat, image);
}

::testing::AssertionResult MatchesBaseline(const TRgbImage& actual, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path baseline = fs::path(POLYVANE_BASELINE_DIR) / (name + ".png");
    const fs::path out = fs::path(POLYVANE_TEST_OUTPUT_DIR);
    fs::create_directories(out);
    const fs::path actualFile = out / (name + ".actual.png");
    const fs::path diffFile = out / (name + ".diff.png");

    // A missing baseline fails the test instead of being created from the current picture, so a
    // new baseline has to be put in place by hand.
    if (!fs::exists(baseline)) {
        WritePng(actualFile.string(), actual);
        return ::testing::AssertionFailure() << "no baseline " << baseline << "; the picture is in "
                                             << actualFile << " (copy it there once checked)";
    }
    const TRgbImage expected = ReadPng(baseline.string());
    if (expected.Width != actual.Width || expected.Height != actual.Height) {
        WritePng(actualFile.string(), actual);
        return ::testing::AssertionFailure()
               << "size " << actual.Width << "x" << actual.Height << ", baseline " << expected.Width
               << "x" << expected.Height << "; see " << actualFile;
    }
    // The diff shows matching pixels dimmed and differing ones in red.
    TRgbImage diff{actual.Width, actual.Height, actual.Pixels};
    const std::size_t pixels = static_cast<std::size_t>(actual.Width) * actual.Height;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        // A pixel counts only when some channel is off by more than 8, which lets small rounding
        // differences pass.
        const bool differs = MaxChannelDifference(expected, actual, i) > 8;
        differing += differs ? 1 : 0;
        for (std::size_t k = 0; k < 3; ++k)
            diff.Pixels[i * 3 + k] = differs
                                         ? (k == 0 ? 255 : 0)
                                         : static_cast<std::uint8_t>(actual.Pixels[i * 3 + k] / 4);
    }
    // Up to one pixel in 500 may differ: 200 of 100,000 pass, 201 fail. The pictures are written
    // only on failure.
    if (differing * 500 <= pixels) return ::testing::AssertionSuccess();
    WritePng(actualFile.string(), actual);
    WritePng(diffFile.string(), diff);
    return ::testing::AssertionFailure()
           << differing << " of " << pixels << " pixels differ from " << baseline << "; see "
           << actualFile << " and " << diffFile;
}

void RenderTest::SetUp() {
    surface.CreateContext();
    // A fatal failure here leaves SetUp and skips the test body, but GoogleTest still calls
    // TearDown.
    ASSERT_TRUE(surface.Ok()) << surface.Error();
    scene.Background[0] = 0.2f;
    scene.Background[1] = 0.6f;
    scene.Background[2] = 0.8f;
    scene.Lights.push_back(&light);
    scene.AttachToWindow(surface);
    scene.SetViewArea(kWidth, kHeight);
}

void RenderTest::TearDown() {
    scene.DetachFromWindow();
}

TRgbImage RenderTest::Frame() {
    scene.Redraw();
    return {kWidth, kHeight, surface.ReadPixels()};
}

TRgbImage RenderTest::ReferenceFrame() {
    // The exceptions stay masked for all the drawing, and the caller's control words come back
    // before the pixels are read.
    const TFpuControl previous = MaskFpuExceptions();
    for (Tlight* l : scene.Lights)
        l->Apply();
    glClearColor(scene.Background[0], scene.Background[1], scene.Background[2], 1.0f);
    // Depth is cleared as well, or what an earlier frame drew could hide this one. The projection
    // is not set here, so the one already loaded in the context applies.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With colour material on, the glColor3ub calls in DrawImmediate set the material that
    // lighting uses.
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_1D);
    glEnable(GL_TEXTURE_2D);
    for (Tentity* e : scene.Entities)
        DrawImmediate(*e);
    RestoreFpuControl(previous);
    return {kWidth, kHeight, surface.ReadPixels()};
}

} // namespace pv::test
