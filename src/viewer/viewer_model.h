// What the main window does with the open model, apart from its widgets: opening a file into
// a new scene, entity, light and manipulator; mouse drags with their frame count and rate;
// render mode, block slots and the colour texts; the view commands (wheel, keys, fit,
// reset), the picture of the view, and a model read again in place of the shown one. The
// window translates its events into these calls, so the viewer's logic is tested without
// widgets.
#pragma once

#include "mesh/mesh.h"
#include "model_load.h"
#include "opening.h"
#include "png_image.h"
#include "reduced_frames.h"
#include "scene/gl_surface.h"
#include "scene/light.h"
#include "scene/mouse3d.h"
#include "scene/scene.h"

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
/// colour, the background, and the manipulator's block slots.
struct TViewState {
    TVec3 Position{0, 0, -10};
    TVec3 Rotation;
    float ViewScale = 1;
    TRenderMode RenderMode = rmSolid;
    TRgb Colour{120, 170, 210};
    float Background[3] = {0.2f, 0.6f, 0.8f};
    bool Blocked[7] = {false, false, false, false, false, false, false};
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
    void Release();

    /// Builds the model of `fileName` (read as `settings` say) and attaches its scene to
    /// `view`, whose size in device pixels is `width` x `height` (a height of 0 counts as 1):
    /// an opening (TOpening) waited for, then Install. Call Release first.
    void Open(const std::string& fileName, GlSurface& view, std::int32_t width, std::int32_t height,
              const TOpenSettings& settings = {});

    /// Ends an opening: a new scene (background 0.2, 0.6, 0.8) takes the entity the opening
    /// read, and a light; it attaches to `view` (`width` x `height` device pixels) and drives
    /// a new manipulator. Call Release first. An opening broken off by an error, or by a
    /// request to stop (TCancelled), ends where it broke off, and the error is thrown again:
    /// Scene and Entity exist then, Scene unattached and with no light, Entity with the faces
    /// read before, and no Manipulator.
    void Install(TOpening::TResult opening, GlSurface& view, std::int32_t width,
                 std::int32_t height);

    /// A model opened completely: its scene is attached and drives a manipulator.
    bool HasManipulator() const { return Manipulator != nullptr; }

    /// A button went down over the view at `timeOfDay`: the drag starts, FrameCount := 0.
    void MouseDown(double timeOfDay);
    /// A mouse move over the view at (x, y) device pixels with `shift` held: Track, a frame and
    /// one more in FrameCount. Without a manipulator nothing happens.
    void MouseMove(TShiftState shift, std::int32_t x, std::int32_t y);
    /// A button came up at `timeOfDay`: the readout for the drag (empty for a 0 ms drag).
    /// When the drag drew the reduced mesh, the full frame follows (not counted).
    std::string MouseUp(double timeOfDay, std::string_view decimalSeparator);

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

    /// Sets the entity's render mode and draws a frame.
    void SetRenderMode(TRenderMode mode);
    /// Holds one movement of the manipulator still; without a manipulator nothing happens.
    void SetBlocked(std::int32_t slot, bool blocked);

    /// The view commands. Each works on a model opened completely (nothing happens without a
    /// manipulator), draws one frame that FrameCount does not count, and leaves the
    /// manipulator anchored at the new values, so a drag in progress goes on from them.

    /// Wheel steps (positive: away from the user) bring the model nearer by the distance of
    /// a right-button drag of 10 pixels per step (Position z += steps x 10 x the depth
    /// factor); held by the depth slot (msPositionZ).
    void Wheel(std::int32_t steps);
    /// Turns the model about `axis` by `degrees`. Held by the block button named after the
    /// axis: "rX" (slot msRotationZ) holds X, "rY" (msRotationX) holds Y, "rZ"
    /// (msRotationY) holds Z.
    void Turn(TAxis axis, float degrees);
    /// Moves the model nearer by `units` (farther when negative); held by msPositionZ.
    void MoveNearer(float units);
    /// Fits the model's bounding sphere into a view of width x height pixels (FitInView):
    /// view scale and Position z change, the rotation stays. Not held by any slot.
    void FitInView(std::int32_t width, std::int32_t height);
    /// View scale 1, rotation 0, 0, 0, Position z -10. Not held by any slot.
    void ResetView();

    /// The view as it stands, for a reload to keep; the defaults of an opening where there
    /// is nothing to take from (the placement of an entity whose opening broke off, which was
    /// never placed, included).
    TViewState ViewState() const;
    /// Applies `state` to the open model (what exists of it) and draws a frame.
    void RestoreViewState(const TViewState& state);

    /// Puts `entity`, read anew, in place of the shown one, with the shown one's view
    /// (placement, scale, render mode, colour), and draws a frame. Needs a model opened
    /// completely; returns false and changes nothing without one.
    bool ReplaceEntity(std::unique_ptr<Tentity> entity);

    /// Draws the view as it stands off-screen at width x height pixels (DrawOffscreen), the
    /// same frame that `--snapshot` gives for the same settings; the view's context is current
    /// again afterwards. Throws SnapshotError; needs a model opened completely (else it
    /// throws std::logic_error).
    TRgbImage Picture(std::int32_t width, std::int32_t height);

    /// Applies the colour texts: background red, green and blue, each stored as soon as it is
    /// converted (value / 255); then the object texts converted blue, green, red; the loaded
    /// model recoloured with their low 8 bits; a frame. Throws ConvertError at the first text
    /// that is not an integer, keeping the components stored before it.
    void ChangeColour(const TColourTexts& texts);

    std::unique_ptr<TsceneGL> Scene;
    std::unique_ptr<Tentity> Entity;
    std::unique_ptr<Tlight> Light; ///< the light in Scene->Lights
    std::unique_ptr<T3dMouse> Manipulator;
    TReadReport Report;          ///< what the last opening read, as far as it got
    std::int32_t FrameCount = 0; ///< frames drawn by mouse moves since the last press or opening
    double DragStart = 0;        ///< time of day of the last press, in days
    double DragEnd = 0;          ///< time of day of the last release, in days
    /// Every frame of the model shown, full or reduced; Frames.Policy.Enabled is the switch
    /// "Simplify while moving".
    TReducedFrames Frames;

private:
    // The end of every view command: anchors taken again, one frame not counted.
    void ViewCommandDone();
};

} // namespace pv
