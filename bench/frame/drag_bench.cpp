// Dragging a large model as the window does, headless (EGL pbuffer, 639 x 425, Mesa's
// software renderer): how long the opening reads it, how long its reduced mesh takes to build
// and how much memory the building adds at its peak, and the frames per second of a drag.
//
// Usage: drag_bench FILE.dxf [SECONDS] [--mode solid|wireframe|points] [--pictures PREFIX]
//
// 1. The file is read as an opening reads it (LoadModel: reading, normals, centring), timed.
// 2. Its reduced mesh is built as the viewer builds it (TMeshReduction, two threads), timed;
//    the peak resident memory is reset before (/proc/self/clear_refs) and read after, so
//    "build peak" is what the building added over the memory of the opened model.
// 3. The model is installed in the viewer model on a headless surface, turned by (-55, 0, 20)
//    degrees and fitted into the view (View > Fit). A few full frames are timed, then a drag of
//    SECONDS (default 5) with the left button, a move of 3 pixels a frame, each move drawing what
//    the viewer draws (the reduced mesh once full frames take longer than 40 ms) and finished with
//    glFinish: frames per second = moves / seconds. The release draws the full frame.
//
// Prints the load average at the start and the end, one Markdown table row, and the processor
// time of the process (all threads) per move and per full frame, which depends less on other
// work on the machine than the times of the clock on the wall. --pictures
// writes the last frame of the drag and the full frame of the release to PREFIX-moving.png and
// PREFIX-rest.png.
#include "mesh/reduced_mesh.h"
#include "scene/egl_surface.h"
#include "viewer/model_load.h"
#include "viewer/png_image.h"
#include "viewer/viewer_model.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pv;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

/// Processor time of the whole process (every thread, the renderer's among them), seconds.
double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// A field of /proc/self/status in KiB ("VmHWM", "VmRSS"); -1 when unknown.
long StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string name = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + name.size());
    return -1;
}

/// Makes the kernel's peak resident size start again from the present one.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return one + " " + five;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: drag_bench FILE.dxf [SECONDS] [--mode solid|wireframe|points] "
                             "[--pictures PREFIX]\n");
        return 2;
    }
    double seconds = 5;
    TRenderMode mode = rmSolid;
    std::string pictures;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mode") == 0 && i + 1 < argc) {
            const std::string m = argv[++i];
            mode = m == "wireframe" ? rmWireframe : m == "points" ? rmPoints : rmSolid;
        } else if (std::strcmp(argv[i], "--pictures") == 0 && i + 1 < argc) {
            pictures = argv[++i];
        } else {
            seconds = std::atof(argv[i]);
        }
    }
    std::printf("load average at start: %s\n", LoadAverage().c_str());
    try {
        auto entity = std::make_unique<Tentity>();
        auto start = Clock::now();
        LoadModel(*entity, argv[1]);
        const double read = Seconds(start);
        const std::size_t faces = entity->Faces.size();
        const long openedPeak = StatusKiB("VmHWM");

        // The building, alone.
        const bool reset = ResetPeak();
        const long before = StatusKiB("VmRSS");
        start = Clock::now();
        std::size_t triangles = 0;
        {
            TMeshReduction reduction(*entity, ReducedTarget(faces));
            reduction.Wait();
            if (reduction.Mesh() != nullptr) triangles = reduction.Mesh()->Triangles.size();
        }
        const double build = Seconds(start);
        const long buildPeak = StatusKiB("VmHWM");
        const double extra = reset ? static_cast<double>(buildPeak - before) * 1024 : -1;

        // The drag.
        EglPbufferSurface surface(639, 425);
        TViewerModel model;
        model.Frames.Policy.Mode = TReduceMode::Auto;
        entity->RenderMode = mode;
        TOpening::TResult opening;
        opening.Entity = std::move(entity);
        model.Install(std::move(opening), surface, 639, 425);
        if (!surface.Ok()) {
            std::fprintf(stderr, "drag_bench: %s\n", surface.Error().c_str());
            return 1;
        }
        // Tilted so that the hole and both sides show, and fitted into the view (a generated
        // model is large: at the opening's place the eye looks through its hole).
        model.Entity->Rotation = {-55, 0, 20};
        model.FitInView(639, 425); // the window's first frame; the reduction starts after it
        model.Frames.WaitForMesh();
        std::vector<double> fullTimes;
        const double fullStart = ProcessorSeconds();
        for (int i = 0; i < 3; ++i) {
            start = Clock::now();
            model.Repaint();
            fullTimes.push_back(Seconds(start));
        }

        const double fullProcessor = (ProcessorSeconds() - fullStart) / 3;
        model.MouseDown(0);
        int x = 100, moves = 0;
        std::vector<double> moveTimes;
        const auto dragStart = Clock::now();
        const double dragProcessorStart = ProcessorSeconds();
        while (Seconds(dragStart) < seconds || moves < 3) {
            const auto t = Clock::now();
            x += 3;
            model.MouseMove(ssLeft, x, 200);
            glFinish();
            moveTimes.push_back(Seconds(t));
            ++moves;
        }
        const double dragSeconds = Seconds(dragStart);
        const double moveProcessor = (ProcessorSeconds() - dragProcessorStart) / moves;
        if (!pictures.empty()) WritePng(pictures + "-moving.png", {639, 425, surface.ReadPixels()});
        start = Clock::now();
        (void)model.MouseUp(0, ".");
        const double release = Seconds(start);
        if (!pictures.empty()) WritePng(pictures + "-rest.png", {639, 425, surface.ReadPixels()});

        std::printf("load average at end: %s\n\n", LoadAverage().c_str());
        std::printf(
            "| faces | read s | build s | build/read | reduced triangles | build peak MiB | "
            "B/face | opened peak MiB | full frame ms | drag fps | reduced moves | "
            "release ms |\n");
        std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        std::printf(
            "| %zu | %.2f | %.2f | %.2f | %zu | %.1f | %.1f | %.0f | %.0f | %.1f | %zu/%d | "
            "%.0f |\n",
            faces, read, build, build / read, triangles, extra / 1048576.0,
            extra / static_cast<double>(faces), openedPeak / 1024.0, 1000 * Median(fullTimes),
            moves / dragSeconds, model.Frames.ReducedCount(), moves, 1000 * release);
        std::printf("\nmedian move %.1f ms; the full frames %.0f, %.0f, %.0f ms\n",
                    1000 * Median(moveTimes), 1000 * fullTimes[0], 1000 * fullTimes[1],
                    1000 * fullTimes[2]);
        std::printf("processor time (all threads): %.1f ms a move, %.1f ms a full frame\n",
                    1000 * moveProcessor, 1000 * fullProcessor);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "drag_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
