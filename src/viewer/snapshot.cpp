#include "snapshot.h"

#include "model_load.h"
#include "scene/egl_surface.h"
#include "scene/light.h"
#include "scene/scene.h"

namespace pv {

TRgbImage RenderSnapshot(const SnapshotOptions& options) {
    if (options.Width < 1 || options.Height < 1 || options.Width > kMaxSnapshotSide ||
        options.Height > kMaxSnapshotSide)
        throw SnapshotError("Snapshot size must be from 1x1 to 16384x16384");

    Tentity entity;
    LoadModel(entity, options.File);
    Tlight light(1);

    entity.Rotation = options.Rotation;
    entity.Position.z = options.Z;
    entity.RenderMode = options.Mode;
    if (options.Colour) entity.Recolour(options.Colour->R, options.Colour->G, options.Colour->B);

    EglPbufferSurface surface(options.Width, options.Height);
    TsceneGL scene;
    scene.Background[0] = 0.2f;
    scene.Background[1] = 0.6f;
    scene.Background[2] = 0.8f;
    if (options.Background) {
        scene.Background[0] = static_cast<float>(options.Background->R) / 255.0f;
        scene.Background[1] = static_cast<float>(options.Background->G) / 255.0f;
        scene.Background[2] = static_cast<float>(options.Background->B) / 255.0f;
    }
    scene.Entities.push_back(&entity);
    scene.Lights.push_back(&light);

    surface.CreateContext();
    if (!surface.Ok()) throw SnapshotError("Headless OpenGL is not available: " + surface.Error());
    scene.AttachToWindow(surface);
    scene.SetViewArea(options.Width, options.Height);
    scene.Redraw();
    TRgbImage image{options.Width, options.Height, surface.ReadPixels()};
    scene.DetachFromWindow();
    return image;
}

void WriteSnapshot(const SnapshotOptions& options) {
    WritePng(options.Output, RenderSnapshot(options));
}

} // namespace pv
