// What the main window does with the open model, apart from its widgets: opening a file into
// a new scene, entity, light and manipulator; mouse drags with their frame count and rate,
// the pan of the middle button and the point under the cursor; render mode (solid with edges
// too), block slots and the colour texts; the view commands (wheel, zoom at the cursor, keys,
// pan, fit, reset, standard views, orthographic); measuring; the model information; the
// picture of the view, and a model read again in place of the shown one. The window
// translates its events into these calls, so the viewer's logic is tested without widgets.
#pragma once

#include "measure.h"
#include "mesh/mesh.h"
#include "model_information.h"
#include "model_load.h"
#include "opening.h"
#include "png_image.h"
#include "pointing.h"
#include "reduced_frames.h"
#include "scene/gl_surface.h"
#include "scene/light.h"
#include "scene/mouse3d.h"
#include "scene/scene.h"
#include "standard_views.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pv {

/// The axes the keyboard turns the model about.
enum class TAxis { X, Y, Z };

/// What a reload keeps of the view: the entity's placement, view scale, render mode and
/// colour, the background, the manipulator's block slots, the projection and the edges.
struct TViewState {
    TVec3 Position{0, 0, -10};
    TVec3 Rotation;
    float ViewScale = 1;
    TRenderMode RenderMode = rmSolid;
    TRgb Colour{120, 170, 210};
    float Background[3] = {0.2f, 0.6f, 0.8f};
    bool Blocked[7] = {false, false, false, false, false, false, false};
    bool Orthographic = false;
    bool Edges = false;
};

/// The six colour texts in the order of the edits: background red, green, blue, then object
/// red, green, blue.
using TColourTexts = std::array<std::string_view, 6>;

class TViewerModel {
public:
    TViewerModel() = default;
    TViewerModel(const TViewerModel&) = delete;
    TViewerModel& operator=(const TViewerModel&) = delete;
    ~TViewerModel();

    /// Releases the open model's objects: the light, then the scene (which detaches from its
    /// surface), then the entity and the manipulator. With no model open, nothing happens.
    /// A measurement in progress is forgotten.
    void Release();

    /// Builds the model of `fileName` (read as `settings` say) and attaches its scene to
    /// `view`, whose size in device pixels is `width` x `height` (a height of 0 counts as 1):
    /// an opening (TOpening) waited for, then Install. Call Release first.
    void Open(const std::string& fileName, GlSurface& view, std::int32_t width, std::int32_t height,
              const TOpenSettings& settings = {});

    /// Ends an opening: a new scene (background 0.2, 0.6, 0.8, the projection SetOrthographic
    /// last chose) takes the entity the opening read, and a light; it attaches to `view`
    /// (`width` x `height` device pixels) and drives a new manipulator. FileName, Report and
    /// Times take the opening's. Call Release first. An opening broken off by an error, or
    /// by a request to stop (TCancelled), ends where it broke off, and the error is thrown
    /// again: Scene and Entity exist then, Scene unattached and with no light, Entity with the
    /// faces read before, and no Manipulator.
    void Install(TOpening::TResult opening, GlSurface& view, std::int32_t width,
                 std::int32_t height);

    /// A model opened completely: its scene is attached and drives a manipulator.
    bool HasManipulator() const { return Manipulator != nullptr; }

    // --- The mouse over the view -----------------------------------------------------------

    /// A button went down over the view at `timeOfDay`: the drag starts, FrameCount := 0.
    void MouseDown(double timeOfDay);
    /// The same, with the button that went down (ssLeft, ssRight or ssMiddle) and where, in
    /// device pixels: while measuring, a left press may become a click (MouseUp), and the
    /// left drag turns the model only once it has gone farther than kClickPixels.
    void MouseDown(double timeOfDay, TShiftState button, std::int32_t x, std::int32_t y);
    /// A mouse move over the view at (x, y) device pixels with `shift` held: Track, the pan
    /// of a middle-button drag, a frame and one more in FrameCount. The frame also finds the
    /// point under the cursor (PointUnderCursor), from its own depth buffer. Without a
    /// manipulator nothing happens.
    void MouseMove(TShiftState shift, std::int32_t x, std::int32_t y);
    /// A button came up at `timeOfDay`: the readout for the drag (empty for a 0 ms drag).
    /// When the drag drew the reduced mesh, the full frame follows (not counted).
    std::string MouseUp(double timeOfDay, std::string_view decimalSeparator);
    /// The same, with the button that came up and where: while measuring, a left click
    /// (IsClick with the press of MouseDown) picks a point (draws a frame, not counted).
    std::string MouseUp(double timeOfDay, std::string_view decimalSeparator, TShiftState button,
                        std::int32_t x, std::int32_t y);
    /// The cursor left the view: no point under it any more.
    void MouseLeft();

    /// The point of the model under the cursor, from the last frame drawn while the cursor
    /// was over the view; nothing over the background or after MouseLeft.
    const std::optional<TModelPoint>& PointUnderCursor() const { return pointed_; }
    /// The text of the status bar's fourth panel: while measuring TMeasure::StatusText,
    /// else the coordinates under the cursor (CoordinateText), else empty.
    std::string StatusText() const;

    // --- Frames -----------------------------------------------------------------------------

    /// Frames of input (mouse moves, the wheel, keys and the other view commands) of a large
    /// model draw its reduced mesh while full frames are slow (Frames); the full frame follows
    /// the movement. Seconds until it is due; none while none is pending. The window starts
    /// a timer for it after each input.
    std::optional<double> SettleIn() const;
    /// Draws that full frame (not counted) when it is due; otherwise returns SettleIn(), for
    /// the timer to wait again.
    std::optional<double> Settle();

    /// The view changed size or was uncovered: projection and viewport follow `width` x
    /// `height` and a frame is drawn. Not counted in FrameCount; nothing without a live scene.
    /// Returns whether a frame was drawn: false without a live scene, when the window must
    /// show the empty view itself.
    bool ViewChanged(std::int32_t width, std::int32_t height);
    /// Draws a frame of the current model (not counted); nothing without a live scene.
    void Repaint();

    /// Shows or hides the faces of layer `layer` (a number in Entity->Layers) from this frame
    /// on: drawn, fitted and picked, or left out; the model keeps them. Draws a frame (not
    /// counted); nothing without a model or such a layer.
    void ShowLayer(std::uint32_t layer, bool shown);
    /// The same for every layer (All, None).
    void ShowAllLayers(bool shown);

    /// Sets the entity's render mode, without edges, and draws a frame.
    void SetRenderMode(TRenderMode mode);
    /// The solid picture with edges: render mode rmSolid and the scene's edge pass; a frame.
    void SetSolidWithEdges();
    /// The edge pass is on (the fourth render item).
    bool SolidWithEdges() const { return Scene && Scene->Edges; }
    /// Holds one movement of the manipulator still; without a manipulator nothing happens.
    void SetBlocked(std::int32_t slot, bool blocked);

    // --- View commands -----------------------------------------------------------------------
    // Each works on a model opened completely (nothing happens without a manipulator), draws
    // one frame that FrameCount does not count, and leaves the manipulator (and a pan in
    // progress) anchored at the new values, so a drag in progress goes on from them.

    /// Wheel steps (positive: away from the user) bring the model nearer by the distance of
    /// a right-button drag of 10 pixels per step (Position z += steps x 10 x the depth
    /// factor) along the view's axis; held by the depth slot (msPositionZ).
    void Wheel(std::int32_t steps);
    /// The same depth step along the line from the eye through the centre of pixel (x, y)
    /// (device pixels), so the point of the model under it stays there: Position x and y
    /// change too (orthographic, as the projection's size follows the depth). Held, all
    /// three, by msPositionZ.
    void WheelAt(std::int32_t steps, std::int32_t x, std::int32_t y);
    /// Turns the model about `axis` by `degrees`. Held by the slot of the drag that turns
    /// about that axis: msRotationX (the left drag up and down, button "rY") holds X,
    /// msRotationY (the right drag across, "rZ") holds Y, msRotationZ (the left drag across,
    /// "rX") holds Z.
    void Turn(TAxis axis, float degrees);
    /// Moves the model nearer by `units` (farther when negative); held by msPositionZ.
    void MoveNearer(float units);
    /// Moves the model in the view's plane by `right` and `up` steps of kPanStep of the
    /// view's height in the plane of the model's centre (Ctrl+arrows: toward the arrow).
    /// Nothing holds it.
    void PanStep(std::int32_t right, std::int32_t up);
    /// Fits the model into the view as it is turned (pv::FitInView at the opening's
    /// distance): ViewScale and Position change, the rotation stays. Not held by any slot.
    void FitInView();
    /// The same for a view of width x height pixels.
    void FitInView(std::int32_t width, std::int32_t height);
    /// View scale 1, rotation 0, 0, 0, Position (0, 0, -10). Not held by any slot.
    void ResetView();
    /// Turns the model to `view` (StandardViewRotation), then fits it as FitInView does. Not
    /// held by any slot.
    void SetStandardView(TStandardView view);
    /// The parallel projection (true) or the perspective. Kept for the models opened later;
    /// without a model it is only kept.
    void SetOrthographic(bool on);
    bool Orthographic() const { return orthographic_; }

    // --- Measuring ----------------------------------------------------------------------------

    /// Starts (true) or leaves measuring; either way the picks are forgotten and a frame is
    /// drawn (when there is a model).
    void SetMeasuring(bool on);
    bool Measuring() const { return measuring_; }
    /// A measuring click at (x, y) device pixels, as MouseUp makes it: picks the point
    /// (PickAt) from the last frame's depths (or from a frame drawn for it when they do not
    /// reach that far), adds it to the measurement (a third pick starts a new one), and draws
    /// the picks and the line between them over the model. A click on the background picks
    /// nothing. Needs a manipulator and measuring on.
    void MeasureClick(std::int32_t x, std::int32_t y);
    /// The picks made so far.
    const TMeasure& Measure() const { return measure_; }
    /// The last measurement made as text (MeasurementText), for Copy; empty when there is
    /// none.
    std::string MeasurementCopy() const;

    /// The model information dialog's figures: "no model" (HasModel false) before an opening
    /// completes.
    TModelInformation Information() const;

    // --- The model as a whole -----------------------------------------------------------------

    /// The view as it stands, for a reload to keep; the defaults of an opening where there
    /// is nothing to take from (the placement of an entity whose opening broke off, which was
    /// never placed, included).
    TViewState ViewState() const;
    /// Applies `state` to the open model (what exists of it) and draws a frame.
    void RestoreViewState(const TViewState& state);

    /// Puts `entity`, read anew, in place of the shown one, with the shown one's view
    /// (placement, scale, render mode, colour), and draws a frame. A measurement in progress
    /// is forgotten. Needs a model opened completely; returns false and changes nothing
    /// without one.
    bool ReplaceEntity(std::unique_ptr<Tentity> entity);

    /// Draws the view as it stands off-screen at width x height pixels (DrawOffscreen, with
    /// the scene's background, projection and edges; never the measuring marks), the same
    /// frame that `--snapshot` gives for the same settings; the view's context is current
    /// again afterwards. Throws SnapshotError; needs a model opened completely (else it
    /// throws std::logic_error).
    TRgbImage Picture(std::int32_t width, std::int32_t height);

    /// Applies the colour texts: background red, green and blue, each stored as soon as it is
    /// converted (value / 255); then the object texts converted blue, green, red; the loaded
    /// model recoloured with their low 8 bits; a frame. Throws ConvertError at the first text
    /// that is not an integer, keeping the components stored before it.
    /// While DrawingColours is set the model is not recoloured (the texts are still read).
    void ChangeColour(const TColourTexts& texts);
    /// The faces show the drawing's own colours, which the object colour must not replace
    /// (neither ChangeColour nor RestoreViewState recolours the model then).
    bool DrawingColours = false;

    std::unique_ptr<TsceneGL> Scene;
    std::unique_ptr<Tentity> Entity;
    std::unique_ptr<Tlight> Light; ///< the light in Scene->Lights
    std::unique_ptr<T3dMouse> Manipulator;
    TReadReport Report;          ///< what the last opening read, as far as it got
    std::string FileName;        ///< the file of the last opening
    TLoadTimes Times;            ///< the seconds of the last opening's steps
    std::int32_t FrameCount = 0; ///< frames drawn by mouse moves since the last press or opening
    double DragStart = 0;        ///< time of day of the last press, in days
    double DragEnd = 0;          ///< time of day of the last release, in days
    /// Every frame of the model shown, full or reduced; Frames.Policy.Enabled is the switch
    /// "Simplify while moving".
    TReducedFrames Frames;

    /// Pixels of the depth buffer each frame reads on each side of the cursor: enough for a
    /// pick's snapping reach, at a click released up to kClickPixels from the last move.
    static constexpr std::int32_t kSampleReach = 14;
    /// A pan key moves the model by this share of the view's height.
    static constexpr long double kPanStep = 0.05L;

private:
    // The end of every view command: anchors taken again, one frame not counted.
    void ViewCommandDone();
    // What causes a frame: input without a button held, a drag, or anything else (a full
    // frame, never of the reduced mesh).
    enum class TFrameKind { Input, Drag, Full };
    // A frame, and what the cursor points at in it.
    void Frame(TFrameKind kind = TFrameKind::Full);
    // The pan of a middle-button drag (or the end of one) at a mouse move.
    void Pan(TShiftState shift, std::int32_t x, std::int32_t y);
    // The measuring marks, from the picks, in the scene's overlay.
    void ShowPicks();

    struct TPanDrag {
        bool Active = false;
        long double X = 0, Y = 0;              ///< Position x, y when it was anchored
        float Z = 0;                           ///< Position z it was anchored at
        std::int32_t CursorX = 0, CursorY = 0; ///< the cursor when it was anchored
        std::int32_t LastX = 0, LastY = 0;     ///< the cursor at the last move
    };
    TPanDrag pan_;
    std::optional<TModelPoint> pointed_;
    bool orthographic_ = false;
    bool measuring_ = false;
    /// DrawingColours when the shown model was opened or read again: which layers it showed
    /// at first (ShownAtOpening), for a reading again to tell the user's choices from them.
    bool layersOpenedWithColours_ = false;
    TMeasure measure_;
    bool clickPending_ = false; ///< a left press while measuring that has not moved far
    std::int32_t pressX_ = 0, pressY_ = 0;
};

} // namespace pv
