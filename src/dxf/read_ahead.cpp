#include "read_ahead.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace pv {

namespace {

constexpr std::size_t kBatchTriangles = 4096;
constexpr std::size_t kBatchesAhead = 8; // the most the reading runs ahead of the building

// Triangles: three corners and the hidden edges of each.
struct TBatch {
    std::vector<TCorner> Corners;
    std::vector<TEdgeBits> Hidden;
    /// Styles, each with the number of the triangle of the batch that it comes before.
    std::vector<std::pair<std::size_t, TFaceStyle>> Styles;

    std::size_t Size() const { return Hidden.size(); }
    bool Empty() const { return Hidden.empty() && Styles.empty(); }
    void Clear() {
        Corners.clear();
        Hidden.clear();
        Styles.clear();
    }
    void Reserve() {
        Corners.reserve(3 * kBatchTriangles);
        Hidden.reserve(kBatchTriangles);
    }
};

// Ends the reading thread when the building side has stopped.
struct TStopped {};

// Batches of triangles on their way from the reading thread to the building one. Emptied
// batches go back to the reading thread, so their memory is used again.
class TBatchQueue {
public:
    /// Reading side: hands a full batch on and takes an empty one back. Throws TStopped
    /// once the building side has stopped.
    std::unique_ptr<TBatch> Put(std::unique_ptr<TBatch> batch) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return stopped_ || full_.size() < kBatchesAhead; });
        if (stopped_) throw TStopped();
        full_.push_back(std::move(batch));
        filled_.notify_one();
        if (empty_.empty()) return std::make_unique<TBatch>();
        std::unique_ptr<TBatch> next = std::move(empty_.back());
        empty_.pop_back();
        return next;
    }
    /// Reading side: the reading is over, with `error` when it failed.
    void Finish(std::exception_ptr error) {
        const std::lock_guard lock(mutex_);
        done_ = true;
        error_ = std::move(error);
        filled_.notify_one();
    }
    /// Building side: the next batch, or null once the reading is over and every batch has
    /// been taken (then `error` holds what ended the reading, if anything). While it waits,
    /// looks at `progress` now and then and throws TCancelled once a stop is asked for.
    std::unique_ptr<TBatch> Take(std::exception_ptr& error, const TReadProgress* progress) {
        std::unique_lock lock(mutex_);
        while (!filled_.wait_for(lock, std::chrono::milliseconds(20),
                                 [&] { return done_ || !full_.empty(); }))
            if (progress != nullptr) progress->CheckCancel();
        if (full_.empty()) {
            error = error_;
            return nullptr;
        }
        std::unique_ptr<TBatch> batch = std::move(full_.front());
        full_.pop_front();
        room_.notify_one();
        return batch;
    }
    /// Building side: returns an emptied batch.
    void Recycle(std::unique_ptr<TBatch> batch) {
        batch->Clear();
        const std::lock_guard lock(mutex_);
        empty_.push_back(std::move(batch));
    }
    /// Building side: no more batches are wanted.
    void Stop() {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        room_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable room_, filled_;
    std::deque<std::unique_ptr<TBatch>> full_;
    std::vector<std::unique_ptr<TBatch>> empty_;
    bool done_ = false, stopped_ = false;
    std::exception_ptr error_;
};

// The reading thread's sink: fills batches and hands them on.
class TBatchingSink : public TFaceSink {
public:
    explicit TBatchingSink(TBatchQueue& queue) : queue_(queue), batch_(std::make_unique<TBatch>()) {
        batch_->Reserve();
    }
    void Triangle(const TCorner& a, const TCorner& b, const TCorner& c, TEdgeBits hidden) override {
        batch_->Corners.insert(batch_->Corners.end(), {a, b, c});
        batch_->Hidden.push_back(hidden);
        if (batch_->Size() == kBatchTriangles) {
            batch_ = queue_.Put(std::move(batch_));
            batch_->Reserve();
        }
    }
    void Style(const TFaceStyle& style) override {
        batch_->Styles.emplace_back(batch_->Size(), style);
    }
    void Flush() {
        if (!batch_->Empty()) batch_ = queue_.Put(std::move(batch_));
    }

private:
    TBatchQueue& queue_;
    std::unique_ptr<TBatch> batch_;
};

// Hands a batch to the sink, each triangle after a look at the corners a few triangles on.
void Build(const TBatch& batch, TLookaheadSink& sink) {
    constexpr std::size_t kAhead = std::size_t{3} * 8; // corners
    const std::vector<TCorner>& corners = batch.Corners;
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n && i < kAhead; ++i)
        sink.Upcoming(corners[i]);
    std::size_t style = 0;
    const auto stylesBefore = [&](std::size_t triangle) {
        for (; style < batch.Styles.size() && batch.Styles[style].first <= triangle; ++style)
            sink.Style(batch.Styles[style].second);
    };
    for (std::size_t i = 0; i < n; i += 3) {
        for (std::size_t k = i + kAhead; k < i + kAhead + 3 && k < n; ++k)
            sink.Upcoming(corners[k]);
        stylesBefore(i / 3);
        sink.Triangle(corners[i], corners[i + 1], corners[i + 2], batch.Hidden[i / 3]);
    }
    stylesBefore(batch.Size());
}

} // namespace

void ReadAhead(const std::function<void(TFaceSink&)>& read, TLookaheadSink& sink,
               TReadProgress* progress) {
    TBatchQueue queue;
    std::thread reading([&] {
        std::exception_ptr error;
        try {
            TBatchingSink batches(queue);
            try {
                read(batches);
            } catch (const TStopped&) {
                throw;
            } catch (...) {
                error = std::current_exception(); // after the triangles given before it
            }
            batches.Flush();
        } catch (const TStopped&) {
            return; // the building side has gone; nobody waits for the outcome
        } catch (...) {
            error = std::current_exception(); // no memory for a batch
        }
        queue.Finish(std::move(error));
    });
    try {
        for (;;) {
            std::exception_ptr error;
            std::unique_ptr<TBatch> batch = queue.Take(error, progress);
            if (!batch) {
                if (error) std::rethrow_exception(error);
                break;
            }
            if (progress != nullptr) progress->CheckCancel();
            Build(*batch, sink);
            queue.Recycle(std::move(batch));
        }
    } catch (...) {
        queue.Stop();
        reading.join();
        throw;
    }
    reading.join();
}

} // namespace pv
