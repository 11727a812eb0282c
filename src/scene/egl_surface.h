// Headless GL surface: an off-screen pbuffer on Mesa's surfaceless EGL platform. Needs no
// window system; used by snapshots, GL tests and the frame benchmark.
#pragma once

#include "gl_surface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pv {

class EglPbufferSurface : public GlSurface {
public:
    /// An off-screen surface of width x height pixels (at least 1 x 1), with an 8-bit alpha
    /// channel when `alpha`. Nothing is created before CreateContext.
    EglPbufferSurface(int width, int height, bool alpha = false);
    EglPbufferSurface(const EglPbufferSurface&) = delete;
    EglPbufferSurface& operator=(const EglPbufferSurface&) = delete;
    ~EglPbufferSurface() override;

    /// Picks the config closest to RGB 8-8-8 (RGBA 8-8-8-8 with alpha) with a 32-bit depth
    /// buffer (EGL offers 24 on Mesa), creates the pbuffer and a desktop GL context for it. On
    /// failure Ok() is false and Error() says which step failed.
    void CreateContext() override;
    void MakeCurrent() override;
    void DoneCurrent() override;
    void DestroyContext() override;
    /// A pbuffer has a single colour buffer: presenting is a flush.
    void SwapBuffers() override;

    int PixelWidth() const override { return width_; }
    int PixelHeight() const override { return height_; }

    /// The context exists.
    bool Ok() const { return context_ != nullptr; }
    /// Why CreateContext failed; empty when it did not.
    const std::string& Error() const { return error_; }
    /// Depth bits of the chosen config (0 before CreateContext).
    int DepthBits() const { return depthBits_; }

    /// The colour buffer as RGB bytes, rows from top to bottom. Needs the context current.
    std::vector<std::uint8_t> ReadPixels() const;
    /// The same as RGBA bytes (alpha 255 throughout on a surface without alpha).
    std::vector<std::uint8_t> ReadRgbaPixels() const;

private:
    int width_;
    int height_;
    bool alpha_;
    void* display_ = nullptr; // EGLDisplay, shared by every surface of the process
    void* config_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
    int depthBits_ = 0;
    std::string error_;
};

} // namespace pv
