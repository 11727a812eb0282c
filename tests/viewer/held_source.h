// A source that hands out its text in pieces only as far as the test lets it, so that a
// reading can be watched and stopped on its way.
#pragma once

#include "dxf/byte_source.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace pv::test {

class THeldText {
public:
    THeldText(std::string text, std::size_t piece) : text_(std::move(text)), piece_(piece) {}

    /// Lets `n` more pieces through (all of them with a large n).
    void Allow(std::size_t n) {
        const std::lock_guard lock(mutex_);
        allowed_ = allowed_ > SIZE_MAX - n ? SIZE_MAX : allowed_ + n;
        moved_.notify_all();
    }
    /// Waits until `n` pieces have been handed out.
    void WaitForPieces(std::size_t n) {
        std::unique_lock lock(mutex_);
        moved_.wait(lock, [&] { return given_ >= n || at_ == text_.size(); });
    }
    std::size_t Size() const { return text_.size(); }

    /// Hands out the next piece once it is allowed; 0 at the end.
    std::size_t Read(char* buffer, std::size_t size) {
        std::unique_lock lock(mutex_);
        moved_.wait(lock, [&] { return given_ < allowed_ || at_ == text_.size(); });
        const std::size_t n = std::min({size, piece_, text_.size() - at_});
        std::memcpy(buffer, text_.data() + at_, n);
        at_ += n;
        ++given_;
        moved_.notify_all();
        return n;
    }

private:
    std::string text_;
    std::size_t piece_;
    std::mutex mutex_;
    std::condition_variable moved_;
    std::size_t allowed_ = 0, given_ = 0, at_ = 0;
};

/// A ByteSource over a THeldText that the test keeps.
/// With `sized` it tells its size, as a file does (a large one is read on two threads).
class THeldSource : public ByteSource {
public:
    THeldSource(std::shared_ptr<THeldText> text, bool sized)
        : text_(std::move(text)), sized_(sized) {}
    std::size_t Read(char* buffer, std::size_t size) override { return text_->Read(buffer, size); }
    std::uint64_t SizeHint() const override { return sized_ ? text_->Size() : 0; }

private:
    std::shared_ptr<THeldText> text_;
    bool sized_;
};

} // namespace pv::test
