#include "viewer_model.h"

#include "base/text_convert.h"
#include "frame_rate.h"
#include "model_load.h"

#include <algorithm>

namespace pv {

TViewerModel::~TViewerModel() {
    Release();
}

void TViewerModel::Release() {
    Light.reset();
    Scene.reset();
    Entity.reset();
    Manipulator.reset();
}

void TViewerModel::Open(const std::string& fileName, GlSurface& view, std::int32_t width,
                        std::int32_t height) {
    FrameCount = 0;
    Scene = std::make_unique<TsceneGL>();
    Scene->Background[0] = 0.2f;
    Scene->Background[1] = 0.6f;
    Scene->Background[2] = 0.8f;
    Entity = std::make_unique<Tentity>();
    LoadModel(*Entity, fileName);
    Scene->Entities.push_back(Entity.get());
    Light = std::make_unique<Tlight>(1);
    Scene->Lights.push_back(Light.get());
    Scene->AttachToWindow(view);
    Scene->SetViewArea(width, std::max(height, 1));
    Manipulator = std::make_unique<T3dMouse>(Entity.get());
    Manipulator->SetScales(1.0f, 1.0f, 0.1f, 1.0f, 1.0f, 1.0f);
}

void TViewerModel::MouseDown(double timeOfDay) {
    DragStart = timeOfDay;
    FrameCount = 0;
}

void TViewerModel::MouseMove(TShiftState shift, std::int32_t x, std::int32_t y) {
    if (!Manipulator) return;
    Manipulator->Track(shift, static_cast<float>(x), static_cast<float>(y));
    Scene->Redraw();
    ++FrameCount;
}

std::string TViewerModel::MouseUp(double timeOfDay, std::string_view decimalSeparator) {
    DragEnd = timeOfDay;
    return FrameRateText(FrameCount, DragStart, DragEnd, decimalSeparator);
}

void TViewerModel::ViewChanged(std::int32_t width, std::int32_t height) {
    if (!Scene || !Scene->Active) return;
    Scene->SetViewArea(width, std::max(height, 1));
    Scene->Redraw();
}

void TViewerModel::Repaint() {
    if (Scene) Scene->Redraw();
}

void TViewerModel::SetRenderMode(TRenderMode mode) {
    if (Entity) Entity->RenderMode = mode;
    if (Scene) Scene->Redraw();
}

void TViewerModel::SetBlocked(std::int32_t slot, bool blocked) {
    if (Manipulator) Manipulator->SetBlocked(slot, blocked);
}

void TViewerModel::ChangeColour(const TColourTexts& texts) {
    // Each background component is stored as soon as its text is read, so an error in a
    // later text leaves the earlier ones applied.
    for (int i = 0; i < 3; ++i) {
        const float component = static_cast<float>(TextToInt(texts[i]) / 255.0L);
        if (Scene) Scene->Background[i] = component;
    }
    const std::int32_t blue = TextToInt(texts[5]);
    const std::int32_t green = TextToInt(texts[4]);
    const std::int32_t red = TextToInt(texts[3]);
    if (Entity)
        Entity->Recolour(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                         static_cast<std::uint8_t>(blue));
    if (Scene) Scene->Redraw();
}

} // namespace pv
