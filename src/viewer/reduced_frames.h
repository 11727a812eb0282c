// The frames of the model shown, full or reduced. After an opening a large model's reduced
// mesh is built on a thread of its own (TMeshReduction); each frame caused by input then draws
// it or the full model as TReducePolicy chooses, and the full frame follows the movement.
// Full frames are timed, with the injected clock, to the end of GL's work.
#pragma once

#include "mesh/reduced_mesh.h"
#include "reduce_policy.h"
#include "scene/scene.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace pv {

class TReducedFrames {
public:
    /// Seconds on a steady clock.
    using TClock = std::function<double()>;

    /// The steady clock, and the mode of POLYVANE_REDUCE.
    TReducedFrames();
    TReducedFrames(const TReducedFrames&) = delete;
    TReducedFrames& operator=(const TReducedFrames&) = delete;
    /// Stops a reduction in progress and waits for it.
    ~TReducedFrames();

    /// The entity shown is now `entity` (not owned; null: none). A reduction of the one before
    /// is stopped and dropped, and the policy starts afresh. An entity of kReduceMinFaces
    /// faces or more is reduced after the next frame drawn (or at the first frame of input),
    /// while the policy wants reduced frames.
    void Show(const Tentity* entity);
    /// Call before the faces, points or colours of the entity shown change: a reduction in
    /// progress reads them, and is stopped (it starts again after the next frame). A reduced
    /// mesh made before the change is no longer drawn.
    void EntityChanging();

    /// A full frame of `scene`, timed. Not a frame of input.
    void FullFrame(TsceneGL& scene);
    /// A frame caused by input (a mouse move, with `buttonHeld` when a mouse button is down,
    /// a key, the wheel): reduced or full, as the policy chooses. In the mode Always it waits
    /// for the reduced mesh of a large entity.
    void InputFrame(TsceneGL& scene, bool buttonHeld);
    /// A mouse button came up: the full frame, when the picture shown is reduced.
    void ButtonUp(TsceneGL& scene);
    /// Seconds until the full frame that follows a movement is due; none while none is
    /// pending (the picture shown is full) or a button is held.
    std::optional<double> SettleIn() const;
    /// Draws that full frame when it is due; otherwise returns SettleIn().
    std::optional<double> Settle(TsceneGL& scene);

    /// The reduced mesh of the entity shown, when it is built and no change came after it.
    const TReducedMesh* Mesh() const;
    /// Starts the reduction if it is due and waits for its end; for tests and benchmarks.
    void WaitForMesh();
    /// Whether the last frame drawn was reduced.
    bool LastReduced() const { return lastReduced_; }
    /// Reduced frames drawn since Show.
    std::size_t ReducedCount() const { return reducedCount_; }

    TReducePolicy Policy;
    TClock Clock;

private:
    /// Starts reducing the entity shown when it is large, the policy wants it and there is no
    /// reduction of it as it is now.
    void StartIfDue();

    const Tentity* entity_ = nullptr;
    std::unique_ptr<TMeshReduction> reduction_;
    std::uint64_t startedRevision_ = 0; ///< the entity's Revision() when reduction_ started
    bool lastReduced_ = false;
    std::size_t reducedCount_ = 0;
};

} // namespace pv
