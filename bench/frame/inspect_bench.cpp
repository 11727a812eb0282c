// What the inspection tools add to a frame of a large model, headless at 639 x 425 on Mesa's
// software renderer: the solid picture with edges against the solid picture, and a mouse move
// that reads the point under the cursor (a square of the frame's depth buffer, then the point
// taken back through the frame's matrices) against a move that does not. Beside them, once
// each, the time of a fit and of a measuring pick (the snap looks at every point).
//
// The two frames of each pair are timed in turn, frame by frame, and each figure is the median
// frame time, so that load from other processes falls on both alike.
//
// Usage: inspect_bench [SECONDS [TRIANGLES]]   time per pair (default 20), torus size
//        (default 2 000 000)
#include "bench_torus.h"
#include "headless_view.h"

#include "viewer/pointing.h"
#include "viewer/view_fit.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace pv;
using Clock = std::chrono::steady_clock;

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

double Milliseconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// Times `first` and `second` in turn for `seconds`; the medians in milliseconds.
std::pair<double, double> InTurn(const std::function<void()>& first,
                                 const std::function<void()>& second, double seconds) {
    std::vector<double> a, b;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    do {
        a.push_back(Milliseconds(first));
        b.push_back(Milliseconds(second));
    } while (Clock::now() < end || a.size() < 5);
    return {Median(a), Median(b)};
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    const int triangles = argc > 2 ? std::atoi(argv[2]) : 2000000;

    bench::THeadlessView view;
    if (!view.Start("inspect_bench")) return 1;
    TsceneGL& scene = view.Scene;
    Tentity entity;
    bench::BuildBenchTorus(entity, triangles);
    scene.Entities = {&entity};
    std::printf("renderer: %s; %d triangles; load average at start %s\n\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), triangles,
                LoadAverage().c_str());

    // Each frame ends as the window's does before it is shown: all drawn.
    const auto frame = [&] {
        scene.Redraw();
        glFinish();
    };

    // A pixel over the model, for the readout.
    frame();
    const std::vector<std::uint8_t> pixels = view.Surface.ReadPixels();
    int cursorX = bench::kViewWidth / 2, cursorY = bench::kViewHeight / 2;
    for (int x = 0; x < bench::kViewWidth; ++x) {
        const std::size_t at =
            (static_cast<std::size_t>(cursorY) * bench::kViewWidth + static_cast<std::size_t>(x)) *
            3;
        if (pixels[at] != 51 || pixels[at + 1] != 153 || pixels[at + 2] != 204) {
            cursorX = x + 20;
            break;
        }
    }

    std::printf("| what | without, ms | with, ms | added, ms | ratio | frames each |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    std::size_t frames = 0;
    const auto edges = InTurn(
        [&] {
            scene.Edges = false;
            frame();
            ++frames;
        },
        [&] {
            scene.Edges = true;
            frame();
        },
        seconds);
    scene.Edges = false;
    std::printf("| solid with edges | %.1f | %.1f | %.1f | %.2fx | %zu |\n", edges.first,
                edges.second, edges.second - edges.first, edges.second / edges.first, frames);

    frames = 0;
    bool found = true;
    TDepthSample sample;
    sample.X = cursorX;
    sample.Y = cursorY;
    sample.Reach = 14;
    const auto readout = InTurn(
        [&] {
            scene.Sample.reset();
            frame();
            ++frames;
        },
        [&] {
            scene.Sample = sample;
            frame();
            found = found && SurfacePointAt(entity, *scene.Sample, cursorX, cursorY).has_value();
        },
        seconds);
    std::printf("| move with the point under the cursor | %.1f | %.1f | %.1f | %.2fx | %zu |\n",
                readout.first, readout.second, readout.second - readout.first,
                readout.second / readout.first, frames);
    if (!found) std::printf("(the cursor was not over the model)\n");

    std::printf("\n| once | ms |\n|---|---:|\n");
    TProjectionShape shape = scene.Shape();
    std::printf("| fit (perspective) | %.1f |\n",
                Milliseconds([&] { (void)FitInView(entity, shape); }));
    shape.Perspective = false;
    std::printf("| fit (orthographic) | %.1f |\n",
                Milliseconds([&] { (void)FitInView(entity, shape); }));
    std::printf("| measuring pick (snap over every point) | %.1f |\n",
                Milliseconds([&] { (void)PickAt(entity, *scene.Sample, cursorX, cursorY); }));
    return 0;
}
