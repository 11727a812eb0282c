/*
 * Renders frames through fixed-function GL onto an attached surface and works out the projection
 * they use. AttachToWindow must come first, since it makes the context current; SetViewArea then
 * loads the projection and stores the view size that Shape, the parallel projection and the depth
 * sample rely on. Redraw applies the lights, clears, draws the entities, reads the depth sample,
 * draws the overlay and swaps, in that order. The radius of the first entity is cached between
 * frames, because the parallel projection is rebuilt for each of them.
 */
#include "scene.h"

#include "fpu.h"
#include "light.h"
#include "mesh/entity_draw.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <numbers>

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

long double TProjectionShape::Aspect() const {
    // The clamp to 1 guards a shape filled in by hand with a zero size, which would otherwise
    // divide by zero.
    return static_cast<long double>(std::max(Width, 1)) / std::max(Height, 1);
}

long double TProjectionShape::HalfHeightAt(float z) const {
    long double distance = std::fabs(static_cast<long double>(z));
    if (!Perspective) distance = std::max(distance, static_cast<long double>(NearPlane));
    // With z = -10 and a 30 degree field this is 10 * tan(15 degrees), about 2.68. With z = -0.5
    // and NearPlane 1, the orthographic result is about 0.268 and the perspective one half of
    // that.
    return distance * std::tan(static_cast<long double>(FieldOfView) / 2 *
                               std::numbers::pi_v<long double> / 180);
}

std::optional<float> TDepthSample::DepthAt(std::int32_t x, std::int32_t y) const {
    // Turns view pixels into offsets from the square's top left corner. With X = 100, Y = 50 and
    // Reach 2, pixel (101, 50) is column 3, row 2 of 5 x 5, so index 13.
    const std::int32_t column = x - X + Reach, row = y - Y + Reach;
    if (!Read || column < 0 || row < 0 || column >= Side() || row >= Side()) return std::nullopt;
    return Depth[static_cast<std::size_t>(row) * static_cast<std::size_t>(Side()) +
                 static_cast<std::size_t>(column)];
}

TsceneGL::TsceneGL() = default;

TsceneGL::~TsceneGL() {
    // The surface is still called here, so it must outlive an attached scene.
    if (Active) DetachFromWindow();
}

void TsceneGL::AttachToWindow(GlSurface& window) {
    Window = &window;
    window.CreateContext();
    // The GL calls below act on whichever context is current, so this has to precede them.
    window.MakeCurrent();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    Active = true;
}

void TsceneGL::DetachFromWindow() {
    if (Window != nullptr) {
        // The context is released from the thread before it is destroyed. Window keeps its value
        // afterwards; Active is what stops further drawing.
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
    // Stored before the projection is loaded, because LoadOrthographic reads the size back through
    // Shape.
    viewWidth_ = width;
    viewHeight_ = height;
    const double aspect = static_cast<double>(width) / static_cast<double>(height);
    if (Perspective)
        gluPerspective(FieldOfView, aspect, NearPlane, FarPlane);
    else
        LoadOrthographic();
    glViewport(0, 0, width, height);
}

TProjectionShape TsceneGL::Shape() const {
    return {viewWidth_, viewHeight_, FieldOfView, NearPlane, FarPlane, Perspective};
}

long double TsceneGL::RadiusOf(const Tentity& entity) {
    // The cache is keyed on address, revision and point count. Points moved in place without a new
    // revision would leave the old radius in use, and the near and far planes could then cut the
    // model.
    if (radiusOf_ == &entity && radiusRevision_ == entity.Revision() &&
        radiusPoints_ == entity.Points.size())
        return radius_;
    long double squared = 0;
    for (const Tpoint& p : entity.Points) {
        const long double x = p.x, y = p.y, z = p.z;
        squared = std::max(squared, x * x + y * y + z * z);
    }
    radiusOf_ = &entity;
    radiusRevision_ = entity.Revision();
    radiusPoints_ = entity.Points.size();
    radius_ = std::sqrt(squared);
    return radius_;
}

void TsceneGL::LoadOrthographic() {
    // Loaded onto the identity, in GL_PROJECTION mode, by the caller.
    const TProjectionShape shape = Shape();
    // Without an entity, the planes are set around a point at the near distance.
    long double z = -NearPlane, radius = 0, scale = 1;
    if (!Entities.empty()) {
        const Tentity& model = *Entities[0];
        z = model.Position.z;
        radius = RadiusOf(model);
        scale = std::fabs(static_cast<long double>(model.ViewScale));
    }
    const long double halfHeight = shape.HalfHeightAt(static_cast<float>(z));
    const long double halfWidth = halfHeight * shape.Aspect();
    // The planes keep a little room around the sphere, and never meet: where the sphere is
    // a point, or lies so far away that its depth swallows its size, they stand a part in a
    // million of the distance apart.
    const long double distance = -z;
    // With z = -10, radius 2 and scale 1, the reach is about 2.002, giving planes at about 7.998
    // and 12.002. The near plane may be negative when the sphere surrounds the eye, which glOrtho
    // accepts.
    long double reach = radius * scale * (1 + 0x1p-10L);
    reach = std::max({reach, std::fabs(distance) * 0x1p-20L, 0x1p-20L});
    // Catches a reach that is infinite or NaN; 2^100 still fits a double.
    if (!std::isfinite(reach)) reach = 0x1p100L;
    glOrtho(static_cast<double>(-halfWidth), static_cast<double>(halfWidth),
            static_cast<double>(-halfHeight), static_cast<double>(halfHeight),
            static_cast<double>(distance - reach), static_cast<double>(distance + reach));
}

void TsceneGL::ReadSample(TDepthSample& sample) {
    const std::int32_t side = sample.Side();
    sample.Depth.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 1.0f);
    // The square's part inside the view, in GL's rows (from the bottom).
    const std::int32_t left = std::max(sample.X - sample.Reach, 0);
    const std::int32_t right = std::min(sample.X + sample.Reach, viewWidth_ - 1);
    const std::int32_t top = std::max(sample.Y - sample.Reach, 0);
    const std::int32_t bottom = std::min(sample.Y + sample.Reach, viewHeight_ - 1);
    // A square wholly outside the view reads nothing and keeps the depth 1 filled in above, yet
    // still counts as read.
    if (left <= right && top <= bottom) {
        const std::int32_t columns = right - left + 1, rows = bottom - top + 1;
        std::vector<float> read(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
        // The pack settings are client state that other code may have changed. They are set for
        // tightly packed rows, which the size of the buffer assumes, and restored after the read.
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        // GL counts rows from the bottom. In a view 100 high with Y = 50 and Reach 2, the lowest
        // row is 52, so reading starts at GL row 47, and its first row lands in sample row 4, the
        // last.
        glReadPixels(left, viewHeight_ - 1 - bottom, columns, rows, GL_DEPTH_COMPONENT, GL_FLOAT,
                     read.data());
        glPopClientAttrib();
        for (std::int32_t r = 0; r < rows; ++r) // GL's first row is the view's lowest
            for (std::int32_t c = 0; c < columns; ++c)
                sample.Depth[static_cast<std::size_t>(bottom - r - (sample.Y - sample.Reach)) *
                                 static_cast<std::size_t>(side) +
                             static_cast<std::size_t>(left + c - (sample.X - sample.Reach))] =
                    read[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) +
                         static_cast<std::size_t>(c)];
    }
    glMatrixMode(GL_MODELVIEW);
    // The first entity's matrix is loaded again, so the sample does not depend on what was drawn
    // last.
    if (!Entities.empty())
        LoadModelView(*Entities[0]);
    else
        glLoadIdentity();
    glGetDoublev(GL_MODELVIEW_MATRIX, sample.ModelView.data());
    glGetDoublev(GL_PROJECTION_MATRIX, sample.Projection.data());
    glGetIntegerv(GL_VIEWPORT, sample.Viewport.data());
    sample.Read = true;
}

void TsceneGL::DrawOverlay() {
    // Saves the state changed below, but not the matrix mode or the model-view matrix. The caller
    // makes sure there is a first entity.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    // With colour material on, the glColor call would also change the material, which the saved
    // groups do not include.
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    LoadModelView(*Entities[0]);
    glColor3ub(Overlay.Colour.R, Overlay.Colour.G, Overlay.Colour.B);
    glLineWidth(2);
    glBegin(GL_LINES);
    for (const auto& line : Overlay.Lines)
        for (const TVec3& end : line)
            glVertex3f(end.x, end.y, end.z);
    glEnd();
    // The point size cannot be set between glBegin and glEnd, so lines and points need separate
    // blocks.
    glPointSize(7);
    glBegin(GL_POINTS);
    for (const TVec3& p : Overlay.Points)
        glVertex3f(p.x, p.y, p.z);
    glEnd();
    glPopAttrib();
}

void TsceneGL::Redraw() {
    if (!Active) return;
    // Declared before the paint bracket and so destroyed after it: EndPaint still runs with
    // exceptions masked.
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

    if (!Perspective) {
        // The parallel projection follows the model's depth and size.
        glMatrixMode(GL_PROJECTION);
        // glOrtho multiplies the current matrix, so without the reset each frame would compound
        // the last. Reloading also makes depth act as zoom: moving the model from z = -10 to -20
        // doubles the half-height and halves its size on screen.
        glLoadIdentity();
        LoadOrthographic();
    }

    // The count is taken once, so DrawEntity must not shrink the list during the loop; an entity
    // it appends waits for the next frame.
    const std::size_t entityCount = Entities.size();
    for (std::size_t i = 0; i < entityCount; ++i) {
        if (DrawEntity) {
            // A stand-in for the entity while it moves: its edges wait for the full frame.
            DrawEntity(*Entities[i]);
            continue;
        }
        Entities[i]->Draw();
        if (Edges && Entities[i]->RenderMode == rmSolid) DrawEdges(*Entities[i]);
    }
    // Read before the swap, after which the back buffer's contents are undefined.
    if (Sample) ReadSample(*Sample);
    if (!Overlay.Empty() && !Entities.empty()) DrawOverlay();

    Window->SwapBuffers();
}

} // namespace pv
