/*
 * Gives OpenGL a place to draw without a window: a pbuffer on Mesa's surfaceless EGL platform,
 * whose pixels can be read back into memory. CreateContext takes the shared display, picks a
 * config and makes the surface and context; MakeCurrent must follow before drawing or reading. A
 * failure leaves its reason in error_ and context_ null, and the methods that need the context
 * then return without doing anything, except the two pixel readers, which do not look at it.
 */
#include "egl_surface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace pv {

namespace {

// The surfaceless display is initialised once and kept for the life of the process: EGL
// displays are not reference counted, so terminating it would pull it from under any other
// surface still in use.
EGLDisplay SurfacelessDisplay(std::string& error) {
    // The static runs this once, even when threads arrive together. A failure is kept as well:
    // later calls do not try again, they only set the error anew.
    static EGLDisplay display = [] {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) return EGL_NO_DISPLAY;
        EGLDisplay d =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
        EGLint major = 0;
        EGLint minor = 0;
        if (eglInitialize(d, &major, &minor) != EGL_TRUE) return EGL_NO_DISPLAY;
        return d;
    }();
    if (display == EGL_NO_DISPLAY)
        error = "no EGL display on the surfaceless platform (Mesa's EGL is needed)";
    return display;
}

EGLint Attrib(EGLDisplay d, EGLConfig c, EGLint name) {
    EGLint v = 0;
    eglGetConfigAttrib(d, c, name, &v);
    return v;
}

// Closest to what a desktop window asks for: RGB 8-8-8, depth nearest 32 bits, then no
// alpha or stencil buffer that was not asked for. With `alpha`, 8 bits of alpha too.
EGLConfig ChooseConfig(EGLDisplay d, bool alpha) {
    // EGL takes the sizes as minimums, so configs with 10-bit colours or unrequested alpha can
    // come back too; the cost below sorts them out.
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_COLOR_BUFFER_TYPE,
                             EGL_RGB_BUFFER,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             24,
                             EGL_ALPHA_SIZE,
                             alpha ? 8 : 0,
                             EGL_NONE};
    EGLint count = 0;
    // Without an array the call only counts the matches; the second call fills the list.
    if (eglChooseConfig(d, wanted, nullptr, 0, &count) != EGL_TRUE || count <= 0) return nullptr;
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    eglChooseConfig(d, wanted, configs.data(), count, &count);
    configs.resize(static_cast<std::size_t>(std::max(count, 0)));
    // Tuples compare from the left, so an earlier entry outweighs all later ones. Exact 8-8-8 with
    // 24-bit depth costs (0, 8, ...) and beats 10-10-10 with 32-bit depth at (1, 0, ...).
    auto cost = [d, alpha](EGLConfig c) {
        int exactColour = Attrib(d, c, EGL_RED_SIZE) == 8 && Attrib(d, c, EGL_GREEN_SIZE) == 8 &&
                                  Attrib(d, c, EGL_BLUE_SIZE) == 8
                              ? 0
                              : 1;
        return std::make_tuple(exactColour, std::abs(Attrib(d, c, EGL_DEPTH_SIZE) - 32),
                               std::abs(Attrib(d, c, EGL_ALPHA_SIZE) - (alpha ? 8 : 0)),
                               Attrib(d, c, EGL_STENCIL_SIZE), Attrib(d, c, EGL_SAMPLES));
    };
    auto best = std::min_element(configs.begin(), configs.end(),
                                 [&](EGLConfig a, EGLConfig b) { return cost(a) < cost(b); });
    return best == configs.end() ? nullptr : *best;
}

} // namespace

// A size of zero or less becomes 1, so that the pbuffer and the read buffers have at least one
// pixel.
EglPbufferSurface::EglPbufferSurface(int width, int height, bool alpha)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), alpha_(alpha) {}

EglPbufferSurface::~EglPbufferSurface() {
    DestroyContext();
}

// Does nothing when a context exists. The surface and context go into members only once every step
// has succeeded, so a non-null context_ means that both are there, and a failed call can be
// repeated.
void EglPbufferSurface::CreateContext() {
    if (context_ != nullptr) return;
    error_.clear();
    EGLDisplay d = SurfacelessDisplay(error_);
    if (d == EGL_NO_DISPLAY) return;
    display_ = d;
    EGLConfig config = ChooseConfig(d, alpha_);
    if (config == nullptr) {
        error_ = std::string("no EGL config with an ") + (alpha_ ? "RGBA" : "RGB") +
                 " colour buffer, a depth buffer and desktop OpenGL";
        return;
    }
    const EGLint size[] = {EGL_WIDTH, width_, EGL_HEIGHT, height_, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(d, config, size);
    if (surface == EGL_NO_SURFACE) {
        error_ = "cannot create an EGL pbuffer";
        return;
    }
    // eglCreateContext makes a context for the bound API, which is OpenGL ES until told otherwise.
    // From here on each failure must destroy the surface itself, as no member holds it yet.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        eglDestroySurface(d, surface);
        error_ = "EGL has no desktop OpenGL";
        return;
    }
    EGLContext context = eglCreateContext(d, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) {
        eglDestroySurface(d, surface);
        error_ = "cannot create an OpenGL context";
        return;
    }
    config_ = config;
    surface_ = surface;
    context_ = context;
    depthBits_ = Attrib(d, config, EGL_DEPTH_SIZE);
}

void EglPbufferSurface::MakeCurrent() {
    if (context_ == nullptr) return;
    eglBindAPI(EGL_OPENGL_API);
    eglMakeCurrent(display_, surface_, surface_, context_);
}

void EglPbufferSurface::DoneCurrent() {
    if (display_ == nullptr) return;
    // The bound API belongs to the thread and decides which current context is released.
    eglBindAPI(EGL_OPENGL_API);
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void EglPbufferSurface::DestroyContext() {
    if (context_ == nullptr) return;
    // EGL puts off destroying a context that is still current, so it is released first.
    if (eglGetCurrentContext() == context_) DoneCurrent();
    eglDestroyContext(display_, context_);
    eglDestroySurface(display_, surface_);
    context_ = nullptr;
    surface_ = nullptr;
    config_ = nullptr;
    depthBits_ = 0;
}

void EglPbufferSurface::SwapBuffers() {
    if (context_ == nullptr) return;
    // EGL gives a swap no effect on a pbuffer, so the drawn image stays readable.
    eglSwapBuffers(display_, surface_);
}

namespace {

// The colour buffer in `format` (GL_RGB or GL_RGBA, `channels` bytes a pixel), top row first.
std::vector<std::uint8_t> ReadTopDown(int width, int height, GLenum format, std::size_t channels) {
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    const std::size_t row = w * channels;
    std::vector<std::uint8_t> bottomUp(row * h);
    // The default alignment of 4 would pad rows: 3 RGB pixels take 9 bytes but would be written 12
    // apart, past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    // OpenGL returns the bottom row first. With h = 4, output row 0 comes from row 3 and row 3
    // from row 0.
    for (std::size_t y = 0; y < h; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row), row,
                    topDown.begin() + static_cast<std::ptrdiff_t>(y * row));
    return topDown;
}

} // namespace

// Reads from whichever context is current in the calling thread, so MakeCurrent must come first.
std::vector<std::uint8_t> EglPbufferSurface::ReadPixels() const {
    return ReadTopDown(width_, height_, GL_RGB, 3);
}

std::vector<std::uint8_t> EglPbufferSurface::ReadRgbaPixels() const {
    return ReadTopDown(width_, height_, GL_RGBA, 4);
}

} // namespace pv
