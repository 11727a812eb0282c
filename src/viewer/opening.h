// An opening that reads its file on a thread of its own, so that the window stays alive
// meanwhile: it repaints, shows how far the reading has come and can ask it to stop.
#pragma once

#include "dxf/read_progress.h"
#include "mesh/mesh.h"
#include "model_load.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace pv {

class TOpening {
public:
    /// Starts reading `fileName` into a new entity as LoadModel does, on a thread of its own;
    /// `settings.Progress` is replaced by the opening's own. `onDone`, when given, is called
    /// on that thread as the opening ends (a window uses it to wake its event loop).
    TOpening(std::string fileName, TOpenSettings settings, std::function<void()> onDone = {});
    /// Asks the reading to stop, and waits for its thread.
    ~TOpening();
    TOpening(const TOpening&) = delete;
    TOpening& operator=(const TOpening&) = delete;

    const std::string& FileName() const { return fileName_; }
    /// True once the reading has ended: finished, failed or stopped.
    bool Done() const { return done_.load(std::memory_order_acquire); }
    /// Asks the reading to stop; it ends soon after (Done()), with TCancelled.
    void Cancel() { progress_.CancelRequested = true; }
    bool CancelRequested() const { return progress_.CancelRequested; }
    /// How far the reading has come: bytes of the file, then block placements.
    const TReadProgress& Progress() const { return progress_; }

    struct TResult {
        std::unique_ptr<Tentity> Entity; ///< as far as it was read and prepared
        TReadReport Report;
        std::string FileName;     ///< the file read
        TLoadTimes Times;         ///< seconds of the steps that ran
        std::exception_ptr Error; ///< what ended the opening early; null when it finished
    };
    /// Waits for the end, then hands over what the opening made. Call once.
    TResult Take();

private:
    std::string fileName_;
    TReadProgress progress_;
    TResult result_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace pv
