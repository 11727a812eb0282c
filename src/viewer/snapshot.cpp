#include "snapshot.h"

#include "model_load.h"
#include "scene/egl_surface.h"
#include "scene/light.h"
#include "scene/scene.h"

namespace pv {

namespace {

void CheckSize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSnapshotSide || height > kMaxSnapshotSide)
        throw SnapshotError("Snapshot size must be from 1x1 to 16384x16384");
}

} // namespace

TRgbImage DrawOffscreen(const Tentity& entity, const float (&background)[3], int width,
                        int height) {
    CheckSize(width, height);
    Tlight light(1);
    EglPbufferSurface surface(width, height);
    TsceneGL scene;
    for (int i = 0; i < 3; ++i)
        scene.Background[i] = background[i];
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
    LoadModel(entity, options.File, settings);
    entity.Rotation = options.Rotation;
    entity.Position.z = options.Z;
    entity.RenderMode = options.Mode;
    if (options.Colour) entity.Recolour(options.Colour->R, options.Colour->G, options.Colour->B);

    float background[3] = {0.2f, 0.6f, 0.8f};
    if (options.Background) {
        background[0] = static_cast<float>(options.Background->R) / 255.0f;
        background[1] = static_cast<float>(options.Background->G) / 255.0f;
        background[2] = static_cast<float>(options.Background->B) / 255.0f;
    }
    return DrawOffscreen(entity, background, options.Width, options.Height);
}

void WriteSnapshot(const SnapshotOptions& options) {
    WritePng(options.Output, RenderSnapshot(options));
}

} // namespace pv
