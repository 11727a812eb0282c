// The view the frame benchmarks draw into: an EGL pbuffer of the viewer's view size with a
// scene attached to it, set up as an opening sets up the window's.
#pragma once

#include "scene/egl_surface.h"
#include "scene/light.h"
#include "scene/scene.h"

#include <cstdio>

namespace pv::bench {

inline constexpr int kViewWidth = 639;
inline constexpr int kViewHeight = 425;

/// The surface, light number 1 and the scene: the viewer's background, the view area set,
/// nothing to draw yet.
struct THeadlessView {
    /// Makes the GL context and attaches the scene; false, with the reason on standard error
    /// after `program`, when there is no GL.
    bool Start(const char* program) {
        Surface.CreateContext();
        if (!Surface.Ok()) {
            std::fprintf(stderr, "%s: %s\n", program, Surface.Error().c_str());
            return false;
        }
        Scene.Background[0] = 0.2f;
        Scene.Background[1] = 0.6f;
        Scene.Background[2] = 0.8f;
        Scene.Lights.push_back(&Light);
        Scene.AttachToWindow(Surface);
        Scene.SetViewArea(kViewWidth, kViewHeight);
        return true;
    }

    EglPbufferSurface Surface{kViewWidth, kViewHeight};
    Tlight Light{1};
    TsceneGL Scene;
};

} // namespace pv::bench
