#include "viewer_model.h"

#include "base/text_convert.h"
#include "frame_rate.h"
#include "model_load.h"
#include "snapshot.h"
#include "view_fit.h"

#include <algorithm>
#include <stdexcept>

namespace pv {

TViewerModel::~TViewerModel() {
    Release();
}

void TViewerModel::Release() {
    Frames.Show(nullptr); // its reduction reads the entity
    Light.reset();
    Scene.reset();
    Entity.reset();
    Manipulator.reset();
}

void TViewerModel::Open(const std::string& fileName, GlSurface& view, std::int32_t width,
                        std::int32_t height, const TOpenSettings& settings) {
    TOpening opening(fileName, settings);
    Install(opening.Take(), view, width, height);
}

void TViewerModel::Install(TOpening::TResult opening, GlSurface& view, std::int32_t width,
                           std::int32_t height) {
    FrameCount = 0;
    Scene = std::make_unique<TsceneGL>();
    Scene->Background[0] = 0.2f;
    Scene->Background[1] = 0.6f;
    Scene->Background[2] = 0.8f;
    Entity = std::move(opening.Entity);
    Report = std::move(opening.Report);
    if (opening.Error) std::rethrow_exception(opening.Error);
    Scene->Entities.push_back(Entity.get());
    Light = std::make_unique<Tlight>(1);
    Scene->Lights.push_back(Light.get());
    Scene->AttachToWindow(view);
    Scene->SetViewArea(width, std::max(height, 1));
    Manipulator = std::make_unique<T3dMouse>(Entity.get());
    Manipulator->SetScales(1.0f, 1.0f, 0.1f, 1.0f, 1.0f, 1.0f);
    Frames.Show(Entity.get());
}

void TViewerModel::MouseDown(double timeOfDay) {
    DragStart = timeOfDay;
    FrameCount = 0;
}

void TViewerModel::MouseMove(TShiftState shift, std::int32_t x, std::int32_t y) {
    if (!Manipulator) return;
    Manipulator->Track(shift, static_cast<float>(x), static_cast<float>(y));
    Frames.InputFrame(*Scene, (shift & (ssLeft | ssRight | ssMiddle)) != 0);
    ++FrameCount;
}

std::string TViewerModel::MouseUp(double timeOfDay, std::string_view decimalSeparator) {
    DragEnd = timeOfDay;
    std::string text = FrameRateText(FrameCount, DragStart, DragEnd, decimalSeparator);
    if (Scene) Frames.ButtonUp(*Scene);
    return text;
}

std::optional<double> TViewerModel::SettleIn() const {
    return Frames.SettleIn();
}

std::optional<double> TViewerModel::Settle() {
    if (!Scene) return std::nullopt;
    return Frames.Settle(*Scene);
}

bool TViewerModel::ViewChanged(std::int32_t width, std::int32_t height) {
    if (!Scene || !Scene->Active) return false;
    Scene->SetViewArea(width, std::max(height, 1));
    Frames.FullFrame(*Scene);
    return true;
}

void TViewerModel::Repaint() {
    if (Scene) Frames.FullFrame(*Scene);
}

void TViewerModel::SetRenderMode(TRenderMode mode) {
    if (Entity) Entity->RenderMode = mode;
    if (Scene) Frames.FullFrame(*Scene);
}

void TViewerModel::SetBlocked(std::int32_t slot, bool blocked) {
    if (Manipulator) Manipulator->SetBlocked(slot, blocked);
}

namespace {

// A sum worked in extended precision and stored once, as the manipulator stores its values.
float Added(float value, long double change) {
    return static_cast<float>(static_cast<long double>(value) + change);
}

// Makes the context of `surface` current again when it goes, whatever happened meanwhile.
class TCurrentAgain {
public:
    explicit TCurrentAgain(GlSurface& surface) : surface_(surface) {}
    TCurrentAgain(const TCurrentAgain&) = delete;
    TCurrentAgain& operator=(const TCurrentAgain&) = delete;
    ~TCurrentAgain() { surface_.MakeCurrent(); }

private:
    GlSurface& surface_;
};

} // namespace

void TViewerModel::Wheel(std::int32_t steps) {
    if (!Manipulator) return;
    if (!Manipulator->Blocked[msPositionZ])
        Entity->Position.z =
            Added(Entity->Position.z, static_cast<long double>(steps) * 10.0L *
                                          static_cast<long double>(Manipulator->Scales[2]));
    ViewCommandDone();
}

void TViewerModel::Turn(TAxis axis, float degrees) {
    if (!Manipulator) return;
    // The block buttons are captioned rX, rY, rZ; each holds the keys that turn about the
    // axis it names.
    struct TTurn {
        float TVec3::*Angle;
        TMovementSlot Slot;
    };
    static constexpr TTurn kTurns[3] = {{&TVec3::x, msRotationZ},  // "rX"
                                        {&TVec3::y, msRotationX},  // "rY"
                                        {&TVec3::z, msRotationY}}; // "rZ"
    const TTurn& turn = kTurns[static_cast<int>(axis)];
    if (!Manipulator->Blocked[turn.Slot]) {
        float& angle = Entity->Rotation.*turn.Angle;
        angle = Added(angle, degrees);
    }
    ViewCommandDone();
}

void TViewerModel::MoveNearer(float units) {
    if (!Manipulator) return;
    if (!Manipulator->Blocked[msPositionZ]) Entity->Position.z = Added(Entity->Position.z, units);
    ViewCommandDone();
}

void TViewerModel::FitInView(std::int32_t width, std::int32_t height) {
    if (!Manipulator) return;
    const TFit fit =
        pv::FitInView(PointBounds(*Entity), Scene->FieldOfView, width, height, -kModelPosition.z);
    Entity->ViewScale = fit.Scale;
    Entity->Position.z = fit.Z;
    ViewCommandDone();
}

void TViewerModel::ResetView() {
    if (!Manipulator) return;
    Entity->ViewScale = 1;
    Entity->Rotation = {};
    Entity->Position.z = kModelPosition.z;
    ViewCommandDone();
}

void TViewerModel::ViewCommandDone() {
    Manipulator->Reanchor();
    Frames.InputFrame(*Scene, false);
}

TViewState TViewerModel::ViewState() const {
    TViewState state;
    // An entity whose opening broke off was never placed: its placement is no view.
    if (Entity && Manipulator) {
        state.Position = Entity->Position;
        state.Rotation = Entity->Rotation;
        state.ViewScale = Entity->ViewScale;
    }
    if (Entity) {
        state.RenderMode = Entity->RenderMode;
        state.Colour = Entity->Colour;
    }
    if (Scene)
        for (int i = 0; i < 3; ++i)
            state.Background[i] = Scene->Background[i];
    if (Manipulator)
        for (int slot = 1; slot <= 6; ++slot)
            state.Blocked[slot] = Manipulator->Blocked[slot];
    return state;
}

void TViewerModel::RestoreViewState(const TViewState& state) {
    if (Entity) {
        Entity->Position = state.Position;
        Entity->Rotation = state.Rotation;
        Entity->ViewScale = state.ViewScale;
        Entity->RenderMode = state.RenderMode;
        if (Entity->Colour != state.Colour) {
            Frames.EntityChanging();
            Entity->Recolour(state.Colour.R, state.Colour.G, state.Colour.B);
        }
    }
    if (Scene)
        for (int i = 0; i < 3; ++i)
            Scene->Background[i] = state.Background[i];
    if (Manipulator) {
        for (int slot = 1; slot <= 6; ++slot)
            Manipulator->SetBlocked(slot, state.Blocked[slot]);
        Manipulator->Reanchor();
    }
    if (Scene) Frames.FullFrame(*Scene);
}

bool TViewerModel::ReplaceEntity(std::unique_ptr<Tentity> entity) {
    if (!Manipulator || !entity) return false;
    const TViewState state = ViewState();
    std::replace(Scene->Entities.begin(), Scene->Entities.end(), Entity.get(), entity.get());
    Manipulator->Target = entity.get();
    Frames.Show(entity.get()); // before the entity shown goes: its reduction reads it
    Entity = std::move(entity);
    RestoreViewState(state);
    return true;
}

TRgbImage TViewerModel::Picture(std::int32_t width, std::int32_t height) {
    if (!Manipulator) throw std::logic_error("no model to draw");
    // The off-screen context takes the thread: GL allows one current context per thread.
    GlSurface& view = *Scene->Window;
    view.DoneCurrent();
    const TCurrentAgain again(view);
    return DrawOffscreen(*Entity, Scene->Background, width, height);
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
    if (Entity) {
        Frames.EntityChanging();
        Entity->Recolour(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                         static_cast<std::uint8_t>(blue));
    }
    if (Scene) Frames.FullFrame(*Scene);
}

} // namespace pv
