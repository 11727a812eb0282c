#include "snapshot.h"

#include "drawing_layers.h"
#include "model_load.h"
#include "scene/egl_surface.h"
#include "scene/light.h"
#include "scene/scene.h"
#include "view_fit.h"

namespace pv {

namespace {

void CheckSize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSnapshotSide || height > kMaxSnapshotSide)
        throw SnapshotError("Snapshot size must be from 1x1 to 16384x16384");
}

// A sum worked in extended precision and stored once, as the view commands store theirs.
float Added(float value, float change) {
    return static_cast<float>(static_cast<long double>(value) + change);
}

} // namespace

TRgbImage DrawOffscreen(const Tentity& entity, const TPictureLook& look, int width, int height) {
    CheckSize(width, height);
    Tlight light(1);
    EglPbufferSurface surface(width, height);
    TsceneGL scene;
    for (int i = 0; i < 3; ++i)
        scene.Background[i] = look.Background[i];
    scene.Perspective = look.Perspective;
    scene.Edges = look.Edges;
    // The scene lists what it draws without owning it, and drawing does not change it.
    scene.Entities.push_back(const_cast<Tentity*>(&entity));
    scene.Lights.push_back(&light);

    surface.CreateContext();
    if (!surface.Ok()) throw SnapshotError("Headless OpenGL is not available: " + surface.Error());
    scene.AttachToWindow(surface);
    scene.SetViewArea(width, height);
    scene.Redraw();
    TRgbImage image{width, height, surface.ReadPixels()};
    scene.DetachFromWindow();
    return image;
}

TRgbaImage DrawOffscreenTransparent(const Tentity& entity, int width, int height) {
    CheckSize(width, height);
    Tlight light(1);
    EglPbufferSurface surface(width, height, true);
    TsceneGL scene;
    scene.BackgroundAlpha = 0;
    // The scene lists what it draws without owning it, and drawing does not change it.
    scene.Entities.push_back(const_cast<Tentity*>(&entity));
    scene.Lights.push_back(&light);

    surface.CreateContext();
    if (!surface.Ok()) throw SnapshotError("Headless OpenGL is not available: " + surface.Error());
    scene.AttachToWindow(surface);
    scene.SetViewArea(width, height);
    scene.Redraw();
    TRgbaImage image{width, height, surface.ReadRgbaPixels()};
    scene.DetachFromWindow();
    return image;
}

TRgbImage RenderSnapshot(const SnapshotOptions& options) {
    CheckSize(options.Width, options.Height);

    Tentity entity;
    TOpenSettings settings;
    settings.AllMeshes = options.AllMeshes;
    settings.DrawingColours = options.DrawingColours;
    if (options.Background) settings.Background = *options.Background;
    LoadModel(entity, options.File, settings);
    LeaveOutLayers(entity, LayersNamed(entity, options.LayersOff));
    // The layers the window shows at the opening: with the drawing's colours, not those the
    // drawing switches off or freezes.
    ShowLayersAtOpening(entity, options.DrawingColours);
    entity.RenderMode = options.Mode;
    if (options.Colour) entity.Recolour(options.Colour->R, options.Colour->G, options.Colour->B);

    TPictureLook look;
    if (options.Background) {
        look.Background[0] = static_cast<float>(options.Background->R) / 255.0f;
        look.Background[1] = static_cast<float>(options.Background->G) / 255.0f;
        look.Background[2] = static_cast<float>(options.Background->B) / 255.0f;
    }
    look.Perspective = !options.Orthographic;
    look.Edges = options.Edges;

    // The view, as the viewer's commands set it, in their order.
    TProjectionShape shape;
    shape.Width = options.Width;
    shape.Height = options.Height;
    shape.Perspective = look.Perspective;
    const auto fit = [&] {
        const TFit fitted = FitInView(entity, shape, -kModelPosition.z);
        entity.ViewScale = fitted.Scale;
        entity.Position = fitted.Position;
    };
    if (options.View) {
        entity.Rotation = StandardViewRotation(*options.View);
        fit();
    }
    if (options.Fit) fit();
    if (options.Pan) {
        entity.Position.x = Added(entity.Position.x, (*options.Pan)[0]);
        entity.Position.y = Added(entity.Position.y, (*options.Pan)[1]);
    }
    if (options.Rotation) entity.Rotation = *options.Rotation;
    if (options.Z) entity.Position.z = *options.Z;
    return DrawOffscreen(entity, look, options.Width, options.Height);
}

void WriteSnapshot(const SnapshotOptions& options) {
    WritePng(options.Output, RenderSnapshot(options));
}

} // namespace pv
