// The scene sees the place it draws into only through this interface: a window of the
// desktop (Qt backend) or an off-screen buffer (headless EGL backend).
#pragma once

namespace pv {

/// A drawable surface that can carry one GL context at a time.
class GlSurface {
public:
    virtual ~GlSurface() = default;

    /// Chooses the closest available format to double-buffered RGBA 8-8-8 with a 32-bit depth
    /// buffer and creates a GL context for it. Failures are not reported (the scene does not
    /// examine them); later calls then do nothing.
    virtual void CreateContext() = 0;
    /// Makes the context current on the calling thread.
    virtual void MakeCurrent() = 0;
    /// Leaves no context current on the calling thread.
    virtual void DoneCurrent() = 0;
    /// Destroys the context created by CreateContext.
    virtual void DestroyContext() = 0;
    /// Presents the back buffer.
    virtual void SwapBuffers() = 0;
    /// Bracket around each frame (marks a pending repaint of a window as done).
    virtual void BeginPaint() {}
    virtual void EndPaint() {}

    /// Size in device pixels.
    virtual int PixelWidth() const = 0;
    virtual int PixelHeight() const = 0;
};

} // namespace pv
