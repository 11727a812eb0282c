/*
 * Runs LoadModel on a thread that writes into result_, which the owner gets only through Take,
 * after the join.
 */
#include "opening.h"

#include <utility>

namespace pv {

TOpening::TOpening(std::string fileName, TOpenSettings settings, std::function<void()> onDone)
    : fileName_(std::move(fileName)) {
    settings.Progress = &progress_;
    result_.Entity = std::make_unique<Tentity>();
    result_.FileName = fileName_;
    thread_ = std::thread([this, settings = std::move(settings), onDone = std::move(onDone)] {
        try {
            LoadModel(*result_.Entity, fileName_, settings, &result_.Times, &result_.Report);
        } catch (...) {
            result_.Error = std::current_exception();
        }
        // Stored after the result and before onDone, so a window woken by the call finds Done()
        // true and the result complete.
        done_.store(true, std::memory_order_release);
        if (onDone) onDone();
    });
}

TOpening::~TOpening() {
    Cancel();
    if (thread_.joinable()) thread_.join();
}

TOpening::TResult TOpening::Take() {
    if (thread_.joinable()) thread_.join();
    return std::move(result_);
}

} // namespace pv
