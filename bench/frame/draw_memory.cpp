// Peak resident memory of the viewer's drawing: opens a DXF file as the viewer does, then
// draws frames of it headless (EGL pbuffer, 639 x 425) in each render mode while turning it,
// as a drag in the window does, and prints the peak resident set size at three moments.
//
// Usage: draw_memory FILE.dxf [FRAMES]   frames drawn in each mode (default 10)
//
// Prints one JSON object: the faces and points read, and the peak resident memory in KiB
// (VmHWM) after opening the file, after creating the GL context and after the frames.
// bench/frame/memory.py sets these beside the peak of `polyvane --info` on the same file.
#include "headless_view.h"
#include "viewer/model_load.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

namespace {

using namespace pv;

/// The kernel's peak resident set size of this process, in KiB; -1 when unknown.
long PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: draw_memory FILE.dxf [FRAMES]\n");
        return 2;
    }
    const int frames = argc > 2 ? std::atoi(argv[2]) : 10;
    try {
        Tentity entity;
        LoadModel(entity, argv[1]);
        const long afterOpening = PeakResidentKiB();

        bench::THeadlessView view;
        if (!view.Start("draw_memory")) return 1;
        TsceneGL& scene = view.Scene;
        scene.Entities.push_back(&entity);
        const long afterContext = PeakResidentKiB();

        for (TRenderMode mode : {rmSolid, rmWireframe, rmPoints}) {
            entity.RenderMode = mode;
            for (int i = 0; i < frames; ++i) {
                entity.Rotation = {-55.0f + 7.0f * static_cast<float>(i), 0,
                                   20.0f + 11.0f * static_cast<float>(i)};
                scene.Redraw();
                glFinish();
            }
        }
        const long afterFrames = PeakResidentKiB();
        scene.DetachFromWindow();
        std::printf("{\"faces\": %zu, \"points\": %zu, \"frames_per_mode\": %d, "
                    "\"peak_kib_opened\": %ld, \"peak_kib_context\": %ld, "
                    "\"peak_kib_drawn\": %ld}\n",
                    entity.Faces.size(), entity.Points.size(), frames, afterOpening, afterContext,
                    afterFrames);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "draw_memory: %s\n", e.what());
        return 1;
    }
    return 0;
}
