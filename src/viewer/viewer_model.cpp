/*
 * Keeps an open model's scene, entity, light and manipulator together and turns mouse, wheel and
 * key input into changes of the entity's placement and into frames. Install creates the
 * manipulator only after the scene is attached, so a non-null Manipulator marks a completely
 * opened model, and the view commands test for it before they use Scene or Entity. Mouse moves go
 * through Track and Pan; view commands end in ViewCommandDone, which anchors both again. Frame
 * draws and then finds the point under the cursor from the scene's depth sample, which measuring
 * shares. The scene and Frames hold plain pointers to the entity, so the order of release and
 * replacement matters.
 */
#include "viewer_model.h"

#include "base/text_convert.h"
#include "drawing_layers.h"
#include "frame_rate.h"
#include "model_load.h"
#include "snapshot.h"
#include "view_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <stdexcept>

namespace pv {

namespace {

using L = long double;

// A sum worked in extended precision and stored once, as the manipulator stores its values.
float Added(float value, long double change) {
    // The sum is rounded to float once, at the end: -10 and a change of 1 give -9.
    return static_cast<float>(static_cast<long double>(value) + change);
}

// Makes the context of `surface` current again when it goes, whatever happened meanwhile.
class TCurrentAgain {
public:
    // Keeps a reference, so the surface has to outlive the guard. Copying is deleted because each
    // copy would make the context current once more when it goes.
    explicit TCurrentAgain(GlSurface& surface) : surface_(surface) {}
    TCurrentAgain(const TCurrentAgain&) = delete;
    TCurrentAgain& operator=(const TCurrentAgain&) = delete;
    ~TCurrentAgain() { surface_.MakeCurrent(); }

private:
    GlSurface& surface_;
};

// The centre of pixel (x, y) in normalised device coordinates of a view of `shape`.
void DeviceCoordinates(const TProjectionShape& shape, std::int32_t x, std::int32_t y, L& nx,
                       L& ny) {
    const L w = shape.Width, h = shape.Height;
    // Half a pixel is added to reach the pixel's centre: in a view 200 wide, x = 0 gives 0.5 / 200
    // * 2 - 1 = -0.995. Pixel rows count downward and device y upward, hence the reversed sign for
    // y: row 0 of 100 gives 0.99.
    nx = (L(x) + 0.5L) / w * 2 - 1;
    ny = 1 - (L(y) + 0.5L) / h * 2;
}

} // namespace

TViewerModel::~TViewerModel() {
    // Left to themselves, the members would go in reverse order of declaration, the entity before
    // the scene that points at it. Release sets the order instead.
    Release();
}

void TViewerModel::Release() {
    Frames.Show(nullptr); // its reduction reads the entity
    Light.reset();
    // The scene goes before the entity because its Entities list holds a plain pointer to it.
    Scene.reset();
    Entity.reset();
    Manipulator.reset();
    // Only what belongs to the model is forgotten. The measuring mode and the chosen projection
    // stay for the next one.
    measure_.Clear();
    pointed_.reset();
    pan_ = {};
    clickPending_ = false;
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
    // The projection is chosen here from the stored setting, so a SetOrthographic call made
    // without a model takes effect at the next opening.
    Scene->Perspective = !orthographic_;
    Entity = std::move(opening.Entity);
    Report = std::move(opening.Report);
    FileName = std::move(opening.FileName);
    Times = opening.Times;
    // Thrown only after the entity, report, name and times have been taken over, so that what was
    // read remains available, and before anything is attached. Manipulator is still null after
    // Release, which keeps the view commands off the partial model.
    if (opening.Error) std::rethrow_exception(opening.Error);
    // The scene gets plain pointers to the entity and the light; this class keeps the ownership.
    Scene->Entities.push_back(Entity.get());
    Light = std::make_unique<Tlight>(1);
    Scene->Lights.push_back(Light.get());
    Scene->AttachToWindow(view);
    Scene->SetViewArea(width, std::max(height, 1));
    Manipulator = std::make_unique<T3dMouse>(Entity.get());
    // The third factor scales depth: a wheel step counts as 10 pixels, so it moves the model 10 *
    // 0.1 = 1 unit.
    Manipulator->SetScales(1.0f, 1.0f, 0.1f, 1.0f, 1.0f, 1.0f);
    ShowLayersAtOpening(*Entity, DrawingColours);
    // Remembered for ReplaceEntity, which needs the setting the layers were first shown with, even
    // if DrawingColours has changed since.
    layersOpenedWithColours_ = DrawingColours;
    Frames.Show(Entity.get());
}

// --- The mouse ---------------------------------------------------------------------------------

void TViewerModel::MouseDown(double timeOfDay) {
    DragStart = timeOfDay;
    FrameCount = 0;
}

void TViewerModel::MouseDown(double timeOfDay, TShiftState button, std::int32_t x, std::int32_t y) {
    MouseDown(timeOfDay);
    pressX_ = x;
    pressY_ = y;
    // Another button's press leaves a pending left click as it was.
    if ((button & ssLeft) != 0) clickPending_ = measuring_ && Manipulator != nullptr;
}

void TViewerModel::MouseMove(TShiftState shift, std::int32_t x, std::int32_t y) {
    if (!Manipulator) return;
    // Only the manipulator gets this copy, from which the left button may be removed. Pan and the
    // choice of frame below use the real buttons.
    TShiftState tracked = shift;
    // The first move beyond the click distance clears the flag for good, so coming back to the
    // press point before the release no longer counts as a click.
    if (clickPending_) {
        // While measuring, a left press is a click until it moves away: only then does the
        // drag begin, from here.
        if (IsClick(pressX_, pressY_, x, y) && (shift & ssLeft) != 0)
            tracked = static_cast<TShiftState>(tracked & ~ssLeft);
        else
            clickPending_ = false;
    }
    // Track comes before Pan because it may change the depth, and Pan derives its scale from the
    // current Position z.
    Manipulator->Track(tracked, static_cast<float>(x), static_cast<float>(y));
    Pan(shift, x, y);
    TDepthSample sample;
    sample.X = x;
    sample.Y = y;
    sample.Reach = kSampleReach;
    // The request has to be in place before Frame, which looks up the pointed-at surface in it.
    Scene->Sample = std::move(sample);
    Frame((shift & (ssLeft | ssRight | ssMiddle)) != 0 ? TFrameKind::Drag : TFrameKind::Input);
    ++FrameCount;
}

std::string TViewerModel::MouseUp(double timeOfDay, std::string_view decimalSeparator) {
    DragEnd = timeOfDay;
    std::string text = FrameRateText(FrameCount, DragStart, DragEnd, decimalSeparator);
    // This goes to Frames directly and not through Frame, so FrameCount and the point under the
    // cursor stay as they were.
    if (Scene) Frames.ButtonUp(*Scene);
    return text;
}

std::string TViewerModel::MouseUp(double timeOfDay, std::string_view decimalSeparator,
                                  TShiftState button, std::int32_t x, std::int32_t y) {
    std::string rate = MouseUp(timeOfDay, decimalSeparator);
    // The distance is tested again because the release can lie away from the last move. The flag
    // is read here before the next line clears it.
    const bool click = clickPending_ && (button & ssLeft) != 0 && IsClick(pressX_, pressY_, x, y);
    if ((button & ssLeft) != 0) clickPending_ = false;
    if (click) MeasureClick(x, y);
    return rate;
}

void TViewerModel::MouseLeft() {
    // Without a sample, later frames find no point. The point already found is dropped too, as no
    // frame is drawn here.
    if (Scene) Scene->Sample.reset();
    pointed_.reset();
}

std::string TViewerModel::StatusText() const {
    if (measuring_) return measure_.StatusText();
    if (pointed_) return CoordinateText(pointed_->Drawing);
    return {};
}

void TViewerModel::Pan(TShiftState shift, std::int32_t x, std::int32_t y) {
    if ((shift & ssMiddle) == 0) {
        pan_.Active = false;
        return;
    }
    TVec3& position = Entity->Position;
    if (!pan_.Active) {
        // The drag begins at the first move that sees the button, as the manipulator's do.
        pan_ = {true, position.x, position.y, position.z, x, y, x, y};
        return;
    }
    // The scale per pixel depends on depth, so an anchor taken at another z would make the model
    // jump. The new anchor pairs the present position with the last cursor, so only the newest
    // movement is applied at the new scale.
    if (position.z != pan_.Z) // the depth moved meanwhile: go on from the last move
        pan_ = {true, position.x, position.y, position.z, pan_.LastX, pan_.LastY, x, y};
    // Eye units per pixel in the plane of the model's centre: the point there under the
    // cursor follows it.
    const TProjectionShape shape = Scene->Shape();
    // With a half-height of 5 units in a view 500 pixels high, a pixel is 2 * 5 / 500 = 0.02
    // units, and 50 pixels to the right move the model by 1.
    const L perPixel = 2 * shape.HalfHeightAt(position.z) / shape.Height;
    // Worked from the anchor and not from the last position, so float rounding does not add up
    // over many moves. The y term is subtracted because pixel rows count downward.
    position.x = static_cast<float>(pan_.X + L(x - pan_.CursorX) * perPixel);
    position.y = static_cast<float>(pan_.Y - L(y - pan_.CursorY) * perPixel);
    pan_.LastX = x;
    pan_.LastY = y;
}

// --- Frames ----------------------------------------------------------------------------------

void TViewerModel::Frame(TFrameKind kind) {
    // Callers make sure that Scene exists. Full and input frames differ in that the latter may
    // draw the reduced mesh.
    switch (kind) {
    case TFrameKind::Full:
        Frames.FullFrame(*Scene);
        break;
    case TFrameKind::Input:
    case TFrameKind::Drag:
        Frames.InputFrame(*Scene, kind == TFrameKind::Drag);
        break;
    }
    // Cleared first, so a frame without a sample or an active scene leaves no point from an
    // earlier one.
    pointed_.reset();
    if (Scene->Sample && Entity && Scene->Active)
        pointed_ = SurfacePointAt(*Entity, *Scene->Sample, Scene->Sample->X, Scene->Sample->Y);
}

std::optional<double> TViewerModel::SettleIn() const {
    return Frames.SettleIn();
}

std::optional<double> TViewerModel::Settle() {
    if (!Scene) return std::nullopt;
    return Frames.Settle(*Scene);
}

bool TViewerModel::ViewChanged(std::int32_t width, std::int32_t height) {
    // Returns before the size is used when the scene is not live; the caller then has to paint the
    // empty view.
    if (!Scene || !Scene->Active) return false;
    Scene->SetViewArea(width, std::max(height, 1));
    Frame();
    return true;
}

void TViewerModel::Repaint() {
    if (Scene) Frame();
}

void TViewerModel::ShowLayer(std::uint32_t layer, bool shown) {
    // The comparison also rejects every number when the entity has no layers.
    if (!Entity || layer >= Entity->Layers.size()) return;
    Entity->Layers[layer].Shown = shown;
    if (Scene) Frame();
}

void TViewerModel::ShowAllLayers(bool shown) {
    if (!Entity) return;
    for (TModelLayer& layer : Entity->Layers)
        layer.Shown = shown;
    if (Scene) Frame();
}

void TViewerModel::SetRenderMode(TRenderMode mode) {
    if (Entity) Entity->RenderMode = mode;
    if (Scene) {
        // Edges are a flag of the scene beside the entity's render mode, so choosing a plain mode
        // has to clear it.
        Scene->Edges = false;
        Frame();
    }
}

void TViewerModel::SetSolidWithEdges() {
    if (Entity) Entity->RenderMode = rmSolid;
    if (Scene) {
        Scene->Edges = true;
        Frame();
    }
}

void TViewerModel::SetBlocked(std::int32_t slot, bool blocked) {
    if (Manipulator) Manipulator->SetBlocked(slot, blocked);
}

// --- View commands ---------------------------------------------------------------------------

void TViewerModel::Wheel(std::int32_t steps) {
    if (!Manipulator) return;
    // Two steps at the depth factor 0.1 add 2 units, taking z from -10 to -8. When the slot is
    // blocked, z stays but the frame is still drawn.
    if (!Manipulator->Blocked[msPositionZ])
        Entity->Position.z =
            Added(Entity->Position.z, static_cast<long double>(steps) * 10.0L *
                                          static_cast<long double>(Manipulator->Scales[2]));
    ViewCommandDone();
}

void TViewerModel::WheelAt(std::int32_t steps, std::int32_t x, std::int32_t y) {
    if (!Manipulator) return;
    if (!Manipulator->Blocked[msPositionZ]) {
        TVec3& position = Entity->Position;
        const float z = position.z;
        // The depth is only computed here, since both branches below need the old and the new
        // value.
        const float nearer =
            Added(z, L(steps) * 10.0L * static_cast<long double>(Manipulator->Scales[2]));
        const TProjectionShape shape = Scene->Shape();
        L nx = 0, ny = 0;
        DeviceCoordinates(shape, x, y, nx, ny);
        L dx = 0, dy = 0;
        if (shape.Perspective) {
            // Along the ray through the pixel: every point on it stays on it.
            const L tanY = std::tan(L(shape.FieldOfView) / 2 * std::numbers::pi_v<L> / 180);
            // Coming nearer narrows the ray's offset from the axis, hence the minus signs. With
            // tanY = 1, aspect 2 and nx = 0.5, the ray is 10 units off the axis at z = -10 and 9
            // at z = -9, so dz = 1 gives dx = -1.
            const L dz = L(nearer) - z;
            dx = -dz * nx * tanY * shape.Aspect();
            dy = -dz * ny * tanY;
        } else {
            // The projection's size follows the depth; what lies under the pixel keeps its
            // share of the view's half-width and half-height.
            const L grown = shape.HalfHeightAt(nearer) - shape.HalfHeightAt(z);
            dx = nx * shape.Aspect() * grown;
            dy = ny * grown;
        }
        // All three are set together; a changed depth alone would let the point slide from under
        // the cursor.
        position = {Added(position.x, dx), Added(position.y, dy), nearer};
    }
    ViewCommandDone();
}

void TViewerModel::Turn(TAxis axis, float degrees) {
    if (!Manipulator) return;
    // Each turn is held by the slot of the drag that turns about the same axis: the left
    // drag across turns about Z ("rX", msRotationZ), up and down about X ("rY", msRotationX);
    // the right drag across about Y ("rZ", msRotationY).
    struct TTurn {
        float TVec3::*Angle;
        TMovementSlot Slot;
    };
    // Indexed by the value of TAxis, so the entries must keep the order X, Y, Z of that enum.
    static constexpr TTurn kTurns[3] = {
        {&TVec3::x, msRotationX}, {&TVec3::y, msRotationY}, {&TVec3::z, msRotationZ}};
    const TTurn& turn = kTurns[static_cast<int>(axis)];
    if (!Manipulator->Blocked[turn.Slot]) {
        float& angle = Entity->Rotation.*turn.Angle;
        // The angle is not wrapped: from 0, 72 turns of 5 degrees leave 360.
        angle = Added(angle, degrees);
    }
    ViewCommandDone();
}

void TViewerModel::MoveNearer(float units) {
    if (!Manipulator) return;
    if (!Manipulator->Blocked[msPositionZ]) Entity->Position.z = Added(Entity->Position.z, units);
    ViewCommandDone();
}

void TViewerModel::PanStep(std::int32_t right, std::int32_t up) {
    if (!Manipulator) return;
    TVec3& position = Entity->Position;
    // The view's full height is twice the half-height: at a half-height of 10 units, one step is
    // 0.05 * 2 * 10 = 1 unit.
    const L step = kPanStep * 2 * Scene->Shape().HalfHeightAt(position.z);
    position.x = Added(position.x, L(right) * step);
    position.y = Added(position.y, L(up) * step);
    ViewCommandDone();
}

void TViewerModel::FitInView() {
    if (!Manipulator) return;
    const TProjectionShape shape = Scene->Shape();
    FitInView(shape.Width, shape.Height);
}

void TViewerModel::FitInView(std::int32_t width, std::int32_t height) {
    if (!Manipulator) return;
    // A local copy, so fitting for another size leaves the scene's own view area unchanged. Sizes
    // below 1 count as 1.
    TProjectionShape shape = Scene->Shape();
    shape.Width = std::max(width, 1);
    shape.Height = std::max(height, 1);
    // The qualifier is needed because inside the class the member functions named FitInView hide
    // the free one. The distance is the opening's depth with its sign turned, 10 for z = -10.
    const TFit fit = pv::FitInView(*Entity, shape, -kModelPosition.z);
    // Scale and position come from one fit and belong together; a later turn does not update them.
    Entity->ViewScale = fit.Scale;
    Entity->Position = fit.Position;
    ViewCommandDone();
}

void TViewerModel::ResetView() {
    if (!Manipulator) return;
    Entity->ViewScale = 1;
    Entity->Rotation = {};
    Entity->Position = kModelPosition;
    ViewCommandDone();
}

void TViewerModel::SetStandardView(TStandardView view) {
    if (!Manipulator) return;
    // The rotation is set before the fit, which measures the model as it is turned.
    Entity->Rotation = StandardViewRotation(view);
    FitInView();
}

void TViewerModel::SetOrthographic(bool on) {
    // Stored before the scene is tested, so the choice is kept even with no model open.
    orthographic_ = on;
    if (!Scene) return;
    Scene->Perspective = !on;
    if (!Scene->Active) return;
    const TProjectionShape shape = Scene->Shape();
    // The size is unchanged; the area is set again so that the projection is worked out anew for
    // the new kind.
    Scene->SetViewArea(shape.Width, shape.Height);
    if (Manipulator)
        ViewCommandDone();
    else
        Frame();
}

void TViewerModel::ViewCommandDone() {
    // Requires a manipulator; callers test for it first. Without new anchors, the next move of a
    // drag in progress would start from the placement before the command.
    Manipulator->Reanchor();
    if (pan_.Active) {
        const TVec3& position = Entity->Position;
        // Paired with the cursor of the last move, since a command brings no cursor position for
        // the pan.
        pan_ = {true,       position.x, position.y, position.z,
                pan_.LastX, pan_.LastY, pan_.LastX, pan_.LastY};
    }
    // Counts as input, so a large model may be drawn reduced here and in full once the movement
    // has settled.
    Frame(TFrameKind::Input);
}

// --- Measuring -------------------------------------------------------------------------------

void TViewerModel::SetMeasuring(bool on) {
    measuring_ = on;
    // The picks have to go before ShowPicks, which then empties the overlay.
    measure_.Clear();
    clickPending_ = false;
    ShowPicks();
    if (Scene && Scene->Active) Frame();
}

void TViewerModel::MeasureClick(std::int32_t x, std::int32_t y) {
    if (!Manipulator || !measuring_) return;
    // The depths about the click must reach as far as a snap does; else a frame for them.
    const auto covers = [&](const std::optional<TDepthSample>& sample) {
        // The cast drops any fraction of kSnapPixels, and the added 1 makes up for it. If the snap
        // were 8 pixels, reach would be 9, and a sample of reach 14 would cover clicks up to 5
        // pixels from its centre on each axis.
        const auto reach = static_cast<std::int32_t>(kSnapPixels) + 1;
        return sample && sample->Read && std::abs(x - sample->X) + reach <= sample->Reach &&
               std::abs(y - sample->Y) + reach <= sample->Reach;
    };
    // Also taken when there is no sample, as after MouseLeft. Afterwards Scene->Sample has a value
    // on either path, which the dereference below relies on.
    if (!covers(Scene->Sample)) {
        TDepthSample sample;
        sample.X = x;
        sample.Y = y;
        sample.Reach = kSampleReach;
        Scene->Sample = std::move(sample);
        Frame();
    }
    if (const auto pick = PickAt(*Entity, *Scene->Sample, x, y)) {
        measure_.Add(*pick);
        // The overlay is rebuilt before the frame, so the new mark shows in it at once.
        ShowPicks();
        Frame();
    }
}

void TViewerModel::ShowPicks() {
    if (!Scene) return;
    TOverlay& overlay = Scene->Overlay;
    // Rebuilt from the picks each time, so marks of an earlier measurement do not remain. The line
    // needs both ends and appears with the second pick.
    overlay.Points.clear();
    overlay.Lines.clear();
    const auto& picks = measure_.Picks();
    for (const TModelPoint& p : picks)
        overlay.Points.push_back(p.Own);
    if (picks.size() == 2) overlay.Lines.push_back({picks[0].Own, picks[1].Own});
}

std::string TViewerModel::MeasurementCopy() const {
    const auto& last = measure_.Last();
    return last ? MeasurementText(*last) : std::string();
}

TModelInformation TViewerModel::Information() const {
    if (!Entity || !Manipulator) return {};
    return ModelInformationOf(FileName, *Entity, Report, Times);
}

// --- The model as a whole ----------------------------------------------------------------------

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
    if (Scene) {
        for (int i = 0; i < 3; ++i)
            state.Background[i] = Scene->Background[i];
        state.Edges = Scene->Edges;
    }
    // Slots are numbered from 1 to 6; element 0 of the array stands for no movement and is not
    // copied.
    if (Manipulator)
        for (int slot = 1; slot <= 6; ++slot)
            state.Blocked[slot] = Manipulator->Blocked[slot];
    state.Orthographic = orthographic_;
    return state;
}

void TViewerModel::RestoreViewState(const TViewState& state) {
    if (Entity) {
        Entity->Position = state.Position;
        Entity->Rotation = state.Rotation;
        Entity->ViewScale = state.ViewScale;
        Entity->RenderMode = state.RenderMode;
        // Recolouring is skipped when the colour is already right or the drawing's own colours are
        // shown. Frames is told beforehand because its reduction reads the entity.
        if (Entity->Colour != state.Colour && !DrawingColours) {
            Frames.EntityChanging();
            Entity->Recolour(state.Colour.R, state.Colour.G, state.Colour.B);
        }
    }
    orthographic_ = state.Orthographic;
    if (Scene) {
        for (int i = 0; i < 3; ++i)
            Scene->Background[i] = state.Background[i];
        Scene->Edges = state.Edges;
        // The area is set again only when the projection really changes.
        if (Scene->Perspective != !state.Orthographic) {
            Scene->Perspective = !state.Orthographic;
            const TProjectionShape shape = Scene->Shape();
            Scene->SetViewArea(shape.Width, shape.Height);
        }
    }
    if (Manipulator) {
        for (int slot = 1; slot <= 6; ++slot)
            Manipulator->SetBlocked(slot, state.Blocked[slot]);
        // Comes after the placement is restored, so the manipulator's anchors match the new
        // values.
        Manipulator->Reanchor();
    }
    if (Scene) Frame();
}

bool TViewerModel::ReplaceEntity(std::unique_ptr<Tentity> entity) {
    if (!Manipulator || !entity) return false;
    // Taken while the old entity is still in place, since its placement, mode and colour are read
    // from it.
    const TViewState state = ViewState();
    // Needs the old entity and the old flag, so it runs before both are overwritten. They tell the
    // user's layer choices from what was shown at the opening.
    ShowLayersAsBefore(*entity, DrawingColours, *Entity, layersOpenedWithColours_);
    layersOpenedWithColours_ = DrawingColours;
    // The plain pointers in the scene, the manipulator and Frames are all moved to the new entity
    // before the assignment below destroys the old one.
    std::replace(Scene->Entities.begin(), Scene->Entities.end(), Entity.get(), entity.get());
    Manipulator->Target = entity.get();
    Frames.Show(entity.get()); // before the entity shown goes: its reduction reads it
    Entity = std::move(entity);
    measure_.Clear();
    ShowPicks();
    // Gives the new entity the saved view and draws the frame.
    RestoreViewState(state);
    return true;
}

TRgbImage TViewerModel::Picture(std::int32_t width, std::int32_t height) {
    if (!Manipulator) throw std::logic_error("no model to draw");
    TPictureLook look;
    for (int i = 0; i < 3; ++i)
        look.Background[i] = Scene->Background[i];
    look.Perspective = Scene->Perspective;
    look.Edges = Scene->Edges;
    // The off-screen context takes the thread: GL allows one current context per thread.
    GlSurface& view = *Scene->Window;
    view.DoneCurrent();
    // Created after the view's context is given up. It goes only when the picture is finished or
    // DrawOffscreen throws, and either way the view's context is current again.
    const TCurrentAgain again(view);
    return DrawOffscreen(*Entity, look, width, height);
}

void TViewerModel::ChangeColour(const TColourTexts& texts) {
    // Each background component is stored as soon as its text is read, so an error in a
    // later text leaves the earlier ones applied.
    for (int i = 0; i < 3; ++i) {
        // Dividing by 255 maps 51 to 0.2 and 255 to 1. The text is converted even without a scene,
        // so a bad one still throws.
        const float component = static_cast<float>(TextToInt(texts[i]) / 255.0L);
        if (Scene) Scene->Background[i] = component;
    }
    // All three are read before the model is touched, so an error in any of them leaves its colour
    // as it was. If several are bad, blue's error is the one thrown.
    const std::int32_t blue = TextToInt(texts[5]);
    const std::int32_t green = TextToInt(texts[4]);
    const std::int32_t red = TextToInt(texts[3]);
    if (Entity && !DrawingColours) {
        Frames.EntityChanging();
        // The casts keep the low 8 bits: 300 becomes 44.
        Entity->Recolour(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                         static_cast<std::uint8_t>(blue));
    }
    if (Scene) Frame();
}

} // namespace pv
