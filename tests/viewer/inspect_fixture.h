// A model opened by the viewer model on a headless surface of the view's size, from DXF text
// written for the test, with the picture and its pixels at hand.
#pragma once

#include "model_files.h"
#include "render_support.h"
#include "scene/egl_surface.h"
#include "viewer/viewer_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace pv::test {

inline constexpr int kViewWidth = 639;
inline constexpr int kViewHeight = 425;

/// DXF 3DFACE records for quadrilaterals given as their corners in the order that runs
/// counter-clockwise seen from the side that shows (the file lists them the other way round).
inline std::string DxfQuads(const std::vector<std::array<TVec3, 4>>& quads) {
    std::ostringstream out;
    out.precision(9);
    for (const auto& q : quads) {
        out << "0\r\n3DFACE\r\n8\r\n0\r\n";
        for (int i = 0; i < 4; ++i) {
            const TVec3& c = q[static_cast<std::size_t>(3 - i)];
            out << 10 + i << "\r\n" << c.x << "\r\n" << 20 + i << "\r\n" << c.y << "\r\n";
            out << 30 + i << "\r\n" << c.z << "\r\n";
        }
    }
    return out.str();
}

/// The six sides of the box from `lo` to `hi`, each showing from outside.
inline std::vector<std::array<TVec3, 4>> BoxQuads(TVec3 lo, TVec3 hi) {
    const float a = lo.x, b = lo.y, c = lo.z, x = hi.x, y = hi.y, z = hi.z;
    return {{{{a, b, z}, {x, b, z}, {x, y, z}, {a, y, z}}},  // +z
            {{{a, b, c}, {a, y, c}, {x, y, c}, {x, b, c}}},  // -z
            {{{x, b, c}, {x, y, c}, {x, y, z}, {x, b, z}}},  // +x
            {{{a, b, c}, {a, b, z}, {a, y, z}, {a, y, c}}},  // -x
            {{{a, y, c}, {a, y, z}, {x, y, z}, {x, y, c}}},  // +y
            {{{a, b, c}, {x, b, c}, {x, b, z}, {a, b, z}}}}; // -y
}

class InspectTest : public ::testing::Test {
protected:
    /// Opens `entities` (DXF records) in the viewer model, orthographic or not.
    void Open(const std::string& entities, bool orthographic = false) {
        model.SetOrthographic(orthographic);
        model.Open(files.Write("model.dxf", DxfFile(entities)), surface, kViewWidth, kViewHeight);
        ASSERT_TRUE(model.HasManipulator());
    }
    Tentity& Shown() { return *model.Entity; }

    /// The view as the last frame left it.
    TRgbImage Shot() { return {kViewWidth, kViewHeight, surface.ReadPixels()}; }
    /// A frame, then the view.
    TRgbImage Frame() {
        model.Repaint();
        return Shot();
    }

    /// The view pixel (column, row from the top) where the entity point `own` shows in the
    /// last frame, from the matrices its depth sample kept (a mouse move sets the sample).
    std::array<double, 2> WindowOf(TVec3 own) const {
        const TDepthSample& s = *model.Scene->Sample;
        const double p[4] = {own.x, own.y, own.z, 1};
        double eye[4] = {}, clip[4] = {};
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                eye[r] += s.ModelView[static_cast<std::size_t>(k * 4 + r)] * p[k];
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                clip[r] += s.Projection[static_cast<std::size_t>(k * 4 + r)] * eye[k];
        return {(clip[0] / clip[3] + 1) / 2 * kViewWidth,
                (1 - clip[1] / clip[3]) / 2 * kViewHeight};
    }
    /// The pixel holding WindowOf(own).
    std::array<int, 2> PixelOf(TVec3 own) const {
        const auto w = WindowOf(own);
        return {static_cast<int>(std::floor(w[0])), static_cast<int>(std::floor(w[1]))};
    }

    TempFolder files;
    EglPbufferSurface surface{kViewWidth, kViewHeight};
    TViewerModel model;
};

/// The mean place (pixel centres) of the pixels of `colour`; nothing when there are none.
inline std::optional<std::array<double, 2>> Centroid(const TRgbImage& image, TRgb colour) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * image.Width + x) * 3;
            if (image.Pixels[at] == colour.R && image.Pixels[at + 1] == colour.G &&
                image.Pixels[at + 2] == colour.B) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
        }
    if (n == 0) return std::nullopt;
    return std::array<double, 2>{sx / n, sy / n};
}

} // namespace pv::test
