#include "scene.h"

#include "fpu.h"
#include "light.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace pv {

namespace {

// Masks every floating-point exception for its lifetime, so that the GL implementation and
// the drawing code cannot trap; the caller's control state returns even when drawing throws.
class MaskedFpu {
public:
    MaskedFpu() : previous_(MaskFpuExceptions()) {}
    MaskedFpu(const MaskedFpu&) = delete;
    MaskedFpu& operator=(const MaskedFpu&) = delete;
    ~MaskedFpu() { RestoreFpuControl(previous_); }

private:
    TFpuControl previous_;
};

// Ends the paint bracket of a frame on every path.
class PaintBracket {
public:
    explicit PaintBracket(GlSurface& surface) : surface_(surface) { surface_.BeginPaint(); }
    PaintBracket(const PaintBracket&) = delete;
    PaintBracket& operator=(const PaintBracket&) = delete;
    ~PaintBracket() { surface_.EndPaint(); }

private:
    GlSurface& surface_;
};

} // namespace

TsceneGL::TsceneGL() = default;

TsceneGL::~TsceneGL() {
    if (Active) DetachFromWindow();
}

void TsceneGL::AttachToWindow(GlSurface& window) {
    Window = &window;
    window.CreateContext();
    window.MakeCurrent();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    Active = true;
}

void TsceneGL::DetachFromWindow() {
    if (Window != nullptr) {
        Window->DoneCurrent();
        Window->DestroyContext();
    }
    Active = false;
}

void TsceneGL::SetViewArea(std::int32_t width, std::int32_t height) {
    if (!Active) return;
    // A view with no pixels on an axis would make the aspect ratio 0 or undefined.
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double aspect = static_cast<double>(width) / static_cast<double>(height);
    if (Perspective) gluPerspective(FieldOfView, aspect, NearPlane, FarPlane);
    glViewport(0, 0, width, height);
}

void TsceneGL::Redraw() {
    if (!Active) return;
    const MaskedFpu masked;
    const PaintBracket paint(*Window);

    const std::size_t lightCount = Lights.size();
    for (std::size_t i = 0; i < lightCount; ++i)
        Lights[i]->Apply();

    glClearColor(Background[0], Background[1], Background[2], BackgroundAlpha);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_COLOR_MATERIAL);
    glDisable(GL_FOG);
    if (Texturing) {
        glDisable(GL_TEXTURE_1D);
        glEnable(GL_TEXTURE_2D);
    }

    const std::size_t entityCount = Entities.size();
    for (std::size_t i = 0; i < entityCount; ++i)
        Entities[i]->Draw();

    Window->SwapBuffers();
}

} // namespace pv
