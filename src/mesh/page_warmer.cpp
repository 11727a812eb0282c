#include "page_warmer.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <thread>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

namespace pv {

namespace {

struct TRange {
    char* From;
    std::size_t Bytes;
    bool Meets(const char* block, std::size_t bytes) const {
        const auto b = reinterpret_cast<std::uintptr_t>(block);
        const auto f = reinterpret_cast<std::uintptr_t>(From);
        return f < b + bytes && b < f + Bytes;
    }
};

class TPageWarmer;
std::atomic<TPageWarmer*> started{nullptr};

// The thread and its queue of requests, made with the first request and ended at exit.
class TPageWarmer {
public:
    ~TPageWarmer() {
        started.store(nullptr, std::memory_order_release);
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void Warm(char* from, std::size_t bytes) {
        std::unique_lock lock(mutex_);
        if (unable_ || stop_) return;
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { Run(); });
            } catch (...) {
                unable_ = true;
                return;
            }
        }
        // The oldest requests are the ones the filling thread has reached by now.
        if (queue_.size() >= kMostQueued) queue_.pop_front();
        queue_.push_back({from, bytes});
        lock.unlock();
        wake_.notify_one();
    }

    void Unmap(char* block, std::size_t bytes) {
        std::unique_lock lock(mutex_);
        std::erase_if(queue_, [&](const TRange& r) { return r.Meets(block, bytes); });
        if (busy_ && current_.Meets(block, bytes)) {
            try {
                unmapAfter_.push_back({block, bytes});
                return;
            } catch (...) { // no memory to note it: wait for the warmer instead
            }
            done_.wait(lock, [&] { return !busy_ || !current_.Meets(block, bytes); });
        }
        lock.unlock();
        munmap(block, bytes);
    }

private:
    static constexpr std::size_t kMostQueued = 8;

    void Run() {
        // Only time that no other thread wants: the reading and building threads come first,
        // and what the warmer does not get to, the filling thread does itself.
        const sched_param idle{};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            current_ = queue_.front();
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            const bool unable =
                madvise(current_.From, current_.Bytes, MADV_POPULATE_WRITE) != 0 && errno == EINVAL;
            lock.lock();
            busy_ = false;
            for (const TRange& r : unmapAfter_)
                munmap(r.From, r.Bytes);
            unmapAfter_.clear();
            done_.notify_all();
            if (unable) { // a kernel without populating ahead: nothing more to do
                unable_ = true;
                queue_.clear();
                return;
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<TRange> queue_;
    std::vector<TRange> unmapAfter_; ///< blocks given back while they were being populated
    TRange current_{};
    bool busy_ = false, stop_ = false, unable_ = false;
    std::thread thread_;
};

TPageWarmer& Warmer() {
    static TPageWarmer warmer;
    started.store(&warmer, std::memory_order_release);
    return warmer;
}

} // namespace

void WarmPages(void* from, std::size_t bytes) noexcept {
    if (bytes == 0) return;
    try {
        Warmer().Warm(static_cast<char*>(from), bytes);
    } catch (...) { // no memory for the request: the filling thread clears the pages itself
    }
}

void UnmapPages(void* block, std::size_t bytes) noexcept {
    TPageWarmer* warmer = started.load(std::memory_order_acquire);
    if (warmer == nullptr) {
        munmap(block, bytes);
        return;
    }
    try {
        warmer->Unmap(static_cast<char*>(block), bytes);
    } catch (...) { // the lock failed: the block stays mapped rather than risk the room
    }
}

} // namespace pv
