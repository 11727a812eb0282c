// Which frames draw the reduced mesh: those caused by input while full frames are slow. Once
// the movement ends (a button comes up, or no input came for a while with no button held),
// one full frame follows. Plain logic on times in seconds that the caller reads from its
// clock, so that tests fix them.
#pragma once

#include <optional>

namespace pv {

/// Full frames that take longer than this make the frames of input reduced (seconds).
inline constexpr double kSlowFullFrame = 0.040;
/// With no button held, the full frame follows this long after the last input (seconds).
inline constexpr double kRestDelay = 0.150;

/// How the choice is made: by the time of full frames, or fixed (for tests).
enum class TReduceMode { Auto, Never, Always };

/// The mode that the text of POLYVANE_REDUCE names: "never", "always"; Auto for any other
/// text and for null.
TReduceMode ReduceModeFromText(const char* text);
/// ReduceModeFromText of the environment variable POLYVANE_REDUCE.
TReduceMode ReduceModeFromEnvironment();

class TReducePolicy {
public:
    /// Auto: reduced while the last full frame took longer than kSlowFullFrame. Never: no
    /// reduced frame. Always: every frame of input is reduced, however fast full frames are.
    TReduceMode Mode = TReduceMode::Auto;
    /// The user's switch ("Simplify while moving"); off, no frame is reduced in any mode.
    bool Enabled = true;

    /// Whether a reduced mesh is wanted at all: Enabled and the mode is not Never.
    bool Wanted() const { return Enabled && Mode != TReduceMode::Never; }

    /// A frame caused by input is to be drawn at `now`, with a mouse button held or not;
    /// `reducedReady` tells whether the model has a reduced mesh. Returns whether the frame
    /// draws it. Call ReducedDrawn or FullDrawn once the frame is drawn.
    bool ReduceInputFrame(double now, bool buttonHeld, bool reducedReady);
    /// A reduced frame was drawn: a full frame is pending.
    void ReducedDrawn() { pending_ = true; }
    /// A full frame was drawn in `seconds`: nothing is pending.
    void FullDrawn(double seconds) {
        lastFull_ = seconds;
        pending_ = false;
    }
    /// A mouse button came up. Returns whether the full frame is due now: the picture shown
    /// is reduced.
    bool ButtonUp() {
        buttonHeld_ = false;
        return pending_;
    }
    /// Seconds from `now` until the full frame is due (0: now); none while no full frame is
    /// pending or a button is held.
    std::optional<double> FullFrameDueIn(double now) const;
    /// Forgets the frames of the model shown before: a new model starts with full frames.
    void Reset() {
        lastFull_.reset();
        pending_ = buttonHeld_ = false;
    }

private:
    std::optional<double> lastFull_; ///< seconds of the last full frame; none measured yet
    double lastInput_ = 0;
    bool buttonHeld_ = false;
    bool pending_ = false; ///< the picture shown is reduced
};

} // namespace pv
