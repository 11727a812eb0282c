/*
 * Draws each frame full or reduced and keeps the reduced mesh in step with the entity. Show sets
 * the entity; drawing a frame starts the background reduction when one is due, and InputFrame
 * swaps its mesh in for one redraw if the policy agrees. Full frames are timed for the policy,
 * whose pending flag drives ButtonUp and Settle. The entity's Revision() ties a mesh to the state
 * it was made from.
 */
#include "reduced_frames.h"

#include "mesh/reduced_draw.h"

#include <GL/gl.h>

#include <chrono>

namespace pv {

namespace {

/// The scene draws `entity` from `mesh` in place of its faces for the life of the object.
class TDrawReducedWhile {
public:
    TDrawReducedWhile(TsceneGL& scene, const Tentity& entity, const TReducedMesh& mesh)
        : scene_(scene) {
        // Captures both by reference, so the hook must be gone before either dies; entities other
        // than `entity` draw as usual.
        scene_.DrawEntity = [&entity, &mesh](const Tentity& e) {
            if (&e == &entity)
                DrawReduced(e, mesh);
            else
                e.Draw();
        };
    }
    TDrawReducedWhile(const TDrawReducedWhile&) = delete;
    TDrawReducedWhile& operator=(const TDrawReducedWhile&) = delete;
    ~TDrawReducedWhile() { scene_.DrawEntity = nullptr; }

private:
    TsceneGL& scene_;
};

} // namespace

TReducedFrames::TReducedFrames()
    : Clock([] {
          return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
      }) {
    Policy.Mode = ReduceModeFromEnvironment();
}

TReducedFrames::~TReducedFrames() = default;

void TReducedFrames::Show(const Tentity* entity) {
    reduction_.reset();
    entity_ = entity;
    lastReduced_ = false;
    reducedCount_ = 0;
    Policy.Reset();
}

void TReducedFrames::EntityChanging() {
    // A finished mesh may stay: Mesh() refuses it once the revision differs.
    if (reduction_ && !reduction_->Done()) reduction_.reset();
}

const TReducedMesh* TReducedFrames::Mesh() const {
    if (!reduction_ || entity_ == nullptr) return nullptr;
    const TReducedMesh* mesh = reduction_->Mesh();
    return mesh != nullptr && mesh->SourceRevision == entity_->Revision() ? mesh : nullptr;
}

void TReducedFrames::StartIfDue() {
    if (entity_ == nullptr || entity_->Faces.size() < kReduceMinFaces || !Policy.Wanted()) return;
    // One reduction for each state of the mesh: one that failed (for want of memory) is not
    // tried again until the mesh changes.
    if (reduction_ && startedRevision_ == entity_->Revision()) return;
    // The old reduction ends before the new one starts, so two never run at once.
    reduction_.reset();
    startedRevision_ = entity_->Revision();
    reduction_ = std::make_unique<TMeshReduction>(*entity_, ReducedTarget(entity_->Faces.size()));
}

void TReducedFrames::WaitForMesh() {
    StartIfDue();
    if (reduction_) reduction_->Wait();
}

void TReducedFrames::FullFrame(TsceneGL& scene) {
    const double start = Clock();
    scene.Redraw();
    if (scene.Active) glFinish(); // the frame's time is GL's work, not only its queueing
    Policy.FullDrawn(Clock() - start);
    lastReduced_ = false;
    StartIfDue();
}

void TReducedFrames::InputFrame(TsceneGL& scene, bool buttonHeld) {
    StartIfDue();
    if (Policy.Mode == TReduceMode::Always && Policy.Wanted() && reduction_) reduction_->Wait();
    const TReducedMesh* mesh = Mesh();
    // The policy is asked first, so it notes the input's time and button even when the scene is
    // inactive.
    if (!Policy.ReduceInputFrame(Clock(), buttonHeld, mesh != nullptr) || !scene.Active) {
        FullFrame(scene);
        return;
    }
    {
        const TDrawReducedWhile reduced(scene, *entity_, *mesh);
        scene.Redraw();
    }
    Policy.ReducedDrawn();
    lastReduced_ = true;
    ++reducedCount_;
}

void TReducedFrames::ButtonUp(TsceneGL& scene) {
    if (Policy.ButtonUp()) FullFrame(scene);
}

std::optional<double> TReducedFrames::SettleIn() const {
    return Policy.FullFrameDueIn(Clock());
}

std::optional<double> TReducedFrames::Settle(TsceneGL& scene) {
    const std::optional<double> due = SettleIn();
    // Returns the time left, or none if nothing is pending; the frame is drawn only once that time
    // is 0.
    if (!due || *due > 0) return due;
    FullFrame(scene);
    return std::nullopt;
}

} // namespace pv
