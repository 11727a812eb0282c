// Off-screen frames for the render tests: a 639 x 425 pbuffer with the viewer's scene, light
// and background, pixel probes and whole-frame comparisons.
#pragma once

#include "mesh/mesh.h"
#include "scene/egl_surface.h"
#include "scene/light.h"
#include "scene/scene.h"
#include "viewer/png_image.h"

#include <gtest/gtest.h>

#include <string>

namespace pv::test {

inline constexpr int kWidth = 639;
inline constexpr int kHeight = 425;

/// The colour at column x, row y (row 0 at the top).
TRgb PixelAt(const TRgbImage& image, int x, int y);

/// Each channel within `tolerance` of the expected one.
::testing::AssertionResult Near(TRgb expected, TRgb actual, int tolerance = 1);

/// Every pixel equal; on failure the first difference and the count of differing pixels.
::testing::AssertionResult SameFrame(const TRgbImage& expected, const TRgbImage& actual);

/// Every pixel of `image` has `colour`.
::testing::AssertionResult Uniform(const TRgbImage& image, TRgb colour);

/// Compares `actual` with the PNG baseline `name` of tests/scene/baselines: pixels whose
/// channels all lie within 8 of the baseline match, and at most 1 in 500 may differ. On
/// failure (or with no baseline yet) writes NAME.actual.png and NAME.diff.png into the
/// test's build folder and says where they are.
::testing::AssertionResult MatchesBaseline(const TRgbImage& actual, const std::string& name);

/// A 639 x 425 surface with a scene attached to it: background 0.2, 0.6, 0.8, light number 1,
/// view area set, nothing to draw yet.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Redraw, then the picture.
    TRgbImage Frame();
    /// The same frame drawn by the immediate-mode reference in place of Tentity::Draw.
    TRgbImage ReferenceFrame();

    EglPbufferSurface surface{kWidth, kHeight};
    Tlight light{1};
    TsceneGL scene;
};

} // namespace pv::test
