// Frame times of the entity drawing against an earlier version of it, in one process: frames
// of the current drawing, the earlier one and the immediate-mode reference are drawn in turn
// (the order rotating every round), so load from other processes falls on all three alike.
// Built and run by compare_drawings.sh, which compiles the earlier entity_draw.cpp with its
// Draw renamed to DrawPrevious and supplies DrawPrevious below.
//
// Usage: compare_drawings [SECONDS [TRIANGLES...]]   (default 6 s; 10k, 100k and 1M)
#include "bench_torus.h"
#include "headless_view.h"
#include "reference_draw.h"

#include "scene/fpu.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace pv::bench {
/// The earlier drawing of `entity` (compare_drawings.sh).
void DrawPrevious(const Tentity& entity);
} // namespace pv::bench

namespace {

using namespace pv;
using Clock = std::chrono::steady_clock;

/// The scene's frame with `draw` in place of the entities' drawing, finished.
void Frame(TsceneGL& scene, const std::function<void()>& draw) {
    const TFpuControl previous = MaskFpuExceptions();
    for (Tlight* l : scene.Lights)
        l->Apply();
    glClearColor(0.2f, 0.6f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_1D);
    glEnable(GL_TEXTURE_2D);
    draw();
    glFinish();
    RestoreFpuControl(previous);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 6.0;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 100000, 1000000};

    bench::THeadlessView view;
    if (!view.Start("compare_drawings")) return 1;
    TsceneGL& scene = view.Scene;
    std::printf("| triangles | mode | current ms | earlier ms | immediate ms | current speed / "
                "earlier | frames each |\n|---:|---|---:|---:|---:|---:|---:|\n");

    for (int triangles : sizes) {
        // Each drawing keeps its own data with the entity: one entity each.
        Tentity current, earlier;
        bench::BuildBenchTorus(current, triangles);
        bench::BuildBenchTorus(earlier, triangles);
        for (TRenderMode mode : {rmSolid, rmWireframe, rmPoints}) {
            current.RenderMode = earlier.RenderMode = mode;
            const std::array<std::function<void()>, 3> draws = {
                [&] { current.Draw(); }, [&] { bench::DrawPrevious(earlier); },
                [&] { test::DrawImmediate(current); }};
            for (const auto& draw : draws)
                Frame(scene, draw); // first frames, outside the timing
            std::array<std::vector<double>, 3> times;
            const auto end = Clock::now() + std::chrono::duration<double>(seconds);
            for (std::size_t round = 0; Clock::now() < end || times[0].size() < 5; ++round) {
                for (std::size_t j = 0; j < 3; ++j) {
                    const std::size_t k = (j + round) % 3;
                    const auto t0 = Clock::now();
                    Frame(scene, draws[k]);
                    times[k].push_back(std::chrono::duration<double>(Clock::now() - t0).count() *
                                       1000);
                }
            }
            const char* name = mode == rmSolid       ? "solid"
                               : mode == rmWireframe ? "wireframe"
                                                     : "points";
            std::printf("| %d | %s | %.2f | %.2f | %.2f | %.3f | %zu |\n", triangles, name,
                        Median(times[0]), Median(times[1]), Median(times[2]),
                        Median(times[1]) / Median(times[0]), times[0].size());
            std::fflush(stdout);
        }
    }
    return 0;
}
