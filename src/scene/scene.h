// The GL scene: binds GL 1.1 drawing to one surface, applies lights and draws entities.
#pragma once

#include "gl_surface.h"
#include "mesh/mesh.h"

#include <cstdint>
#include <vector>

namespace pv {

class Tlight;

/// Colour, depth and swap of complete frames on one surface.
class TsceneGL {
public:
    TsceneGL();
    TsceneGL(const TsceneGL&) = delete;
    TsceneGL& operator=(const TsceneGL&) = delete;
    /// Detaches first when attached; never destroys the listed entities or lights.
    virtual ~TsceneGL();

    /// Creates a context on `window`, makes it current and enables depth test, face culling
    /// and lighting. Sets Active whatever happened.
    void AttachToWindow(GlSurface& window);
    /// Leaves no context current and destroys the context. Active becomes false.
    void DetachFromWindow();
    /// Loads the perspective projection and the viewport for width x height pixels; leaves the
    /// matrix mode at GL_PROJECTION. A width or height below 1 is treated as 1. Does nothing
    /// when not Active.
    void SetViewArea(std::int32_t width, std::int32_t height);
    /// Draws and presents one frame: lights, clear, frame state, entities, swap, all inside
    /// BeginPaint/EndPaint with floating-point exceptions masked. Does nothing when not Active.
    void Redraw();

    GlSurface* Window = nullptr;    ///< the surface attached to (not owned)
    std::vector<Tentity*> Entities; ///< drawn each frame in order; not owned
    std::vector<Tlight*> Lights;    ///< applied each frame in order; not owned
    bool Active = false;
    bool Perspective = true;
    float FieldOfView = 30.0f; ///< vertical, degrees
    float NearPlane = 1.0f;
    float FarPlane = 100.0f;
    bool Texturing = true;
    float Background[3] = {0, 0, 0}; ///< clear colour r, g, b on GL's 0..1 scale
    /// Clear alpha: 0 leaves the background transparent on a surface with an alpha channel.
    float BackgroundAlpha = 1.0f;
};

} // namespace pv
