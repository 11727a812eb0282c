// Frames per second of the headless scene at 639 x 425 on Mesa's software renderer, for closed
// tori of 10k, 100k and 1M triangles in each render mode: the drawing that ships (vertex
// arrays) beside the immediate-mode reference (one GL_POLYGON per face).
//
// The two are timed frame by frame in turn, and each figure is the median frame time, so
// that load from other processes on a shared machine falls on both alike.
//
// Usage: frame_bench [SECONDS]   time spent on each size and mode (default 6)
#include "bench_torus.h"
#include "headless_view.h"
#include "reference_draw.h"

#include "scene/fpu.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace pv;
using Clock = std::chrono::steady_clock;

/// The scene's frame with the immediate-mode reference in place of Tentity::Draw.
void ReferenceFrame(TsceneGL& scene, const Tentity& entity) {
    const TFpuControl previous = MaskFpuExceptions();
    scene.Window->BeginPaint();
    for (Tlight* l : scene.Lights)
        l->Apply();
    glClearColor(scene.Background[0], scene.Background[1], scene.Background[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_1D);
    glEnable(GL_TEXTURE_2D);
    test::DrawImmediate(entity);
    scene.Window->SwapBuffers();
    scene.Window->EndPaint();
    RestoreFpuControl(previous);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one.empty() ? "?" : one;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 6.0;

    bench::THeadlessView view;
    if (!view.Start("frame_bench")) return 1;
    TsceneGL& scene = view.Scene;
    std::printf("renderer: %s, %s; load average at start %s\n\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)), LoadAverage().c_str());
    std::printf("| triangles | mode | shipped fps | immediate fps | ratio | frames each |\n");
    std::printf("|---:|---|---:|---:|---:|---:|\n");

    for (int triangles : {10000, 100000, 1000000}) {
        Tentity entity;
        bench::BuildBenchTorus(entity, triangles);
        scene.Entities = {&entity};
        for (TRenderMode mode : {rmSolid, rmWireframe, rmPoints}) {
            entity.RenderMode = mode;
            auto shipped = [&] {
                scene.Redraw();
                glFinish(); // drawn, not only queued
            };
            auto reference = [&] {
                ReferenceFrame(scene, entity);
                glFinish();
            };
            shipped(); // the arrays are built once, outside the timing
            reference();
            std::vector<double> shippedTimes, referenceTimes;
            const auto end = Clock::now() + std::chrono::duration<double>(seconds);
            while (Clock::now() < end || shippedTimes.size() < 5) {
                for (int which = 0; which < 2; ++which) {
                    const auto t0 = Clock::now();
                    which == 0 ? shipped() : reference();
                    const double t = std::chrono::duration<double>(Clock::now() - t0).count();
                    (which == 0 ? shippedTimes : referenceTimes).push_back(t);
                }
            }
            const double fpsShipped = 1 / Median(shippedTimes);
            const double fpsReference = 1 / Median(referenceTimes);
            const char* name = mode == rmSolid       ? "solid"
                               : mode == rmWireframe ? "wireframe"
                                                     : "points";
            std::printf("| %d | %s | %.1f | %.1f | %.2fx | %zu |\n", triangles, name, fpsShipped,
                        fpsReference, fpsShipped / fpsReference, shippedTimes.size());
            std::fflush(stdout);
        }
    }
    return 0;
}
